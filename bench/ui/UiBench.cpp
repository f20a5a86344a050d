// How the offer list copes with a hundred thousand offers: filling it (one model reset, then the
// view lays out and paints its visible rows) and a search over a hundred thousand offers held in
// memory (the core's search alone, and the page's whole search with the list it fills). And the window
// with a million offers of a hundred accounts loaded: "全部" and a search listing all of them, with
// the process's memory; and the start-up of a hundred accounts against the simulator.
#include "app/VemtoCore.h"
#include "run/platform/XdgAutostartEntry.h"
#include "store/CatchUpSetting.h"
#include "store/UserTable.h"
#include "support/FakeMarketplace.h"
#include "support/ManualClock.h"
#include "support/RecordingRunEvents.h"
#include "support/TestDatabase.h"
#include "system/SystemClock.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/CSETTING.h"
#include "ui/CTabSheet.h"
#include "ui/CVemtoDlg.h"
#include "ui/OfferTableModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace vemto {
namespace {

constexpr int kOffers = 100000;

OfferRecord Offer(int i) {
    OfferRecord offer;
    offer.gid = std::to_string(1000000 + i);
    offer.gname = (i % 2 == 0 ? "不锈钢保温杯 " : "紫砂茶壶 ") + std::to_string(i);
    offer.gtype = "分类" + std::to_string(i % 20);
    offer.uname = i % 3 == 0 ? "seller02" : "seller01";
    offer.sendTime = i % 4 == 0 ? "" : "08:00:00";
    return offer;
}

// The window's parts, found as the tests find them: by object name.
template <typename T> T& Named(QObject& parent, const char* objectName) {
    T* child = parent.findChild<T*>(QString::fromLatin1(objectName));
    if (!child) {
        std::fprintf(stderr, "no %s in the window\n", objectName);
        std::abort();
    }
    return *child;
}
CDlgTimeSetting& OfferListPage(CVemtoDlg& window) {
    return Named<CDlgTimeSetting>(window, "offerListPage");
}
QTableView& OfferTable(QWidget& page) {
    return Named<QTableView>(page, "offerTable");
}
int ListedRows(QWidget& page) {
    return OfferTable(page).model()->rowCount();
}
void ShowAccountsPage(CVemtoDlg& window) {
    Named<CTabSheet>(window, "tabSheet").setCurrentIndex(1);
}
// Empties the list: a search that nothing matches.
void EmptyList(CDlgTimeSetting& page) {
    Named<QLineEdit>(page, "containsEdit").setText(QStringLiteral("没有这样的标题"));
    page.search();
    Named<QLineEdit>(page, "containsEdit").clear();
    QApplication::processEvents();
}

// The real main window, not started, over a store holding kOffers offers of two accounts, both
// loaded.
struct Window {
    Window() : clock(test::LocalTime(2024, 3, 15, 10, 0, 0)), autorun(autostartDir.path()) {
        for (const char* user : {"seller01", "seller02"}) {
            UserTable(db.store()).insert(db.vault(), user, "pw");
        }
        db.store().transaction([&] {
            for (int i = 0; i < kOffers; ++i) {
                const OfferRecord offer = Offer(i);
                db.store().execute("INSERT INTO tbl_goods (GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME) "
                                   "VALUES (?, ?, ?, ?, ?, ?)",
                                   {1000000 + i, offer.gname.view(), offer.gtype.view(),
                                    offer.sendTime.empty() ? SqlValue() : SqlValue(offer.sendTime),
                                    i % 5 == 0 ? 1 : 0, offer.uname.view()});
            }
        });
        window = std::make_unique<CVemtoDlg>(
            Platform{clock, power, autorun, clockSetter},
            VemtoCore::Files{db.file(), db.dir() / "vemto", db.dir() / "config" / "secret.key"});
        window->core().loadAtStartup(); // opens the store and loads both accounts, signing nobody in
        ShowAccountsPage(*window);
        window->show();
        QApplication::processEvents();
    }

    CDlgTimeSetting& page() { return OfferListPage(*window); }

