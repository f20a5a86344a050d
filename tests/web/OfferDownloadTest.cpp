/*
 * Runs whole offer downloads against a simulated marketplace on this machine and checks what ends
 * up in the database, in the in-memory book, in the messages shown and in the recorded events. The
 * fixture wires these together: startMarketplace brings up the simulator and a client with short
 * time-outs, addAccount loads an account with the offers already stored for it, and download or a
 * local job then runs. Stored rows have to be added before addAccount, because the book takes them
 * over on loading. The tables of cases inject faults by request path and query, and check that a
 * download which does not complete leaves database and book exactly as they were.
 */
#include "web/OfferDownload.h"

#include "RawHttpServer.h"
#include "model/RepostUrl.h"
#include "model/Settings.h"
#include "support/FakeMarketplace.h"
#include "support/RecordingMessenger.h"
#include "support/TestDatabase.h"
#include "support/TestPlatform.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <thread>

namespace vemto {
namespace {

using namespace std::chrono_literals;
using test::FakeAccount;
using test::FakeOffer;

// Keeps appending and is not reset between downloads, so exact checks on it only suit a test that
// runs a single download.
class RecordingEvents : public DownloadEvents {
public:
    void progressRange(int published) override { ranges.push_back(published); }
    void progressStep() override { ++steps; }
    void pageRead(int page, std::size_t offersRead) override { pages.emplace_back(page, offersRead); }

    std::vector<int> ranges;
    int steps = 0;
    std::vector<std::pair<int, std::size_t>> pages; // each page read and the offers read by then
};

// The accounts whose offers the book told as replaced.
class ReplacedOffers : public OfferBookEvents {
public:
    // Downloads are judged here by the replacement event alone, so the other two notifications are
    // swallowed.
    void offerReposted(const std::string&, const std::string&) override {}
    void repostedMarksCleared() override {}
    void offersReplaced(const std::string& userName) override { accounts.push_back(userName); }

    std::vector<std::string> accounts;
};

// count offers with every kind of title, price cell and notice, in three categories.
std::vector<FakeOffer> VariedOffers(int count) {
    std::vector<FakeOffer> offers;
    // The quotation marks in the third category, like the apostrophe and quote in the titles, show
    // that such characters reach the database unchanged.
    const std::vector<std::string> categories = {"杯子", "茶壶", "碗\"碟\""};
    for (int i = 0; i < count; ++i) {
        FakeOffer offer;
        offer.id = std::to_string(5000 + i);
        offer.title = "商品'" + std::to_string(i) + "\"";
        // Category and fixed price both follow i % 3, so a fixed-price offer is always in the
        // first category, while the repost notice (every 4th) and the missing link (every 5th)
        // vary independently. Offer 0 has all three traits; offer 7, identifier 5007, is a linked
        // offer at an open price without a notice.
        offer.category = categories[i % categories.size()];
        offer.fixedPrice = i % 3 == 0;
        offer.repostedToday = i % 4 == 0;
        offer.linked = i % 5 != 0;
        offers.push_back(offer);
    }
    return offers;
}

// One row of tbl_goods without its user. The defaulted comparison lets a test check a whole row,
// or a whole list of rows, in one expectation.
struct StoredRow {
    std::string gid, gname, gtype, sendTime;
    std::int64_t sended;
    bool operator==(const StoredRow&) const = default;
};

// Member order matters: the book is built from db and replaced, so both are declared before it,
// and the client, which is given the messenger, is declared last and therefore destroyed first.
class OfferDownloadTest : public testing::Test {
protected:
    // Has to come before download, which dereferences client; until this has run, client is null.
    void startMarketplace(const std::vector<FakeAccount>& fakeAccounts) {
        marketplace = std::make_unique<test::FakeMarketplace>(fakeAccounts);
        marketplace->useAsMarketplace();
        client = std::make_unique<MarketplaceClient>(messenger);
        SessionOptions options;
        options.connectBackoff = 10ms;
        // Keeps the time-out cases quick, yet has to stay below the 3000 ms delay they inject and
        // above the 1500 ms delay of the stop test, which must not end as a time-out.
        options.receiveTimeout = 2s;
        client->setSessionOptions(options);
    }

