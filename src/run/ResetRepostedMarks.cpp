#include "run/ResetRepostedMarks.h"

#include "run/LocalCalendar.h"

namespace vemto {

namespace {

constexpr std::size_t kDateLength = 10; // "%Y-%m-%d"

} // namespace

void ResetRepostedMarks(AccountList& accounts, RunEvents& events) {
    accounts.withAll([](std::deque<Account>& all) {
        for (Account& account : all) {
            for (OfferRecord& offer : account.offers) {
                offer.reposted = false;
            }
        }
    });
    events.repostedMarksCleared();
}

bool ClearStoredMarksOnANewDay(LocalStore& store, TimePoint now) {
    const std::string nowText = FormatLocalTimestamp(now);
    const auto rows = store.query("SELECT ltime FROM tbl_ltime");
    if (rows.empty()) {
        store.execute("INSERT INTO tbl_ltime (ltime) VALUES (?)", {nowText});
    } else {
        store.execute("UPDATE tbl_ltime SET ltime = ?", {nowText});
    }
    const std::string before = rows.empty() ? nowText : rows[0].text("ltime");
    if (before.substr(0, kDateLength) == nowText.substr(0, kDateLength)) {
        return false;
    }
    store.execute("UPDATE tbl_goods SET GSENDED = 0");
    return true;
}

} // namespace vemto
