/*
 * Checks how slots are paired with offers to make a plan. ComputePlan takes a request, the offers
 * in scope and the accounts. It gives the slots to the scope in order or, when categories are
 * asked for and the plan is not limited to selected offers, spreads each category of each account
 * separately. PlanByCategory is also called directly, and PlanSimpleInterval covers plans that
 * step from a start time without windows. The helpers build offers of one user and reduce a plan
 * to its times.
 */
#include "schedule/SchedulePlan.h"

#include "schedule/PlanByCategory.h"
#include "schedule/SimpleInterval.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

using Times = std::vector<std::string>;

constexpr const char* kDay = "08:00:00---18:00:00|";

// count offers 101, 102, ... of alice.
std::vector<OfferRef> AliceOffers(std::size_t count) {
    // The gids run on from 101, so an offer's place in the scope can be read from its gid.
    std::vector<OfferRef> offers;
    for (std::size_t i = 0; i < count; ++i) {
        offers.push_back({std::to_string(101 + i), "alice"});
    }
    return offers;
}

Times TimesOf(const Plan& plan) {
    Times times;
    for (const PlannedTime& planned : plan) {
        times.push_back(planned.time);
    }
    return times;
}

struct Request {
    PlanMode mode;
    const char* windows;
    const char* minutes = "";
    const char* seconds = "";

    // The defaults ask for a plan over the whole scope without categories, and the rules may stay
    // empty because an even plan does not use them.
    ScheduleRequest make(bool onlySelected = false, bool byCategory = false) const {
        return {windows, mode, onlySelected, byCategory, {minutes, seconds}};
    }
};

TEST(SchedulePlan, SlotKGoesToTheKthOfferOfTheScope) {
    // In the rules case minute 0 stands for every tenth minute, which gives 11 moments from
    // 08:30:00 to 10:10:00. The twelfth offer starts the round again at 08:30:00.
    const std::pair<Request, Times> cases[] = {
        {{PlanMode::Even, kDay}, {"08:00:00", "13:00:00", "18:00:00"}},
        {{PlanMode::Rules, "08:30:00---10:15:00|", "0 ", "0 "},
         {"08:30:00", "08:40:00", "08:50:00", "09:00:00", "09:10:00", "09:20:00", "09:30:00", "09:40:00",
          "09:50:00", "10:00:00", "10:10:00", "08:30:00"}},
    };
    for (const auto& [request, times] : cases) {
        const auto scope = AliceOffers(times.size());
        const auto plan = ComputePlan(request.make(), scope, {});
        ASSERT_TRUE(plan);
        EXPECT_EQ(TimesOf(*plan), times);
        for (std::size_t k = 0; k < scope.size(); ++k) {
            EXPECT_EQ((*plan)[k].gid, scope[k].gid);
            EXPECT_EQ((*plan)[k].userName, "alice");
        }
    }
}

TEST(SchedulePlan, OnlySelectedPlansTheScopeWhateverTheCategoryBox) {
    // bob's offer is here as a decoy: a plan by category would give a time to 201, while the scope
    // holds only 101 and 102.
    std::vector<Account> accounts{
        Account{"bob", "pw", {{"201", "t", false, false, "", "杯子", "bob"}}, {"杯子"}}};
    const auto scope = AliceOffers(2);
    const auto plan = ComputePlan(Request{PlanMode::Even, kDay}.make(true, true), scope, accounts);
    ASSERT_TRUE(plan);
    EXPECT_EQ(TimesOf(*plan), (Times{"08:00:00", "18:00:00"}));
    EXPECT_EQ((*plan)[1].gid, "102");
}

TEST(SchedulePlan, NothingWhenNothingCanBePlanned) {
    struct Case {
        const char* name;
        std::size_t offers;
        Request request;
    };
    // In the last case minute 55 means only 08:55:00, which lies past the window's end, so no pass
    // over the rules could fill a slot.
    const Case cases[] = {
        {"no offer in scope", 0, {PlanMode::Even, kDay}},
        {"no window", 3, {PlanMode::Even, ""}},
        {"malformed windows only", 3, {PlanMode::Even, "18:00:00---08:00:00|junk|"}},
        {"empty minute rule", 3, {PlanMode::Rules, kDay, "", "0 "}},
        {"empty second rule", 3, {PlanMode::Rules, kDay, "0 ", ""}},
        {"no candidate in a whole pass", 3, {PlanMode::Rules, "08:10:00---08:50:00|", "55 ", "0 "}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ComputePlan(c.request.make(), AliceOffers(c.offers), {})) << c.name;
    }
}

