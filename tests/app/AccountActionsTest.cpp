/*
 * Adds, changes, deletes, downloads and clears accounts through a VemtoCore that talks to a
 * simulated marketplace and a temporary database. The fixture stores and loads seller01 with one
 * offer planned at 09:00:00 before a test body runs, so the counts in the tests start from that
 * one account. A test acts through core() and then compares what has to agree afterwards: the
 * accounts held in memory, the rows read back by SQL and the texts the recording messenger kept.
 * Refused additions and password changes run from tables of cases, one test for each row.
 */
#include "app/AccountActions.h"

#include "AppFixture.h"
#include "store/PasswordVault.h"
#include "store/UserTable.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vemto {
namespace {

class AccountActionsTest : public testing::Test {
protected:
    AccountActionsTest() {
        // The rows have to be stored before loadAtStartup() runs, since that call brings them into
        // memory. The password is the one the simulator holds for seller01, so a sign-in with it
        // is accepted.
        f.storeUser("seller01", "p&ss#1");
        f.db.addOffer("1001", "不锈钢保温杯", "杯子", "seller01", "09:00:00");
        f.makeCore().loadAtStartup();
    }
    VemtoCore& core() { return *f.core; }

    test::AppFixture f;
};

struct RefusedCase {
    const char* name;
    std::string userName;
    std::string password;
    std::string message;
};

// Kept apart from the base fixture so that only the refusal cases take a parameter; the TEST_F
// tests use the base directly.
class RefusedAccount : public AccountActionsTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedAccount, IsNeitherStoredNorAdded) {
    EXPECT_FALSE(core().addAccount(GetParam().userName, GetParam().password));
    EXPECT_EQ(f.ui.messenger.texts(), (std::vector<std::string>{GetParam().message}));
    // The one account and the one row are the fixture's seller01. A refused account that slipped
    // through would make either count 2.
    EXPECT_EQ(core().accountCount(), 1u);
    EXPECT_EQ(f.db.store().query("SELECT * FROM tbl_user").size(), 1u);
}

// Each row breaks one rule and expects that rule's own message. The long name has 65 characters,
// one above the limit of 64. "WrongPassword" uses a seller the simulator knows, so the refusal
// comes from the password. The message for " SELLER01 " shows the name without its spaces: it is
// trimmed before it is compared with the stored names.
INSTANTIATE_TEST_SUITE_P(
    Add, RefusedAccount,
    testing::Values(
        RefusedCase{"BothEmpty", "", "", "用户名不允许为空"},
        RefusedCase{"PasswordEmpty", "seller02", "", "密码不允许为空"},
        RefusedCase{"NameTooLong", std::string(65, 'a'), "pw", "用户名和密码最多64个字符"},
        RefusedCase{"WrongPassword", "seller02", "wrong", "用户名密码验证错误，请确认用户名和密码"},
        RefusedCase{"AlreadyStored", "seller01", "p&ss#1", kDuplicateAccountMessage},
        // The marketplace takes any letter case for its member names: one seller.
        RefusedCase{"SameInAnotherCase", " SELLER01 ", "p&ss#1",
                    "已有用户 seller01，SELLER01 与它只差字母大小写，是同一个账号，不能重复添加"}),
    [](const auto& info) { return info.param.name; });

