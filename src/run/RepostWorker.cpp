#include "run/RepostWorker.h"

#include "run/PlannedSecond.h"
#include "store/OfferTable.h"

namespace vemto {

RepostWorker::RepostWorker(RepostRun& owner, std::shared_ptr<RepostRun::Run> run, std::size_t account)
    : owner_(owner), services_(owner.services()), run_(std::move(run)), stop_(run_->stop.get_token()),
      account_(account) {}

bool RepostWorker::stopped() const {
    return stop_.stop_requested();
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
    const bool signedIn =
        services_.marketplace.signIn(account.userName, account.password, stop_) == SignInResult::SignedIn;
    services_.events.accountSignedIn(userName_, signedIn);
    if (stopped()) {
        return false;
    }
    if (!signedIn) {
        return true;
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

    for (OfferRecord& row : *rows) {
        const TimePoint now = services_.clock.now();
        const TimePoint planned = LocalTimeOnDateOf(now, PlannedSecondOfDay(row.sendTime));
        if (!owner_.isRunning() || stopped()) {
            break;
        }
        // A time that has passed today is caught up at once; a later one is waited for to
        // the planned instant itself.
        if (!services_.clock.waitUntil(planned, stop_)) {
            return false;
        }
        if (row.reposted) {
            continue;
        }
        if (!repostAndMark(row, planned)) {
            return false;
        }
    }
    return !stopped();
}

std::optional<std::vector<OfferRecord>> RepostWorker::readPlannedRows() {
    try {
        return OfferTable(services_.store).plannedOffers(userName_);
    } catch (const StoreError& error) {
        services_.messenger.showMessage(DatabaseErrorMessage(error), {}, stop_);
        return std::nullopt;
    }
}

bool RepostWorker::repostAndMark(OfferRecord& row, TimePoint planned) {
    OfferRepost repost(
        {services_.accounts, services_.store, services_.marketplace, services_.clock, services_.messenger},
        owner_.pauses());
    if (repost.send(userName_, row.repostUrl, stop_)) {
        const std::chrono::duration<double> late = services_.clock.now() - planned;
        row.reposted = true;
        services_.events.offerReposted(row.gid, row.uname);
        repost.markReposted(row.gid, row.uname);
        services_.events.repostSent(row.gid, row.uname, late.count());
        return true;
    }
    if (stopped()) {
        return false;
    }
    // Every attempt failed: the offer stays unmarked so that it can be reposted later.
    services_.events.repostAttemptsFailed(row.gid, row.uname);
    services_.messenger.showMessage("网络错误", {}, stop_);
    return !stopped();
}

} // namespace vemto
