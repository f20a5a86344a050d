// vemto-cli's plan and offer list on 100,000 and 1,000,000 offers of 100 accounts, run in this
// process with their output written to a file, each beside its floor: the same rows read by a bare
// SQLite statement, the same updates made by bare SQLite statements in one transaction, and the
// same bytes written to the same file. The ratio of a command to its floor is what our own
// bookkeeping adds to the store's and the file's work.
#include "cli/CliEnvironment.h"
#include "cli/UnchangedAutorunEntry.h"
#include "cli/VemtoCli.h"
#include "run/platform/XdgAutostartEntry.h"
#include "support/RecordingRunEvents.h"
#include "support/TestDatabase.h"
#include "system/SystemClock.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <vector>

namespace vemto {
namespace {

constexpr std::size_t kAccounts = 100;
// Two days' windows, taken in turn, so that every plan gives every offer a new time.
const std::string kWindows[2] = {"08:00:00---20:00:00|", "09:00:00---21:00:00|"};

// A database of count offers, count / kAccounts for each account, made once for each size.
test::TestDatabase& OfferDatabase(std::size_t count) {
    static std::map<std::size_t, std::unique_ptr<test::TestDatabase>> made;
    auto& db = made[count];
    if (!db) {
        db = std::make_unique<test::TestDatabase>();
        db->store().transaction([&] {
            for (std::size_t account = 0; account < kAccounts; ++account) {
                db->addManyOffers("seller" + std::to_string(account),
                                  600000000000LL + static_cast<long long>(account * count),
                                  count / kAccounts);
            }
            db->store().execute("INSERT INTO tbl_config (timespan) VALUES (?)", {kWindows[0]});
        });
    }
    return *db;
}

void UseWindows(test::TestDatabase& db, const std::string& windows) {
    db.store().execute("UPDATE tbl_config SET timespan = ?", {windows});
}

// Takes the windows that the last plan did not use, whichever benchmark made it.
void UseOtherWindows(test::TestDatabase& db) {
    static std::size_t turn = 0;
    UseWindows(db, kWindows[++turn % 2]);
}

// Runs vemto-cli with args on db, its standard output written to outFile; returns its status.
int RunCli(test::TestDatabase& db, const std::vector<std::string>& args,
           const std::filesystem::path& outFile) {
    std::istringstream in;
    std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
    std::ostringstream err;
    Console console(in, out, err);
    SystemClock clock;
    test::RecordingPowerControl power;
    test::RecordingClockSetter clockSetter;
    UnchangedAutorunEntry autorun;
    XdgAutostartEntry logOnEntry(db.dir() / "autostart");
    std::vector<std::string> all = {"--db", db.file().string()};
    all.insert(all.end(), args.begin(), args.end());
    CliEnvironment environment{console,
                               Platform{clock, power, autorun, clockSetter},
                               {db.file()},
                               db.dir() / "secret.key",
                               db.dir() / "vemto-cli",
                               logOnEntry,
                               db.dir() / "vemto",
                               {}};
    return RunVemtoCli(all, environment);
}

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The floor's own connection to the database.
class BareDatabase {
public:
    explicit BareDatabase(const std::filesystem::path& file) { sqlite3_open(file.string().c_str(), &db_); }
    ~BareDatabase() { sqlite3_close(db_); }
    BareDatabase(const BareDatabase&) = delete;
    BareDatabase& operator=(const BareDatabase&) = delete;

