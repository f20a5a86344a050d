#pragma once

#include <QObject>

class QSocketNotifier;

namespace vemto {

// Tells the window that the system asks the program to end, as a Qt signal on the GUI thread.
// POSIX (TerminationSignalPosix.cpp): SIGTERM, SIGINT and SIGHUP (the handler only writes a
// byte into a socket pair that the event loop watches). Windows (TerminationSignalWindows.cpp):
// nothing to catch, since a log-off or shut-down reaches Qt as the end of the session, which the
// application handles already, and taskkill asks the window to close as its own close box does.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

Q_SIGNALS:
    void received();

private:
    static void handle(int signalNumber);
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace vemto
