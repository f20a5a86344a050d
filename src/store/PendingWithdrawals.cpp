/*
 * Keeps each account's pending offers as one setting text, the day first and then the identifiers,
 * split by blanks; saving replaces the text and loading parses it back.
 */
#include "store/PendingWithdrawals.h"

#include "store/SettingTable.h"

#include <sstream>

namespace vemto {

namespace {

std::string SettingName(std::string_view userName) {
    return "pending_withdrawal:" + std::string(userName);
}

} // namespace

std::optional<PendingWithdrawal> LoadPendingWithdrawal(LocalStore& store, std::string_view userName) {
    const std::optional<std::string> text = SettingTable(store).text(SettingName(userName));
    if (!text) {
        return std::nullopt;
    }
    // "DAY GID GID ...": identifiers hold no blank.
    std::istringstream words(*text);
    PendingWithdrawal pending;
    words >> pending.day;
    for (std::string gid; words >> gid;) {
        pending.gids.push_back(gid);
    }
    // A day without identifiers, or the empty text a cleared entry leaves, counts as nothing
    // pending.
    if (pending.day.empty() || pending.gids.empty()) {
        return std::nullopt;
    }
    return pending;
}

void SavePendingWithdrawal(LocalStore& store, std::string_view userName, const PendingWithdrawal& pending) {
    // Stays empty without gids, which overwrites an earlier entry; day D with gids 17 and 42 gives
    // "D 17 42".
    std::string text;
    if (!pending.gids.empty()) {
        text = pending.day;
        for (const std::string& gid : pending.gids) {
            text += ' ';
            text += gid;
        }
    }
    SettingTable(store).setText(SettingName(userName), text);
}

} // namespace vemto
