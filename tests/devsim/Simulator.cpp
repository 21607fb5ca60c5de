#include "tests/devsim/Simulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace qntlsim {

namespace {

// Bytes of a frame that stop coming for this long are line noise; the next byte starts afresh.
constexpr int kFrameGapMs = 250;

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

int speedToBaud(speed_t speed) {
    static const std::pair<speed_t, int> speeds[] = {
        {B110, 110},     {B300, 300},     {B600, 600},       {B1200, 1200},
        {B2400, 2400},   {B4800, 4800},   {B9600, 9600},     {B19200, 19200},
        {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
    for (const auto& [code, baud] : speeds) {
        if (code == speed) {
            return baud;
        }
    }
    return 0;
}

} // namespace

std::optional<AdapterModel> parseAdapterModel(const std::string& text) {
    if (text == "none") {
        return AdapterModel::None;
    }
    if (text == "echo") {
        return AdapterModel::Echo;
    }
    if (text == "adapteronly") {
        return AdapterModel::AdapterOnly;
    }
    return std::nullopt;
}

Simulator::Simulator(SimTypeFile typeFile, DeviceConfig config, LinkOptions link, FaultPlan faults)
    : device_(std::move(typeFile), std::move(config), std::move(faults)), link_(link) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) == 0) {
        wakeRead_ = pipeFds[0];
        wakeWrite_ = pipeFds[1];
    }
}

Simulator::~Simulator() {
    stop();
    if (wakeRead_ >= 0) {
        ::close(wakeRead_);
        ::close(wakeWrite_);
    }
}

void Simulator::stop() {
    if (stopping_.exchange(true)) {
        return;
    }
    // The pipe stays readable from now on, which wakes every loop and every pause.
    const char wake = 1;
    [[maybe_unused]] auto written = ::write(wakeWrite_, &wake, 1);
    if (acceptThread_.joinable()) {
        acceptThread_.join();
    }
    if (ptyThread_.joinable()) {
        ptyThread_.join();
    }
    std::vector<Client> clients;
    {
        std::lock_guard lock(clientsMutex_);
        clients.swap(clients_);
    }
    for (Client& client : clients) {
        client.thread.join();
    }
    for (int* fd : {&listenFd_, &ptyMaster_, &ptySlave_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

std::optional<std::uint16_t> Simulator::startTcp(std::uint16_t port, std::string* error) {
    if (listenFd_ >= 0 || stopping_) {
        if (error) {
            *error = "TCP server already started or simulator stopped";
        }
        return std::nullopt;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) {
            *error = systemError("socket");
        }
        return std::nullopt;
    }
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (error) {
            *error = systemError("bind/listen");
        }
        ::close(fd);
        return std::nullopt;
    }
    setNonBlocking(fd);
    listenFd_ = fd;
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return ntohs(address.sin_port);
}

std::optional<std::string> Simulator::startPty(std::string* error) {
    if (ptyMaster_ >= 0 || stopping_) {
        if (error) {
            *error = "pseudo-terminal already open or simulator stopped";
        }
        return std::nullopt;
    }
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        if (error) {
            *error = systemError("pseudo-terminal");
        }
        if (master >= 0) {
            ::close(master);
        }
        return std::nullopt;
    }
    // Holding the other side open keeps the pair alive while the library closes and reopens
    // it, and lets us see the line speed that the library sets.
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (slave < 0) {
        if (error) {
            *error = systemError(name);
        }
        ::close(master);
        return std::nullopt;
    }
    termios settings{};
    ::tcgetattr(slave, &settings);
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B9600);
    ::cfsetospeed(&settings, B9600);
    ::tcsetattr(slave, TCSANOW, &settings);
    setNonBlocking(master);
    ptyMaster_ = master;
    ptySlave_ = slave;
    ptyThread_ = std::thread([this] { serve(ptyMaster_, true); });
    return std::string(name);
}

bool Simulator::lineSpeedMatches() const {
    termios settings{};
    if (::tcgetattr(ptySlave_, &settings) != 0) {
        return false;
    }
    return speedToBaud(::cfgetospeed(&settings)) == link_.baudRate;
}

void Simulator::acceptLoop() {
    while (!stopping_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            continue;
        }
        int yes = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        ++connections_;
        std::lock_guard lock(clientsMutex_);
        // Each link of the library connects anew; threads of connections that have ended are
        // collected here so that a long-running simulator does not pile them up.
        for (auto it = clients_.begin(); it != clients_.end();) {
            if (*it->finished) {
                it->thread.join();
                it = clients_.erase(it);
            } else {
                ++it;
            }
        }
        auto finished = std::make_shared<std::atomic<bool>>(false);
        clients_.push_back({std::thread([this, client, finished] {
                                serve(client, false);
                                ::close(client);
                                *finished = true;
                            }),
                            finished});
    }
}

