/*
 * Connects the parts that work on one database and offers them to a front end: accounts and
 * offers, runs, downloads, the daily refresh, planning and the day's figures. openStore builds the
 * objects that share the store; before it has succeeded they are null, and many methods answer
 * with nothing. startBackgroundWork then starts the date watcher, the daily refresh and the first
 * run. Runs are started through launchStarter, whether a person, the watcher or a refresh with new
 * offers wants one. shutDown stops the threads before it releases what they use.
 */
#include "app/VemtoCore.h"

#include "model/AccountName.h"
#include "model/Settings.h"
#include "run/ClockCorrection.h"
#include "run/PlannedSecond.h"
#include "run/SettleInterruptedSends.h"
#include "run/SkipPassedOffers.h"
#include "schedule/SimpleInterval.h"
#include "store/AccountPlanModes.h"
#include "store/ChatRobotSettings.h"
#include "store/OfferTable.h"
#include "store/RepostDayTable.h"
#include "store/ScheduleSettingsTable.h"
#include "store/UserTable.h"
#include "system/LocalCalendar.h"
#include "web/OfferDownload.h"
#include "web/ServerDate.h"

#include <span>
#include <stdexcept>
#include <system_error>

namespace vemto {

std::string DatabaseMissingMessage() {
    return "当前路径下没有找到 Wsvemto.dll文件，请登陆" + SupportSiteAddress() + "重新下载软件";
}

std::string TimeWindowRowsMessage() {
    return "数据库时间段错误，请与Vemto技术支持联系，网址 " + SupportSiteAddress();
}

VemtoCore::VemtoCore(UiPort& ui, Platform platform, Files files)
    : ui_(ui), noticeRelay_(ui), notices_(noticeRelay_),
      runEvents_(
          ui, [this] { sendDayEndSummary(); }, [this] { noteRunBegan(); }),
      platform_(platform), powerOff_(platform_.clock, platform_.power, notices_, ui),
      files_(std::move(files)), vault_(files_.keyFile), marketplace_(ui),
      serverTimeSource_([this](std::stop_token stop) {
          return ServerTimeFromHttpDate(FetchServerDate(marketplace_.sessionOptions(), stop));
      }) {
    // The options are read, changed and set back, so that only the clock differs from what the
    // client had.
    SessionOptions options = marketplace_.sessionOptions();
    options.clock = &platform_.clock;
    marketplace_.setSessionOptions(options);
}

VemtoCore::~VemtoCore() {
    // After shutDown this runs a second time; run_, watcher_ and dailyRefresh_ are null by then
    // and are passed over.
    stopBackgroundWork();
}

bool VemtoCore::claimDailyWork() {
    return claimDatabase(DatabaseBusyMessage(files_.database));
}

// The message is chosen before the lock is tried: if the lock file itself has a problem, the
// general busy text is shown instead of the one about the held repost day.
bool VemtoCore::claimRepostDay() {
    const std::filesystem::path lockFile = DatabaseLock::lockFileOf(files_.database);
    return claimDatabase(DatabaseLock::lockFileProblem(lockFile) ? DatabaseBusyMessage(files_.database)
                                                                 : std::string(kRepostDayHeldMessage));
}

bool VemtoCore::claimDatabase(const std::string& busyMessage) {
    std::error_code ec;
    // A missing file is no conflict: the claim succeeds without a lock, and loadAtStartup or
    // openStoreOnly tells that the database is not there. With ec passed in, a failing check reads
    // as "not a regular file" instead of throwing.
    if (!std::filesystem::is_regular_file(files_.database, ec)) {
        return true;
    }
    std::optional<DatabaseLock> lock = DatabaseLock::acquire(files_.database);
    if (!lock) {
        ui_.showMessage(busyMessage);
        return false;
    }
    // The lock is kept as a member because it has to last as long as the work on the database;
    // shutDown gives it up.
    databaseLock_.emplace(std::move(*lock));
    return true;
}

VemtoCore::StartupOutcome VemtoCore::loadAtStartup(std::stop_token stop) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(files_.database, ec)) {
        ui_.showMessage(DatabaseMissingMessage());
        return StartupOutcome::DatabaseMissing;
    }
    // One guarded block: a store error ends it with the driver's text, and the start-up goes
    // on with whatever was loaded.
    try {
        // openStore has already shown its message. The result is still Ready, so the caller must
        // not take Ready to mean that a store is open.
        if (!openStore()) {
            return StartupOutcome::Ready;
        }
        // The order matters when one step throws: the steps after it are skipped and their members
        // keep the values they had.
        loadAccounts(stop);
        readTimeWindowText();
        readPublishRules();
        loadOptions(stop);
    } catch (const StoreError& error) {
        ui_.showMessage(DatabaseErrorMessage(error));
    }
    return StartupOutcome::Ready;
}

// Opens the store without loading accounts, windows, rules or options; a caller that needs
// accounts loads them with loadStoredAccounts.
bool VemtoCore::openStoreOnly() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(files_.database, ec)) {
        ui_.showMessage(DatabaseMissingMessage());
        return false;
    }
    return openStore();
}

