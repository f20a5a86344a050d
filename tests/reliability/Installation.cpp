/*
 * Sets up a private copy of the program in a temp folder and runs commands in it. The constructor
 * makes the folders, the environment and the program copy, then creates the database, so a
 * constructed object is ready for use. Both ways of starting a command go through setup(), which
 * wraps the command line in helper programs when limits ask for it. handOver() must come before
 * unprivileged runs that write in the folder, since it changes who owns the files.
 */
#include "Installation.h"

#include <stdexcept>
#include <unistd.h>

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

} // namespace

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

Installation::Installation(const FakeMarketplace& market) {
    for (const char* folder : {"config", "xdg", "home", "runtime", "tmp"}) {
        std::filesystem::create_directories(dir_ / folder);
    }
    // The XDG convention wants a runtime folder that its owner alone can access.
    std::filesystem::permissions(dir_ / "runtime", std::filesystem::perms::owner_all);
    environment_ = {{"VEMTO_MARKETPLACE_HOST", market.host()},
                    {"VEMTO_CONFIG_DIR", (dir_ / "config").string()},
                    {"XDG_CONFIG_HOME", (dir_ / "xdg").string()},
                    {"HOME", (dir_ / "home").string()},
                    {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()},
                    {"TMPDIR", (dir_ / "tmp").string()},
                    {"no_proxy", "127.0.0.1,localhost"},
                    {"NO_PROXY", "127.0.0.1,localhost"}};
    // A copy, not a link: the program finds its database beside its own file.
    std::filesystem::copy_file(VEMTO_CLI_PATH, dir_ / "vemto-cli");
    const Finished created =
        RunToEnd({VEMTO_INITDB_PATH, {database().string()}, environment_, {}, dir_.path()});
    if (created.status != 0) {
        throw std::runtime_error("vemto-initdb failed: " + created.err);
    }
}

ChildProcess::Setup Installation::setup(const std::vector<std::string>& args, const std::string& input,
                                        const RunLimits& limits) const {
    std::vector<std::string> command{(dir_ / "vemto-cli").string()};
    command.insert(command.end(), args.begin(), args.end());
    if (limits.unprivileged) {
        const std::string id = std::to_string(kUnprivilegedId);
        // Inserted before the size limit below, so it ends up inside it: with both limits the
        // order is bash, prlimit, setpriv, vemto-cli.
        command.insert(command.begin(), {kSetpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
    }
    if (limits.largestFileBytes) {
        // A write that would pass the limit fails with EFBIG, as on a full disk, instead of
        // the signal that would end the program.
        command.insert(command.begin(), {kShell, "-c", R"(trap '' XFSZ; exec "$@")", "limited", kPrlimit,
                                         "--fsize=" + std::to_string(*limits.largestFileBytes), "--"});
    }
    // Copied out before the erase, which shifts the arguments down; they must not repeat the
    // program.
    const std::filesystem::path program = command.front();
    command.erase(command.begin());
    return {program, command, environment_, input, dir_.path()};
}

Finished Installation::cli(const std::vector<std::string>& args, const std::string& input,
                           const RunLimits& limits) const {
    return RunToEnd(setup(args, input, limits), std::chrono::minutes(2));
}

std::unique_ptr<ChildProcess> Installation::startCli(const std::vector<std::string>& args) const {
    return std::make_unique<ChildProcess>(setup(args, {}, {}));
}

bool Installation::placedByTheTest(const std::filesystem::path& file) const {
    // The database counts as written by Vemto, so this gives false for it.
    return file.extension() == ".in" || file == dir_ / "vemto-cli";
}

void Installation::handOver(bool toUnprivileged) const {
    const uid_t user = toUnprivileged ? kUnprivilegedId : ::geteuid();
    const gid_t group = toUnprivileged ? kUnprivilegedId : ::getegid();
    auto give = [&](const std::filesystem::path& path) {
        // lchown changes a symbolic link itself, not its target, which may lie outside the folder.
        if (::lchown(path.c_str(), user, group) != 0) {
            throw std::runtime_error("cannot hand over " + path.string());
        }
    };
    // The iterator below yields only what is inside the folder, not the folder itself.
    give(folder());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder())) {
        give(entry.path());
    }
}

} // namespace vemto::test
