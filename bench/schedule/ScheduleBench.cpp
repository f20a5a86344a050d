// How the schedule computation scales: slots for 10,000 and 100,000 offers, and a whole even
// plan that writes every planned time with its own statement.
#include "schedule/EvenSpread.h"
#include "schedule/OfferRowList.h"
#include "schedule/RuleTimes.h"
#include "schedule/SchedulePlan.h"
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
BENCHMARK(BM_EvenSpread)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RuleTimes(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(RuleTimes(count, kWindows, "0 5 17 ", "0 15 30 45 "));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RuleTimes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The offers of one account, stored and listed as the offer list shows them.
std::vector<OfferRecord> StoreOffers(LocalStore& store, int count) {
    std::vector<OfferRecord> offers;
    store.transaction([&] {
        for (int i = 0; i < count; ++i) {
            OfferRecord offer;
            offer.gid = std::to_string(1000000 + i);
            offer.gname = "不锈钢保温杯 " + std::to_string(i);
            offer.gtype = "杯子" + std::to_string(i % 20);
            offer.uname = "seller";
            store.execute("INSERT INTO tbl_goods (GID, GNAME, GTYPE, GSENDED, UNAME) VALUES (?, ?, ?, 0, ?)",
                          {1000000 + i, offer.gname, offer.gtype, offer.uname});
            offers.push_back(std::move(offer));
        }
    });
    return offers;
}

void BM_PlanEvenly(benchmark::State& state) {
    test::TestDatabase db;
    const auto offers = StoreOffers(db.store(), static_cast<int>(state.range(0)));
    AccountList accounts;
    OfferRowList rows;
    rows.fill(offers, offers.size());
    const PlanContext context{rows, db.store(), accounts};
    for (auto _ : state) {
        if (PlanEvenly(context, false, kWindows) != offers.size()) {
            state.SkipWithError("the plan did not write every offer");
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlanEvenly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vemto

BENCHMARK_MAIN();
