#include "devlink/TcpTransport.h"

#include "devlink/MicroClock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The connection gets about one second, in 1 ms rounds.
constexpr int kConnectRounds = 1000;
constexpr int64_t kConnectRoundUs = 1000;
// Pause after switching the socket to blocking mode before it is used.
constexpr int64_t kSettleUs = 10000;
} // namespace

TTcpTransport::TTcpTransport(std::string address) : m_Address(std::move(address)) {}

TTcpTransport::~TTcpTransport() {
    Close();
}

bool TTcpTransport::ParseAddress(const std::string& text, std::string& host, uint16_t& port) {
    const size_t colon = text.find(':');
    host = text.substr(0, colon);
    port = kDefaultPort;
    if (colon != std::string::npos) {
        char* end = nullptr;
        const long value = std::strtol(text.c_str() + colon + 1, &end, 10);
        if (!end || *end != '\0' || value < 1 || value > 65535)
            return false;
        port = static_cast<uint16_t>(value);
    }
    in_addr probe{};
    return inet_pton(AF_INET, host.c_str(), &probe) == 1;
}

bool TTcpTransport::Open() {
    std::string host;
    uint16_t port = 0;
    if (!ParseAddress(m_Address, host, port)) {
        m_Broken = true;
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_Broken = true;
        return false;
    }
    m_Socket = fd;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    inet_pton(AF_INET, host.c_str(), &peer.sin_addr);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 &&
        errno != EINPROGRESS) {
        m_Broken = true;
        return false;
    }
    for (int round = 0; round < kConnectRounds && !m_Connected; ++round) {
        pollfd waitFor{fd, POLLOUT, 0};
        if (::poll(&waitFor, 1, 0) > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                // A refused or unreachable peer is a socket error: the link ends.
                m_Broken = true;
                return false;
            }
            m_Connected = true;
            break;
        }
        WaitMicroseconds(kConnectRoundUs);
    }
    if (!m_Connected)
        return false;
    // From now on a receive waits for its data.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int noDelay = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    WaitMicroseconds(kSettleUs);
    return true;
}

void TTcpTransport::Close() {
    const int fd = m_Socket.exchange(-1);
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    m_Connected = false;
}

bool TTcpTransport::Broken() const {
    if (m_Broken.load())
        return true;
    const int fd = m_Socket.load();
    if (fd < 0)
        return false;
    pollfd probe{fd, 0, 0};
    if (::poll(&probe, 1, 0) > 0 && (probe.revents & POLLERR) != 0) {
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0)
            m_Broken = true;
    }
    return m_Broken.load();
}

void TTcpTransport::Interrupt() {
    // Wakes a receive that is waiting; the descriptor stays valid until Close.
    const int fd = m_Socket.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
    m_Connected = false;
}

int TTcpTransport::Send(const uint8_t* bytes, int count) {
    const int fd = m_Socket.load();
    if (fd < 0 || !m_Connected || count <= 0)
        return 0;
    // A frame goes out whole or the link has failed: a part of a frame would be read by the
    // device as the start of a garbled request.
    int sent = 0;
    while (sent < count) {
        const ssize_t n = ::send(fd, bytes + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_Broken = true;
            m_Connected = false;
            return 0;
        }
        sent += static_cast<int>(n);
    }
    return sent;
}

int TTcpTransport::DiscardInput(uint8_t* seen, int room) {
    const int fd = m_Socket.load();
    if (fd < 0 || !m_Connected)
        return 0;
    int discarded = 0;
    uint8_t chunk[256];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            m_Connected = false; // the peer closed the connection
            break;
        }
        if (n < 0)
            break; // nothing more waiting (or an error the next receive reports)
        discarded = NoteDiscarded(seen, room, discarded, chunk, static_cast<int>(n));
    }
    return discarded;
}

int TTcpTransport::Read(uint8_t* destination, int count, int timeoutMs) {
    const int fd = m_Socket.load();
    if (fd < 0 || !m_Connected || count <= 0)
        return 0;
    // The device's answer may come in several segments: gather them until the count is complete
    // or the time-out has passed, like a read of the serial port.
    const int64_t deadline = MicroClock() + static_cast<int64_t>(timeoutMs) * 1000;
    int got = 0;
    while (got < count) {
        int waitMs = -1;
        if (timeoutMs >= 0) {
            const int64_t leftUs = deadline - MicroClock();
            if (leftUs <= 0)
                break;
            waitMs = static_cast<int>((leftUs + 999) / 1000);
        }
        pollfd waitFor{fd, POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::recv(fd, destination + got, static_cast<size_t>(count - got), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n == 0) {
            m_Connected = false; // the peer closed the connection
            break;
        }
        if (n < 0) {
            m_Connected = false;
            m_Broken = true;
            break;
        }
        got += static_cast<int>(n);
    }
    return got;
}
