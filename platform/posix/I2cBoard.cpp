#include "platform/posix/I2cBoard.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace i2cboard {

namespace {

constexpr uint32_t kBoardHandle = 1;

struct BoardState {
    std::mutex Lock;
    std::string BusPath;
    int Fd = -1;
    bool Initialized = false;
    int Slave = -1; // 7-bit address the bus device is set to
};

BoardState& State() {
    static BoardState state;
    return state;
}

bool SelectSlave(BoardState& state, uint8_t addressByte) {
    const int slave = addressByte >> 1;
    if (state.Slave == slave)
        return true;
    if (ioctl(state.Fd, I2C_SLAVE, slave) != 0)
        return false;
    state.Slave = slave;
    return true;
}

bool ValidBus(const BoardState& state, uint32_t handle, uint32_t bus) {
    return handle == kBoardHandle && bus == 0 && state.Fd >= 0;
}

} // namespace

bool Initialize() {
    BoardState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    const char* path = std::getenv(kBusVariable);
    state.Initialized = path && *path;
    state.BusPath = state.Initialized ? path : "";
    return state.Initialized;
}

bool Install(int /*mode*/) {
    return true;
}

bool OpenBoardByName(const char* /*name*/, uint32_t* handle) {
    BoardState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    *handle = 0;
    if (!state.Initialized)
        return false;
    if (state.Fd < 0) {
        state.Fd = ::open(state.BusPath.c_str(), O_RDWR | O_CLOEXEC);
        state.Slave = -1;
        if (state.Fd < 0)
            return false;
    }
    *handle = kBoardHandle;
    return true;
}

uint32_t BusCount(uint32_t handle) {
    BoardState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    return handle == kBoardHandle && state.Fd >= 0 ? 1 : 0;
}

bool BusAvailable(uint32_t handle, uint32_t bus) {
    BoardState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    return ValidBus(state, handle, bus);
}

uint32_t BusType(uint32_t handle, uint32_t bus) {
    BoardState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    return ValidBus(state, handle, bus) ? kPrimaryBus : 0;
}

bool Read(uint32_t handle, uint32_t bus, uint8_t addressByte, uint8_t* data, uint32_t count) {
    BoardState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    if (!ValidBus(state, handle, bus) || !SelectSlave(state, addressByte))
        return false;
    ssize_t got;
    do {
        got = ::read(state.Fd, data, count);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(count);
}

bool Write(uint32_t handle, uint32_t bus, uint8_t addressByte, const uint8_t* data,
           uint32_t count) {
    BoardState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    if (!ValidBus(state, handle, bus) || !SelectSlave(state, addressByte))
        return false;
    ssize_t written;
    do {
        written = ::write(state.Fd, data, count);
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(count);
}

void Shutdown() {
    BoardState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    if (state.Fd >= 0)
        ::close(state.Fd);
    state.Fd = -1;
    state.Slave = -1;
    state.Initialized = false;
}

} // namespace i2cboard
