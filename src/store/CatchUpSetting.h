#pragma once

#include "store/LocalStore.h"

#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// How a run sends the offers whose planned time has passed when it comes to them: one after
// another, paceSeconds apart for each account, so a late start is no burst of requests.
struct CatchUpSetting {
    static constexpr int kDefaultPaceSeconds = 3;
    static constexpr int kLongestPaceSeconds = 600;

    int paceSeconds = kDefaultPaceSeconds; // 0: each right after the one before

    bool operator==(const CatchUpSetting&) const = default;
};

// The person chose "今天跳过" for the times that had passed: no run of that repost day catches up
// an offer planned before the second of day it was chosen at.
struct SkippedCatchUp {
    std::string day; // "%Y-%m-%d", a repost day
    int secondOfDay = 0;

    // "HH:MM:SS" of the second of day: planned times before it were skipped.
    std::string timeText() const;

    bool operator==(const SkippedCatchUp&) const = default;
};

// The pace of text, whole seconds from 0 to kLongestPaceSeconds; nothing for any other text.
std::optional<int> ParseCatchUpPace(std::string_view text);

// The stored setting (tbl_setting); the default pace when none (or no valid one) is stored.
// Throws StoreError.
CatchUpSetting LoadCatchUpSetting(LocalStore& store);
// Throws StoreError.
void SaveCatchUpSetting(LocalStore& store, const CatchUpSetting& setting);

// The last "今天跳过" chosen; nothing when none (or none readable) is stored. Throws StoreError.
std::optional<SkippedCatchUp> LoadSkippedCatchUp(LocalStore& store);
// Throws StoreError.
void SaveSkippedCatchUp(LocalStore& store, const SkippedCatchUp& skipped);

} // namespace vemto
