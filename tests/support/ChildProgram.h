#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vemto::test {

// A program started as a child process, whose standard output the test reads line by line;
// ended when this object goes, and with the test program however that ends
// (ChildProgramPosix.cpp: fork and a pipe; ChildProgramWindows.cpp: CreateProcess, a pipe and
// a job object). A program named without a folder is the one beside the test program.
class ChildProgram {
public:
    ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& args);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // The next line of its standard output, without the line end; throws std::runtime_error
    // when it ends or says nothing for 10 s.
    std::string readLine();

    struct Handles; // the system's handles of the process and the pipe

private:
    std::unique_ptr<Handles> handles_;
};

} // namespace vemto::test
