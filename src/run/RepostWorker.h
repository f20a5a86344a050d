#pragma once

#include "model/AttemptText.h"
#include "run/RepostRun.h"

#include <memory>
#include <optional>
#include <queue>
#include <vector>

namespace vemto {

// The work of one account in one run: sign in (waiting for the network as long as it takes),
// read the account's planned offers in time order, wait for each planned time and repost the
// offer, catching up on times that have passed one after another at the run's pace (or skipping
// them when the person chose so for the day). Every offer is of the run's day: nothing
// is sent once that day is over. An offer whose every attempt failed is tried again later the same
// day, and as soon as the marketplace answers again after an outage. A refused sign-in rests the
// account for the day. Nothing here waits for a click: what goes wrong is told as a notice.
class RepostWorker {
public:
    RepostWorker(RepostRun& owner, std::shared_ptr<RepostRun::Run> run, std::size_t account);

    // The thread body. A stop ends it at once without the end-of-run steps.
    void work();

    // How often the marketplace is asked whether it answers again while offers wait for it.
    static constexpr std::chrono::minutes kProbePause{5};

private:
    enum class SignIn { SignedIn, Refused, GaveUp, Stopped };
    enum class Sent { Reposted, Failed, SignInRefused };
    // One offer due at a time: its planned time, or a later try after failed attempts.
    struct Due {
        TimePoint at;
        std::size_t row;
        std::size_t laterTries;                   // later tries used so far
        std::size_t order;                        // ties keep the rows' order
        TimePoint failedSince = TimePoint::max(); // its first failed attempt today
        std::string failure;                      // why its last attempts failed
        bool catchingUp = false;                  // its planned time had passed when its turn came
    };
    struct LaterFirst {
        bool operator()(const Due& a, const Due& b) const {
            return a.at != b.at ? a.at > b.at : a.order > b.order;
        }
    };
    using DueQueue = std::priority_queue<Due, std::vector<Due>, LaterFirst>;

    // Runs the account's rows; false when the run was stopped.
    bool repostPlannedRows();
    SignIn signInWaitingForNetwork(const std::string& password);
    std::optional<std::vector<OfferRecord>> readPlannedRows();
    bool workThrough(std::vector<OfferRecord>& rows);
    // The rows as due in time order, less those the person chose to skip today (recorded so);
    // sets the pace of the late sends.
    DueQueue queueRows(const std::vector<OfferRecord>& rows);
    // A late send (caught up or tried again) comes no sooner than the pace after the account's last
    // send: then next goes back into from at that moment and true is returned.
    bool heldByPace(const Due& next, DueQueue& from);
    // Whether another program has reposted the row today; the row then counts as reposted.
    bool repostedElsewhere(OfferRecord& row);
    // After every attempt of next failed: a later try, a wait for the marketplace's answer, or
    // nothing more today.
    void afterFailure(const Due& next, const OfferRecord& row, DueQueue& retries, std::vector<Due>& waiting);
    // The marketplace has answered: every offer that failed (retries, waiting) is due now.
    void answered(DueQueue& retries, std::vector<Due>& waiting);
    // Sends the repost request with its retries and marks the offer. how is the history's detail
    // for a success.
    Sent repostAndMark(OfferRecord& row, TimePoint planned, const std::string& how);
    HistoryEntry historyEntry(const OfferRecord& row, TimePoint planned, RepostOutcome outcome,
                              const std::string& detail) const;
    void recordOutcome(const OfferRecord& row, TimePoint planned, RepostOutcome outcome,
                       const std::string& detail);
    // The marketplace refused the sign-in: the account rests for the day, told once.
    void restForTheDay();
    void recordRefusedSignIn();
    // Records each row of the queue and the waiting ones as refused with the sign-in.
    void recordRefusedSignIn(const std::vector<OfferRecord>& rows, DueQueue& due,
                             const std::vector<Due>& waiting);
    OfferRepost offerRepost() const;
    FailedOffer failedOffer(const OfferRecord& row, const std::string& failure) const;
    TimePoint plannedOf(const OfferRecord& row) const;
    bool pause(std::chrono::milliseconds length);
    bool stopped() const;
    bool takenOver() const;
    // The run's day ended grace ago: none of its offers is sent any more.
    bool dayOver(std::chrono::seconds grace) const;

    RepostRun& owner_;
    const RunServices& services_;
    std::shared_ptr<RepostRun::Run> run_;
    std::stop_token stop_;
    std::size_t account_;
    std::string userName_;
    std::string password_;
    TimePoint dayEnd_;          // 23:59:59 of the run's day: the last planned time and later try
    std::size_t nextOrder_ = 0; // the order of the next later try
    TimePoint lastAnswer_{};    // when the marketplace last took a repost of the account or answered a probe
    std::string lastFailure_;   // why the last offer's attempts failed
    std::chrono::milliseconds latePace_{0}; // between two late sends of the account
    TimePoint lastSend_{};                  // when the account's last repost request went out
};

} // namespace vemto
