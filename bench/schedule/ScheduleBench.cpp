// How the schedule computation scales: slots for up to 1,000,000 offers, and a whole even
// plan computed and applied (every planned time written to the store and to memory).
#include "schedule/EvenSpread.h"
#include "schedule/RuleTimes.h"
#include "schedule/SchedulePlan.h"
#include "store/OfferBook.h"
#include "support/QuietBookEvents.h"
#include "support/RecordingMessenger.h"
#include "support/TestDatabase.h"

#include <benchmark/benchmark.h>

namespace vemto {
namespace {

constexpr const char* kWindows = "08:00:00---12:00:00|14:00:00---18:00:00|20:00:00---23:00:00|";

void BM_EvenSpread(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvenSpread(count, kWindows));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EvenSpread)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_RuleTimes(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(RuleTimes(count, kWindows, "0 5 17 ", "0 15 30 45 "));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RuleTimes)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One account's offers in a store and listed, as after a download.
struct ListedOffers {
    explicit ListedOffers(int count) {
        db.store().transaction([&] {
            for (int i = 0; i < count; ++i) {
                db.addOffer(std::to_string(1000000 + i), "不锈钢保温杯 " + std::to_string(i),
                            "杯子" + std::to_string(i % 20), "seller");
                scope.push_back({std::to_string(1000000 + i), "seller"});
            }
        });
        book.load("seller", "pw", messenger);
    }

    void plan(benchmark::State& state) {
        const auto planned = PlanInOrder(scope, PlanMode::Even, kWindows);
        if (!planned || planned->size() != scope.size()) {
            state.SkipWithError("the plan did not place every offer");
            return;
        }
        book.applyPlan(*planned, false);
    }

    test::TestDatabase db;
    test::QuietBookEvents events;
    OfferBook book{db.store(), events};
    test::RecordingMessenger messenger;
    std::vector<OfferRef> scope;
};

// The first plan after a download: every row grows from no time to a time.
void BM_PlanEvenlyFirstTime(benchmark::State& state) {
    ListedOffers listed(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        listed.db.store().execute("UPDATE tbl_goods SET GSENDTIME = NULL");
        listed.db.store().execute("PRAGMA wal_checkpoint(TRUNCATE)");
        state.ResumeTiming();
        listed.plan(state);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlanEvenlyFirstTime)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A plan over offers that already have times: each row's time is rewritten in place.
void BM_PlanEvenly(benchmark::State& state) {
    ListedOffers listed(static_cast<int>(state.range(0)));
    listed.plan(state);
    for (auto _ : state) {
        listed.plan(state);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlanEvenly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vemto

BENCHMARK_MAIN();
