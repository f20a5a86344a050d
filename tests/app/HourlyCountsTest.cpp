#include "app/HourlyCounts.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

OfferRecord Planned(const char* gid, const char* time, bool marked) {
    OfferRecord offer;
    offer.gid = gid;
    offer.sendTime = ShortText(time);
    offer.reposted = marked;
    return offer;
}

HistoryEntry Attempt(const char* time, const char* gid, RepostOutcome outcome) {
    return {std::string("2026-12-17 ") + time, "seller01", gid, "", "", outcome, 0, ""};
}

// Today's chart counts what the day's status counts: a send after midnight for the day before is
// in today's history, yet no repost of today (the offer has no mark of today).
TEST(HourlyCountsTest, TodaysRepostsAreTheOffersWithTodaysMark) {
    std::vector<Account> accounts(1);
    accounts[0].userName = "seller01";
    accounts[0].offers = {Planned("1001", "10:00:00", true), Planned("1002", "23:59:50", false),
                          Planned("1003", "11:00:00", false)};
    const std::vector<HistoryEntry> today = {Attempt("00:00:30", "1002", RepostOutcome::Reposted),
                                             Attempt("10:00:02", "1001", RepostOutcome::Reposted),
                                             Attempt("11:00:06", "1003", RepostOutcome::Failed)};
    const HourlyCounts counts = CountByHour(today, std::span<const Account>(accounts));
    EXPECT_EQ(counts.reposted[0], 0) << "the day before's late send";
    EXPECT_EQ(counts.reposted[10], 1);
    EXPECT_EQ(counts.failed[11], 1);
    EXPECT_EQ(counts.planned[10] + counts.planned[11] + counts.planned[23], 3);

    // Marks of an earlier day (no look at the date yet) are no marks today.
    const HourlyCounts stale = CountByHour(today, std::span<const Account>(accounts), false);
    EXPECT_EQ(stale.reposted[10], 0);
}

} // namespace
} // namespace vemto
