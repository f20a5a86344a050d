#pragma once

#include "run/RepostRun.h"

#include <memory>
#include <optional>
#include <vector>

namespace vemto {

// The work of one account in one run: sign in (waiting for the network as long as it takes),
// read the account's planned offers in time order, wait for each planned time and repost the
// offer, catching up at once on times that have passed. An offer whose every attempt failed is
// tried again later the same day. Nothing here waits for a click: what goes wrong is told as a
// notice.
class RepostWorker {
public:
    RepostWorker(RepostRun& owner, std::shared_ptr<RepostRun::Run> run, std::size_t account);

    // The thread body. A stop ends it at once without the end-of-run steps.
    void work();

private:
    enum class SignIn { SignedIn, Refused, GaveUp, Stopped };
    // One offer due at a time: its planned time, or a later try after failed attempts.
    struct Due {
        TimePoint at;
        std::size_t row;
        std::size_t laterTries; // later tries used so far
        std::size_t order;      // ties keep the rows' order
    };

    // Runs the account's rows; false when the run was stopped.
    bool repostPlannedRows();
    SignIn signInWaitingForNetwork(const std::string& password);
    std::optional<std::vector<OfferRecord>> readPlannedRows();
    bool workThrough(std::vector<OfferRecord>& rows);
    // Sends the repost request with its retries and marks the offer; false when it failed.
    // how is the history's detail for a success.
    bool repostAndMark(OfferRecord& row, TimePoint planned, const std::string& how);
    HistoryEntry historyEntry(const OfferRecord& row, TimePoint planned, RepostOutcome outcome,
                              const std::string& detail) const;
    void recordOutcome(const OfferRecord& row, TimePoint planned, RepostOutcome outcome,
                       const std::string& detail);
    void recordRefusedSignIn();
    OfferRepost offerRepost() const;
    bool pause(std::chrono::milliseconds length);
    bool stopped() const;
    bool takenOver() const;

    RepostRun& owner_;
    const RunServices& services_;
    std::shared_ptr<RepostRun::Run> run_;
    std::stop_token stop_;
    std::size_t account_;
    std::string userName_;
};

} // namespace vemto
