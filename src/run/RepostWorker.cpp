#include "run/RepostWorker.h"

#include "run/PlannedSecond.h"
#include "store/OfferTable.h"
#include "system/LocalCalendar.h"

#include <algorithm>
#include <queue>

namespace vemto {

namespace {

struct LaterFirst {
    template <typename D> bool operator()(const D& a, const D& b) const {
        return a.at != b.at ? a.at > b.at : a.order > b.order;
    }
};

std::string Minutes(std::chrono::milliseconds pause) {
    return std::to_string(std::chrono::duration_cast<std::chrono::minutes>(pause).count());
}

// A planned time this long gone when the worker comes to it was caught up, not kept.
constexpr auto kCatchUpMargin = std::chrono::minutes(1);

std::int64_t SecondsLate(TimePoint planned, TimePoint now) {
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now - planned).count());
}

} // namespace

RepostWorker::RepostWorker(RepostRun& owner, std::shared_ptr<RepostRun::Run> run, std::size_t account)
    : owner_(owner), services_(owner.services()), run_(std::move(run)), stop_(run_->stop.get_token()),
      account_(account) {}

bool RepostWorker::stopped() const {
    return stop_.stop_requested();
}

bool RepostWorker::takenOver() const {
    return owner_.superseded(*run_);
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
    switch (signInWaitingForNetwork(account.password)) {
    case SignIn::Stopped:
        return false;
    case SignIn::Refused:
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
        if (result != SignInResult::NetworkFailure || retries.empty() || takenOver()) {
            if (waiting) {
                services_.events.networkWaitChanged(userName_, false);
            }
            services_.events.accountSignedIn(userName_, result == SignInResult::SignedIn);
            if (result == SignInResult::Rejected) {
                services_.messenger.notify("用户名密码验证失败：" + userName_ + "，今天不重发该用户的信息");
            }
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

bool RepostWorker::workThrough(std::vector<OfferRecord>& rows) {
    const TimePoint day = services_.clock.now();
    const TimePoint dayEnd = LocalTimeOnDateOf(day, kDailyResetSecondOfDay);
    std::priority_queue<Due, std::vector<Due>, LaterFirst> due;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        due.push({LocalTimeOnDateOf(day, PlannedSecondOfDay(rows[row].sendTime)), row, 0, row});
    }
    std::size_t order = rows.size();
    const auto& laterTries = owner_.pauses().laterTries;
    while (!due.empty()) {
        const Due next = due.top();
        due.pop();
        if (!owner_.isRunning() || stopped() || takenOver()) {
            break;
        }
        // A time that has passed today is caught up at once; a later one is waited for to
        // the planned instant itself.
        const TimePoint planned = LocalTimeOnDateOf(day, PlannedSecondOfDay(rows[next.row].sendTime));
        const bool caughtUp = next.laterTries == 0 && services_.clock.now() >= next.at + kCatchUpMargin;
        if (!services_.clock.waitUntil(next.at, stop_)) {
            return false;
        }
        OfferRecord& row = rows[next.row];
        if (takenOver()) {
            continue;
        }
        if (row.reposted) {
            recordOutcome(row, planned, RepostOutcome::Skipped, {});
            continue;
        }
        const std::string how = next.laterTries > 0 ? "later try " + std::to_string(next.laterTries)
                                : caughtUp          ? std::string(kCaughtUpDetail)
                                                    : std::string();
        if (repostAndMark(row, planned, how)) {
            continue;
        }
        if (stopped()) {
            return false;
        }
        // Every attempt failed: the offer stays unmarked and is tried again later today.
        const TimePoint later = next.laterTries < laterTries.size()
                                    ? services_.clock.now() + laterTries[next.laterTries]
                                    : TimePoint::max();
        if (later <= dayEnd) {
            due.push({later, next.row, next.laterTries + 1, order++});
            services_.messenger.notify("网络错误：" + row.gid + "（" + userName_ + "）重发失败，" +
                                       Minutes(laterTries[next.laterTries]) + "分钟后再试");
        } else {
            services_.messenger.notify("网络错误：" + row.gid + "（" + userName_ + "）今天重发失败");
        }
    }
    return !stopped();
}

bool RepostWorker::repostAndMark(OfferRecord& row, TimePoint planned, const std::string& how) {
    OfferRepost repost = offerRepost();
    const RepostReply reply = repost.send(userName_, row.repostUrl(), stop_);
    if (reply.result != RepostResult::RepostSent) {
        if (!stopped()) {
            services_.events.repostAttemptsFailed(row.gid, row.uname.str());
            recordOutcome(row, planned, RepostOutcome::Failed, reply.failure);
        }
        return false;
    }
    const std::chrono::duration<double> late = services_.clock.now() - planned;
    row.reposted = true;
    repost.markReposted(historyEntry(row, planned, RepostOutcome::Reposted, how), stop_);
    services_.events.repostSent(row.gid, row.uname.str(), late.count());
    return true;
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
