#pragma once

#include "model/HistoryEntry.h"
#include "store/LocalStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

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
    // The offers (user name and GID) reposted on date.
    std::vector<std::pair<std::string, std::string>> repostedOffers(std::string_view date);
    // The offers of userName that the person chose to skip on date ("今天跳过"), by GID.
    std::vector<std::string> skippedByPerson(std::string_view date, std::string_view userName);
    // The offers (GIDs) of userName with any row on date.
    std::vector<std::string> offersWithRows(std::string_view date, std::string_view userName);
    // Whether an account was refreshed (a daily refresh's entry) on date.
    bool refreshedOn(std::string_view date);
    // The newest failure on date, if any.
    std::optional<HistoryEntry> lastFailure(std::string_view date);
    // The failures on date at or after since ("%Y-%m-%d %H:%M:%S"), newest first, at most limit.
    std::vector<HistoryEntry> failuresSince(std::string_view date, std::string_view since, int limit);
    // Removes the rows of dates before date; returns how many.
    int removeBefore(std::string_view date);

private:
    std::vector<HistoryEntry> select(std::string_view where, const SqlParams& params);
    std::vector<std::pair<std::string, std::string>> offersWithResult(std::string_view date,
                                                                      std::string_view result);

    LocalStore& store_;
};

} // namespace vemto
