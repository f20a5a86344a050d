#pragma once

#include "app/AccountActions.h"
#include "app/BackgroundJob.h"
#include "app/ChatRobotNotices.h"
#include "app/DailyRefresh.h"
#include "app/DayEndRelay.h"
#include "app/DayStatus.h"
#include "app/HourlyCounts.h"
#include "app/NoticeRelay.h"
#include "app/OfferRefresh.h"
#include "app/Platform.h"
#include "app/PowerOffCountdown.h"
#include "app/UiPort.h"
#include "model/OfferFilter.h"
#include "run/CatchUpForecast.h"
#include "run/DailyResetWatcher.h"
#include "run/ImmediateRepost.h"
#include "run/RepostRun.h"
#include "schedule/AppliedPlanMode.h"
#include "schedule/SchedulePlan.h"
#include "store/CatchUpSetting.h"
#include "store/DailyRefreshSetting.h"
#include "store/LocalStore.h"
#include "store/OfferBook.h"
#include "store/PasswordVault.h"
#include "store/SystemOptions.h"
#include "store/UserTable.h"
#include "system/DatabaseLock.h"
#include "web/MarketplaceClient.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// The program without its front end: the accounts with their offers, the store, the marketplace
// client, the scheduling settings, the options, the repost run and the daily reset, kept to
// itself. The window and the command line use what it offers, the same way: claimDailyWork() and
// loadAtStartup(), then startBackgroundWork(), and shutDown() at the end.
class VemtoCore {
public:
    struct Files {
        std::filesystem::path database; // Wsvemto.dll beside the program
        std::filesystem::path program;  // the program file, for the log-on entry
        std::filesystem::path keyFile;  // the password key file
    };
    // The server's time; nothing when unknown. By default the Date of the marketplace's answer
    // to a request of its home page, cut short (nothing) by the stop of the start-up.
    using ServerTimeSource = std::function<std::optional<TimePoint>(std::stop_token)>;

    enum class StartupOutcome {
        Ready,           // go on with the view and startBackgroundWork()
        DatabaseMissing, // the message has been shown; the program ends
    };

    VemtoCore(UiPort& ui, Platform platform, Files files);
    ~VemtoCore();

    VemtoCore(const VemtoCore&) = delete;
    VemtoCore& operator=(const VemtoCore&) = delete;

    // --- Start-up and exit

    // Takes the database for the daily work of this program (the window or "vemto-cli run"):
    // two programs doing it on one database would repost every offer twice. False when another
    // program holds it (the message has been shown); true when the database is missing, which the
    // start-up reports itself. Held until shutDown().
    bool claimDailyWork();
    // The same lock for a repost the person asks for from another program ("vemto-cli repost"):
    // one send per offer and day, so while a program doing the daily work holds the day, the
    // repost is refused with kRepostDayHeldMessage (that program reposts at once itself).
    bool claimRepostDay();
    // Opens the store and loads the stored accounts with their offers (without signing them in:
    // each run signs its accounts in), the time windows, the publish rules and the options, and
    // corrects the clock when asked.
    StartupOutcome loadAtStartup(std::stop_token stop = {});
    // Opens the store alone: no account is signed in or loaded and no setting is read. For the
    // command line's commands that work on the stored data. False when the database is missing
    // or cannot be opened (the message has been shown).
    bool openStoreOnly();
    // Loads the stored accounts (of userName alone when given) with their offers and categories,
    // in stored order, without signing any of them in; an account loaded already is read again.
    // An account whose stored password cannot be opened is loaded with an empty password: its
    // offers can be planned, but it cannot sign in. Throws StoreError.
    void loadStoredAccounts(const std::optional<std::string>& userName = std::nullopt);
    // What the daily refresh does at the start when the day's refresh time has passed.
    enum class MissedRefresh {
        RefreshAtStart,  // the day's refresh now, unless it was done that day: the program runs on
        WaitForNextTime, // nothing until the next refresh time: a single run (vemto-cli run --once)
    };
    // Starts the daily reset and, with at least one account, a repost run once the reset's
    // first look at the date is done (on a background thread). Without an account it asks
    // "当前没有用户，请添加用户" and returns true when the person wants to add one.
    bool startBackgroundWork(MissedRefresh missedRefresh = MissedRefresh::RefreshAtStart);
    // The marks of an earlier day are no marks today: clears them when the date has changed since
    // the last look, as the start-up does. Throws StoreError.
    void clearMarksOfAnEarlierDay();
    // Saves the options chosen on the settings page (when the start-up completed), stops all
    // background work and closes the store. Used at exit and when the session ends.
    void shutDown(const SystemOptions& chosen);

