#pragma once

namespace vemto {

// The program: builds the main window with the computer's real clock and platform actions and
// the database beside the program, runs it, and ends when it ends.
class CVemtoApp {
public:
    int run(int& argc, char** argv);
};

} // namespace vemto
