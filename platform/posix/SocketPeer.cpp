#include "platform/posix/SocketPeer.h"

#include <cerrno>
#include <poll.h>

namespace socketpeer {

bool PeerClosed(int descriptor) {
    if (descriptor < 0)
        return true;
    // POLLRDHUP (Linux) reports the peer's close even while its last bytes are still queued,
    // which POLLIN alone cannot tell from data.
    pollfd closed{descriptor, POLLRDHUP, 0};
    int ready = 0;
    do {
        ready = ::poll(&closed, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return true;
    return (closed.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace socketpeer
