#include "system/SystemEnvironment.h"

#include "system/PathText.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
// shellapi.h needs the types of windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace vemto {

std::filesystem::path RunningProgramFile() {
    // The wide call: the path may hold characters that the ANSI code page has not.
    std::wstring file(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
        if (length == 0) {
            return {};
        }
        if (length < file.size()) {
            file.resize(length);
            return std::filesystem::path(file);
        }
        file.resize(file.size() * 2);
    }
}

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i) {
        arguments.push_back(PathToUtf8(std::filesystem::path(wide[i]))); // UTF-16 to UTF-8
    }
    LocalFree(wide);
    return arguments;
}

void UseUtf8Console() {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    // Output rows end in "\n" as on Linux, for the programs and tests that read them.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::optional<std::filesystem::path> EnvironmentPath(const char* name) {
    const std::wstring wideName(name, name + std::char_traits<char>::length(name)); // ASCII names
    const wchar_t* value = _wgetenv(wideName.c_str());
    if (!value || !*value) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::filesystem::path UserConfigHome() {
    // The local folder, not the roaming one: the password key never leaves this computer.
    return EnvironmentPath("LOCALAPPDATA").value_or(".");
}

std::filesystem::path UserDataHome() {
    // Local: the database stays on this computer.
    return EnvironmentPath("LOCALAPPDATA").value_or(".");
}

} // namespace vemto
