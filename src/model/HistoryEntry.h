#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// How one repost attempt ended.
// Refreshed is no repost: the daily refresh's download of an account, its counts in the detail.
enum class RepostOutcome { Reposted, Failed, Skipped, Refreshed };

// "reposted", "failed", "skipped" or "refreshed": the stored and printed word.
std::string_view OutcomeWord(RepostOutcome outcome);
std::optional<RepostOutcome> OutcomeFromWord(std::string_view word);

// The history's details that are no failure reason.
inline constexpr const char* kCaughtUpDetail = "caught up";            // its time had passed at the start
inline constexpr const char* kImmediateDetail = "immediate";           // reposted at once, by hand
inline constexpr const char* kSignInRefusedDetail = "sign-in refused"; // its account was refused
inline constexpr const char* kElsewhereDetail = "reposted elsewhere";  // another program reposted it today
inline constexpr const char* kSkippedTodayDetail =
    "skipped today"; // its time had passed; the person skipped it
// The attempt was stopped (the run was stopped) before any request went out.
inline constexpr const char* kStoppedDetail = "stopped";
// Not sent: what was left could not go out at the pace before the day ended.
inline constexpr const char* kDayEndedDetail = "day ended";
// The request went out, then the program ended before its outcome was stored: counted as
// reposted, so the offer is not sent twice that day.
inline constexpr const char* kInterruptedDetail = "interrupted";

// One row of the run history.
struct HistoryEntry {
    std::string time; // local "%Y-%m-%d %H:%M:%S"
    std::string userName;
    std::string gid;
    std::string title;       // the offer's title at that moment
    std::string plannedTime; // HH:MM:SS; empty when the offer had none
    RepostOutcome outcome = RepostOutcome::Reposted;
    std::int64_t secondsLate = 0; // never negative
    std::string detail;           // why it failed ("HTTP 500"), or "caught up"
};

} // namespace vemto
