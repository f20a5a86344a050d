// Two days of an unattended Vemto on the test's clock against the marketplace simulator: a
// refused sign-in, a restart, a short network blip, the marketplace down across midnight and
// every session expired at noon. By the simulator's own record, every planned offer is reposted
// exactly once a day.
#include "AppFixture.h"
#include "store/OfferTable.h"
#include "store/UserTable.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace vemto {
namespace {

using test::LocalTime;

struct PlannedOffer {
    const char* gid;
    const char* user;
    const char* time;
};

constexpr PlannedOffer kPlanned[] = {
    {"1001", "seller01", "09:00:00"}, {"1002", "seller01", "13:00:00"}, {"1003", "seller01", "15:30:00"},
    {"1004", "seller01", "19:59:00"}, {"2001", "seller02", "10:00:00"}, {"2002", "seller02", "14:00:00"},
    {"2003", "seller02", "00:00:30"},
};

class UnattendedStoryTest : public testing::Test {
protected:
    UnattendedStoryTest() {
        f.storeUser("seller01", "p&ss#1");
        f.storeUser("seller02", "另一个密码");
        for (const PlannedOffer& offer : kPlanned) {
            f.db.addOffer(offer.gid, std::string("offer ") + offer.gid, "杯子", offer.user, offer.time);
        }
    }

    void start() {
        VemtoCore& core = f.makeCore();
        ASSERT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
        EXPECT_FALSE(core.startBackgroundWork());
    }
    void restart() {
        f.core->shutDown(f.core->options());
        start();
    }
    void liveUntil(TimePoint moment) { ASSERT_TRUE(f.driveTo(moment)) << "stuck before the moment"; }
    // The reposts the marketplace took (a request with a live session), per offer.
    std::map<std::string, int> taken() const {
        std::map<std::string, int> counts;
        for (const auto& repost : f.market.reposts()) {
            if (!repost.account.empty()) {
                ++counts[repost.offerId];
            }
        }
        return counts;
    }
    static std::map<std::string, int> OncePerOffer() {
        std::map<std::string, int> once;
        for (const PlannedOffer& offer : kPlanned) {
            once[offer.gid] = 1;
        }
        return once;
    }

    test::AppFixture f;
};

TEST_F(UnattendedStoryTest, EveryPlannedOfferIsRepostedExactlyOnceADay) {
    // Day 1, 08:00: seller02's first sign-in is refused (both of its requests).
    f.market.setFault(
        R"({"path":"/member/signin.htm","query_contains":"LoginId=seller02","rejection":true,"times":2})");
    start();
    liveUntil(LocalTime(2026, 12, 16, 11, 0, 0));
    EXPECT_EQ(taken(), (std::map<std::string, int>{{"1001", 1}}));

    // A restart in the middle of the day: seller02 signs in now and catches up.
    restart();
    liveUntil(LocalTime(2026, 12, 16, 12, 30, 0));
    // A short blip: the next three repost requests (1002's at 13:00) get no useful answer.
    f.market.setFault(R"({"path":"/offer/deal_my_offer.htm","status":503,"times":3})");
    liveUntil(LocalTime(2026, 12, 16, 23, 0, 0));
    const std::map<std::string, int> day1 = taken();
    EXPECT_EQ(day1, OncePerOffer());

    // The marketplace is down from 23:00 until ten past midnight.
    f.market.setFault(R"({"path":"*","status":503})");
    liveUntil(LocalTime(2026, 12, 17, 0, 10, 0));
    f.market.clearFaults();
    // At noon every session expires.
    liveUntil(LocalTime(2026, 12, 17, 12, 0, 0));
    f.market.expireSessions();
    liveUntil(LocalTime(2026, 12, 17, 23, 0, 0));

    std::map<std::string, int> day2 = taken();
    for (auto& [gid, count] : day2) {
        count -= day1.count(gid) ? day1.at(gid) : 0;
    }
    EXPECT_EQ(day2, OncePerOffer());
    const auto reposts = f.market.reposts();
    EXPECT_TRUE(std::any_of(reposts.begin(), reposts.end(), [](const auto& r) { return r.account.empty(); }))
        << "a repost met an expired session and was asked again";

    // Nothing was deleted, nothing waited for a click, and Vemto is still at work.
    EXPECT_EQ(UserTable(f.db.store()).names(), (std::vector<std::string>{"seller01", "seller02"}));
    for (const PlannedOffer& offer : kPlanned) {
        const auto offers = OfferTable(f.db.store()).accountOffers(offer.user);
        const auto stored = std::find_if(offers.begin(), offers.end(),
                                         [&](const OfferRecord& o) { return o.gid == offer.gid; });
        ASSERT_NE(stored, offers.end()) << offer.gid;
        EXPECT_EQ(stored->sendTime, offer.time) << offer.gid;
    }
    EXPECT_TRUE(f.ui.messenger.messages().empty());
    EXPECT_FALSE(f.ui.messenger.notices().empty()) << "the refusal and the outage were told";
    EXPECT_TRUE(f.core->watcherRunning());
}

} // namespace
} // namespace vemto