// Two accounts share the category 杯子; alice's offers of one category are not next to each other.
class PlanByCategoryTest : public testing::Test {
protected:
    static OfferRecord Offer(const char* gid, const char* category, const char* user) {
        OfferRecord offer;
        offer.gid = gid;
        offer.gtype = category;
        offer.uname = user;
        return offer;
    }
    // 104 stands between offers of the other category, so a plan that only grouped neighbours
    // would split alice's first category. bob's offers of the same category must not be counted
    // with hers.
    std::vector<Account> accounts{
        Account{"alice",
                "pw",
                {Offer("101", "杯子", "alice"), Offer("104", "壶", "alice"), Offer("102", "杯子", "alice"),
                 Offer("103", "杯子", "alice")},
                {"杯子", "壶"}},
        Account{"bob", "pw", {Offer("201", "杯子", "bob"), Offer("202", "杯子", "bob")}, {"杯子"}},
    };
};

TEST_F(PlanByCategoryTest, EachCategoryOfEachAccountIsSpreadOnItsOwn) {
    // alice's three offers of one category take the day's start, middle and end. Her single offer
    // of the other takes the start, and bob's two take start and end. Times repeat across groups
    // because each group is planned without regard to the others.
    const std::pair<Request, Times> cases[] = {
        {{PlanMode::Even, kDay}, {"08:00:00", "13:00:00", "18:00:00", "08:00:00", "08:00:00", "18:00:00"}},
        {{PlanMode::Rules, kDay, "0 ", "0 "},
         {"08:00:00", "08:10:00", "08:20:00", "08:00:00", "08:00:00", "08:10:00"}},
    };
    for (const auto& [request, expected] : cases) {
        // The scope holds one offer but six are planned: by category, the offers come from the
        // accounts and the scope is not used.
        const auto plan = ComputePlan(request.make(false, true), AliceOffers(1), accounts);
        ASSERT_TRUE(plan);
        EXPECT_EQ(TimesOf(*plan), expected);
        std::vector<std::string> order;
        for (const PlannedTime& planned : *plan) {
            order.push_back(planned.userName + ":" + planned.gid);
        }
        // Groups follow the account's list of categories, and offers keep their account order
        // inside a group, so 104 moves behind 103.
        EXPECT_EQ(order, (std::vector<std::string>{"alice:101", "alice:102", "alice:103", "alice:104",
                                                   "bob:201", "bob:202"}));
    }
}

TEST_F(PlanByCategoryTest, CategoryWithoutOffersIsPassedOver) {
    // This has to come before the insert below, which moves alice from index 0 to 1.
    accounts[0].categories = {"杯子", "空", "壶"};
    accounts.insert(accounts.begin(), Account{"carol", "pw", {}, {"杯子"}}); // her offers were cleared
    const auto plan = PlanByCategory(accounts, PlanMode::Even, kDay, {});
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->size(), 6u);
    EXPECT_EQ(plan->front().userName, "alice");
}

TEST_F(PlanByCategoryTest, NothingWithoutCategoriesOrWindows) {
    EXPECT_FALSE(PlanByCategory(accounts, PlanMode::Even, "", {}));
    // The offers stay in place with their gtype; without the account's category list they are
    // still not planned.
    for (Account& account : accounts) {
        account.categories.clear();
    }
    EXPECT_FALSE(PlanByCategory(accounts, PlanMode::Even, kDay, {}));
}

TEST(SimpleIntervalPlan, TheScopeFromTheTopGetsTheTimesInTurn) {
    // One minute after 23:59:00 is 00:00:00, so a later offer in the scope can get an earlier time
    // of day.
    const Plan plan = PlanSimpleInterval(AliceOffers(3), "23:59:00", 60);
    EXPECT_EQ(TimesOf(plan), (Times{"23:59:00", "00:00:00", "00:01:00"}));
    EXPECT_EQ(plan[2].gid, "103");
    // The result is a plain Plan, not an optional: an empty scope gives an empty plan.
    EXPECT_TRUE(PlanSimpleInterval({}, "08:00:00", 60).empty());
}

} // namespace
} // namespace vemto
