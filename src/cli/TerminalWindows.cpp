#include "cli/Terminal.h"

#include <atomic>
#include <windows.h>

namespace vemto {

namespace {

// The console's input mode while typed characters are hidden, to be restored however the
// program ends.
std::atomic<bool> gEchoHidden{false};
DWORD gSavedMode = 0;

// A console, not a file or a pipe: only a console has a mode.
bool IsConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

} // namespace

bool StdinIsTerminal() {
    return IsConsole(STD_INPUT_HANDLE);
}

bool StderrIsTerminal() {
    return IsConsole(STD_ERROR_HANDLE);
}

void SetTerminalEcho(bool echo) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!echo) {
        if (!GetConsoleMode(input, &gSavedMode)) {
            return;
        }
        gEchoHidden = SetConsoleMode(input, gSavedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
    } else if (gEchoHidden.exchange(false)) {
        SetConsoleMode(input, gSavedMode);
    }
}

} // namespace vemto
