#include "store/RepostDayTable.h"

#include "store/OfferTable.h"

namespace vemto {

namespace {
constexpr std::size_t kDateLength = 10; // "%Y-%m-%d"

// Whether the marks of the look remembered as before are of the day of nowText: a look on the
// same date, or the daily reset's own, which begins the next day up to resetMarkLimit ahead.
// Any other date, earlier or later, is another day.
bool SameDay(const std::string& before, const std::string& nowText, const std::string& resetMarkLimit) {
    if (before > nowText && before <= resetMarkLimit) {
        return true;
    }
    return before.substr(0, kDateLength) == nowText.substr(0, kDateLength);
}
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
        newDay = !SameDay(before, nowText, resetMarkLimit);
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

bool RepostDayTable::marksAreOf(const std::string& nowText, const std::string& resetMarkLimit) {
    const std::string before = lastLook();
    return before.empty() || SameDay(before, nowText, resetMarkLimit);
}

std::string RepostDayTable::marksDay() {
    return lastLook().substr(0, kDateLength);
}

void RepostDayTable::startNewDay(const std::string& dayText) {
    store_.transaction([&] {
        OfferTable(store_).clearRepostedMarks();
        remember(dayText, !store_.query("SELECT ltime FROM tbl_ltime").empty());
    });
}

} // namespace vemto