    // The options as stored now (the command line's "options"). Throws StoreError.
    SystemOptions storedOptions();
    // Stores the options, then writes or removes the log-on entry that starts program, as the
    // window does at exit. False when either failed (the message has been shown); a store that
    // failed leaves the entry as it is.
    bool saveOptions(const SystemOptions& chosen, AutorunEntry& logOnEntry,
                     const std::filesystem::path& program);

    bool hasStore() const { return store_ != nullptr; }
    bool ready() const { return ready_; }
    bool watcherRunning() const { return watcher_ && watcher_->isRunning(); }
    const Files& files() const { return files_; }
    // The options as loaded at start-up (they change only at the next start).
    const SystemOptions& options() const { return options_; }
    bool powersOffAfterRun() const { return run_ && run_->shutdownAfterRun(); }

    // --- The power-off after a run (see PowerOffCountdown)

    // 取消 of the countdown; false when none was going.
    bool cancelPowerOff() { return powerOff_.cancel(); }
    bool powerOffCounting() const { return powerOff_.counting(); }
    // The person clicked or typed in the window: a run that ends within ten minutes leaves the
    // computer on.
    void notePresence() { powerOff_.notePresence(); }
    // Once a run has ended ("vemto-cli run --once"): stops what is left of the runs, so the power-off
    // that the end asked for has begun its countdown, and waits for the countdown's end; a stop
    // request on stop cancels it.
    void waitForPowerOff(std::stop_token stop);
    SessionOptions sessionOptions() const { return marketplace_.sessionOptions(); }
    void setSessionOptions(const SessionOptions& options) { marketplace_.setSessionOptions(options); }

    // --- Accounts

    // The add dialog's "确定", "修改密码", the delete button and "清空本地信息" (see AccountActions.h).
    bool addAccount(const std::string& userName, const std::string& password, std::stop_token stop = {});
    bool changePassword(const std::string& userName, const std::string& password, std::stop_token stop = {});
    bool deleteAccount(const std::string& userName);
    bool clearAccountOffers(const std::string& userName);
    // The user names stored in the database, in stored order. Throws StoreError.
    std::vector<std::string> storedUserNames();
    // Signs a loaded account in; nothing when its stored password cannot be opened (the message
    // has been shown); Rejected for a name that is not loaded.
    std::optional<SignInResult> signIn(const std::string& userName, std::stop_token stop = {});

    // The loaded accounts (none before the store is open, see OfferBook): positions name the same
    // account for the whole run; a deleted one stays as an empty record.
    std::size_t accountCount() const;
    // Throws std::out_of_range for a position without an account.
    Account accountAt(std::size_t position) const;
    std::optional<std::size_t> findAccount(std::string_view userName) const;
    // The user names of the accounts that are not deleted, in order.
    std::vector<std::string> accountNames() const;
    // A copy of the account named userName, with its offers and categories.
    std::optional<Account> loadedAccount(const std::string& userName) const;
    // Every offer of every account held in memory, in account order.
    std::vector<OfferRecord> everyOffer() const;
    // The same offers one by one, in the same order, while memory is held: no copy of them. each
    // must not call the book.
    void forEachLoadedOffer(const std::function<void(const OfferRecord&)>& each) const;

    // --- The day's record (each throws StoreError)