// Builds the objects over the store in the order they depend on each other: the book and the
// history first, then the run that uses both, then the refresh. They hold references to one
// another and to the store, so none may be replaced on its own.
bool VemtoCore::openStore() {
    try {
        store_ = LocalStore::open(files_.database);
    } catch (const StoreError& error) {
        ui_.showMessage(DatabaseErrorMessage(error));
        return false;
    }
    book_ = std::make_unique<OfferBook>(*store_, ui_);
    history_ = std::make_unique<HistoryWriter>(*store_, notices_);
    run_ = std::make_unique<RepostRun>(RunServices{*book_, *store_, marketplace_, platform_.clock, runEvents_,
                                                   notices_, powerOff_, *history_});
    // Shares the sign-in rests that live inside run_, so run_ may be destroyed only after the
    // daily refresh has stopped.
    offerRefresh_ = std::make_unique<OfferRefresh>(OfferRefresh::Services{
        marketplace_, *book_, *store_, notices_, *history_, platform_.clock, run_->signInRests()});
    // Has a try block of its own, because a failure here leaves an open store that is still
    // usable, and the result stays true.
    try {
        loadCatchUpRules();
    } catch (const StoreError& error) {
        notices_.notify(DatabaseErrorMessage(error)); // the runs catch up at the default pace
    }
    return true;
}

void VemtoCore::loadAccounts(std::stop_token stop) {
    // No account is signed in here: each run's worker signs its account in, waiting for the
    // network as long as it takes, and tells of a refusal without deleting anything.
    const std::vector<StoredUser> users = UserTable(*store_).all(vault_);
    tellSameAccounts(users);
    for (const StoredUser& user : users) {
        if (stop.stop_requested()) {
            return; // the program is ending: a hundred accounts need not be read first
        }
        if (!user.password) {
            // The key to open the stored password is gone: never sign in with a wrong one.
            notices_.notify(PasswordUnavailableMessage(user.userName));
            // The account is left out of the book altogether, so no run and no refresh will find
            // it there.
            continue;
        }
        // A store error here must not hold the start-up (and so the day's run) up on a box.
        book_->load(user.userName, *user.password, notices_);
    }
}

void VemtoCore::tellSameAccounts(const std::vector<StoredUser>& users) {
    std::vector<std::string> names;
    for (const StoredUser& user : users) {
        names.push_back(user.userName);
    }
    // Both stay: which one to keep is the person's choice, and nothing is deleted unasked.
    if (const auto pairs = SameAccountPairs(names); !pairs.empty()) {
        notices_.notify(SameAccountsStoredMessage(pairs));
    }
}

const std::string& VemtoCore::readTimeWindowText() {
    const std::vector<std::string> texts = ScheduleSettingsTable(*store_).timeWindowTexts();
    // Without a row the text read or saved earlier stays in place.
    if (!texts.empty()) {
        timeWindowText_ = texts.back();
    }
    // Several rows are reported but not refused: with "A" and "B" stored, "B" is already in use
    // when the message appears.
    if (texts.size() >= 2) {
        ui_.showMessage(TimeWindowRowsMessage());
    }
    return timeWindowText_;
}

const PublishRules& VemtoCore::readPublishRules() {
    publishRules_ = ScheduleSettingsTable(*store_).publishRules();
    return publishRules_;
}

// The member changes even without an open store, so the text holds for this session. An exception
// from the store reaches the caller with the member already changed.
void VemtoCore::saveTimeWindowText(const std::string& text) {
    timeWindowText_ = text;
    if (store_) {
        ScheduleSettingsTable(*store_).saveTimeWindowText(text);
    }
}

void VemtoCore::savePublishRules(const PublishRules& rules) {
    publishRules_ = rules;
    if (store_) {
        ScheduleSettingsTable(*store_).savePublishRules(rules);
    }
}

void VemtoCore::loadOptions(std::stop_token stop) {
    options_ = LoadSystemOptions(*store_);
    // The clock is corrected only when the option is 1 and a time source is set. A server time too
    // far from the local one brings a notice; other results pass silently.
    if (options_.settime == 1 && serverTimeSource_) {
        if (CorrectClock(serverTimeSource_(stop), platform_.clock, platform_.clockSetter) ==
            ClockCorrection::TooFarOff) {
            notices_.notify(kClockTooFarOffNotice);
        }
    }
    if (options_.shutdown == 1) {
        run_->setShutdownAfterRun(true);
    }
}

// Starts what runs by itself, in an order that counts: interrupted sends are settled before any
// run, the robots are in place before the watcher can have something to tell, and the watcher
// exists before the refresh and the starter, which wait for its first pass. Returns true only when
// no account is loaded and the person agreed to add one.
bool VemtoCore::startBackgroundWork(MissedRefresh missedRefresh) {
    // From here on shutDown saves the options the person chose, and saveDailyRefreshSetting may
    // start the refresh.
    ready_ = true;
    if (store_) {
        try {
            // What a program that ended mid-send left: before any run, so none sends it again.
            SettleInterruptedSends(*book_, *store_, platform_.clock.now());
        } catch (const StoreError& error) {
            notices_.notify(DatabaseErrorMessage(error));
        }
        startRobotNotices();
        watcher_ = std::make_unique<DailyResetWatcher>(
            DailyResetWatcher::Services{*store_, *book_, platform_.clock, ui_, notices_},
            // The day's run is started as "执行" starts one, so the watcher goes straight back to
            // watching the date while the workers are started. It reads the accounts first: another
            // program may have added, deleted or changed one since.
            [this](std::stop_token) {
                stoppedByPerson_ = false; // a new day's run starts by itself
                launchStarter(false, true);
            });
        try {
            watcher_->start();
        } catch (const std::system_error&) {
            // launchStarter and the daily refresh test watcher_ before waiting for its first pass.
            // Without the reset they would wait on a watcher whose thread never started.
            watcher_.reset();
            ui_.showMessage(kWatcherFailedMessage);
        }
        try {
            if (LoadDailyRefreshSetting(*store_).on) {
                startDailyRefresh(missedRefresh == MissedRefresh::RefreshAtStart);
            }
        } catch (const StoreError& error) {
            notices_.notify(DatabaseErrorMessage(error));
        }
    }
    if (accountCount() > 0) {
        // The first run waits for the watcher's first pass; it need not read the accounts again,
        // as they have just been loaded.
        launchStarter(true);
        return false;
    }
    return ui_.askOkCancel("当前没有用户，请添加用户", "提示");
}

