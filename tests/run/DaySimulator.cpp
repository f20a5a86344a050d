/*
 * Plays days of the program against an imitated marketplace and checks the result from the
 * marketplace's record and the store. Scripts are drawn from a seed, or written by SimulateStory,
 * before anything runs; RunDay then gives each account an AccountDayRun with its own clock and
 * marketplace on one shared database. The real RepostWorker runs in a single thread: its waits and
 * requests move the JumpingClock, which carries out refreshes, store faults and clock steps on the
 * way. After a kill or crash the program is started again, and check runs once the day has passed.
 */
#include "DaySimulator.h"

#include "run/PlannedSecond.h"
#include "run/RepostRun.h"
#include "run/RepostWorker.h"
#include "run/SettleInterruptedSends.h"
#include "run/SkipPassedOffers.h"
#include "store/HistoryTable.h"
#include "store/OfferBook.h"
#include "support/ManualClock.h"
#include "support/QuietBookEvents.h"
#include "support/RecordingMessenger.h"
#include "support/RecordingRunEvents.h"
#include "support/TestDatabase.h"
#include "system/LocalCalendar.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace vemto::test {

namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::seconds;

// The same date as in AtSecond; history() names the day after it. All three must change together.
constexpr const char* kDay = "2026-12-16";
constexpr int kDayEnd = kDailyResetSecondOfDay;
// 23:30, by which a drawn kill's downtime is over, so that the restarted program still has some of
// the day left.
constexpr int kLatestRestart = 23 * 3600 + 30 * 60;

// Adds to midnight, so a second past the day's end falls into the next day, as the end of a late
// outage does.
TimePoint AtSecond(int second) {
    return LocalTime(2026, 12, 16, 0, 0, 0) + Seconds(second);
}

// 5025 gives 01:23:45. Seconds past the day count on, so 90000 gives 25:00:00 in a description.
std::string TimeText(int second) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    return text;
}

std::string Stamp(TimePoint t) {
    return FormatLocalTimestamp(t);
}

// ---------------------------------------------------------------------------------------------
// What a day holds, drawn from the seed.

struct Window {
    int from = 0;
    int to = 0;
    // The end is outside: a window from 60 to 120 holds 60 and 119 but not 120.
    bool holds(int second) const { return second >= from && second < to; }
};

struct ScriptOffer {
    std::string gid;
    int planned = 0;
    bool repostedBefore = false; // the marketplace shows it reposted today before the program starts
    // -1 marks an offer without such errors, and INT_MAX one that fails all day.
    int failsUntil = -1;         // the marketplace answers its reposts with an error until then
};

// What the marketplace lists differently from second at on. An added offer may be planned for a
// second that has already passed by then.
struct Refresh {
    int at = 0;
    std::vector<std::string> withdraw;
    std::vector<ScriptOffer> add;
};

struct Kill {
    int at = 0;
    int downtime = 1;
    bool skipAtRestart = false; // the person answers "今天跳过" when starting again
};

// All that happens to one account, settled before its day is played; the run itself draws nothing.
// Times are seconds after midnight, and the defaults describe a day without faults.
struct AccountScript {
    std::string user;
    std::vector<ScriptOffer> offers;
    int start = 0;
    int pace = 3;
    int latencyMs = 100;
    bool skipAtStart = false;
    std::vector<Kill> kills;
    int crashOnSend = -1; // the program dies after this send was taken, before it is stored
    std::vector<Window> outages;
    std::optional<Window> storeFull;
    std::vector<Refresh> refreshes;
    int refusedFrom = INT_MAX;
    std::vector<std::pair<int, int>> clockSteps; // at, seconds forward

    // Decides whether checkRoom may demand that each offer was sent. A new kind of fault must be
    // named here too, or days that have it are held to that demand. An offer reposted before the
    // start is no fault; checkRoom leaves it out by itself.
    bool faultless() const {
        return kills.empty() && crashOnSend < 0 && outages.empty() && !storeFull && refreshes.empty() &&
               refusedFrom == INT_MAX && clockSteps.empty() && !skipAtStart &&
               std::none_of(offers.begin(), offers.end(),
                            [](const ScriptOffer& o) { return o.failsUntil >= 0; });
    }
};

// All draws advance one engine, so their number and order are part of what a seed means: one draw
// more shifts whatever is drawn after it. The standard fixes the engine's numbers but not how the
// distributions use them, so a seed names the same day only with the same standard library.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : engine_(seed) {}
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
    // The list must not be empty, and the reference returned points into it.
    template <class T> const T& pick(const std::vector<T>& values) {
        return values[static_cast<std::size_t>(between(0, static_cast<int>(values.size()) - 1))];
    }

private:
    std::mt19937_64 engine_;
};