    test::TestDatabase db;
    test::ManualClock clock;
    test::RecordingPowerControl power;
    test::RecordingClockSetter clockSetter;
    test::TempDir autostartDir;
    XdgAutostartEntry autorun;
    std::unique_ptr<CVemtoDlg> window;
};

std::unique_ptr<Window> g_window; // made when first used, inside the application's life

Window& SharedWindow() {
    if (!g_window) {
        g_window = std::make_unique<Window>();
    }
    return *g_window;
}

// The page shows the list's first screen: the view lays out and paints its visible rows.
void ShowList(CDlgTimeSetting& page) {
    QApplication::processEvents();
    benchmark::DoNotOptimize(OfferTable(page).viewport()->grab());
}

// The offer list's model filled with every offer and its first screen painted, in a view of
// its own laid out as the page's.
void BM_FillOfferList(benchmark::State& state) {
    OfferTableModel model;
    QTableView view;
    view.setModel(&model);
    view.resize(900, 600);
    view.show();
    std::vector<OfferRecord> offers;
    offers.reserve(kOffers);
    for (int i = 0; i < kOffers; ++i) {
        offers.push_back(Offer(i));
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<OfferRecord> copy = offers;
        model.fill({});
        QApplication::processEvents();
        state.ResumeTiming();
        model.fill(std::move(copy));
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
    if (model.rowCount() != kOffers) {
        state.SkipWithError("the list does not hold every offer");
    }
    state.SetItemsProcessed(state.iterations() * kOffers);
}
BENCHMARK(BM_FillOfferList)->Unit(benchmark::kMillisecond);

void BM_FindOffers(benchmark::State& state) {
    VemtoCore& core = SharedWindow().window->core();
    const OfferFilter filter{std::nullopt, std::nullopt, "保温杯", "9"};
    std::size_t found = 0;
    for (auto _ : state) {
        found = core.findOffers(filter).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * kOffers);
}
BENCHMARK(BM_FindOffers)->Unit(benchmark::kMillisecond);

void BM_PageSearch(benchmark::State& state) {
    CDlgTimeSetting& page = SharedWindow().page();
    page.findChild<QLineEdit*>(QStringLiteral("containsEdit"))->setText(QStringLiteral("保温杯"));
    page.findChild<QLineEdit*>(QStringLiteral("excludesEdit"))->clear();
    for (auto _ : state) {
        page.search();
        ShowList(page);
    }
    if (ListedRows(page) != kOffers / 2) {
        state.SkipWithError("the search did not find every matching offer");
    }
    state.SetItemsProcessed(state.iterations() * kOffers);
}
BENCHMARK(BM_PageSearch)->Unit(benchmark::kMillisecond);

// The process's resident memory now and at its peak, in MB (Linux).
std::pair<double, double> ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    double now = 0;
    double peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            now = std::stod(line.substr(6)) / 1024;
        } else if (line.rfind("VmHWM:", 0) == 0) {
            peak = std::stod(line.substr(6)) / 1024;
        }
    }
    return {now, peak};
}

// A window started over a store of accounts x offersEach offers, every account loaded as at
// start-up.
struct LoadedWindow {
    // With start, the window is started as the program starts it, on the system's clock;
    // otherwise only loaded. Every offer is planned at 00:00:01.
    LoadedWindow(int accounts, int offersEach, bool start = false)
        : clock(test::LocalTime(2024, 3, 15, 10, 0, 0)), autorun(autostartDir.path()) {
        LocalStore& store = db.store();
        store.transaction([&] {
            for (int a = 0; a < accounts; ++a) {
                const std::string user = "seller" + std::to_string(1000 + a);
                UserTable(store).insert(db.vault(), user, "pw");
                db.addManyOffers(user, 100000000LL + static_cast<long long>(a) * offersEach,
                                 static_cast<std::size_t>(offersEach), "00:00:01");
            }
            // Caught up back to back: the heaviest load the window can meet.
            SaveCatchUpSetting(store, {0});
        });
        window = std::make_unique<CVemtoDlg>(
            Platform{start ? static_cast<Clock&>(systemClock) : clock, power, autorun, clockSetter},
            VemtoCore::Files{db.file(), db.dir() / "vemto", db.dir() / "config" / "secret.key"});
        if (start) {
            return;
        }
        window->core().loadAtStartup();
        ShowAccountsPage(*window);
        window->show();
        QApplication::processEvents();
    }

    test::TestDatabase db;
    test::ManualClock clock;
    SystemClock systemClock;
    test::RecordingPowerControl power;
    test::RecordingClockSetter clockSetter;
    test::TempDir autostartDir;
    XdgAutostartEntry autorun;
    std::unique_ptr<CVemtoDlg> window;
};

// "全部" with a million offers of a hundred accounts loaded, then a search that lists all of them.
// The counters give the memory of the whole process with the list shown (goal: 350 MB).
void BM_MillionOffersListed(benchmark::State& state) {
    g_window.reset(); // its hundred thousand offers are not counted here
    LoadedWindow loaded(100, 10000);
    CDlgTimeSetting& page = OfferListPage(*loaded.window);
    const double beforeList = ResidentMegabytes().first;
    for (auto _ : state) {
        state.PauseTiming();
        EmptyList(page);
        state.ResumeTiming();
        page.showAll();
        ShowList(page);
    }
    if (ListedRows(page) != 1000000) {
        state.SkipWithError("the list does not hold every offer");
    }
    const auto [listed, peak] = ResidentMegabytes();
    page.findChild<QLineEdit*>(QStringLiteral("containsEdit"))->setText(QStringLiteral("保温杯"));
    const auto searchStart = std::chrono::steady_clock::now();
    page.search();
    ShowList(page);
    state.counters["search_s"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - searchStart).count();
    state.counters["loaded_MB"] = beforeList;
    state.counters["listed_MB"] = listed;
    state.counters["searched_MB"] = ResidentMegabytes().first;
    state.counters["peak_MB"] = std::max(peak, ResidentMegabytes().second);
}
BENCHMARK(BM_MillionOffersListed)->Unit(benchmark::kMillisecond)->Iterations(2);

