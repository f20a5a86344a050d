#include "cli/Terminal.h"

#include <atomic>
#include <termios.h>
#include <unistd.h>

namespace vemto {

namespace {

// The terminal's settings while typed characters are hidden, to be restored however the
// program ends.
std::atomic<bool> gEchoHidden{false};
termios gSavedTerminal{};

} // namespace

bool StdinIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void SetTerminalEcho(bool echo) {
    if (!echo) {
        termios hidden{};
        if (tcgetattr(STDIN_FILENO, &gSavedTerminal) != 0) {
            return;
        }
        hidden = gSavedTerminal;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        gEchoHidden = tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden) == 0;
    } else if (gEchoHidden.exchange(false)) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSavedTerminal);
    }
}

} // namespace vemto
