#pragma once

#include "store/LocalStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// How one repost attempt ended.
enum class RepostOutcome { Reposted, Failed, Skipped };

// "reposted", "failed" or "skipped": the stored and printed word.
std::string_view OutcomeWord(RepostOutcome outcome);
std::optional<RepostOutcome> OutcomeFromWord(std::string_view word);

// The history's details that are no failure reason.
inline constexpr const char* kCaughtUpDetail = "caught up";            // its time had passed at the start
inline constexpr const char* kImmediateDetail = "immediate";           // reposted at once, by hand
inline constexpr const char* kSignInRefusedDetail = "sign-in refused"; // its account was refused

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

// The history of repost attempts (tbl_history), one row per outcome. Throws StoreError.
class HistoryTable {
public:
    explicit HistoryTable(LocalStore& store) : store_(store) {}

    // One statement, so recording costs a repost no more than that.
    void add(const HistoryEntry& entry);
    // The rows of one local date ("%Y-%m-%d"), oldest first; of one account when userName is set.
    std::vector<HistoryEntry> day(std::string_view date, std::optional<std::string_view> userName = {});
    // The offers (user name and GID) with a failed attempt on date.
    std::vector<std::pair<std::string, std::string>> failedOffers(std::string_view date);
    // The newest failure on date, if any.
    std::optional<HistoryEntry> lastFailure(std::string_view date);
    // Removes the rows of dates before date; returns how many.
    int removeBefore(std::string_view date);

private:
    std::vector<HistoryEntry> select(std::string_view where, const SqlParams& params);

    LocalStore& store_;
};

} // namespace vemto
