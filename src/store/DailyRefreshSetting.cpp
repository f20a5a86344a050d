/*
 * Stores the daily refresh as two texts, a switch and a time of day, and reads them back with a
 * fallback for each. The time passes through FormatMinuteOfDay and ParseMinuteOfDay, which undo
 * each other for minutes 0 to 1439.
 */
#include "store/DailyRefreshSetting.h"

#include "store/SettingTable.h"

#include <charconv>

namespace vemto {

namespace {

constexpr std::string_view kRefreshName = "daily_refresh";          // "on" or "off"
constexpr std::string_view kRefreshTimeName = "daily_refresh_time"; // "HH:MM"

// The limit itself is excluded: 24 allows hours up to 23, and 60 allows minutes up to 59.
std::optional<int> SmallNumber(std::string_view digits, int limit) {
    if (digits.empty() || digits.size() > 2) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value < 0 || value >= limit) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Expects 0 to 1439; 450 gives 7 and 30, padded to "07:30".
std::string FormatMinuteOfDay(int minuteOfDay) {
    const int hours = minuteOfDay / 60;
    const int minutes = minuteOfDay % 60;
    return (hours < 10 ? "0" : "") + std::to_string(hours) + ":" + (minutes < 10 ? "0" : "") +
           std::to_string(minutes);
}

std::optional<int> ParseMinuteOfDay(std::string_view text) {
    const std::size_t colon = text.find(':');
    // Exactly two characters must follow the first colon, so "7:05" gives 7 * 60 + 5 = 425, while
    // "7:5" and "7:05:00" are refused.
    if (colon == std::string_view::npos || text.size() - colon - 1 != 2) {
        return std::nullopt;
    }
    const std::optional<int> hours = SmallNumber(text.substr(0, colon), 24);
    const std::optional<int> minutes = SmallNumber(text.substr(colon + 1), 60);
    if (!hours || !minutes) {
        return std::nullopt;
    }
    return *hours * 60 + *minutes;
}

DailyRefreshSetting LoadDailyRefreshSetting(LocalStore& store) {
    SettingTable table(store);
    DailyRefreshSetting setting;
    // Only the exact text "on" switches the refresh on; a missing row or any other text means off.
    setting.on = table.text(kRefreshName).value_or("off") == "on";
    if (const std::optional<std::string> time = table.text(kRefreshTimeName)) {
        // Read whatever the switch says, and a bad time costs only the time: it becomes 07:30 and
        // the switch stays as loaded.
        setting.minuteOfDay = ParseMinuteOfDay(*time).value_or(DailyRefreshSetting::kDefaultMinuteOfDay);
    }
    return setting;
}

void SaveDailyRefreshSetting(LocalStore& store, const DailyRefreshSetting& setting) {
    store.transaction([&] {
        SettingTable table(store);
        table.setText(kRefreshName, setting.on ? "on" : "off");
        table.setText(kRefreshTimeName, FormatMinuteOfDay(setting.minuteOfDay));
    });
}

} // namespace vemto
