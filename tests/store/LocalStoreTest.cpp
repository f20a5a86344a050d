/*
 * Runs the SQLite store against real files: values bound and read, errors, transactions, one
 * connection shared by threads, and the opening of files that are foreign, locked, read-only,
 * missing or of an earlier version. The opening tests prepare the file first, some through a raw
 * SQLite connection. Where opening must fail, they also compare the file's bytes, or its absence,
 * so that a refusal which still changes the disk does not pass.
 */
#include "store/LocalStore.h"

#include "store/DatabaseFile.h"
#include "support/TestDatabase.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"
#include "system/PathText.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sqlite3.h>
#include <thread>

namespace vemto {
namespace {

using test::ReadBytes;

TEST(LocalStore, BoundTextsComeBackUnchanged) {
    test::TestDatabase db;
    // Quotes, LIKE wildcards, a statement separator and a comment mark: pasted into the SQL this
    // text would change the statement, while a bound one is only a value.
    const std::string tricky = "不锈钢 'quoted' \"double\" 100% _x_ ; DROP TABLE tbl_goods; --";
    db.store().execute("INSERT INTO tbl_goods (GID, GNAME, GTYPE, UNAME) VALUES (?, ?, ?, ?)",
                       {7, tricky, "杯子%", "seller'01"});

    const auto rows = db.store().query("SELECT gname, gtype FROM tbl_goods WHERE UNAME = ?", {"seller'01"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("GNAME"), tricky);
    EXPECT_EQ(rows[0].text("gtype"), "杯子%");
}

TEST(LocalStore, ColumnNamesIgnoreCaseAndNullReadsEmpty) {
    test::TestDatabase db;
    db.store().execute("insert into TBL_GOODS (gid, gname, gsendtime, uname) values (?, ?, NULL, ?)",
                       {12, "title", "u"});
    const auto rows = db.store().query("SELECT GID, GNAME, GSendTime, GSENDED FROM tbl_goods");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("gid"), "12");
    EXPECT_EQ(rows[0].text("Gname"), "title");
    EXPECT_EQ(rows[0].text("GSENDTIME"), "");
    EXPECT_EQ(rows[0].integer("gsended"), 0);
    // A column that was not selected reads as empty, just as a NULL does, so a misspelt name gives
    // no error.
    EXPECT_EQ(rows[0].text("no_such_column"), "");
}

// Offer identifiers are bound as their text everywhere: the GID column's integer affinity then
// stores and compares a numeric identifier as a number and keeps any other as written.
TEST(LocalStore, OfferIdentifiersCompareAsTheyAreStored) {
    test::TestDatabase db;
    for (const char* gid : {"1001", "0042", "abc-7"}) {
        db.store().execute("INSERT INTO tbl_goods (GID, GNAME, UNAME) VALUES (?, 't', 'u')", {gid});
    }
    // The number is how many rows the update must touch. "0042" was stored as the number 42, so
    // "42" finds it; "abc-7" cannot become a number and is compared as text; "1001.5" becomes a
    // number equal to no stored one.
    const std::pair<const char*, int> cases[] = {
        {"1001", 1}, {"42", 1}, {"abc-7", 1}, {"abc", 0}, {"1001.5", 0}};
    for (const auto& [gid, expected] : cases) {
        EXPECT_EQ(db.store().execute("UPDATE tbl_goods SET GSENDED = 1 WHERE GID = ?", {gid}), expected)
            << gid;
    }
    // Index 1 is the second row inserted, the one given as "0042"; its leading zeros are gone.
    EXPECT_EQ(db.store().query("SELECT GID FROM tbl_goods WHERE GNAME = 't' ORDER BY rowid")[1].text("GID"),
              "42");
}

TEST(LocalStore, StatementErrorCarriesDriverText) {
    test::TestDatabase db;
    try {
        db.store().execute("UPDATE tbl_nothing SET x = 1");
        FAIL() << "expected a store error";
    } catch (const StoreError& error) {
        // This is SQLite's message alone. The "Database error: " that the loading tests see before
        // such a text is not part of the exception.
        EXPECT_STREQ(error.what(), "no such table: tbl_nothing");
    }
}

TEST(LocalStore, FailedTransactionLeavesNothingBehind) {
    test::TestDatabase db;
    db.addOffer("1", "kept", "c", "u");
    EXPECT_THROW(db.store().transaction([&] {
        // This delete succeeds before the next statement fails, so the row is there afterwards
        // only if the transaction took the delete back. The exception must also leave
        // transaction() and reach the caller.
        db.store().execute("DELETE FROM tbl_goods WHERE UNAME = ?", {"u"});
        db.store().execute("INSERT INTO tbl_nothing VALUES (1)");
    }),
                 StoreError);
    EXPECT_EQ(db.store().query("SELECT gname FROM tbl_goods").size(), 1u);
}

TEST(LocalStore, ManyThreadsShareTheConnectionWithoutLoss) {
    test::TestDatabase db;
    constexpr int kThreads = 6;
    constexpr int kRowsEach = 300;
    {
        // The inner block ends the life of the threads: a jthread joins when destroyed, so the
        // count after it sees the work of every thread.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kRowsEach; ++i) {
                    // Each thread has its own range of identifiers, 10000 apart for 300 rows:
                    // thread 2 writes 20000 to 20299. With no overlap, 6 * 300 = 1800 rows must
                    // also be 1800 different identifiers. An exception leaving a thread's function
                    // would end the whole program.
                    db.store().execute("INSERT INTO tbl_goods (GID, GNAME, UNAME) VALUES (?, ?, ?)",
                                       {t * 10000 + i, "t", "user" + std::to_string(t)});
                    db.store().query("SELECT COUNT(*) AS count FROM tbl_goods WHERE UNAME = ?",
                                     {"user" + std::to_string(t)});
                }
            });
        }
    }
    const auto count =
        db.store().query("SELECT COUNT(*) AS count, COUNT(DISTINCT GID) AS ids FROM tbl_goods");
    EXPECT_EQ(count[0].integer("count"), kThreads * kRowsEach);
    EXPECT_EQ(count[0].integer("ids"), kThreads * kRowsEach);
}

