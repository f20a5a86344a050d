#include "support/TestDatabase.h"

#include "store/DatabaseFile.h"

namespace vemto::test {

TestDatabase::TestDatabase() : file_(dir_ / "Wsvemto.dll"), vault_(dir_ / "config" / "secret.key") {
    CreateDatabaseFile(file_);
    store_ = LocalStore::open(file_);
}

void TestDatabase::reopen() {
    store_.reset();
    store_ = LocalStore::open(file_);
}

void TestDatabase::addOffer(const std::string& gid, const std::string& title, const std::string& category,
                            const std::string& user, const std::string& sendTime, int sended) {
    store_->execute(
        "INSERT INTO tbl_goods (GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME) VALUES (?, ?, ?, ?, ?, ?)",
        {std::stoll(gid), title, category, sendTime.empty() ? SqlValue() : SqlValue(sendTime), sended, user});
}

} // namespace vemto::test
