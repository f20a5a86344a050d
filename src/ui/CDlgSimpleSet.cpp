#include "ui/CDlgSimpleSet.h"

#include "app/VemtoCore.h"
#include "ui/ApplicationIcon.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/MessageBoxService.h"
#include "ui_CDlgSimpleSet.h"

#include <QRegularExpressionValidator>

namespace vemto {

CDlgSimpleSet::CDlgSimpleSet(VemtoCore& core, CDlgTimeSetting& offerList)
    : QDialog(offerList.window()), core_(core), offerList_(offerList),
      ui_(std::make_unique<Ui::CDlgSimpleSet>()) {
    ui_->setupUi(this);
    setWindowIcon(ApplicationIcon());
    ui_->intervalEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui_->intervalEdit));
    connect(ui_->okButton, &QPushButton::clicked, this, &CDlgSimpleSet::apply);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgSimpleSet::~CDlgSimpleSet() = default;

void CDlgSimpleSet::apply() {
    bool isNumber = false;
    const int typed = ui_->intervalEdit->text().toInt(&isNumber);
    if (isNumber) {
        interval_ = typed;
    } else {
        // The interval keeps its last value and the setting goes on with it.
        MessageBoxService::showMessage(this, QStringLiteral("Please enter an integer."));
    }
    if (!core_.hasStore()) {
        return;
    }
    Plan plan;
    try {
        plan = core_.planInterval(offerList_.offersInScope(true), ui_->startTimeEdit->text().toStdString(),
                                  interval_);
    } catch (const StoreError& error) {
        MessageBoxService::showMessage(this, QString::fromUtf8(error.what()));
        return;
    }
    if (!plan.empty()) {
        accept();
    }
}

} // namespace vemto
