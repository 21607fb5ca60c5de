#include "tests/devsim/SimProtocol.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace qntlsim;

namespace {

// qntlsim started with a pipe on its standard input and one on its standard output.
class Program {
public:
    explicit Program(std::vector<std::string> arguments) {
        int input[2];
        int output[2];
        EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(output, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDERR_FILENO); // the usage texts of the refusal cases
            std::vector<char*> argv{const_cast<char*>(QNTLSIM_PROGRAM)};
            for (std::string& argument : arguments) {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            ::execv(QNTLSIM_PROGRAM, argv.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        stdin_ = input[1];
        stdout_ = output[0];
    }
    ~Program() {
        if (stdin_ >= 0) {
            ::close(stdin_);
        }
        ::close(stdout_);
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The lines printed up to "ready" (or up to the end of the output).
    std::vector<std::string> startupLines() {
        std::vector<std::string> lines;
        std::string line;
        char c = 0;
        pollfd p{stdout_, POLLIN, 0};
        while (::poll(&p, 1, 10000) == 1 && ::read(stdout_, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            lines.push_back(line);
            if (line == "ready") {
                break;
            }
            line.clear();
        }
        return lines;
    }

    // A command line on the simulator's standard input.
    void sendLine(const std::string& line) {
        const std::string text = line + "\n";
        EXPECT_EQ(::write(stdin_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The next line the simulator prints; empty when none comes within 10 s.
    std::string readLine() {
        std::string line;
        char c = 0;
        pollfd p{stdout_, POLLIN, 0};
        while (::poll(&p, 1, 10000) == 1 && ::read(stdout_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

    void closeInput() {
        ::close(stdin_);
        stdin_ = -1;
    }

    // The exit status, or -1 when the program has not ended within the bound.
    int waitForExit(std::chrono::seconds bound = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    bool exited_ = false;
};

std::string valueAfter(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0) {
            return line.substr(prefix.size());
        }
    }
    return {};
}

Bytes exchange(int fd, const Bytes& request, std::size_t expected) {
    EXPECT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    Bytes answer;
    pollfd p{fd, POLLIN, 0};
    while (answer.size() < expected && ::poll(&p, 1, 5000) == 1) {
        std::uint8_t buffer[256];
        const ssize_t got = ::read(fd, buffer, expected - answer.size());
        if (got <= 0) {
            break;
        }
        answer.insert(answer.end(), buffer, buffer + got);
    }
    return answer;
}

} // namespace

TEST(QntlsimProgram, ServesTcpAndPtyUntilStdinCloses) {
    Program program({QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ", "--tcp", "0", "--pty",
                     "--device-number", "3", "--gen", "0x1000=counter", "--fault", "timeout@0x1001",
                     "--seed", "5"});
    const auto lines = program.startupLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "ready");
    const int port = std::atoi(valueAfter(lines, "TCP port: ").c_str());
    const std::string ptyPath = valueAfter(lines, "PTY: ");
    ASSERT_GT(port, 0);
    ASSERT_FALSE(ptyPath.empty());

    int socketFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Bytes first = exchange(socketFd, encodeReadRequest(3, 0x1000), 11);
    Bytes second = exchange(socketFd, encodeReadRequest(3, 0x1000), 11);
    ASSERT_EQ(first.size(), 11u);
    ASSERT_EQ(second.size(), 11u);
    EXPECT_EQ(first[0], 3);
    EXPECT_EQ(first[6], 0);
    EXPECT_EQ(second[6], 1);
    const Bytes refused = exchange(socketFd, encodeReadRequest(3, 0x1001), 7);
    ASSERT_EQ(refused.size(), 7u);
    EXPECT_EQ(refused[2], kReadTelegram | kTimeOutBit);
    ::close(socketFd);

    int ptyFd = ::open(ptyPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(ptyFd, 0);
    termios settings{};
    ::tcgetattr(ptyFd, &settings);
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, B9600);
    ::tcsetattr(ptyFd, TCSANOW, &settings);
    const Bytes probe = exchange(ptyFd, encodeProbeRequest(3), 7);
    ASSERT_EQ(probe.size(), 7u);
    EXPECT_EQ(probe[5], 1);
    ::close(ptyFd);

    program.closeInput();
    EXPECT_EQ(program.waitForExit(), 0);
}

TEST(QntlsimProgram, RefusesBadArguments) {
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{},
          {QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ"},
          {QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ", "--tcp", "0", "--fault", "gremlin"},
          {QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ", "--tcp", "0", "--adapter", "usb"},
          {QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ", "--tcp", "70000"},
          {QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ", "--tcp", "0", "--cam", "0x6001=5"},
          {QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ", "--tcp", "0", "--cam", "0x1000:0=5"}}) {
        Program program(arguments);
        EXPECT_EQ(program.waitForExit(), 2);
    }
    Program missingFile({"/nonexistent/Nothing.ZQ", "--tcp", "0"});
    EXPECT_EQ(missingFile.waitForExit(), 1);
    // Cam 5 of a device with four cams per track.
    Program missingCam(
        {QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ", "--tcp", "0", "--cam", "0x6001:0x0400=5"});
    EXPECT_EQ(missingCam.waitForExit(), 1);
}

// The fault plan of a running simulator replaced through its standard input: "faults none" (as
// the README gives it) and a bare "faults" end every fault; a word that is no rule changes
// nothing.
TEST(QntlsimProgram, FaultsNoneOnStandardInputEndsEveryFault) {
    Program program(
        {QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ", "--tcp", "0", "--fault", "badcrc@probe"});
    const auto lines = program.startupLines();
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "ready");
    const int port = std::atoi(valueAfter(lines, "TCP port: ").c_str());
    ASSERT_GT(port, 0);
    const int socketFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // True when the probe's answer arrives whole with its right checksum.
    const auto probeAnswered = [&] {
        const Bytes answer = exchange(socketFd, encodeProbeRequest(1), 7);
        return answer.size() == 7u && answer[6] == frameChecksum(answer.data(), 6);
    };
    EXPECT_FALSE(probeAnswered());

    const struct {
        const char* Line;
        const char* Reply;
        bool Answered;
    } steps[] = {
        {"faults none", "faults: ok", true},
        {"faults badcrc@probe", "faults: ok", false},
        {"faults gremlin", nullptr, false}, // refused: the plan stays
        {"faults", "faults: ok", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Line);
        program.sendLine(step.Line);
        const std::string reply = program.readLine();
        if (step.Reply) {
            EXPECT_EQ(reply, step.Reply);
        } else {
            EXPECT_EQ(reply.rfind("faults: ", 0), 0u) << reply;
            EXPECT_NE(reply, "faults: ok");
        }
        EXPECT_EQ(probeAnswered(), step.Answered);
    }
    ::close(socketFd);
    program.closeInput();
    EXPECT_EQ(program.waitForExit(), 0);
}
