#include "web/MarketplaceLogin.h"

#include "RawHttpServer.h"
#include "support/FakeMarketplace.h"
#include "support/RecordingMessenger.h"
#include "support/TestPlatform.h"
#include "web/FetchPage.h"
#include "web/MarketplaceEndpoints.h"
#include "web/OfferPageParser.h"

#include <atomic>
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
    const std::vector<Case> cases = {
        {"seller01", "p&ss#1", SignInResult::SignedIn},   // "&" and "#" travel inside the password
        {"张三", "密码 100%+&#", SignInResult::SignedIn}, // as percent-encoded GBK bytes
        {"seller01", "p", SignInResult::Rejected},        {"seller01", "p&ss#1 ", SignInResult::Rejected},
        {"nobody", "p&ss#1", SignInResult::Rejected},
    };
    for (const Case& c : cases) {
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
    EXPECT_EQ(ReadPublishedCount(page), 1);

    CookieJar other;
    FetchPage(fetcher, messenger, OfferCountPageUrl(), page, &other);
    EXPECT_EQ(ReadPublishedCount(page), -1) << "another account's jar holds no session";
}

TEST_F(MarketplaceLoginTest, NoServerIsANetworkFailureWithoutAMessage) {
    test::SetEnvironment("VEMTO_MARKETPLACE_HOST",
                         "127.0.0.1:" + std::to_string(test::RawHttpServer::FreePort()));
    EXPECT_EQ(signIn("seller01", "p&ss#1"), SignInResult::NetworkFailure);
    EXPECT_TRUE(messenger.messages().empty());
}

TEST_F(MarketplaceLoginTest, TheFirstAnswerCountsWhateverBecomesOfItsBody) {
    std::atomic<int> requests = 0;
    test::RawHttpServer server([&](const std::string&) {
        if (++requests == 1) { // headers, then the connection breaks off
            return test::RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"};
        }
        return test::RawReply{test::HttpAnswerBytes(200, "", "welcome\n")};
    });
    test::SetEnvironment("VEMTO_MARKETPLACE_HOST", "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(signIn("seller01", "p&ss#1"), SignInResult::SignedIn);
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(messenger.messages().empty());
}

TEST_F(MarketplaceLoginTest, AFailedCheckRequestIsANetworkFailure) {
    // The first request goes through; the second, the check, gets a server error.
    marketplace.setFault(R"({"path":"/member/signin.htm","after":1,"status":500})");
    EXPECT_EQ(signIn("seller01", "p&ss#1"), SignInResult::NetworkFailure);
    ASSERT_EQ(messenger.texts(), std::vector<std::string>{"服务器内部错误 [Internal Server Error]"});
}

TEST_F(MarketplaceLoginTest, ARejectionAnywhereOnTheCheckPageRejects) {
    marketplace.setFault(R"({"path":"/member/welcome.htm","rejection":true})");
    EXPECT_EQ(signIn("seller01", "p&ss#1"), SignInResult::Rejected);
}

} // namespace
} // namespace vemto