namespace {

// The local "%Y-%m-%d %H:%M:%S" of now; nothing at the daily reset's second, when the day that
// begins has nothing passed yet.
std::optional<std::string> StampWithinItsRepostDay(TimePoint now) {
    std::string stamp = FormatLocalTimestamp(now);
    // RepostDayOf gives a date as text. When the stamp does not begin with it, this second's
    // calendar date and its repost day differ.
    if (!stamp.starts_with(RepostDayOf(now))) {
        return std::nullopt;
    }
    return stamp;
}

} // namespace

// Starts the day's run, on request leaving out the offers whose time has already passed. Without
// an open store, or at the second where no stamp is given, SkipToday has no effect and the run
// simply starts. False means that the skip could not be stored and no run was started.
bool VemtoCore::startRun(PassedTimes passed) {
    const std::optional<std::string> stamp = StampWithinItsRepostDay(platform_.clock.now());
    if (passed == PassedTimes::SkipToday && run_ && stamp) {
        // A stamp "2024-05-06 14:30:00" splits into the day "2024-05-06" and, from position 11,
        // the time "14:30:00".
        const SkippedCatchUp skipped{stamp->substr(0, 10), PlannedSecondOfDay(stamp->substr(11))};
        try {
            SaveSkippedCatchUp(*store_, skipped);
            SkipPassedOffers(*book_, *store_, *stamp);
        } catch (const StoreError& error) {
            ui_.showMessage(DatabaseErrorMessage(error));
            return false;
        }
        // The rules are read, changed and set back as a whole, so the pace stays as it was.
        CatchUpRules rules = run_->catchUpRules();
        rules.skipped = skipped;
        run_->setCatchUpRules(rules);
    }
    // Lets refreshPassEnded start runs again after an earlier stop by the person.
    stoppedByPerson_ = false;
    launchStarter(false);
    return true;
}

std::size_t VemtoCore::passedPlannedOffers() {
    if (!book_) {
        return 0;
    }
    const std::optional<std::string> now = StampWithinItsRepostDay(platform_.clock.now());
    if (!now) {
        return 0;
    }
    // The reading is a temporary that lasts until the whole statement is done, so the accounts
    // stay readable while SummarizeDay works.
    return SummarizeDay(book_->read().accounts(), {}, now->substr(11), marksAreOfToday(), skippedBefore(*now))
        .total.passed;
}

CatchUpForecast VemtoCore::catchUpForecast() {
    CatchUpForecast forecast;
    forecast.passed = passedPlannedOffers();
    if (forecast.passed == 0 || !run_) {
        return forecast;
    }
    const CatchUpForecast played =
        ForecastCatchUp(book_->read().accounts(), platform_.clock.now(), run_->catchUpRules().pace);
    // ForecastCatchUp is not told of a skipped time, and the clock has moved on since the count.
    // The cap keeps the two figures consistent: 15 played against 12 passed gives 12.
    forecast.fitToday = std::min(played.fitToday, forecast.passed);
    return forecast;
}

// Needs an open store, as do the other methods here that use store_ without testing it.
CatchUpSetting VemtoCore::catchUpSetting() {
    return LoadCatchUpSetting(*store_);
}

bool VemtoCore::saveCatchUpSetting(const CatchUpSetting& setting) {
    try {
        SaveCatchUpSetting(*store_, setting);
    } catch (const StoreError& error) {
        ui_.showMessage(DatabaseErrorMessage(error));
        return false;
    }
    // A pace set through useCatchUpPace goes before the stored one. The new setting is saved all
    // the same, but does not change the current run.
    if (!catchUpPaceOfThisProgram_) {
        setRunPace(setting.paceSeconds);
    }
    return true;
}

// May be called before the store is open: setRunPace then does nothing, and loadCatchUpRules picks
// the value up when openStore builds the run.
void VemtoCore::useCatchUpPace(int seconds) {
    catchUpPaceOfThisProgram_ = seconds;
    setRunPace(seconds);
}

void VemtoCore::setRunPace(int seconds) {
    if (run_) {
        CatchUpRules rules = run_->catchUpRules();
        rules.pace = std::chrono::seconds(seconds);
        run_->setCatchUpRules(rules);
    }
}

void VemtoCore::loadCatchUpRules() {
    CatchUpRules rules;
    // The argument of value_or is evaluated in either case, so the stored setting is read even
    // when this program has a pace of its own.
    rules.pace =
        std::chrono::seconds(catchUpPaceOfThisProgram_.value_or(LoadCatchUpSetting(*store_).paceSeconds));
    rules.skipped = LoadSkippedCatchUp(*store_);
    run_->setCatchUpRules(rules);
}

