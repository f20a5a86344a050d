#pragma once

#include "model/HistoryEntry.h"
#include "store/LocalStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// The repost requests that went out and whose outcome is not stored yet (tbl_sending). A request
// is written here before it goes out and leaves with its outcome's history row, in the same
// transaction: a program that ends between the two (killed, the disk full) finds it on its next
// start and does not send the offer again that day. Throws StoreError.
class RepostJournal {
public:
    explicit RepostJournal(LocalStore& store) : store_(store) {}

    // A request for offer gid of userName is about to go out on day ("%Y-%m-%d").
    void begin(const std::string& userName, const std::string& gid, std::string_view day);
    // The request has ended: entry's history row lands and the request leaves, together.
    void end(const HistoryEntry& entry, std::string_view day);
    // Inside a transaction of the caller's: the request of entry leaves with its history row.
    void endWithin(const HistoryEntry& entry, std::string_view day);
    // The request was never made (stopped before it went out): it leaves without a row.
    void cancel(const std::string& userName, const std::string& gid, std::string_view day);
    // The offers (GIDs) of userName whose request on day went out without a stored outcome.
    std::vector<std::string> unsettled(const std::string& userName, std::string_view day);
    struct Request {
        std::string userName;
        std::string gid;
        std::string day;
    };
    // Every request of any day without a stored outcome.
    std::vector<Request> everyUnsettled();

private:
    LocalStore& store_;
};

} // namespace vemto