// The planned seconds of count offers, in one of the plan's shapes: spread evenly over a window,
// on minute and second rules (several offers a moment), per category (one offer of each category
// on the same second) or at a fixed interval.
std::vector<int> DrawPlan(Dice& dice, std::size_t count, std::string& shape) {
    // from is 20:00 at the latest and to at least a minute later, so the window has a length in
    // each shape.
    const int from = dice.between(0, 20 * 3600);
    const int to = dice.between(from + 60, kDayEnd);
    std::vector<int> seconds;
    const auto n = static_cast<long long>(count);
    switch (dice.between(0, 3)) {
    case 0:
        shape = "even " + TimeText(from) + "-" + TimeText(to);
        for (long long i = 0; i < n; ++i) {
            // Four offers over 100 s go at 0, 25, 50 and 75 s after from; to itself is not
            // reached. The product is computed in long long, so a large account does not overflow
            // it.
            seconds.push_back(static_cast<int>(from + i * (to - from) / n));
        }
        break;
    case 1: {
        const int minute = dice.between(0, 59);
        const int second = dice.between(0, 59);
        shape = "rules " + std::to_string(minute) + "/" + std::to_string(second);
        std::vector<int> moments;
        for (int hour = from / 3600; hour <= to / 3600; ++hour) {
            // Whole hours are walked, so a moment may lie before from: 08:10 for a window that
            // begins at 08:30. Only moments past the day's end are dropped.
            if (const int at = hour * 3600 + minute * 60 + second; at <= kDayEnd) {
                moments.push_back(at);
            }
        }
        for (long long i = 0; i < n; ++i) {
            // Dealt out in turn: seven offers on three moments give 3, 2 and 2. The first hour is
            // 20 at the latest, so its moment lies within the day and the divisor is not zero.
            seconds.push_back(moments[static_cast<std::size_t>(i) % moments.size()]);
        }
        break;
    }
    case 2: {
        const int categories = dice.between(2, 40);
        shape = "per category x" + std::to_string(categories);
        // Rounded up: ten offers in four categories need three moments, for offers 0-3, 4-7 and
        // 8-9. With at least one offer it is at least 1, so the division in the loop is defined.
        const long long each = (n + categories - 1) / categories;
        for (long long i = 0; i < n; ++i) {
            seconds.push_back(static_cast<int>(from + (i / categories) * (to - from) / each));
        }
        break;
    }
    default: {
        const int every = dice.between(1, 600);
        shape = "interval " + std::to_string(every) + "s from " + TimeText(from);
        // Stops at the day's end, so the plan may hold fewer offers than count.
        for (long long i = 0; i < n && from + i * every <= kDayEnd; ++i) {
            seconds.push_back(static_cast<int>(from + i * every));
        }
    }
    }
    // DrawAccount takes the first element as the earliest, and the rules shape deals its moments
    // out of order.
    std::sort(seconds.begin(), seconds.end());
    return seconds;
}

// One account in a hundred is large; most of the others have 60 offers or fewer. largestAccount
// must be at least 2000, or the range is turned round.
std::size_t DrawOfferCount(Dice& dice, const DayShape& shape) {
    if (dice.chance(0.01)) {
        return static_cast<std::size_t>(dice.between(2000, static_cast<int>(shape.largestAccount)));
    }
    return static_cast<std::size_t>(dice.chance(0.7) ? dice.between(1, 60) : dice.between(1, 300));
}

AccountScript DrawAccount(Dice& dice, const DayShape& dayShape, int number, std::string& description) {
    AccountScript account;
    account.user = "seller" + std::to_string(number);
    std::string shape;
    const std::vector<int> planned = DrawPlan(dice, DrawOfferCount(dice, dayShape), shape);
    // A range of its own for each account, as all share one table: seller1 counts from 2000000,
    // seller2 from 3000000.
    long long gid = 1000000LL * (number + 1);
    for (const int second : planned) {
        account.offers.push_back({std::to_string(gid++), second, dice.chance(0.03)});
    }
    // In about two of five days the program starts no later than the first planned second and
    // finds nothing late; otherwise it starts up to 23:00, often with offers already passed.
    account.start =
        dice.chance(0.4) && !planned.empty() ? dice.between(0, planned.front()) : dice.between(0, 23 * 3600);
    // 3 stands three times among eight values and is drawn that much more often. The list is a
    // temporary, but the number is copied before it goes.
    account.pace = dice.pick(std::vector<int>{0, 1, 3, 3, 3, 10, 60, 600});
    account.latencyMs = dice.between(20, 900);
    account.skipAtStart = dice.chance(0.05);
    std::ostringstream text;
    text << account.user << ": " << account.offers.size() << " offers, " << shape << ", start "
         << TimeText(account.start) << ", pace " << account.pace << "s, latency " << account.latencyMs << "ms"
         << (account.skipAtStart ? ", 今天跳过 at start" : "");
    // The min keeps the range valid when low already lies at or past the day's end.
    const auto later = [&](int low) {
        return dice.between(std::min(low, kDayEnd - 1), kDayEnd - 1);
    };
    if (dice.chance(0.25)) {
        for (int k = dice.between(1, 3); k > 0; --k) {
            // For a start at 22:30 the range shrinks to 22:00 alone, before the program runs;
            // runWorker passes over such a kill.
            Kill kill{dice.between(std::min(account.start, 22 * 3600), 22 * 3600), 0, dice.chance(0.3)};
            // A kill at 22:00 with a drawn downtime of 7200 s is cut to 5400 s, which ends at
            // 23:30.
            kill.downtime = std::min(dice.chance(0.5) ? dice.between(1, 120) : dice.between(1, 7200),
                                     std::max(1, kLatestRestart - kill.at));
            account.kills.push_back(kill);
            text << ", kill " << TimeText(kill.at) << "+" << kill.downtime << "s"
                 << (kill.skipAtRestart ? " 今天跳过" : "");
        }
        // nextKill_ only moves forward through the list, so the kills must be in time order.
        std::sort(account.kills.begin(), account.kills.end(), [](auto& a, auto& b) { return a.at < b.at; });
    }
    if (dice.chance(0.1) && !account.offers.empty()) {
        // Counts taken sends from 0. If fewer are taken in the day, the crash does not come.
        account.crashOnSend = dice.between(0, static_cast<int>(account.offers.size()) - 1);
        text << ", crash after send " << account.crashOnSend;
    }
    if (dice.chance(0.2)) {
        for (int k = dice.between(1, 2); k > 0; --k) {
            const int from = later(account.start);
            const int length = dice.chance(0.5) ? dice.between(60, 1800) : dice.between(60, 3 * 3600);
            // Two outages may overlap and one may reach past the day's end; a request fails when
            // either holds its second.
            account.outages.push_back({from, from + length});
            text << ", outage " << TimeText(from) << "+" << length << "s";
        }
    }
    if (dice.chance(0.2)) {
        for (ScriptOffer& offer : account.offers) {
            if (dice.chance(0.04)) {
                // Half of the failing offers fail all day, the others recover at a drawn second.
                offer.failsUntil = dice.chance(0.5) ? INT_MAX : later(account.start);
            }
        }
        text << ", failing offers";
    }
    if (dice.chance(0.03)) {
        account.refusedFrom = later(account.start);
        text << ", sign-in refused from " << TimeText(account.refusedFrom);
    }
    if (dice.chance(0.25)) {
        for (int k = dice.between(1, 2); k > 0; --k) {
            Refresh refresh{dice.between(std::min(account.start, 22 * 3600), 22 * 3600), {}, {}};
            // Only offers of the first plan are withdrawn, and two refreshes may name the same
            // one.
            for (const ScriptOffer& offer : account.offers) {
                if (dice.chance(0.05)) {
                    refresh.withdraw.push_back(offer.gid);
                }
            }
            for (int added = dice.between(0, 20); added > 0; --added) {
                // The count goes on from the planned offers, so an added offer does not share a
                // gid with them.
                refresh.add.push_back({std::to_string(gid++), dice.between(0, kDayEnd)});
            }
            text << ", refresh " << TimeText(refresh.at) << " -" << refresh.withdraw.size() << " +"
                 << refresh.add.size();
            account.refreshes.push_back(std::move(refresh));
        }
    }
    if (dice.chance(0.1)) {
        const int from = later(account.start);
        account.storeFull = Window{from, from + dice.between(60, 3600)};
        text << ", store full " << TimeText(from) << "-" << TimeText(account.storeFull->to);
    }
    if (dice.chance(0.1)) {
        const int at = later(account.start);
        const int step = dice.between(1, 900);
        account.clockSteps.emplace_back(at, step);
        text << ", clock +" << step << "s at " << TimeText(at);
    }
    description += text.str() + "\n";
    return account;
}

