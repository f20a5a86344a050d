/*
 * Stores and reads two independent settings as text: the pace for catching up, and the day and
 * second of the last skip. Reading tolerates damaged values, giving the default pace or no skip
 * instead of an error. The saving functions write the same layouts that the loading functions
 * check.
 */
#include "store/CatchUpSetting.h"

#include "store/SettingTable.h"

#include <charconv>
#include <cstdio>

namespace vemto {

namespace {

constexpr std::string_view kPaceName = "catch_up_pace";       // whole seconds
constexpr std::string_view kSkippedName = "catch_up_skipped"; // "%Y-%m-%d %H:%M:%S"

std::optional<int> WholeNumber(std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // std::from_chars stops at the first character it cannot use, so comparing end with the end of
    // the text refuses "12a". A number too large for int comes back as an error.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// The second of day of "HH:MM:SS"; nothing for any other text.
std::optional<int> SecondOfDay(std::string_view text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') {
        return std::nullopt;
    }
    const std::optional<int> hours = WholeNumber(text.substr(0, 2));
    const std::optional<int> minutes = WholeNumber(text.substr(3, 2));
    const std::optional<int> seconds = WholeNumber(text.substr(6, 2));
    if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59) {
        return std::nullopt;
    }
    // "07:05:09" gives 7 * 3600 + 5 * 60 + 9 = 25509.
    return *hours * 3600 + *minutes * 60 + *seconds;
}

} // namespace

std::optional<int> ParseCatchUpPace(std::string_view text) {
    const std::optional<int> seconds = WholeNumber(text);
    // WholeNumber accepts a minus sign, so the lower bound is needed to refuse "-5".
    if (!seconds || *seconds < 0 || *seconds > CatchUpSetting::kLongestPaceSeconds) {
        return std::nullopt;
    }
    return seconds;
}

CatchUpSetting LoadCatchUpSetting(LocalStore& store) {
    CatchUpSetting setting;
    if (const std::optional<std::string> text = SettingTable(store).text(kPaceName)) {
        // An unreadable pace falls back to the value the new setting was built with, the default
        // of 3.
        setting.paceSeconds = ParseCatchUpPace(*text).value_or(setting.paceSeconds);
    }
    return setting;
}

void SaveCatchUpSetting(LocalStore& store, const CatchUpSetting& setting) {
    // Written without a range check, so callers keep the pace within 0 to 600; a stored 700 would
    // load as 3.
    SettingTable(store).setText(kPaceName, std::to_string(setting.paceSeconds));
}

std::optional<SkippedCatchUp> LoadSkippedCatchUp(LocalStore& store) {
    const std::optional<std::string> text = SettingTable(store).text(kSkippedName);
    // Nineteen characters are ten of day, a space and eight of time. The day is copied as it
    // stands; only the time is parsed.
    if (!text || text->size() != 19 || (*text)[10] != ' ') {
        return std::nullopt;
    }
    const std::optional<int> second = SecondOfDay(std::string_view(*text).substr(11));
    if (!second) {
        return std::nullopt;
    }
    return SkippedCatchUp{text->substr(0, 10), *second};
}

std::string SkippedCatchUp::timeText() const {
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", secondOfDay / 3600, secondOfDay / 60 % 60,
                  secondOfDay % 60);
    return time;
}

void SaveSkippedCatchUp(LocalStore& store, const SkippedCatchUp& skipped) {
    // The day must be ten characters long, or LoadSkippedCatchUp will not read the text back.
    SettingTable(store).setText(kSkippedName, skipped.day + " " + skipped.timeText());
}

} // namespace vemto
