// How the offer list copes with a hundred thousand offers: filling it (one model reset, then the
// view lays out and paints its visible rows) and a search over a hundred thousand stored offers
// (the store's query alone, and the page's whole search with the list it fills).
#include "app/VemtoCore.h"
#include "run/platform/XdgAutostartEntry.h"
#include "support/ManualClock.h"
#include "support/RecordingRunEvents.h"
#include "support/TestDatabase.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/CTabSheet.h"
#include "ui/CVemtoDlg.h"
#include "ui/OfferTableModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <benchmark/benchmark.h>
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

// The real main window, not started, over a store holding kOffers offers.
struct Window {
    Window() : clock(test::LocalTime(2024, 3, 15, 10, 0, 0)), autorun(autostartDir.path()) {
        db.store().transaction([&] {
            for (int i = 0; i < kOffers; ++i) {
                const OfferRecord offer = Offer(i);
                db.store().execute("INSERT INTO tbl_goods (GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME) "
                                   "VALUES (?, ?, ?, ?, ?, ?)",
                                   {1000000 + i, offer.gname, offer.gtype,
                                    offer.sendTime.empty() ? SqlValue() : SqlValue(offer.sendTime),
                                    i % 5 == 0 ? 1 : 0, offer.uname});
            }
        });
        window = std::make_unique<CVemtoDlg>(
            Platform{clock, power, autorun, clockSetter},
            VemtoCore::Files{db.file(), db.dir() / "vemto", db.dir() / "config" / "secret.key"});
        window->core().loadAtStartup(); // opens the store; no account, so nothing is signed in
        window->tabSheet().setCurrentIndex(1);
        window->show();
        QApplication::processEvents();
    }

    CDlgTimeSetting& page() { return window->timeSettingPage(); }

    test::TestDatabase db;
    test::ManualClock clock;
    test::RecordingPowerControl power;
    test::RecordingClockSetter clockSetter;
    test::TempDir autostartDir;
    XdgAutostartEntry autorun;
    std::unique_ptr<CVemtoDlg> window;
};

Window* g_window = nullptr; // made in main, inside the application's life

Window& SharedWindow() {
    return *g_window;
}

// The page shows the list's first screen: the view lays out and paints its visible rows.
void ShowList(CDlgTimeSetting& page) {
    QApplication::processEvents();
    benchmark::DoNotOptimize(page.offerTable().viewport()->grab());
}

void BM_FillOfferList(benchmark::State& state) {
    CDlgTimeSetting& page = SharedWindow().page();
    std::vector<OfferRecord> offers;
    offers.reserve(kOffers);
    for (int i = 0; i < kOffers; ++i) {
        offers.push_back(Offer(i));
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<OfferRecord> copy = offers;
        page.clearRows();
        QApplication::processEvents();
        state.ResumeTiming();
        page.FillOfferList(std::move(copy));
        ShowList(page);
    }
    if (page.model().rowCount() != kOffers) {
        state.SkipWithError("the list does not hold every offer");
    }
    state.SetItemsProcessed(state.iterations() * kOffers);
}
BENCHMARK(BM_FillOfferList)->Unit(benchmark::kMillisecond);

void BM_SearchStore(benchmark::State& state) {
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
BENCHMARK(BM_SearchStore)->Unit(benchmark::kMillisecond);

void BM_PageSearch(benchmark::State& state) {
    CDlgTimeSetting& page = SharedWindow().page();
    page.findChild<QLineEdit*>(QStringLiteral("containsEdit"))->setText(QStringLiteral("保温杯"));
    page.findChild<QLineEdit*>(QStringLiteral("excludesEdit"))->clear();
    for (auto _ : state) {
        page.search();
        ShowList(page);
    }
    if (page.model().rowCount() != kOffers / 2) {
        state.SkipWithError("the search did not find every matching offer");
    }
    state.SetItemsProcessed(state.iterations() * kOffers);
}
BENCHMARK(BM_PageSearch)->Unit(benchmark::kMillisecond);

int RunBenchmarks(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto window = std::make_unique<Window>();
    g_window = window.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.reset();
    g_window = nullptr;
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
