#include "app/VemtoCore.h"

#include "run/ClockCorrection.h"
#include "store/LoadAccountOffers.h"
#include "store/Settings.h"
#include "store/UserTable.h"
#include "web/OfferDownload.h"
#include "web/ServerDate.h"

#include <system_error>

namespace vemto {

namespace {

// Passes a download's events on, and marks the download over before its end is told: whoever
// reacts to the end (the window re-enabling its buttons) may start the next one at once.
class DownloadEndNotice : public DownloadEvents {
public:
    DownloadEndNotice(DownloadEvents& events, std::atomic<bool>& running)
        : events_(events), running_(running) {}
    void progressRange(int published) override { events_.progressRange(published); }
    void progressStep() override { events_.progressStep(); }
    void finished(DownloadOutcome outcome) override {
        running_ = false;
        events_.finished(outcome);
    }

private:
    DownloadEvents& events_;
    std::atomic<bool>& running_;
};

} // namespace

std::string DatabaseMissingMessage() {
    return "当前路径下没有找到 Wsvemto.dll文件，请登陆" + SupportSiteAddress() + "重新下载软件";
}

std::string TimeWindowRowsMessage() {
    return "数据库时间段错误，请与Vemto技术支持联系，网址 " + SupportSiteAddress();
}

VemtoCore::VemtoCore(UiPort& ui, Platform platform, Files files)
    : ui_(ui), platform_(platform), files_(std::move(files)), vault_(files_.keyFile), marketplace_(ui),
      serverTimeSource_([this](std::stop_token stop) {
          return ServerTimeTextFromHttpDate(FetchServerDate(marketplace_.sessionOptions(), stop));
      }) {}

VemtoCore::~VemtoCore() {
    stopBackgroundWork();
}

void VemtoCore::setNetworkWait(std::chrono::milliseconds total, std::chrono::milliseconds interval) {
    networkWaitTotal_ = total;
    networkWaitInterval_ = interval;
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
        if (!openStore()) {
            return StartupOutcome::Ready;
        }
        if (loadAccounts(stop) == StartupOutcome::NetworkFailure) {
            return StartupOutcome::NetworkFailure;
        }
        loadTimeWindows();
        loadPublishRules();
        loadOptions(stop);
    } catch (const StoreError& error) {
        ui_.showMessage(DatabaseErrorMessage(error));
    }
    return StartupOutcome::Ready;
}

bool VemtoCore::openStoreOnly() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(files_.database, ec)) {
        ui_.showMessage(DatabaseMissingMessage());
        return false;
    }
    return openStore();
}

bool VemtoCore::openStore() {
    try {
        store_ = LocalStore::open(files_.database);
    } catch (const StoreError& error) {
        ui_.showMessage(DatabaseErrorMessage(error));
        return false;
    }
    run_ = std::make_unique<RepostRun>(
        RunServices{accounts_, *store_, marketplace_, platform_.clock, ui_, ui_, platform_.power});
    return true;
}

VemtoCore::StartupOutcome VemtoCore::loadAccounts(std::stop_token stop) {
    for (const StoredUser& user : ReadStoredUsers(*store_, vault_)) {
        if (!user.password) {
            // The key to open the stored password is gone: never sign in with a wrong one, and
            // never take that for a refusal that would delete the account.
            ui_.showMessage(PasswordUnavailableMessage(user.userName));
            continue;
        }
        switch (signInWaitingForNetwork(user.userName, *user.password, stop)) {
        case SignInResult::NetworkFailure:
            if (!stop.stop_requested()) { // a stop is no network failure
                ui_.showMessage(kNetworkFailureMessage);
            }
            return StartupOutcome::NetworkFailure;
        case SignInResult::Rejected:
            DeleteUserRows(*store_, user.userName);
            DeleteUserOffers(*store_, user.userName);
            break;
        case SignInResult::SignedIn: {
            const std::size_t position = accounts_.append(Account{user.userName, *user.password, {}, {}});
            LoadAccountOffers(*store_, accounts_, position, ui_);
            break;
        }
        }
    }
    return StartupOutcome::Ready;
}

SignInResult VemtoCore::signInWaitingForNetwork(const std::string& userName, const std::string& password,
                                                std::stop_token stop) {
    // A program started at log-on often runs before the network is up: wait for it a while
    // (showing so in the window) before giving up.
    SignInResult result = marketplace_.signIn(userName, password, stop);
    const TimePoint giveUp = platform_.clock.now() + networkWaitTotal_;
    bool waiting = false;
    while (result == SignInResult::NetworkFailure && platform_.clock.now() < giveUp) {
        if (!waiting) {
            ui_.networkWaitChanged(userName, true);
            waiting = true;
        }
        if (!platform_.clock.waitFor(networkWaitInterval_, stop)) {
            break;
        }
        result = marketplace_.signIn(userName, password, stop);
    }
    if (waiting) {
        ui_.networkWaitChanged(userName, false);
    }
    return result;
}

void VemtoCore::loadTimeWindows() {
    const auto rows = store_->query("SELECT timespan FROM tbl_config");
    for (const auto row : rows) {
        timeWindowText_ = row.text("timespan");
    }
    if (rows.size() >= 2) {
        ui_.showMessage(TimeWindowRowsMessage());
    }
}

