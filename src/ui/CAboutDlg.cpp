/*
 * Builds the About dialog from its generated form, shows the application icon at 32 by 32 and
 * closes as accepted on OK.
 */
#include "ui/CAboutDlg.h"

#include "ui/ApplicationIcon.h"
#include "ui_CAboutDlg.h"

namespace vemto {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::CAboutDlg>()) {
    ui_->setupUi(this);
    setWindowIcon(ApplicationIcon());
    ui_->iconLabel->setPixmap(ApplicationIcon().pixmap(32, 32));
    connect(ui_->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CAboutDlg::~CAboutDlg() = default;

} // namespace vemto