// A file that opening must refuse, and the message it gives. The name becomes part of the test's
// name, so it must be unique and made of letters and digits.
struct WrongFileCase {
    const char* name;
    std::string content; // empty: a SQLite database without tbl_ltime
    const char* expectedText;
};

class WrongFile : public testing::TestWithParam<WrongFileCase> {};

TEST_P(WrongFile, GivesDriverTextAndStaysByteIdentical) {
    test::TempDir dir;
    const auto file = dir / "Wsvemto.dll";
    if (GetParam().content.empty()) {
        CreateDatabaseFile(file);
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(PathToUtf8(file).c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE tbl_ltime", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw); // the last close checkpoints the journal into the file
    } else {
        std::ofstream(file, std::ios::binary) << GetParam().content;
    }
    // Read only after the raw connection is closed, so that what its closing writes is not taken
    // for a change made by opening.
    const std::string before = ReadBytes(file);

    try {
        LocalStore::open(file);
        FAIL() << "expected a store error";
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), GetParam().expectedText);
    }
    EXPECT_EQ(ReadBytes(file), before);
}

// The lengths 20 and 16 keep the zero bytes: a string built from the literal alone would stop at
// the first one and lose part of the header. The second case has the right signature with nothing
// valid after it, 100 bytes in all.
INSTANTIATE_TEST_SUITE_P(
    Files, WrongFile,
    testing::Values(WrongFileCase{"AccessFile",
                                  std::string("\0\x01\0\0Standard Jet DB\0", 20) + std::string(4000, 'x'),
                                  "file is not a database"},
                    WrongFileCase{"TruncatedSqlite",
                                  std::string("SQLite format 3\0", 16) + std::string(84, '\x01'),
                                  "file is not a database"},
                    WrongFileCase{"TableMissing", "", "no such table: tbl_ltime"}),
    [](const auto& info) { return info.param.name; });

TEST(LocalStore, AFileLockedForAMomentIsWaitedForAtOpening) {
    test::TempDir dir;
    const auto file = dir / "Wsvemto.dll";
    CreateDatabaseFile(file);
    // Another connection takes the file for itself (as a backup tool or a shell in exclusive
    // mode does) and lets it go a moment later.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(PathToUtf8(file).c_str(), &other), SQLITE_OK);
    // In exclusive locking mode a connection keeps its lock after COMMIT. The file is therefore
    // free again only when this connection is closed, not when the transaction ends.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // Opening starts while the lock is still held and must outlast these 300 ms. The thread is
    // declared after dir, so it is joined before the directory is removed.
    std::jthread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_close(other);
    });
    std::unique_ptr<LocalStore> store;
    EXPECT_NO_THROW(store = LocalStore::open(file));
}

