/*
 * Runs one account's repost day on the calling thread as a loop of single steps. Each pass settles
 * an outcome the store has not taken, takes in changes to the offer book, asks the account's day
 * for one action and carries it out; the Step that comes back decides whether the loop goes on. An
 * offer is known by one number throughout, which indexes the rows, the failure texts and the day's
 * own list. Outcomes of sends go through the book together with the journal, while rows for offers
 * that were not sent go to the history writer. The day object exists only once the rows have been
 * read, so sign-in and its failure paths work without it.
 */
#include "run/RepostWorker.h"

#include "run/PlannedSecond.h"
#include "run/RepostRun.h"
#include "store/HistoryTable.h"
#include "store/OfferTable.h"
#include "store/RepostJournal.h"
#include "system/LocalCalendar.h"

#include <algorithm>
#include <unordered_set>

namespace vemto {

namespace {

// "HH:MM" of t, local time.
std::string HourAndMinute(TimePoint t) {
    // The date takes ten characters and the separator one, so the five from index 11 are hour and
    // minute. A shorter stamp, such as an empty one, is returned whole, because substr throws when
    // it starts past the end.
    const std::string stamp = FormatLocalTimestamp(t);
    return stamp.size() >= 16 ? stamp.substr(11, 5) : stamp;
}

// Whole seconds, cut off rather than rounded, and 0 when now is before the planned time: planned
// 09:00:00 and now 09:00:07.9 gives 7, now 08:59:00 gives 0.
std::int64_t SecondsLate(TimePoint planned, TimePoint now) {
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now - planned).count());
}

// The history's word for how a successful send went.
std::string HowItWent(const DayAction& action) {
    // An on-time send gets an empty detail. Both kinds of repeated send carry the number of the
    // try, so laterTry 2 reads "later try 2".
    switch (action.reason) {
    case SendReason::OnTime:
        return {};
    case SendReason::CaughtUp:
        return kCaughtUpDetail;
    case SendReason::LaterTry:
    case SendReason::AfterOutage:
        return "later try " + std::to_string(action.laterTry);
    }
    return {};
}

} // namespace

// services_ is taken from run_ and not from the parameter, which has been moved from by then; this
// needs run_ to stay declared before services_. The link is only referenced, so it must outlive
// the worker.
RepostWorker::RepostWorker(WorkerRun run, Account account, AccountLink& link)
    : run_(std::move(run)), services_(run_.services), account_(std::move(account)), link_(link) {}

bool RepostWorker::stopped() const {
    return run_.stop.stop_requested();
}

// Callers take false to mean that the run was stopped and leave at once.
bool RepostWorker::pause(std::chrono::milliseconds length) {
    return services_.clock.waitFor(length, run_.stop);
}

// Reckoned on the run's own date rather than the current one, so a worker still going after
// midnight keeps the planned times of the day it works for.
TimePoint RepostWorker::plannedOf(const OfferRecord& row) const {
    return LocalTimeOnDateOf(run_.moment, PlannedSecondOfDay(row.sendTime));
}

// Sign-in and the account's day both take their end of day from here, so they agree on the moment
// after which nothing more is sent.
DayRules RepostWorker::dayRules() const {
    DayRules rules;
    rules.dayEnd = LocalTimeOnDateOf(run_.moment, kDailyResetSecondOfDay);
    rules.pace = run_.pace;
    rules.laterTries = run_.pauses.laterTries;
    return rules;
}

bool RepostWorker::work() {
    if (run_.signInRests.resting(account_.userName, account_.password, run_.day)) {
        recordRefusedSignIn(); // told then; offers planned since get their row now
        return true;
    }
    // Only a stop returns false. A refusal, a day that ran out and giving up are all normal ends,
    // which count toward the end of the run.
    switch (signInWaitingForNetwork()) {
    case SignIn::Stopped:
        return false;
    case SignIn::Refused:
        restForTheDay();
        recordRefusedSignIn();
        return true;
    case SignIn::GaveUp:
        return true;
    case SignIn::DayOver:
        recordNotSentToday(); // no network until the day ended
        return true;
    case SignIn::SignedIn:
        break;
    }
    if (!pause(run_.pauses.afterSignIn)) {
        return false;
    }
    // Read before the rows, so a change that lands meanwhile is followed.
    bookRevision_ = services_.book.planRevision();
    // A store that cannot be read and an account without planned offers both end the worker
    // normally, unless the run was stopped meanwhile, for instance while the error message was
    // showing.
    if (!readRows() || rows_.empty()) {
        return !stopped();
    }
    if (!pause(run_.pauses.afterReadingRows)) {
        return false;
    }
    return workThrough();
}

