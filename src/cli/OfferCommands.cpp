#include "cli/ArgumentList.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/OfferListing.h"
#include "cli/StoredAccounts.h"
#include "cli/StoredSettings.h"
#include "schedule/CompleteSchedule.h"
#include "schedule/SimpleInterval.h"
#include "schedule/TimeWindow.h"

#include <climits>
#include <cstdint>

namespace vemto {

namespace {

ArgumentList::Syntax FilterSyntax(std::vector<std::string> flags = {},
                                  std::vector<std::string> options = {}) {
    options.insert(options.end(), kOfferFilterOptions.begin(), kOfferFilterOptions.end());
    return {std::move(flags), std::move(options)};
}

// Selects the rows of gids; false (after saying which) when one is not in the list.
bool SelectListedOffers(CliContext& context, OfferRowList& rows, const std::vector<std::string>& gids) {
    const std::vector<std::string> missing = SelectOffers(rows, gids);
    for (const std::string& gid : missing) {
        context.console().message("Offer " + gid + " is not in the list.");
    }
    return missing.empty();
}

void PrintRows(Console& console, const OfferRowList& rows, const std::vector<std::size_t>& which) {
    for (std::size_t row : which) {
        console.result(OfferLine(rows.row(row)));
    }
}

std::vector<std::size_t> AllRows(const OfferRowList& rows) {
    std::vector<std::size_t> all(rows.rowCount());
    for (std::size_t row = 0; row < all.size(); ++row) {
        all[row] = row;
    }
    return all;
}

// The interval box takes digits only, as a whole number of seconds.
int IntervalSeconds(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        throw UsageError("Please enter an integer.");
    }
    long long value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        if (value > INT_MAX) {
            throw UsageError("Please enter an integer.");
        }
    }
    return static_cast<int>(value);
}

// Why a plan would place nothing, told before anything is written; empty when it can go on.
std::string PlanObstacle(const std::string& windowText, PlanMode mode, const PublishRules& rules) {
    if (ReadTimeWindows(windowText).empty()) {
        return "No time window: add one with 'vemto-cli window add START END'.";
    }
    if (mode == PlanMode::Rules &&
        (ReadRuleValues(rules.minuteRule).empty() || ReadRuleValues(rules.secondRule).empty())) {
        return "No publish rules: set them with 'vemto-cli rules set MINUTES SECONDS'.";
    }
    return {};
}

} // namespace

int OffersCommand(CliContext& context, const std::vector<std::string>& args) {
    const ArgumentList list = ArgumentList::parse(args, FilterSyntax());
    list.expectWords(0, 0);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    for (const OfferRecord& offer : QueryOffers(*core->store(), OfferFilterOf(list))) {
        context.console().result(OfferLine(offer));
    }
    return kExitDone;
}

int PlanCommand(CliContext& context, const std::vector<std::string>& args) {
    const ArgumentList list =
        ArgumentList::parse(args, FilterSyntax({"--even", "--rules", "--by-category"}, {"--only"}));
    list.expectWords(0, 0);
    if (list.has("--even") == list.has("--rules")) {
        throw UsageError("plan needs one of --even and --rules");
    }
    const bool byCategory = list.has("--by-category");
    const std::optional<std::string> only = list.value("--only");
    if (byCategory &&
        (only || list.value("--category") || list.value("--contains") || list.value("--excludes"))) {
        throw UsageError("--by-category plans whole categories: it takes --user alone");
    }
    if (only && SplitList(*only).empty()) {
        throw UsageError("--only needs offer identifiers");
    }
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    LocalStore& store = *core->store();

    ScheduleRequest request;
    request.mode = list.has("--rules") ? PlanMode::Rules : PlanMode::Even;
    request.windowText = TimeWindowText(TimeWindowPieces(ReadStoredTimeWindowText(store, context.ui())));
    request.rules = ReadStoredPublishRules(store);
    request.onlySelected = only.has_value();
    const OfferFilter filter = OfferFilterOf(list);
    OfferRowList rows;
    FillOfferRows(rows, store, filter);
    if (only && !SelectListedOffers(context, rows, SplitList(*only))) {
        return kExitFailed;
    }
    if (const std::string obstacle = PlanObstacle(request.windowText, request.mode, request.rules);
        !obstacle.empty()) {
        context.console().message(obstacle);
        return kExitFailed;
    }
    if (byCategory) {
        LoadStoredAccounts(*core, filter.userName); // the categories are planned from memory
    }
    if (CompleteSchedule({rows, store, core->accounts(), byCategory}, context.ui(), request) == 0) {
        context.console().message("Nothing was planned: no offer in the list, or no time inside the "
                                  "windows that the rules allow.");
        return kExitFailed;
    }
    PrintRows(context.console(), rows, only ? rows.selectedRows() : AllRows(rows));
    return kExitDone;
}

int IntervalCommand(CliContext& context, const std::vector<std::string>& args) {
    const ArgumentList list = ArgumentList::parse(args, FilterSyntax());
    list.expectWords(3, SIZE_MAX);
    const std::string& start = list.words()[0];
    if (!IsTimeText(start)) {
        throw UsageError("not a time of day: \"" + start + "\" (use HH:MM:SS)");
    }
    const int seconds = IntervalSeconds(list.words()[1]);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    OfferRowList rows;
    FillOfferRows(rows, *core->store(), OfferFilterOf(list));
    if (!SelectListedOffers(context, rows, {list.words().begin() + 2, list.words().end()})) {
        return kExitFailed;
    }
    ApplySimpleInterval(rows, *core->store(), core->accounts(), start, seconds);
    PrintRows(context.console(), rows, rows.selectedRows());
    return kExitDone;
}

} // namespace vemto
