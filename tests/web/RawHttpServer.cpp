#include "RawHttpServer.h"

#include "support/FakeMarketplace.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vemto::test {

namespace {

int ListenOn(int port, int& boundPort) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);
    return fd;
}

// Reads up to the blank line that ends the request head; returns the request target.
std::string ReadTarget(int connection) {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        head.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t first = head.find(' ');
    const std::size_t second = head.find(' ', first + 1);
    return first == std::string::npos || second == std::string::npos
               ? std::string()
               : head.substr(first + 1, second - first - 1);
}

} // namespace

RawHttpServer::RawHttpServer(Handler handler, int port) : handler_(std::move(handler)) {
    KeepLoopbackOffProxy();
    listener_ = ListenOn(port, port_);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

RawHttpServer::~RawHttpServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    closing_.notify_all();
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    close(listener_);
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
    close(ListenOn(0, port));
    return port;
}

void RawHttpServer::acceptLoop() {
    for (;;) {
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard lock(mutex_);
        if (connection < 0 || stopping_) {
            if (connection >= 0) {
                close(connection);
            }
            return;
        }
        connections_.emplace_back([this, connection] { serve(connection); });
    }
}

void RawHttpServer::serve(int connection) {
    const int now = ++inProgress_;
    for (int most = mostAtOnce_; now > most && !mostAtOnce_.compare_exchange_weak(most, now);) {
    }
    const std::string target = ReadTarget(connection);
    {
        std::lock_guard lock(mutex_);
        targets_.push_back(target);
    }
    const RawReply reply = handler_(target);
    for (std::size_t sent = 0; sent < reply.bytes.size();) {
        const ssize_t wrote =
            send(connection, reply.bytes.data() + sent, reply.bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(wrote);
    }
    {
        std::unique_lock lock(mutex_);
        closing_.wait_for(lock, reply.holdOpen, [this] { return stopping_; });
    }
    --inProgress_;
    shutdown(connection, SHUT_RDWR);
    close(connection);
}

std::string HttpAnswerBytes(int status, const std::string& headers, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace vemto::test
