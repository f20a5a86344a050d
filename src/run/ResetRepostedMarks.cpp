#include "run/ResetRepostedMarks.h"

#include "run/LocalCalendar.h"
#include "store/RepostDayTable.h"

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
    return RepostDayTable(store).lookAtDate(FormatLocalTimestamp(now));
}

} // namespace vemto
