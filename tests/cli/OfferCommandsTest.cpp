/*
 * Checks the commands that list offers and plan their times, on six stored rows and without a
 * marketplace. Filters narrow the stored list, a planning command writes times to the offers
 * chosen from it and prints those offers, and the tests read the times of all rows back as one
 * string. Comparing the whole string shows both what was planned and that the other rows kept
 * their times. A refused command must leave it as the constructor made it: "09:00:00 - - -
 * 10:00:00 - ".
 */
#include "CliFixture.h"
#include "store/UserTable.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

// Offers of two sellers, stored in GID order; titles with the characters a LIKE pattern
// would take as wildcards.
class OfferCommandsTest : public testing::Test {
protected:
    // The order of these calls is the order of the entries in times(). 1001 and 1002 differ so
    // that "100%" read as a pattern would match both, and 2001 has a tab in its title to test the
    // column output.
    OfferCommandsTest() {
        cli.db.addOffer("1001", "保温杯 100%纯钢", "杯子", "seller01", "09:00:00", 1);
        cli.db.addOffer("1002", "保温杯 1000纯钢", "杯子", "seller01");
        cli.db.addOffer("1003", "紫砂_茶壶", "茶壶", "seller01");
        cli.db.addOffer("1004", "紫砂茶壶", "茶壶", "seller01");
        cli.db.addOffer("2001", "茶盘\t特价", "茶具", "seller02", "10:00:00");
        cli.db.addOffer("2002", "玻璃杯", "杯子", "seller02");
    }

    // The first column of each line, in output order; a line without a tab is taken whole.
    std::vector<std::string> gids(const test::CliResult& result) {
        std::vector<std::string> column;
        for (const std::string& line : result.lines()) {
            column.push_back(line.substr(0, line.find('\t')));
        }
        return column;
    }

    // One entry for each row in stored order, "-" for an offer without a time, each followed by a
    // space, the last one too. Expected strings therefore end in a space.
    std::string times() {
        std::string all;
        for (const auto row : cli.db.store().query("SELECT GSENDTIME FROM tbl_goods ORDER BY rowid")) {
            all += (row.text("GSENDTIME").empty() ? "-" : row.text("GSENDTIME")) + " ";
        }
        return all;
    }

    void addWindow(const std::string& start, const std::string& end) {
        ASSERT_EQ(cli.run({"window", "add", start, end}).status, 0);
    }

    test::CliFixture cli;
};

TEST_F(OfferCommandsTest, ListsEveryColumnOfAnOfferOnOneLine) {
    const test::CliResult result = cli.run({"offers"});
    ASSERT_EQ(result.status, 0);
    // An ASSERT, because the lines are indexed below and a shorter list would be read past its
    // end.
    ASSERT_EQ(result.lines().size(), 6u);
    EXPECT_EQ(result.lines()[0], "1001\t保温杯 100%纯钢\t09:00:00\t已重发\t杯子\tseller01");
    EXPECT_EQ(result.lines()[1], "1002\t保温杯 1000纯钢\t\t未重发\t杯子\tseller01");
    // A tab in a title would shift the columns: it is shown as a space.
    EXPECT_EQ(result.lines()[4], "2001\t茶盘 特价\t10:00:00\t未重发\t茶具\tseller02");
}

// The filters are added as arguments after "offers"; the expected GIDs must be given in stored
// order, since the comparison is by position.
struct FilterCase {
    const char* name;
    std::vector<std::string> filters;
    std::vector<std::string> gids;
};

class OfferFilters : public OfferCommandsTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(OfferFilters, NarrowTheListInStoredOrder) {
    std::vector<std::string> args{"offers"};
    args.insert(args.end(), GetParam().filters.begin(), GetParam().filters.end());
    const test::CliResult result = cli.run(args);
    // A list that comes out empty is no error: NoMatch expects status 0 as well.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(gids(result), GetParam().gids);
}

