#pragma once

#include "store/LocalStore.h"

#include <string>

namespace vemto {

// The day of the reposted marks (tbl_ltime): the local time of the daily reset's last look at
// the date, "%Y-%m-%d %H:%M:%S", and with it the marks of the offers. Each operation is one
// transaction, so the date and the marks never disagree after a failure. Throws StoreError.
class RepostDayTable {
public:
    explicit RepostDayTable(LocalStore& store) : store_(store) {}

    // Remembers nowText as the last look. When the look before was on another date, a new day
    // has begun since: clears every reposted mark and returns true. That holds for a later date
    // too (a clock that was ahead once must not keep today's marks until the calendar catches up),
    // except the date the daily reset writes, the day it begins a second ahead: a look remembered
    // up to resetMarkLimit stays as it is.
    bool lookAtDate(const std::string& nowText, const std::string& resetMarkLimit);
    // The daily reset: clears every reposted mark and remembers dayText, a time of the day that
    // begins, as the last look, so a later look on that day keeps the marks its run sets.
    void startNewDay(const std::string& dayText);
    // Whether the marks are those of the day of nowText (the last look is of that day, as
    // lookAtDate reads it), so a reader that does not look itself counts them as today's. True
    // when nothing was remembered yet.
    bool marksAreOf(const std::string& nowText, const std::string& resetMarkLimit);
    // The day the marks belong to, "%Y-%m-%d": the date of the last look; empty when none.
    std::string marksDay();
    // The last look remembered; empty when there was none.
    std::string lastLook();

private:
    void remember(const std::string& nowText, bool hadRow);

    LocalStore& store_;
};

} // namespace vemto
