/*
 * Checks how offers without a time are fitted into an account whose other offers keep theirs, and
 * that the mode used survives being stored as text. Each case builds an account with Seller,
 * collects the offers with an empty time as the fresh ones, and hands both to PlanNewOffers with
 * the mode, windows and rules. Times flattens the plan for comparison, so an old offer that was
 * planned again would show up as an extra entry.
 */
#include "schedule/NewOfferPlan.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

// seller01's offers as a refresh leaves them: planned ones with their times, new ones without.
Account Seller(const std::vector<std::tuple<std::string, std::string, std::string>>& offers) {
    // account.categories stays empty here, so the per-category case has only each offer's gtype to
    // tell the categories apart.
    Account account;
    account.userName = "seller01";
    for (const auto& [gid, category, time] : offers) {
        OfferRecord offer;
        offer.gid = gid;
        offer.gtype = category;
        offer.sendTime = time;
        offer.uname = "seller01";
        account.offers.push_back(offer);
    }
    return account;
}

std::vector<std::string> Times(const Plan& plan) {
    std::vector<std::string> times;
    for (const PlannedTime& planned : plan) {
        // A failed EXPECT does not stop the helper, so the list of times is still returned and
        // compared.
        EXPECT_EQ(planned.userName, "seller01");
        times.push_back(planned.gid + "@" + planned.time);
    }
    return times;
}

struct Case {
    const char* what;
    AppliedPlanMode mode;
    std::string windows;
    PublishRules rules;
    // Each tuple is gid, category and time; an empty time marks the offer as new. The expected
    // entries read gid@time, in plan order.
    std::vector<std::tuple<std::string, std::string, std::string>> offers;
    std::vector<std::string> expected;
};

TEST(NewOfferPlan, NewOffersTakeFreeSecondsOfTheModeAndNothingMoves) {
    // In the per-category case each category has two offers, so its spread is 08:00:00 and
    // 12:00:00. Offer 3 takes 12:00:00 because offer 1 holds 08:00:00. For offer 4 both are then
    // taken, and 08:00:01 belongs to offer 2, which leaves 08:00:02. The interval case needs no
    // window: it adds 90 seconds to the last planned time, 09:01:30, and gets 09:03:00 and
    // 09:04:30.
    const std::vector<Case> cases = {
        {"even: the free times of the spread over the account as it is now",
         AppliedPlanMode::of(PlanMode::Even, false),
         "08:00:00---12:00:00|",
         {},
         {{"1", "a", "08:00:00"}, {"2", "a", "12:00:00"}, {"3", "a", ""}},
         {"3@10:00:00"}},
        {"even: a time held by an old offer is passed on to the next free second in the window",
         AppliedPlanMode::of(PlanMode::Even, false),
         "08:00:00---08:00:04|",
         {},
         {{"1", "a", "08:00:00"}, {"2", "a", "08:00:01"}, {"3", "a", "08:00:02"}, {"4", "a", ""}},
         {"4@08:00:03"}},
        {"even: a full window gives the mode's own times, shared, never a second past its end",
         AppliedPlanMode::of(PlanMode::Even, false),
         "08:00:00---08:00:02|",
         {},
         {{"1", "a", "08:00:00"}, {"2", "a", "08:00:01"}, {"3", "a", "08:00:02"}, {"4", "a", ""}},
         {"4@08:00:00"}},
        {"rules: every rule moment taken, the next free seconds inside the window",
         AppliedPlanMode::of(PlanMode::Rules, false),
         "08:00:00---08:30:00|",
         {"30 ", "0 "},
         {{"1", "a", "08:00:00"}, {"2", "a", "08:30:00"}, {"3", "a", ""}, {"4", "a", ""}},
         {"3@08:00:01", "4@08:00:02"}},
        {"rules: past the last window's end the free seconds go round to the first window",
         AppliedPlanMode::of(PlanMode::Rules, false),
         "08:00:00---08:00:02|20:00:00---20:00:00|",
         {"0 ", "0 "},
         {{"1", "a", "08:00:00"}, {"2", "a", "20:00:00"}, {"3", "a", ""}, {"4", "a", ""}},
         {"3@08:00:01", "4@08:00:02"}},
        {"rules: the next allowed times that are free",
         AppliedPlanMode::of(PlanMode::Rules, false),
         "08:00:00---09:00:00|",
         {"0 ", "0 "},
         {{"1", "a", "08:00:00"}, {"2", "a", ""}},
         {"2@08:10:00"}},
        {"per category: each category spread on its own, in the seconds the account leaves free",
         AppliedPlanMode::of(PlanMode::Even, true),
         "08:00:00---12:00:00|",
         {},
         {{"1", "a", "08:00:00"}, {"2", "b", "08:00:01"}, {"3", "a", ""}, {"4", "b", ""}},
         {"3@12:00:00", "4@08:00:02"}},
        {"interval: on from the account's last planned time",
         AppliedPlanMode::interval(90),
         "",
         {},
         {{"1", "a", "09:00:00"}, {"2", "a", "09:01:30"}, {"3", "a", ""}, {"4", "a", ""}},
         {"3@09:03:00", "4@09:04:30"}},
        {"no window: nothing planned",
         AppliedPlanMode::of(PlanMode::Even, false),
         "",
         {},
         {{"1", "a", "08:00:00"}, {"2", "a", ""}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Account account = Seller(c.offers);
        std::unordered_set<std::string> fresh;
        // The fresh set comes from the same empty times that the case table uses, so a case can't
        // list an offer as new and give it a time as well.
        for (const OfferRecord& offer : account.offers) {
            if (offer.sendTime.empty()) {
                fresh.insert(offer.gid);
            }
        }
        EXPECT_EQ(Times(PlanNewOffers(account, fresh, c.mode, c.windows, c.rules)), c.expected);
    }
}

TEST(NewOfferPlan, TheModeIsStoredAsTextAndReadBack) {
    // The parsed result is an optional compared with a plain mode, so a text that fails to parse
    // counts as unequal and fails the test too.
    for (const AppliedPlanMode& mode :
         {AppliedPlanMode::of(PlanMode::Even, false), AppliedPlanMode::of(PlanMode::Rules, true),
          AppliedPlanMode::of(PlanMode::Even, true), AppliedPlanMode::interval(45)}) {
        EXPECT_EQ(ParseAppliedPlanMode(AppliedPlanModeText(mode)), mode) << AppliedPlanModeText(mode);
    }
    // An interval needs a positive number with nothing after it. "rules categories" is refused
    // although Rules by category is a valid mode above: its stored text is a different one.
    for (const char* text : {"", "spread", "interval", "interval -3", "interval 5x", "rules categories"}) {
        EXPECT_FALSE(ParseAppliedPlanMode(text)) << text;
    }
}

} // namespace
} // namespace vemto
