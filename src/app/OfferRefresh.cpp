/*
 * Downloads one account's offers again and merges the list with the stored ones. refresh decides
 * whether a sign-in may be tried, runs the download and turns its outcome into done or try again.
 * The download hands its list to storeListing, which sorts offers into new, withdrawn and held
 * back, and stores the list together with the held ones and the new offers' plan. Only a completed
 * download reaches record, which writes the history and adds to the counts that takeCounts
 * empties.
 */
#include "app/OfferRefresh.h"

#include "schedule/AppliedPlanMode.h"
#include "schedule/NewOfferPlan.h"
#include "store/AccountPlanModes.h"
#include "store/PendingWithdrawals.h"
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

} // namespace

std::string RefreshCountsText(std::size_t added, std::size_t removed, std::size_t held) {
    std::string text = "新增 " + std::to_string(added) + " 条，下架 " + std::to_string(removed) + " 条";
    if (held > 0) {
        text += "，暂不下架 " + std::to_string(held) + " 条（明天的更新确认后下架）";
    }
    return text;
}

std::string HeldWithdrawalMessage(const std::string& userName, std::size_t held, bool countReached) {
    const std::string why = countReached ? "一次下架过多" : "商品列表少于已发布的数量";
    return userName + "：列表中少了 " + std::to_string(held) + " 条商品，" + why +
           "，暂不下架；明天的每日自动更新也确认少了后再下架";
}

std::optional<NewOfferPlanning> LoadNewOfferPlanning(LocalStore& store, std::string_view userName) {
    const std::optional<AppliedPlanMode> mode =
        ParseAppliedPlanMode(LoadAccountPlanMode(store, userName).value_or(""));
    if (!mode) {
        return std::nullopt;
    }
    ScheduleSettingsTable settings(store);
    const std::vector<std::string> windows = settings.timeWindowTexts();
    // When several window rows are stored the last one counts, as in
    // VemtoCore::readTimeWindowText; without a row the text is empty.
    return NewOfferPlanning{*mode, windows.empty() ? std::string() : windows.back(), settings.publishRules()};
}

