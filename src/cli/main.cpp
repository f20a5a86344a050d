// vemto-cli: Vemto without a desktop. See `vemto-cli --help`.
#include "cli/ExitStatus.h"
#include "cli/SignalStop.h"
#include "cli/UnchangedAutorunEntry.h"
#include "cli/VemtoCli.h"
#include "run/SystemClock.h"
#include "run/platform/SystemClockSetter.h"
#include "run/platform/SystemPowerControl.h"
#include "store/PasswordVault.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stop_token>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's settings while typed characters are hidden, to be restored however the
// program ends.
std::atomic<bool> gEchoHidden{false};
termios gSavedTerminal{};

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

std::filesystem::path ProgramFile() {
    std::error_code ec;
    const auto file = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("vemto-cli") : file;
}

} // namespace

int main(int argc, char** argv) {
    std::stop_source stop;
    vemto::Console console(std::cin, std::cout, std::cerr);
    console.inIsTerminal = isatty(STDIN_FILENO) == 1;
    console.errIsTerminal = isatty(STDERR_FILENO) == 1;
    console.setEcho = SetTerminalEcho;

    // The first SIGINT or SIGTERM stops the command, which then ends cleanly; a second one, or
    // one that comes while a prompt waits for input, ends the program at once.
    vemto::SignalStop signals([&](int count) {
        if (count > 1 || console.waitingForInput()) {
            if (console.waitingForInput()) {
                std::fputs("\n", stderr); // the shell's prompt starts on a line of its own
            }
            SetTerminalEcho(true);
            std::_Exit(vemto::kExitInterrupted);
        }
        stop.request_stop();
    });

    vemto::SystemClock clock;
    vemto::SystemPowerControl power;
    vemto::UnchangedAutorunEntry autorun;
    vemto::SystemClockSetter clockSetter;
    vemto::CliEnvironment environment{console,
                                      vemto::Platform{clock, power, autorun, clockSetter},
                                      vemto::DefaultDatabaseLocation(),
                                      vemto::PasswordVault::defaultKeyFile(),
                                      ProgramFile(),
                                      stop.get_token()};
    const int status = vemto::RunVemtoCli({argv + 1, argv + argc}, environment);
    if (status != vemto::kExitDone && stop.stop_requested()) {
        return vemto::kExitInterrupted;
    }
    return status;
}
