// How the store's write pattern and the account loader scale with 10,000 offers.
#include "run/HistoryWriter.h"
#include "store/HistoryTable.h"
#include "store/LoadAccountOffers.h"
#include "store/OfferTable.h"
#include "support/RecordingMessenger.h"
#include "support/TestDatabase.h"

#include <benchmark/benchmark.h>

namespace vemto {
namespace {

constexpr int kOffers = 10000;

void InsertOffers(LocalStore& store, int count) {
    for (int i = 0; i < count; ++i) {
        store.execute(
            "INSERT INTO tbl_goods (GID, GNAME, GTYPE, GSENDED, UNAME) VALUES (?, ?, ?, ?, ?)",
            {100000 + i, "不锈钢保温杯 " + std::to_string(i), "杯子" + std::to_string(i % 20), 0, "seller"});
    }
}

// One statement each, as the planned times and the marks are written.
void BM_InsertOneStatementEach(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        test::TestDatabase db;
        state.ResumeTiming();
        InsertOffers(db.store(), kOffers);
    }
    state.SetItemsProcessed(state.iterations() * kOffers);
}
BENCHMARK(BM_InsertOneStatementEach)->Unit(benchmark::kMillisecond);

// The same rows inside one transaction, as a download stores them.
void BM_InsertInOneTransaction(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        test::TestDatabase db;
        state.ResumeTiming();
        db.store().transaction([&] { InsertOffers(db.store(), kOffers); });
    }
    state.SetItemsProcessed(state.iterations() * kOffers);
}
BENCHMARK(BM_InsertInOneTransaction)->Unit(benchmark::kMillisecond);

void BM_LoadAccountOffers(benchmark::State& state) {
    test::TestDatabase db;
    db.store().transaction([&] { InsertOffers(db.store(), kOffers); });
    test::RecordingMessenger messenger;
    AccountList accounts;
    const auto position = accounts.append(Account{"seller", "pw", {}, {}});
    for (auto _ : state) {
        LoadAccountOffers(db.store(), accounts, position, messenger);
    }
    state.SetItemsProcessed(state.iterations() * kOffers);
}
BENCHMARK(BM_LoadAccountOffers)->Unit(benchmark::kMillisecond);

// What a repost writes: its mark alone (0), or its mark and its history row handed to the
// history writer (1), for 10,000 offers one after another; the writer's last batch is written
// before the clock stops, so the figure holds all the history's work.
void BM_MarkRepostedWithHistory(benchmark::State& state) {
    const bool history = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        test::TestDatabase db;
        test::RecordingMessenger messenger;
        db.store().transaction([&] { InsertOffers(db.store(), kOffers); });
        HistoryWriter writer(db.store(), messenger);
        state.ResumeTiming();
        for (int i = 0; i < kOffers; ++i) {
            const std::string gid = std::to_string(100000 + i);
            OfferTable(db.store()).markReposted(gid, "seller");
            if (history) {
                writer.add({"2026-12-17 08:00:00", "seller", gid, "不锈钢保温杯", "08:00:00",
                            RepostOutcome::Reposted, 0, ""});
            }
        }
        writer.flush();
    }
    state.SetItemsProcessed(state.iterations() * kOffers);
}
BENCHMARK(BM_MarkRepostedWithHistory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vemto

BENCHMARK_MAIN();
