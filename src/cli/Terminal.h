#pragma once

namespace vemto {

// The console vemto-cli talks to, as each system has it (TerminalPosix.cpp: termios;
// TerminalWindows.cpp: the console mode).

bool StdinIsTerminal();
bool StderrIsTerminal();

// Hides (false) or shows again (true) what is typed, for a password. Showing again restores
// what hiding changed, however the program ends; both are safe from any thread.
void SetTerminalEcho(bool echo);

} // namespace vemto
