#pragma once

#include "system/LocalCalendar.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <queue>
#include <vector>

namespace vemto {

// Two requests of one account never go closer than this, whatever the plan says: offers planned
// on the same second go one after another.
inline constexpr std::chrono::seconds kSendGap{1};

// The rules one account's repost day is held to.
struct DayRules {
    TimePoint dayEnd; // 23:59:59 of the day: the last second an offer is due
    // Between two late sends (caught up, or tried again after an outage): a floor, never quickened.
    // Zero sends them back to back, still kSendGap apart.
    std::chrono::milliseconds pace{std::chrono::seconds(3)};
    // A failed offer is tried again these long after its own failure, the same day.
    std::vector<std::chrono::milliseconds> laterTries{std::chrono::minutes(5), std::chrono::minutes(15),
                                                      std::chrono::minutes(60)};
    // While failed offers wait for the marketplace to answer at all, it is asked this often.
    std::chrono::milliseconds probePause{std::chrono::minutes(5)};
    // An offer due by the day's end may still go out this long after it, when the sends before it
    // (slow answers, attempts at 23:59:58) took it past the end.
    std::chrono::seconds lastSendsGrace{60};
    // A planned time this long gone when the day learns of the offer is caught up, not kept.
    std::chrono::seconds catchUpMargin{60};
};

// Why an offer goes out now.
enum class SendReason {
    OnTime,     // its planned second (or as soon after it as the gap allows)
    CaughtUp,   // its time had passed when the day learned of it: at the pace
    LaterTry,   // at its own failure's later-try time
    AfterOutage // the marketplace answers again after failing it: at the pace
};

struct DayAction {
    enum class Kind {
        Wait,    // nothing to do before at
        Send,    // send offer now
        Probe,   // ask the marketplace whether it answers at all, now
        DayOver, // what is left cannot go out today (leftOver() names it)
        Done     // every offer has its outcome
    };
    Kind kind = Kind::Done;
    TimePoint at{};
    std::size_t offer = 0;
    SendReason reason = SendReason::OnTime;
    std::size_t laterTry = 0; // LaterTry: which one, from 1
};

// What comes of an offer whose attempts all failed.
struct FailureFollowUp {
    enum class Kind {
        LaterTry,           // tried again at at
        WaitForMarketplace, // the marketplace gave no answer since it first failed: at its first answer
        GivenUp             // the marketplace answers, only not for this offer: nothing more today
    };
    Kind kind;
    TimePoint at{};
};

// The offers that did not get their outcome on the day.
struct DayLeftOver {
    std::vector<std::size_t> neverTried; // not sent because the day ended
    std::vector<std::size_t> failed;     // tried and failed, with no try left that day
};

// What one account sends next on one repost day, and when: plain values in (the day's offers,
// the outcomes so far, now), the next action out. No clock, thread, store or network inside; the
// worker asks it, waits on its clock, sends, and tells it what came of it.
//
// The rules it keeps:
// - each offer is sent until it is reposted, then never again that day;
// - two sends are never closer than kSendGap; late sends never closer than the pace to each
//   other. Nothing is quickened: what cannot go out at the pace before the day ends is left over;
// - an on-time offer keeps its second; a late send goes only where the next on-time one still
//   keeps its second after it, so both share the account's sends and neither starves;
// - a failed offer is tried again at its own later-try times; only when the marketplace gave no
//   answer at all since it failed (an outage) does it wait for the first answer (probed at
//   probePause), and with it every offer that failed during the outage goes at the pace.
class AccountDay {
public:
    explicit AccountDay(DayRules rules);

    // An offer planned at planned (on the day), learned of at now; returns its number.
    std::size_t add(TimePoint planned, TimePoint now);
    // The offer left the day's plan (withdrawn, deleted, its time removed): it is not sent.
    void withdraw(std::size_t offer);
    // The offer got another planned time; one already reposted stays so.
    void replan(std::size_t offer, TimePoint planned, TimePoint now);
    // The offer counts as done without a send of this day (reposted elsewhere, skipped).
    void settle(std::size_t offer);

    DayAction next(TimePoint now) const;

    // The outcome of a send that went out at sentAt and ended at endedAt.
    void reposted(std::size_t offer, TimePoint sentAt, TimePoint endedAt);
    FailureFollowUp failed(std::size_t offer, TimePoint sentAt, TimePoint endedAt);
    void probed(TimePoint at, bool answered);

    // The offers without an outcome (after DayOver, or when the account stops for the day). Each
    // is then settled: asking again names none of them.
    DayLeftOver takeLeftOver();

    std::size_t size() const { return offers_.size(); }
    TimePoint planned(std::size_t offer) const { return offers_[offer].planned; }
    bool isLate(std::size_t offer) const;
    const DayRules& rules() const { return rules_; }

private:
    enum class State { Queued, Waiting, Done, Gone };
    struct Offer {
        TimePoint planned;
        State state = State::Queued;
        std::uint32_t version = 0; // a queue entry of another version is stale
        std::size_t triesUsed = 0; // later tries used
        bool tried = false;        // at least one send went out
        bool late = false;         // its queue entry is in the late queue
        bool afterOutage = false;  // it waits in the late queue since the marketplace answered again
        TimePoint failedSince = TimePoint::max();
    };
    struct Entry {
        TimePoint key; // due (on time) or planned (late)
        std::uint64_t order;
        std::size_t offer;
        std::uint32_t version;
    };
    struct LaterFirst {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.key != b.key ? a.key > b.key : a.order > b.order;
        }
    };
    using Queue = std::priority_queue<Entry, std::vector<Entry>, LaterFirst>;

    // A send of o went out at sentAt and ended at endedAt: the gaps and the pace count from it.
    void noteSend(Offer& o, TimePoint sentAt, TimePoint endedAt);
    void enqueue(std::size_t offer, TimePoint due, bool late);
    void dropStale();
    bool stale(const Entry& entry) const;
    void marketplaceAnswered(TimePoint at);
    TimePoint earliestSend() const;
    TimePoint earliestLateSend() const;

    DayRules rules_;
    std::vector<Offer> offers_;
    Queue onTime_;
    Queue late_;
    std::vector<std::size_t> waiting_;  // failed while the marketplace gave no answer: an outage
    std::vector<std::size_t> retrying_; // given a later try since the last outage ended
    std::uint64_t nextOrder_ = 0;
    bool sent_ = false;
    TimePoint lastSendEnded_{};
    std::chrono::nanoseconds lastSendTook_{0}; // from its request to its answer
    bool sentLate_ = false;
    TimePoint lastLateSend_{};
    TimePoint lastAnswer_ = TimePoint::min();
    TimePoint nextProbe_ = TimePoint::max();
};

} // namespace vemto
