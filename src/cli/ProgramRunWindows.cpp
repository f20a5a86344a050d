/*
 * Starts a program with CreateProcessW and ties it to a job object, so that stop can end its
 * children as well. start builds the command line and environment block, creates the process
 * suspended, assigns it to the job and only then lets it run. The WindowsProgramRun it returns
 * owns the process and job handles.
 */
#include "cli/ProgramRun.h"

#include "system/PathText.h"
#include "system/WindowsCommandLine.h"

#include <stdexcept>
#include <windows.h>

namespace vemto {

namespace {

std::wstring Wide(const std::string& utf8) {
    return PathFromUtf8(utf8).wstring();
}

// This process's environment block with variables set (names compare without regard to case).
std::wstring EnvironmentBlock(const ProgramRun::Variables& variables) {
    // The block is a run of NAME=value entries, each closed by a NUL, with one more NUL at the
    // end. The NULs are appended as characters, because a string literal L"\0" would add nothing.
    std::wstring block;
    wchar_t* inherited = GetEnvironmentStringsW();
    for (const wchar_t* entry = inherited; entry && *entry; entry += wcslen(entry) + 1) {
        const std::wstring text(entry);
        bool replaced = false;
        for (const auto& [name, value] : variables) {
            // Including "=" in the prefix keeps a variable GID from replacing an inherited GIDS.
            const std::wstring prefix = Wide(name) + L"=";
            replaced = replaced ||
                       (text.size() >= prefix.size() &&
                        CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                             static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL);
        }
        if (!replaced) {
            block += text + L'\0';
        }
    }
    FreeEnvironmentStringsW(inherited);
    for (const auto& [name, value] : variables) {
        block += Wide(name) + L"=" + Wide(value) + L'\0';
    }
    return block + L'\0';
}

class WindowsProgramRun : public ProgramRun {
public:
    WindowsProgramRun(HANDLE process, HANDLE job) : process_(process), job_(job) {}
    // Closing the handles does not end the program: the job is created without a kill-on-close
    // limit, so only stop terminates it.
    ~WindowsProgramRun() override {
        CloseHandle(process_);
        CloseHandle(job_);
    }

    // A timeout of 0 makes this a poll that returns at once.
    bool ended() override { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }

    void stop() override {
        // The job holds the program and whatever it started.
        TerminateJobObject(job_, 1);
        // Termination is only requested above, so this waits until the process has really ended.
        WaitForSingleObject(process_, INFINITE);
    }

private:
    HANDLE process_;
    HANDLE job_;
};

} // namespace

std::unique_ptr<ProgramRun> ProgramRun::start(const std::vector<std::string>& command,
                                              const Variables& variables) {
    // command must not be empty: its first element is the program, the rest its arguments.
    std::wstring line = WindowsCommandLine(PathFromUtf8(command.front()),
                                           std::vector<std::string>(command.begin() + 1, command.end()));
    std::wstring environment = EnvironmentBlock(variables);

    // The handle to NUL must be inheritable, or the child could not use it as its standard input.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                 OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // With no application name given, the program is taken from line, which must be writable
    // because CreateProcessW may modify it.
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, environment.data(),
                                        nullptr, &startup, &process);
    // Read before CloseHandle, which could replace the error code.
    const DWORD error = GetLastError();
    CloseHandle(nothing);
    if (!started) {
        throw std::runtime_error("cannot start it (error " + std::to_string(error) + ")");
    }
    // Still suspended, the program cannot start a child before it is in the job; children started
    // later join the job by default.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    return std::make_unique<WindowsProgramRun>(process.hProcess, job);
}

} // namespace vemto
