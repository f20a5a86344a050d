#include "run/ResetRepostedMarks.h"

#include "store/HistoryTable.h"
#include "store/RepostDayTable.h"
#include "system/LocalCalendar.h"

namespace vemto {

void ResetRepostedMarks(AccountList& accounts, RunEvents& events) {
    accounts.withAll([](std::deque<Account>& all) {
        for (Account& account : all) {
            for (OfferRecord& offer : account.offers) {
                offer.reposted = false;
            }
        }
    });
    events.repostedMarksCleared();
}

bool ClearStoredMarksOnANewDay(LocalStore& store, TimePoint now) {
    // The daily reset writes the day it begins, one second after its deadline.
    return RepostDayTable(store).lookAtDate(FormatLocalTimestamp(now),
                                            FormatLocalTimestamp(now + std::chrono::seconds(1)));
}

void ForgetOldHistory(LocalStore& store, TimePoint day) {
    // From noon, so that a summer-time hour never moves the cut to a neighbouring date.
    const TimePoint cut = LocalTimeOnDateOf(day, 12 * 3600) - std::chrono::hours(24 * kHistoryDays);
    const std::string cutText = FormatLocalTimestamp(cut);
    if (!cutText.empty()) {
        HistoryTable(store).removeBefore(cutText.substr(0, 10));
    }
}

} // namespace vemto
