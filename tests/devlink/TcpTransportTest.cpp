#include "devlink/TcpTransport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A loopback listener on a free port, standing in for the device.
struct Peer {
    int Listener = -1;
    int Client = -1;
    uint16_t Port = 0;
    Peer() {
        Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(Listener, 4);
        socklen_t length = sizeof address;
        getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &length);
        Port = ntohs(address.sin_port);
    }
    ~Peer() {
        if (Client >= 0)
            close(Client);
        if (Listener >= 0)
            close(Listener);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port); }
    void Accept() { Client = accept(Listener, nullptr, nullptr); }
};

} // namespace

TEST(TcpTransport, AddressTexts) {
    struct Case {
        const char* Text;
        bool Valid;
        const char* Host;
        uint16_t Port;
    };
    const Case cases[] = {
        {"192.168.0.10", true, "192.168.0.10", 54520},
        {"127.0.0.1:5000", true, "127.0.0.1", 5000},
        {"127.0.0.1:0", false, "127.0.0.1", 54520},
        {"127.0.0.1:70000", false, "127.0.0.1", 54520},
        {"127.0.0.1:12ab", false, "127.0.0.1", 54520},
        {"device.local", false, "device.local", 54520},
        {"", false, "", 54520},
    };
    for (const Case& c : cases) {
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(TTcpTransport::ParseAddress(c.Text, host, port), c.Valid) << c.Text;
        EXPECT_EQ(host, c.Host) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(port, c.Port) << c.Text;
        }
    }
}

TEST(TcpTransport, TalksToItsPeer) {
    Peer peer;
    TTcpTransport link(peer.Address());
    ASSERT_TRUE(link.Open());
    EXPECT_TRUE(link.Connected());
    peer.Accept();
    const uint8_t request[] = {0xFF, 0x01, 0x40, 0x02, 0x12, 0x34, 0x50};
    EXPECT_EQ(link.Send(request, 7), 7);
    uint8_t received[7] = {};
    ASSERT_EQ(recv(peer.Client, received, 7, MSG_WAITALL), 7);
    EXPECT_EQ(received[4], 0x12);

    const uint8_t answer[] = {0x01, 0xFF, 0x40, 0x02, 0x12, 0x34, 0x10};
    ASSERT_EQ(send(peer.Client, answer, 7, 0), 7);
    uint8_t header[4] = {};
    EXPECT_EQ(link.Read(header, 4, -1), 4);
    uint8_t rest[3] = {};
    EXPECT_EQ(link.Read(rest, 3, -1), 3);
    EXPECT_EQ(rest[2], 0x10);

    // The peer closing is no error, but nothing more arrives.
    close(peer.Client);
    peer.Client = -1;
    EXPECT_EQ(link.Read(header, 4, -1), 0);
    EXPECT_FALSE(link.Connected());
    EXPECT_FALSE(link.Broken());
    EXPECT_EQ(link.Read(header, 4, -1), 0);
}

TEST(TcpTransport, ARefusedConnectionBreaksTheLink) {
    uint16_t port;
    {
        Peer closed;
        port = closed.Port;
    }
    TTcpTransport link("127.0.0.1:" + std::to_string(port));
    EXPECT_FALSE(link.Open());
    EXPECT_TRUE(link.Broken());
    uint8_t header[4];
    EXPECT_EQ(link.Read(header, 4, -1), 0);
}

TEST(TcpTransport, AnUnusableAddressBreaksTheLink) {
    TTcpTransport link("not an address");
    EXPECT_FALSE(link.Open());
    EXPECT_TRUE(link.Broken());
}

TEST(TcpTransport, InterruptEndsAWaitingReceive) {
    Peer peer;
    TTcpTransport link(peer.Address());
    ASSERT_TRUE(link.Open());
    peer.Accept();
    int got = -1;
    std::thread reader([&] {
        uint8_t header[4];
        got = link.Read(header, 4, -1); // waits: the device never answers
    });
    link.Interrupt();
    reader.join();
    EXPECT_EQ(got, 0);
}

TEST(TcpTransport, OneReceiveTakesWhatHasArrived) {
    Peer peer;
    TTcpTransport link(peer.Address());
    ASSERT_TRUE(link.Open());
    peer.Accept();
    const uint8_t part[] = {0x01, 0xFF};
    ASSERT_EQ(send(peer.Client, part, 2, 0), 2);
    uint8_t header[4] = {};
    EXPECT_EQ(link.Read(header, 4, -1), 2);
}
