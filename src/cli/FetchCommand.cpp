#include "cli/ArgumentList.h"
#include "cli/Commands.h"
#include "cli/DownloadProgress.h"
#include "cli/ExitStatus.h"
#include "cli/OutputField.h"
#include "store/UserTable.h"
#include "web/OfferDownload.h"

namespace vemto {

int FetchCommand(CliContext& context, const std::vector<std::string>& args) {
    const ArgumentList list = ArgumentList::parse(args, {});
    list.expectWords(1, 1);
    const std::string& userName = list.words()[0];
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    std::optional<StoredUser> account;
    for (StoredUser& user : ReadStoredUsers(*core->store(), core->vault())) {
        if (user.userName == userName) {
            account = std::move(user);
            break;
        }
    }
    if (!account) {
        context.ui().showMessage("请选择当前要更新的用户名");
        return kExitFailed;
    }
    if (!account->password) {
        context.ui().showMessage(PasswordUnavailableMessage(userName));
        return kExitFailed;
    }
    const std::size_t position = core->accounts().append(Account{userName, *account->password, {}, {}});

    DownloadProgress progress(context.console(), context.console().errIsTerminal);
    OfferDownload download(core->marketplace(), *core->store(), core->accounts(), progress);
    switch (download.run(position, context.stop())) {
    case DownloadOutcome::Completed: {
        const std::size_t count =
            core->accounts().with(position, [](const Account& a) { return a.offers.size(); });
        context.console().result(OutputField(userName) + "\t" + std::to_string(count));
        return kExitDone;
    }
    case DownloadOutcome::Stopped:
        return kExitInterrupted;
    case DownloadOutcome::Incomplete:
        context.console().message("The download fell short of the published count; the stored offers "
                                  "are left as they were.");
        return kExitFailed;
    default: // the download has shown why
        return kExitFailed;
    }
}

} // namespace vemto
