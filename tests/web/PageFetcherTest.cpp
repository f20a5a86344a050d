/*
 * Checks page fetching over real loopback connections: which address, body and error text the
 * caller is left with after each kind of answer. A RawHttpServer plays back bytes chosen by
 * request target, and a FakeMarketplace serves where a redirect chain or a delay is wanted. Fetch
 * works on its arguments in place, so the tests set up the address afresh before a new request and
 * then read back both strings and LastError. What a handler captures is declared before its
 * server, whose destructor joins the threads that run the handler.
 */
#include "web/PageFetcher.h"

#include "RawHttpServer.h"
#include "support/FakeMarketplace.h"
#include "support/ManualClock.h"
#include "support/RecordingMessenger.h"
#include "web/FetchPage.h"

#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace vemto {
namespace {

using namespace std::chrono_literals;
using test::HttpAnswerBytes;
using test::RawHttpServer;
using test::RawReply;
using testing::HasSubstr;

// The one-second receive timeout is the measure for the tests below: the 4000 ms delay and the
// 5000 ms hold have to stay above it, the 150 ms answers below it. The short backoff keeps the
// retry after a refused connection from slowing the run.
SessionOptions QuickOptions() {
    SessionOptions options;
    options.connectBackoff = 10ms;
    options.receiveTimeout = 1s;
    return options;
}

RawReply Page(const std::string& body) {
    return {HttpAnswerBytes(200, "", body)};
}

TEST(PageFetcherTest, DeliversThePageAsTheScrapersReadIt) {
    RawHttpServer server([](const std::string& target) {
        if (target == "/empty") {
            return RawReply{HttpAnswerBytes(204, "", "")};
        }
        // Covers the rewriting in one body: spaces, tabs and a CR without its LF vanish, so " a
        // \tb\rc" becomes "abc". Each LF ends a line and comes out as CR LF, the empty line stays,
        // and the last line gains the ending it lacked. The bytes above 0x7F pass unchanged.
        return Page("<div class=\"a\">\r\n a \tb\rc\n\n\xD6\xD0 \xCE\xC4\nlast line");
    });
    PageFetcher fetcher(QuickOptions());
    std::string url = server.url("/page.htm");
    // Old text in the body shows that a fetch replaces what was there and does not append to it.
    std::string body = "old";
    ASSERT_TRUE(fetcher.Fetch(url, body));
    EXPECT_EQ(body, "<divclass=\"a\">\r\nabc\r\n\r\n\xD6\xD0\xCE\xC4\r\nlastline\r\n");

    url = server.url("/empty");
    EXPECT_TRUE(fetcher.Fetch(url, body)) << "a 204 is a success";
    EXPECT_EQ(body, "");
}

TEST(PageFetcherTest, StatusFailuresHaveTheirTexts) {
    struct Case {
        int status;
        std::string text;
    };
    // One fetcher runs through all rows, so a text left over from the row before would show. 309
    // lies in the 3xx range but is reported as an unknown code, not as a redirect without a
    // location.
    const std::vector<Case> cases = {
        {400, "错误请求 [Bad Request]"},
        {404, "没有找到网页 [Not Found]"},
        {407, "该文件需要代理认证 [Proxy Authentication Required]"},
        {500, "服务器内部错误 [Internal Server Error]"},
        {503, "没有找到服务器 [Service Unavailable]"},
        {505, "服务器不支持系统使用的HTTP版本 [HTTP Version not supported]"},
        {418, "未知的反馈代码 [418]"}, // no row of its own: never the text of the failure before
        {309, "未知的反馈代码 [309]"},
    };
    RawHttpServer server([](const std::string& target) {
        // The target is the status itself: "/404" loses its slash and is answered with 404. The
        // body text is there to prove that an error page never reaches the caller.
        return RawReply{HttpAnswerBytes(std::stoi(target.substr(1)), "", "an error page\n")};
    });
    PageFetcher fetcher(QuickOptions());
    for (const Case& c : cases) {
        std::string url = server.url("/" + std::to_string(c.status));
        std::string body = "old";
        EXPECT_FALSE(fetcher.Fetch(url, body)) << c.status;
        EXPECT_EQ(fetcher.LastError(), c.text);
        EXPECT_EQ(body, "");
    }
}

TEST(PageFetcherTest, FollowsRedirects) {
    struct Case {
        int status;
        std::string headers;
        std::string finalTarget; // empty when the fetch fails
        std::string error;
    };
    RawHttpServer* serverAddress = nullptr;
    // The handler was built before the table exists, so it reaches the current row through this
    // pointer.
    const Case* current = nullptr;
    RawHttpServer server([&](const std::string& target) {
        // Only the start address redirects. Any other target is answered with its own name as the
        // page, so the body tells which address was really requested.
        if (target == "/a/b/c.htm") {
            return RawReply{HttpAnswerBytes(current->status, current->headers, "moved\n")};
        }
        return Page(target);
    });
    serverAddress = &server;
    const std::string port = std::to_string(server.port());
    const std::vector<Case> cases = {
        {301, "Location: ../x.htm\r\n", "/a/x.htm", ""},
        {302, "Location: /x.htm\r\n", "/x.htm", ""},
        {303, "location: x.htm?back=http://elsewhere/\r\n", "/a/b/x.htm?back=http://elsewhere/", ""},
        {307, "Location: http://127.0.0.1:" + port + "/abs.htm\r\n", "/abs.htm", ""},
        {308, "Content-Location: /wrong.htm\r\nLocation: /right.htm\r\n", "/right.htm", ""},
        {302, "Content-Location: /wrong.htm\r\n", "", "Error: Site redirects with no new location"},
        {304, "", "", "Error: Site redirects with no new location"},
        {305, "", "", "Error: Site redirects with no new location"},
        {302, "Location: ftp://127.0.0.1:" + port + "/x\r\n", "", "非法的URL"},
    };
    PageFetcher fetcher(QuickOptions());
    for (const Case& c : cases) {
        // Must be set before the fetch, because the handler reads it while answering.
        current = &c;
        // Built anew for each row, since the previous fetch has overwritten it with its final
        // target.
        std::string url = server.url("/a/b/c.htm");
        std::string body;
        const bool fetched = fetcher.Fetch(url, body);
        if (c.finalTarget.empty()) {
            EXPECT_FALSE(fetched) << c.headers;
            EXPECT_EQ(fetcher.LastError(), c.error) << c.headers;
            EXPECT_EQ(body, "");
        } else {
            ASSERT_TRUE(fetched) << c.headers << fetcher.LastError();
            EXPECT_EQ(url, serverAddress->url(c.finalTarget)) << "the address becomes the target followed";
            EXPECT_EQ(body, c.finalTarget + "\r\n");
        }
    }
}

TEST(PageFetcherTest, AnHttpsTargetIsFollowedAsItStands) {
    RawHttpServer server([](const std::string&) {
        // The location names a port where no server is expected, so the fetch fails after the
        // redirect has been taken.
        return RawReply{HttpAnswerBytes(302, "Location: https://127.0.0.1:1/s.htm\r\n", "")};
    });
    PageFetcher fetcher(QuickOptions());
    std::string url = server.url("/a.htm");
    std::string body;
    EXPECT_FALSE(fetcher.Fetch(url, body));
    EXPECT_EQ(url, "https://127.0.0.1:1/s.htm");
    // The failure must come from the attempt to connect. An illegal URL error would mean that
    // https was turned down as a scheme.
    EXPECT_NE(fetcher.LastError(), "非法的URL");
}

TEST(PageFetcherTest, RedirectChainsEndAtTheirLimit) {
    test::FakeMarketplace marketplace({});
    PageFetcher fetcher(QuickOptions());
    std::string body;

    // Ten redirects are the most that is followed. The simulator has no page at the end of the
    // chain, so its 404 is the sign that the end was reached; the eleventh redirect of the next
    // chain gives the redirect error instead.
    marketplace.setFault(R"({"path":"/ten.htm","redirect_chain":10})");
    std::string url = marketplace.url("/ten.htm");
    fetcher.Fetch(url, body);
    EXPECT_EQ(fetcher.LastError(), "没有找到网页 [Not Found]") << "ten redirects are followed to the page";

    marketplace.setFault(R"({"path":"/eleven.htm","redirect_chain":11})");
    url = marketplace.url("/eleven.htm");
    EXPECT_FALSE(fetcher.Fetch(url, body));
    EXPECT_EQ(fetcher.LastError(), "网络错误－重定向次数过多");

    // A loop has no end to reach, so only the same limit stops it.
    marketplace.setFault(R"({"path":"/loop.htm","redirect_loop":true,"redirect_status":307})");
    url = marketplace.url("/loop.htm");
    EXPECT_FALSE(fetcher.Fetch(url, body));
    EXPECT_EQ(fetcher.LastError(), "网络错误－重定向次数过多");
}

TEST(PageFetcherTest, ABodyThatBreaksOffKeepsItsCompleteLines) {
    std::string lines;
    for (int i = 1; i <= 9; ++i) {
        lines += "line " + std::to_string(i) + "\n";
    }
    RawHttpServer server([&](const std::string&) {
        // Promises 5000 bytes but sends 75, nine lines of 7 bytes and 12 bytes of a tenth, and
        // then closes the connection.
        return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + lines + "the tenth li"};
    });
    PageFetcher fetcher(QuickOptions());
    std::string url = server.url("/page.htm");
    std::string body;
    EXPECT_FALSE(fetcher.Fetch(url, body));
    EXPECT_EQ(fetcher.LastError(), "接收数据错误");
    // The nine finished lines are kept although the fetch failed. The piece of the tenth is
    // dropped, unlike the unended last line of a page that arrived whole, which is kept.
    EXPECT_EQ(body, "line1\r\nline2\r\nline3\r\nline4\r\nline5\r\nline6\r\nline7\r\nline8\r\nline9\r\n");
}