void VemtoCore::loadPublishRules() {
    for (const auto row : store_->query("SELECT adv_minute, adv_second FROM tbl_advset")) {
        publishRules_ = {row.text("adv_minute"), row.text("adv_second")};
    }
}

void VemtoCore::loadOptions(std::stop_token stop) {
    options_ = LoadSystemOptions(*store_);
    if (options_.settime == 1 && serverTimeSource_) {
        CorrectClock(serverTimeSource_(stop), platform_.clock, platform_.clockSetter);
    }
    if (options_.shutdown == 1) {
        run_->setShutdownAfterRun(true);
    }
}

bool VemtoCore::startBackgroundWork() {
    ready_ = true;
    if (store_) {
        watcher_ = std::make_unique<DailyResetWatcher>(
            DailyResetWatcher::Services{*store_, accounts_, platform_.clock, ui_, ui_},
            [this](std::stop_token stop) { run_->StartRun(stop); });
        try {
            watcher_->start();
        } catch (const std::system_error&) {
            watcher_.reset();
            ui_.showMessage(kWatcherFailedMessage);
        }
    }
    if (accounts_.size() > 0) {
        launchStarter(true);
        return false;
    }
    return ui_.askOkCancel("当前没有用户，请添加用户", "提示");
}

void VemtoCore::startRun() {
    launchStarter(false);
}

void VemtoCore::launchStarter(bool waitForFirstReset) {
    if (!run_) {
        return;
    }
    // An earlier starter has been stopped by StopRun or is about to finish: join it first.
    if (starter_.joinable()) {
        starter_.request_stop();
        starter_.join();
    }
    starter_ = std::jthread([this, waitForFirstReset](std::stop_token stop) {
        if (waitForFirstReset && watcher_) {
            // The run reads its rows only after the first look at the date has cleared the
            // marks of a past day.
            watcher_->waitForFirstPass(stop);
        }
        if (!stop.stop_requested()) {
            run_->StartRun(stop);
        }
    });
}

void VemtoCore::stopRun() {
    if (run_) {
        run_->StopRun();
    }
}

bool VemtoCore::isRunning() const {
    return run_ && run_->isRunning();
}

std::optional<std::size_t> VemtoCore::startDownload(const std::string& userName) {
    if (!store_ || downloadRunning_ || accounts_.size() == 0) {
        return std::nullopt;
    }
    const std::size_t position = accounts_.find(userName).value_or(0);
    if (download_.joinable()) {
        download_.join(); // finished: it cleared the flag as its last step
    }
    downloadRunning_ = true;
    try {
        download_ = std::jthread([this, position](std::stop_token stop) {
            DownloadEndNotice events(ui_, downloadRunning_);
            OfferDownload(marketplace_, *store_, accounts_, events).run(position, stop);
        });
    } catch (const std::system_error&) {
        downloadRunning_ = false;
        ui_.showMessage("创建线程失败");
        return std::nullopt;
    }
    return position;
}

bool VemtoCore::startImmediateRepost(std::vector<SelectedOffer> selection) {
    if (!store_ || immediateRepostRunning_) {
        return false;
    }
    if (immediateRepost_.joinable()) {
        immediateRepost_.join(); // finished: it cleared the flag as its last step
    }
    immediateRepostRunning_ = true;
    immediateRepost_ = std::jthread([this, selection = std::move(selection)](std::stop_token stop) {
        ImmediateRepost repost({accounts_, *store_, marketplace_, platform_.clock, ui_, ui_});
        repost.run(selection, stop);
        immediateRepostRunning_ = false;
        ui_.immediateRepostFinished();
    });
    return true;
}

void VemtoCore::stopBackgroundWork() {
    if (run_) {
        run_->StopRun();
    }
    if (starter_.joinable()) {
        starter_.request_stop();
        starter_.join();
    }
    if (watcher_) {
        watcher_->stop();
    }
    for (std::jthread* worker : {&immediateRepost_, &download_}) {
        if (worker->joinable()) {
            worker->request_stop();
            worker->join();
        }
    }
    run_.reset(); // joins the stopped workers
}

void VemtoCore::shutDown(const SystemOptions& chosen) {
    stopBackgroundWork();
    accounts_.withAll([](std::deque<Account>& all) {
        for (Account& account : all) {
            account.offers.clear();
            account.categories.clear();
        }
    });
    if (ready_ && store_) {
        saveOptions(chosen);
    }
    watcher_.reset();
    store_.reset();
    ready_ = false;
}

void VemtoCore::saveOptions(const SystemOptions& chosen) {
    try {
        SaveSystemOptions(*store_, chosen);
    } catch (const StoreError& error) {
        ui_.showMessage(error.what()); // the log-on entry is then left as it is
        return;
    }
    const bool written =
        chosen.autorun == 1 ? platform_.autorun.write(files_.program) : platform_.autorun.remove();
    if (!written) {
        ui_.showMessage(kAutorunFailedMessage);
    }
}

} // namespace vemto