    // The local date of the clock's now, "%Y-%m-%d".
    std::string today() const;
    // The local time of day of the clock's now, "HH:MM:SS".
    std::string timeOfDay() const;
    // Where every loaded account stands today: planned, reposted, failed, waiting, what comes next.
    DayStatus dayStatus();
    // The repost attempts of a local date, oldest first; of one account when userName is set.
    std::vector<HistoryEntry> history(const std::string& date,
                                      const std::optional<std::string>& userName = {});
    // A day with its attempts, hour by hour and per account: today as it stands (dayStatus), an
    // earlier day as its history tells.
    DayRecord dayRecord(const std::string& date);

    // --- Downloads

    // Downloads the offers of the loaded account userName on a background thread; events hear of
    // its progress and, once the download counts as over, of its outcome (finished). Returns the
    // account's position, or nothing when no download was started: the account is not loaded,
    // one is going, or the thread could not be created ("创建线程失败" has been shown). A listing
    // without offers takes the account's offers away only when emptyListing allows it or the
    // person confirms it.
    std::optional<std::size_t> startDownload(const std::string& userName, DownloadEvents& events,
                                             EmptyListing emptyListing = EmptyListing::Ask);
    bool downloadRunning() const { return download_.running(); }
    // Asks the download to stop without waiting: it ends as Stopped and the stored offers stay as
    // they were, unless it was already storing the new ones.
    void cancelDownload() { download_.requestStop(); }
    // Waits until the download's thread has ended; a stop request on stop stops the download.
    // For the command line: never on the window's thread.
    void waitForDownload(std::stop_token stop);

    // --- The offer list, from memory: the offers of the loaded accounts, in account order

    // The offers that pass filter (see OfferMatch).
    std::vector<OfferRecord> findOffers(const OfferFilter& filter) const;
    std::vector<OfferRecord> categoryOffers(const std::string& category,
                                            const std::optional<std::string>& userName) const;
    // The stored offers that pass filter, one by one as they are read, without holding them all
    // and without loading them (the store stays locked meanwhile): the command line's lists.
    // Throws StoreError.
    void forEachFoundOffer(const OfferFilter& filter, const std::function<void(OfferRecord&&)>& each);
    // The same offers as their texts (OfferTable::forEachFoundText): lists that are only printed.
    void forEachFoundOfferText(const OfferFilter& filter, const std::function<void(const OfferText&)>& each);
    // How many stored offers pass filter (0 without a store).
    std::size_t foundOfferCount(const OfferFilter& filter);
    // The same offers as their stored rows: the scope of planRows. Returns the store's version
    // (StoredRows::version).
    std::int64_t forEachFoundOfferRow(const OfferFilter& filter,
                                      const std::function<void(const OfferRow&)>& each);
    // The offers that pass filter and that plan placed (planRows with rows), as their texts
    // (OfferTable::forEachFoundAmong).
    void forEachFoundOfferAmong(const OfferFilter& filter, const Plan& plan, const StoredRows& rows,
                                const std::function<void(const OfferText&)>& each);

    // --- Scheduling

    const std::string& timeWindowText() const { return timeWindowText_; }
    // Reads the stored time-window text as the start-up does (the last row wins; two or more
    // rows are shown as the start-up shows them) into the program's. Throws StoreError.
    const std::string& readTimeWindowText();
    // The program's windows become text, then the store holds it (when it is open): a StoreError
    // leaves the program with the new windows.
    void saveTimeWindowText(const std::string& text);
    const PublishRules& publishRules() const { return publishRules_; }
    // Reads the stored rules into the program's. Throws StoreError.
    const PublishRules& readPublishRules();
    // As saveTimeWindowText, for the publish rules.
    void savePublishRules(const PublishRules& rules);

