/*
 * Loads one account's stored offers into a list of accounts and checks the records, the categories
 * and the messages that result. A test puts rows into the database, appends an account without
 * offers, and passes the position it got to LoadAccountOffers. A copy of the account then shows
 * what arrived. The last test needs no database: it builds the repost addresses for both forms of
 * an offer.
 */
#include "store/LoadAccountOffers.h"

#include "model/RepostUrl.h"
#include "support/RecordingMessenger.h"
#include "support/TestDatabase.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

class LoadAccountOffersTest : public testing::Test {
protected:
    // Returns the account's position in the list, which is how LoadAccountOffers and copyOf are
    // told which account is meant.
    std::size_t addAccount(const std::string& name) { return accounts.append(Account{name, "pw", {}, {}}); }

    test::TestDatabase db;
    AccountList accounts;
    test::RecordingMessenger messenger;
};

TEST_F(LoadAccountOffersTest, TheFormIsTheDownloadsSuffixNotTheWordAnywhereInTheTitle) {
    // The last title ends in the same word as the first, but with one space before it instead of
    // two, so both spaces belong to the rule.
    const std::pair<const char*, bool> titles[] = {
        {"保温杯  一口价", true},      // the download's suffix
        {"玻璃杯 一口价 特价", false}, // the seller's own word
        {"一口价玻璃杯", false},
        {"玻璃杯 一口价", false}, // one space: typed by the seller
    };
    for (std::size_t i = 0; i < std::size(titles); ++i) {
        db.addOffer(std::to_string(i), titles[i].first, "杯子", "seller");
    }
    const auto position = addAccount("seller");
    ASSERT_EQ(LoadAccountOffers(db.store(), accounts, position, messenger), 0);
    const Account account = accounts.copyOf(position);
    ASSERT_EQ(account.offers.size(), std::size(titles));
    for (std::size_t i = 0; i < std::size(titles); ++i) {
        // The index was also used as the identifier; offers[i] matches titles[i] only because the
        // rows are read in the order they were added.
        EXPECT_EQ(account.offers[i].fixedPrice, titles[i].second) << titles[i].first;
    }
}

TEST_F(LoadAccountOffersTest, AccountWithoutRowsGetsNothing) {
    const auto position = addAccount("empty");
    EXPECT_EQ(LoadAccountOffers(db.store(), accounts, position, messenger), 0);
    const Account account = accounts.copyOf(position);
    EXPECT_TRUE(account.offers.empty());
    EXPECT_TRUE(account.categories.empty());
}

TEST_F(LoadAccountOffersTest, FillsEveryFieldOfTheRecords) {
    db.addOffer("42", "保温杯  一口价", "杯子", "seller", "08:00:00", 2);
    db.addOffer("43", "茶壶", "杯子", "seller");
    db.addOffer("44", "别人的", "杯子", "other");
    const auto position = addAccount("seller");

    ASSERT_EQ(LoadAccountOffers(db.store(), accounts, position, messenger), 0);
    const Account account = accounts.copyOf(position);
    // Three rows are stored, but 44 belongs to another account.
    ASSERT_EQ(account.offers.size(), 2u);

    const OfferRecord& fixed = account.offers[0];
    EXPECT_EQ(fixed.gid, "42");
    EXPECT_EQ(fixed.gname, "保温杯  一口价");
    EXPECT_TRUE(fixed.fixedPrice);
    EXPECT_EQ(fixed.repostUrl(), BuildRepostUrl("42", true));
    EXPECT_EQ(fixed.sendTime, "08:00:00");
    EXPECT_TRUE(fixed.reposted) << "GSENDED 2 counts as reposted";
    EXPECT_EQ(fixed.uname, "seller");

    const OfferRecord& direct = account.offers[1];
    EXPECT_FALSE(direct.fixedPrice);
    EXPECT_EQ(direct.repostUrl(), BuildRepostUrl("43", false));
    EXPECT_EQ(direct.sendTime, "") << "NULL planned time reads as empty";
    EXPECT_FALSE(direct.reposted);
    EXPECT_TRUE(messenger.messages().empty());
}

TEST_F(LoadAccountOffersTest, SharedCategoryListedOncePerAccount) {
    db.addOffer("1", "a", "杯子", "one");
    db.addOffer("2", "b", "杯子", "one");
    db.addOffer("3", "c", "壶", "one");
    db.addOffer("4", "d", "杯子", "two");
    const auto first = addAccount("one");
    const auto second = addAccount("two");
    LoadAccountOffers(db.store(), accounts, first, messenger);
    LoadAccountOffers(db.store(), accounts, second, messenger);

    // Sorting makes the test about which categories are listed, not their order. By their UTF-8
    // bytes 壶 comes before 杯子.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(accounts.copyOf(first).categories), (std::vector<std::string>{"壶", "杯子"}));
    EXPECT_EQ(accounts.copyOf(second).categories, (std::vector<std::string>{"杯子"}));
}

TEST_F(LoadAccountOffersTest, StoreErrorIsShownAndTheOffersInMemoryStay) {
    db.addOffer("42", "保温杯", "杯子", "seller");
    const auto position = addAccount("seller");
    ASSERT_EQ(LoadAccountOffers(db.store(), accounts, position, messenger), 0);
    // Dropped only after a successful load, so that there is an offer in memory to lose.
    db.store().execute("DROP TABLE tbl_goods");
    // The result is 0 here as after a success; the message is what tells the two apart.
    EXPECT_EQ(LoadAccountOffers(db.store(), accounts, position, messenger), 0);
    EXPECT_EQ(messenger.texts(), (std::vector<std::string>{"Database error: no such table: tbl_goods"}));
    const Account account = accounts.copyOf(position);
    ASSERT_EQ(account.offers.size(), 1u) << "nothing was read, so nothing is replaced";
    EXPECT_EQ(account.offers[0].gid, "42");
    EXPECT_EQ(account.categories, std::vector<std::string>{"杯子"});
}

TEST(RepostUrl, FormsFollowTheTitleRule) {
    // The expected addresses contain this host. The variable belongs to the whole process, so it
    // is removed again at the end for the tests that follow.
    test::SetEnvironment("VEMTO_MARKETPLACE_HOST", "127.0.0.1:8080");
    // This address travels inside another one as a parameter, so its slashes and question mark are
    // encoded; the colon before the port stays as it is.
    const std::string done =
        "http%3A%2F%2F127.0.0.1:8080%2Foffer%2Fmanage.htm%3Ftracelog%3Dmyali_menu_manageoffer";
    EXPECT_EQ(BuildRepostUrl("42", true),
              "http://127.0.0.1:8080/offer/deal_my_offer.htm?type=repost&offer_id=42&done_url=" + done);
    EXPECT_EQ(BuildRepostUrl("42", false),
              "http://127.0.0.1:8080/offer/deal_my_offer.htm?offerId=42&type=repost&actionFlag=repostDirectly"
              "&edit=&tracelog=decide_2_repost_directly&doneUrl=" +
                  done);
    // Left as it is, the & would end the identifier and start a new parameter, and the # would cut
    // off the rest of the address.
    EXPECT_EQ(BuildRepostUrl("1&x=#", false).find("1&x"), std::string::npos)
        << "identifier is percent-encoded";
    test::UnsetEnvironment("VEMTO_MARKETPLACE_HOST");
}

} // namespace
} // namespace vemto
