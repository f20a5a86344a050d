/*
 * Works in three steps: it asks the store which offers each account already skipped that day,
 * picks the passed offers while reading the book, and writes the rows once that reading has ended.
 * All rows of one call carry the same stamp.
 */
#include "run/SkipPassedOffers.h"

#include "run/PlannedSecond.h"
#include "store/HistoryTable.h"

#include <map>
#include <unordered_set>

namespace vemto {

std::size_t SkipPassedOffers(const OfferBook& book, LocalStore& store, const std::string& stamp) {
    // The first 10 characters are the date, character 10 is the blank, and the time starts at 11;
    // a stamp shorter than 11 characters makes substr throw.
    const std::string day = stamp.substr(0, 10);
    const int second = PlannedSecondOfDay(stamp.substr(11));
    // Read before the book's memory is held: the store is never waited for under that lock.
    std::map<std::string, std::unordered_set<std::string>, std::less<>> skippedBefore;
    for (const std::string& userName : book.accountNames()) {
        const std::vector<std::string> gids = HistoryTable(store).skippedByPerson(day, userName);
        skippedBefore[userName] = {gids.begin(), gids.end()};
    }
    std::vector<HistoryEntry> skipped;
    {
        const auto reading = book.read();
        for (const Account& account : reading.accounts()) {
            const auto before = skippedBefore.find(account.userName);
            // An account that appeared in the book after the names were read has no list of
            // earlier skips, so it is passed over rather than risk recording a skip twice.
            if (account.isDeleted() || before == skippedBefore.end()) {
                continue;
            }
            const std::unordered_set<std::string>& done = before->second;
            for (const OfferRecord& offer : account.offers) {
                const int planned = PlannedSecondOfDay(offer.sendTime);
                // An offer planned for exactly the stamp's second has not passed yet. With a
                // planned second of 32400 and a stamp second of 34200, the row records 1800
                // seconds late.
                if (offer.sendTime.empty() || offer.reposted || planned >= second ||
                    done.contains(offer.gid)) {
                    continue;
                }
                skipped.push_back({stamp, account.userName, offer.gid, offer.gname.str(),
                                   offer.sendTime.str(), RepostOutcome::Skipped, second - planned,
                                   kSkippedTodayDetail});
            }
        }
    }
    store.transaction([&] {
        HistoryTable history(store);
        for (const HistoryEntry& entry : skipped) {
            history.add(entry);
        }
    });
    return skipped.size();
}

} // namespace vemto