// The simulator holds this very password for seller02, so the sign-in check succeeds. The column
// must hold protected text, and unprotecting it with the same vault must give back the password as
// typed.
TEST_F(AccountActionsTest, AddsAnAccountTheMarketplaceAccepts) {
    ASSERT_TRUE(core().addAccount(" seller02\t", "另一个密码")); // a name copied with spaces around it
    ASSERT_EQ(core().accountCount(), 2u);
    // A new account is appended: seller01 keeps position 0 and seller02 gets position 1.
    const Account added = core().accountAt(1);
    EXPECT_EQ(added.userName, "seller02");
    EXPECT_TRUE(added.offers.empty());
    const auto stored = f.db.store().query("SELECT password FROM tbl_user WHERE username = 'seller02'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(PasswordVault::isProtected(stored[0].text("password")));
    EXPECT_EQ(f.db.vault().unprotect(stored[0].text("password")), "另一个密码");
}

TEST_F(AccountActionsTest, WithoutNetworkTheAccountIsStoredAndTheSellerTold) {
    // Status 503 on the sign-in page neither accepts nor refuses the password. An unanswered check
    // must not lose the account, so the addition still returns true.
    f.market.setFault(R"({"path":"/member/signin.htm","status":503})");
    ASSERT_TRUE(core().addAccount("seller02", "另一个密码"));
    // The client's reason, then what became of the account.
    EXPECT_EQ(f.ui.messenger.texts().size(), 2u);
    EXPECT_EQ(f.ui.messenger.texts().back(), UncheckedPasswordMessage("seller02"));
    // This is a position, not a count: seller02 stands behind seller01, which is at 0.
    EXPECT_EQ(core().findAccount("seller02"), 1u);
    const auto stored = f.db.store().query("SELECT password FROM tbl_user WHERE username = 'seller02'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(f.db.vault().unprotect(stored[0].text("password")), "另一个密码");
}

// One password change: what is typed, whether the sign-in page is down, whether the change must be
// kept, and the last text shown to the seller.
struct PasswordCase {
    const char* name;
    std::string password;
    bool offline;
    bool changed;
    std::string message;
};

class NewPassword : public AccountActionsTest, public testing::WithParamInterface<PasswordCase> {
protected:
    // Gives "?" when there is not exactly one row or the text can't be unprotected. No case uses
    // that password, so the comparison fails visibly instead of reading a row that isn't there.
    std::string storedPassword() {
        const auto rows = f.db.store().query("SELECT password FROM tbl_user WHERE username = 'seller01'");
        return rows.size() == 1 ? f.db.vault().unprotect(rows[0].text("password")).value_or("?") : "?";
    }
};

TEST_P(NewPassword, IsCheckedLikeAnAdditionAndKeepsTheOffers) {
    // The account first gets a password that differs from every one in the table, so a kept and a
    // refused change can be told apart. Loading again brings it into memory as well; otherwise the
    // core would still hold "p&ss#1" and the "Accepted" case would change nothing there.
    UserTable(f.db.store()).updatePassword(f.db.vault(), "seller01", "旧密码");
    core().loadStoredAccounts("seller01");
    if (GetParam().offline) {
        f.market.setFault(R"({"path":"/member/signin.htm","status":503})");
    }
    EXPECT_EQ(core().changePassword("seller01", GetParam().password), GetParam().changed);
    ASSERT_FALSE(f.ui.messenger.texts().empty());
    EXPECT_EQ(f.ui.messenger.texts().back(), GetParam().message); // after the client's reason when offline
    // Offline, the unchecked password counts as changed: "新密码" must then be in both the store and
    // memory. After a refusal both must still hold "旧密码".
    const std::string expected = GetParam().changed ? GetParam().password : "旧密码";
    EXPECT_EQ(storedPassword(), expected);
    EXPECT_EQ(core().loadedAccount("seller01")->password, expected) << "the run signs in with what is held";
    const Account account = *core().loadedAccount("seller01");
    ASSERT_EQ(account.offers.size(), 1u);
    EXPECT_EQ(account.offers[0].sendTime, "09:00:00");
}

INSTANTIATE_TEST_SUITE_P(
    Change, NewPassword,
    testing::Values(PasswordCase{"Accepted", "p&ss#1", false, true, PasswordChangedMessage("seller01")},
                    PasswordCase{"Refused", "wrong", false, false, "用户名密码验证错误，请确认用户名和密码"},
                    PasswordCase{"Offline", "新密码", true, true, UncheckedPasswordMessage("seller01")},
                    PasswordCase{"Empty", "", false, false, "密码不允许为空"}),
    [](const auto& info) { return info.param.name; });

// The deleted account keeps its place as an empty record, so the count stays 1. Adding the same
// name again fills a new place: the count becomes 2, and findAccount() passes over the deleted
// record at 0 and answers 1.
TEST_F(AccountActionsTest, DeleteRemovesRowsAndLeavesAnEmptyRecord) {
    ASSERT_TRUE(core().deleteAccount("seller01"));
    EXPECT_EQ(core().accountCount(), 1u);
    EXPECT_TRUE(core().accountAt(0).isDeleted());
    EXPECT_TRUE(f.db.store().query("SELECT * FROM tbl_user").empty());
    EXPECT_TRUE(f.db.store().query("SELECT * FROM tbl_goods").empty());

    ASSERT_TRUE(core().addAccount("seller01", "p&ss#1")); // added again in the same run
    EXPECT_EQ(core().accountCount(), 2u);
    EXPECT_EQ(core().findAccount("seller01"), 1u);
}

TEST_F(AccountActionsTest, DownloadReplacesTheOffersOfTheAccount) {
    ASSERT_EQ(core().startDownload("seller01", f.ui), 0u);
    // The download goes on after startDownload() has returned, so its results are read only once
    // its end was reported.
    ASSERT_TRUE(f.ui.waitFor("download Completed"));
    const auto lines = f.ui.lines();
    // A missing "offers replaced" line would make the first iterator the end of the list, which is
    // never less than the second, so the check fails then too.
    EXPECT_LT(std::find(lines.begin(), lines.end(), "offers replaced seller01"),
              std::find(lines.begin(), lines.end(), "download Completed"))
        << "the offers are replaced before the download is over";
    EXPECT_FALSE(core().startDownload("nobody", f.ui)) << "only a loaded account is downloaded";
    const Account account = core().accountAt(0);
    // The simulator lists three offers for seller01 and the store began with one. Three in memory
    // and three rows mean replacement; appending would have given four.
    ASSERT_EQ(account.offers.size(), 3u);
    EXPECT_EQ(account.offers[0].gname, "不锈钢保温杯  一口价");
    EXPECT_TRUE(account.offers[2].reposted);
    EXPECT_EQ(f.db.store().query("SELECT * FROM tbl_goods WHERE UNAME = 'seller01'").size(), 3u);
    EXPECT_EQ(f.ui.count("download range 3"), 1u);
}

// Clearing takes the offers only from an account that stays loaded: it is still read at position 0
// afterwards.
TEST_F(AccountActionsTest, ClearRemovesOffersFromStoreAndMemory) {
    ASSERT_TRUE(core().clearAccountOffers("seller01"));
    EXPECT_TRUE(core().accountAt(0).offers.empty());
    EXPECT_TRUE(f.db.store().query("SELECT * FROM tbl_goods").empty());
}

} // namespace
} // namespace vemto
