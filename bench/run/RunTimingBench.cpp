// How closely a run keeps its planned seconds with the real clock, and how fast it catches up
// on offers whose times have passed. Both run against the simulator on loopback.
#include "run/RepostRun.h"
#include "schedule/TimeOfDay.h"
#include "store/OfferBook.h"
#include "support/FakeMarketplace.h"
#include "support/RecordingMessenger.h"
#include "support/RecordingRunEvents.h"
#include "support/TestDatabase.h"
#include "system/LocalCalendar.h"
#include "system/SystemClock.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <thread>

namespace vemto {
namespace {

using namespace std::chrono_literals;

struct RunBench {
    explicit RunBench(int offers) : market(Accounts(offers)), client(messenger) { market.useAsMarketplace(); }

    static std::vector<test::FakeAccount> Accounts(int offers) {
        test::FakeAccount account{"seller01", "p&ss#1", {}, {}};
        for (int i = 0; i < offers; ++i) {
            account.offers.push_back({std::to_string(100000 + i), "保温杯", "杯子", false, false, true});
        }
        return {account};
    }

    // Plans offer i at time(i) and runs until every offer has been reposted.
    template <typename PlannedTime> void runAll(int offers, PlannedTime time) {
        db.store().transaction([&] {
            for (int i = 0; i < offers; ++i) {
                db.addOffer(std::to_string(100000 + i), "保温杯", "杯子", "seller01",
                            FormatTimeOfDay(time(i)));
            }
        });
        book.load("seller01", "p&ss#1", messenger);
        HistoryWriter history(db.store(), messenger);
        RepostRun run({book, db.store(), client, clock, events, messenger, power, history});
        run.setCatchUpRules({std::chrono::milliseconds(0), {}}); // the machinery's rate, without a pace
        std::jthread starter([&] { run.StartRun(); });
        while (market.reposts().size() < static_cast<std::size_t>(offers)) {
            std::this_thread::sleep_for(50ms);
        }
        run.StopRun();
    }

    test::FakeMarketplace market;
    test::TestDatabase db;
    test::RecordingMessenger messenger;
    test::RecordingRunEvents events;
    OfferBook book{db.store(), events};
    test::RecordingPowerControl power;
    SystemClock clock;
    MarketplaceClient client;
};

int SecondOfDayNow(int ahead) {
    const std::time_t now = std::time(nullptr) + ahead;
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// 200 offers over the next ten seconds, 20 per second, from 5 s on (the run needs about
// 4 s to start, sign in and read its rows).
void BM_LatenessBehindPlannedSecond(benchmark::State& state) {
    constexpr int kOffers = 200;
    for (auto _ : state) {
        RunBench bench(kOffers);
        const int first = SecondOfDayNow(5);
        bench.runAll(kOffers, [&](int i) { return first + i / 20; });
        std::vector<double> lateness;
        const std::time_t today = std::time(nullptr);
        for (const auto& repost : bench.market.reposts()) {
            const int i = std::stoi(repost.offerId) - 100000;
            const auto planned =
                LocalTimeOnDateOf(std::chrono::system_clock::from_time_t(today), first + i / 20);
            const auto sent = std::chrono::system_clock::time_point(std::chrono::milliseconds(repost.timeMs));
            lateness.push_back(std::chrono::duration<double, std::milli>(sent - planned).count());
        }
        std::sort(lateness.begin(), lateness.end());
        state.counters["median_late_ms"] = lateness[lateness.size() / 2];
        state.counters["worst_late_ms"] = lateness.back();
        state.counters["earliest_ms"] = lateness.front();
    }
}
BENCHMARK(BM_LatenessBehindPlannedSecond)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// 2,000 offers whose times have passed: reposted one after another as fast as the marketplace answers.
void BM_CatchUpRate(benchmark::State& state) {
    constexpr int kOffers = 2000;
    for (auto _ : state) {
        RunBench bench(kOffers);
        bench.runAll(kOffers, [](int) { return 1; }); // 00:00:01
        const auto reposts = bench.market.reposts();
        const double seconds = static_cast<double>(reposts.back().timeMs - reposts.front().timeMs) / 1000.0;
        state.counters["reposts_per_s"] = (kOffers - 1) / std::max(seconds, 0.001);
    }
}
BENCHMARK(BM_CatchUpRate)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// 10,000 passed offers caught up, with the run history written (1) and with its writes turned
// into no-ops (0: the table is replaced by a view whose trigger stores nothing), so the
// difference is what recording costs a repost.
void BM_HistoryCostPerRepost(benchmark::State& state) {
    constexpr int kOffers = 10000;
    const bool history = state.range(0) == 1;
    for (auto _ : state) {
        RunBench bench(kOffers);
        if (!history) {
            bench.db.store().execute("DROP TABLE tbl_history");
            bench.db.store().execute(
                "CREATE VIEW tbl_history AS SELECT '' AS HTIME, '' AS UNAME, '' AS GID, '' AS GNAME, "
                "'' AS GSENDTIME, '' AS HRESULT, 0 AS HLATE, '' AS HDETAIL");
            bench.db.store().execute(
                "CREATE TRIGGER history_off INSTEAD OF INSERT ON tbl_history BEGIN SELECT 1; END");
        }
        bench.runAll(kOffers, [](int) { return 1; }); // 00:00:01
        const auto reposts = bench.market.reposts();
        const double seconds = static_cast<double>(reposts.back().timeMs - reposts.front().timeMs) / 1000.0;
        state.counters["reposts_per_s"] = (kOffers - 1) / std::max(seconds, 0.001);
        state.counters["us_per_repost"] = seconds * 1e6 / (kOffers - 1);
        state.counters["history_rows"] = static_cast<double>(
            bench.db.store().query("SELECT COUNT(*) AS n FROM tbl_history")[0].integer("n"));
    }
}
BENCHMARK(BM_HistoryCostPerRepost)
    ->Arg(0)
    ->Arg(1)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace vemto

BENCHMARK_MAIN();
