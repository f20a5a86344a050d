#pragma once

#include "run/RepostRun.h"
#include "store/OfferBook.h"
#include "support/FakeMarketplace.h"
#include "support/ManualClock.h"
#include "support/RecordingMessenger.h"
#include "support/RecordingRunEvents.h"
#include "support/TestDatabase.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemto::test {

// Run events that also note the clock's time of each sign-in and repost.
class TimedRunEvents : public RecordingRunEvents {
public:
    explicit TimedRunEvents(const Clock& clock) : clock_(clock) {}

    void accountSignedIn(const std::string& userName, bool signedIn) override;
    void repostSent(const std::string& gid, const std::string& userName, double secondsLate) override;

    std::map<std::string, TimePoint> signInTimes() const;
    // "gid@HH:MM:SS" per repost, in order, the time read from the clock.
    std::vector<std::string> repostTimes() const;

private:
    const Clock& clock_;
    mutable std::mutex mutex_;
    std::map<std::string, TimePoint> signIns_;
    std::vector<std::string> reposts_;
};

// Two simulated seller accounts with their offers downloaded into a temp store, loaded into
// memory, a marketplace client, a manual clock at 2026-12-16 08:00:00 and a repost run.
class RunFixture {
public:
    RunFixture();
    ~RunFixture();

    // Plans offer gid at time (empty: NULL) and sets its reposted mark; reloads memory.
    void plan(const std::string& gid, const std::string& time, int sended = 0);
    // Reads every account's offers from the store into memory again, each with the password it has.
    void reloadAccounts();

    // Moves the clock from deadline to deadline until done() holds. Time moves only when every
    // live participant of the run (its starter and workers) is blocked on the clock, so no
    // thread busy with a request or the store is overtaken by the clock.
    bool driveUntil(const std::function<bool()>& done);

    std::vector<std::string> repostedIds() const;
    // The stored history of 2026-12-16, a line per row: "HH:MM:SS USER GID TITLE PLANNED RESULT
    // SECONDS_LATE DETAIL".
    std::vector<std::string> history();
    int storedMark(const std::string& gid);
    bool memoryMark(const std::string& gid);

    FakeMarketplace market;
    TestDatabase db;
    RecordingMessenger messenger;
    ManualClock clock;
    TimedRunEvents events;
    OfferBook book{db.store(), events};
    RecordingPowerControl power;
    MarketplaceClient client;
    HistoryWriter historyWriter{db.store(), messenger};
    std::unique_ptr<RepostRun> run;
};

} // namespace vemto::test