bool Simulator::pause(std::chrono::milliseconds duration) {
    if (duration.count() <= 0) {
        return !stopping_;
    }
    const auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wake{wakeRead_, POLLIN, 0};
        const int ready = ::poll(&wake, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready == 0) {
            return !stopping_;
        }
        if (ready > 0 || errno != EINTR) {
            return false;
        }
    }
}

bool Simulator::sendAll(int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (written < 0 && errno == ENOTSOCK) {
            // The pseudo-terminal is no socket.
            const ssize_t plain = ::write(fd, bytes, count);
            if (plain > 0) {
                bytes += plain;
                count -= static_cast<std::size_t>(plain);
                continue;
            }
            if (errno != EAGAIN) {
                return false;
            }
        } else if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
            continue;
        } else if (errno != EAGAIN && errno != EINTR) {
            return false;
        }
        // Nobody reads the other side: give the bytes up after a while rather than hang.
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, 1000) <= 0 || fds[1].revents != 0) {
            return false;
        }
    }
    return true;
}

bool Simulator::sendReply(int fd, const Reply& reply) {
    std::size_t sent = 0;
    for (std::size_t boundary : reply.splitAt) {
        if (boundary <= sent || boundary >= reply.bytes.size()) {
            continue;
        }
        if (!sendAll(fd, reply.bytes.data() + sent, boundary - sent) || !pause(reply.splitGap)) {
            return false;
        }
        sent = boundary;
    }
    return sent >= reply.bytes.size() ||
           sendAll(fd, reply.bytes.data() + sent, reply.bytes.size() - sent);
}

void Simulator::record(const Request& request) {
    {
        std::lock_guard lock(requestsMutex_);
        requests_.push_back(request);
    }
    requestsChanged_.notify_all();
}

void Simulator::serve(int fd, bool pty) {
    RequestParser parser;
    std::uint8_t buffer[512];
    const int generation = resetGeneration_;
    // Resets are looked for this often while the line is quiet.
    constexpr int kResetCheckMs = 10;
    while (!stopping_) {
        if (!pty && resetGeneration_ != generation) {
            linger abort{1, 0}; // the close that follows sends RST
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            return;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, parser.pending() ? kFrameGapMs : kResetCheckMs);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if (ready == 0) {
            if (parser.pending()) {
                parser.reset();
            }
            continue;
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0) {
            if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            if (pty) {
                // No reader on the other side just now: wait for the library to come back.
                if (!pause(std::chrono::milliseconds(20))) {
                    return;
                }
                continue;
            }
            return; // the peer closed the connection
        }
        const auto received = static_cast<std::size_t>(count);
        if (link_.adapter != AdapterModel::None) {
            // The adapter mirrors the line electrically, whatever its speed.
            if (!sendAll(fd, buffer, received) && !pty) {
                return;
            }
        }
        if (pty && !lineSpeedMatches()) {
            wrongSpeedBytes_ += received;
            parser.reset();
            continue;
        }
        const auto arrival = std::chrono::steady_clock::now();
        for (Request& request : parser.feed(buffer, received)) {
            request.receivedAt = arrival;
            record(request);
            if (link_.adapter == AdapterModel::AdapterOnly) {
                continue;
            }
            Reply reply = device_.handle(request);
            if (!pause(reply.delay)) {
                return;
            }
            if (!reply.strayBefore.empty() &&
                !sendAll(fd, reply.strayBefore.data(), reply.strayBefore.size()) && !pty) {
                return;
            }
            // A pseudo-terminal nobody reads just loses the answer; a socket that cannot take
            // it is gone.
            if (!sendReply(fd, reply) && !pty) {
                return;
            }
            if (!reply.strayAfter.empty()) {
                if (!pause(reply.strayGap)) {
                    return;
                }
                if (!sendAll(fd, reply.strayAfter.data(), reply.strayAfter.size()) && !pty) {
                    return;
                }
            }
            if (reply.dropConnection && !pty) {
                return;
            }
        }
    }
}

std::vector<Request> Simulator::requests() const {
    std::lock_guard lock(requestsMutex_);
    return requests_;
}

void Simulator::clearRequests() {
    std::lock_guard lock(requestsMutex_);
    requests_.clear();
}

bool Simulator::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(requestsMutex_);
    return requestsChanged_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

} // namespace qntlsim