// ---------------------------------------------------------------------------------------------
// The world around the program: a clock that jumps, the marketplace, the faults.

// Thrown out of a send to end the program between the marketplace taking it and its record.
struct SimulatedCrash {};

// A clock for one thread: each wait moves time at once to its deadline, carrying out what the
// world does on the way (in time order), and ends the program's waits at a kill.
class JumpingClock : public Clock {
public:
    explicit JumpingClock(TimePoint start) : now_(start) {}

    TimePoint now() const override { return now_; }

    bool waitUntil(TimePoint deadline, std::stop_token stop) override {
        if (stop.stop_requested()) {
            return false;
        }
        // A kill at the very deadline wins over it. One that fell due during a request is carried
        // out here, at the next wait, without turning time back.
        if (kill_ && deadline >= kill_->first) {
            if (!advance(kill_->first, stop)) {
                return false; // woken before the kill
            }
            // Copied out first, because the reset destroys the pair that holds it.
            std::stop_source* killed = kill_->second;
            // A kill strikes once: the waits that follow find none set.
            kill_.reset();
            killed->request_stop();
            return false;
        }
        // A deadline already passed leaves the time as it is, but events due by now are still
        // carried out.
        return advance(std::max(deadline, now_), stop);
    }

    // Time that a request takes: no kill cuts it short.
    void pass(std::chrono::milliseconds length) { advance(now_ + length); }

    // Moves time to to, carrying out the world's events on the way; false, with time at the event,
    // when an event requested stop on the way.
    bool advance(TimePoint to, std::stop_token stop = {}) {
        while (!events_.empty() && events_.begin()->first <= to) {
            // Taken out of the map before it runs, so the event cannot come round again and may
            // change the map itself.
            auto event = events_.extract(events_.begin());
            // A clock step may have carried the time past this event. With a step of 900 s at
            // 10:00, an event of 10:05 runs at 10:15, not back at its own time.
            now_ = std::max(now_, event.key());
            event.mapped()();
            if (stop.stop_requested()) {
                return false;
            }
        }
        now_ = std::max(now_, to);
        return true;
    }

    // Events of the same instant run in the order in which they were added, as a multimap keeps
    // equal keys.
    void at(TimePoint when, std::function<void()> what) { events_.emplace(when, std::move(what)); }
    // Carries out nothing it jumps over; the next advance that reaches those events does.
    void jump(Seconds forward) { now_ += forward; }
    // program must live until the kill has struck or has been taken back with an empty when.
    void killAt(std::optional<TimePoint> when, std::stop_source* program) {
        kill_.reset();
        if (when) {
            kill_.emplace(*when, program);
        }
    }

private:
    TimePoint now_;
    std::multimap<TimePoint, std::function<void()>> events_;
    std::optional<std::pair<TimePoint, std::stop_source*>> kill_;
};

// The marketplace as the simulation keeps it: what it lists, what it took, every request.
struct MarketplaceRecord {
    // One call of repost with all its attempts, whereas requests holds an entry for each attempt.
    struct Send {
        std::string gid;
        TimePoint start;
        TimePoint end;
        bool taken = false;
        int life = 0; // which start of the program sent it
        SendReason reason = SendReason::OnTime;
    };
    std::vector<TimePoint> requests; // repost attempts and probes, in order
    std::vector<Send> sends;
    std::map<std::string, int> taken;      // reposts taken per offer today
    std::set<std::string> listed;          // offers it lists
    std::map<std::string, int> failsUntil; // offers it answers with an error until then
};