    // Plans as requested and applies the plan (see OfferBook::applyPlan): scope is the list's
    // offers (all of its rows, or the selected ones when request.onlySelected is set); a request
    // that plans every account reads the accounts instead. The view hears of it once. Returns the
    // plan; empty when nothing was planned (then nothing has changed). Throws StoreError: then
    // nothing has changed.
    Plan plan(const ScheduleRequest& request, const std::vector<OfferRef>& scope);
    // "简单设置选中信息": scope (the selected rows, from the top) gets times from pickerText on,
    // intervalSeconds apart; applied and told as plan() does.
    Plan planInterval(const std::vector<OfferRef>& scope, std::string_view pickerText, int intervalSeconds);
    // plan() and planInterval() for a scope read from the store with its rows
    // (forEachFoundOfferRow): scope is a plan without times, which it gets (PlaceInOrder), and
    // rows[k] holds scope[k]'s offer. Only the rows whose time changes are written, by row. False,
    // with nothing changed, when nothing was planned; a request that plans every account is not
    // planned here (plan() plans it).
    bool planRows(const ScheduleRequest& request, Plan& scope, const StoredRows& rows);
    bool planIntervalOfRows(Plan& scope, const StoredRows& rows, std::string_view pickerText,
                            int intervalSeconds);

    // --- Runs

    // What "执行" does with the offers whose planned time has passed today.
    enum class PassedTimes {
        CatchUp,   // "立即补发": one after another at the catch-up pace
        SkipToday, // "今天跳过": no run of today sends them; they go tomorrow as planned
    };
    // "执行": starts a repost run on a background thread (starting the workers takes 2 s each).
    // A choice to skip that cannot be stored starts nothing (the message has been shown); false.
    bool startRun(PassedTimes passed = PassedTimes::CatchUp);
    // The planned offers that are not reposted today and whose time has passed (and was not
    // skipped): what a run would catch up now. Throws StoreError.
    std::size_t passedPlannedOffers();
    // Of the passed offers (passedPlannedOffers), how many the rest of today takes at the runs'
    // pace, the on-time offers keeping their seconds. Throws StoreError.
    CatchUpForecast catchUpForecast();
    // The stored pace of catching up. Throws StoreError.
    CatchUpSetting catchUpSetting();
    // Stores the pace; the runs that begin from now on keep it. False when that failed (the
    // message has been shown).
    bool saveCatchUpSetting(const CatchUpSetting& setting);
    // A pace for this program alone, in place of the stored one ("vemto-cli run --catch-up-pace").
    void useCatchUpPace(int seconds);
    // "停止": also cancels the power-off's countdown.
    void stopRun();
    bool isRunning() const;
    // Workers (and starters) of the runs that count toward the end of the run.
    int liveRunParticipants() const { return startersPending_ + (run_ ? run_->liveCount() : 0); }
    // --- The daily refresh

    // The stored setting. Throws StoreError.
    DailyRefreshSetting dailyRefreshSetting();
    // Stores the setting; a running program that had the refresh off begins it. False when that
    // failed (the message has been shown).
    bool saveDailyRefreshSetting(const DailyRefreshSetting& setting);
    // Whether the refresh's thread runs (it waits on the clock between refreshes).
    bool dailyRefreshRunning() const { return dailyRefresh_ != nullptr; }

    // --- Group-chat robots

    // The robots the notices go to, as stored. Throws StoreError.
    ChatRobots chatRobots();
    // Stores the robots (a running program sends to them from now on); false when that failed
    // (the message has been shown).
    bool saveChatRobots(const ChatRobots& robots);
    // Sends a test message to every stored robot now, each one whatever became of the other.
    // Throws StoreError.
    RobotSendReport sendRobotTestMessage(std::stop_token stop = {});

