#include "ui/CVemtoApp.h"

#include "app/DataLocation.h"
#include "run/platform/SystemClockSetter.h"
#include "run/platform/SystemPowerControl.h"
#include "run/platform/UserAutorunEntry.h"
#include "store/PasswordVault.h"
#include "system/SystemClock.h"
#include "system/SystemEnvironment.h"
#include "ui/ApplicationIcon.h"
#include "ui/CVemtoDlg.h"
#include "ui/MessageBoxService.h"
#include "ui/QtTranslations.h"
#include "ui/TerminationSignal.h"

#include <QApplication>
#include <QSessionManager>
#include <memory>

namespace vemto {

int CVemtoApp::run(int& argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vemto"));
    InstallQtTranslations(app);
    QApplication::setWindowIcon(ApplicationIcon());
    // The window may live in the tray alone, and boxes of background jobs come and go: only the
    // exit sequence ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    SystemClock clock;
    SystemPowerControl power;
    const std::unique_ptr<AutorunEntry> autorun = MakeUserAutorunEntry();
    SystemClockSetter clockSetter;
    const DatabaseLocation database = DefaultDatabaseLocation();
    try {
        PrepareDatabase(database);
    } catch (const std::exception& error) {
        MessageBoxService::showMessage(
            nullptr, QStringLiteral("无法建立数据库文件：%1").arg(QString::fromUtf8(error.what())), {},
            QMessageBox::Critical);
        return 1;
    }
    // The program file as the system names it (wide on Windows): a path made from a narrow
    // string is read in the ANSI code page there, which breaks Chinese folder names in the log-on
    // entry, and Qt's own path has forward slashes.
    const VemtoCore::Files files{database.file, RunningProgramFile(), PasswordVault::defaultKeyFile()};
    CVemtoDlg window(Platform{clock, power, *autorun, clockSetter}, files);
    // Queued: the window can end inside start() (the database is missing or taken), before the
    // event loop runs, and an exit asked for then would be lost.
    QObject::connect(
        &window, &CVemtoDlg::ended, &app, [](int exitCode) { QApplication::exit(exitCode); },
        Qt::QueuedConnection);

    // The session ends or the program is told to stop: shut down without the question.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.endSession(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] { window.endSession(); });
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, &window, [&window] { window.endSession(); });

    window.start();
    return QApplication::exec();
}

} // namespace vemto
