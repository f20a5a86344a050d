#pragma once

#include "store/LocalStore.h"

#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// The daily refresh: every account's offers downloaded again at a time of day.
struct DailyRefreshSetting {
    static constexpr int kDefaultMinuteOfDay = 7 * 60 + 30; // 07:30

    bool on = false;
    int minuteOfDay = kDefaultMinuteOfDay; // kept while off, so switching on again finds it

    bool operator==(const DailyRefreshSetting&) const = default;
};

// "HH:MM" of a minute of the day.
std::string FormatMinuteOfDay(int minuteOfDay);
// The minute of the day of "HH:MM" (hours 0 to 23, minutes 0 to 59, one-digit hours allowed);
// nothing for any other text.
std::optional<int> ParseMinuteOfDay(std::string_view text);

// The stored setting (tbl_setting); a database without one (made by an earlier version) has the
// refresh off. Throws StoreError.
DailyRefreshSetting LoadDailyRefreshSetting(LocalStore& store);
// Stores the setting in one transaction. Throws StoreError.
void SaveDailyRefreshSetting(LocalStore& store, const DailyRefreshSetting& setting);

} // namespace vemto
