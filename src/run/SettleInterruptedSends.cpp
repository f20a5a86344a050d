/*
 * Closes every journalled request that still lacks an outcome by settling it through the book,
 * which is given the request's own day apart from the moment of settling.
 */
#include "run/SettleInterruptedSends.h"

#include "store/RepostJournal.h"

namespace vemto {

std::size_t SettleInterruptedSends(OfferBook& book, LocalStore& store, TimePoint now) {
    const std::vector<RepostJournal::Request> requests = RepostJournal(store).everyUnsettled();
    for (const RepostJournal::Request& request : requests) {
        // The offer may no longer be in the book; the request is settled all the same, with an
        // empty name and planned time.
        const std::optional<OfferRecord> offer = book.offer(request.userName, request.gid);
        book.settleRepost({FormatLocalTimestamp(now), request.userName, request.gid,
                           offer ? offer->gname.str() : std::string(),
                           offer ? offer->sendTime.str() : std::string(), RepostOutcome::Reposted, 0,
                           kInterruptedDetail},
                          request.day);
    }
    return requests.size();
}

} // namespace vemto
