#include "InstalledVemto.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef VEMTO_CLI_PATH
#error "VEMTO_CLI_PATH must name vemto-cli"
#endif
#ifndef VEMTO_INITDB_PATH
#error "VEMTO_INITDB_PATH must name vemto-initdb"
#endif

namespace vemto::test {

namespace {

std::filesystem::path Install(const std::filesystem::path& program, const std::filesystem::path& folder) {
    const std::filesystem::path copy = folder / program.filename();
    // A copy, not a link: the program finds its database beside its own resolved file.
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

std::tm LocalCalendar(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

} // namespace

InstalledVemto::InstalledVemto(const FakeMarketplace& market) {
    for (const char* folder : {"config", "xdg", "home", "runtime"}) {
        std::filesystem::create_directories(dir_ / folder);
    }
    std::filesystem::permissions(dir_ / "runtime", std::filesystem::perms::owner_all);
    environment_ = {{"VEMTO_MARKETPLACE_HOST", market.host()},
                    {"VEMTO_CONFIG_DIR", (dir_ / "config").string()},
                    {"XDG_CONFIG_HOME", (dir_ / "xdg").string()},
                    {"HOME", (dir_ / "home").string()},
                    {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()},
                    {"no_proxy", "127.0.0.1,localhost"},
                    {"NO_PROXY", "127.0.0.1,localhost"},
                    {"QT_QPA_PLATFORM", "offscreen"}};
    if (const char* zone = std::getenv("TZ")) {
        environment_["TZ"] = zone;
    }
    Install(VEMTO_CLI_PATH, dir_.path());
    const Finished created = RunToEnd(setup(VEMTO_INITDB_PATH, {database().string()}));
    if (created.status != 0) {
        throw std::runtime_error("vemto-initdb failed: " + created.err);
    }
}

ChildProcess::Setup InstalledVemto::setup(const std::filesystem::path& program,
                                          const std::vector<std::string>& args,
                                          const std::string& input) const {
    return {program, args, environment_, input, dir_.path()};
}

Finished InstalledVemto::cli(const std::vector<std::string>& args, const std::string& input) const {
    return RunToEnd(setup(dir_ / "vemto-cli", args, input));
}

std::unique_ptr<ChildProcess> InstalledVemto::startCli(const std::vector<std::string>& args) const {
    return std::make_unique<ChildProcess>(setup(dir_ / "vemto-cli", args));
}

std::unique_ptr<ChildProcess> InstalledVemto::startWindow(const std::filesystem::path& program) const {
    return std::make_unique<ChildProcess>(setup(Install(program, dir_.path()), {}));
}

std::string InstalledVemto::databaseBytes() const {
    std::string bytes;
    for (const char* name : {"Wsvemto.dll", "Wsvemto.dll-wal"}) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        bytes += text.str();
    }
    return bytes;
}

std::string LocalTimeText(std::chrono::system_clock::time_point t) {
    const std::tm local = LocalCalendar(t);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

std::int64_t LocalInstantMs(std::chrono::system_clock::time_point day, const std::string& timeText) {
    std::tm local = LocalCalendar(day);
    std::sscanf(timeText.c_str(), "%d:%d:%d", &local.tm_hour, &local.tm_min, &local.tm_sec);
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local)) * 1000;
}

long SecondsToMidnight(std::chrono::system_clock::time_point t) {
    const std::tm local = LocalCalendar(t);
    return 86400L - (local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec);
}

} // namespace vemto::test
