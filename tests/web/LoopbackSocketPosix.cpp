/*
 * Runs the test server's sockets on BSD calls, carrying each descriptor in a Socket and casting it
 * back to int for the system. A listener yields connections until it is shut down, which ends a
 * blocked accept but frees nothing: each descriptor still has to be closed.
 */
#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace vemto::test {

Socket ListenOnLoopback(int port, int& boundPort) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    // Lets a fixed port be bound again while old connections on it linger in TIME_WAIT.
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
    // For port 0 the kernel chose the port at bind, so it is read back here.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);
    return fd;
}

Socket AcceptConnection(Socket listener) {
    const int connection = accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return connection < 0 ? kNoSocket : connection;
}

void WakeAcceptor(Socket listener, int /*port*/) {
    shutdown(static_cast<int>(listener), SHUT_RDWR); // accept() then fails
}

long ReceiveSome(Socket connection, char* buffer, std::size_t size) {
    return recv(static_cast<int>(connection), buffer, size, 0);
}

long SendSome(Socket connection, const char* bytes, std::size_t size) {
    // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE and end the test
    // program.
    return send(static_cast<int>(connection), bytes, size, MSG_NOSIGNAL);
}

void ShutDownSocket(Socket connection) {
    shutdown(static_cast<int>(connection), SHUT_RDWR);
}

void CloseSocket(Socket socket) {
    close(static_cast<int>(socket));
}

} // namespace vemto::test
