/*
 * Gives a test a real database file in a folder of its own and fills tbl_goods by plain SQL. The
 * methods work through the one open store, so after close() a reopen() must come before more
 * offers are added.
 */
#include "support/TestDatabase.h"

#include "store/DailyRefreshSetting.h"
#include "store/DatabaseFile.h"

namespace vemto::test {

// dir_ is declared first, so it exists when the paths are built from it, and it is destroyed last,
// after the store has closed its file.
TestDatabase::TestDatabase() : file_(dir_ / "Wsvemto.dll"), vault_(dir_ / "config" / "secret.key") {
    CreateDatabaseFile(file_);
    store_ = LocalStore::open(file_);
    // As a database of an earlier version: no refresh thread waits on a test's clock unless the
    // test asks for one.
    SaveDailyRefreshSetting(*store_, {});
}

void TestDatabase::reopen() {
    // Closed first, since the assignment alone would open the file a second time while the old
    // store still held it.
    store_.reset();
    store_ = LocalStore::open(file_);
}

void TestDatabase::addOffer(const std::string& gid, const std::string& title, const std::string& category,
                            const std::string& user, const std::string& sendTime, int sended) {
    // std::stoll throws when gid does not begin with a number.
    store_->execute(
        "INSERT INTO tbl_goods (GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME) VALUES (?, ?, ?, ?, ?, ?)",
        {std::stoll(gid), title, category, sendTime.empty() ? SqlValue() : SqlValue(sendTime), sended, user});
}

void TestDatabase::addManyOffers(const std::string& user, long long firstGid, std::size_t count,
                                 const std::string& sendTime) {
    // Declared outside the lambda, so the buffers are reused from row to row and the texts outlive
    // each call.
    std::string title;
    std::string category;
    store_->executeEach("INSERT INTO tbl_goods (GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME) "
                        "VALUES (?, ?, ?, NULLIF(?, ''), 0, ?)",
                        count, [&](std::size_t i, RowParameters& row) {
                            const long long gid = firstGid + static_cast<long long>(i);
                            title = "304不锈钢保温杯大容量便携运动水杯 " + std::to_string(gid);
                            // The remainder picks the category: 1001 and 1021 both get number 1.
                            category = "杯子" + std::to_string(gid % 20);
                            row.integer(1, gid);
                            row.text(2, title);
                            row.text(3, category);
                            row.text(4, sendTime);
                            row.text(5, user);
                        });
}

} // namespace vemto::test
