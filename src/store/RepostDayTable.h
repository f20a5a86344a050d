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

    // Remembers nowText as the last look. When the look before was on another date (or there was
    // none), a new day has begun since: clears every reposted mark and returns true.
    bool lookAtDate(const std::string& nowText);
    // The daily reset: clears every reposted mark and remembers nowText as the last look.
    void startNewDay(const std::string& nowText);

private:
    void remember(const std::string& nowText, bool hadRow);

    LocalStore& store_;
};

} // namespace vemto
