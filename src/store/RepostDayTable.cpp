#include "store/RepostDayTable.h"

#include "store/OfferTable.h"

namespace vemto {

namespace {
constexpr std::size_t kDateLength = 10; // "%Y-%m-%d"
} // namespace

void RepostDayTable::remember(const std::string& nowText, bool hadRow) {
    if (hadRow) {
        store_.execute("UPDATE tbl_ltime SET ltime = ?", {nowText});
    } else {
        store_.execute("INSERT INTO tbl_ltime (ltime) VALUES (?)", {nowText});
    }
}

bool RepostDayTable::lookAtDate(const std::string& nowText, const std::string& resetMarkLimit) {
    bool newDay = false;
    store_.transaction([&] {
        const auto rows = store_.query("SELECT ltime FROM tbl_ltime");
        const std::string before = rows.empty() ? nowText : rows[0].text("ltime");
        if (before > nowText && before <= resetMarkLimit) {
            return; // the daily reset has begun the next day already
        }
        remember(nowText, !rows.empty());
        newDay = before.substr(0, kDateLength) != nowText.substr(0, kDateLength);
        if (newDay) {
            OfferTable(store_).clearRepostedMarks();
        }
    });
    return newDay;
}

std::string RepostDayTable::lastLook() {
    const auto rows = store_.query("SELECT ltime FROM tbl_ltime");
    return rows.empty() ? std::string() : rows[0].text("ltime");
}

void RepostDayTable::startNewDay(const std::string& dayText) {
    store_.transaction([&] {
        OfferTable(store_).clearRepostedMarks();
        remember(dayText, !store_.query("SELECT ltime FROM tbl_ltime").empty());
    });
}

} // namespace vemto