    // The account as the start-up loads it: with its stored offers.
    std::size_t addAccount(const std::string& name, const std::string& password) {
        return book.load(name, password, messenger);
    }

    // Builds a new job for every call, so nothing carries over from one call to the next. Tests
    // about what a job keeps between runs create their own and call run on it repeatedly.
    DownloadOutcome download(const std::string& userName, std::stop_token stop = {}) {
        OfferDownload job(*client, book, events);
        return job.run(userName, stop);
    }

    // Sorting by rowid returns the rows in the order they were inserted, which lets tests compare
    // them index by index with the marketplace's list.
    std::vector<StoredRow> rowsOf(const std::string& user) {
        std::vector<StoredRow> rows;
        for (const auto row : db.store().query(
                 "SELECT GID, GNAME, GTYPE, GSENDTIME, GSENDED FROM tbl_goods WHERE UNAME = ? ORDER BY rowid",
                 {user})) {
            rows.push_back({row.text("GID"), row.text("GNAME"), row.text("GTYPE"), row.text("GSENDTIME"),
                            row.integer("GSENDED")});
        }
        return rows;
    }

    test::TestDatabase db;
    ReplacedOffers replaced;
    OfferBook book{db.store(), replaced};
    test::RecordingMessenger messenger;
    RecordingEvents events;
    std::unique_ptr<test::FakeMarketplace> marketplace;
    std::unique_ptr<MarketplaceClient> client;
};

// With 501 offers and 500 to a page, the second page holds a single offer, so the step from one
// page to the next is covered with the smallest possible remainder.
TEST_F(OfferDownloadTest, ACompleteDownloadReplacesTheAccountsOffers) {
    const std::vector<FakeOffer> offers = VariedOffers(501);
    startMarketplace({{"seller01", "p&ss#1", offers, {}}});
    db.addOffer("1", "旧商品", "旧分类", "seller01", "08:00:00");
    db.addOffer("2", "别人的", "杯子", "other", "09:00:00");
    // The returned position is how the account is looked up in the book afterwards.
    const auto position = addAccount("seller01", "p&ss#1");

    EXPECT_EQ(download("seller01"), DownloadOutcome::Completed);
    // Calling front() is harmless when there are no messages: gtest evaluates the streamed text
    // only if the check fails.
    EXPECT_TRUE(messenger.messages().empty()) << messenger.texts().front();

    const std::vector<StoredRow> rows = rowsOf("seller01");
    // An assertion that ends the test, as the loop below indexes rows and account.offers by the
    // position in offers.
    ASSERT_EQ(rows.size(), 501u);
    const Account account = book.accountAt(position);
    ASSERT_EQ(account.offers.size(), 501u);
    for (std::size_t i = 0; i < offers.size(); ++i) {
        // A fixed price is appended to the title itself, after two spaces: offer 0 is stored as
        // 商品'0" followed by two spaces and 一口价, offer 1 as plain 商品'1".
        const std::string title = offers[i].title + (offers[i].fixedPrice ? "  一口价" : "");
        // A freshly downloaded row has an empty send time, and its sent flag comes from the repost
        // notice: 1 for offers 0, 4, 8 and so on, otherwise 0.
        EXPECT_EQ(rows[i],
                  (StoredRow{offers[i].id, title, offers[i].category, "", offers[i].repostedToday ? 1 : 0}));
        const OfferRecord& offer = account.offers[i];
        EXPECT_EQ(offer.gname, title);
        EXPECT_EQ(offer.reposted, offers[i].repostedToday);
        EXPECT_EQ(offer.repostUrl(), BuildRepostUrl(offers[i].id, offers[i].fixedPrice));
        EXPECT_EQ(offer.uname, "seller01");
    }
    // Sorted on a copy so that the check does not depend on the order in which the book collects
    // categories. The expected order is that of the UTF-8 bytes. The old category 旧分类 has to be
    // gone as well.
    std::vector<std::string> categories = account.categories;
    std::sort(categories.begin(), categories.end());
    EXPECT_EQ(categories, (std::vector<std::string>{"杯子", "碗\"碟\"", "茶壶"}));
    EXPECT_EQ(rowsOf("other").size(), 1u) << "other accounts' rows stay";
    // SQLite stores a type per value, not per column, so text could slip in unnoticed; typeof
    // finds it. The query covers the other account's row too.
    EXPECT_EQ(db.store().query("SELECT GID FROM tbl_goods WHERE typeof(GID) <> 'integer'").size(), 0u)
        << "identifiers are stored as numbers";

    EXPECT_EQ(events.ranges, std::vector<int>{501});
    // Progress moves on every second offer, so the 500 offers of the first page alone give 250
    // steps; the last page may add to that.
    EXPECT_GE(events.steps, 250);
    // The second number is the running total, not the size of the page: 500 after page 1, 501
    // after page 2.
    EXPECT_EQ(events.pages, (std::vector<std::pair<int, std::size_t>>{{1, 500}, {2, 501}}));
    EXPECT_EQ(replaced.accounts, std::vector<std::string>{"seller01"});
}

// A fault of its own: the marketplace's address leads to a closed port.
constexpr const char* kNoMarketplace = "no marketplace";

// Each case starts from one stored offer, breaks the download at a particular stage and expects
// that offer untouched in database and book. The same job is then run again without the fault,
// which shows that a failed run leaves nothing behind that would hinder a later one.
TEST_F(OfferDownloadTest, AFailedDownloadChangesNothingAndTheNextOneWorks) {
    // messages lists the expected texts in order, each as a beginning only; an empty list means
    // that nothing may be shown.
    struct Case {
        const char* what;
        std::string login;
        std::string password;
        std::string fault;
        bool storeFails;
        DownloadOutcome outcome;
        std::vector<std::string> messages;
    };
    // Shown whenever the published count cannot be read. If the request itself failed, the reason
    // for that comes first and this text second.
    const std::string countFailure =
        "读取用户已发布信息数量失败，请与Vemto技术支持联系，网址 " + SupportSiteAddress();
    // The faults pick their request by path and query: signin.htm is the sign-in, tracelog=myali
    // the page with the count, begin_page=N a page of the list. The outcome follows the stage
    // reached: an answered but rejected sign-in is SignInRefused, a sign-in that got no usable
    // answer is SignInFailed, a missing count is CountUnreadable, and a list page that fails is
    // Incomplete. Requests delayed by 3000 ms run into the 2 s receive time-out.
    const std::vector<Case> cases = {
        {"wrong password",
         "seller01",
         "wrong",
         "",
         false,
         DownloadOutcome::SignInRefused,
         {"用户名密码验证失败"}},
        {"no count on the management page",
         "seller01",
         "p&ss#1",
         R"({"path":"/offer/manage.htm","query_contains":"tracelog=myali","rejection":true})",
         false,
         DownloadOutcome::CountUnreadable,
         {countFailure}},
        {"second page breaks off",
         "seller01",
         "p&ss#1",
         R"({"path":"/offer/manage.htm","query_contains":"begin_page=2","drop_after_bytes":300})",
         false,
         DownloadOutcome::Incomplete,
         {"接收数据错误"}},
        {"first page fails",
         "seller01",
         "p&ss#1",
         R"({"path":"/offer/manage.htm","query_contains":"begin_page=1","status":500})",
         false,
         DownloadOutcome::Incomplete,
         {"服务器内部错误 [Internal Server Error]"}},
        {"no marketplace to connect to",
         "seller01",
         "p&ss#1",
         kNoMarketplace,
         false,
         DownloadOutcome::SignInFailed,
         {"用户名密码验证失败"}},
        {"sign-in page not found",
         "seller01",
         "p&ss#1",
         R"({"path":"/member/signin.htm","status":404})",
         false,
         DownloadOutcome::SignInFailed,
         {"没有找到网页 [Not Found]", "用户名密码验证失败"}},
        {"sign-in fails on the server",
         "seller01",
         "p&ss#1",
         R"({"path":"/member/signin.htm","status":500})",
         false,
         DownloadOutcome::SignInFailed,
         {"服务器内部错误 [Internal Server Error]", "用户名密码验证失败"}},
        {"sign-in redirected for ever",
         "seller01",
         "p&ss#1",
         R"({"path":"/member/signin.htm","redirect_loop":true})",
         false,
         DownloadOutcome::SignInFailed,
         {"网络错误－重定向次数过多", "用户名密码验证失败"}},
        {"management page fails",
         "seller01",
         "p&ss#1",
         R"({"path":"/offer/manage.htm","query_contains":"tracelog=myali","status":500})",
         false,
         DownloadOutcome::CountUnreadable,
         {"服务器内部错误 [Internal Server Error]", countFailure}},
        {"management page not found",
         "seller01",
         "p&ss#1",
         R"({"path":"/offer/manage.htm","query_contains":"tracelog=myali","status":404})",
         false,
         DownloadOutcome::CountUnreadable,
         {"没有找到网页 [Not Found]", countFailure}},
        {"management page never comes",
         "seller01",
         "p&ss#1",
         R"({"path":"/offer/manage.htm","query_contains":"tracelog=myali","delay_ms":3000})",
         false,
         DownloadOutcome::CountUnreadable,
         {"网络错误：连接超时", countFailure}},
        {"second page not found",
         "seller01",
         "p&ss#1",
         R"({"path":"/offer/manage.htm","query_contains":"begin_page=2","status":404})",
         false,
         DownloadOutcome::Incomplete,
         {"没有找到网页 [Not Found]"}},
        {"second page redirected for ever",
         "seller01",
         "p&ss#1",
         R"({"path":"/offer/manage.htm","query_contains":"begin_page=2","redirect_loop":true})",
         false,
         DownloadOutcome::Incomplete,
         {"网络错误－重定向次数过多"}},
        {"session gone before the second page, and again after signing in anew",
         "seller01",
         "p&ss#1",
         R"({"path":"/offer/manage.htm","query_contains":"begin_page=2","rejection":true})",
         false,
         DownloadOutcome::Incomplete,
         {}},

        {"second page never comes",
         "seller01",
         "p&ss#1",
         R"({"path":"/offer/manage.htm","query_contains":"begin_page=2","delay_ms":3000})",
         false,
         DownloadOutcome::Incomplete,
         {"网络错误：连接超时"}},
        {"the store refuses a row",
         "seller01",
         "p&ss#1",
         "",
         true,
         DownloadOutcome::StoreFailed,
         {"Database error: refused"}},
    };
    // The list needs more than 500 offers, or the faults on begin_page=2 would never be met, and
    // it has to contain identifier 5007 for the store failure.
    startMarketplace({{"seller01", "p&ss#1", VariedOffers(501), {}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A messenger per case keeps the texts of earlier cases out of the comparison below, and
        // the client has to be built on it.
        test::RecordingMessenger caseMessenger;
        MarketplaceClient caseClient(caseMessenger);
        // A new client does not have the fixture's short time-outs; without this copy the delayed
        // pages would not be cut off after 2 s.
        caseClient.setSessionOptions(client->sessionOptions());
        // Also removes the 501 rows that the successful second run of the preceding case stored.
        db.store().execute("DELETE FROM tbl_goods");
        db.addOffer("1", "旧商品", "旧分类", c.login, "08:00:00", 1);
        // Loaded after the row was added, so that the book starts the case with this one offer
        // instead of those from the preceding case.
        const auto position = addAccount(c.login, c.password);
        replaced.accounts.clear();
        marketplace->clearFaults();
        // The marker for the closed port is not a fault description the simulator could use, so it
        // is handled separately below.
        if (!c.fault.empty() && c.fault != kNoMarketplace) {
            marketplace->setFault(c.fault);
        }
        if (c.storeFails) {
            // Refuses the eighth offer (5000 + 7), when seven new rows have already gone in. The
            // case passes only if those seven are undone and the old row is back, so it checks
            // that the replacement is one transaction.
            db.store().execute("CREATE TRIGGER refuse BEFORE INSERT ON tbl_goods WHEN NEW.GID = 5007 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }

        const bool noMarketplace = c.fault == kNoMarketplace;
        if (noMarketplace) {
            // Points the client at a local port on which nothing listens. The variable changes
            // after caseClient was built, so the case also relies on the address being looked up
            // later than that.
            test::SetEnvironment("VEMTO_MARKETPLACE_HOST",
                                 "127.0.0.1:" + std::to_string(test::RawHttpServer::FreePort()));
        }

        // Lives until the end of the case because the second run below must use the very same job.
        OfferDownload job(caseClient, book, events);
        EXPECT_EQ(job.run(c.login), c.outcome);
        // Each message as given, or beginning so (libcurl words its own texts).
        const std::vector<std::string> shown = caseMessenger.texts();
        // Ends the test on a mismatch, since the loop uses the index of shown to read c.messages.
        ASSERT_EQ(shown.size(), c.messages.size()) << (shown.empty() ? "" : shown.front());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(shown[i].starts_with(c.messages[i])) << shown[i];
        }
        // The send time and the sent flag are compared as well: a row deleted and written anew
        // from the list would have lost its 08:00:00.
        EXPECT_EQ(rowsOf(c.login), (std::vector<StoredRow>{{"1", "旧商品", "旧分类", "08:00:00", 1}}));
        EXPECT_TRUE(replaced.accounts.empty()) << "nothing changed, so nothing is told";
        // The book has to agree with the database, so a change made in memory before the store
        // succeeded would be noticed here.
        const Account account = book.accountAt(position);
        ASSERT_EQ(account.offers.size(), 1u);
        EXPECT_EQ(account.offers[0].gid, "1");
        EXPECT_EQ(account.offers[0].sendTime, "08:00:00");
        EXPECT_EQ(account.categories, std::vector<std::string>{"旧分类"});
        if (c.storeFails) {
            // Has to go before the second run, which inserts 5007 again, and before the next case
            // with its own rows.
            db.store().execute("DROP TRIGGER refuse");
        }
        if (noMarketplace) {
            // Undoes the closed port for the second run and for the cases that follow.
            marketplace->useAsMarketplace();
        }

        // Once the fault is gone, the next download works.
        if (!c.fault.empty() || c.storeFails) {
            marketplace->clearFaults();
            // The wrong-password case is not run again: it has no fault to remove, and its account
            // still holds the wrong password.
            EXPECT_EQ(job.run(c.login), DownloadOutcome::Completed);
            EXPECT_EQ(rowsOf(c.login).size(), 501u);
        }
    }
}

// With "times":1 the marketplace rejects the second page once and serves it afterwards. The job
// signs in again by itself, fetches that page anew and completes without a message. When the
// rejection persists, as in the table above, the outcome is Incomplete.
TEST_F(OfferDownloadTest, ASessionThatExpiresBetweenPagesIsRenewedOnceAndThePageFetchedAgain) {
    startMarketplace({{"seller01", "p", VariedOffers(501), {}}});
    marketplace->setFault(
        R"({"path":"/offer/manage.htm","query_contains":"begin_page=2","rejection":true,"times":1})");
    addAccount("seller01", "p");
    OfferDownload job(*client, book, events);
    EXPECT_EQ(job.run("seller01"), DownloadOutcome::Completed);
    EXPECT_EQ(rowsOf("seller01").size(), 501u);
    EXPECT_TRUE(messenger.texts().empty());
}

TEST_F(OfferDownloadTest, AfterAShortDownloadTheNextStartsAfresh) {
    startMarketplace({{"seller01", "p", VariedOffers(501), {}}});
    // The second page arrives without a byte, once. By then the job has read 500 offers; were they
    // kept, the next run would not end with exactly 501.
    marketplace->setFault(R"({"path":"/offer/manage.htm","query_contains":"begin_page=2","times":1,)"
                          R"("drop_after_bytes":0})");
    const auto position = addAccount("seller01", "p");
    OfferDownload job(*client, book, events);
    EXPECT_EQ(job.run("seller01"), DownloadOutcome::Incomplete);
    EXPECT_EQ(job.run("seller01"), DownloadOutcome::Completed);
    EXPECT_EQ(rowsOf("seller01").size(), 501u);
    EXPECT_EQ(book.accountAt(position).offers.size(), 501u);
}

// Downloads the same list twice, first plain and then with stray bytes and a very large page, and
// expects the same offers both times. The 700 offers fill one page and 200 places of a second.
TEST_F(OfferDownloadTest, OddBytesAndHugePagesReadTheSame) {
    startMarketplace({{"seller01", "p", VariedOffers(700), {}}});
    // The program's own receive time-out: the simulator of a ThreadSanitizer build takes about
    // 3 s to copy a 50 MB page into its answer, longer than the 2 s of the fault tests.
    SessionOptions options;
    // Replaces the options set by startMarketplace as a whole, so the receive time-out goes back
    // to its default while the backoff stays short.
    options.connectBackoff = 10ms;
    client->setSessionOptions(options);
    const auto position = addAccount("seller01", "p");
    ASSERT_EQ(download("seller01"), DownloadOutcome::Completed);
    // A copy, taken before the second download replaces the account's offers.
    const Account first = book.accountAt(position);

    // The first page of 50 MB, both with bytes that are no GBK.
    marketplace->setFault(R"({"path":"/offer/manage.htm","query_contains":"begin_page=1","garbage":true,)"
                          R"("huge_bytes":50000000})");
    marketplace->setFault(
        R"({"path":"/offer/manage.htm","query_contains":"show_type=valid","garbage":true})");
    ASSERT_EQ(download("seller01"), DownloadOutcome::Completed);
    const Account second = book.accountAt(position);
    // Checked first because the loop reads both lists with one index.
    ASSERT_EQ(second.offers.size(), first.offers.size());
    for (std::size_t i = 0; i < first.offers.size(); ++i) {
        EXPECT_EQ(second.offers[i].gname, first.offers[i].gname);
        EXPECT_EQ(second.offers[i].gtype, first.offers[i].gtype);
        EXPECT_EQ(second.offers[i].reposted, first.offers[i].reposted);
        EXPECT_EQ(second.offers[i].fixedPrice, first.offers[i].fixedPrice);
    }
}

// count identifiers from first on.
std::vector<std::string> Identifiers(int first, int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
        ids.push_back(std::to_string(first + i));
    }
    return ids;
}

// What the list shows against the count it states: an offer listed twice has pushed another off
// its page unread, and a short page before the last one is the list broken off, while a list that
// ends by itself on the last page the count calls for is what there is.
TEST_F(OfferDownloadTest, AListIsStoredWhenItWasReadWholeAndEachOfferOnce) {
    // published is the count the marketplace states, set independently of how many offers it
    // lists, which is what makes the two disagree.
    struct Case {
        const char* what;
        std::vector<std::string> listed; // identifiers, in list order
        int published;
        DownloadOutcome outcome;
        std::vector<std::string> stored; // identifiers afterwards
        std::vector<std::string> messages;
    };
    // Gives 501 entries for a stated count of 501, but 5499 appears twice, so only 500 different
    // offers were read and one is missing.
    std::vector<std::string> fullPageThenRepeat;
    for (int i = 0; i < 500; ++i) {
        fullPageThenRepeat.push_back(std::to_string(5000 + i));
    }
    fullPageThenRepeat.push_back("5499"); // the list moved on by one between the two pages
    // What remains when a list is not accepted: the single offer stored before the run.
    const std::vector<std::string> old = {"1"};
    // The count sets the number of pages, rounded up: 1200 offers at 500 a page make 3. A list of
    // 700 leaves page 2 with 200 and is refused, while 1100 leaves only page 3 short and is stored
    // with a message. A repeat is fatal if the list reaches the count, but dropped if the list
    // ends before it: 11, 12, 11 against 5 stores two offers. For INT_MAX the sum is formed in 64
    // bits, as adding 499 would overflow an int; the result is 4294968 pages.
    const std::vector<Case> cases = {
        {"each offer once", {"11", "12", "13"}, 3, DownloadOutcome::Completed, {"11", "12", "13"}, {}},
        {"an offer twice on one page", {"11", "12", "12", "13"}, 4, DownloadOutcome::Incomplete, old, {}},
        {"an offer again on the next page", fullPageThenRepeat, 501, DownloadOutcome::Incomplete, old, {}},
        {"the list ends before the count",
         {"11", "12", "13"},
         5,
         DownloadOutcome::Completed,
         {"11", "12", "13"},
         {ShortListingMessage(5, 3)}},
        {"the list ends before the count and repeats an offer",
         {"11", "12", "11"},
         5,
         DownloadOutcome::Completed,
         {"11", "12"},
         {ShortListingMessage(5, 2)}},
        {"a count far beyond the list",
         {"11", "12", "13"},
         INT_MAX,
         DownloadOutcome::Incomplete,
         old,
         {ShortPageMessage(1, static_cast<int>((std::int64_t{INT_MAX} + 499) / 500), 3)}},
        {"a short page before the last",
         Identifiers(5000, 700),
         1200,
         DownloadOutcome::Incomplete,
         old,
         {ShortPageMessage(2, 3, 200)}},
        {"an empty page before the last",
         Identifiers(5000, 500),
         1200,
         DownloadOutcome::Incomplete,
         old,
         {ShortPageMessage(2, 3, 0)}},
        {"the last page short",
         Identifiers(5000, 1100),
         1200,
         DownloadOutcome::Completed,
         Identifiers(5000, 1100),
         {ShortListingMessage(1200, 1100)}},
    };
    // Every case gets an account of its own, seller0, seller1 and so on, so one marketplace can
    // serve them all and no case sees the rows of another.
    std::vector<FakeAccount> accounts;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        FakeAccount account{"seller" + std::to_string(i), "p", {}, cases[i].published};
        for (const std::string& id : cases[i].listed) {
            account.offers.push_back({id, "商品" + id, "杯子"});
        }
        accounts.push_back(account);
    }
    startMarketplace(accounts);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string login = accounts[i].login;
        // Stored before the account is loaded, so that both the database and the book have
        // something to lose.
        db.addOffer("1", "旧商品", "旧分类", login, "08:00:00");
        const auto position = addAccount(login, "p");
        test::RecordingMessenger caseMessenger;
        MarketplaceClient caseClient(caseMessenger);
        caseClient.setSessionOptions(client->sessionOptions());

        EXPECT_EQ(OfferDownload(caseClient, book, events).run(login), c.outcome);
        // Compared in full, unlike the beginnings in the fault table, because these texts are
        // built by the program's own functions.
        EXPECT_EQ(caseMessenger.texts(), c.messages);
        std::vector<std::string> stored;
        for (const StoredRow& row : rowsOf(login)) {
            stored.push_back(row.gid);
        }
        // The order counts as well: what is stored follows the marketplace's list, in the database
        // and in the book alike.
        EXPECT_EQ(stored, c.stored);
        std::vector<std::string> inMemory;
        for (const OfferRecord& offer : book.accountAt(position).offers) {
            inMemory.push_back(offer.gid);
        }
        EXPECT_EQ(inMemory, c.stored);
    }
}

// A list without any offer would take every stored offer and plan away: only when confirmed.
TEST_F(OfferDownloadTest, AnEmptyListTakesTheStoredOffersAwayOnlyWhenAllowed) {
    // Each account's password is the first letter of its login. The account gone states 3 offers
    // but lists none, so its list is both empty and short.
    startMarketplace({{"empty", "e", {}, {}}, {"gone", "g", {}, 3}, {"new", "n", {}, {}}});
    // Without an answer no question may come up at all, either because the empty list was allowed
    // beforehand or because nothing is stored that could be lost.
    struct Case {
        const char* what;
        std::string login;
        EmptyListing emptyListing;
        std::optional<bool> answer; // to the question, when one is asked
        DownloadOutcome outcome;
        std::size_t storedAfter;
    };
    const std::vector<Case> cases = {
        {"asked and declined", "empty", EmptyListing::Ask, false, DownloadOutcome::EmptyDeclined, 1},
        {"a short list of none, declined", "gone", EmptyListing::Ask, false, DownloadOutcome::EmptyDeclined,
         1},
        {"asked and confirmed", "empty", EmptyListing::Ask, true, DownloadOutcome::Completed, 0},
        {"allowed beforehand", "gone", EmptyListing::Allow, std::nullopt, DownloadOutcome::Completed, 0},
        {"nothing stored to lose", "new", EmptyListing::Ask, std::nullopt, DownloadOutcome::Completed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two accounts occur in more than one case, so each case first restores the starting
        // point: one stored offer, or none for new.
        db.store().execute("DELETE FROM tbl_goods WHERE UNAME = ?", {c.login});
        if (c.login != "new") {
            db.addOffer("1", "旧商品", "旧分类", c.login, "08:00:00");
        }
        const auto position = addAccount(c.login, c.login.substr(0, 1));
        test::RecordingMessenger caseMessenger;
        if (c.answer) {
            // Queued before the run, because the question is asked in the middle of it.
            caseMessenger.answerNext(*c.answer);
        }
        MarketplaceClient caseClient(caseMessenger);
        caseClient.setSessionOptions(client->sessionOptions());

        EXPECT_EQ(OfferDownload(caseClient, book, events).run(c.login, {}, c.emptyListing), c.outcome);
        // The question names the account and the number of stored offers at stake, which is 1
        // wherever one is asked.
        const std::vector<std::string> expectedQuestions =
            c.answer ? std::vector<std::string>{EmptyListingQuestion(c.login, 1)}
                     : std::vector<std::string>{};
        std::vector<std::string> questions;
        for (const auto& question : caseMessenger.questions()) {
            questions.push_back(question.text);
        }
        EXPECT_EQ(questions, expectedQuestions);
        EXPECT_EQ(rowsOf(c.login).size(), c.storedAfter);
        // Declining keeps the offer in the book as well as in the database; confirming or allowing
        // empties both.
        EXPECT_EQ(book.accountAt(position).offers.size(), c.storedAfter);
        // The short list's difference is told once the offers are gone.
        if (c.login == "gone" && c.outcome == DownloadOutcome::Completed) {
            EXPECT_EQ(caseMessenger.texts(), std::vector<std::string>{ShortListingMessage(3, 0)});
        }
    }
}

TEST_F(OfferDownloadTest, AStopRequestEndsTheDownloadWithoutChanges) {
    startMarketplace({{"seller01", "p", VariedOffers(10), {}}});
    db.addOffer("1", "旧商品", "旧分类", "seller01", "08:00:00");
    // Holds back the list for 1.5 s, so the stop request after 300 ms is meant to arrive while the
    // job is waiting for it. If the request were ignored, the ten listed offers would replace the
    // stored one.
    marketplace->setFault(
        R"({"path":"/offer/manage.htm","query_contains":"show_type=valid","delay_ms":1500})");
    addAccount("seller01", "p");
    // Declared before the thread that refers to it: the jthread is destroyed first and joins, so
    // the source outlives its use.
    std::stop_source stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(300ms);
        stop.request_stop();
    });
    EXPECT_EQ(download("seller01", stop.get_token()), DownloadOutcome::Stopped);
    // Stopping is the user's wish and not an error, so nothing is shown.
    EXPECT_TRUE(messenger.messages().empty());
    EXPECT_EQ(rowsOf("seller01").size(), 1u);
}

} // namespace
} // namespace vemto
