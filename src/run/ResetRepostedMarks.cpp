#include "run/ResetRepostedMarks.h"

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

} // namespace vemto