// The time up to which today's offers were skipped, or an empty text. A skip stored on an earlier
// day does not count: with now on "2024-05-06" and a skip of "2024-05-05" the result is empty.
std::string VemtoCore::skippedBefore(const std::string& now) const {
    if (!run_) {
        return {};
    }
    const std::optional<SkippedCatchUp> skipped = run_->catchUpRules().skipped;
    if (!skipped || !now.starts_with(skipped->day)) {
        return {};
    }
    return skipped->timeText();
}

bool VemtoCore::marksAreOfToday() {
    // Without a store there is no stored date to compare with, and the marks are taken as today's.
    if (!store_) {
        return true;
    }
    // Marks stay as an earlier day left them until something looks at the date.
    // Nor are those of a later date, which a clock that was ahead once left.
    const TimePoint moment = platform_.clock.now();
    return RepostDayTable(*store_).marksAreOf(FormatLocalTimestamp(moment),
                                              FormatLocalTimestamp(moment + std::chrono::seconds(1)));
}

void VemtoCore::launchStarter(bool waitForFirstReset, bool followStoredAccounts) {
    if (!run_) {
        return;
    }
    // The starter counts toward the run from now on, so nobody takes the run for over (or
    // moves a test's clock past it) while it waits for the watcher's first look. An earlier
    // starter has been stopped by StopRun or is about to finish: it is stopped and joined first.
    ++startersPending_;
    // Starting the thread can throw; the catch below then takes the count back, or the run would
    // look pending for good.
    try {
        starter_.restart([this, waitForFirstReset, followStoredAccounts](std::stop_token stop) {
            // The pending count is given back once: by StartRun through countedByTheRun, or at the
            // end when the starter was stopped or StartRun returned without calling it. No path
            // may leave both out.
            bool counted = false;
            const auto countedByTheRun = [&] {
                counted = true;
                --startersPending_;
            };
            if (waitForFirstReset && watcher_) {
                // The run reads its rows only after the first look at the date has cleared the
                // marks of a past day.
                watcher_->waitForFirstPass(stop);
            }
            // Comes after the wait and before the run, so that the run begins with the accounts as
            // they are stored now.
            if (followStoredAccounts && !stop.stop_requested()) {
                readAccountsAgain();
            }
            if (!stop.stop_requested()) {
                run_->StartRun(stop, countedByTheRun);
            }
            if (!counted) {
                --startersPending_;
            }
        });
    } catch (...) {
        --startersPending_;
        throw;
    }
}

void VemtoCore::readAccountsAgain() {
    try {
        book_->followStoredAccounts(vault_, notices_);
    } catch (const StoreError& error) {
        notices_.notify(DatabaseErrorMessage(error)); // the run goes on with the accounts it has
    }
}

void VemtoCore::stopRun() {
    // Set before the run is stopped: a refresh pass that ends in the meantime then sees it and
    // starts no new run.
    stoppedByPerson_ = true;
    if (run_) {
        run_->StopRun();
    }
    // Comes after StopRun, because a run that is just finishing may still ask for the power-off.
    // Cancelling first would let that countdown go on.
    powerOff_.cancel();
}

void VemtoCore::waitForPowerOff(std::stop_token stop) {
    // StopRun returns once the end of a run under way has been dealt with, its power-off request
    // among it: the countdown has begun by then, or there is none.
    if (run_) {
        run_->StopRun();
    }
    powerOff_.waitForEnd(std::move(stop));
}

bool VemtoCore::isRunning() const {
    return run_ && run_->isRunning();
}

// Returns the account's position once the download has started, and nothing when the account is
// unknown or the job did not start. events is kept by reference and must live until its finished
// call.
std::optional<std::size_t> VemtoCore::startDownload(const std::string& userName, DownloadEvents& events,
                                                    EmptyListing emptyListing) {
    const std::optional<std::size_t> position = findAccount(userName);
    if (!position) {
        return std::nullopt;
    }
    // Shared by the work and the finishing step, which are separate callbacks. It begins as
    // Stopped, so that is what gets reported if the work ends without setting a result.
    auto outcome = std::make_shared<DownloadOutcome>(DownloadOutcome::Stopped);
    const bool started = startJob(
        download_,
        [this, userName, &events, outcome, emptyListing](std::stop_token stop) {
            *outcome = OfferDownload(marketplace_, *book_, events).run(userName, stop, emptyListing);
        },
        [&events, outcome] { events.finished(*outcome); });
    return started ? position : std::nullopt;
}

void VemtoCore::waitForDownload(std::stop_token stop) {
    download_.wait(std::move(stop));
}

bool VemtoCore::startImmediateRepost(std::vector<SelectedOffer> selection, ImmediateRepostEvents& events) {
    if (!book_) {
        return false;
    }
    // The user acts for these accounts: a sign-in refused earlier today may be tried again.
    for (const SelectedOffer& offer : selection) {
        if (run_) {
            run_->signInRests().lift(offer.userName);
        }
    }
    // The selection moves into the job only now, after the loop above has read the names. events
    // is held by reference, as in startDownload.
    return startJob(
        immediateRepost_,
        [this, selection = std::move(selection), &events](std::stop_token stop) {
            ImmediateRepost({*book_, marketplace_, platform_.clock, ui_, ui_, *history_}, events)
                .run(selection, stop);
        },
        [this] { ui_.immediateRepostFinished(); });
}

