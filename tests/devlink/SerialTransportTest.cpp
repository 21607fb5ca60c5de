#include "devlink/SerialTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A pseudo-terminal pair: the transport opens the terminal side, the test plays the device on the
// controlling side.
struct PtyPair {
    int Master = -1;
    int Slave = -1;
    std::string Path;
    PtyPair() {
        char name[128] = {};
        if (openpty(&Master, &Slave, name, nullptr, nullptr) == 0)
            Path = name;
    }
    ~PtyPair() {
        if (Master >= 0)
            close(Master);
        if (Slave >= 0)
            close(Slave);
    }
    std::vector<uint8_t> ReadFromLibrary(size_t count) {
        std::vector<uint8_t> bytes(count);
        size_t got = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (got < count && std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = read(Master, bytes.data() + got, count - got);
            if (n > 0)
                got += static_cast<size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }
    void WriteToLibrary(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(write(Master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    termios Settings() const {
        termios settings{};
        tcgetattr(Slave, &settings);
        return settings;
    }
};

} // namespace

TEST(SerialTransport, PortNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"}, {"COM12", "/dev/ttyS11"},
        {"com3", "/dev/ttyS2"}, {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"COM0", "COM0"},       {"COMx", "COMx"},
        {"COM", "COM"},
    };
    for (const auto& [port, path] : cases)
        EXPECT_EQ(TSerialTransport::DevicePath(port), path) << port;
}

TEST(SerialTransport, OpensOnlyAnExistingTerminalAndCreatesNothing) {
    const std::string folder = ::testing::TempDir() + "/serial-ports";
    mkdir(folder.c_str(), 0700);
    const std::string missing = folder + "/no-such-port";
    const std::string plainFile = folder + "/plain-file";
    const std::string pipe = folder + "/named-pipe";
    close(open(plainFile.c_str(), O_CREAT | O_WRONLY, 0600));
    mkfifo(pipe.c_str(), 0600);
    const std::string refused[] = {missing, plainFile, pipe, folder, "/dev/null", ""};
    for (const std::string& path : refused) {
        TSerialTransport port(path);
        EXPECT_FALSE(port.Open()) << path;
        EXPECT_FALSE(port.IsOpen()) << path;
    }
    struct stat info {};
    EXPECT_NE(stat(missing.c_str(), &info), 0); // nothing was created
    unlink(plainFile.c_str());
    unlink(pipe.c_str());
    rmdir(folder.c_str());

    PtyPair pty;
    TSerialTransport terminal(pty.Path);
    EXPECT_TRUE(terminal.Open());
}

TEST(SerialTransport, APortThatRefusesTheModemLinesStillWorks) {
    PtyPair pty; // a pseudo-terminal has no modem lines
    TSerialTransport port(pty.Path);
    ASSERT_TRUE(port.Open());
    port.SetLines(true, false);
    const uint8_t frame[] = {0xFF, 0x01, 0x40, 0x02, 0x12, 0x34, 0x50};
    EXPECT_EQ(port.Send(frame, 7), 7);
    port.WaitTransmitterEmpty();
    port.SetLines(false, true);
    EXPECT_EQ(pty.ReadFromLibrary(7), std::vector<uint8_t>(frame, frame + 7));
}

TEST(SerialTransport, WorksRawAndRestoresThePortAtClose) {
    PtyPair pty;
    ASSERT_FALSE(pty.Path.empty());
    const termios before = pty.Settings();
    ASSERT_TRUE(before.c_lflag & ICANON);
    {
        TSerialTransport port(pty.Path);
        ASSERT_TRUE(port.Open());
        EXPECT_TRUE(port.SetBaud(9600));
        EXPECT_EQ(port.Baud(), 9600);
        EXPECT_FALSE(port.SetBaud(12345));
        const termios working = pty.Settings();
        EXPECT_FALSE(working.c_lflag & (ICANON | ECHO | ISIG));
        EXPECT_EQ(working.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_FALSE(working.c_cflag & (PARENB | CSTOPB | CRTSCTS));
        EXPECT_FALSE(working.c_iflag & (IXON | IXOFF | ICRNL));
        EXPECT_FALSE(working.c_oflag & OPOST);
        EXPECT_EQ(cfgetospeed(&working), static_cast<speed_t>(B9600));
        // The pseudo-terminal refuses modem lines; switching them must not disturb the link.
        port.SetLines(true, false);
        port.SetLines(false, true);
    }
    const termios after = pty.Settings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
}

TEST(SerialTransport, MovesEveryByteValueUnchanged) {
    PtyPair pty;
    TSerialTransport port(pty.Path);
    ASSERT_TRUE(port.Open());
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i); // CR, LF, XON, XOFF, 0xFF ...
    EXPECT_EQ(port.Send(all.data(), 256), 256);
    port.WaitTransmitterEmpty();
    EXPECT_EQ(pty.ReadFromLibrary(256), all);

    pty.WriteToLibrary(all);
    std::vector<uint8_t> received(256);
    EXPECT_EQ(port.Read(received.data(), 256, 2000), 256);
    EXPECT_EQ(received, all);
}

TEST(SerialTransport, AReadEndsAtItsTimeOutWithWhatArrived) {
    PtyPair pty;
    TSerialTransport port(pty.Path);
    ASSERT_TRUE(port.Open());
    pty.WriteToLibrary({0x01, 0xFF, 0x40});
    uint8_t answer[8] = {};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(answer, 8, 150), 3);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_EQ(answer[2], 0x40);
    EXPECT_EQ(port.Read(answer, 4, 0), 0);
}

TEST(SerialTransport, TheOtherEndGoingAwayEndsARead) {
    PtyPair pty;
    TSerialTransport port(pty.Path);
    ASSERT_TRUE(port.Open());
    close(pty.Master);
    pty.Master = -1;
    uint8_t answer[4];
    EXPECT_EQ(port.Read(answer, 4, 5000), 0);
}
