#include "cli/ArgumentList.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/OfferListing.h"
#include "cli/OutputField.h"
#include "cli/StoredAccounts.h"
#include "run/ImmediateRepost.h"
#include "run/ResetRepostedMarks.h"

#include <map>
#include <set>

namespace vemto {

namespace {

// Remembers which rows the immediate repost has marked.
class RepostedRows : public ImmediateRepostEvents {
public:
    void offerRepostedNow(int row, const std::string& /*gid*/, bool /*countRaised*/) override {
        rows.insert(row);
    }
    std::set<int> rows;
};

// A new process holds no session: signs in every account that has an offer to repost, in list
// order. Returns the accounts that could not sign in (after saying why).
std::set<std::string> SignInAccountsOf(CliContext& context, VemtoCore& core,
                                       const std::vector<SelectedOffer>& selection) {
    std::set<std::string> tried;
    std::set<std::string> failed;
    for (const SelectedOffer& offer : selection) {
        if (offer.reposted || !tried.insert(offer.userName).second) {
            continue;
        }
        const auto position = core.accounts().find(offer.userName);
        const std::string password =
            position ? core.accounts().with(*position, [](const Account& a) { return a.password; }) : "";
        if (position && password.empty()) {
            context.ui().showMessage(PasswordUnavailableMessage(offer.userName));
            failed.insert(offer.userName);
            continue;
        }
        const SignInResult result = position
                                        ? core.marketplace().signIn(offer.userName, password, context.stop())
                                        : SignInResult::Rejected;
        if (result != SignInResult::SignedIn) {
            if (context.stop().stop_requested()) {
                break;
            }
            context.ui().showMessage(result == SignInResult::NetworkFailure ? kNetworkFailureMessage
                                                                            : "用户名密码验证失败");
            failed.insert(offer.userName);
        }
    }
    return failed;
}

} // namespace

int RepostCommand(CliContext& context, const std::vector<std::string>& args) {
    ArgumentList::Syntax syntax{{}, kOfferFilterOptions};
    const ArgumentList list = ArgumentList::parse(args, syntax);
    list.expectWords(1, SIZE_MAX);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    // The window looks at the date when it starts: marks of an earlier day are no marks today.
    ClearStoredMarksOnANewDay(*core->store(), context.environment().platform.clock.now());
    LoadStoredAccounts(*core);
    OfferRowList rows;
    FillOfferRows(rows, *core->store(), OfferFilterOf(list));
    const std::vector<std::string> missing = SelectOffers(rows, list.words());
    for (const std::string& gid : missing) {
        context.console().message("Offer " + gid + " is not in the list.");
    }
    if (!missing.empty()) {
        return kExitFailed;
    }

    std::vector<SelectedOffer> selection;
    for (std::size_t row : rows.selectedRows()) {
        const OfferRecord& offer = rows.row(row);
        selection.push_back({static_cast<int>(row), offer.gid, offer.uname, offer.repostUrl, offer.reposted});
    }
    const std::set<std::string> notSignedIn = SignInAccountsOf(context, *core, selection);
    std::vector<SelectedOffer> sendable;
    for (const SelectedOffer& offer : selection) {
        if (!notSignedIn.contains(offer.userName)) {
            sendable.push_back(offer);
        }
    }
    RepostedRows reposted;
    ImmediateRepost repost({core->accounts(), *core->store(), core->marketplace(),
                            context.environment().platform.clock, context.ui(), reposted});
    repost.run(sendable, context.stop());

    bool allDone = true;
    for (const SelectedOffer& offer : selection) {
        const char* outcome = offer.reposted                      ? "skipped"
                              : reposted.rows.contains(offer.row) ? "reposted"
                                                                  : "failed";
        allDone = allDone && std::string_view(outcome) != "failed";
        context.console().result(OutputField(offer.gid) + "\t" + OutputField(offer.userName) + "\t" +
                                 outcome);
    }
    if (context.stop().stop_requested()) {
        return kExitInterrupted;
    }
    return allDone ? kExitDone : kExitFailed;
}

} // namespace vemto