// Tries until there is an answer other than a network failure, or until waiting has no more point:
// no retry pauses are set, the run no longer has the day, or the day is over. The sign-in event is
// sent once, with the final result, and not for each failed try.
RepostWorker::SignIn RepostWorker::signInWaitingForNetwork() {
    const auto& retries = run_.pauses.signInRetries;
    const TimePoint dayEnd = dayRules().dayEnd;
    bool waiting = false;
    for (std::size_t retry = 0;; ++retry) {
        const SignInResult result = link_.signIn(run_.stop);
        if (stopped()) {
            return SignIn::Stopped;
        }
        // Looked at after the attempt, since signing in may itself take the worker past the end of
        // the day.
        const bool dayOver = services_.clock.now() > dayEnd;
        if (result != SignInResult::NetworkFailure || retries.empty() || !run_.goesOn() || dayOver) {
            if (waiting) {
                services_.events.networkWaitChanged(account_.userName, false);
            }
            services_.events.accountSignedIn(account_.userName, result == SignInResult::SignedIn);
            switch (result) {
            case SignInResult::SignedIn:
                return SignIn::SignedIn;
            case SignInResult::Rejected:
                return SignIn::Refused;
            default:
                // DayOver makes the caller write rows for the unsent offers. A run that no longer
                // has the day reports GaveUp instead, so it writes none for offers that a newer
                // run of the same day looks after.
                return dayOver && run_.goesOn() ? SignIn::DayOver : SignIn::GaveUp;
            }
        }
        // No network: wait and try again, for as long as this run has the day.
        if (!waiting) {
            waiting = true;
            services_.events.networkWaitChanged(account_.userName, true);
        }
        // The last pause repeats once the list is used up: with two entries, tries 0 and 1 use
        // their own and try 5 uses the second. The list is not empty here, as the condition above
        // leaves the loop in that case, so size() - 1 cannot wrap around.
        if (!pause(retries[std::min(retry, retries.size() - 1)])) {
            return SignIn::Stopped;
        }
    }
}

bool RepostWorker::readRows() {
    std::vector<OfferRecord> rows;
    try {
        rows = OfferTable(services_.store).plannedOffers(account_.userName);
    } catch (const StoreError& error) {
        services_.messenger.showMessage(DatabaseErrorMessage(error), {}, run_.stop);
        return false;
    }
    // Everything that uses day_ must come after this point; the paths that end before it write
    // their rows from the store instead.
    day_.emplace(dayRules());
    for (OfferRecord& row : rows) {
        addRow(std::move(row));
    }
    return true;
}

// The day's number must equal the row's index in rows_ and failures_, so the three grow together
// here and nowhere else. Offers already reposted are added too and then settled, which keeps the
// numbers in line.
void RepostWorker::addRow(OfferRecord row) {
    const std::size_t number = day_->add(plannedOf(row), services_.clock.now());
    numbers_[row.gid] = number;
    // Copied now because the row is moved into the list before the mark is used.
    const bool reposted = row.reposted;
    rows_.push_back(std::move(row));
    failures_.emplace_back();
    if (reposted) {
        day_->settle(number); // reposted today already (here or on the marketplace): no row
    }
}

void RepostWorker::readJournal() {
    // A request in the journal is another run's going on, or was settled as the program started
    // (a program that ended during it): it is not sent again either way.
    try {
        interrupted_ = RepostJournal(services_.store).unsettled(account_.userName, run_.day);
    } catch (const StoreError&) {
        // Unreadable now: the marks decide.
    }
}

void RepostWorker::beginDay() {
    // The person's "今天跳过" was recorded when it was chosen; a send in the journal is not sent
    // again.
    readJournal();
    std::vector<std::string> settled = interrupted_;
    try {
        for (std::string& gid : HistoryTable(services_.store).skippedByPerson(run_.day, account_.userName)) {
            settled.push_back(std::move(gid));
        }
    } catch (const StoreError&) {
        // Unreadable now: the marks decide.
    }
    // An offer that was skipped or is in the journal may have left the plan since; it then has no
    // number and is passed over.
    for (const std::string& gid : settled) {
        if (const auto found = numbers_.find(gid); found != numbers_.end()) {
            day_->settle(found->second);
        }
    }
}

