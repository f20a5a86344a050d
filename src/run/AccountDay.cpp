/*
 * Decides one account's next request from two priority queues, on-time offers by due time and late
 * ones by planned time, and a list of offers waiting out an outage. next() only names an action;
 * the caller carries it out and reports back through reposted(), failed() or probed(), which
 * update the offer's state and the times that space later requests. Queue entries are not edited
 * in place: a new version or state makes them stale, and the methods that cause this call
 * dropStale() before returning, so next() can trust the top of each queue.
 */
#include "run/AccountDay.h"

#include <algorithm>
#include <optional>

namespace vemto {

AccountDay::AccountDay(DayRules rules) : rules_(std::move(rules)) {}

std::size_t AccountDay::add(TimePoint planned, TimePoint now) {
    offers_.push_back({planned});
    const std::size_t offer = offers_.size() - 1;
    // With the default margin of 60 seconds, an offer planned for 10:00:00 is on time when learned
    // of at 10:00:59 and late from 10:01:00.
    enqueue(offer, planned, planned + rules_.catchUpMargin <= now);
    return offer;
}

void AccountDay::withdraw(std::size_t offer) {
    Offer& o = offers_[offer];
    if (o.state == State::Done) {
        return; // its outcome stands: listed again later, it is not sent again
    }
    o.state = State::Gone;
    // Needed besides the state: the end of an outage queues everything in waiting_ again without
    // checking its state.
    std::erase(waiting_, offer);
    dropStale();
}

void AccountDay::replan(std::size_t offer, TimePoint planned, TimePoint now) {
    Offer& o = offers_[offer];
    // Stored even when the method returns early, since the end of an outage queues the offer by
    // this time.
    o.planned = planned;
    // An offer tried already keeps its later tries; one reposted or settled keeps its outcome.
    if (o.tried || o.state == State::Done || o.state == State::Waiting) {
        return;
    }
    o.state = State::Queued;
    enqueue(offer, planned, planned + rules_.catchUpMargin <= now);
    dropStale();
}

void AccountDay::settle(std::size_t offer) {
    offers_[offer].state = State::Done;
    std::erase(waiting_, offer);
    dropStale();
}

bool AccountDay::isLate(std::size_t offer) const {
    return offers_[offer].late;
}

void AccountDay::enqueue(std::size_t offer, TimePoint due, bool late) {
    Offer& o = offers_[offer];
    // Makes any earlier entry of this offer stale, so at most one counts.
    ++o.version;
    o.late = late;
    (late ? late_ : onTime_).push({late ? o.planned : due, nextOrder_++, offer, o.version});
}

bool AccountDay::stale(const Entry& entry) const {
    const Offer& o = offers_[entry.offer];
    return o.version != entry.version || o.state != State::Queued;
}

// Clears only the tops; a stale entry deeper down stays until it surfaces.
void AccountDay::dropStale() {
    for (Queue* queue : {&onTime_, &late_}) {
        while (!queue->empty() && stale(queue->top())) {
            queue->pop();
        }
    }
}

TimePoint AccountDay::earliestSend() const {
    return sent_ ? lastSendEnded_ + kSendGap : TimePoint::min();
}

TimePoint AccountDay::earliestLateSend() const {
    // The gap counts from the end of the last request, the pace from the start of the last late
    // send. After a late send from 10:00:00 to 10:00:00.5, a 3-second pace allows an on-time send
    // at 10:00:01.5 but a late one only at 10:00:03.
    return std::max(earliestSend(), sentLate_ ? lastLateSend_ + rules_.pace : TimePoint::min());
}

DayAction AccountDay::next(TimePoint now) const {
    if (onTime_.empty() && late_.empty() && waiting_.empty()) {
        return {DayAction::Kind::Done};
    }
    const TimePoint earliest = earliestSend();
    std::optional<DayAction> send;
    if (!onTime_.empty()) {
        const Entry& top = onTime_.top();
        const TimePoint at = std::max(top.key, earliest);
        // Taking the later of at and now holds the limit against the moment the send would really
        // go. With a day end of 23:59:59 and the default grace, that is 00:00:59 at the latest.
        if (std::max(at, now) <= rules_.dayEnd + rules_.lastSendsGrace) {
            const Offer& o = offers_[top.offer];
            send = DayAction{DayAction::Kind::Send, at, top.offer,
                             o.triesUsed > 0 ? SendReason::LaterTry : SendReason::OnTime, o.triesUsed};
        }
    }
    if (!late_.empty()) {
        // A late send goes only where the next on-time one still keeps its second after it: the
        // late send takes about as long as the last one did, then the gap.
        const TimePoint at = earliestLateSend();
        if (std::max(at, now) <= rules_.dayEnd && (!send || at + lastSendTook_ < onTime_.top().key)) {
            const Offer& o = offers_[late_.top().offer];
            send = DayAction{DayAction::Kind::Send, at, late_.top().offer,
                             o.afterOutage ? SendReason::AfterOutage : SendReason::CaughtUp, o.triesUsed};
        }
    }
    if (!waiting_.empty()) {
        const TimePoint probe = std::max(nextProbe_, earliest);
        if (std::max(probe, now) <= rules_.dayEnd && (!send || probe < send->at)) {
            send = DayAction{DayAction::Kind::Probe, probe};
        }
    }
    if (!send) {
        return {DayAction::Kind::DayOver};
    }
    if (send->at > now) {
        return {DayAction::Kind::Wait, send->at};
    }
    return *send;
}

void AccountDay::noteSend(Offer& o, TimePoint sentAt, TimePoint endedAt) {
    lastSendTook_ = endedAt - sentAt;
    // failed() calls this before enqueue(), which overwrites late.
    if (o.late) {
        sentLate_ = true;
        lastLateSend_ = sentAt;
    }
    sent_ = true;
    lastSendEnded_ = endedAt;
    o.tried = true;
}

void AccountDay::reposted(std::size_t offer, TimePoint sentAt, TimePoint endedAt) {
    Offer& o = offers_[offer];
    noteSend(o, sentAt, endedAt);
    // Set before marketplaceAnswered(), which could otherwise queue this offer again when it had a
    // later try.
    o.state = State::Done;
    dropStale();
    marketplaceAnswered(endedAt);
}

FailureFollowUp AccountDay::failed(std::size_t offer, TimePoint sentAt, TimePoint endedAt) {
    Offer& o = offers_[offer];
    noteSend(o, sentAt, endedAt);
    o.failedSince = std::min(o.failedSince, sentAt);
    ++o.version; // its queue entry is used up
    if (o.triesUsed < rules_.laterTries.size()) {
        // With the default waits, a failure ending at 10:00 is tried again at 10:05, and one
        // ending then at 10:20. A try that would fall after the day's end is not used up.
        const TimePoint again = endedAt + rules_.laterTries[o.triesUsed];
        if (again <= rules_.dayEnd) {
            ++o.triesUsed;
            enqueue(offer, again, false);
            retrying_.push_back(offer);
            dropStale();
            return {FailureFollowUp::Kind::LaterTry, again};
        }
    }
    if (lastAnswer_ > o.failedSince) {
        o.state = State::Done;
        dropStale();
        return {FailureFollowUp::Kind::GivenUp};
    }
    o.state = State::Waiting;
    // With no later tries left, a failure after the outage reaches the check above and is given
    // up, as the answer came after failedSince.
    o.triesUsed = rules_.laterTries.size();
    waiting_.push_back(offer);
    // Only the first waiting offer starts the probe clock; others must not push it back.
    if (nextProbe_ == TimePoint::max()) {
        nextProbe_ = endedAt + rules_.probePause;
    }
    dropStale();
    return {FailureFollowUp::Kind::WaitForMarketplace};
}

void AccountDay::probed(TimePoint at, bool answered) {
    // A probe counts for the gap between requests, but not for the pace of late sends.
    sent_ = true;
    lastSendEnded_ = at;
    if (answered) {
        marketplaceAnswered(at);
    } else {
        nextProbe_ = at + rules_.probePause;
    }
}

void AccountDay::marketplaceAnswered(TimePoint at) {
    // Saved before the update to tell this outage's failures from older ones. With answers at
    // 10:00 and 11:00, an offer failing since 10:10 is moved up, while one failing since 09:50
    // keeps its later try.
    const TimePoint answeredBefore = lastAnswer_;
    lastAnswer_ = at;
    if (waiting_.empty()) {
        return; // no outage: every later try keeps its time
    }
    // The first answer after an outage: what failed since the last answer before it goes now, at
    // the pace, the offers with later tries still ahead of them too.
    for (const std::size_t offer : retrying_) {
        Offer& o = offers_[offer];
        if (o.state == State::Queued && !o.late && o.triesUsed > 0 && o.failedSince > answeredBefore) {
            waiting_.push_back(offer);
        }
    }
    retrying_.clear();
    for (const std::size_t offer : waiting_) {
        Offer& o = offers_[offer];
        o.state = State::Queued;
        o.afterOutage = true;
        // An offer listed twice in retrying_ is queued twice here, but the second version makes
        // the first entry stale.
        enqueue(offer, o.planned, true);
    }
    waiting_.clear();
    nextProbe_ = TimePoint::max();
    dropStale();
}

DayLeftOver AccountDay::takeLeftOver() {
    DayLeftOver left;
    for (std::size_t offer = 0; offer < offers_.size(); ++offer) {
        Offer& o = offers_[offer];
        if (o.state != State::Queued && o.state != State::Waiting) {
            continue;
        }
        (o.tried ? left.failed : left.neverTried).push_back(offer);
        // Once these are Done, no queue entry is live, so dropStale() empties both queues and
        // next() returns Done.
        o.state = State::Done;
    }
    waiting_.clear();
    nextProbe_ = TimePoint::max();
    dropStale();
    return left;
}

} // namespace vemto
