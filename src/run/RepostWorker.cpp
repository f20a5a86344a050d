#include "run/RepostWorker.h"

#include "run/LocalCalendar.h"
#include "run/PlannedSecond.h"
#include "store/OfferTable.h"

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
    const Account account = services_.accounts.with(account_, [](const Account& a) {
        return Account{a.userName, a.password, {}, {}};
    });
    userName_ = account.userName;
    switch (signInWaitingForNetwork(account.password)) {
    case SignIn::Stopped:
        return false;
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
            return result == SignInResult::SignedIn ? SignIn::SignedIn : SignIn::GaveUp;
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
        if (!services_.clock.waitUntil(next.at, stop_)) {
            return false;
        }
        OfferRecord& row = rows[next.row];
        if (row.reposted || takenOver()) {
            continue;
        }
        if (repostAndMark(row, next.at)) {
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

bool RepostWorker::repostAndMark(OfferRecord& row, TimePoint planned) {
    OfferRepost repost(
        {services_.accounts, services_.store, services_.marketplace, services_.clock, services_.messenger},
        owner_.pauses());
    if (!repost.send(userName_, row.repostUrl, stop_)) {
        if (!stopped()) {
            services_.events.repostAttemptsFailed(row.gid, row.uname);
        }
        return false;
    }
    const std::chrono::duration<double> late = services_.clock.now() - planned;
    row.reposted = true;
    services_.events.offerReposted(row.gid, row.uname);
    repost.markReposted(row.gid, row.uname);
    services_.events.repostSent(row.gid, row.uname, late.count());
    return true;
}

} // namespace vemto
