#include "cli/ArgumentList.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/OfferListing.h"
#include "cli/ResultTable.h"
#include "schedule/PublishRules.h"
#include "schedule/TimeWindow.h"
#include "schedule/TimeWindowItems.h"

#include <climits>
#include <cstdint>
#include <numeric>

namespace vemto {

namespace {

ArgumentList::Syntax FilterSyntax(std::vector<std::string> flags = {},
                                  std::vector<std::string> options = {}) {
    options.insert(options.end(), kOfferFilterOptions.begin(), kOfferFilterOptions.end());
    return {std::move(flags), std::move(options)};
}

// The rows of gids; nothing (after saying which) when one is not in the list.
std::optional<std::vector<std::size_t>> SelectListedOffers(CliContext& context,
                                                           const std::vector<OfferRecord>& list,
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

void PrintRows(Console& console, const std::vector<OfferRecord>& list,
               const std::vector<std::size_t>& which) {
    for (std::size_t row : which) {
        console.result(OfferLine(list[row]));
    }
}

std::vector<std::size_t> AllRows(const std::vector<OfferRecord>& list) {
    std::vector<std::size_t> all(list.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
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
    const ArgumentList list = ArgumentList::parse(args, FilterSyntax({"--csv"}));
    list.expectWords(0, 0);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    ResultTable table(context.console(), list.has("--csv"), kOfferColumns);
    core->forEachFoundOffer(OfferFilterOf(list), [&](OfferRecord&& offer) { table.row(OfferFields(offer)); });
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
    std::vector<OfferRecord> offers = core->findOffers(filter);
    std::vector<std::size_t> rows = AllRows(offers);
    if (only) {
        auto selected = SelectListedOffers(context, offers, SplitList(*only));
        if (!selected) {
            return kExitFailed;
        }
        rows = std::move(*selected);
    }
    if (const std::string obstacle = PlanObstacle(request.windowText, request.mode, request.rules);
        !obstacle.empty()) {
        context.console().message(obstacle);
        return kExitFailed;
    }
    if (byCategory) {
        core->loadStoredAccounts(filter.userName); // the categories are planned from memory
    }
    const Plan plan = core->plan(request, OfferRefs(offers, rows));
    if (plan.empty()) {
        context.console().message("Nothing was planned: no offer in the list, or no time inside the "
                                  "windows that the rules allow.");
        return kExitFailed;
    }
    if (byCategory) {
        offers = core->everyOffer();
        rows = AllRows(offers);
    } else {
        ShowPlannedTimes(offers, plan);
    }
    PrintRows(context.console(), offers, rows);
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
    std::vector<OfferRecord> offers = core->findOffers(OfferFilterOf(list));
    const auto rows = SelectListedOffers(context, offers, {list.words().begin() + 2, list.words().end()});
    if (!rows) {
        return kExitFailed;
    }
    ShowPlannedTimes(offers, core->planInterval(OfferRefs(offers, *rows), start, seconds));
    PrintRows(context.console(), offers, *rows);
    return kExitDone;
}

} // namespace vemto
