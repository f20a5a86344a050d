/*
 * Carries termination signals from the signal handler to the GUI thread through a socket pair.
 * handle writes a byte at one end, the notifier wakes the event loop at the other, and drain emits
 * received there, where Qt code may run.
 */
#include "ui/TerminationSignal.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vemto {

namespace {

// Global because a signal handler gets no object pointer; hence one TerminationSignal at a time.
int g_signalSockets[2] = {-1, -1}; // [0] written by the handler, [1] read by the event loop

} // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {
    // If this fails, no handler is installed and the signals keep their previous effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalSockets) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignal::drain);
    struct sigaction action {};
    action.sa_handler = &TerminationSignal::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}

TerminationSignal::~TerminationSignal() {
    // Default handling returns before the sockets close, so handle cannot write to a closed
    // descriptor.
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(signalNumber, SIG_DFL);
    }
    for (int& socket : g_signalSockets) {
        if (socket >= 0) {
            ::close(socket);
            socket = -1;
        }
    }
}

void TerminationSignal::handle(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalSockets[0], &byte, 1);
}

void TerminationSignal::drain() {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(g_signalSockets[1], &byte, 1);
    Q_EMIT received();
}

} // namespace vemto
