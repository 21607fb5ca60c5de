// A second program's end of a remote connection, made with plain blocking POSIX calls so that a
// test can connect, close and reconnect without the program's event loop seeing it.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>

// A TCP socket connected to `port` on loopback; `connected` says whether the connect succeeded.
inline int ConnectLoopback(std::uint16_t port, bool& connected) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    return socket;
}