    // Reposts the selection now, top to bottom, on a background thread; events hear of each row
    // reposted, the UiPort of the end (immediateRepostFinished). False when none was started: one
    // is still going, or the thread could not be created ("创建线程失败" has been shown).
    bool startImmediateRepost(std::vector<SelectedOffer> selection, ImmediateRepostEvents& events);
    // Waits until the immediate repost's thread has ended; a stop request on stop stops it. For
    // the command line: never on the window's thread.
    void waitForImmediateRepost(std::stop_token stop);

private:
    bool openStore();
    bool claimDatabase(const std::string& busyMessage);
    AccountParts accountParts();
    void applyPlan(const Plan& plan, bool relistEveryOffer);
    // Remembers mode for the accounts of plan: a refresh plans their new offers the same way.
    void rememberPlanMode(const Plan& plan, const AppliedPlanMode& mode);
    void loadAccounts(std::stop_token stop);
    // Stored accounts that are one seller in two letter cases are told (a notice).
    void tellSameAccounts(const std::vector<StoredUser>& users);
    void loadOptions(std::stop_token stop);
    void loadCatchUpRules();
    // The pace of the runs that begin from now on.
    void setRunPace(int seconds);
    // Whether the marks in memory are of today, as the store's date says.
    bool marksAreOfToday();
    // "HH:MM:SS" before which today's offers were skipped, for now ("%Y-%m-%d %H:%M:%S"); empty
    // when none were.
    std::string skippedBefore(const std::string& now) const;
    void launchStarter(bool waitForFirstReset, bool followStoredAccounts = false);
    // The accounts as stored now (see OfferBook::followStoredAccounts); a store error is a notice.
    void readAccountsAgain();
    // Starts a job; a thread that cannot be created is told as "创建线程失败".
    bool startJob(BackgroundJob& job, BackgroundJob::Work work, std::function<void()> finished);
    void stopBackgroundWork();
    void startRobotNotices();
    // Starts the daily refresh's thread, unless it runs already; atProgramStart, a refresh missed
    // today is done at once.
    void startDailyRefresh(bool atProgramStart);
    // A pass of the refresh is over: one notice of its counts, and a new run when offers came,
    // which plans the new ones into the day and catches up those whose time has passed.
    void refreshPassEnded();
    void sendDayEndSummary();
    // When this program's latest run began ("%Y-%m-%d %H:%M:%S"); nothing before its first.
    std::optional<std::string> runBeganAt() const;
    void noteRunBegan();

    UiPort& ui_;
    NoticeRelay noticeRelay_; // the front end, and the group-chat robots while in use
    NoticeMessenger notices_; // what background work says, without waiting for a click
    DayEndRelay runEvents_;   // the front end, and the day's summary for the robots
    Platform platform_;
    PowerOffCountdown powerOff_; // what the runs ask to power off with
    Files files_;
    PasswordVault vault_;
    MarketplaceClient marketplace_;
    std::unique_ptr<LocalStore> store_;
    std::unique_ptr<OfferBook> book_;        // with the store: the accounts and their offers
    std::unique_ptr<HistoryWriter> history_; // with the store
    std::unique_ptr<RepostRun> run_;
    std::unique_ptr<DailyResetWatcher> watcher_;
    BackgroundJob starter_; // starts a run off the window's thread
    BackgroundJob immediateRepost_;
    BackgroundJob download_;
    std::atomic<bool> stoppedByPerson_{false};       // 停止 pressed: no unattended start until the next day
    std::atomic<int> startersPending_{0};            // launched starters not yet counted by their run
    std::optional<DatabaseLock> databaseLock_;       // held from claimDailyWork() to shutDown()
    std::unique_ptr<ChatRobotNotices> robotNotices_; // from startBackgroundWork() to shutDown()
    std::unique_ptr<OfferRefresh> offerRefresh_;     // with the store
    std::unique_ptr<DailyRefresh> dailyRefresh_;     // while the daily work runs, once switched on

    mutable std::mutex runBeganMutex_; // guards runBeganAt_, set on the run's starting thread
    std::optional<std::string> runBeganAt_;

    std::string timeWindowText_;
    PublishRules publishRules_;
    SystemOptions options_;
    std::optional<int> catchUpPaceOfThisProgram_; // vemto-cli run --catch-up-pace
    bool ready_ = false;
    ServerTimeSource serverTimeSource_;
};

// Texts the start-up shows.
std::string DatabaseMissingMessage();
inline constexpr const char* kNetworkFailureMessage = "网络连接错误，请确认网络正常";
std::string TimeWindowRowsMessage();
inline constexpr const char* kRepostDayHeldMessage =
    "另一个 Vemto 程序（窗口或 vemto-cli run）正在执行每日重发，为免同一信息一天重发两次，本次不重发："
    "请在该程序中立即重发，或先停止它";
inline constexpr const char* kWatcherFailedMessage = "创建监听时间线程失败，凌晨0点重发状态将不会改变!";

} // namespace vemto
