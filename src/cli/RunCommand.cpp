#include "cli/ArgumentList.h"
#include "cli/CatchUpPaceOption.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/FailureProgram.h"

#include <memory>

namespace vemto {

namespace {

// "--on-failure PROGRAM [ARG...] [--]" taken out of args: the program with its arguments.
std::vector<std::string> TakeFailureCommand(std::vector<std::string>& args) {
    const auto option = std::find(args.begin(), args.end(), "--on-failure");
    if (option == args.end()) {
        return {};
    }
    const auto end = std::find(option + 1, args.end(), "--");
    std::vector<std::string> command(option + 1, end);
    if (command.empty()) {
        throw UsageError("--on-failure needs a program");
    }
    args.erase(option, end == args.end() ? end : end + 1);
    return command;
}

} // namespace

int RunCommand(CliContext& context, const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::vector<std::string> failureCommand = TakeFailureCommand(args);
    const ArgumentList list = ArgumentList::parse(args, {{"--once"}, {"--catch-up-pace"}});
    list.expectWords(0, 0);
    const bool once = list.has("--once");
    const std::optional<int> catchUpPace = CatchUpPaceChoice(list);
    VemtoCore& core = context.core();
    std::unique_ptr<FailureProgram> failureProgram;
    if (!failureCommand.empty()) {
        failureProgram = std::make_unique<FailureProgram>(
            failureCommand, [&context](const std::string& text) { context.console().message(text); });
        context.ui().setFailureProgram(failureProgram.get());
    }
    // Failures are no longer passed on once the program ends (the core stops before this).
    struct Detach {
        CliContext& context;
        ~Detach() { context.ui().setFailureProgram(nullptr); }
    } detach{context};

    std::error_code ec;
    if (!std::filesystem::is_regular_file(context.database(), ec)) {
        context.ui().showMessage(DatabaseMissingMessage());
        return kExitFailed;
    }
    // Held until the shut-down: the window and a second run refuse this database meanwhile.
    if (!core.claimDailyWork()) {
        return kExitFailed;
    }

    // A stop is how the service ends, also while it still signs in; only a single run that it
    // cuts short ends as interrupted.
    const int stoppedStatus = once ? kExitInterrupted : kExitDone;
    if (catchUpPace) {
        core.useCatchUpPace(*catchUpPace);
    }
    const VemtoCore::StartupOutcome outcome = core.loadAtStartup(context.stop());
    if (context.stop().stop_requested()) {
        core.shutDown(core.options());
        return stoppedStatus;
    }
    if (outcome != VemtoCore::StartupOutcome::Ready || !core.hasStore()) {
        return kExitFailed;
    }
    const bool hasAccounts = core.accountCount() > 0;
    // Without an account it asks for one, and Cancel is the answer here. A single run is no time
    // for the day's missed refresh: it would end with the run, half done.
    core.startBackgroundWork(once ? VemtoCore::MissedRefresh::WaitForNextTime
                                  : VemtoCore::MissedRefresh::RefreshAtStart);
    if (!hasAccounts) {
        core.shutDown(core.options());
        return kExitFailed;
    }

    if (once) {
        if (!context.ui().waitForRunEnd(context.stop())) {
            core.shutDown(core.options());
            return stoppedStatus;
        }
        // The power-off the run's end asked for counts down first; Ctrl+C cancels it.
        core.waitForPowerOff(context.stop());
    } else {
        std::mutex mutex;
        std::condition_variable_any stopped;
        std::unique_lock wait(mutex);
        stopped.wait(wait, context.stop(), [] { return false; });
    }
    // The options are saved as they were loaded; the desktop's log-on entry is the window's.
    core.shutDown(core.options());
    return kExitDone;
}

} // namespace vemto
