/*
 * Prints the repost attempts of one day, and where the accounts stand today, as tables. Both
 * commands check their arguments before they ask for the store, so wrong usage is told first, and
 * then pass one row per record to a ResultTable. The two Add functions fix the order of the cells,
 * which has to match the column names.
 */
#include "cli/ArgumentList.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ResultTable.h"

namespace vemto {

namespace {

const std::vector<std::string> kHistoryColumns = {"time",   "user",         "GID",   "planned",
                                                  "result", "seconds late", "detail"};
// AddStatusRow fills these nine columns by position, so a new one goes into both places and into
// the help text of status.
const std::vector<std::string> kStatusColumns = {"user",        "planned",   "reposted", "failed", "waiting",
                                                 "marketplace", "next time", "next GID", "skipped"};

// YYYY-MM-DD: digits with dashes at 4 and 7.
std::string CheckedDate(const std::string& text) {
    // Only the shape is tested, not the calendar: 2024-1-05 fails on its length of 9, and
    // 2024/01/05 at index 4.
    bool valid = text.size() == 10;
    for (std::size_t i = 0; valid && i < text.size(); ++i) {
        valid = (i == 4 || i == 7) ? text[i] == '-' : text[i] >= '0' && text[i] <= '9';
    }
    if (!valid) {
        throw UsageError("--date needs a date as YYYY-MM-DD");
    }
    return text;
}

void AddHistoryRow(ResultTable& table, const HistoryEntry& entry) {
    table.row({entry.time, entry.userName, entry.gid, entry.plannedTime, OutcomeWord(entry.outcome),
               std::to_string(entry.secondsLate), entry.detail});
}

// With no next repost both of its cells stay empty, so the skipped count after them keeps its
// column.
void AddStatusRow(ResultTable& table, const AccountDayStatus& account) {
    table.row({account.userName, std::to_string(account.planned), std::to_string(account.reposted),
               std::to_string(account.failed), std::to_string(account.waiting),
               std::to_string(account.markedByMarketplace),
               account.next ? account.next->time : std::string_view(),
               account.next ? account.next->gid : std::string_view(), std::to_string(account.skippedToday)});
}

} // namespace

int HistoryCommand(CliContext& context, const std::vector<std::string>& args) {
    const ArgumentList list = ArgumentList::parse(args, {{"--csv"}, {"--date", "--user"}});
    list.expectWords(0, 0);
    const std::optional<std::string> date = list.value("--date");
    // The empty string is never used as a date: without --date the query below takes core->today()
    // instead.
    const std::string checkedDate = date ? CheckedDate(*date) : std::string();
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    ResultTable table(context.console(), list.has("--csv"), kHistoryColumns);
    for (const HistoryEntry& entry :
         core->history(date ? checkedDate : core->today(), list.value("--user"))) {
        AddHistoryRow(table, entry);
    }
    return kExitDone;
}

int StatusCommand(CliContext& context, const std::vector<std::string>& args) {
    const ArgumentList list = ArgumentList::parse(args, {{"--csv"}, {}});
    list.expectWords(0, 0);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    core->loadStoredAccounts();
    ResultTable table(context.console(), list.has("--csv"), kStatusColumns);
    for (const AccountDayStatus& account : core->dayStatus().accounts) {
        AddStatusRow(table, account);
    }
    return kExitDone;
}

} // namespace vemto
