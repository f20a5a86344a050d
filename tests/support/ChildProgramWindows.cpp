/*
 * Starts a program with its standard output tied to an anonymous pipe and reads lines from it by
 * polling. The program is created suspended, put into a job and only then resumed, so the order of
 * the constructor's last steps matters. The destructor ends the process first and then closes the
 * pipe and the job.
 */
#include "support/ChildProgram.h"

#include "support/WindowsProcessStart.h"
#include "system/WindowsCommandLine.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <windows.h>

namespace vemto::test {

namespace {

constexpr auto kLineTimeout = std::chrono::seconds(10);

// A job that ends its processes when its last handle closes: when this object goes, or when
// the test program dies (Windows has no PR_SET_PDEATHSIG).
HANDLE KillOnCloseJob() {
    // Gives null when no job can be created; the constructor then goes on without one, and the
    // program's end rests on the destructor alone.
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job) {
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    return job;
}

} // namespace

struct ChildProgram::Handles {
    HANDLE process = nullptr;
    HANDLE output = nullptr; // read end of the program's standard output
    HANDLE job = nullptr;
};

ChildProgram::ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& args)
    : handles_(std::make_unique<Handles>()) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&handles_->output, &writeEnd, &inheritable, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
    // Both ends were created inheritable, but the child needs the write end only, so the read end
    // is taken out of inheritance.
    SetHandleInformation(handles_->output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine = WindowsCommandLine(program, args);
    PROCESS_INFORMATION started{};
    try {
        started = StartSuspendedProcess(commandLine, 0, nullptr, startup, program.string());
    } catch (...) {
        CloseHandle(writeEnd);
        throw;
    }
    // The child holds its own copy by now. If this one stayed open, PeekNamedPipe() would go on
    // succeeding after the program ended, and readLine() would wait out its full time limit.
    CloseHandle(writeEnd);
    handles_->process = started.hProcess;
    handles_->job = KillOnCloseJob();
    if (handles_->job) {
        // Done before ResumeThread(), so the program is in the job before it runs any code of its
        // own and can start no process ahead of that.
        AssignProcessToJobObject(handles_->job, started.hProcess);
    }
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
}

ChildProgram::~ChildProgram() {
    if (handles_->process) {
        TerminateProcess(handles_->process, 1);
        // TerminateProcess() returns without waiting for the end; this wait makes sure the process
        // is gone when the destructor returns.
        WaitForSingleObject(handles_->process, INFINITE);
        CloseHandle(handles_->process);
    }
    for (HANDLE handle : {handles_->output, handles_->job}) {
        if (handle) {
            CloseHandle(handle);
        }
    }
}

std::string ChildProgram::readLine() {
    std::string line;
    // One deadline covers the whole line, however many bytes arrive in the meantime.
    const auto deadline = std::chrono::steady_clock::now() + kLineTimeout;
    while (line.size() < 200 && std::chrono::steady_clock::now() < deadline) {
        // Anonymous pipes cannot wait with a time-out: look, and read only what is there.
        DWORD available = 0;
        if (!PeekNamedPipe(handles_->output, nullptr, 0, nullptr, &available, nullptr)) {
            break; // the program ended
        }
        if (available == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        char c = 0;
        DWORD read = 0;
        // At least one byte is waiting here, so this read does not block past the deadline.
        if (!ReadFile(handles_->output, &c, 1, &read, nullptr) || read != 1) {
            break;
        }
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') { // a program's text-mode "\r\n"
                line.pop_back();
            }
            return line;
        }
        line.push_back(c);
    }
    throw std::runtime_error("no line from the program: \"" + line + "\"");
}

} // namespace vemto::test
