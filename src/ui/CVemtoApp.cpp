#include "ui/CVemtoApp.h"

#include "run/SystemClock.h"
#include "run/platform/SystemClockSetter.h"
#include "run/platform/SystemPowerControl.h"
#include "run/platform/XdgAutostartEntry.h"
#include "store/DatabaseFile.h"
#include "store/PasswordVault.h"
#include "ui/ApplicationIcon.h"
#include "ui/CVemtoDlg.h"
#include "ui/TerminationSignal.h"

#include <QApplication>
#include <QSessionManager>

namespace vemto {

int CVemtoApp::run(int& argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vemto"));
    QApplication::setWindowIcon(ApplicationIcon());
    // The window may live in the tray alone, and boxes of background jobs come and go: only the
    // exit sequence ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    SystemClock clock;
    SystemPowerControl power;
    XdgAutostartEntry autorun(XdgAutostartEntry::defaultDirectory());
    SystemClockSetter clockSetter;
    const VemtoCore::Files files{DatabaseFileBesideProgram(),
                                 QApplication::applicationFilePath().toStdString(),
                                 PasswordVault::defaultKeyFile()};
    CVemtoDlg window(Platform{clock, power, autorun, clockSetter}, files);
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
