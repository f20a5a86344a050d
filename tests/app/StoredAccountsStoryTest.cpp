// Three days of the daily run while another program (the command line on the same database)
// deletes an account, adds one with a wrong password and later corrects it: each day's run works
// with the accounts as stored when it begins, without a restart.
#include "AppFixture.h"
#include "store/OfferTable.h"
#include "store/UserTable.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace vemto {
namespace {

using test::LocalTime;

class StoredAccountsStoryTest : public testing::Test {
protected:
    StoredAccountsStoryTest() {
        f.storeUser("seller01", "p&ss#1");
        f.db.addOffer("1001", "不锈钢保温杯", "杯子", "seller01", "09:00:00");
    }

    void liveUntil(TimePoint moment) { ASSERT_TRUE(f.driveTo(moment)) << "stuck before the moment"; }
    std::map<std::string, int> taken() const { return f.repostsTaken(); }
    std::size_t refusedNotices() const {
        const auto notices = f.ui.messenger.notices();
        return static_cast<std::size_t>(
            std::count_if(notices.begin(), notices.end(), [](const std::string& text) {
                return text.find("登录被拒绝：seller02") != std::string::npos;
            }));
    }

    test::AppFixture f;
};

TEST_F(StoredAccountsStoryTest, EachDaysRunTakesTheAccountsAsStoredThen) {
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
    ASSERT_FALSE(core.startBackgroundWork());
    liveUntil(LocalTime(2026, 12, 16, 12, 0, 0));
    EXPECT_EQ(taken(), (std::map<std::string, int>{{"1001", 1}}));

    // Day 1, noon, another program: seller01 deleted, seller02 added with a wrong password.
    UserTable(f.db.store()).remove("seller01");
    OfferTable(f.db.store()).deleteAccountOffers("seller01");
    f.storeUser("seller02", "旧密码");
    f.db.addOffer("2001", "茶盘", "茶具", "seller02", "10:00:00");

    liveUntil(LocalTime(2026, 12, 17, 12, 0, 0));
    EXPECT_EQ(taken(), (std::map<std::string, int>{{"1001", 1}})) << "the deleted account is not reposted";
    EXPECT_EQ(refusedNotices(), 1u) << "the added account was signed in with its stored password";
    EXPECT_EQ(core.accountNames(), (std::vector<std::string>{"seller02"}));
    EXPECT_EQ(f.ui.count("deleted seller01"), 1u) << "the window hears the account is gone";

    // Day 2, noon: the password is corrected.
    UserTable(f.db.store()).updatePassword(f.db.vault(), "seller02", "另一个密码");
    liveUntil(LocalTime(2026, 12, 18, 12, 0, 0));
    EXPECT_EQ(taken(), (std::map<std::string, int>{{"1001", 1}, {"2001", 1}}));
    EXPECT_EQ(refusedNotices(), 1u);
    EXPECT_EQ(core.loadedAccount("seller02")->offers.size(), 1u);
    EXPECT_EQ(f.ui.count("run began"), 3u) << "each day's run is told";
}

} // namespace
} // namespace vemto