bool RepostWorker::workThrough() {
    beginDay();
    for (;;) {
        // A run that has lost the day to a newer one ends normally; only a stopped one returns
        // false.
        if (!run_.goesOn()) {
            return !stopped();
        }
        // No further send may start while an outcome is still unstored: unsettled_ holds a single
        // entry, and a second would overwrite it. After the wait the loop starts over, so it also
        // sees whether the run still has the day.
        if (unsettled_ && !settlePending()) {
            if (!waitForStore(storeError_)) {
                return false;
            }
            continue;
        }
        // Comes before the day is asked, so that the next action is chosen from the current plan
        // and not for an offer just withdrawn or moved.
        followBook();
        switch (act(day_->next(services_.clock.now()))) {
        case Step::Next:
            continue;
        case Step::Stopped:
            return false;
        case Step::DayDone:
            return true;
        }
    }
}

RepostWorker::Step RepostWorker::act(const DayAction& action) {
    switch (action.kind) {
    case DayAction::Kind::Done:
        return Step::DayDone;
    case DayAction::Kind::DayOver:
        endDay();
        return Step::DayDone;
    case DayAction::Kind::Wait:
        return waitFor(action.at);
    case DayAction::Kind::Probe: {
        const bool answered = link_.answers(run_.stop);
        // A probe cut short by a stop says nothing about the marketplace, so its answer is not
        // passed to the day.
        if (stopped()) {
            return Step::Stopped;
        }
        day_->probed(services_.clock.now(), answered);
        return Step::Next;
    }
    case DayAction::Kind::Send:
        return send(action);
    }
    return Step::Next;
}

RepostWorker::Step RepostWorker::waitFor(TimePoint at) {
    // The wait ends early when the run stops or the book changes (the token is taken before the
    // revision is compared, so no change falls between the two).
    const std::stop_token bookChanged = services_.book.planChanged();
    // The book has already moved on, so the time to wait for may be out of date; the loop takes in
    // the change and asks the day again.
    if (services_.book.planRevision() != bookRevision_) {
        return Step::Next;
    }
    // The clock waits on one token, so both signals are joined in this source. The callbacks are
    // declared after it and therefore destroyed before it. A callback whose token was already
    // stopped runs at once in its constructor, which makes the wait end immediately.
    std::stop_source wake;
    const std::stop_callback onStop(run_.stop, [&wake] { wake.request_stop(); });
    const std::stop_callback onChange(bookChanged, [&wake] { wake.request_stop(); });
    services_.clock.waitUntil(at, wake.get_token());
    return stopped() ? Step::Stopped : Step::Next;
}

RepostWorker::Step RepostWorker::send(const DayAction& action) {
    // The reference stays good through the send, because only addRow grows rows_ and it is not
    // called from here.
    OfferRecord& row = rows_[action.offer];
    // Another program (a "vemto-cli repost", a second copy) may have reposted it: one send per
    // offer and day.
    if (repostedElsewhere(row)) {
        day_->settle(action.offer);
        recordAsync(row, RepostOutcome::Skipped, kElsewhereDetail);
        return Step::Next;
    }
    // The journal entry must be stored before the request goes out. If it cannot be, nothing is
    // sent: the worker waits out the store and returns to the loop with the offer still open.
    try {
        RepostJournal(services_.store).begin(account_.userName, row.gid, run_.day);
    } catch (const StoreError& error) {
        storeError_ = error.what();
        return waitForStore(storeError_) ? Step::Next : Step::Stopped;
    }
    const TimePoint sentAt = services_.clock.now();
    const RepostReply reply = link_.repost(row, action.reason, run_.stop);
    // A repost that succeeded is recorded below even if the stop came during it. Otherwise the
    // failure text decides: with kStoppedDetail the journal entry is taken back, with another one
    // the attempt is recorded as failed.
    if (stopped() && reply.result != RepostResult::RepostSent) {
        if (reply.failure != kStoppedDetail) {
            settle(historyEntry(row, RepostOutcome::Failed, reply.failure)); // its requests went out
            return Step::Stopped;
        }
        try {
            RepostJournal(services_.store).cancel(account_.userName, row.gid, run_.day);
        } catch (const StoreError&) {
            // Left in the journal: the next run counts the offer as reposted rather than risk a
            // second send.
        }
        return Step::Stopped;
    }
    if (reply.result != RepostResult::RepostSent) {
        return afterFailure(action.offer, reply, sentAt);
    }
    day_->reposted(action.offer, sentAt, services_.clock.now());
    row.reposted = true;
    // Unlike the history's figure this keeps fractions and is not held at zero: planned 09:00:00
    // and now 09:00:01.5 gives 1.5.
    const std::chrono::duration<double> late = services_.clock.now() - plannedOf(row);
    // The result can be ignored, since an outcome the store refused stays in unsettled_ and the
    // loop tries it again before the next action.
    settle(historyEntry(row, RepostOutcome::Reposted, HowItWent(action)));
    services_.events.repostSent(row.gid, account_.userName, late.count());
    return stopped() ? Step::Stopped : Step::Next;
}

