#include "cli/ArgumentList.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/OfferListing.h"
#include "cli/ResultTable.h"
#include "schedule/RuleValues.h"
#include "schedule/TimeWindow.h"
#include "schedule/TimeWindowItems.h"

#include <climits>
#include <cstdint>

namespace vemto {

namespace {

ArgumentList::Syntax FilterSyntax(std::vector<std::string> flags = {},
                                  std::vector<std::string> options = {}) {
    options.insert(options.end(), kOfferFilterOptions.begin(), kOfferFilterOptions.end());
    return {std::move(flags), std::move(options)};
}

// The rows of gids; nothing (after saying which) when one is not in the list.
std::optional<std::vector<std::size_t>> SelectListedOffers(CliContext& context, const Plan& list,
                                                           const std::vector<std::string>& gids) {
    OfferSelection selection = SelectOffers(list, gids);
    for (const std::string& gid : selection.missing) {
        context.console().message("Offer " + gid + " is not in the list.");
    }
    if (!selection.missing.empty()) {
        return std::nullopt;
    }
    return std::move(selection.rows);
}

// The offers that a filter lists, in list order, as a plan's scope: a plan without its times
// (each offer and its account, without the rest of their records: a million offers would need
// them twice over), and the row that holds each offer with its time as stored, where the plan writes.
struct ListedOffers {
    Plan offers;
    StoredRows rows;

    // Keeps the offers of rows (ascending) alone.
    void keep(const std::vector<std::size_t>& selected) {
        offers = KeepRows(std::move(offers), selected);
        rows.rows = KeepRows(std::move(rows.rows), selected);
    }
};

ListedOffers ListOffers(VemtoCore& core, const OfferFilter& filter) {
    ListedOffers list;
    const std::size_t count = core.foundOfferCount(filter); // no room wasted or moved as they grow
    list.offers.reserve(count);
    list.rows.rows.reserve(count);
    list.rows.version = core.forEachFoundOfferRow(filter, [&](const OfferRow& offer) {
        list.offers.push_back({std::string(offer.gid), std::string(offer.userName), {}});
        list.rows.rows.push_back({offer.rowid, offer.plannedTime});
    });
    return list;
}

// The listed offers that the plan placed (every one of them), as the store holds them now, read
// again row by row rather than kept from before the plan.
void PrintPlannedOffers(Console& console, VemtoCore& core, const OfferFilter& filter,
                        const ListedOffers& planned) {
    ResultTable table(console, false, kOfferColumns);
    core.forEachFoundOfferAmong(filter, planned.offers, planned.rows,
                                [&](const OfferText& offer) { AddOfferRow(table, offer); });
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

constexpr std::string_view kNothingPlanned =
    "Nothing was planned: no offer in the list, or no time inside the windows that the rules allow.";

} // namespace

int OffersCommand(CliContext& context, const std::vector<std::string>& args) {
    const ArgumentList list = ArgumentList::parse(args, FilterSyntax({"--csv"}));
    list.expectWords(0, 0);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    ResultTable table(context.console(), list.has("--csv"), kOfferColumns);
    core->forEachFoundOfferText(OfferFilterOf(list),
                                [&](const OfferText& offer) { AddOfferRow(table, offer); });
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
    ScheduleRequest request;
    request.mode = list.has("--rules") ? PlanMode::Rules : PlanMode::Even;
    request.windowText = TimeWindowText(TimeWindowPieces(core->readTimeWindowText()));
    request.rules = core->readPublishRules();
    request.onlySelected = only.has_value();
    request.byCategory = byCategory;
    const OfferFilter filter = OfferFilterOf(list);
    // Planning every category reads the accounts, not the list.
    ListedOffers scope = byCategory ? ListedOffers{} : ListOffers(*core, filter);
    if (only) {
        const auto selected = SelectListedOffers(context, scope.offers, SplitList(*only));
        if (!selected) {
            return kExitFailed;
        }
        scope.keep(*selected);
    }
    if (const std::string obstacle = PlanObstacle(request.windowText, request.mode, request.rules);
        !obstacle.empty()) {
        context.console().message(obstacle);
        return kExitFailed;
    }
    if (byCategory) {
        core->loadStoredAccounts(filter.userName); // the categories are planned from memory
        if (core->plan(request, {}).empty()) {
            context.console().message(kNothingPlanned);
            return kExitFailed;
        }
        ResultTable table(context.console(), false, kOfferColumns);
        core->forEachLoadedOffer([&](const OfferRecord& offer) { AddOfferRow(table, offer); });
        return kExitDone;
    }
    if (!core->planRows(request, scope.offers, scope.rows)) {
        context.console().message(kNothingPlanned);
        return kExitFailed;
    }
    PrintPlannedOffers(context.console(), *core, filter, scope);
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
    const OfferFilter filter = OfferFilterOf(list);
    ListedOffers listed = ListOffers(*core, filter);
    const auto rows =
        SelectListedOffers(context, listed.offers, {list.words().begin() + 2, list.words().end()});
    if (!rows) {
        return kExitFailed;
    }
    listed.keep(*rows);
    if (core->planIntervalOfRows(listed.offers, listed.rows, start, seconds)) {
        PrintPlannedOffers(context.console(), *core, filter, listed);
    }
    return kExitDone;
}

} // namespace vemto