DailyRefresh::AccountResult OfferRefresh::refresh(const std::string& userName, bool laterTry,
                                                  std::stop_token stop) {
    // A position names the same account for the whole run; a deleted one reads as empty.
    const std::optional<std::size_t> position = services_.book.findAccount(userName);
    if (!position) {
        return DailyRefresh::AccountResult::Done; // deleted meanwhile
    }
    const std::string day = RepostDayOf(services_.clock.now());
    // Read before the download, so that a refusal rests this password and not one the person may
    // have entered in the meantime.
    const std::string password = services_.book.password(userName).value_or("");
    if (!password.empty() && services_.signInRests.resting(userName, password, day)) {
        return DailyRefresh::AccountResult::Done; // refused today: another sign-in brings a lock nearer
    }
    QuietDownload quiet;
    SilentMessenger silent;
    // Only the download's own messages are silenced on a later try. Notices about held offers and
    // refused sign-ins go to services_.notices directly.
    Messenger& messenger = laterTry ? static_cast<Messenger&>(silent) : services_.notices;
    OfferDownload download(services_.marketplace, services_.book, quiet, messenger);
    Change change;
    // The callback captures position and change by reference; both outlive the run call below,
    // which is where the list is stored.
    download.storeWith([&](std::vector<OfferRecord> offers, bool countReached) {
        return storeListing(userName, *position, std::move(offers), countReached, change);
    });
    switch (download.run(userName, stop, EmptyListing::Keep)) {
    case DownloadOutcome::Completed:
        break;
    case DownloadOutcome::SignInFailed:
        // Tells the two sign-in failures apart: without a usable password another try today would
        // fail the same way, while other failures may pass.
        if (services_.book.password(userName).value_or("").empty()) {
            return DailyRefresh::AccountResult::Done; // its stored password cannot be opened: told
        }
        return DailyRefresh::AccountResult::TryAgain;
    case DownloadOutcome::SignInRefused: // signing in again and again could lock the account
        services_.signInRests.rest(userName, password, day);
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
    record(userName, change);
    return DailyRefresh::AccountResult::Done;
}

bool OfferRefresh::storeListing(const std::string& userName, std::size_t position,
                                std::vector<OfferRecord> offers, bool countReached, Change& change) {
    std::unordered_set<std::string> listed;
    listed.reserve(offers.size());
    for (const OfferRecord& offer : offers) {
        listed.insert(offer.gid);
    }
    // The stored offers the list no longer shows; read in place: a million offers are not copied.
    std::vector<OfferRecord> missing;
    std::size_t stored = 0;
    {
        const OfferBook::Reading reading = services_.book.read();
        const Account& account = reading.accounts()[position];
        stored = account.offers.size();
        for (const OfferRecord& offer : account.offers) {
            // The erase does two jobs: it tells whether the stored offer is still listed and takes
            // it out of the set. With a, b, c listed and b, d stored, d goes to missing, and a, c
            // remain as the new offers.
            if (!listed.erase(offer.gid)) {
                missing.push_back(offer);
            }
        }
    }
    const std::unordered_set<std::string>& fresh = listed; // what is left: not stored before
    const std::size_t added = fresh.size();

    // Missing on an earlier day's refresh too: the marketplace agrees that they are gone.
    const std::string today = RepostDayOf(services_.clock.now());
    std::unordered_set<std::string> agreed;
    // The dates are compared as text, year first. A record of the same day does not count, so a
    // second try within the day cannot confirm what the first one held back.
    if (const std::optional<PendingWithdrawal> pending = LoadPendingWithdrawal(services_.store, userName);
        pending && pending->day < today) {
        agreed.insert(pending->gids.begin(), pending->gids.end());
    }
    std::size_t removed = 0;
    std::vector<OfferRecord> unconfirmed;
    for (OfferRecord& offer : missing) {
        if (agreed.contains(offer.gid)) {
            // Nothing has to be deleted here: an offer not put back into offers is absent from the
            // list that replaces the stored one.
            ++removed;
        } else {
            unconfirmed.push_back(std::move(offer));
        }
    }
    PendingWithdrawal held{today, {}};
    // Agreed offers no longer count toward the limit. Of 200 stored offers, 20 unconfirmed ones
    // are removed (20 * 10 is not above 200) and 21 are held; of 1000, 51 are held because they
    // exceed 50.
    if (countReached && !TooManyToRemove(unconfirmed.size(), stored)) {
        removed += unconfirmed.size();
    } else {
        for (OfferRecord& offer : unconfirmed) {
            // The identifier is copied before the next line moves the record away.
            held.gids.push_back(offer.gid);
            offers.push_back(std::move(offer)); // kept as stored: its time and mark stay
        }
    }
    const bool replaced =
        services_.book.replaceOffers(userName, std::move(offers), [&](const Account& account) {
            // Saved inside the callback so that it belongs to the replacement of the offers: the
            // held set must not be stored without the list it was worked out from. It is saved
            // when empty too.
            SavePendingWithdrawal(services_.store, userName, held);
            const std::optional<NewOfferPlanning> planning = LoadNewOfferPlanning(services_.store, userName);
            // An empty plan leaves the offers as they are, without a time for the new ones.
            if (!planning || fresh.empty()) {
                return Plan{};
            }
            return PlanNewOffers(account, fresh, planning->mode, planning->windowText, planning->rules);
        });
    // Told only once the replacement went through, since otherwise nothing has been held.
    if (replaced && !held.gids.empty()) {
        services_.notices.notify(HeldWithdrawalMessage(userName, held.gids.size(), countReached));
    }
    change = {added, removed, held.gids.size()};
    return replaced;
}

void OfferRefresh::record(const std::string& userName, const Change& change) {
    services_.history.add({FormatLocalTimestamp(services_.clock.now()),
                           userName,
                           {},
                           {},
                           {},
                           RepostOutcome::Refreshed,
                           0,
                           RefreshCountsText(change.added, change.removed, change.held)});
    // The history entry is added before the lock is taken; the mutex covers just the counts.
    std::lock_guard lock(countsMutex_);
    counts_.added += change.added;
    counts_.removed += change.removed;
    counts_.held += change.held;
    ++counts_.refreshed;
}

OfferRefresh::Counts OfferRefresh::takeCounts() {
    std::lock_guard lock(countsMutex_);
    // Returns the sums and sets them to zero in one step under the lock, so an account's refresh
    // is reported in one pass only.
    return std::exchange(counts_, {});
}

} // namespace vemto
