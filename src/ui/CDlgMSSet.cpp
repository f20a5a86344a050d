/*
 * Edits the minute and second rules for publishing. showWithCurrentRules fills the fields from the
 * core and opens the dialog; each change of a text then runs showPreview, which shows the first
 * problem found or the number of moments an hour. confirm passes both texts and a copy of the
 * rules to editor_, and saves that copy only when nothing is refused.
 */
#include "ui/CDlgMSSet.h"

#include "app/VemtoCore.h"
#include "schedule/NormalizeRuleText.h"
#include "schedule/RuleTimes.h"
#include "ui/ApplicationIcon.h"
#include "ui/MessageBoxService.h"
#include "ui_CDlgMSSet.h"

#include <QKeyEvent>

namespace vemto {

CDlgMSSet::CDlgMSSet(VemtoCore& core, QWidget* owner)
    : QDialog(owner), core_(core), ui_(std::make_unique<Ui::CDlgMSSet>()) {
    ui_->setupUi(this);
    setWindowIcon(ApplicationIcon());
    connect(ui_->okButton, &QPushButton::clicked, this, &CDlgMSSet::confirm);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->minuteEdit, &QLineEdit::textChanged, this, &CDlgMSSet::showPreview);
    connect(ui_->secondEdit, &QLineEdit::textChanged, this, &CDlgMSSet::showPreview);
}

CDlgMSSet::~CDlgMSSet() = default;

void CDlgMSSet::showWithCurrentRules() {
    const PublishRules& current = core_.publishRules();
    editor_.show(current);
    ui_->minuteEdit->setText(QString::fromStdString(current.minuteRule));
    ui_->secondEdit->setText(QString::fromStdString(current.secondRule));
    // open() returns at once; the dialog later ends through confirm or reject.
    open();
}

void CDlgMSSet::showPreview() {
    std::string minutes;
    std::string seconds;
    std::optional<std::string> problem =
        NormalizeRuleText(ui_->minuteEdit->text().toStdString(), RuleKind::Minute, minutes);
    // The second rule is looked at only when the minute rule passes, so one problem shows at a
    // time and the moments are counted from two accepted texts.
    if (!problem) {
        problem = NormalizeRuleText(ui_->secondEdit->text().toStdString(), RuleKind::Second, seconds);
    }
    ui_->rulesPreviewLabel->setText(
        problem ? QString::fromStdString(*problem)
                : QStringLiteral("每小时 %1 个时刻").arg(RuleMomentsPerHour(minutes, seconds)));
}

void CDlgMSSet::confirm() {
    if (!core_.hasStore()) {
        return;
    }
    // A copy, so that a refusal leaves the core's rules untouched.
    PublishRules current = core_.publishRules();
    const auto refusal = editor_.confirm(ui_->minuteEdit->text().toStdString(),
                                         ui_->secondEdit->text().toStdString(), current);
    if (refusal) {
        MessageBoxService::showMessage(this, QString::fromStdString(refusal->message));
        (refusal->rule == RuleKind::Minute ? ui_->minuteEdit : ui_->secondEdit)->setFocus();
        return;
    }
    try {
        core_.savePublishRules(current);
    } catch (const StoreError& error) {
        // The program's rules are the new ones already; only storing them failed.
        MessageBoxService::showMessage(this, QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

void CDlgMSSet::keyPressEvent(QKeyEvent* event) {
    // Return and Enter close the dialog without saving. They are caught before QDialog sees them,
    // which would click the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vemto