    // Reads the columns the commands print, every row in stored order; returns the bytes read.
    std::size_t readOffers() {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(
            db_, "SELECT rowid, GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME FROM tbl_goods ORDER BY rowid",
            -1, &select, nullptr);
        std::size_t bytes = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int column = 1; column < 7; ++column) {
                sqlite3_column_text(select, column);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(select, column));
            }
        }
        sqlite3_finalize(select);
        return bytes;
    }

    // Gives every row a time of its own by its rowid, in one transaction with one statement.
    void updateTimes(std::size_t count, int offsetSeconds) {
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(db_, "UPDATE tbl_goods SET GSENDTIME = ? WHERE rowid = ?", -1, &update, nullptr);
        char time[16];
        for (std::size_t row = 1; row <= count; ++row) {
            const auto second =
                static_cast<int>((row * 43200 / count + static_cast<std::size_t>(offsetSeconds)) % 86400);
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
            sqlite3_bind_text(update, 1, time, 8, SQLITE_TRANSIENT);
            sqlite3_bind_int64(update, 2, static_cast<sqlite3_int64>(row));
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* db_ = nullptr;
};

// bytes written to file in pieces of 64 KiB, as the command line writes its results.
void WriteInPieces(const std::string& bytes, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        out.write(bytes.data() + at, static_cast<std::streamsize>(std::min(kPiece, bytes.size() - at)));
        out.flush();
    }
}

void CountOffers(benchmark::State& state, std::size_t count, std::size_t bytes) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// vemto-cli offers: every offer, one line each.
void BM_OffersCommand(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    test::TestDatabase& db = OfferDatabase(count);
    const auto outFile = db.dir() / "offers.out";
    for (auto _ : state) {
        if (RunCli(db, {"offers"}, outFile) != 0) {
            state.SkipWithError("offers failed");
        }
    }
    CountOffers(state, count, std::filesystem::file_size(outFile));
}
BENCHMARK(BM_OffersCommand)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of vemto-cli offers: the same rows read, the same bytes written.
void BM_OffersFloor(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    test::TestDatabase& db = OfferDatabase(count);
    const auto outFile = db.dir() / "offers-floor.out";
    RunCli(db, {"offers"}, outFile);
    const std::string bytes = FileText(outFile);
    BareDatabase bare(db.file());
    for (auto _ : state) {
        benchmark::DoNotOptimize(bare.readOffers());
        WriteInPieces(bytes, outFile);
    }
    CountOffers(state, count, bytes.size());
}
BENCHMARK(BM_OffersFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// vemto-cli plan with arg (--even, --rules): every offer gets a new time, then is printed.
void PlanCommand(benchmark::State& state, const std::string& mode) {
    const auto count = static_cast<std::size_t>(state.range(0));
    test::TestDatabase& db = OfferDatabase(count);
    db.store().execute("DELETE FROM tbl_advset");
    db.store().execute("INSERT INTO tbl_advset (adv_minute, adv_second) VALUES (?, ?)",
                       {"0 10 20 30 40 50 ", "0 15 30 45 "});
    const auto outFile = db.dir() / "plan.out";
    UseOtherWindows(db);
    RunCli(db, {"plan", mode}, outFile); // every offer has a time: each plan below changes them all
    for (auto _ : state) {
        state.PauseTiming();
        UseOtherWindows(db);
        state.ResumeTiming();
        if (RunCli(db, {"plan", mode}, outFile) != 0) {
            state.SkipWithError("plan failed");
        }
    }
    UseWindows(db, kWindows[0]);
    CountOffers(state, count, std::filesystem::file_size(outFile));
}
void BM_PlanEvenCommand(benchmark::State& state) {
    PlanCommand(state, "--even");
}
BENCHMARK(BM_PlanEvenCommand)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_PlanRulesCommand(benchmark::State& state) {
    PlanCommand(state, "--rules");
}
BENCHMARK(BM_PlanRulesCommand)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of vemto-cli plan: the rows read, every row's time updated by its rowid, the rows read
// again and the same bytes written.
void BM_PlanFloor(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    test::TestDatabase& db = OfferDatabase(count);
    const auto outFile = db.dir() / "plan-floor.out";
    RunCli(db, {"plan", "--even"}, outFile);
    const std::string bytes = FileText(outFile);
    BareDatabase bare(db.file());
    static int turn = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bare.readOffers());
        bare.updateTimes(count, 3600 * (++turn % 2));
        benchmark::DoNotOptimize(bare.readOffers());
        WriteInPieces(bytes, outFile);
    }
    CountOffers(state, count, bytes.size());
}
BENCHMARK(BM_PlanFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vemto

BENCHMARK_MAIN();
