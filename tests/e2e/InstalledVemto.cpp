/*
 * Builds a throwaway installation in a temp folder and runs its programs as child processes, then
 * offers clock helpers for tests that plan by local time. The constructor makes the folders, fills
 * environment_, copies the command line program in and has the database created; the order
 * matters, because that first child already needs the folders and the environment. Later runs go
 * through setup(), which turns program, arguments and limits into one command line with the same
 * environment and working folder.
 */
#include "InstalledVemto.h"

#include "system/CalendarTime.h"
#include "system/SystemEnvironment.h"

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

constexpr const char* kShell = "/bin/bash";
constexpr const char* kPrlimit = "/usr/bin/prlimit";
constexpr const char* kSetpriv = "/usr/bin/setpriv";

std::filesystem::path Install(const std::filesystem::path& program, const std::filesystem::path& folder) {
    const std::filesystem::path copy = folder / program.filename();
    // A copy, not a link: the program finds its database beside its own resolved file.
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// A failed conversion yields a zeroed calendar, so callers then see 00:00:00 rather than an error.
std::tm LocalCalendar(std::chrono::system_clock::time_point t) {
    return LocalCalendarTime(std::chrono::system_clock::to_time_t(t)).value_or(std::tm{});
}

// A program of the build. The Windows build names it without a folder (the Linux paths of the
// build are no Windows paths under Wine): it is beside the test program.
std::filesystem::path BuiltProgram(const std::filesystem::path& program) {
    // An absolute path is kept as it is; a bare file name is looked up beside the running test.
    return program.is_absolute() ? program : RunningProgramFile().parent_path() / program;
}

std::filesystem::path CliFileName() {
    return std::filesystem::path(VEMTO_CLI_PATH).filename();
}

} // namespace

InstalledVemto::InstalledVemto(const FakeMarketplace& market) {
    for (const char* folder : {"config", "xdg", "home", "runtime", "tmp"}) {
        std::filesystem::create_directories(dir_ / folder);
    }
    // The XDG rules want the runtime folder open to its owner alone.
    std::filesystem::permissions(dir_ / "runtime", std::filesystem::perms::owner_all);
    environment_ = {{"VEMTO_MARKETPLACE_HOST", market.host()},
                    {"VEMTO_CONFIG_DIR", (dir_ / "config").string()},
                    {"XDG_CONFIG_HOME", (dir_ / "xdg").string()},
                    {"HOME", (dir_ / "home").string()},
                    {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()},
                    {"TMPDIR", (dir_ / "tmp").string()},
                    {"no_proxy", "127.0.0.1,localhost"},
                    {"NO_PROXY", "127.0.0.1,localhost"},
                    {"QT_QPA_PLATFORM", "offscreen"}};
    // The children must share the test's zone, or a time made by LocalTimeText() would mean
    // another instant to them.
    if (const char* zone = std::getenv("TZ")) {
        environment_["TZ"] = zone;
    }
    if (RunsOnWindows()) { // its per-user and temp folders
        environment_.insert({{"LOCALAPPDATA", (dir_ / "home").string()},
                             {"TEMP", (dir_ / "tmp").string()},
                             {"TMP", (dir_ / "tmp").string()}});
    }
    Install(BuiltProgram(VEMTO_CLI_PATH), dir_.path());
    const Finished created = RunToEnd(setup(BuiltProgram(VEMTO_INITDB_PATH), {database().string()}));
    if (created.status != 0) {
        throw std::runtime_error("vemto-initdb failed: " + created.err);
    }
}

ChildProcess::Setup InstalledVemto::setup(const std::filesystem::path& program,
                                          const std::vector<std::string>& args, const std::string& input,
                                          const RunLimits& limits) const {
    std::vector<std::string> command{program.string()};
    command.insert(command.end(), args.begin(), args.end());
    // Wrappers are put in front, so the one added last runs first: with both limits the chain is
    // shell, prlimit, setpriv, program. The file size limit is thus set before the user changes,
    // and each step replaces itself with the next.
    if (limits.unprivileged) {
        const std::string id = std::to_string(kUnprivilegedId);
        command.insert(command.begin(), {kSetpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
    }
    // The word "limited" only fills the shell's $0, so "$@" begins at prlimit. An ignored signal
    // stays ignored across exec, which is how the trap reaches the program.
    if (limits.largestFileBytes) {
        // A write that would pass the limit fails with EFBIG, as on a full disk, instead of
        // the signal that would end the program.
        command.insert(command.begin(), {kShell, "-c", R"(trap '' XFSZ; exec "$@")", "limited", kPrlimit,
                                         "--fsize=" + std::to_string(*limits.largestFileBytes), "--"});
    }
    // Taken as a copy before the erase, which shifts the arguments to the front.
    const std::filesystem::path first = command.front();
    command.erase(command.begin());
    return {first, command, environment_, input, dir_.path()};
}

Finished InstalledVemto::cli(const std::vector<std::string>& args, const std::string& input,
                             const RunLimits& limits) const {
    return RunToEnd(setup(dir_ / CliFileName(), args, input, limits), std::chrono::minutes(2));
}

std::unique_ptr<ChildProcess> InstalledVemto::startCli(const std::vector<std::string>& args) const {
    return std::make_unique<ChildProcess>(setup(dir_ / CliFileName(), args));
}

std::unique_ptr<ChildProcess> InstalledVemto::startWindow(const std::filesystem::path& program) const {
    // The program is copied again at each start, replacing an earlier copy.
    return std::make_unique<ChildProcess>(setup(Install(program, dir_.path()), {}));
}

std::string InstalledVemto::databaseBytes() const {
    std::string bytes;
    for (const char* name : {"Wsvemto.dll", "Wsvemto.dll-wal"}) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream text;
        // A file that cannot be opened adds no bytes, so an absent log leaves just the database's
        // own.
        text << in.rdbuf();
        bytes += text.str();
    }
    return bytes;
}

bool InstalledVemto::placedByTheTest(const std::filesystem::path& file) const {
    // Paths are compared as text, so file must be spelled from folder(), not through a link or a
    // relative path.
    return file.extension() == ".in" || file == dir_ / "vemto-cli" || file == dir_ / "vemto";
}

std::string LocalTimeText(std::chrono::system_clock::time_point t) {
    const std::tm local = LocalCalendar(t);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

std::int64_t LocalInstantMs(std::chrono::system_clock::time_point day, const std::string& timeText) {
    std::tm local = LocalCalendar(day);
    // Fields that the text lacks keep the values of day: "08:00" would leave its seconds in place.
    std::sscanf(timeText.c_str(), "%d:%d:%d", &local.tm_hour, &local.tm_min, &local.tm_sec);
    // With -1 mktime works out summer time for the new time of day instead of trusting the flag
    // that belonged to day.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local)) * 1000;
}

long SecondsToMidnight(std::chrono::system_clock::time_point t) {
    const std::tm local = LocalCalendar(t);
    // 23:59:00 gives 60, and midnight itself gives 86400, not 0.
    return 86400L - (local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec);
}

} // namespace vemto::test
