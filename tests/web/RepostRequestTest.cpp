/*
 * Checks how the answer to a repost is judged and under whose session it is sent. The first tests
 * call RepostRequest directly with a fresh cookie jar, against raw answers or a port that refuses.
 * The later ones go through MarketplaceClient, which keeps a session for each account and also
 * owns a page fetcher, and let several threads use it at once. The last one compares the client's
 * results with what the simulator recorded on its side.
 */
#include "web/RepostRequest.h"

#include "RawHttpServer.h"
#include "model/RepostUrl.h"
#include "support/FakeMarketplace.h"
#include "support/RecordingMessenger.h"
#include "web/Gbk.h"
#include "web/MarketplaceClient.h"
#include "web/PageFetcher.h"

#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <thread>

namespace vemto {
namespace {

using namespace std::chrono_literals;
using test::HttpAnswerBytes;
using test::RawHttpServer;
using test::RawReply;

SessionOptions QuickOptions() {
    SessionOptions options;
    // Several addresses below refuse the connection; the short backoff keeps their retries quick.
    options.connectBackoff = 10ms;
    options.receiveTimeout = 1s; // shorter than any answer held open below
    return options;
}

TEST(RepostRequestTest, AnswersCountByWhatTheySay) {
    // Converted to GBK because the sign-in text is looked for in the bytes as they arrive from the
    // site.
    const std::string signInPage = Utf8ToGbk("<html>你目前进行的操作，需要“登录”后才能继续</html>");
    const std::string closedPort = std::to_string(RawHttpServer::FreePort());
    struct Case {
        std::string target;
        RawReply reply;
        RepostResult result;
        std::vector<std::string> messages;
        // Left empty where a row does not fix the wording; whether there is a failure text at all
        // is checked for every row.
        std::string failure = {}; // why, for a failed request
    };
    // The answer to the repost itself decides. A redirect away from the sign-in page counts as
    // sent even when its target refuses the connection, as in /gone, because the first server had
    // already answered. A redirect without a Location fails, and it is the only row that shows the
    // user a message.
    const std::vector<Case> cases = {
        {"/ok", {HttpAnswerBytes(200, "", "done")}, RepostResult::RepostSent, {}},
        // An error status is a failed attempt.
        {"/missing", {HttpAnswerBytes(404, "", "")}, RepostResult::RepostFailed, {}, "HTTP 404"},
        {"/broken", {HttpAnswerBytes(500, "", "")}, RepostResult::RepostFailed, {}, "HTTP 500"},
        // The sign-in page, or a redirect to it: the session has expired, nothing was reposted.
        {"/expired", {HttpAnswerBytes(200, "", signInPage)}, RepostResult::SignInNeeded, {}},
        {"/expired-moved",
         {HttpAnswerBytes(302, "Location: /member/signin.htm?Done=x\r\n", "")},
         RepostResult::SignInNeeded,
         {}},
        // A page that stalls after its headers counts by what arrived of it.
        {"/endless",
         {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial", 5000ms},
         RepostResult::RepostSent,
         {}},
        // A body that breaks off or stalls after the headers changes nothing.
        {"/cut", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"}, RepostResult::RepostSent, {}},
        {"/cut-missing",
         {"HTTP/1.1 404 Not Found\r\nContent-Length: 100\r\n\r\n"},
         RepostResult::RepostFailed,
         {}},
        {"/stalled",
         {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", 5000ms},
         RepostResult::RepostSent,
         {}},
        {"/cut-moved",
         {"HTTP/1.1 302 Found\r\nLocation: /moved-here\r\nContent-Length: 100\r\n\r\n"},
         RepostResult::RepostSent,
         {}},
        {"/a/b/up", {HttpAnswerBytes(302, "Location: ../x.htm\r\n", "")}, RepostResult::RepostSent, {}},
        {"/gone",
         {HttpAnswerBytes(302, "Location: http://127.0.0.1:" + closedPort + "/\r\n", "")},
         RepostResult::RepostSent,
         {}},
        {"/nowhere",
         {HttpAnswerBytes(302, "Content-Location: /x\r\n", "")},
         RepostResult::RepostFailed,
         {"Error: Site redirects with no new location"}},
    };
    RawHttpServer server([&](const std::string& target) {
        for (const Case& c : cases) {
            if (c.target == target) {
                return c.reply;
            }
        }
        // Redirect targets such as /moved-here have no row and get an empty 200.
        return RawReply{HttpAnswerBytes(200, "", "")};
    });
    for (const Case& c : cases) {
        test::RecordingMessenger messenger;
        // A new jar and a new messenger for each row, so no cookie or message carries over.
        CookieJar cookies;
        const RepostReply reply = RepostRequest(server.url(c.target), cookies, messenger, QuickOptions());
        EXPECT_EQ(reply.result, c.result) << c.target;
        // The failure text is empty exactly when the repost was sent, so an expired session has to
        // give one too.
        EXPECT_EQ(reply.failure.empty(), c.result == RepostResult::RepostSent) << c.target;
        if (!c.failure.empty()) {
            EXPECT_EQ(reply.failure, c.failure) << c.target;
        }
        EXPECT_EQ(messenger.texts(), c.messages) << c.target;
    }
    const auto targets = server.targets();
    // /a/x.htm comes from /a/b/up with "../x.htm": one step up from /a/b/ leads to /a/. The
    // results alone would not show that these requests were made.
    for (const std::string target : {"/a/x.htm", "/moved-here"}) {
        EXPECT_NE(std::find(targets.begin(), targets.end(), target), targets.end())
            << "the redirect to " << target << " was followed";
    }
}

TEST(RepostRequestTest, NoAnswerIsAQuietFailure) {
    test::RecordingMessenger messenger;
    CookieJar cookies;
    // One address is refused by the network, the other by its scheme before connecting. Both are
    // failures that the caller learns from the result, without a message to the user.
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(RawHttpServer::FreePort()) + "/x";
    EXPECT_EQ(RepostRequest(unreachable, cookies, messenger, QuickOptions()).result,
              RepostResult::RepostFailed);
    EXPECT_EQ(RepostRequest("ftp://127.0.0.1/x", cookies, messenger, QuickOptions()).result,
              RepostResult::RepostFailed);
    EXPECT_TRUE(messenger.messages().empty());
}

// Reposts go out at once, also while the page fetcher is busy.
TEST(RepostRequestTest, RepostsRunSideBySide) {
    std::mutex mutex;
    std::condition_variable allHere;
    int arrived = 0;
    RawHttpServer server([&](const std::string&) {
        std::unique_lock lock(mutex);
        ++arrived;
        allHere.notify_all();
        // Every request is held until three are here, and the wait frees the lock so that the
        // others can get in. If the client sent them one after another, the limit of 5 seconds
        // would end the wait and the maximum below would stay under 3.
        allHere.wait_for(lock, 5s, [&] { return arrived >= 3; });
        return RawReply{HttpAnswerBytes(200, "", "")};
    });
    test::RecordingMessenger messenger;
    MarketplaceClient client(messenger);
    {
        // The threads are joined at the end of this block, so all three requests are over before
        // the count is read.
        std::jthread fetch([&] {
            std::string url = server.url("/page");
            std::string body;
            client.fetcher().Fetch(url, body);
        });
        std::jthread first([&] { client.repost("a", server.url("/1")); });
        std::jthread second([&] { client.repost("b", server.url("/2")); });
    }
    EXPECT_EQ(server.mostAtOnce(), 3);
}

// Each account's reposts carry its own sign-in, whichever account signed in last.
TEST(RepostRequestTest, EveryAccountRepostsUnderItsOwnSession) {
    // Two accounts with different offers, so each offer number tells which account should have
    // reposted it.
    test::FakeMarketplace marketplace({{"alpha", "a&1", {{"11", "杯", "杯子"}, {"12", "壶", "壶"}}, {}},
                                       {"beta", "b#2", {{"21", "碗", "碗"}, {"22", "碟", "碟"}}, {}}});
    marketplace.useAsMarketplace();
    test::RecordingMessenger messenger;
    MarketplaceClient client(messenger);
    SessionOptions options = QuickOptions();
    options.receiveTimeout = 30s; // no answer is held open here: a slow (sanitized) simulator still answers
    client.setSessionOptions(options);
    // Alpha signs in first and beta after it: with one shared session, alpha's reposts would go
    // out as beta's.
    ASSERT_EQ(client.signIn("alpha", "a&1"), SignInResult::SignedIn);
    ASSERT_EQ(client.signIn("beta", "b#2"), SignInResult::SignedIn);

    std::vector<std::jthread> threads;
    // Three rounds of two threads make six reposts, with both accounts active at the same time.
    for (int round = 0; round < 3; ++round) {
        threads.emplace_back([&] {
            EXPECT_EQ(client.repost("alpha", BuildRepostUrl("11", true)).result, RepostResult::RepostSent);
        });
        threads.emplace_back([&] {
            EXPECT_EQ(client.repost("beta", BuildRepostUrl("21", false)).result, RepostResult::RepostSent);
        });
    }
    // Clearing the vector joins the threads, so the two reposts that follow run alone.
    threads.clear();
    client.repost("alpha", BuildRepostUrl("12", false));
    client.repost("gamma", BuildRepostUrl("99", false)); // never signed in

    // A set per offer, so a single repost under the wrong account adds a second name and fails the
    // comparison.
    std::map<std::string, std::set<std::string>> accountsByOffer;
    std::map<std::string, std::string> formByOffer;
    const auto reposts = marketplace.reposts();
    for (const test::RecordedRepost& repost : reposts) {
        accountsByOffer[repost.offerId].insert(repost.account);
        formByOffer[repost.offerId] = repost.form;
    }
    // Six from the threads and the two single ones.
    EXPECT_EQ(reposts.size(), 8u);
    EXPECT_EQ(accountsByOffer["11"], std::set<std::string>{"alpha"});
    EXPECT_EQ(accountsByOffer["21"], std::set<std::string>{"beta"});
    EXPECT_EQ(accountsByOffer["12"], std::set<std::string>{"alpha"});
    // The repost without a sign-in was sent and recorded under an empty account name. Had it not
    // arrived, the set would be empty rather than hold an empty string.
    EXPECT_EQ(accountsByOffer["99"], std::set<std::string>{""});
    // The flag given to BuildRepostUrl picks the form: true for offer 11, false for offer 21.
    EXPECT_EQ(formByOffer["11"], "fixed_price");
    EXPECT_EQ(formByOffer["21"], "direct");
    EXPECT_TRUE(messenger.messages().empty());

    std::ifstream log(marketplace.logFile());
    std::size_t logged = 0;
    for (std::string line; std::getline(log, line);) {
        EXPECT_NE(line.find("\"offer_id\":"), std::string::npos);
        ++logged;
    }
    EXPECT_EQ(logged, reposts.size()) << "the simulator's log holds the same record";
}

} // namespace
} // namespace vemto
