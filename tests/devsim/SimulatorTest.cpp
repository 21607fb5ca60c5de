#include "tests/devsim/Simulator.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

using namespace qntlsim;
using namespace std::chrono_literals;

namespace {

SimTypeFile fixture() {
    auto file = SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ");
    EXPECT_TRUE(file);
    return file ? *file : SimTypeFile{};
}

// A file descriptor that closes itself.
struct Line {
    int fd = -1;
    explicit Line(int descriptor) : fd(descriptor) {}
    ~Line() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    void send(const Bytes& bytes) const {
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Collects bytes until "count" have come or "timeout" has passed.
    Bytes receive(std::size_t count, std::chrono::milliseconds timeout = 5s) const {
        Bytes bytes;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (bytes.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            std::uint8_t buffer[512];
            const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (got <= 0) {
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        return bytes;
    }
    // Whether anything arrives within a short while; for checks that a line stays quiet.
    bool quietFor(std::chrono::milliseconds span) const {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(span.count())) == 0;
    }
};

int connectTo(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

int openPty(const std::string& path, speed_t speed) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    termios settings{};
    ::tcgetattr(fd, &settings);
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);
    ::tcsetattr(fd, TCSANOW, &settings);
    return fd;
}

void setSpeed(int fd, speed_t speed) {
    termios settings{};
    ::tcgetattr(fd, &settings);
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);
    ::tcsetattr(fd, TCSANOW, &settings);
}

std::string textOf(const Bytes& answer) {
    if (answer.size() < 7) {
        return {};
    }
    return std::string(answer.begin() + 6,
                       std::find(answer.begin() + 6, answer.end() - 1, std::uint8_t{0}));
}

FaultPlan plan(const std::string& ruleText) {
    FaultPlan faults;
    EXPECT_TRUE(faults.add(ruleText));
    return faults;
}

} // namespace

TEST(Simulator, AnswersOverTcpAndRecordsWhatItDecoded) {
    Simulator simulator(fixture());
    auto port = simulator.startTcp(0);
    ASSERT_TRUE(port);
    ASSERT_NE(*port, 0);
    {
        Line client(connectTo(*port));
        client.send(encodeReadRequest(1, kDeviceId));
        const Bytes answer = client.receive(5 + 2 + 15);
        EXPECT_EQ(textOf(answer), "SimEncoder 100");
        EXPECT_EQ(answer.back(), frameChecksum(answer.data(), answer.size() - 1));
    }
    // The library connects anew for each link; a later connection is served just the same.
    Line again(connectTo(*port));
    again.send(encodeWriteRequest(1, 0x2000, {0x00, 0x02, 0x00, 0x00}));
    EXPECT_EQ(again.receive(7).size(), 7u);
    ASSERT_TRUE(simulator.waitForRequests(2, 5s));
    const auto requests = simulator.requests();
    EXPECT_EQ(requests[0].number, kDeviceId);
    EXPECT_TRUE(requests[1].isWrite());
    EXPECT_EQ(requests[1].data, (Bytes{0x00, 0x02, 0x00, 0x00}));
    EXPECT_EQ(simulator.device().integerValue(0x2000), 0x200);
    EXPECT_EQ(simulator.connections(), 2);
}

TEST(Simulator, AdapterModelsAnswerTheProbeAsTheLibraryExpects) {
    struct Case {
        AdapterModel model;
        std::size_t bytes;
    };
    for (const Case c : {Case{AdapterModel::None, 7}, Case{AdapterModel::Echo, 20},
                         Case{AdapterModel::AdapterOnly, 13}}) {
        SCOPED_TRACE(c.bytes);
        Simulator simulator(fixture(), {}, {c.model, 9600});
        Line client(connectTo(*simulator.startTcp(0)));
        const Bytes probe = encodeProbeRequest(1);
        client.send(probe);
        const Bytes answer = client.receive(c.bytes);
        ASSERT_EQ(answer.size(), c.bytes);
        EXPECT_TRUE(client.quietFor(100ms));
        if (c.model != AdapterModel::None) {
            EXPECT_TRUE(std::equal(probe.begin(), probe.end(), answer.begin()));
        }
        if (c.model != AdapterModel::AdapterOnly) {
            EXPECT_EQ(answer[answer.size() - 2], 1);
            EXPECT_EQ(answer.back(), frameChecksum(answer.data() + answer.size() - 7, 6));
        }
    }
}

TEST(Simulator, EchoModeMirrorsEveryRequestBeforeTheAnswer) {
    Simulator simulator(fixture(), {}, {AdapterModel::Echo, 9600});
    Line client(connectTo(*simulator.startTcp(0)));
    const Bytes request = encodeReadRequest(1, 0x1002);
    client.send(request);
    const Bytes answer = client.receive(request.size() + 8);
    ASSERT_EQ(answer.size(), request.size() + 8);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 7), request);
    EXPECT_EQ(answer[request.size() + 6], 23);
}

