// vemto-cli: Vemto without a desktop. See `vemto-cli --help`.
#include "cli/ExitStatus.h"
#include "cli/SignalStop.h"
#include "cli/Terminal.h"
#include "cli/UnchangedAutorunEntry.h"
#include "cli/VemtoCli.h"
#include "run/platform/SystemClockSetter.h"
#include "run/platform/SystemPowerControl.h"
#include "run/platform/UserAutorunEntry.h"
#include "store/PasswordVault.h"
#include "system/SystemClock.h"
#include "system/SystemEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stop_token>

namespace {

std::filesystem::path ProgramFile() {
    const auto file = vemto::RunningProgramFile();
    return file.empty() ? std::filesystem::path("vemto-cli") : file;
}

// The window's program beside this one: "vemto", "vemto.exe" on Windows.
std::filesystem::path WindowProgramFile() {
    std::filesystem::path window = ProgramFile();
    const std::filesystem::path extension = window.extension();
    return window.replace_filename("vemto").replace_extension(extension);
}

} // namespace

int main(int argc, char** argv) {
    vemto::UseUtf8Console();
    std::stop_source stop;
    vemto::Console console(std::cin, std::cout, std::cerr);
    console.inIsTerminal = vemto::StdinIsTerminal();
    console.errIsTerminal = vemto::StderrIsTerminal();
    console.setEcho = vemto::SetTerminalEcho;

    // The first SIGINT or SIGTERM (on Windows: Ctrl+C, a closed console) stops the command, which
    // then ends cleanly; a second one, or one that comes while a prompt waits for input, ends the
    // program at once.
    vemto::SignalStop signals([&](int count) {
        if (count > 1 || console.waitingForInput()) {
            if (console.waitingForInput()) {
                std::fputs("\n", stderr); // the shell's prompt starts on a line of its own
            }
            vemto::SetTerminalEcho(true);
            std::_Exit(vemto::kExitInterrupted);
        }
        stop.request_stop();
    });

    vemto::SystemClock clock;
    vemto::SystemPowerControl power;
    vemto::UnchangedAutorunEntry autorun;
    const std::unique_ptr<vemto::AutorunEntry> logOnEntry = vemto::MakeUserAutorunEntry();
    vemto::SystemClockSetter clockSetter;
    vemto::CliEnvironment environment{console,
                                      vemto::Platform{clock, power, autorun, clockSetter},
                                      vemto::DefaultDatabaseLocation(),
                                      vemto::PasswordVault::defaultKeyFile(),
                                      ProgramFile(),
                                      *logOnEntry,
                                      WindowProgramFile(),
                                      stop.get_token()};
    const int status = vemto::RunVemtoCli(vemto::ProgramArguments(argc, argv), environment);
    if (status != vemto::kExitDone && stop.stop_requested()) {
        return vemto::kExitInterrupted;
    }
    return status;
}
