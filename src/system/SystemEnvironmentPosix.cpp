/*
 * Answers questions about the process and its user's folders from /proc, argv and environment
 * variables. Both folder lookups go through EnvironmentPath, which treats an empty variable as
 * unset, and fall back to paths under HOME, or under the current directory without it.
 */
#include "system/SystemEnvironment.h"

#include <algorithm>
#include <cstdlib>

namespace vemto {

namespace {

std::filesystem::path HomeDirectory() {
    return EnvironmentPath("HOME").value_or(".");
}

} // namespace

std::filesystem::path RunningProgramFile() {
    std::error_code ec;
    auto file = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : file;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // min(argc, 1) skips the program name yet keeps the range valid for an argc of 0, where both
    // ends are argv.
    return {argv + std::min(argc, 1), argv + argc};
}

void UseUtf8Console() {}

std::optional<std::filesystem::path> EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::filesystem::path UserConfigHome() {
    return EnvironmentPath("XDG_CONFIG_HOME").value_or(HomeDirectory() / ".config");
}

std::filesystem::path UserDataHome() {
    if (auto xdg = EnvironmentPath("XDG_DATA_HOME"); xdg && xdg->is_absolute()) {
        return *xdg;
    }
    return HomeDirectory() / ".local" / "share";
}

} // namespace vemto
