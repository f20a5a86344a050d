/*
 * Signs in to the marketplace simulator over HTTP and checks the result, the cookies and the
 * messages told to the user. Each test gets its own simulator, fetcher, messenger and cookie jar
 * from the fixture, which points the program at the simulator before any request. Failures are
 * then staged by moving the host address or setting a fault on one path, so the same right
 * credentials can end in each of the three results.
 */
#include "web/MarketplaceLogin.h"

#include "RawHttpServer.h"
#include "support/FakeMarketplace.h"
#include "support/RecordingMessenger.h"
#include "support/TestPlatform.h"
#include "web/FetchPage.h"
#include "web/MarketplaceEndpoints.h"
#include "web/OfferPageParser.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

using namespace std::chrono_literals;

class MarketplaceLoginTest : public testing::Test {
protected:
    MarketplaceLoginTest()
        : marketplace({{"seller01", "p&ss#1", {{"1", "杯", "杯子"}}, {}}, {"张三", "密码 100%+&#", {}, {}}}) {
        marketplace.useAsMarketplace();
        SessionOptions options;
        // A short wait between connection attempts keeps the test without a server quick.
        options.connectBackoff = 10ms;
        fetcher.setOptions(options);
    }

    SignInResult signIn(const std::string& user, const std::string& password) {
        return MarketplaceLogin(fetcher, messenger, cookies, user, password);
    }

    test::FakeMarketplace marketplace;
    PageFetcher fetcher;
    test::RecordingMessenger messenger;
    CookieJar cookies;
};

TEST_F(MarketplaceLoginTest, TellsRightFromWrong) {
    struct Case {
        std::string user;
        std::string password;
        SignInResult result;
    };
    // The fourth case adds one trailing space to the right password: it has to be sent untrimmed
    // and so be refused.
    const std::vector<Case> cases = {
        {"seller01", "p&ss#1", SignInResult::SignedIn},   // "&" and "#" travel inside the password
        {"张三", "密码 100%+&#", SignInResult::SignedIn}, // as percent-encoded GBK bytes
        {"seller01", "p", SignInResult::Rejected},        {"seller01", "p&ss#1 ", SignInResult::Rejected},
        {"nobody", "p&ss#1", SignInResult::Rejected},
    };
    for (const Case& c : cases) {
        // A new jar for each case, so that the session of an accepted sign-in cannot make a later
        // wrong password look right.
        CookieJar fresh;
        EXPECT_EQ(MarketplaceLogin(fetcher, messenger, fresh, c.user, c.password), c.result)
            << c.user << " " << c.password;
    }
    EXPECT_TRUE(messenger.messages().empty());
}

TEST_F(MarketplaceLoginTest, TheSessionLandsInTheAccountsJar) {
    ASSERT_EQ(signIn("seller01", "p&ss#1"), SignInResult::SignedIn);
    EXPECT_FALSE(cookies.empty());
    std::string page;
    ASSERT_TRUE(FetchPage(fetcher, messenger, OfferCountPageUrl(), page, &cookies));
    // The simulator was given one offer for seller01, so a signed-in count page reads 1; without a
    // session no count is found and the result is -1.
    EXPECT_EQ(ReadPublishedCount(page), 1);

    CookieJar other;
    FetchPage(fetcher, messenger, OfferCountPageUrl(), page, &other);
    EXPECT_EQ(ReadPublishedCount(page), -1) << "another account's jar holds no session";
}

TEST_F(MarketplaceLoginTest, NoServerIsANetworkFailureWithoutAMessage) {
    // Replaces the simulator's address with a port where nothing listens, so no connection comes
    // about.
    test::SetEnvironment("VEMTO_MARKETPLACE_HOST",
                         "127.0.0.1:" + std::to_string(test::RawHttpServer::FreePort()));
    EXPECT_EQ(signIn("seller01", "p&ss#1"), SignInResult::NetworkFailure);
    EXPECT_TRUE(messenger.messages().empty());
}

// Every sign-in request counts with the marketplace, a refused one toward a lock: one sign-in
// asks once, as the marketplace's own record of sign-ins shows.
TEST_F(MarketplaceLoginTest, OneSignInIsOneSignInRequest) {
    ASSERT_EQ(signIn("seller01", "p&ss#1"), SignInResult::SignedIn);
    CookieJar fresh;
    ASSERT_EQ(MarketplaceLogin(fetcher, messenger, fresh, "seller01", "wrong"), SignInResult::Rejected);
    const std::vector<test::RecordedSignIn> signIns = marketplace.signIns();
    // Asserted before the indexing below. A repeated request in either sign-in, the accepted or
    // the refused one, would make the list longer than two.
    ASSERT_EQ(signIns.size(), 2u);
    EXPECT_TRUE(signIns[0].accepted);
    EXPECT_FALSE(signIns[1].accepted);
}

TEST_F(MarketplaceLoginTest, AnAnswerThatIsAFailureIsANetworkFailureAndTold) {
    marketplace.setFault(R"({"path":"/member/signin.htm","status":500})");
    EXPECT_EQ(signIn("seller01", "p&ss#1"), SignInResult::NetworkFailure);
    // Here the server did answer, so exactly one message is expected, unlike the silent failure to
    // connect.
    ASSERT_EQ(messenger.texts(), std::vector<std::string>{"服务器内部错误 [Internal Server Error]"});
}

TEST_F(MarketplaceLoginTest, ARejectionAnywhereOnTheCheckPageRejects) {
    // The credentials are right and the fault sits on the page read after the sign-in request, so
    // this page alone turns the result into a rejection.
    marketplace.setFault(R"({"path":"/member/welcome.htm","rejection":true})");
    EXPECT_EQ(signIn("seller01", "p&ss#1"), SignInResult::Rejected);
}

} // namespace
} // namespace vemto
