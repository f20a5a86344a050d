// How the store's write pattern scales with 10,000 offers, and the account loader and the offer
// list's reading with up to 1,000,000 (their memory per offer among the counters).
#include "run/HistoryWriter.h"
#include "store/HistoryTable.h"
#include "store/OfferBook.h"
#include "store/OfferTable.h"
#include "support/QuietBookEvents.h"
#include "support/RecordingMessenger.h"
#include "support/TestDatabase.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <string>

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

// The resident memory of the process in bytes (Linux).
double ResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) * 1024;
        }
    }
    return 0;
}

// An account's offers read into memory, as at start-up; bytes_per_offer is what they hold (with
// their index by identifier).
void BM_LoadAccountOffers(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    test::TestDatabase db;
    db.store().transaction([&] { db.addManyOffers("seller", 100000, static_cast<std::size_t>(count)); });
    test::RecordingMessenger messenger;
    test::QuietBookEvents events;
    std::unique_ptr<OfferBook> book;
    double before = ResidentBytes();
    for (auto _ : state) {
        state.PauseTiming();
        book.reset();
        book = std::make_unique<OfferBook>(db.store(), events);
        before = ResidentBytes();
        state.ResumeTiming();
        book->load("seller", "pw", messenger);
    }
    if (state.iterations() == 1) { // later loads reuse the memory of the first
        state.counters["bytes_per_offer"] = (ResidentBytes() - before) / count;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadAccountOffers)->Arg(kOffers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAccountOffers)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every stored offer read row by row, as vemto-cli offers lists them.
void BM_ReadEveryOffer(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    test::TestDatabase db;
    db.store().transaction([&] { db.addManyOffers("seller", 100000, static_cast<std::size_t>(count)); });
    std::size_t read = 0;
    for (auto _ : state) {
        read = 0;
        OfferTable(db.store()).forEachFound({}, [&](OfferRecord&& offer) {
            benchmark::DoNotOptimize(offer);
            ++read;
        });
    }
    if (read != static_cast<std::size_t>(count)) {
        state.SkipWithError("not every offer was read");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReadEveryOffer)->Arg(1000000)->Unit(benchmark::kMillisecond);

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