// Only a 2xx body is read; any other answer is decided by its status and headers, however
// its body ends.
TEST(PageFetcherTest, AnswersOtherThanSuccessIgnoreHowTheirBodyEnds) {
    RawHttpServer server([](const std::string& target) {
        if (target == "/page.htm") {
            return Page("here\n");
        }
        if (target == "/missing-stalled") {
            // Held open for longer than the receive timeout: a fetcher that waited for the 100
            // promised bytes would report a timeout in place of the 404.
            return RawReply{"HTTP/1.1 404 Not Found\r\nContent-Length: 100\r\n\r\n", 5000ms};
        }
        const std::string status = target == "/missing" ? "404 Not Found" : "302 Found";
        // Both answers promise 100 bytes and close without sending one. The 404 carries a Location
        // as well, which must not be followed because its status is no redirect.
        return RawReply{"HTTP/1.1 " + status + "\r\nLocation: /page.htm\r\nContent-Length: 100\r\n\r\n"};
    });
    PageFetcher fetcher(QuickOptions());
    for (const std::string target : {"/missing", "/missing-stalled"}) {
        std::string url = server.url(target);
        std::string body = "old";
        EXPECT_FALSE(fetcher.Fetch(url, body)) << target;
        EXPECT_EQ(fetcher.LastError(), "没有找到网页 [Not Found]") << target;
        EXPECT_EQ(body, "");
    }
    std::string url = server.url("/moved");
    std::string body;
    ASSERT_TRUE(fetcher.Fetch(url, body)) << fetcher.LastError();
    EXPECT_EQ(url, server.url("/page.htm"));
    EXPECT_EQ(body, "here\r\n");
}

