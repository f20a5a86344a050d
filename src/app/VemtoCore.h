#pragma once

#include "app/Platform.h"
#include "app/UiPort.h"
#include "run/DailyResetWatcher.h"
#include "run/ImmediateRepost.h"
#include "run/RepostRun.h"
#include "schedule/PublishRules.h"
#include "store/AccountList.h"
#include "store/LocalStore.h"
#include "store/PasswordVault.h"
#include "store/SystemOptions.h"
#include "web/MarketplaceClient.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vemto {

// The state the main window owns, without any widget: the accounts with their offers, the
// store, the marketplace client, the scheduling settings, the options, the repost run and
// the daily reset. The window and the command line drive it the same way: loadAtStartup(),
// then startBackgroundWork(), and shutDown() at the end.
class VemtoCore {
public:
    struct Files {
        std::filesystem::path database; // Wsvemto.dll beside the program
        std::filesystem::path program;  // the program file, for the log-on entry
        std::filesystem::path keyFile;  // the password key file
    };
    // The server's time as a 15-character text "YYYY-MM-DDHH:MM"; empty when unknown. By
    // default the Date of the marketplace's answer to a request of its home page, cut short
    // (empty) by the stop of the start-up.
    using ServerTimeSource = std::function<std::string(std::stop_token)>;

    enum class StartupOutcome {
        Ready,           // go on with the view and startBackgroundWork()
        DatabaseMissing, // the message has been shown; the program ends
        NetworkFailure,  // the message has been shown; the program ends
    };

    VemtoCore(UiPort& ui, Platform platform, Files files);
    ~VemtoCore();

    VemtoCore(const VemtoCore&) = delete;
    VemtoCore& operator=(const VemtoCore&) = delete;

    // Opens the store and loads the accounts (signing each in; a refused one is deleted),
    // the time windows, the publish rules and the options, and corrects the clock when asked.
    StartupOutcome loadAtStartup(std::stop_token stop = {});
    // Opens the store alone: no account is signed in or loaded and no setting is read. For the
    // command line's commands that work on the stored data. False when the database is missing
    // or cannot be opened (the message has been shown).
    bool openStoreOnly();
    // Starts the daily reset and, with at least one account, a repost run once the reset's
    // first look at the date is done (on a background thread). Without an account it asks
    // "当前没有用户，请添加用户" and returns true when the person wants to add one.
    bool startBackgroundWork();

    // "执行": starts a repost run on a background thread (starting the workers takes 2 s each).
    void startRun();
    // "停止".
    void stopRun();
    bool isRunning() const;

    // Downloads the offers of the first account named userName (the first account when none
    // is) on a background thread; the outcome reaches the UiPort's DownloadEvents. Returns the
    // account's position, or nothing when no download could be started (one is going, or the
    // thread could not be created: "创建线程失败" has been shown).
    std::optional<std::size_t> startDownload(const std::string& userName);
    bool downloadRunning() const { return downloadRunning_; }

    // Reposts the selection now on a background thread; false when one is still going.
    bool startImmediateRepost(std::vector<SelectedOffer> selection);
    bool immediateRepostRunning() const { return immediateRepostRunning_; }

    // Saves the options chosen on the settings page (when the start-up completed), stops all
    // background work and closes the store. Used at exit and when the session ends.
    void shutDown(const SystemOptions& chosen);

    UiPort& ui() { return ui_; }
    Platform& platform() { return platform_; }
    AccountList& accounts() { return accounts_; }
    // The store; null when it could not be opened.
    LocalStore* store() { return store_.get(); }
    MarketplaceClient& marketplace() { return marketplace_; }
    PasswordVault& vault() { return vault_; }
    RepostRun* repostRun() { return run_.get(); }
    const Files& files() const { return files_; }

    const std::string& timeWindowText() const { return timeWindowText_; }
    void setTimeWindowText(std::string text) { timeWindowText_ = std::move(text); }
    const PublishRules& publishRules() const { return publishRules_; }
    void setPublishRules(PublishRules rules) { publishRules_ = std::move(rules); }
    // The options as loaded at start-up (they change only at the next start).
    const SystemOptions& options() const { return options_; }
    bool ready() const { return ready_; }
    bool watcherRunning() const { return watcher_ && watcher_->isRunning(); }

    void setServerTimeSource(ServerTimeSource source) { serverTimeSource_ = std::move(source); }
    // How long a stored account's sign-in is retried while the network is down, and how often.
    void setNetworkWait(std::chrono::milliseconds total, std::chrono::milliseconds interval);

private:
    bool openStore();
    StartupOutcome loadAccounts(std::stop_token stop);
    SignInResult signInWaitingForNetwork(const std::string& userName, const std::string& password,
                                         std::stop_token stop);
    void loadTimeWindows();
    void loadPublishRules();
    void loadOptions(std::stop_token stop);
    void saveOptions(const SystemOptions& chosen);
    void launchStarter(bool waitForFirstReset);
    void stopBackgroundWork();

    UiPort& ui_;
    Platform platform_;
    Files files_;
    PasswordVault vault_;
    AccountList accounts_;
    MarketplaceClient marketplace_;
    std::unique_ptr<LocalStore> store_;
    std::unique_ptr<RepostRun> run_;
    std::unique_ptr<DailyResetWatcher> watcher_;
    std::jthread starter_; // starts a run off the window's thread
    std::jthread immediateRepost_;
    std::jthread download_;
    std::atomic<bool> downloadRunning_{false};
    std::atomic<bool> immediateRepostRunning_{false};

    std::string timeWindowText_;
    PublishRules publishRules_;
    SystemOptions options_;
    bool ready_ = false;
    ServerTimeSource serverTimeSource_;
    std::chrono::milliseconds networkWaitTotal_{std::chrono::minutes(2)};
    std::chrono::milliseconds networkWaitInterval_{std::chrono::seconds(10)};
};

// Texts the start-up shows.
std::string DatabaseMissingMessage();
inline constexpr const char* kNetworkFailureMessage = "网络连接错误，请确认网络正常";
std::string TimeWindowRowsMessage();
inline constexpr const char* kWatcherFailedMessage = "创建监听时间线程失败，凌晨0点重发状态将不会改变!";

} // namespace vemto