// As a wildcard, "_" would match every title and ExcludesLiteral would leave nothing; taken
// literally it drops only 1003. ContainsAndExcludes needs both filters at once: 保温杯 finds 1001 and
// 1002, and "%" then removes 1001.
INSTANTIATE_TEST_SUITE_P(
    Offers, OfferFilters,
    testing::Values(
        FilterCase{"None", {}, {"1001", "1002", "1003", "1004", "2001", "2002"}},
        FilterCase{"User", {"--user", "seller02"}, {"2001", "2002"}},
        FilterCase{"Category", {"--category", "杯子"}, {"1001", "1002", "2002"}},
        FilterCase{"UserAndCategory", {"--user", "seller01", "--category", "杯子"}, {"1001", "1002"}},
        FilterCase{"PercentIsLiteral", {"--contains", "100%"}, {"1001"}},
        FilterCase{"UnderscoreIsLiteral", {"--contains", "砂_茶"}, {"1003"}},
        FilterCase{"BlanksAroundAreTrimmed", {"--contains", "  紫砂 "}, {"1003", "1004"}},
        FilterCase{"Excludes", {"--excludes", "杯"}, {"1003", "1004", "2001"}},
        FilterCase{"ExcludesLiteral", {"--excludes", "_"}, {"1001", "1002", "1004", "2001", "2002"}},
        FilterCase{"ContainsAndExcludes", {"--contains", "保温杯", "--excludes", "%"}, {"1002"}},
        FilterCase{"NoMatch", {"--user", "nobody"}, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(OfferCommandsTest, IntervalTakesTheOffersInListOrderWhateverTheArgumentOrder) {
    // Times are given out in list order, 60 seconds apart, and wrap at midnight: 1002 gets
    // 23:59:00, 1004 gets 00:00:00 and 2002 gets 00:01:00. The offers not named keep what they
    // had.
    const test::CliResult result = cli.run({"interval", "23:59:00", "60", "2002", "1004", "1002"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(gids(result), (std::vector<std::string>{"1002", "1004", "2002"}));
    EXPECT_EQ(times(), "09:00:00 23:59:00 - 00:00:00 10:00:00 00:01:00 ");
    // The status of an offer reposted today stays as it is.
    EXPECT_EQ(cli.offerColumn("1001", "GSENDED"), "1");
}

TEST_F(OfferCommandsTest, OffersOutsideTheFilteredListAreRefusedBeforeAnythingIsWritten) {
    // 1002 is in the filtered list but 2002 belongs to seller02. The whole command is refused, so
    // 1002 gets no time either.
    const test::CliResult result =
        cli.run({"interval", "08:00:00", "60", "1002", "2002", "--user", "seller01"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Offer 2002 is not in the list.\n");
    EXPECT_EQ(times(), "09:00:00 - - - 10:00:00 - ");
    // There is no window here, yet the message is about the offer: the chosen offers are checked
    // before the windows.
    EXPECT_EQ(cli.run({"plan", "--even", "--only", "1002,9999"}).err, "Offer 9999 is not in the list.\n");
    EXPECT_EQ(cli.run({"repost", "9999"}).status, 1);
}

TEST_F(OfferCommandsTest, PlanSpreadsTheFilteredListOrJustTheOnlyOffers) {
    addWindow("08:00:00", "12:00:00");
    // Both ends of the window are used: 240 minutes over four offers make three gaps of 80
    // minutes, so 08:00, 09:20, 10:40 and 12:00. The time 1001 already had is replaced, though it
    // is marked as reposted.
    test::CliResult result = cli.run({"plan", "--even", "--user", "seller01"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(gids(result), (std::vector<std::string>{"1001", "1002", "1003", "1004"}));
    EXPECT_EQ(times(), "08:00:00 09:20:00 10:40:00 12:00:00 10:00:00 - ");

    // 1003 is in 茶壶 but 2002 is not, so nothing is planned, and the times checked at the end still
    // show 10:40:00 for 1003.
    result = cli.run({"plan", "--even", "--only", "2002,1003", "--category", "茶壶"});
    EXPECT_EQ(result.status, 1);
    // Two offers take the two ends of the window, 1002 first because it comes first in the list,
    // not in the argument.
    result = cli.run({"plan", "--even", "--only", "2002,1002"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(),
              (std::vector<std::string>{"1002\t保温杯 1000纯钢\t08:00:00\t未重发\t杯子\tseller01",
                                        "2002\t玻璃杯\t12:00:00\t未重发\t杯子\tseller02"}));
    EXPECT_EQ(times(), "08:00:00 08:00:00 10:40:00 12:00:00 10:00:00 12:00:00 ");
}

TEST_F(OfferCommandsTest, PlanByCategoryPlansEachCategoryOfTheChosenAccountOnItsOwn) {
    // The categories are those of the stored accounts.
    UserTable(cli.db.store()).insert(cli.db.vault(), "seller01", "p&ss#1");
    UserTable(cli.db.store()).insert(cli.db.vault(), "seller02", "另一个密码");
    addWindow("08:00:00", "10:00:00");
    ASSERT_EQ(cli.run({"rules", "set", "0", "0"}).status, 0);
    // Planned as a single list, 1003 would come after 1002 instead of starting again at 08:00:00.
    const test::CliResult result = cli.run({"plan", "--rules", "--by-category", "--user", "seller01"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines().size(), 4u);
    // 杯子: 1001, 1002 and 茶壶: 1003, 1004 each start at the window's start; seller02 is untouched.
    EXPECT_EQ(times(), "08:00:00 08:10:00 08:00:00 08:10:00 10:00:00 - ");
}

// A plan that cannot be made: the commands that prepare it, run in order, the plan itself, and the
// message expected without its line end.
struct ObstacleCase {
    const char* name;
    std::vector<std::vector<std::string>> setup;
    std::vector<std::string> plan;
    std::string message;
};

class PlanObstacles : public OfferCommandsTest, public testing::WithParamInterface<ObstacleCase> {};

TEST_P(PlanObstacles, AreToldAndNothingIsWritten) {
    for (const auto& command : GetParam().setup) {
        // The preparation must succeed, or the plan could fail for another reason than the one
        // tested.
        ASSERT_EQ(cli.run(command).status, 0);
    }
    const test::CliResult result = cli.run(GetParam().plan);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, GetParam().message + "\n");
    // The times set before, 09:00:00 and 10:00:00, must survive: a plan that fails may not clear
    // the old one first.
    EXPECT_EQ(times(), "09:00:00 - - - 10:00:00 - ");
}

// NoRules adds a window first, so that the missing window is not what gets reported. In
// RulesWithoutTimeInWindow minute 55 never falls between 08:10 and 08:50: 07:55 is too early and
// 08:55 too late. It shares its message with EmptyList, which names both causes.
INSTANTIATE_TEST_SUITE_P(
    Plan, PlanObstacles,
    testing::Values(
        ObstacleCase{"NoWindow",
                     {},
                     {"plan", "--even"},
                     "No time window: add one with 'vemto-cli window add START END'."},
        ObstacleCase{"NoRules",
                     {{"window", "add", "08:00:00", "12:00:00"}},
                     {"plan", "--rules"},
                     "No publish rules: set them with 'vemto-cli rules set MINUTES SECONDS'."},
        ObstacleCase{
            "EmptyList",
            {{"window", "add", "08:00:00", "12:00:00"}},
            {"plan", "--even", "--user", "nobody"},
            "Nothing was planned: no offer in the list, or no time inside the windows that the rules "
            "allow."},
        ObstacleCase{
            "RulesWithoutTimeInWindow",
            {{"window", "add", "08:10:00", "08:50:00"}, {"rules", "set", "55", "0"}},
            {"plan", "--rules"},
            "Nothing was planned: no offer in the list, or no time inside the windows that the rules "
            "allow."}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vemto