void VemtoCore::waitForImmediateRepost(std::stop_token stop) {
    immediateRepost_.wait(std::move(stop));
}

// Shows a message only when the thread cannot be created. A false from start itself is passed on
// silently, and telling the person is left to the caller.
bool VemtoCore::startJob(BackgroundJob& job, BackgroundJob::Work work, std::function<void()> finished) {
    try {
        return job.start(std::move(work), std::move(finished));
    } catch (const std::system_error&) {
        ui_.showMessage("创建线程失败");
        return false;
    }
}

// Stops everything that runs by itself. Those that can start a run, the watcher and the daily
// refresh, are stopped before the starter, or they could start it again behind this method's back.
// The database objects other than run_ stay, so the store can still be written afterwards.
void VemtoCore::stopBackgroundWork() {
    if (run_) {
        run_->StopRun();
    }
    powerOff_.cancel(); // the program ends: nothing powers the computer off behind its back
    if (watcher_) {
        watcher_->stop(); // first: it starts the day's runs
    }
    if (dailyRefresh_) {
        dailyRefresh_->stop(); // it starts runs too
        dailyRefresh_.reset();
    }
    // The watcher and the refresh no longer call launchStarter at this point, so a starter stopped
    // here is not restarted by them.
    for (BackgroundJob* job : {&starter_, &immediateRepost_, &download_}) {
        job->stop();
    }
    run_.reset(); // joins the stopped workers
}

void VemtoCore::shutDown(const SystemOptions& chosen) {
    stopBackgroundWork();
    // The relay holds a plain pointer, so it must let go of the robots before they are destroyed.
    noticeRelay_.useRobots(nullptr);
    robotNotices_.reset();
    // Kept until now because the starter and the refresh may ask it for its first pass while they
    // are being stopped.
    watcher_.reset();
    book_.reset(); // a million offers need not outlive the program's work
    // If startBackgroundWork was never called, the options passed in are not written over the
    // stored ones.
    if (ready_ && store_) {
        saveOptions(chosen, platform_.autorun, files_.program);
    }
    // Needs the store for its last entries, so it goes first; the lock goes after the store, when
    // this program no longer uses the database.
    history_.reset(); // writes what is pending
    store_.reset();
    databaseLock_.reset();
    ready_ = false;
}

SystemOptions VemtoCore::storedOptions() {
    return LoadSystemOptions(*store_);
}

bool VemtoCore::saveOptions(const SystemOptions& chosen, AutorunEntry& logOnEntry,
                            const std::filesystem::path& program) {
    try {
        SaveSystemOptions(*store_, chosen);
    } catch (const StoreError& error) {
        ui_.showMessage(error.what()); // the log-on entry is then left as it is
        return false;
    }
    // Only the value 1 writes the entry; any other removes it. If this step fails the method
    // returns false, although the options themselves are stored.
    const bool written = chosen.autorun == 1 ? logOnEntry.write(program) : logOnEntry.remove();
    if (!written) {
        ui_.showMessage(kAutorunFailedMessage);
    }
    return written;
}

// Loads the stored accounts without the notices of a start-up, either all of them or the one
// named; a name that is not stored loads nothing.
void VemtoCore::loadStoredAccounts(const std::optional<std::string>& userName) {
    for (const StoredUser& user : UserTable(*store_).all(vault_)) {
        if (userName && user.userName != *userName) {
            continue;
        }
        // An account whose password cannot be opened is loaded with an empty one, where
        // loadAccounts leaves it out. Its offers can then be used, and signIn recognises the empty
        // password.
        book_->load(user.userName, user.password.value_or(""), ui_);
    }
}

void VemtoCore::clearMarksOfAnEarlierDay() {
    book_->clearMarksOnANewDay(platform_.clock.now());
}

AccountParts VemtoCore::accountParts() {
    // Put together anew for each call, so the two pointers match what is open at that moment; they
    // are null without a store.
    return AccountParts{ui_, marketplace_, vault_, book_.get(), store_.get()};
}

bool VemtoCore::addAccount(const std::string& userName, const std::string& password, std::stop_token stop) {
    return AddAccount(accountParts(), userName, password, std::move(stop));
}

bool VemtoCore::changePassword(const std::string& userName, const std::string& password,
                               std::stop_token stop) {
    return ChangePassword(accountParts(), userName, password, std::move(stop));
}

bool VemtoCore::deleteAccount(const std::string& userName) {
    return DeleteAccount(accountParts(), userName);
}

bool VemtoCore::clearAccountOffers(const std::string& userName) {
    return ClearAccountOffers(accountParts(), userName);
}

std::vector<std::string> VemtoCore::storedUserNames() {
    // Reads the table, not the book, so accounts that loadAccounts left out are listed too.
    return UserTable(*store_).names();
}

// Has three kinds of answer: an account that is not loaded counts as Rejected without a request,
// an unusable password gives nothing after a message, and otherwise the marketplace decides.
std::optional<SignInResult> VemtoCore::signIn(const std::string& userName, std::stop_token stop) {
    const std::optional<std::string> password = book_ ? book_->password(userName) : std::nullopt;
    if (!password) {
        return SignInResult::Rejected;
    }
    if (password->empty()) {
        ui_.showMessage(PasswordUnavailableMessage(userName));
        return std::nullopt;
    }
    return marketplace_.signIn(userName, *password, std::move(stop));
}

