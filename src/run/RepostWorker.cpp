#include "run/RepostWorker.h"

#include "run/PlannedSecond.h"
#include "store/OfferTable.h"
#include "system/LocalCalendar.h"
#include "web/ServerDate.h"

#include <algorithm>

namespace vemto {

namespace {

// "HH:MM" of t, local time.
std::string HourAndMinute(TimePoint t) {
    const std::string stamp = FormatLocalTimestamp(t);
    return stamp.size() >= 16 ? stamp.substr(11, 5) : stamp;
}

// A planned time this long gone when the worker comes to it was caught up, not kept.
constexpr auto kCatchUpMargin = std::chrono::minutes(1);
// How long after midnight the offers due by the day's end may still go out, when the sends before
// them (a slow answer, retries at 23:59:57) took them past it.
constexpr auto kLastSendsGrace = std::chrono::seconds(60);

std::int64_t SecondsLate(TimePoint planned, TimePoint now) {
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now - planned).count());
}

} // namespace

RepostWorker::RepostWorker(RepostRun& owner, std::shared_ptr<RepostRun::Run> run, std::size_t account)
    : owner_(owner), services_(owner.services()), run_(std::move(run)), stop_(run_->stop.get_token()),
      account_(account), dayEnd_(LocalTimeOnDateOf(run_->moment, kDailyResetSecondOfDay)) {}

bool RepostWorker::stopped() const {
    return stop_.stop_requested();
}

bool RepostWorker::takenOver() const {
    return owner_.superseded(*run_);
}

bool RepostWorker::dayOver(std::chrono::seconds grace) const {
    return services_.clock.now() >= dayEnd_ + std::chrono::seconds(1) + grace;
}

TimePoint RepostWorker::plannedOf(const OfferRecord& row) const {
    return LocalTimeOnDateOf(run_->moment, PlannedSecondOfDay(row.sendTime));
}

bool RepostWorker::pause(std::chrono::milliseconds length) {
    return services_.clock.waitFor(length, stop_);
}

void RepostWorker::work() {
    if (repostPlannedRows()) {
        owner_.participantEnded(run_);
    }
}

bool RepostWorker::repostPlannedRows() {
    const Account account = services_.book.credentialsAt(account_);
    userName_ = account.userName;
    password_ = account.password;
    if (owner_.signInRests().resting(userName_, password_, run_->day)) {
        return true; // refused today with this password: told and recorded then
    }
    switch (signInWaitingForNetwork(account.password)) {
    case SignIn::Stopped:
        return false;
    case SignIn::Refused:
        restForTheDay();
        recordRefusedSignIn();
        return true;
    case SignIn::GaveUp:
        return true;
    case SignIn::SignedIn:
        break;
    }
    if (!pause(owner_.pauses().afterSignIn)) {
        return false;
    }
    auto rows = readPlannedRows();
    if (!rows || rows->empty()) {
        return !stopped();
    }
    if (!pause(owner_.pauses().afterReadingRows)) {
        return false;
    }
    return workThrough(*rows);
}

RepostWorker::SignIn RepostWorker::signInWaitingForNetwork(const std::string& password) {
    const auto& retries = owner_.pauses().signInRetries;
    bool waiting = false;
    for (std::size_t retry = 0;; ++retry) {
        const SignInResult result =
            services_.marketplace.signIn(userName_, password, stop_, services_.messenger);
        if (stopped()) {
            return SignIn::Stopped;
        }
        if (result != SignInResult::NetworkFailure || retries.empty() || takenOver() || dayOver({})) {
            if (waiting) {
                services_.events.networkWaitChanged(userName_, false);
            }
            services_.events.accountSignedIn(userName_, result == SignInResult::SignedIn);
            switch (result) {
            case SignInResult::SignedIn:
                return SignIn::SignedIn;
            case SignInResult::Rejected:
                return SignIn::Refused;
            default:
                return SignIn::GaveUp;
            }
        }
        // No network: wait and try again, for as long as this run has the day.
        if (!waiting) {
            waiting = true;
            services_.events.networkWaitChanged(userName_, true);
        }
        if (!pause(retries[std::min(retry, retries.size() - 1)])) {
            return SignIn::Stopped;
        }
    }
}

void RepostWorker::restForTheDay() {
    owner_.signInRests().rest(userName_, password_, run_->day);
    services_.messenger.notify(RefusedSignInNotice(userName_));
}

void RepostWorker::recordRefusedSignIn() {
    // Every offer that waited for today fails with it, so the day's record says why.
    auto rows = readPlannedRows();
    if (!rows) {
        return;
    }
    OfferRepost repost = offerRepost();
    for (const OfferRecord& row : *rows) {
        if (!row.reposted) {
            repost.record({{},
                           userName_,
                           row.gid,
                           row.gname.str(),
                           row.sendTime.str(),
                           RepostOutcome::Failed,
                           0,
                           kSignInRefusedDetail});
        }
    }
}