// Judges each request by the script at the moment the answer arrives and writes down what the
// marketplace saw. It holds references only, so what it is given must outlive it. sendCount
// belongs to the whole day, so the count towards the crash goes on over restarts.
class SimulatedLink : public AccountLink {
public:
    SimulatedLink(JumpingClock& clock, MarketplaceRecord& market, const AccountScript& script,
                  const RunPauses& pauses, int life, int& sendCount)
        : clock_(clock), market_(market), script_(script), pauses_(pauses), life_(life),
          sendCount_(sendCount) {}

    SignInResult signIn(std::stop_token) override {
        // Time passes before the world is asked, so an outage that begins while the request is out
        // makes it fail.
        clock_.pass(latency());
        const int second = secondNow();
        if (down(second)) {
            return SignInResult::NetworkFailure;
        }
        // An outage hides a refusal: the account learns of it only from an answer.
        return second >= script_.refusedFrom ? SignInResult::Rejected : SignInResult::SignedIn;
    }

    RepostReply repost(const OfferRecord& offer, SendReason reason, std::stop_token stop) override {
        MarketplaceRecord::Send send{offer.gid, clock_.now(), {}, false, life_, reason};
        // Stands for a send without any request; the first attempt replaces it.
        RepostReply reply{RepostResult::RepostFailed, kStoppedDetail};
        for (int attempt = 1; attempt <= pauses_.attempts; ++attempt) {
            // A stop during the pause ends the attempts but keeps the last answer, so the send
            // still counts as a failed one.
            if (attempt > 1 && !clock_.waitFor(pauses_.betweenAttempts, stop)) {
                break;
            }
            market_.requests.push_back(clock_.now());
            clock_.pass(latency());
            reply = answer(offer.gid);
            if (reply.result == RepostResult::RepostSent) {
                break;
            }
        }
        // Only a send that made no request still has this detail. It is not recorded, as check
        // would look for an attempt row for it.
        if (reply.failure != kStoppedDetail) {
            send.end = clock_.now();
            send.taken = reply.result == RepostResult::RepostSent;
            // Must come before the crash below, or the marketplace's record would miss the send
            // that the program lost.
            market_.sends.push_back(send);
        }
        // The program dies only where it is started again the same day.
        if (send.taken && sendCount_++ == script_.crashOnSend && secondNow() < 23 * 3600) {
            // Unwinds the worker before it learns the outcome. settleJournal has to account for
            // this send at the next start.
            throw SimulatedCrash{};
        }
        return reply;
    }

    bool answers(std::stop_token) override {
        // A probe counts as a request, so the one-second gap holds between probes and reposts as
        // well.
        market_.requests.push_back(clock_.now());
        clock_.pass(latency());
        return !down(secondNow());
    }

private:
    RepostReply answer(const std::string& gid) {
        const int second = secondNow();
        if (down(second)) {
            return {RepostResult::RepostFailed, "网络错误：连接超时"};
        }
        const auto fails = market_.failsUntil.find(gid);
        // An offer that is no longer listed is answered just like a failing one.
        if (!market_.listed.contains(gid) || (fails != market_.failsUntil.end() && second < fails->second)) {
            return {RepostResult::RepostFailed, "HTTP 500"};
        }
        // Taken even if it was reposted before, so that a second repost shows up in check as 2.
        ++market_.taken[gid];
        return {RepostResult::RepostSent, {}};
    }

    bool down(int second) const {
        return std::any_of(script_.outages.begin(), script_.outages.end(),
                           [&](const Window& w) { return w.holds(second); });
    }
    // Counted from midnight and not wrapped, so it goes on rising after the day has ended.
    int secondNow() const {
        return static_cast<int>(std::chrono::duration_cast<Seconds>(clock_.now() - AtSecond(0)).count());
    }
    std::chrono::milliseconds latency() const { return std::chrono::milliseconds(script_.latencyMs); }

    JumpingClock& clock_;
    MarketplaceRecord& market_;
    const AccountScript& script_;
    const RunPauses& pauses_;
    int life_;
    int& sendCount_;
};

class SilentRunEvents : public RunEvents {
public:
    void runLockChanged(bool) override {}
};

// ---------------------------------------------------------------------------------------------
// One account's day: the program started, killed and started again as the script says.

class AccountDayRun {
public:
    // The clock begins at midnight, whatever the script's start, so that events before the start
    // happen too.
    AccountDayRun(TestDatabase& db, const AccountScript& script)
        : db_(db), script_(script), clock_(AtSecond(0)) {}

    void run(std::vector<std::string>& broken);

private:
    // The offers that had passed at that instant, worked out apart from the program's own skipping
    // so that check can compare the two.
    struct Skip {
        TimePoint at;
        std::set<std::string> passed;
    };

    void setUp();
    void scheduleWorld();
    void startProgram();
    // What a program that ended mid-send left in the journal, recorded as the program does.
    void settleJournal();
    void refresh(const Refresh& refresh);
    void setStoreFull(bool full);
    void skipNow();
    enum class End { Normally, Killed, Crashed };
    End runWorker(int life);
    std::optional<int> nextRefreshWithNewOffers() const;
    void check(std::vector<std::string>& broken);
    void checkRoom(const std::map<std::string, int>& marks, std::vector<std::string>& broken);
    std::vector<HistoryEntry> history();

