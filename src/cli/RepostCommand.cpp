#include "cli/ArgumentList.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/OfferListing.h"
#include "cli/OutputField.h"
#include "run/ImmediateRepost.h"

#include <map>
#include <set>

namespace vemto {

namespace {

// Remembers which rows the immediate repost has marked.
class RepostedRows : public ImmediateRepostEvents {
public:
    void offerRepostedNow(int row, const std::string& /*gid*/) override { rows.insert(row); }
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
        const std::optional<SignInResult> result = core.signIn(offer.userName, context.stop());
        if (!result) { // its password cannot be opened: said so
            failed.insert(offer.userName);
            continue;
        }
        if (*result != SignInResult::SignedIn) {
            if (context.stop().stop_requested()) {
                break;
            }
            context.ui().showMessage(*result == SignInResult::NetworkFailure ? kNetworkFailureMessage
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
    // Held until the command ends: a program doing the daily work sends the offer itself, and
    // meanwhile no run starts that could send it a second time.
    if (!context.core().claimRepostDay()) {
        return kExitFailed;
    }
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    // The window looks at the date when it starts: marks of an earlier day are no marks today.
    core->clearMarksOfAnEarlierDay();
    core->loadStoredAccounts();
    const std::vector<OfferRecord> offers = core->findOffers(OfferFilterOf(list));
    const OfferSelection selected = SelectOffers(offers, list.words());
    for (const std::string& gid : selected.missing) {
        context.console().message("Offer " + gid + " is not in the list.");
    }
    if (!selected.missing.empty()) {
        return kExitFailed;
    }

    std::vector<SelectedOffer> selection;
    for (std::size_t row : selected.rows) {
        const OfferRecord& offer = offers[row];
        selection.push_back({static_cast<int>(row), offer.gid, offer.uname.str(), offer.repostUrl(),
                             offer.reposted, offer.gname.str(), offer.sendTime.str()});
    }
    const std::set<std::string> notSignedIn = SignInAccountsOf(context, *core, selection);
    std::vector<SelectedOffer> sendable;
    for (const SelectedOffer& offer : selection) {
        if (!notSignedIn.contains(offer.userName)) {
            sendable.push_back(offer);
        }
    }
    RepostedRows reposted;
    if (core->startImmediateRepost(sendable, reposted)) {
        core->waitForImmediateRepost(context.stop());
    }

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