std::size_t VemtoCore::accountCount() const {
    return book_ ? book_->accountCount() : 0;
}

Account VemtoCore::accountAt(std::size_t position) const {
    if (!book_) {
        // There is no position that could be valid here, so this throws, while the neighbouring
        // methods answer with an empty result.
        throw std::out_of_range("no account is loaded");
    }
    return book_->accountAt(position);
}

std::optional<std::size_t> VemtoCore::findAccount(std::string_view userName) const {
    return book_ ? book_->findAccount(userName) : std::nullopt;
}

std::vector<std::string> VemtoCore::accountNames() const {
    return book_ ? book_->accountNames() : std::vector<std::string>{};
}

std::optional<Account> VemtoCore::loadedAccount(const std::string& userName) const {
    return book_ ? book_->account(userName) : std::nullopt;
}

std::vector<OfferRecord> VemtoCore::everyOffer() const {
    return book_ ? book_->everyOffer() : std::vector<OfferRecord>{};
}

void VemtoCore::forEachLoadedOffer(const std::function<void(const OfferRecord&)>& each) const {
    if (!book_) {
        return;
    }
    // The reading is held for the whole loop. The references passed to each point into it, so a
    // caller that needs an offer later has to copy it.
    const OfferBook::Reading reading = book_->read();
    for (const Account& account : reading.accounts()) {
        for (const OfferRecord& offer : account.offers) {
            each(offer);
        }
    }
}

std::string VemtoCore::today() const {
    // The first ten characters of "2024-05-06 14:30:00" are the date; timeOfDay takes the rest
    // from position 11, past the space.
    return FormatLocalTimestamp(platform_.clock.now()).substr(0, 10);
}

std::string VemtoCore::timeOfDay() const {
    return FormatLocalTimestamp(platform_.clock.now()).substr(11);
}

// Combines the loaded offers with the day's history. The date and the time of day are cut from one
// reading of the clock, so they cannot fall on two sides of midnight. Without a store only the
// loaded offers count, and without a book only the history does.
DayStatus VemtoCore::dayStatus() {
    const std::string now = FormatLocalTimestamp(platform_.clock.now());
    const std::string date = now.substr(0, 10);
    DayAttempts attempts;
    std::vector<HistoryEntry> failuresOfThisRun;
    bool marksOfToday = true;
    if (store_) {
        // Entries may still be waiting in the writer; without the flush the newest results would
        // be absent from the figures.
        history_->flush();
        HistoryTable history(*store_);
        for (auto& offer : history.failedOffers(date)) {
            attempts.failed.insert(std::move(offer));
        }
        for (auto& offer : history.repostedOffers(date)) {
            attempts.reposted.insert(std::move(offer));
        }
        // A failure before this program's current run (an earlier run, before a restart) is history.
        if (const std::optional<std::string> since = runBeganAt()) {
            constexpr int kFailuresLookedAt = 100;
            // At most 100 failures are looked at. If all of those offers went through later, no
            // last failure is shown.
            failuresOfThisRun = history.failuresSince(date, *since, kFailuresLookedAt);
        }
        marksOfToday = marksAreOfToday();
    }
    DayStatus status = book_ ? SummarizeDay(book_->read().accounts(), attempts, now.substr(11), marksOfToday,
                                            skippedBefore(now))
                             : SummarizeDay({}, attempts, now.substr(11), marksOfToday);
    for (HistoryEntry& failure : failuresOfThisRun) {
        // Once its offer has gone through, a failure is no longer where the day stands.
        if (!attempts.reposted.contains({failure.userName, failure.gid})) {
            status.lastFailure = std::move(failure);
            // The first failure that still stands is taken, in the order failuresSince returns
            // them.
            break;
        }
    }
    return status;
}

std::optional<std::string> VemtoCore::runBeganAt() const {
    // The value is written on another thread through noteRunBegan, so a copy is returned under the
    // lock. It is empty until the first run has begun.
    std::lock_guard lock(runBeganMutex_);
    return runBeganAt_;
}

void VemtoCore::noteRunBegan() {
    // Done before the lock is taken, because cancel waits for the countdown's thread to finish.
    powerOff_.cancel(); // the new run has work to do
    std::lock_guard lock(runBeganMutex_);
    runBeganAt_ = FormatLocalTimestamp(platform_.clock.now());
}

DayRecord VemtoCore::dayRecord(const std::string& date) {
    DayRecord record;
    record.date = date;
    record.attempts = history(date);
    // The loaded offers describe the present only, so any other day is worked out from its history
    // alone.
    if (date != today()) {
        record.hours = CountByHour(record.attempts);
        record.accounts = SummarizeHistory(record.attempts);
        return record;
    }
    // Today's hours also take in the loaded offers, and marksAreOfToday tells whether their marks
    // may be counted. Without a book an empty span stands in.
    record.hours = CountByHour(record.attempts, book_ ? book_->read().accounts() : std::span<const Account>(),
                               marksAreOfToday());
    record.accounts = dayStatus().accounts;
    return record;
}