RepostWorker::Step RepostWorker::afterFailure(std::size_t offer, const RepostReply& reply, TimePoint sentAt) {
    const OfferRecord& row = rows_[offer];
    failures_[offer] = reply.failure;
    services_.events.repostAttemptsFailed(row.gid, account_.userName);
    settle(historyEntry(row, RepostOutcome::Failed, reply.failure));
    if (reply.result == RepostResult::SignInRefused) {
        // Every offer left fails with the sign-in, so the day's record says why.
        services_.events.accountSignedIn(account_.userName, false);
        restForTheDay();
        // This offer has its failed row from above, so it is settled before the leftovers are
        // taken and does not get a second one.
        day_->settle(offer);
        const DayLeftOver left = day_->takeLeftOver();
        for (const auto* numbers : {&left.neverTried, &left.failed}) {
            for (const std::size_t number : *numbers) {
                recordAsync(rows_[number], RepostOutcome::Failed, kSignInRefusedDetail);
            }
        }
        return Step::DayDone;
    }
    // The day keeps the time of the next try itself; the answer is used here only to choose the
    // notice, and the loop goes on in each case.
    const FailureFollowUp next = day_->failed(offer, sentAt, services_.clock.now());
    const FailedOffer failed = failedOffer(row, reply.failure);
    switch (next.kind) {
    case FailureFollowUp::Kind::LaterTry:
        services_.messenger.notify(RetryLaterNotice(failed, HourAndMinute(next.at)));
        break;
    case FailureFollowUp::Kind::WaitForMarketplace:
        services_.messenger.notify(WaitForMarketplaceNotice(failed));
        break;
    case FailureFollowUp::Kind::GivenUp:
        services_.messenger.notify(GaveUpTodayNotice(failed));
        break;
    }
    return Step::Next;
}

// Offers that failed earlier already have a row from each failed send, so they get only a notice.
// With three never tried and one failed, this writes three rows and shows two notices.
void RepostWorker::endDay() {
    const DayLeftOver left = day_->takeLeftOver();
    for (const std::size_t number : left.neverTried) {
        recordAsync(rows_[number], RepostOutcome::Skipped, kDayEndedDetail);
    }
    if (!left.neverTried.empty()) {
        services_.messenger.notify(DayEndedNotice(account_.userName, left.neverTried.size()));
    }
    for (const std::size_t number : left.failed) {
        services_.messenger.notify(GaveUpTodayNotice(failedOffer(rows_[number], failures_[number])));
    }
}

void RepostWorker::followBook() {
    const std::uint64_t revision = services_.book.planRevision();
    if (revision == bookRevision_) {
        return;
    }
    // Noted before the account is read, so a change that lands during the reading shows up as a
    // new revision on the next pass.
    bookRevision_ = revision;
    const std::optional<Account> held = services_.book.account(account_.userName);
    const TimePoint now = services_.clock.now();
    std::vector<bool> listed(rows_.size(), false);
    // An account no longer in the book counts as one without offers, and an offer without a time
    // is left unlisted, so both end in the withdrawal below.
    for (const OfferRecord& offer : held ? held->offers : std::vector<OfferRecord>{}) {
        if (offer.sendTime.empty()) {
            continue;
        }
        const auto found = numbers_.find(offer.gid);
        if (found == numbers_.end()) {
            addRow(offer);
            // Keeps the flags as long as rows_: with three rows, the new offer gets number 3 and
            // its flag lands at index 3.
            listed.push_back(true);
            continue;
        }
        const std::size_t number = found->second;
        listed[number] = true;
        OfferRecord& row = rows_[number];
        if (row.sendTime != offer.sendTime) {
            row.sendTime = offer.sendTime;
            day_->replan(number, plannedOf(row), now);
        }
    }
    for (std::size_t number = 0; number < listed.size(); ++number) {
        if (!listed[number]) {
            day_->withdraw(number); // withdrawn, deleted or its time removed: not sent
        }
    }
}

