#include "schedule/SchedulePlan.h"

#include "ScheduleFixture.h"
#include "schedule/CompleteSchedule.h"
#include "schedule/PlanByCategory.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

using Times = std::vector<std::string>;
using test::ScheduleFixture;

constexpr const char* kDay = "08:00:00---18:00:00|";
constexpr const char* kPreset = "07:00:00";

// One account "alice" with count offers 101, 102, ... all planned at kPreset and listed.
std::vector<std::string> ListAlice(ScheduleFixture& f, std::size_t count) {
    std::vector<ScheduleFixture::Offer> offers;
    std::vector<std::string> gids;
    for (std::size_t i = 0; i < count; ++i) {
        gids.push_back(std::to_string(101 + i));
        offers.push_back({gids.back(), "杯子", kPreset});
    }
    f.listAccount(f.addAccount("alice", offers));
    return gids;
}

struct Plan {
    PlanMode mode;
    const char* windows;
    const char* minutes = "";
    const char* seconds = "";

    std::size_t run(const PlanContext& context, bool onlySelected) const {
        return mode == PlanMode::Even ? PlanEvenly(context, onlySelected, windows)
                                      : PlanByRules(context, onlySelected, minutes, seconds, windows);
    }
};

TEST(SchedulePlan, EveryRowGetsItsSlotInTheListAndTheStore) {
    const std::pair<Plan, Times> cases[] = {
        {{PlanMode::Even, kDay}, {"08:00:00", "13:00:00", "18:00:00"}},
        {{PlanMode::Rules, "08:30:00---10:15:00|", "0 ", "0 "},
         {"08:30:00", "08:40:00", "08:50:00", "09:00:00", "09:10:00", "09:20:00", "09:30:00", "09:40:00",
          "09:50:00", "10:00:00", "10:10:00", "08:30:00"}},
    };
    for (const auto& [plan, times] : cases) {
        ScheduleFixture f;
        const auto gids = ListAlice(f, times.size());
        EXPECT_EQ(plan.run(f.context(), false), times.size());
        EXPECT_EQ(f.rowTimes(), times);
        EXPECT_EQ(f.storedTimes(gids), times);
        EXPECT_EQ(f.memoryTimes(0), Times(times.size(), kPreset)) << "memory waits for the reload";
    }
}

TEST(SchedulePlan, OnlySelectedRowsArePlannedInRowOrderWhateverTheCategoryBox) {
    for (bool byCategory : {false, true}) {
        ScheduleFixture f;
        const auto gids = ListAlice(f, 6);
        f.rows.select(5);
        f.rows.select(2);
        EXPECT_EQ(PlanEvenly(f.context(byCategory), true, kDay), 2u);
        const Times expected = {kPreset, kPreset, "08:00:00", kPreset, kPreset, "18:00:00"};
        EXPECT_EQ(f.rowTimes(), expected) << byCategory;
        EXPECT_EQ(f.storedTimes(gids), expected) << byCategory;
    }
}

TEST(SchedulePlan, NothingIsWrittenWhenNothingCanBePlanned) {
    struct Case {
        const char* name;
        std::size_t offers;
        bool onlySelected;
        Plan plan;
    };
    const Case cases[] = {
        {"no rows", 0, false, {PlanMode::Even, kDay}},
        {"no row selected", 3, true, {PlanMode::Even, kDay}},
        {"no window", 3, false, {PlanMode::Even, ""}},
        {"malformed windows only", 3, false, {PlanMode::Even, "18:00:00---08:00:00|junk|"}},
        {"empty minute rule", 3, false, {PlanMode::Rules, kDay, "", "0 "}},
        {"empty second rule", 3, false, {PlanMode::Rules, kDay, "0 ", ""}},
        {"no candidate in a whole pass", 3, false, {PlanMode::Rules, "08:10:00---08:50:00|", "55 ", "0 "}},
    };
    for (const auto& c : cases) {
        ScheduleFixture f;
        const auto gids = ListAlice(f, c.offers);
        EXPECT_EQ(c.plan.run(f.context(), c.onlySelected), 0u) << c.name;
        EXPECT_EQ(f.rowTimes(), Times(c.offers, kPreset)) << c.name;
        EXPECT_EQ(f.storedTimes(gids), Times(c.offers, kPreset)) << c.name;
    }
}

TEST(SchedulePlan, StoreErrorEndsThePlanAtTheFailingRow) {
    ScheduleFixture f;
    const auto gids = ListAlice(f, 3);
    f.refuseUpdatesOf("102");
    try {
        PlanEvenly(f.context(), false, kDay);
        FAIL() << "the store error must reach the caller";
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), ScheduleFixture::kRefusal);
    }
    EXPECT_EQ(f.rowTimes(), (Times{"08:00:00", "13:00:00", kPreset}));
    EXPECT_EQ(f.storedTimes(gids), (Times{"08:00:00", kPreset, kPreset}));
}

