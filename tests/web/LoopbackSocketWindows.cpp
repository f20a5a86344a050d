#include "LoopbackSocket.h"

#include <stdexcept>
#include <string>
#include <winsock2.h>

namespace vemto::test {

namespace {

// Winsock wants one start-up per process before any other call.
void StartWinsock() {
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) {
        throw std::runtime_error("WSAStartup failed");
    }
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

SOCKET Native(Socket socket) {
    return static_cast<SOCKET>(socket);
}

} // namespace

Socket ListenOnLoopback(int port, int& boundPort) {
    StartWinsock();
    // Not inherited by the programs the tests start; SO_EXCLUSIVEADDRUSE rather than
    // SO_REUSEADDR, which on Windows would let another socket take the same port.
    const SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    const BOOL yes = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in address = Loopback(port);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 16) != 0) {
        closesocket(s);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);
    return static_cast<Socket>(s);
}

Socket AcceptConnection(Socket listener) {
    const SOCKET connection = accept(Native(listener), nullptr, nullptr);
    return connection == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(connection);
}

void WakeAcceptor(Socket /*listener*/, int port) {
    // shutdown() does not end a blocked accept() on Windows: a connection of our own does, and
    // the acceptor then sees that the server stops.
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = Loopback(port);
    connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    closesocket(s);
}

long ReceiveSome(Socket connection, char* buffer, std::size_t size) {
    return recv(Native(connection), buffer, static_cast<int>(size), 0);
}

long SendSome(Socket connection, const char* bytes, std::size_t size) {
    return send(Native(connection), bytes, static_cast<int>(size), 0);
}

void ShutDownSocket(Socket connection) {
    shutdown(Native(connection), SD_BOTH);
}

void CloseSocket(Socket socket) {
    closesocket(Native(socket));
}

} // namespace vemto::test