OfferRepost RepostWorker::offerRepost() const {
    return OfferRepost({services_.book, services_.marketplace, services_.clock, services_.messenger,
                        services_.events, services_.history},
                       owner_.pauses());
}

std::optional<std::vector<OfferRecord>> RepostWorker::readPlannedRows() {
    try {
        return OfferTable(services_.store).plannedOffers(userName_);
    } catch (const StoreError& error) {
        services_.messenger.showMessage(DatabaseErrorMessage(error), {}, stop_);
        return std::nullopt;
    }
}

RepostWorker::DueQueue RepostWorker::queueRows(const std::vector<OfferRecord>& rows) {
    const CatchUpRules& rules = run_->catchUp;
    const bool skipsToday = rules.skipped && rules.skipped->day == run_->day;
    const TimePoint now = services_.clock.now();
    DueQueue due;
    std::size_t passed = 0;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const OfferRecord& offer = rows[row];
        const TimePoint planned = plannedOf(offer);
        if (!offer.reposted && skipsToday &&
            PlannedSecondOfDay(offer.sendTime) < rules.skipped->secondOfDay) {
            recordOutcome(offer, planned, RepostOutcome::Skipped, kSkippedTodayDetail);
            continue;
        }
        if (!offer.reposted && now >= planned + kCatchUpMargin) {
            ++passed;
        }
        due.push({planned, row, 0, row, TimePoint::max(), {}});
    }
    nextOrder_ = rows.size();
    // Caught up one after another at the pace, unless that would take them past the day's end:
    // then as much faster as it takes for the last of them to go out today.
    latePace_ = rules.pace;
    if (passed > 0 && now < dayEnd_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(dayEnd_ - now);
        latePace_ = std::min(latePace_, left / static_cast<std::int64_t>(passed));
    }
    return due;
}

bool RepostWorker::heldByPace(const Due& next, DueQueue& from) {
    const TimePoint earliest = lastSend_ + latePace_;
    if (latePace_.count() <= 0 || earliest <= next.at || earliest <= services_.clock.now()) {
        return false;
    }
    Due held = next;
    held.at = earliest;
    held.catchingUp = next.laterTries == 0;
    from.push(std::move(held));
    return true;
}

bool RepostWorker::workThrough(std::vector<OfferRecord>& rows) {
    DueQueue due = queueRows(rows);
    // Offers that failed are kept apart from the planned ones, so that bringing them forward
    // when the marketplace answers touches them alone, however many offers are planned.
    DueQueue retries;         // later tries
    std::vector<Due> waiting; // tries all failed while the marketplace gave no answer
    TimePoint nextProbe = TimePoint::max();
    while (!due.empty() || !retries.empty() || !waiting.empty()) {
        if (!owner_.isRunning() || stopped() || takenOver()) {
            break;
        }
        const TimePoint nextOffer = std::min(due.empty() ? TimePoint::max() : due.top().at,
                                             retries.empty() ? TimePoint::max() : retries.top().at);
        if (!waiting.empty() && nextProbe < nextOffer) {
            if (nextProbe > dayEnd_) {
                break; // the day ends before the marketplace answers
            }
            if (!services_.clock.waitUntil(nextProbe, stop_)) {
                return false;
            }
            if (MarketplaceAnswers(services_.marketplace.sessionOptions(), stop_)) {
                answered(retries, waiting);
            }
            nextProbe = services_.clock.now() + kProbePause;
            continue;
        }
        DueQueue& from = !due.empty() && due.top().at == nextOffer ? due : retries;
        const Due next = from.top();
        from.pop();
        // A time that has passed today is caught up at the pace; a later one is waited for to
        // the planned instant itself.
        OfferRecord& row = rows[next.row];
        const TimePoint planned = plannedOf(row);
        const bool caughtUp =
            next.laterTries == 0 && (next.catchingUp || services_.clock.now() >= next.at + kCatchUpMargin);
        if ((caughtUp || next.laterTries > 0) && !row.reposted && heldByPace(next, from)) {
            continue;
        }
        if (!services_.clock.waitUntil(next.at, stop_)) {
            return false;
        }
        if (takenOver()) {
            continue;
        }
        if (dayOver(kLastSendsGrace)) {
            break; // an offer of a day long ended would be a repost of the next day
        }
        if (row.reposted) {
            recordOutcome(row, planned, RepostOutcome::Skipped, {});
            continue;
        }
        // Another program (a "vemto-cli repost" of an older version, a second copy) may have
        // reposted it since the rows were read: one send per offer and day.
        if (repostedElsewhere(row)) {
            recordOutcome(row, planned, RepostOutcome::Skipped, kElsewhereDetail);
            continue;
        }
        const std::string how = next.laterTries > 0 ? "later try " + std::to_string(next.laterTries)
                                : caughtUp          ? std::string(kCaughtUpDetail)
                                                    : std::string();
        const Sent sent = repostAndMark(row, planned, how);
        if (stopped()) {
            return false;
        }
        if (sent == Sent::Reposted) {
            answered(retries, waiting);
            continue;
        }
        if (sent == Sent::SignInRefused) {
            services_.events.accountSignedIn(userName_, false);
            restForTheDay();
            for (; !retries.empty(); retries.pop()) {
                waiting.push_back(retries.top());
            }
            recordRefusedSignIn(rows, due, waiting);
            return true;
        }
        const bool wasWaiting = !waiting.empty();
        afterFailure(next, row, retries, waiting);
        if (!wasWaiting && !waiting.empty()) {
            nextProbe = services_.clock.now() + kProbePause;
        }
    }
    for (const Due& left : waiting) {
        services_.messenger.notify(GaveUpTodayNotice(failedOffer(rows[left.row], left.failure)));
    }
    return !stopped();
}

