#include "devlink/SerialTransport.h"

#include "devlink/MicroClock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

speed_t SpeedOf(int baud) {
    switch (baud) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

} // namespace

TSerialTransport::TSerialTransport(std::string port) : m_Path(DevicePath(port)) {}

TSerialTransport::~TSerialTransport() {
    Close();
}

std::string TSerialTransport::DevicePath(const std::string& port) {
    if (port.size() > 3 && (port[0] == 'C' || port[0] == 'c') &&
        (port[1] == 'O' || port[1] == 'o') && (port[2] == 'M' || port[2] == 'm')) {
        char* end = nullptr;
        const long number = std::strtol(port.c_str() + 3, &end, 10);
        if (end && *end == '\0' && number >= 1)
            return "/dev/ttyS" + std::to_string(number - 1);
    }
    return port;
}

bool TSerialTransport::Open() {
    if (m_Fd >= 0)
        return true;
    // Only an existing character device is opened: a port text never creates a file, and a
    // named pipe or a disk file never stands in for a port.
    struct stat status {};
    if (m_Path.empty() || ::stat(m_Path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode))
        return false;
    // Without O_NONBLOCK the open would wait for the carrier of a modem line.
    const int fd = ::open(m_Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios settings{};
    if (!isatty(fd) || tcgetattr(fd, &settings) != 0) {
        ::close(fd);
        return false;
    }
    // The port is ours alone while the link lasts.
    ioctl(fd, TIOCEXCL);
    // The port stays non-blocking: every wait on it is a poll that an interruption ends.
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }

    m_SavedSettings = settings;
    m_Working = settings;
    cfmakeraw(&m_Working);
    m_Working.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    m_Working.c_cflag |= CS8 | CLOCAL | CREAD;
    m_Working.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK);
    m_Working.c_cc[VMIN] = 0;
    m_Working.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &m_Working) != 0) {
        ::close(fd);
        ::close(wake[0]);
        ::close(wake[1]);
        return false;
    }
    m_Fd = fd;
    m_WakeRead = wake[0];
    m_WakeWrite = wake[1];
    m_Baud = 0;
    return true;
}

void TSerialTransport::Close() {
    if (m_Fd < 0)
        return;
    tcsetattr(m_Fd, TCSANOW, &m_SavedSettings);
    ioctl(m_Fd, TIOCNXCL);
    ::close(m_Fd);
    m_Fd = -1;
    ::close(m_WakeRead);
    ::close(m_WakeWrite);
    m_WakeRead = m_WakeWrite = -1;
}

void TSerialTransport::Interrupt() {
    if (m_WakeWrite >= 0) {
        const uint8_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(m_WakeWrite, &one, 1);
    }
}

int TSerialTransport::Send(const uint8_t* bytes, int count) {
    if (m_Fd < 0 || count <= 0)
        return 0;
    // Like a blocking write, but a full line that never drains cannot hold the link's thread.
    int written = 0;
    while (written < count) {
        const ssize_t n = ::write(m_Fd, bytes + written, static_cast<size_t>(count - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            break;
        pollfd waitFor[2] = {{m_Fd, POLLOUT, 0}, {m_WakeRead, POLLIN, 0}};
        if (::poll(waitFor, 2, -1) < 0 && errno != EINTR)
            break;
        if (waitFor[1].revents != 0 || (waitFor[0].revents & (POLLERR | POLLHUP | POLLNVAL)))
            break;
    }
    return written;
}

int TSerialTransport::Read(uint8_t* destination, int count, int timeoutMs) {
    if (m_Fd < 0 || count <= 0)
        return 0;
    const int64_t deadline = MicroClock() + static_cast<int64_t>(timeoutMs) * 1000;
    int got = 0;
    while (got < count) {
        int waitMs = -1;
        if (timeoutMs >= 0) {
            const int64_t leftUs = deadline - MicroClock();
            if (leftUs <= 0)
                break;
            waitMs = static_cast<int>((leftUs + 999) / 1000); // never wake before the deadline
        }
        pollfd waitFor[2] = {{m_Fd, POLLIN, 0}, {m_WakeRead, POLLIN, 0}};
        const int ready = ::poll(waitFor, 2, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || waitFor[1].revents != 0)
            break;
        const ssize_t n = ::read(m_Fd, destination + got, static_cast<size_t>(count - got));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            // A hang-up (the other end of a pseudo-terminal went away): nothing more will come.
            if (waitFor[0].revents & (POLLHUP | POLLERR))
                break;
            continue;
        }
        got += static_cast<int>(n);
    }
    return got;
}

int TSerialTransport::DiscardInput(uint8_t* seen, int room) {
    if (m_Fd < 0)
        return 0;
    int discarded = 0;
    uint8_t chunk[256];
    for (;;) {
        // The port is non-blocking: a read ends at once when nothing is waiting.
        const ssize_t n = ::read(m_Fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        discarded = NoteDiscarded(seen, room, discarded, chunk, static_cast<int>(n));
    }
    tcflush(m_Fd, TCIFLUSH);
    return discarded;
}

bool TSerialTransport::SetBaud(int baud) {
    const speed_t speed = SpeedOf(baud);
    if (m_Fd < 0 || speed == B0)
        return false;
    cfsetispeed(&m_Working, speed);
    cfsetospeed(&m_Working, speed);
    if (tcsetattr(m_Fd, TCSANOW, &m_Working) != 0)
        return false;
    m_Baud = baud;
    return true;
}

void TSerialTransport::SetLines(bool rts, bool dtr) {
    if (m_Fd < 0)
        return;
    // A port without modem lines (a pseudo-terminal) refuses these; the link works without them.
    int rtsBit = TIOCM_RTS;
    int dtrBit = TIOCM_DTR;
    ioctl(m_Fd, rts ? TIOCMBIS : TIOCMBIC, &rtsBit);
    ioctl(m_Fd, dtr ? TIOCMBIS : TIOCMBIC, &dtrBit);
}

void TSerialTransport::WaitTransmitterEmpty() {
    if (m_Fd >= 0)
        tcdrain(m_Fd);
}
