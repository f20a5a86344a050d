/*
 * Accepts loopback connections on one thread and answers each on a thread of its own, one request
 * per connection. A connection's thread reads the head, records the target, calls the handler,
 * writes the raw bytes and holds the connection open as the reply asks. The mutex guards the stop
 * flag, the recorded targets and the growth of the thread list. The handler runs outside that lock
 * and possibly on several threads at once, so it must guard its own state.
 */
#include "RawHttpServer.h"

#include "LoopbackSocket.h"
#include "support/FakeMarketplace.h"

#include <stdexcept>

namespace vemto::test {

namespace {

// Reads up to the blank line that ends the request head; returns the request target.
std::string ReadTarget(Socket connection) {
    // The head may arrive in pieces, so the search covers all that has come so far. A closed
    // connection, an error or 64 KiB without a blank line ends the reading.
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const long got = ReceiveSome(connection, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        head.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t first = head.find(' ');
    const std::size_t second = head.find(' ', first + 1);
    // In "GET /a.htm HTTP/1.1" the spaces stand at 3 and 10, which gives the 6 characters from 4
    // on. A head without two spaces yields an empty target.
    return first == std::string::npos || second == std::string::npos
               ? std::string()
               : head.substr(first + 1, second - first - 1);
}

} // namespace

RawHttpServer::RawHttpServer(Handler handler, int port) : handler_(std::move(handler)) {
    KeepLoopbackOffProxy();
    listener_ = ListenOnLoopback(port, port_);
    // Started last, when the listener and the port it uses are set.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

RawHttpServer::~RawHttpServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so that a connection between its check of the flag and its wait
        // cannot miss the notification.
        stopping_ = true;
    }
    closing_.notify_all();
    WakeAcceptor(listener_, port_);
    // Only the acceptor adds connection threads, so once it is joined the list is final and can be
    // walked without the lock.
    acceptor_.join();
    CloseSocket(listener_);
    for (std::thread& connection : connections_) {
        connection.join();
    }
}

std::string RawHttpServer::url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

std::vector<std::string> RawHttpServer::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

int RawHttpServer::FreePort() {
    KeepLoopbackOffProxy(); // the callers then connect to it
    int port = 0;
    CloseSocket(ListenOnLoopback(0, port));
    return port;
}

void RawHttpServer::acceptLoop() {
    for (;;) {
        const Socket connection = AcceptConnection(listener_);
        // One lock spans the check and the new thread: nothing is added after stopping has been
        // seen.
        std::lock_guard lock(mutex_);
        if (connection == kNoSocket || stopping_) {
            if (connection != kNoSocket) {
                CloseSocket(connection);
            }
            return;
        }
        connections_.emplace_back([this, connection] { serve(connection); });
    }
}

void RawHttpServer::serve(Socket connection) {
    const int now = ++inProgress_;
    for (int most = mostAtOnce_; now > most && !mostAtOnce_.compare_exchange_weak(most, now);) {
    }
    const std::string target = ReadTarget(connection);
    {
        std::lock_guard lock(mutex_);
        // Recorded before the handler runs, so a client that has its answer finds its target in
        // the list.
        targets_.push_back(target);
    }
    const RawReply reply = handler_(target);
    for (std::size_t sent = 0; sent < reply.bytes.size();) {
        const long wrote = SendSome(connection, reply.bytes.data() + sent, reply.bytes.size() - sent);
        if (wrote <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(wrote);
    }
    {
        std::unique_lock lock(mutex_);
        // Returns at once for a hold of zero; the destructor cuts a longer one short.
        closing_.wait_for(lock, reply.holdOpen, [this] { return stopping_; });
    }
    --inProgress_;
    ShutDownSocket(connection);
    CloseSocket(connection);
}

std::string HttpAnswerBytes(int status, const std::string& headers, const std::string& body) {
    // The reason phrase is the same for every status, so a client's error texts cannot come from
    // it.
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace vemto::test