// Listeners hear of the outcome only once it is stored. On a store error the entry is kept as it
// is, with its original time and lateness.
bool RepostWorker::settle(const HistoryEntry& entry) {
    try {
        services_.book.settleRepost(entry, run_.day);
    } catch (const StoreError& error) {
        storeError_ = error.what();
        unsettled_ = entry;
        return false;
    }
    storeFailing_ = false; // the store takes writes (again)
    services_.events.repostRecorded(entry);
    return true;
}

bool RepostWorker::settlePending() {
    const HistoryEntry entry = *unsettled_;
    // Emptied before the attempt because settle fills it again when the store still fails;
    // clearing it afterwards would lose the outcome.
    unsettled_.reset();
    return settle(entry);
}

// Gives one notice per spell of failure, however many retries it takes; the flag is cleared by the
// next outcome that is stored. False means the run was stopped during the wait.
bool RepostWorker::waitForStore(const std::string& error) {
    if (!storeFailing_) {
        storeFailing_ = true;
        services_.messenger.notify(StoreFailedNotice(account_.userName, error));
    }
    return services_.clock.waitFor(kStoreRetry, run_.stop);
}

bool RepostWorker::repostedElsewhere(OfferRecord& row) {
    try {
        row.reposted = services_.book.takeStoredMark(account_.userName, row.gid, run_.day);
    } catch (const StoreError&) {
        // The store cannot tell: the worker's own record decides, as it did before.
    }
    return row.reposted;
}

void RepostWorker::restForTheDay() {
    run_.signInRests.rest(account_.userName, account_.password, run_.day);
    services_.messenger.notify(RefusedSignInNotice(account_.userName));
}

void RepostWorker::recordRefusedSignIn() {
    // Every offer that waited for today fails with it, so the day's record says why: once, whatever
    // the number of runs that find the account refused.
    recordUnrecorded(RepostOutcome::Failed, kSignInRefusedDetail);
}

void RepostWorker::recordNotSentToday() {
    const std::size_t count = recordUnrecorded(RepostOutcome::Skipped, kDayEndedDetail);
    if (count > 0) {
        services_.messenger.notify(DayEndedNotice(account_.userName, count));
    }
}

std::size_t RepostWorker::recordUnrecorded(RepostOutcome outcome, const std::string& detail) {
    std::vector<OfferRecord> rows;
    std::unordered_set<std::string> recorded;
    try {
        // Rows handed to the history writer may not be in the table yet. Without the flush their
        // offers would look unrecorded and get a second row.
        services_.history.flush();
        rows = OfferTable(services_.store).plannedOffers(account_.userName);
        for (std::string& gid : HistoryTable(services_.store).offersWithRows(run_.day, account_.userName)) {
            recorded.insert(std::move(gid));
        }
    } catch (const StoreError&) {
        return 0;
    }
    std::size_t count = 0;
    // Of five planned offers with one reposted and two others that have rows, two are recorded and
    // counted. A store error above gives 0, so the caller shows no notice.
    for (const OfferRecord& row : rows) {
        if (!row.reposted && !recorded.contains(row.gid)) {
            recordAsync(row, outcome, detail);
            ++count;
        }
    }
    return count;
}

void RepostWorker::recordAsync(const OfferRecord& row, RepostOutcome outcome, const std::string& detail) {
    HistoryEntry entry = historyEntry(row, outcome, detail);
    // Told before the entry is handed over, since the next line moves it away.
    services_.events.repostRecorded(entry);
    services_.history.add(std::move(entry));
}

// The time is that of the record, not of the request. A row written ahead of the planned time,
// such as a sign-in refused at 09:00 for an offer due at 18:00, has a lateness of 0.
HistoryEntry RepostWorker::historyEntry(const OfferRecord& row, RepostOutcome outcome,
                                        const std::string& detail) const {
    const TimePoint now = services_.clock.now();
    return {FormatLocalTimestamp(now),
            account_.userName,
            row.gid,
            row.gname.str(),
            row.sendTime.str(),
            outcome,
            SecondsLate(plannedOf(row), now),
            detail};
}

FailedOffer RepostWorker::failedOffer(const OfferRecord& row, const std::string& failure) const {
    return {OfferName(row.gname.str(), row.gid), account_.userName, failure, run_.pauses.attempts};
}

} // namespace vemto
