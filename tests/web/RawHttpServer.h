#pragma once

#include "LoopbackSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vemto::test {

// What RawHttpServer writes back: the exact bytes, then the connection is held open for a
// while (or until the server goes) before it is closed.
struct RawReply {
    std::string bytes;
    std::chrono::milliseconds holdOpen{0};
};

// A tiny HTTP server on 127.0.0.1 for answers no well-behaved server gives: each request
// (its target, e.g. "/a/b.htm?x=1") is answered with the handler's raw bytes.
class RawHttpServer {
public:
    using Handler = std::function<RawReply(const std::string& target)>;

    // Listens on a free port, or on port when it is not 0.
    explicit RawHttpServer(Handler handler, int port = 0);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(std::string_view target) const;
    // Targets of the requests received, in order.
    std::vector<std::string> targets() const;
    // The most requests that were in progress at one time.
    int mostAtOnce() const { return mostAtOnce_; }

    // A loopback port on which nothing listens (at the time of the call).
    static int FreePort();

private:
    void acceptLoop();
    void serve(Socket connection);

    Handler handler_;
    Socket listener_ = kNoSocket;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable closing_;
    bool stopping_ = false;
    std::vector<std::string> targets_;
    std::atomic<int> inProgress_{0};
    std::atomic<int> mostAtOnce_{0};
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// A complete answer with a status line, extra header lines (each ending in CR LF) and a body.
std::string HttpAnswerBytes(int status, const std::string& headers, const std::string& body);

} // namespace vemto::test
