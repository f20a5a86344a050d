/*
 * Runs the commands that add, list and delete stored accounts and change their passwords. Each
 * command checks its arguments first, so wrong use throws UsageError before a store is opened. It
 * then gets the core through coreWithStore, and only after that reads a password or a
 * confirmation. Account names go out as results, while questions and refusals go out as messages.
 */
#include "app/AccountActions.h"
#include "cli/ArgumentList.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/OutputField.h"

#include <algorithm>

namespace vemto {

namespace {

// The question of the delete button, asked on a terminal; elsewhere only --yes confirms.
bool DeletionConfirmed(CliContext& context, const ArgumentList& list, const std::string& question) {
    if (list.has("--yes")) {
        return true;
    }
    Console& console = context.console();
    // A "y" piped into standard input stays unread here and confirms nothing.
    if (!console.inIsTerminal) {
        console.message(question);
        console.message("Not deleted: confirm with --yes when no terminal is there to ask.");
        return false;
    }
    // Anything but these three exact answers means no: "Yes", an empty line and the end of input
    // all keep the account.
    const auto answer = console.readLine(question + " [y/N] ", false);
    return answer && (*answer == "y" || *answer == "Y" || *answer == "yes");
}

// The one word of a command that then reads a password from standard input.
std::string AccountNameBeforePassword(const std::vector<std::string>& args, const std::string& command) {
    // The empty syntax accepts no option at all, so a name that starts with a dash must follow
    // "--": "-- -shop" gives the word "-shop".
    const ArgumentList list = ArgumentList::parse(args, {});
    // This test must come before expectWords, whose error text would quote the second word.
    if (list.words().size() > 1) {
        // Most likely the password: never repeat it into a log.
        throw UsageError(command + " takes the password on standard input, never as an argument");
    }
    list.expectWords(1, 1);
    return list.words()[0];
}

} // namespace

int AccountAddCommand(CliContext& context, const std::vector<std::string>& args) {
    const std::string userName = AccountNameBeforePassword(args, "account add");
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    std::string password;
    if (!userName.empty()) { // an empty name is refused before the password matters
        // End of input becomes an empty password, which addAccount then receives like any other.
        password = context.console().readLine("诚信通密码：", true).value_or("");
    }
    return core->addAccount(userName, password) ? kExitDone : kExitFailed;
}

int AccountPasswordCommand(CliContext& context, const std::vector<std::string>& args) {
    const std::string userName = AccountNameBeforePassword(args, "account password");
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    const std::vector<std::string> names = core->storedUserNames();
    // The name must match a stored one exactly. Testing it before the prompt means that nobody
    // types a new password for an account that is not there.
    if (std::find(names.begin(), names.end(), userName) == names.end()) {
        context.ui().showMessage(kChooseAccountForPasswordMessage);
        return kExitFailed;
    }
    const std::string password = context.console().readLine("新的诚信通密码：", true).value_or("");
    return core->changePassword(userName, password) ? kExitDone : kExitFailed;
}

int AccountListCommand(CliContext& context, const std::vector<std::string>& args) {
    ArgumentList::parse(args, {}).expectWords(0, 0);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    for (const std::string& name : core->storedUserNames()) {
        context.console().result(OutputField(name));
    }
    return kExitDone;
}

int AccountDeleteCommand(CliContext& context, const std::vector<std::string>& args) {
    const ArgumentList list = ArgumentList::parse(args, {{"--yes"}, {}});
    list.expectWords(1, 1);
    const std::string& userName = list.words()[0];
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    const std::vector<std::string> names = core->storedUserNames();
    if (std::find(names.begin(), names.end(), userName) == names.end()) {
        context.ui().showMessage("请选择要删除的用户");
        return kExitFailed;
    }
    // The offers are loaded only so that the question can say how many go with the account;
    // without a loaded account the count is 0.
    core->loadStoredAccounts(userName);
    const std::optional<Account> account = core->loadedAccount(userName);
    const std::size_t count = account ? account->offers.size() : 0;
    if (!DeletionConfirmed(context, list, DeleteAccountQuestion(userName, count))) {
        return kExitFailed;
    }
    if (!core->deleteAccount(userName)) {
        return kExitFailed;
    }
    // The count was taken before the deletion, so the closing message can still name it.
    context.console().message(AccountDeletedMessage(userName, count));
    return kExitDone;
}

} // namespace vemto
