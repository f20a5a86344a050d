/*
 * Downloads one account's offers and turns the way the download ended into an exit status. The
 * account is loaded from the store first, the download then reports to a DownloadProgress while
 * this command waits, and the recorded outcome picks the message and the status. Success prints
 * the user name and the number of offers.
 */
#include "cli/ArgumentList.h"
#include "cli/Commands.h"
#include "cli/DownloadProgress.h"
#include "cli/ExitStatus.h"
#include "cli/OutputField.h"

namespace vemto {

int FetchCommand(CliContext& context, const std::vector<std::string>& args) {
    const ArgumentList list = ArgumentList::parse(args, {{"--allow-empty"}, {}});
    list.expectWords(1, 1);
    const std::string& userName = list.words()[0];
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    core->loadStoredAccounts(userName);
    DownloadProgress progress(context.console(), context.console().errIsTerminal);
    const EmptyListing emptyListing = list.has("--allow-empty") ? EmptyListing::Allow : EmptyListing::Ask;
    if (!core->startDownload(userName, progress, emptyListing)) {
        context.ui().showMessage("请选择当前要更新的用户名");
        return kExitFailed;
    }
    // progress must outlive the download that reports to it, and its outcome is read only after
    // this wait. With no outcome recorded the command counts as stopped and returns 130.
    core->waitForDownload(context.stop());
    // Its end is told before its thread ends.
    switch (progress.outcome().value_or(DownloadOutcome::Stopped)) {
    case DownloadOutcome::Completed: {
        const std::size_t count = core->loadedAccount(userName).value_or(Account{}).offers.size();
        context.console().result(OutputField(userName) + "\t" + std::to_string(count));
        return kExitDone;
    }
    case DownloadOutcome::Stopped:
        return kExitInterrupted;
    case DownloadOutcome::Incomplete:
        context.console().message(kDownloadIncompleteMessage);
        return kExitFailed;
    case DownloadOutcome::EmptyDeclined: // the question has been printed
        context.console().message("本地信息保持不变；确需清空时请加 --allow-empty");
        return kExitFailed;
    default: // the download has shown why
        return kExitFailed;
    }
}

} // namespace vemto