std::vector<HistoryEntry> VemtoCore::history(const std::string& date,
                                             const std::optional<std::string>& userName) {
    if (!store_) {
        return {};
    }
    // Written out first, so that the table read next holds the entries still pending.
    history_->flush();
    if (userName) {
        return HistoryTable(*store_).day(date, std::string_view(*userName));
    }
    return HistoryTable(*store_).day(date);
}

std::vector<OfferRecord> VemtoCore::findOffers(const OfferFilter& filter) const {
    return book_ ? book_->find(filter) : std::vector<OfferRecord>{};
}

std::vector<OfferRecord> VemtoCore::categoryOffers(const std::string& category,
                                                   const std::optional<std::string>& userName) const {
    return book_ ? book_->categoryOffers(category, userName) : std::vector<OfferRecord>{};
}

// Reads from the store, not from the loaded accounts, and hands over one offer at a time, so a
// large result need not be held in memory. The callback may move the record away.
void VemtoCore::forEachFoundOffer(const OfferFilter& filter, const std::function<void(OfferRecord&&)>& each) {
    if (store_) {
        OfferTable(*store_).forEachFound(filter, each);
    }
}

void VemtoCore::forEachFoundOfferText(const OfferFilter& filter,
                                      const std::function<void(const OfferText&)>& each) {
    if (store_) {
        OfferTable(*store_).forEachFoundText(filter, each);
    }
}

std::size_t VemtoCore::foundOfferCount(const OfferFilter& filter) {
    return store_ ? OfferTable(*store_).foundCount(filter) : 0;
}

std::int64_t VemtoCore::forEachFoundOfferRow(const OfferFilter& filter,
                                             const std::function<void(const OfferRow&)>& each) {
    // Without a store the result is 0 and the callback is not called.
    return store_ ? OfferTable(*store_).forEachFoundRow(filter, each) : 0;
}

void VemtoCore::forEachFoundOfferAmong(const OfferFilter& filter, const Plan& plan, const StoredRows& rows,
                                       const std::function<void(const OfferText&)>& each) {
    if (store_) {
        OfferTable(*store_).forEachFoundAmong(filter, plan, rows, each);
    }
}

// Plans the offers in scope, whose times are filled in where they stand, and stores them by their
// rows. A request for every account is refused here; plan handles that one.
bool VemtoCore::planRows(const ScheduleRequest& request, Plan& scope, const StoredRows& rows) {
    // PlaceInOrder changes scope, so it is tested last: without a book, or for a request that
    // covers every account, scope is left untouched.
    if (!book_ || request.plansEveryAccount() ||
        !PlaceInOrder(scope, request.mode, request.windowText, request.rules)) {
        return false;
    }
    book_->applyPlanToRows(scope, rows);
    rememberPlanMode(scope, AppliedPlanMode::of(request.mode, request.byCategory));
    return true;
}

bool VemtoCore::planIntervalOfRows(Plan& scope, const StoredRows& rows, std::string_view pickerText,
                                   int intervalSeconds) {
    // Tested before the times are placed, so a refused call leaves scope as it was.
    if (scope.empty() || !book_) {
        return false;
    }
    PlaceAtInterval(scope, pickerText, intervalSeconds);
    book_->applyPlanToRows(scope, rows);
    rememberPlanMode(scope, AppliedPlanMode::interval(intervalSeconds));
    return true;
}

Plan VemtoCore::plan(const ScheduleRequest& request, const std::vector<OfferRef>& scope) {
    if (!book_) {
        return {};
    }
    // The reading ends with this statement. It has to be over before applyPlan changes the same
    // accounts.
    std::optional<Plan> computed = ComputePlan(request, scope, book_->read().accounts());
    if (!computed) {
        return {};
    }
    applyPlan(*computed, request.plansEveryAccount());
    rememberPlanMode(*computed, AppliedPlanMode::of(request.mode, request.byCategory));
    // Without the move the plan inside the optional would be copied, since the returned expression
    // is not the local variable itself.
    return std::move(*computed);
}

Plan VemtoCore::planInterval(const std::vector<OfferRef>& scope, std::string_view pickerText,
                             int intervalSeconds) {
    Plan computed = PlanSimpleInterval(scope, pickerText, intervalSeconds);
    // An empty plan is neither applied nor remembered as the accounts' mode.
    if (computed.empty() || !book_) {
        return {};
    }
    applyPlan(computed, false);
    rememberPlanMode(computed, AppliedPlanMode::interval(intervalSeconds));
    return computed;
}

void VemtoCore::rememberPlanMode(const Plan& plan, const AppliedPlanMode& mode) {
    std::set<std::string> accounts;
    const std::string* last = nullptr; // a plan lists an account's offers together
    for (const PlannedTime& planned : plan) {
        // Saves a set lookup for each offer that follows one of the same account. The set still
        // drops repeats that are not neighbours: A, A, B, A inserts three times and keeps A and B.
        if (!last || *last != planned.userName) {
            last = &planned.userName;
            accounts.insert(planned.userName);
        }
    }
    try {
        SaveAccountPlanMode(*store_, accounts, AppliedPlanModeText(mode));
    } catch (const StoreError& error) {
        // The plan itself is stored: only a later refresh's new offers stay unplanned.
        ui_.showMessage(DatabaseErrorMessage(error));
    }
}

void VemtoCore::applyPlan(const Plan& plan, bool relistEveryOffer) {
    book_->applyPlan(plan, relistEveryOffer);
}

