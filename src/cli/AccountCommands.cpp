#include "cli/ArgumentList.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/OutputField.h"

#include <algorithm>

namespace vemto {

namespace {

constexpr const char* kDeleteQuestion = "确定要删除该用户以及用户的所有数据吗?";

// The question of the delete button, asked on a terminal; elsewhere only --yes confirms.
bool DeletionConfirmed(CliContext& context, const ArgumentList& list) {
    if (list.has("--yes")) {
        return true;
    }
    Console& console = context.console();
    if (!console.inIsTerminal) {
        console.message(kDeleteQuestion);
        console.message("Not deleted: confirm with --yes when no terminal is there to ask.");
        return false;
    }
    const auto answer = console.readLine(std::string(kDeleteQuestion) + " [y/N] ", false);
    return answer && (*answer == "y" || *answer == "Y" || *answer == "yes");
}

} // namespace

int AccountAddCommand(CliContext& context, const std::vector<std::string>& args) {
    const ArgumentList list = ArgumentList::parse(args, {});
    if (list.words().size() > 1) {
        // Most likely the password: never repeat it into a log.
        throw UsageError("account add takes the password on standard input, never as an argument");
    }
    list.expectWords(1, 1);
    const std::string& userName = list.words()[0];
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    std::string password;
    if (!userName.empty()) { // an empty name is refused before the password matters
        password = context.console().readLine("诚信通密码：", true).value_or("");
    }
    return core->addAccount(userName, password) ? kExitDone : kExitFailed;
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
    if (!DeletionConfirmed(context, list)) {
        return kExitFailed;
    }
    return core->deleteAccount(userName) ? kExitDone : kExitFailed;
}

} // namespace vemto