TEST(PageFetcherTest, SilenceAfterConnectingEndsInTheReceiveTimeout) {
    test::FakeMarketplace marketplace({});
    // The delay is four times the receive timeout, so the client gives up long before the answer
    // comes.
    marketplace.setFault(R"({"path":"/slow.htm","delay_ms":4000})");
    PageFetcher fetcher(QuickOptions());
    std::string url = marketplace.url("/slow.htm");
    std::string body;
    EXPECT_FALSE(fetcher.Fetch(url, body));
    EXPECT_EQ(fetcher.LastError(), "网络错误：连接超时");
    // The detail names the limit that ran out, so this text changes with receiveTimeout in
    // QuickOptions.
    EXPECT_THAT(fetcher.LastErrorDetail(), HasSubstr("1 seconds"));
}

TEST(PageFetcherTest, UnusableAddressesFailWithoutAConnection) {
    PageFetcher fetcher(QuickOptions());
    std::string body;
    // In turn: a scheme that is not for the web, no scheme at all, a scheme without a host, and a
    // local file. The loop copies each address because Fetch needs a string it can change.
    for (std::string url : {"ftp://127.0.0.1/file", "127.0.0.1/x.htm", "http://", "file:///etc/hostname"}) {
        EXPECT_FALSE(fetcher.Fetch(url, body)) << url;
        EXPECT_EQ(fetcher.LastError(), "非法的URL") << url;
    }
}

