#include "platform/posix/SocketPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connected pair of TCP sockets on loopback: the server's end and the peer's.
struct LoopbackPair {
    LoopbackPair() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::listen(listener, 1) == 0 &&
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            Peer = ::socket(AF_INET, SOCK_STREAM, 0);
            if (::connect(Peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                Server = ::accept(listener, nullptr, nullptr);
        }
        ::close(listener);
    }
    ~LoopbackPair() {
        for (const int descriptor : {Server, Peer})
            if (descriptor >= 0)
                ::close(descriptor);
    }
    void ClosePeer() {
        ::close(Peer);
        Peer = -1;
    }
    // Waits (at most 5 s) until the server's end has been told what the peer did: the close of
    // the peer reaches the other end through the system, not at once.
    bool Settles(bool closed) const {
        for (int i = 0; i < 500; ++i) {
            if (socketpeer::PeerClosed(Server) == closed)
                return true;
            ::usleep(10000);
        }
        return false;
    }

    int Server = -1;
    int Peer = -1;
};

TEST(SocketPeer, TellsAClosedPeerAlsoBehindBytesNotYetRead) {
    const struct {
        const char* Name;
        std::function<void(LoopbackPair&)> Peer;
        bool SentBytes;
        bool Closed;
    } cases[] = {
        {"connected", [](LoopbackPair&) {}, false, false},
        {"sent bytes and still there",
         [](LoopbackPair& pair) { ASSERT_EQ(::send(pair.Peer, "abc", 3, 0), 3); }, true, false},
        {"sent bytes and closed",
         [](LoopbackPair& pair) {
             ASSERT_EQ(::send(pair.Peer, "abc", 3, 0), 3);
             pair.ClosePeer();
         },
         true, true},
        {"shut its sending side", [](LoopbackPair& pair) { ::shutdown(pair.Peer, SHUT_WR); }, false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoopbackPair pair;
        ASSERT_GE(pair.Server, 0);
        c.Peer(pair);
        EXPECT_TRUE(pair.Settles(c.Closed));
        if (c.SentBytes) {
            // The bytes sent before are still there to be read: asking took none of them.
            pollfd readable{pair.Server, POLLIN, 0};
            ASSERT_EQ(::poll(&readable, 1, 5000), 1);
            char bytes[8] = {};
            EXPECT_EQ(::recv(pair.Server, bytes, sizeof bytes, MSG_DONTWAIT), 3);
        }
    }
}

TEST(SocketPeer, ADescriptorThatIsNoOpenSocketCountsAsClosed) {
    EXPECT_TRUE(socketpeer::PeerClosed(-1));
    // A descriptor number that nothing holds.
    int unused = 1000;
    while (::fcntl(unused, F_GETFD) != -1)
        ++unused;
    EXPECT_TRUE(socketpeer::PeerClosed(unused));
}

} // namespace