TEST(LocalStore, AFileThatMayNotBeWrittenIsRefusedAndLeftAlone) {
    if (test::RunningAsRoot()) {
        GTEST_SKIP() << "root writes any file (tests/reliability runs this case as another user)";
    }
    if (!test::HasPosixFileModes()) {
        GTEST_SKIP() << test::kNoPosixFileModes << ": mode 0400 becomes the read-only attribute";
    }
    test::TempDir dir;
    const auto file = dir / "Wsvemto.dll";
    CreateDatabaseFile(file);
    // Replaces all permission bits, which leaves only reading by the owner.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    const std::string before = ReadBytes(file);
    try {
        LocalStore::open(file);
        FAIL() << "expected a store error";
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), "attempt to write a readonly database");
    }
    EXPECT_EQ(ReadBytes(file), before);
    // The directory can still be written to, so SQLite would be able to create these companion
    // files although the database itself is read-only.
    EXPECT_FALSE(std::filesystem::exists(dir / "Wsvemto.dll-shm")) << "nothing read-only left beside it";
    EXPECT_FALSE(std::filesystem::exists(dir / "Wsvemto.dll-wal"));
}

// A file of an earlier version may hold an offer twice: it keeps one copy of each (the planned
// one), gains the index that keeps it so, and loses nothing else.
TEST(LocalStore, AnOlderFileKeepsEachOfferOnceFromNowOn) {
    test::TempDir dir;
    const auto file = dir / "Wsvemto.dll";
    CreateDatabaseFile(file);
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(PathToUtf8(file).c_str(), &raw), SQLITE_OK);
        // The index has to go first, or the repeated rows could not be inserted. Account a then
        // holds 1001 three times and 1003 twice.
        const char* older =
            "DROP INDEX idx_goods_account_gid;"
            "INSERT INTO tbl_goods (GID, GNAME, GSENDTIME, GSENDED, UNAME) VALUES "
            "(1001, 'first', NULL, 1, 'a'), (1001, 'planned', '08:00:00', 0, 'a'),"
            "(1001, 'again', '09:00:00', 0, 'a'), (1001, 'other account', NULL, 0, 'b'),"
            "(1002, 'once', NULL, 0, 'a'), (1003, 'x', NULL, 0, 'a'), (1003, 'y', NULL, 0, 'a')";
        ASSERT_EQ(sqlite3_exec(raw, older, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    // The second opening meets a file that has been put in order already and must change nothing
    // more.
    for (int opening = 0; opening < 2; ++opening) {
        auto store = LocalStore::open(file);
        std::vector<std::string> rows;
        for (const auto row : store->query("SELECT GID, GNAME, UNAME FROM tbl_goods ORDER BY rowid")) {
            rows.push_back(row.text("UNAME") + " " + row.text("GID") + " " + row.text("GNAME"));
        }
        // Of a's three copies of 1001 the one planned for 08:00:00 stays, not the first stored
        // one, which has no time. Neither copy of 1003 is planned, so the first, x, stays. The
        // copy in account b is another offer.
        EXPECT_EQ(rows, (std::vector<std::string>{"a 1001 planned", "b 1001 other account", "a 1002 once",
                                                  "a 1003 x"}));
        // Only a unique index in the file makes this insert fail, so it shows after each opening
        // that the index is there.
        EXPECT_THROW(
            store->execute("INSERT INTO tbl_goods (GID, GNAME, UNAME) VALUES ('1002', 'twice', 'a')"),
            StoreError);
    }
}

TEST(LocalStore, MissingFileIsNotCreated) {
    test::TempDir dir;
    // SQLite can create a missing database when it opens one, so the error alone is not enough: a
    // wrong path must not leave an empty file behind.
    EXPECT_THROW(LocalStore::open(dir / "Wsvemto.dll"), StoreError);
    EXPECT_FALSE(std::filesystem::exists(dir / "Wsvemto.dll"));
}

} // namespace
} // namespace vemto