TEST(Simulator, SplitAnswerComesInSeparateSegments) {
    Simulator simulator(fixture(), {}, {}, plan("split:150@0x1002"));
    Line client(connectTo(*simulator.startTcp(0)));
    client.send(encodeReadRequest(1, 0x1002));
    // One receive takes what has come so far: the first piece only.
    pollfd p{client.fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    std::uint8_t buffer[16];
    EXPECT_EQ(::read(client.fd, buffer, sizeof buffer), 2);
    const Bytes rest = client.receive(6);
    EXPECT_EQ(rest.size(), 6u);
    EXPECT_EQ(rest[4], 23);
}

TEST(Simulator, DropFaultClosesTheConnection) {
    Simulator simulator(fixture(), {}, {}, plan("drop@0x1000"));
    Line client(connectTo(*simulator.startTcp(0)));
    client.send(encodeReadRequest(1, 0x1001));
    EXPECT_EQ(client.receive(9).size(), 9u);
    client.send(encodeReadRequest(1, 0x1000));
    pollfd p{client.fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    std::uint8_t byte = 0;
    EXPECT_EQ(::read(client.fd, &byte, 1), 0); // end of stream
}

TEST(Simulator, DropWithACountClosesTheConnectionInTheMiddleOfTheAnswer) {
    Simulator simulator(fixture(), {}, {}, plan("drop:3@0x1000"));
    Line client(connectTo(*simulator.startTcp(0)));
    client.send(encodeReadRequest(1, 0x1000));
    const Bytes part = client.receive(9);
    EXPECT_EQ(part.size(), 3u);
    EXPECT_EQ(part[0], 1);
    EXPECT_EQ(part[1], 0xFF);
}

TEST(Simulator, RecordsWhenEachRequestArrived) {
    Simulator simulator(fixture());
    Line client(connectTo(*simulator.startTcp(0)));
    const auto before = std::chrono::steady_clock::now();
    client.send(encodeReadRequest(1, 0x1001));
    ASSERT_EQ(client.receive(9).size(), 9u);
    const auto between = std::chrono::steady_clock::now();
    client.send(encodeReadRequest(1, 0x1001));
    ASSERT_EQ(client.receive(9).size(), 9u);
    ASSERT_TRUE(simulator.waitForRequests(2, 5s));
    const auto requests = simulator.requests();
    EXPECT_GE(requests[0].receivedAt, before);
    EXPECT_LE(requests[0].receivedAt, between);
    EXPECT_GE(requests[1].receivedAt, between);
}

TEST(Simulator, LateAnswerArrivesAfterItsDelay) {
    Simulator simulator(fixture(), {}, {}, plan("late:400"));
    Line client(connectTo(*simulator.startTcp(0)));
    client.send(encodeReadRequest(1, 0x1002));
    EXPECT_TRUE(client.quietFor(150ms));
    EXPECT_EQ(client.receive(8).size(), 8u);
}

TEST(Simulator, PtyAnswersOnlyAtTheDeviceSpeed) {
    Simulator simulator(fixture(), {}, {AdapterModel::None, 38400});
    auto path = simulator.startPty();
    ASSERT_TRUE(path);
    Line line(openPty(*path, B115200));
    line.send(encodeProbeRequest(1));
    EXPECT_TRUE(line.quietFor(300ms));
    EXPECT_GE(simulator.bytesAtWrongSpeed(), kProbeLength);
    EXPECT_TRUE(simulator.requests().empty());

    setSpeed(line.fd, B38400);
    line.send(encodeProbeRequest(1));
    const Bytes answer = line.receive(7);
    ASSERT_EQ(answer.size(), 7u);
    EXPECT_EQ(answer[5], 1);

    line.send(encodeReadRequest(1, kSoftwareVersion));
    EXPECT_EQ(textOf(line.receive(5 + 2 + 6)), "V1.00");
}

TEST(Simulator, PtyEchoComesAtAnySpeedButTheDeviceOnlyAtItsOwn) {
    Simulator simulator(fixture(), {}, {AdapterModel::Echo, 9600});
    auto path = simulator.startPty();
    ASSERT_TRUE(path);
    Line line(openPty(*path, B19200));
    line.send(encodeProbeRequest(1));
    EXPECT_EQ(line.receive(20, 500ms).size(), 13u);
    setSpeed(line.fd, B9600);
    line.send(encodeProbeRequest(1));
    EXPECT_EQ(line.receive(20).size(), 20u);
}

TEST(Simulator, PtySurvivesTheLibraryClosingAndReopeningIt) {
    Simulator simulator(fixture());
    auto path = simulator.startPty();
    ASSERT_TRUE(path);
    for (int round = 0; round < 2; ++round) {
        Line line(openPty(*path, B9600));
        line.send(encodeReadRequest(1, 0x1002));
        EXPECT_EQ(line.receive(8).size(), 8u);
    }
    simulator.stop();
}

TEST(Simulator, StopEndsEvenWhileAnAnswerIsWaiting) {
    Simulator simulator(fixture(), {}, {}, plan("late:60000"));
    Line client(connectTo(*simulator.startTcp(0)));
    client.send(encodeReadRequest(1, 0x1002));
    ASSERT_TRUE(simulator.waitForRequests(1, 5s));
    simulator.stop(); // returns at once instead of after the minute
    EXPECT_EQ(client.receive(1, 1s).size(), 0u);
}