    TestDatabase& db_;
    const AccountScript& script_;
    JumpingClock clock_;
    MarketplaceRecord market_;
    QuietBookEvents bookEvents_;
    SilentRunEvents runEvents_;
    RecordingMessenger messenger_;
    RecordingPowerControl power_;
    RunPauses pauses_;
    std::unique_ptr<MarketplaceClient> client_;
    // The book and the sign-in rests are made anew at each start, as a new process would hold
    // nothing in memory. The client and the history writer stay through the whole day.
    std::unique_ptr<OfferBook> book_;
    std::unique_ptr<HistoryWriter> historyWriter_;
    std::unique_ptr<SignInRests> rests_;
    // Holds only withdrawals that the program stored; sends after others break no rule.
    std::map<std::string, TimePoint> withdrawnAt_;
    std::map<std::string, int> plannedOf_;
    std::vector<Skip> skips_;
    // The next kill to come, or the one that struck, until run() has read its downtime.
    std::size_t nextKill_ = 0;
    int sendCount_ = 0;
    bool storeFull_ = false;
    bool running_ = false; // the program runs (between its start and a kill)
};

void AccountDayRun::setUp() {
    pauses_ = RunPauses{};
    client_ = std::make_unique<MarketplaceClient>(messenger_);
    historyWriter_ = std::make_unique<HistoryWriter>(db_.store(), messenger_);
    // A book for storing the account only; the worker's own is loaded when the program starts.
    OfferBook book(db_.store(), bookEvents_);
    book.addAccount(db_.vault(), script_.user, "secret-" + script_.user);
    // One transaction for all rows: a large account has thousands, and each insert would otherwise
    // be a transaction of its own.
    db_.store().transaction([&] {
        for (const ScriptOffer& offer : script_.offers) {
            db_.store().execute("INSERT INTO tbl_goods (GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME) "
                                "VALUES (?, ?, '类目', ?, ?, ?)",
                                {std::stoll(offer.gid), "商品" + offer.gid, TimeText(offer.planned),
                                 offer.repostedBefore ? 1 : 0, script_.user});
        }
    });
    for (const ScriptOffer& offer : script_.offers) {
        market_.listed.insert(offer.gid);
        plannedOf_[offer.gid] = offer.planned;
        if (offer.repostedBefore) {
            // Counted as taken, so that one more repost makes 2 and breaks the rule.
            market_.taken[offer.gid] = 1;
        }
        if (offer.failsUntil >= 0) {
            market_.failsUntil[offer.gid] = offer.failsUntil;
        }
    }
}

void AccountDayRun::scheduleWorld() {
    for (const Refresh& refresh : script_.refreshes) {
        // The captured reference names the element in the script, not the loop's variable, so it
        // stays valid when the event runs later.
        clock_.at(AtSecond(refresh.at), [this, &refresh] { this->refresh(refresh); });
    }
    if (script_.storeFull) {
        clock_.at(AtSecond(script_.storeFull->from), [this] { setStoreFull(true); });
        clock_.at(AtSecond(script_.storeFull->to), [this] { setStoreFull(false); });
    }
    for (const auto& [at, forward] : script_.clockSteps) {
        clock_.at(AtSecond(at), [this, step = forward] { clock_.jump(Seconds(step)); });
    }
}

void AccountDayRun::startProgram() {
    running_ = true;
    book_ = std::make_unique<OfferBook>(db_.store(), bookEvents_);
    // Loaded before the journal is settled, because settling works on the book.
    book_->load(script_.user, "secret-" + script_.user, messenger_);
    settleJournal(); // as the program starts
    rests_ = std::make_unique<SignInRests>();
}

void AccountDayRun::settleJournal() {
    try {
        SettleInterruptedSends(*book_, db_.store(), clock_.now());
    } catch (const StoreError&) {
        // The journal stays: the worker does not send what it holds, a later try records it.
    }
}

