/*
 * Checks the table of past reposts on real database files: how an older file gains it, how a table
 * with other columns is refused, and how entries are read by day and removed by age. The first two
 * tests change a fresh file through a raw SQLite connection and close it before LocalStore::open
 * sees it. The last adds entries out of time order and close to midnight, so that the sorting and
 * the limits of a day show.
 */
#include "store/HistoryTable.h"

#include "store/DatabaseFile.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "system/PathText.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vemto {
namespace {

HistoryEntry Entry(const std::string& time, const std::string& user, const std::string& gid,
                   RepostOutcome outcome, const std::string& detail = {}) {
    // The title has a comma and quotation marks in it, which must come back unchanged; the 3 is
    // read back as secondsLate.
    return {time, user, gid, "标题, \"引号\"", "08:00:00", outcome, 3, detail};
}

void Exec(const std::filesystem::path& file, const char* sql) {
    sqlite3* raw = nullptr;
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its next step.
    ASSERT_EQ(sqlite3_open(PathToUtf8(file).c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

// A database of the version before the history: it gains the table when opened, and keeps
// everything it held.
TEST(HistoryTable, AnOlderDatabaseGainsTheTableAndLosesNothing) {
    test::TempDir dir;
    const auto file = dir / "Wsvemto.dll";
    CreateDatabaseFile(file);
    Exec(file,
         "DROP TABLE tbl_history; INSERT INTO tbl_user VALUES ('seller01', 'v1:x');"
         "INSERT INTO tbl_goods (GID, GNAME, GTYPE, GSENDTIME, UNAME) VALUES (1001, 't', 'c', '08:00:00', "
         "'seller01')");

    auto store = LocalStore::open(file);
    HistoryTable(*store).add(Entry("2026-12-16 08:00:03", "seller01", "1001", RepostOutcome::Reposted));
    EXPECT_EQ(HistoryTable(*store).day("2026-12-16").size(), 1u);
    EXPECT_EQ(store->query("SELECT * FROM tbl_user").size(), 1u);
    EXPECT_EQ(store->query("SELECT * FROM tbl_goods WHERE GSENDTIME = '08:00:00'").size(), 1u);
    // Closes the first store, so the entry counted next must come from the file.
    store.reset();
    // Opened again, it is left as it is.
    EXPECT_EQ(HistoryTable(*LocalStore::open(file)).day("2026-12-16").size(), 1u);
}

TEST(HistoryTable, AHistoryTableOfOtherColumnsIsRefused) {
    test::TempDir dir;
    const auto file = dir / "Wsvemto.dll";
    CreateDatabaseFile(file);
    Exec(file, "DROP TABLE tbl_history; CREATE TABLE tbl_history (something TEXT)");
    EXPECT_THROW(LocalStore::open(file), StoreError);
}

TEST(HistoryTable, ReadsADayInOrderByAccountAndRemovesOldDays) {
    test::TestDatabase db;
    HistoryTable history(db.store());
    history.add(Entry("2026-09-17 23:59:59", "seller01", "1", RepostOutcome::Reposted));
    history.add(Entry("2026-09-18 00:00:00", "seller01", "2", RepostOutcome::Reposted));
    history.add(Entry("2026-12-16 09:00:00", "seller02", "3", RepostOutcome::Failed, "HTTP 500"));
    history.add(Entry("2026-12-16 08:00:00", "seller01", "4", RepostOutcome::Skipped));
    history.add(Entry("2026-12-16 09:30:00", "seller02", "3", RepostOutcome::Failed, "HTTP 502"));
    history.add(Entry("2026-12-17 00:00:01", "seller01", "5", RepostOutcome::Reposted));

    const auto day = history.day("2026-12-16");
    ASSERT_EQ(day.size(), 3u);
    EXPECT_EQ(day[0].gid, "4");
    EXPECT_EQ(day[0].outcome, RepostOutcome::Skipped);
    EXPECT_EQ(day[0].title, "标题, \"引号\"");
    EXPECT_EQ(day[0].secondsLate, 3);
    EXPECT_EQ(day[2].detail, "HTTP 502");
    EXPECT_EQ(history.day("2026-12-16", "seller01").size(), 1u);
    // Offer 3 failed twice, at 09:00 and 09:30, yet its pair of account and identifier is listed
    // once.
    EXPECT_EQ(history.failedOffers("2026-12-16"),
              (std::vector<std::pair<std::string, std::string>>{{"seller02", "3"}}));
    EXPECT_EQ(history.lastFailure("2026-12-16")->detail, "HTTP 502");
    EXPECT_FALSE(history.lastFailure("2026-12-17"));

    // The limit itself is kept: 23:59:59 on the 17th goes, 00:00:00 on the 18th stays, hence 1.
    EXPECT_EQ(history.removeBefore("2026-09-18"), 1);
    EXPECT_TRUE(history.day("2026-09-17").empty());
    EXPECT_EQ(history.day("2026-09-18").size(), 1u);
}

} // namespace
} // namespace vemto