bool RepostWorker::repostedElsewhere(OfferRecord& row) {
    try {
        row.reposted = services_.book.takeStoredMark(userName_, row.gid, run_->day);
    } catch (const StoreError&) {
        // The store cannot tell: the worker's own record decides, as it did before.
    }
    return row.reposted;
}

void RepostWorker::afterFailure(const Due& next, const OfferRecord& row, DueQueue& retries,
                                std::vector<Due>& waiting) {
    const auto& laterTries = owner_.pauses().laterTries;
    const TimePoint now = services_.clock.now();
    Due again = next;
    again.failedSince = std::min(next.failedSince, now);
    again.failure = lastFailure_;
    const FailedOffer failed = failedOffer(row, lastFailure_);
    if (next.laterTries < laterTries.size() && now + laterTries[next.laterTries] <= dayEnd_) {
        again.at = now + laterTries[next.laterTries];
        ++again.laterTries;
        again.order = nextOrder_++;
        retries.push(again);
        services_.messenger.notify(RetryLaterNotice(failed, HourAndMinute(again.at)));
        return;
    }
    if (lastAnswer_ > again.failedSince) {
        // The marketplace answers, only not for this offer: nothing more today.
        services_.messenger.notify(GaveUpTodayNotice(failed));
        return;
    }
    // No answer since the offer first failed: the marketplace is down; the offer waits for it.
    again.laterTries = laterTries.size();
    waiting.push_back(again);
    services_.messenger.notify(WaitForMarketplaceNotice(failed));
}

void RepostWorker::answered(DueQueue& retries, std::vector<Due>& waiting) {
    const TimePoint now = services_.clock.now();
    lastAnswer_ = now;
    if (retries.empty() && waiting.empty()) {
        return;
    }
    for (; !retries.empty(); retries.pop()) {
        waiting.push_back(retries.top());
    }
    for (Due& entry : waiting) {
        entry.at = std::min(entry.at, now); // failed before: tried again now
        retries.push(entry);
    }
    waiting.clear();
}

RepostWorker::Sent RepostWorker::repostAndMark(OfferRecord& row, TimePoint planned, const std::string& how) {
    OfferRepost repost = offerRepost();
    lastSend_ = services_.clock.now();
    const RepostReply reply = repost.send(userName_, row.repostUrl(), stop_);
    if (reply.result != RepostResult::RepostSent) {
        lastFailure_ = reply.failure;
        if (!stopped()) {
            services_.events.repostAttemptsFailed(row.gid, row.uname.str());
            recordOutcome(row, planned, RepostOutcome::Failed, reply.failure);
        }
        return reply.result == RepostResult::SignInRefused ? Sent::SignInRefused : Sent::Failed;
    }
    const std::chrono::duration<double> late = services_.clock.now() - planned;
    row.reposted = true;
    repost.markReposted(historyEntry(row, planned, RepostOutcome::Reposted, how), run_->day, stop_);
    services_.events.repostSent(row.gid, row.uname.str(), late.count());
    return Sent::Reposted;
}

void RepostWorker::recordRefusedSignIn(const std::vector<OfferRecord>& rows, DueQueue& due,
                                       const std::vector<Due>& waiting) {
    std::vector<Due> left = waiting;
    for (; !due.empty(); due.pop()) {
        left.push_back(due.top());
    }
    OfferRepost repost = offerRepost();
    for (const Due& entry : left) {
        const OfferRecord& row = rows[entry.row];
        if (!row.reposted) {
            repost.record(historyEntry(row, plannedOf(row), RepostOutcome::Failed, kSignInRefusedDetail));
        }
    }
}

FailedOffer RepostWorker::failedOffer(const OfferRecord& row, const std::string& failure) const {
    return {OfferName(row.gname.str(), row.gid), userName_, failure, owner_.pauses().attempts};
}

HistoryEntry RepostWorker::historyEntry(const OfferRecord& row, TimePoint planned, RepostOutcome outcome,
                                        const std::string& detail) const {
    return {{},
            userName_,
            row.gid,
            row.gname.str(),
            row.sendTime.str(),
            outcome,
            SecondsLate(planned, services_.clock.now()),
            detail};
}

void RepostWorker::recordOutcome(const OfferRecord& row, TimePoint planned, RepostOutcome outcome,
                                 const std::string& detail) {
    offerRepost().record(historyEntry(row, planned, outcome, detail));
}

} // namespace vemto