void AccountDayRun::setStoreFull(bool full) {
    storeFull_ = full;
    // query_only makes SQLite refuse changes on this connection while reads go on. storeFull_
    // remembers it, so that run() can lift it before the last rows are written.
    db_.store().execute(full ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
}

// A refresh: the marketplace lists other offers from now on; the download stores what it lists
// and plans the new ones (unless the store takes no writes: then nothing changes here).
void AccountDayRun::refresh(const Refresh& refresh) {
    // The marketplace's list changes in any case, even while the program is down or its store
    // takes no writes.
    for (const std::string& gid : refresh.withdraw) {
        market_.listed.erase(gid);
    }
    for (const ScriptOffer& offer : refresh.add) {
        market_.listed.insert(offer.gid);
    }
    if (!running_) {
        return; // the program does not run: it reads what it stored before when it starts
    }
    std::vector<OfferRecord> listed;
    for (const std::string& gid : market_.listed) {
        OfferRecord record;
        record.gid = gid;
        record.gname = "商品" + gid;
        record.gtype = "类目";
        record.uname = script_.user;
        record.reposted = market_.taken[gid] > 0;
        listed.push_back(std::move(record));
    }
    Plan plan;
    for (const ScriptOffer& offer : refresh.add) {
        plan.push_back({offer.gid, script_.user, TimeText(offer.planned)});
    }
    try {
        // The new offers must be in the book before the plan names them.
        book_->replaceOffers(script_.user, std::move(listed));
        book_->applyPlan(plan, false);
    } catch (const StoreError&) {
        return;
    }
    // Reached only once the program has stored the refresh. emplace keeps the first time if a
    // second refresh names the same offer.
    for (const std::string& gid : refresh.withdraw) {
        withdrawnAt_.emplace(gid, clock_.now());
    }
    for (const ScriptOffer& offer : refresh.add) {
        plannedOf_[offer.gid] = offer.planned;
    }
}

void AccountDayRun::skipNow() {
    Skip skip{clock_.now(), {}};
    const std::string stamp = Stamp(skip.at);
    // Characters from 11 on are the time of day: "2026-12-16 12:30:00" gives "12:30:00".
    const int second = PlannedSecondOfDay(stamp.substr(11));
    if (const auto account = book_->account(script_.user)) {
        for (const OfferRecord& offer : account->offers) {
            // Strictly earlier: an offer planned for the current second has not passed yet.
            if (!offer.sendTime.empty() && !offer.reposted && PlannedSecondOfDay(offer.sendTime) < second) {
                skip.passed.insert(offer.gid);
            }
        }
    }
    try {
        // The set above must be complete by now, as this call changes the offers it was read from.
        SkipPassedOffers(*book_, db_.store(), stamp);
        skips_.push_back(std::move(skip));
    } catch (const StoreError&) {
        // Not stored: as in the window, nothing is skipped and nothing starts differently.
    }
}

AccountDayRun::End AccountDayRun::runWorker(int life) {
    while (nextKill_ < script_.kills.size() && AtSecond(script_.kills[nextKill_].at) < clock_.now()) {
        ++nextKill_; // it came while no worker ran: the program started again and had nothing to do
    }
    std::stop_source program;
    // Set for each life, as the kill asks the stop of this life's own stop_source.
    clock_.killAt(nextKill_ < script_.kills.size() ? std::optional(AtSecond(script_.kills[nextKill_].at))
                                                   : std::nullopt,
                  &program);
    SimulatedLink link(clock_, market_, script_, pauses_, life, sendCount_);
    const RunServices services{*book_,     db_.store(), *client_, clock_,
                               runEvents_, messenger_,  power_,   *historyWriter_};
    const WorkerRun run{services,
                        pauses_,
                        kDay,
                        clock_.now(),
                        Seconds(script_.pace),
                        program.get_token(),
                        [&program] { return !program.stop_requested(); },
                        *rests_};
    Account credentials;
    credentials.userName = script_.user;
    credentials.password = "secret-" + script_.user;
    End end = End::Normally;
    // Only the simulated crash is caught; another exception ends the test.
    try {
        RepostWorker(run, credentials, link).work();
    } catch (const SimulatedCrash&) {
        end = End::Crashed;
    }
    // The clock holds a pointer to program, which ends with this function, so the kill must be
    // taken back first.
    clock_.killAt(std::nullopt, nullptr);
    // Nothing but a kill that struck requests this stop, so run() can rely on nextKill_ naming
    // that kill.
    if (end == End::Normally && program.stop_requested()) {
        end = End::Killed;
    }
    if (std::getenv("VEMTO_SIMULATED_TRACE")) {
        std::fprintf(stderr, "%s life %d from %s to %s: %d\n", script_.user.c_str(), life,
                     Stamp(run.moment).c_str(), Stamp(clock_.now()).c_str(), static_cast<int>(end));
        for (const std::string& notice : messenger_.notices()) {
            std::fprintf(stderr, "  notice %s\n", notice.c_str());
        }
    }
    return end;
}

// The earliest one still to come; the list is not in time order. A refresh that only withdraws is
// passed over, as it gives a new run nothing to send.
std::optional<int> AccountDayRun::nextRefreshWithNewOffers() const {
    std::optional<int> next;
    for (const Refresh& refresh : script_.refreshes) {
        if (!refresh.add.empty() && AtSecond(refresh.at) > clock_.now() && (!next || refresh.at < *next)) {
            next = refresh.at;
        }
    }
    return next;
}

void AccountDayRun::run(std::vector<std::string>& broken) {
    setUp();
    scheduleWorld();
    // Carries out what the world does before the start, while running_ is still false.
    clock_.advance(AtSecond(script_.start));
    startProgram();
    if (script_.skipAtStart) {
        skipNow();
    }
    // Each turn is one life of the worker. The loop ends because kills and refreshes are used up
    // one by one, and the crash happens once: the count of taken sends passes its number a single
    // time.
    for (int life = 1;; ++life) {
        const End end = runWorker(life);
        if (end != End::Normally) {
            int downtime = 30;
            bool skip = false;
            if (end == End::Killed) {
                downtime = script_.kills[nextKill_].downtime;
                skip = script_.kills[nextKill_].skipAtRestart;
                ++nextKill_;
            }
            // Cleared before the downtime passes, so a refresh in it changes the marketplace's
            // list but not the store.
            running_ = false;
            clock_.advance(clock_.now() + Seconds(downtime)); // by kLatestRestart and a send at most
            startProgram();
            if (skip) {
                skipNow();
            }
            continue;
        }
        // The run's end, and a run's start, record what a start of the program could not.
        settleJournal();
        // A refresh that finds new offers starts a run again.
        const std::optional<int> next = nextRefreshWithNewOffers();
        if (!next) {
            break;
        }
        // The refresh itself is carried out on the way, so the next life finds the new offers in
        // the book.
        clock_.advance(AtSecond(*next));
        settleJournal();
    }
    // Five minutes past the end, so that events near midnight are carried out before the day is
    // judged.
    clock_.advance(AtSecond(kDayEnd) + 5min);
    // A window that began shortly before midnight may still be open, and the flush needs a store
    // that takes writes.
    if (storeFull_) {
        setStoreFull(false);
    }
    historyWriter_->flush();
    check(broken);
}

std::vector<HistoryEntry> AccountDayRun::history() {
    HistoryTable table(db_.store());
    std::vector<HistoryEntry> rows = table.day(kDay, script_.user);
    // A clock step may carry the day's last rows past midnight.
    for (HistoryEntry& row : table.day("2026-12-17", script_.user)) {
        // Timestamps of this fixed width sort as text in order of time. A drawn clock step is at
        // most 900 s, so an hour is ample.
        if (row.time <= "2026-12-17 01:00:00") {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// Every rule of the day, checked from the marketplace's own record and the store.
void AccountDayRun::check(std::vector<std::string>& broken) {
    const auto fault = [&](const std::string& rule, const std::string& gid, TimePoint at) {
        broken.push_back(script_.user + " " + gid + " at " + Stamp(at) + ": " + rule);
    };
    const TimePoint dayEnd = AtSecond(kDayEnd);
    // At most one repost per offer and day, the marketplace says.
    for (const auto& [gid, taken] : market_.taken) {
        if (taken > 1) {
            fault("reposted " + std::to_string(taken) + " times", gid, dayEnd);
        }
    }
    // Two requests of the account never closer than a second.
    for (std::size_t i = 1; i < market_.requests.size(); ++i) {
        // Goes over restarts too, as requests are not parted by life. Sign-ins are not among them.
        if (market_.requests[i] - market_.requests[i - 1] < kSendGap - 1ms) {
            fault("two requests less than a second apart", "-", market_.requests[i]);
        }
    }
    std::map<std::string, std::vector<HistoryEntry>> rows;
    for (HistoryEntry& row : history()) {
        rows[row.gid].push_back(std::move(row));
    }
    std::map<std::string, std::vector<const MarketplaceRecord::Send*>> sends;
    for (const auto& send : market_.sends) {
        sends[send.gid].push_back(&send);
        // A send already due may run a little over the end and gets a minute; late sends, checked
        // below, get none.
        if (send.start > dayEnd + Seconds(60)) {
            fault("sent after the day ended", send.gid, send.start);
        }
        // A withdrawal that lands while a request is out (a clock step may put both on one instant)
        // cannot stop it; one that came before must.
        if (const auto gone = withdrawnAt_.find(send.gid);
            gone != withdrawnAt_.end() && send.start > gone->second) {
            fault("sent after it was withdrawn", send.gid, send.start);
        }
    }
    // Late sends at the pace: consecutive late sends (caught up, after an outage) of one program's run.
    std::vector<const MarketplaceRecord::Send*> late;
    for (const auto& send : market_.sends) {
        if (send.reason == SendReason::CaughtUp || send.reason == SendReason::AfterOutage) {
            late.push_back(&send);
            if (send.start > dayEnd) {
                fault("sent late after the day ended", send.gid, send.start);
            }
        }
    }
    for (std::size_t i = 1; i < late.size(); ++i) {
        // From start to start, and only within one life: the pace is not compared across a
        // restart. A pace of 0 allows any distance.
        if (late[i]->life == late[i - 1]->life &&
            late[i]->start - late[i - 1]->start < Seconds(script_.pace) - 1ms) {
            fault("late sends closer than the pace", late[i]->gid, late[i]->start);
        }
    }
    // Later tries at their own failure's times.
    for (const auto& [gid, list] : sends) {
        if (std::getenv("VEMTO_SIMULATED_TRACE")) {
            for (const auto* send : list) {
                std::fprintf(stderr, "%s %s %s-%s life %d reason %d %s\n", script_.user.c_str(), gid.c_str(),
                             Stamp(send->start).c_str(), Stamp(send->end).c_str(), send->life,
                             static_cast<int>(send->reason), send->taken ? "taken" : "failed");
            }
        }
        std::size_t failures = 0;
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            if (list[i]->life != list[i + 1]->life) {
                // A new start of the program counts its failures afresh.
                failures = 0;
                continue;
            }
            if (list[i]->taken) {
                continue;
            }
            ++failures;
            // A later try keeps its time; after an outage what failed goes when the marketplace
            // answers again.
            if (failures <= pauses_.laterTries.size() && list[i + 1]->reason == SendReason::LaterTry) {
                // The first failure is measured against laterTries[0], the second against
                // laterTries[1], each from the end of the failed send. A due time past the day's
                // end is not held to.
                const TimePoint due = list[i]->end + pauses_.laterTries[failures - 1];
                if (due <= dayEnd && list[i + 1]->start < due - 1ms) {
                    fault("tried again before its later-try time " + Stamp(due), gid, list[i + 1]->start);
                }
            }
        }
    }
    // One row per attempt; nothing planned ends the day without a row; marks as the marketplace saw.
    std::map<std::string, int> marks;
    for (const auto row :
         db_.store().query("SELECT GID, GSENDED, GSENDTIME FROM tbl_goods WHERE UNAME = ?", {script_.user})) {
        // -1 stands for an offer without a planned time, which the rules on rows and marks below
        // leave out.
        marks[row.text("GID")] = row.text("GSENDTIME").empty() ? -1 : std::stoi(row.text("GSENDED"));
    }
    std::set<std::string> skippable;
    for (const Skip& skip : skips_) {
        skippable.insert(skip.passed.begin(), skip.passed.end());
    }
    const std::set<std::string> before = [&] {
        std::set<std::string> gids;
        for (const ScriptOffer& offer : script_.offers) {
            if (offer.repostedBefore) {
                gids.insert(offer.gid);
            }
        }
        return gids;
    }();
    for (const auto& [gid, mark] : marks) {
        const auto& entries = rows[gid];
        std::size_t attempts = 0, skippedToday = 0, dayEnded = 0, interrupted = 0;
        for (const HistoryEntry& e : entries) {
            // A refused sign-in is recorded for the offer although no request went out for it, so
            // it is not counted against the sends.
            attempts += (e.outcome == RepostOutcome::Reposted || e.outcome == RepostOutcome::Failed) &&
                        e.detail != kSignInRefusedDetail;
            skippedToday += e.detail == kSkippedTodayDetail;
            dayEnded += e.detail == kDayEndedDetail;
            interrupted += e.detail == kInterruptedDetail;
        }
        const TimePoint planned = AtSecond(plannedOf_[gid]);
        // Must match both ways: a send without a row was lost, a row without a send was made up.
        if (attempts != sends[gid].size()) {
            fault(std::to_string(sends[gid].size()) + " sends but " + std::to_string(attempts) +
                      " attempt rows",
                  gid, planned);
        }
        // An offer reposted before the program started needs no row, since nothing was left to do
        // for it.
        if (mark >= 0 && entries.empty() && !before.contains(gid)) {
            fault("planned, yet no row for the day", gid, planned);
        }
        if (market_.taken[gid] > 0 && mark == 0) {
            fault("reposted, yet not marked", gid, planned);
        }
        // A mark without a repost is accepted only beside a row for an interrupted send, whose
        // outcome the program did not see.
        if (mark == 1 && market_.taken[gid] == 0 && interrupted == 0) {
            fault("marked, yet never reposted", gid, planned);
        }
        // At most one such row, and only for an offer that had passed when a skip was stored.
        if (skippedToday > 1 || (skippedToday == 1 && !skippable.contains(gid))) {
            fault("skipped today wrongly (" + std::to_string(skippedToday) + " rows)", gid, planned);
        }
        // An offer recorded as left over at the day's end must not have been reposted as well.
        if (dayEnded > 1 || (dayEnded == 1 && market_.taken[gid] > 0)) {
            fault("recorded as not sent wrongly", gid, planned);
        }
    }
    checkRoom(marks, broken);
}

// A day without faults whose offers fit at the pace sends every one of them: the late ones fit
// even after the last on-time one, each send taking at most a second more than its latency.
void AccountDayRun::checkRoom(const std::map<std::string, int>& marks, std::vector<std::string>& broken) {
    if (!script_.faultless()) {
        return;
    }
    // An allowance for start-up and sign-in, in whole seconds: a latency of 900 ms adds 1800 /
    // 1000 = 1 to the 3.
    const int firstLook = script_.start + 3 + 2 * script_.latencyMs / 1000;
    const double perSend = 1.0 + script_.latencyMs / 1000.0;
    std::size_t late = 0;
    std::size_t onTime = 0;
    int lastOnTime = firstLook;
    for (const ScriptOffer& offer : script_.offers) {
        if (offer.repostedBefore) {
            continue;
        }
        // Only offers a minute or more behind count as late; one that passed more recently is
        // taken as on time.
        if (offer.planned + 60 <= firstLook) {
            ++late;
        } else {
            ++onTime;
            lastOnTime = std::max(lastOnTime, offer.planned);
        }
    }
    // A cautious estimate that puts all work after the last planned second. For 20,000 offers
    // every 2 s from 08:00, started at noon with a pace of 3 s and 100 ms latency, 7,172 count as
    // late. On-time ones are done by 68798 + 12828 × 1.1 = 82908.8 and the late ones need 21519 s
    // more. That exceeds the day, so nothing is demanded here and the test checks the number of
    // reposts itself.
    const double onTimeDone = lastOnTime + static_cast<double>(onTime) * perSend;
    const double lateNeeds =
        static_cast<double>(late) * std::max<double>(script_.pace, perSend) + script_.pace;
    if (onTimeDone > kDayEnd || onTimeDone + lateNeeds > kDayEnd) {
        return; // the day may be too short: what is left is recorded, which check() holds to
    }
    for (const auto& [gid, mark] : marks) {
        if (mark >= 0 && market_.taken[gid] == 0) {
            broken.push_back(script_.user + " " + gid + ": the day had room for it, yet it was not sent");
        }
    }
}

// Plays the accounts one after another, each from midnight on its own clock, so they share the
// database but do not meet in time.
SimulatedDay RunDay(std::uint64_t seed, std::string description, const std::vector<AccountScript>& accounts) {
    SimulatedDay day;
    day.seed = seed;
    day.description = std::move(description);
    TestDatabase db;
    // One connection only: the file's locks are taken once, not at every transaction, and nothing
    // waits for the disk. The store's statements are the same.
    db.store().query("PRAGMA locking_mode = EXCLUSIVE");
    db.store().execute("PRAGMA synchronous = OFF");
    for (const AccountScript& account : accounts) {
        AccountDayRun run(db, account);
        run.run(day.broken);
        // Counts the offers of the first plan, not those that refreshes add.
        day.offers += account.offers.size();
    }
    for (const auto row :
         db.store().query("SELECT COUNT(*) AS N FROM tbl_history WHERE HRESULT = 'reposted'")) {
        // Taken from the history rows of all accounts, not from the marketplace's record. COUNT
        // returns exactly one row.
        day.reposts = static_cast<std::size_t>(std::stoll(row.text("N")));
    }
    return day;
}

} // namespace

SimulatedDay SimulateDay(std::uint64_t seed, const DayShape& shape) {
    Dice dice(seed);
    std::string description = "seed " + std::to_string(seed) + "\n";
    std::vector<AccountScript> accounts;
    // The accounts are drawn before the first one runs, so what happens in a run cannot change the
    // draws.
    for (int number = dice.between(1, 5); number > 0; --number) {
        accounts.push_back(DrawAccount(dice, shape, static_cast<int>(accounts.size()) + 1, description));
    }
    return RunDay(seed, std::move(description), accounts);
}

SimulatedDay SimulateStory(const StoryAccount& story) {
    AccountScript account;
    account.user = "bigshop";
    for (std::size_t i = 0; i < story.offers; ++i) {
        // Offers that would fall past the day's end are all planned for its last second.
        const int planned = story.firstPlanned + static_cast<int>(i) * story.plannedEvery;
        account.offers.push_back({std::to_string(5000000 + i), std::min(planned, kDayEnd)});
    }
    account.start = story.start;
    account.pace = story.paceSeconds;
    // Nothing is drawn for a story; the 0 is only a label in the result.
    return RunDay(0, "story", {account});
}

} // namespace vemto::test