// How long input would have waited on the window's thread: the longest gap between the ticks of a
// 10 ms timer.
class InputWaitMeter {
public:
    InputWaitMeter() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        last_ = std::chrono::steady_clock::now();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    double longestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }

private:
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::duration longest_{};
};

// The start-up of a hundred accounts of 10,000 offers each, their times still to come, against the
// simulator: when the window takes input, shows its first account, has loaded every one and has
// started the day's run (whose workers sign the accounts in); and the longest wait of input
// (a 10 ms timer) meanwhile.
void BM_StartupWithHundredAccounts(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    g_window.reset();
    std::vector<test::FakeAccount> marketAccounts;
    for (int a = 0; a < 100; ++a) {
        marketAccounts.push_back({"seller" + std::to_string(1000 + a), "pw", {}, {}});
    }
    test::FakeMarketplace market(marketAccounts);
    market.useAsMarketplace();
    for (auto _ : state) {
        state.PauseTiming();
        LoadedWindow loaded(100, 10000, true);
        CVemtoDlg& window = *loaded.window;
        window.setTrayAvailability([] { return false; });
        bool finished = false;
        QObject::connect(&window, &CVemtoDlg::startupFinished, [&] { finished = true; });
        auto* run = &Named<QPushButton>(OfferListPage(window), "runButton");
        InputWaitMeter inputWait;
        state.ResumeTiming();

        const Clock::time_point begin = Clock::now();
        window.start();
        const Clock::time_point takesInput = Clock::now();
        inputWait.start();
        Clock::time_point firstAccount{};
        Clock::time_point allLoaded{};
        while (!finished || run->isEnabled()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (firstAccount == Clock::time_point{} &&
                Named<QListWidget>(Named<CSETTING>(window, "settingsPage"), "userList").count() > 0) {
                firstAccount = Clock::now();
            }
            if (allLoaded == Clock::time_point{} && finished) {
                allLoaded = Clock::now();
            }
        }
        const Clock::time_point runStarted = Clock::now();
        inputWait.stop();
        state.counters["input_ms"] = ms(takesInput - begin);
        state.counters["first_account_ms"] = ms(firstAccount - begin);
        state.counters["all_loaded_ms"] = ms(allLoaded - begin);
        state.counters["run_started_ms"] = ms(runStarted - begin);
        state.counters["longest_input_wait_ms"] = inputWait.longestMs();

        state.PauseTiming();
        window.endSession();
        loaded.window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupWithHundredAccounts)->Unit(benchmark::kMillisecond)->Iterations(1);

// A catch-up of 100,000 offers whose times have passed, all of them listed, against the simulator:
// the longest wait of input (a 10 ms timer) during five seconds of it, the reposts meanwhile, and
// how long closing the window takes in the middle of it (goals: 100 ms and 1 s).
void BM_CatchUpWithHundredThousandListed(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    g_window.reset();
    constexpr int kListed = 100000;
    test::FakeAccount seller{"seller1000", "pw", {}, {}};
    for (int n = 0; n < kListed; ++n) {
        seller.offers.push_back({std::to_string(100000000 + n), "保温杯", "杯子", false, false, true});
    }
    test::FakeMarketplace market({seller});
    market.useAsMarketplace();
    for (auto _ : state) {
        state.PauseTiming();
        LoadedWindow loaded(1, kListed, true); // every time has passed, but in the first second of the day
        CVemtoDlg& window = *loaded.window;
        window.setTrayAvailability([] { return false; });
        window.start();
        while (ListedRows(OfferListPage(window)) < kListed || market.reposts().empty()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.ResumeTiming();

        InputWaitMeter inputWait;
        const std::size_t repostsBefore = market.reposts().size();
        const Clock::time_point begin = Clock::now();
        inputWait.start();
        while (Clock::now() - begin < std::chrono::seconds(5)) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        inputWait.stop();
        const double reposts = static_cast<double>(market.reposts().size() - repostsBefore);
        const Clock::time_point closing = Clock::now();
        window.endSession();
        state.counters["close_ms"] = ms(Clock::now() - closing);
        state.counters["longest_input_wait_ms"] = inputWait.longestMs();
        state.counters["reposts_per_s"] = reposts / 5;

        state.PauseTiming();
        loaded.window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CatchUpWithHundredThousandListed)->Unit(benchmark::kMillisecond)->Iterations(1);

int RunBenchmarks(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window.reset();
    return 0;
}

} // namespace
} // namespace vemto

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return vemto::RunBenchmarks(argc, argv);
}
