#pragma once

#include <QObject>

class QSocketNotifier;

namespace vemto {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread (the handler only writes
// a byte into a socket pair that the event loop watches).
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
