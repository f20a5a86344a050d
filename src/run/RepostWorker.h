#pragma once

#include "model/Account.h"
#include "model/AttemptText.h"
#include "run/AccountDay.h"
#include "run/AccountLink.h"
#include "run/OfferRepost.h"
#include "run/SignInRests.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace vemto {

struct RunServices;

// What a worker sees of its run: the services, the day with its pace, the stop signal and
// whether the run still has the day's work.
struct WorkerRun {
    const RunServices& services;
    const RunPauses& pauses;
    std::string day;  // "%Y-%m-%d", the repost day
    TimePoint moment; // a moment of that day
    std::chrono::milliseconds pace;
    std::stop_token stop;
    std::function<bool()> goesOn; // false once the run is stopped or a newer run has the day
    SignInRests& signInRests;
};

// The work of one account in one run: sign in (waiting for the network as long as it takes), read
// the account's planned offers, then a loop that asks the account's AccountDay what to do next,
// waits for it on the clock, sends, and records. Every send is written down before it goes out and
// settled with its history row after, so no restart sends it twice. The worker follows the offer
// book while it runs (withdrawn offers are not sent, new ones join the day). A refused sign-in
// rests the account for the day. Nothing here waits for a click: what goes wrong is a notice.
class RepostWorker {
public:
    RepostWorker(WorkerRun run, Account account, AccountLink& link);

    // The thread body: true when it ended normally (counts toward the end of the run), false when
    // stopped.
    bool work();

    // How long after a failed store write the worker tries it again.
    static constexpr std::chrono::minutes kStoreRetry{1};

private:
    enum class SignIn { SignedIn, Refused, GaveUp, DayOver, Stopped };
    enum class Step { Next, Stopped, DayDone };

    SignIn signInWaitingForNetwork();
    bool readRows();
    void readJournal();
    void beginDay();
    bool workThrough();
    Step act(const DayAction& action);
    Step waitFor(TimePoint at);
    Step send(const DayAction& action);
    Step afterFailure(std::size_t offer, const RepostReply& reply, TimePoint sentAt);
    void endDay();
    void followBook();
    void addRow(OfferRecord row);

    // The outcome of a send, stored with the end of its request; a store error keeps it to be
    // tried again before any further send.
    bool settle(const HistoryEntry& entry);
    bool settlePending();
    bool waitForStore(const std::string& error);
    bool repostedElsewhere(OfferRecord& row);
    void restForTheDay();
    void recordRefusedSignIn();
    // No network until the day ended: the offers without a row today get one, told once.
    void recordNotSentToday();
    // Records every planned offer not reposted and without a row today; how many.
    std::size_t recordUnrecorded(RepostOutcome outcome, const std::string& detail);
    void recordAsync(const OfferRecord& row, RepostOutcome outcome, const std::string& detail);
    HistoryEntry historyEntry(const OfferRecord& row, RepostOutcome outcome, const std::string& detail) const;
    FailedOffer failedOffer(const OfferRecord& row, const std::string& failure) const;
    TimePoint plannedOf(const OfferRecord& row) const;
    DayRules dayRules() const;
    bool pause(std::chrono::milliseconds length);
    bool stopped() const;

    WorkerRun run_;
    const RunServices& services_;
    Account account_;
    AccountLink& link_;
    std::vector<OfferRecord> rows_; // by the day's offer numbers
    std::unordered_map<std::string, std::size_t> numbers_;
    std::optional<AccountDay> day_;
    std::uint64_t bookRevision_ = 0;
    std::vector<std::string> failures_;     // why each offer's last attempts failed, by number
    std::optional<HistoryEntry> unsettled_; // an outcome the store has not taken yet
    std::string storeError_;                // why the store's last write failed
    std::vector<std::string> interrupted_;  // sends of the day in the journal
    bool storeFailing_ = false;             // told once while the store fails
};

} // namespace vemto