TEST(PageFetcherTest, ARefusedConnectionHasAChineseTextAndTheLibraryTextAsItsDetail) {
    PageFetcher fetcher(QuickOptions());
    std::string url = "http://127.0.0.1:" + std::to_string(RawHttpServer::FreePort()) + "/x.htm";
    std::string body;
    EXPECT_FALSE(fetcher.Fetch(url, body));
    EXPECT_EQ(fetcher.LastError(), "网络错误：无法连接到服务器");
    EXPECT_THAT(fetcher.LastErrorDetail(), HasSubstr("127.0.0.1"));
    // Whatever the library reports, the detail may not grow beyond 1023 bytes.
    EXPECT_LE(fetcher.LastErrorDetail().size(), 1023u);

    // A later failure of another kind has no detail of the one before.
    url = "ftp://127.0.0.1/file";
    EXPECT_FALSE(fetcher.Fetch(url, body));
    EXPECT_EQ(fetcher.LastErrorDetail(), "");
}

TEST(PageFetcherTest, ARefusedConnectIsTriedAgainAfterAPauseOnTheSessionsClock) {
    // The port is chosen first and left without a listener, so that the first attempt is refused
    // and the later server can take the same number.
    const int port = RawHttpServer::FreePort();
    test::ManualClock clock(std::chrono::system_clock::now());
    SessionOptions options;
    options.connectBackoff = 1h; // on the manual clock: only the test's step ends it
    options.clock = &clock;
    PageFetcher fetcher(options);
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/x.htm";
    std::string body;
    std::atomic<bool> fetched = false;
    // Fetch blocks in its pause until the clock is moved, so it needs a thread of its own. The
    // address and the body belong to that thread until the join.
    std::thread fetching([&] { fetched = fetcher.Fetch(url, body); });

    // The first attempt is refused; the server starts listening during the pause that follows.
    ASSERT_TRUE(clock.waitForWaiters(1));
    // Has to listen before the clock moves on, or the second attempt would be refused as well.
    RawHttpServer server([](const std::string&) { return Page("late\n"); }, port);
    clock.advanceBy(1h);
    fetching.join();
    EXPECT_TRUE(fetched) << fetcher.LastError();
    EXPECT_EQ(body, "late\r\n");
}

TEST(PageFetcherTest, FetchPageShowsFailuresOnly) {
    RawHttpServer server([](const std::string& target) {
        return target == "/ok" ? Page("fine\n") : RawReply{HttpAnswerBytes(404, "", "")};
    });
    PageFetcher fetcher(QuickOptions());
    test::RecordingMessenger messenger;
    std::string body = "old";
    // The address is a temporary, so a caller of FetchPage gets no final address back, unlike with
    // Fetch.
    EXPECT_TRUE(FetchPage(fetcher, messenger, server.url("/ok"), body));
    EXPECT_EQ(body, "fine\r\n");
    EXPECT_TRUE(messenger.messages().empty());

    EXPECT_FALSE(FetchPage(fetcher, messenger, server.url("/missing"), body));
    EXPECT_EQ(body, "");
    // Exactly one message, with the same text that LastError gives for a 404.
    EXPECT_EQ(messenger.texts(), std::vector<std::string>{"没有找到网页 [Not Found]"});
}

TEST(PageFetcherTest, OneFetchAtATime) {
    // Counted while the answer is made, before any byte of it goes out: the connection's own
    // end on the server may still overlap the next request.
    std::atomic<int> answering{0};
    std::atomic<int> mostAtOnce{0};
    RawHttpServer server([&](const std::string&) {
        const int now = ++answering;
        // Raises the maximum without a lock. When the exchange fails, most is reloaded: with now
        // at 3 and most at 1, another thread storing 2 makes the loop compare again and then store
        // 3. It ends without storing once most is no lower than now.
        for (int most = mostAtOnce; now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
        }
        // Keeps each answer in the making long enough for requests sent side by side to overlap
        // here.
        std::this_thread::sleep_for(150ms);
        --answering;
        return Page("slow\n");
    });
    PageFetcher fetcher(QuickOptions());
    test::RecordingMessenger messenger;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&] {
            std::string body;
            EXPECT_TRUE(FetchPage(fetcher, messenger, server.url("/x"), body));
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(server.targets().size(), 3u);
    // All three requests arrived, yet no two were being answered together, so the shared fetcher
    // queues its callers.
    EXPECT_EQ(mostAtOnce, 1);
}

} // namespace
} // namespace vemto