DailyRefreshSetting VemtoCore::dailyRefreshSetting() {
    return store_ ? LoadDailyRefreshSetting(*store_) : DailyRefreshSetting{};
}

bool VemtoCore::saveDailyRefreshSetting(const DailyRefreshSetting& setting) {
    if (!store_) {
        return false;
    }
    try {
        SaveDailyRefreshSetting(*store_, setting);
    } catch (const StoreError& error) {
        ui_.showMessage(DatabaseErrorMessage(error));
        return false;
    }
    // Switching the setting on starts the refresh only while the background work is going.
    // Switching it off stops nothing here: a refresh already started has a callback that reads the
    // stored setting.
    if (setting.on && ready_ && watcher_) {
        startDailyRefresh(false);
    }
    return true;
}

void VemtoCore::startDailyRefresh(bool atProgramStart) {
    // One refresh at most; the setting may be saved as on several times.
    if (dailyRefresh_) {
        return;
    }
    // The callbacks capture this and use the store, the book, the history and the watcher. That is
    // why stopBackgroundWork ends the refresh before shutDown releases any of them.
    DailyRefresh::Work work{[this] { return LoadDailyRefreshSetting(*store_); },
                            [this] { return book_->accountNames(); },
                            [this](const std::string& userName, bool laterTry, std::stop_token stop) {
                                return offerRefresh_->refresh(userName, laterTry, stop);
                            },
                            [this] { refreshPassEnded(); },
                            [this](std::stop_token stop) {
                                // Waits until the watcher has looked at the date once; without a
                                // watcher there is nothing to wait for.
                                if (watcher_) {
                                    watcher_->waitForFirstPass(stop);
                                }
                            },
                            [this](TimePoint now) {
                                // A refresh recorded a moment ago may still be pending in the
                                // writer, and its account would be missing from the answer.
                                history_->flush();
                                return HistoryTable(*store_).refreshedOn(
                                    FormatLocalTimestamp(now).substr(0, 10));
                            }};
    auto refresh =
        std::make_unique<DailyRefresh>(platform_.clock, std::move(work), RunPauses().signInRetries);
    try {
        refresh->start(atProgramStart);
    } catch (const std::system_error&) {
        notices_.notify("创建线程失败");
        return;
    }
    // Assigned only after a successful start, so that a failed one leaves the pointer null and a
    // later call can try again.
    dailyRefresh_ = std::move(refresh);
}

void VemtoCore::refreshPassEnded() {
    // Taking the counts also clears them, so the next pass starts from zero.
    const OfferRefresh::Counts counts = offerRefresh_->takeCounts();
    // A pass in which no account was refreshed to the end says nothing.
    if (counts.refreshed == 0) {
        return;
    }
    notices_.notify("每日自动更新商品信息：" + RefreshCountsText(counts.added, counts.removed, counts.held));
    // New offers whose time has passed are caught up by a new run, unless the person stopped
    // the day's run: unattended work never undoes that.
    if (counts.added > 0 && !stoppedByPerson_) {
        launchStarter(false);
    }
}

void VemtoCore::startRobotNotices() {
    SessionOptions options = marketplace_.sessionOptions();
    robotNotices_ = std::make_unique<ChatRobotNotices>(platform_.clock, options);
    try {
        robotNotices_->setRobots(LoadChatRobots(*store_, vault_));
    } catch (const StoreError& error) {
        notices_.notify(DatabaseErrorMessage(error));
    }
    // Connected after the loading, so the notice of a failed load goes to the front end only. The
    // robots are connected even then, and saveChatRobots can still give them their settings.
    noticeRelay_.useRobots(robotNotices_.get());
}

void VemtoCore::sendDayEndSummary() {
    ChatRobotNotices* robots = noticeRelay_.robots();
    // Tested before dayStatus, which writes out the history and reads the day's figures, so that
    // work is spared when nobody receives the summary.
    if (!robots || !robots->inUse()) {
        return;
    }
    try {
        // Sent to the robots directly and not through the relay, so the front end does not get
        // this text as a notice.
        robots->notify(DayEndSummaryText(dayStatus()));
    } catch (const StoreError&) {
        // the day's figures cannot be read: the notices already told what went wrong
    }
}

ChatRobots VemtoCore::chatRobots() {
    return LoadChatRobots(*store_, vault_);
}

bool VemtoCore::saveChatRobots(const ChatRobots& robots) {
    // The settings are checked before anything is stored, and the live robots are changed only
    // after the save, so a refused or failed save leaves both as they were.
    if (const auto problem = ChatRobotsProblem(robots)) {
        ui_.showMessage(*problem);
        return false;
    }
    try {
        SaveChatRobots(*store_, vault_, robots);
    } catch (const std::exception& error) { // StoreError, or a key file that cannot be made
        ui_.showMessage(error.what());
        return false;
    }
    if (ChatRobotNotices* live = noticeRelay_.robots()) {
        live->setRobots(robots);
    }
    return true;
}

RobotSendReport VemtoCore::sendRobotTestMessage(std::stop_token stop) {
    // Uses the stored robots, so settings must be saved before they can be tested. It sends by
    // itself and does not go through robotNotices_, which need not exist.
    return SendToChatRobots(chatRobots(), kRobotTestMessage, marketplace_.sessionOptions(),
                            platform_.clock.now(), std::move(stop));
}

} // namespace vemto
