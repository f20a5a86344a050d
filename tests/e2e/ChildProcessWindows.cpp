/*
 * Starts a program suspended, puts it into a job that ends with the test program, and only then
 * lets it run, so it cannot start children before it belongs to the job. Its standard streams are
 * inheritable file handles, which the parent closes once the process exists. pid_ and job_ hold
 * handles that the destructor closes; status_ stays empty until wait() has seen the end, and that
 * decides whether the destructor must terminate the program first.
 */
#include "ChildProcess.h"

#include "support/TestFiles.h"
#include "support/WindowsProcessStart.h"
#include "system/PathText.h"
#include "system/WindowsCommandLine.h"

#include <atomic>
#include <cwctype>
#include <fstream>
#include <stdexcept>
#include <windows.h>

namespace vemto::test {

namespace {

std::wstring Wide(const std::string& utf8) {
    return PathFromUtf8(utf8).wstring();
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return text;
}

// The test's environment block with the overrides set on top (names are case-blind on Windows).
std::wstring EnvironmentBlockWith(const std::map<std::string, std::string>& overrides) {
    std::map<std::wstring, std::wstring> entries; // by upper-case name
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
        const std::wstring text = entry;
        // The search skips the first character, so "=C:=C:\dir" gets the key "=C:" and not an
        // empty one that all such entries would share.
        const std::size_t equals = text.find(L'=', 1); // "=C:=C:\..." entries start with '='
        entries[Upper(text.substr(0, equals))] = text;
    }
    FreeEnvironmentStringsW(block);
    for (const auto& [name, value] : overrides) {
        // The upper-case key makes an override named Path replace an inherited PATH instead of
        // standing beside it.
        entries[Upper(Wide(name))] = Wide(name) + L"=" + Wide(value);
    }
    std::wstring result;
    for (const auto& [name, entry] : entries) {
        result += entry;
        result.push_back(L'\0');
    }
    // A second null ends the block: A=1 and B=2 become "A=1\0B=2\0\0".
    result.push_back(L'\0');
    return result;
}

HANDLE OpenInheritable(const std::filesystem::path& file, DWORD access, DWORD disposition) {
    // TRUE lets the child inherit the handle; without it the standard streams would not reach the
    // program.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Shared, so the test reads the output while the program still writes it.
    const HANDLE handle =
        CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    &inheritable, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open " + file.string());
    }
    return handle;
}

// A job that ends the program when its handle closes: with the test program, however that ends.
HANDLE KillOnCloseJob() {
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    // Without a job the program still runs; the constructor then skips the assignment, and the
    // destructor alone ends it.
    if (job) {
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    return job;
}

HANDLE Process(std::intptr_t pid) {
    return reinterpret_cast<HANDLE>(pid);
}

} // namespace

ChildProcess::ChildProcess(const Setup& setup) {
    static std::atomic<int> counter{0};
    const std::string stem = setup.program.filename().string() + "-" + std::to_string(++counter);
    outFile_ = setup.outputDir / (stem + ".out");
    errFile_ = setup.outputDir / (stem + ".err");
    const std::filesystem::path inFile = setup.outputDir / (stem + ".in");
    std::ofstream(inFile, std::ios::binary) << setup.input;

    const HANDLE in = OpenInheritable(inFile, GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = OpenInheritable(outFile_, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = OpenInheritable(errFile_, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::wstring commandLine = WindowsCommandLine(setup.program, setup.args);
    std::wstring environment = EnvironmentBlockWith(setup.environment);
    const auto closeChildEnds = [&] {
        for (HANDLE handle : {in, out, err}) {
            CloseHandle(handle);
        }
    };
    PROCESS_INFORMATION started{};
    try {
        started = StartSuspendedProcess(commandLine, CREATE_UNICODE_ENVIRONMENT, environment.data(), startup,
                                        setup.program.string());
    } catch (...) {
        // A constructor that throws gets no destructor call, so the handles have to be closed
        // here.
        closeChildEnds();
        throw;
    }
    // The child has its own inherited copies by now.
    closeChildEnds();
    job_ = reinterpret_cast<std::intptr_t>(KillOnCloseJob());
    if (job_) {
        AssignProcessToJobObject(reinterpret_cast<HANDLE>(job_), started.hProcess);
    }
    ResumeThread(started.hThread);
    // The thread handle was needed just for resuming; the process handle is kept for wait() and
    // the destructor.
    CloseHandle(started.hThread);
    pid_ = reinterpret_cast<std::intptr_t>(started.hProcess);
}

ChildProcess::~ChildProcess() {
    if (!status_) {
        TerminateProcess(Process(pid_), 137);
        // TerminateProcess returns before the process is gone; waiting makes sure that it no
        // longer holds its output files.
        WaitForSingleObject(Process(pid_), INFINITE);
    }
    CloseHandle(Process(pid_));
    if (job_) {
        // Closing the last handle of the job also ends processes that the program started and left
        // running in it.
        CloseHandle(reinterpret_cast<HANDLE>(job_));
    }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    // A timeout of zero merely looks and returns at once.
    if (!status_ &&
        WaitForSingleObject(Process(pid_), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(Process(pid_), &code);
        // Codes above the int range turn negative: 0xC0000005, an access violation, becomes
        // -1073741819.
        status_ = static_cast<int>(code);
    }
    return status_;
}

void ChildProcess::signal(int /*number*/) const {
    // Throws instead of doing nothing, so a test that relies on signals fails at the call and not
    // later in a wait.
    throw std::logic_error("Windows has no signals to send");
}

} // namespace vemto::test
