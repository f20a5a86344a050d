#include "app/OfferRefresh.h"

#include "schedule/AppliedPlanMode.h"
#include "schedule/NewOfferPlan.h"
#include "store/AccountPlanModes.h"
#include "store/ScheduleSettingsTable.h"
#include "system/LocalCalendar.h"
#include "web/OfferDownload.h"

#include <unordered_set>
#include <utility>

namespace vemto {

namespace {

// The download of a refresh shows no progress.
class QuietDownload : public DownloadEvents {};

// What a later try of a failing download would tell again.
class SilentMessenger : public Messenger {
public:
    void showMessage(const std::string&, const std::string&, std::stop_token) override {}
    bool askOkCancel(const std::string&, const std::string&, std::stop_token) override { return false; }
    void notify(const std::string&) override {}
};

// The identifiers of the account at position, read in place: a million offers are not copied.
std::unordered_set<std::string> Identifiers(const OfferBook& book, std::size_t position) {
    const OfferBook::Reading reading = book.read();
    const Account& account = reading.accounts()[position];
    std::unordered_set<std::string> gids;
    gids.reserve(account.offers.size());
    for (const OfferRecord& offer : account.offers) {
        gids.insert(offer.gid);
    }
    return gids;
}

} // namespace

std::string RefreshCountsText(std::size_t added, std::size_t removed) {
    return "新增 " + std::to_string(added) + " 条，下架 " + std::to_string(removed) + " 条";
}

DailyRefresh::AccountResult OfferRefresh::refresh(const std::string& userName, bool laterTry,
                                                  std::stop_token stop) {
    // A position names the same account for the whole run; a deleted one reads as empty.
    const std::optional<std::size_t> position = services_.book.findAccount(userName);
    if (!position) {
        return DailyRefresh::AccountResult::Done; // deleted meanwhile
    }
    const std::unordered_set<std::string> oldGids = Identifiers(services_.book, *position);
    QuietDownload quiet;
    SilentMessenger silent;
    Messenger& messenger = laterTry ? static_cast<Messenger&>(silent) : services_.notices;
    const DownloadOutcome outcome = OfferDownload(services_.marketplace, services_.book, quiet, messenger)
                                        .run(userName, stop, EmptyListing::Keep);
    switch (outcome) {
    case DownloadOutcome::Completed:
        break;
    case DownloadOutcome::SignInFailed:
        if (services_.book.password(userName).value_or("").empty()) {
            return DailyRefresh::AccountResult::Done; // its stored password cannot be opened: told
        }
        return DailyRefresh::AccountResult::TryAgain;
    case DownloadOutcome::SignInRefused: // signing in again and again could lock the account
        if (laterTry) {
            // a later try is silent: this is new, so it is told
            services_.notices.notify("用户名密码验证失败（" + userName + "）");
        }
        return DailyRefresh::AccountResult::Done;
    case DownloadOutcome::EmptyDeclined: // told; the list will not fill by itself within the day
    case DownloadOutcome::Stopped:
        return DailyRefresh::AccountResult::Done;
    case DownloadOutcome::Incomplete:
        messenger.notify(userName + "：" + kDownloadIncompleteMessage);
        return DailyRefresh::AccountResult::TryAgain;
    default: // told by the download
        return DailyRefresh::AccountResult::TryAgain;
    }
    std::unordered_set<std::string> newGids = Identifiers(services_.book, *position);
    const std::size_t listed = newGids.size();
    std::erase_if(newGids, [&](const std::string& gid) { return oldGids.contains(gid); });
    const std::size_t removed = oldGids.size() - (listed - newGids.size());
    planNewOffers(userName, *position, newGids);
    record(userName, newGids.size(), removed);
    return DailyRefresh::AccountResult::Done;
}

void OfferRefresh::planNewOffers(const std::string& userName, std::size_t position,
                                 const std::unordered_set<std::string>& newGids) {
    if (newGids.empty()) {
        return;
    }
    try {
        const std::optional<AppliedPlanMode> mode =
            ParseAppliedPlanMode(LoadAccountPlanMode(services_.store, userName).value_or(""));
        if (!mode) {
            return; // never planned: the new offers wait for a plan, as after a download by hand
        }
        ScheduleSettingsTable settings(services_.store);
        const std::vector<std::string> windows = settings.timeWindowTexts();
        const PublishRules rules = settings.publishRules();
        Plan plan;
        {
            const OfferBook::Reading reading = services_.book.read(); // planning is in memory alone
            plan = PlanNewOffers(reading.accounts()[position], newGids, *mode,
                                 windows.empty() ? std::string() : windows.back(), rules);
        }
        services_.book.applyPlan(plan, false);
    } catch (const StoreError& error) {
        services_.notices.notify(DatabaseErrorMessage(error)); // the offers are stored, only unplanned
    }
}

void OfferRefresh::record(const std::string& userName, std::size_t added, std::size_t removed) {
    services_.history.add({FormatLocalTimestamp(services_.clock.now()),
                           userName,
                           {},
                           {},
                           {},
                           RepostOutcome::Refreshed,
                           0,
                           RefreshCountsText(added, removed)});
    std::lock_guard lock(countsMutex_);
    counts_.added += added;
    counts_.removed += removed;
    ++counts_.refreshed;
}

OfferRefresh::Counts OfferRefresh::takeCounts() {
    std::lock_guard lock(countsMutex_);
    return std::exchange(counts_, {});
}

} // namespace vemto
