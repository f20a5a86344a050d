#pragma once

#include <cstddef>
#include <cstdint>

namespace vemto::test {

// The few socket calls of RawHttpServer, on 127.0.0.1 only (LoopbackSocketPosix.cpp: BSD
// sockets; LoopbackSocketWindows.cpp: Winsock, whose sockets are handles, not file descriptors).
using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

// Listens on 127.0.0.1:port (a free port for 0) and tells the port; throws when it cannot.
Socket ListenOnLoopback(int port, int& boundPort);
// The next connection, or kNoSocket once the listener is woken or closed.
Socket AcceptConnection(Socket listener);
// Ends a wait in AcceptConnection on another thread (the listener stays to be closed).
void WakeAcceptor(Socket listener, int port);

// Bytes received or sent, or 0 or less when the connection is over.
long ReceiveSome(Socket connection, char* buffer, std::size_t size);
long SendSome(Socket connection, const char* bytes, std::size_t size);

void ShutDownSocket(Socket connection);
void CloseSocket(Socket socket);

} // namespace vemto::test