// Two accounts share the category 杯子; alice's offers of one category are not next to each other.
// The list shows bob's offers only.
class PlanByCategoryTest : public testing::Test {
protected:
    void SetUp() override {
        alice =
            f.addAccount("alice", {{"101", "杯子"}, {"104", "壶", "", 1}, {"102", "杯子"}, {"103", "杯子"}});
        bob = f.addAccount("bob", {{"201", "杯子"}, {"202", "杯子"}});
        f.listAccount(bob);
    }
    Times storedAll() { return f.storedTimes({"101", "104", "102", "103", "201", "202"}); }
    Times memoryAll() {
        Times times = f.memoryTimes(alice);
        const Times bobTimes = f.memoryTimes(bob);
        times.insert(times.end(), bobTimes.begin(), bobTimes.end());
        return times;
    }

    ScheduleFixture f;
    std::size_t alice = 0;
    std::size_t bob = 0;
};

TEST_F(PlanByCategoryTest, EachCategoryOfEachAccountIsSpreadOnItsOwnThenEveryOfferListed) {
    const std::pair<Plan, Times> cases[] = {
        {{PlanMode::Even, kDay}, {"08:00:00", "08:00:00", "13:00:00", "18:00:00", "08:00:00", "18:00:00"}},
        {{PlanMode::Rules, kDay, "0 ", "0 "},
         {"08:00:00", "08:00:00", "08:10:00", "08:20:00", "08:00:00", "08:10:00"}},
    };
    for (const auto& [plan, expected] : cases) {
        EXPECT_EQ(plan.run(f.context(true), false), 6u);
        EXPECT_EQ(memoryAll(), expected);
        EXPECT_EQ(storedAll(), expected);
        EXPECT_EQ(f.rowTimes(), expected);
        ASSERT_EQ(f.rows.rowCount(), 6u);
        EXPECT_EQ(f.rows.offerId(0), "101");
        EXPECT_EQ(f.rows.userName(5), "bob");
        EXPECT_EQ(f.rows.shownCount(), 6u);
        EXPECT_EQ(f.rows.repostedCount(), 1u);
    }
}

TEST_F(PlanByCategoryTest, CategoryWithoutOffersStopsWithTheEarlierCategoriesWritten) {
    f.accounts.with(alice, [](Account& a) { a.categories = {"杯子", "空", "壶"}; });
    EXPECT_EQ(PlanByCategory(f.context(), kDay, PlanMode::Even, "", ""), 0u);
    EXPECT_EQ(storedAll(), (Times{"08:00:00", "", "13:00:00", "18:00:00", "", ""}));
    EXPECT_EQ(memoryAll(), (Times{"08:00:00", "", "13:00:00", "18:00:00", "", ""}));
    EXPECT_EQ(f.rows.rowCount(), 2u) << "the list is not relisted";
}

TEST_F(PlanByCategoryTest, NoCategoryMeansNothingPlanned) {
    f.accounts.withAll([](auto& all) {
        for (Account& a : all) {
            a.categories.clear();
        }
    });
    EXPECT_EQ(PlanEvenly(f.context(true), false, kDay), 0u);
    EXPECT_EQ(f.rows.rowCount(), 2u);
    EXPECT_EQ(storedAll(), Times(6, ""));
}

TEST_F(PlanByCategoryTest, StoreErrorLeavesMemoryOneOfferAheadOfTheStore) {
    f.accounts.with(alice, [](Account& a) { a.categories = {"杯子", "壶"}; });
    f.refuseUpdatesOf("102");
    EXPECT_THROW(PlanByCategory(f.context(), kDay, PlanMode::Even, "", ""), StoreError);
    EXPECT_EQ(memoryAll(), (Times{"08:00:00", "", "13:00:00", "", "", ""}));
    EXPECT_EQ(storedAll(), (Times{"08:00:00", "", "", "", "", ""}));
}

TEST(CompleteSchedule, PlannedTimesAreReloadedIntoMemory) {
    ScheduleFixture f;
    ListAlice(f, 3);
    const ScheduleRequest request{kDay, PlanMode::Rules, false, {"0 ", "0 "}};
    EXPECT_EQ(CompleteSchedule(f.context(), f.messenger, request), 3u);
    EXPECT_EQ(f.memoryTimes(0), (Times{"08:00:00", "08:10:00", "08:20:00"}));
    EXPECT_EQ(f.accounts.copyOf(0).categories, (std::vector<std::string>{"杯子"}));
    EXPECT_TRUE(f.messenger.messages().empty());
}

TEST(CompleteSchedule, NothingPlannedMeansNoReload) {
    ScheduleFixture f;
    ListAlice(f, 3);
    f.accounts.with(0, [](Account& a) { a.offers[0].sendTime = "kept"; });
    const ScheduleRequest request{kDay, PlanMode::Rules, false, {"", ""}};
    EXPECT_EQ(CompleteSchedule(f.context(), f.messenger, request), 0u);
    EXPECT_EQ(f.memoryTimes(0), (Times{"kept", kPreset, kPreset}));
}

} // namespace
} // namespace vemto
