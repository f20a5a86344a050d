#include "ui/CDlgSimpleSet.h"

#include "app/VemtoCore.h"
#include "schedule/SimpleInterval.h"
#include "ui/ApplicationIcon.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/MessageBoxService.h"
#include "ui_CDlgSimpleSet.h"

#include <QString>
#include <QTime>

namespace vemto {

namespace {
// The last values taken, offered again the next time the dialog opens (GUI thread only).
QTime g_lastStart;
QString g_lastInterval;
} // namespace

CDlgSimpleSet::CDlgSimpleSet(VemtoCore& core, CDlgTimeSetting& offerList)
    : QDialog(offerList.window()), core_(core), offerList_(offerList),
      ui_(std::make_unique<Ui::CDlgSimpleSet>()) {
    ui_->setupUi(this);
    setWindowIcon(ApplicationIcon());
    // No validator: one would drop letters and full-width digits without a word; "确定" says what
    // it takes instead.
    ui_->intervalEdit->setPlaceholderText(QStringLiteral("正整数，例如 60"));
    if (g_lastStart.isValid()) {
        ui_->startTimeEdit->setTime(g_lastStart);
        ui_->intervalEdit->setText(g_lastInterval);
    }
    connect(ui_->okButton, &QPushButton::clicked, this, &CDlgSimpleSet::apply);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgSimpleSet::~CDlgSimpleSet() = default;

void CDlgSimpleSet::apply() {
    const std::optional<int> interval = IntervalSecondsFromText(ui_->intervalEdit->text().toStdString());
    if (!interval) {
        // Nothing is planned; the dialog stays open with what was typed.
        MessageBoxService::showMessage(
            this,
            QString::fromUtf8(kIntervalMessage.data(), static_cast<qsizetype>(kIntervalMessage.size())));
        ui_->intervalEdit->setFocus();
        ui_->intervalEdit->selectAll();
        return;
    }
    if (!core_.hasStore()) {
        return;
    }
    Plan plan;
    try {
        plan = core_.planInterval(offerList_.offersInScope(true), ui_->startTimeEdit->text().toStdString(),
                                  *interval);
    } catch (const StoreError& error) {
        MessageBoxService::showMessage(this, QString::fromUtf8(error.what()));
        return;
    }
    if (!plan.empty()) {
        g_lastStart = ui_->startTimeEdit->time();
        g_lastInterval = ui_->intervalEdit->text();
        accept();
    }
}

} // namespace vemto
