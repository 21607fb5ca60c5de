#include "devlink/TcpTransport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

TEST(TcpTransport, AReadGathersAnAnswerThatComesInSegments) {
    Peer peer;
    TTcpTransport link(peer.Address());
    ASSERT_TRUE(link.Open());
    peer.Accept();
    const uint8_t answer[] = {0x01, 0xFF, 0x40, 0x05, 0x12, 0x34, 0x41, 0x42, 0x43, 0xC6};
    std::thread device([&] {
        // Three segments, each sent only after the previous one has surely been received.
        for (int from : {0, 2, 6}) {
            const int to = from == 0 ? 2 : from == 2 ? 6 : 10;
            send(peer.Client, answer + from, static_cast<size_t>(to - from), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    uint8_t received[16] = {};
    EXPECT_EQ(link.Read(received, 10, 5000), 10);
    device.join();
    EXPECT_EQ(std::vector<uint8_t>(received, received + 10),
              std::vector<uint8_t>(answer, answer + 10));
}

TEST(TcpTransport, ASilentPeerEndsAReadAtItsTimeOutWithWhatArrived) {
    Peer peer;
    TTcpTransport link(peer.Address());
    ASSERT_TRUE(link.Open());
    peer.Accept();
    uint8_t header[4] = {};
    EXPECT_EQ(link.Read(header, 4, 50), 0); // nothing at all: the read still ends
    const uint8_t part[] = {0x01, 0xFF};
    ASSERT_EQ(send(peer.Client, part, 2, 0), 2);
    EXPECT_EQ(link.Read(header, 4, 300), 2);
    EXPECT_TRUE(link.Connected());
}

TEST(TcpTransport, AReadNeverWritesBeyondItsCount) {
    Peer peer;
    TTcpTransport link(peer.Address());
    ASSERT_TRUE(link.Open());
    peer.Accept();
    const std::vector<uint8_t> flood(64, 0x55);
    ASSERT_EQ(send(peer.Client, flood.data(), flood.size(), 0), 64);
    uint8_t buffer[8];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(link.Read(buffer, 4, 300), 4);
    EXPECT_EQ(buffer[4], 0xEE);
    EXPECT_EQ(link.Read(buffer, 4, 300), 4); // the rest stays for the next read
}

TEST(TcpTransport, ASendSendsEveryByteOrFails) {
    Peer peer;
    TTcpTransport link(peer.Address());
    ASSERT_TRUE(link.Open());
    peer.Accept();
    // More than the socket buffers hold at once: the send must go on until all is out.
    const std::vector<uint8_t> block(8 << 20, 0x5A);
    size_t received = 0;
    std::thread device([&] {
        std::vector<uint8_t> buffer(1 << 16);
        ssize_t n;
        while (received < block.size() &&
               (n = recv(peer.Client, buffer.data(), buffer.size(), 0)) > 0)
            received += static_cast<size_t>(n);
    });
    EXPECT_EQ(link.Send(block.data(), static_cast<int>(block.size())),
              static_cast<int>(block.size()));
    device.join();
    EXPECT_EQ(received, block.size());

    // The peer gone: sooner or later a send fails as a whole and the link is broken.
    close(peer.Client);
    peer.Client = -1;
    int result = 1;
    for (int attempt = 0; attempt < 1000 && result != 0; ++attempt)
        result = link.Send(block.data(), 1024);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(link.Broken());
}
