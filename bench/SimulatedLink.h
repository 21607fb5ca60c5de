// What the link benchmarks share: the library's communication thread on a TCP link to the device
// simulator, identified and ready, and ended when the benchmark is done with it.
#pragma once

#include "bench/SimulatedDevice.h"
#include "devlink/CommThread.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace bench {

// Waits until the thread reaches `wanted`; false on a closed or lost link or after `limit`.
inline bool WaitForState(const TCommThread& thread, int32_t wanted, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const int32_t state = thread.CommState.load();
        if (state == wanted)
            return true;
        if (state == csClosed || state == csLinkLost)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

class SimulatedLink {
public:
    // Starts the simulated encoder and opens the link over TCP, or over a pseudo-terminal at
    // 9600 Bd with the least pacing (`overPty`); `Error` says what went wrong, if anything.
    explicit SimulatedLink(bool overPty = false) {
        std::string address;
        if (overPty) {
            auto typeFile = qntlsim::SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ");
            if (!typeFile) {
                Error = "no type file";
                return;
            }
            Device = std::make_unique<qntlsim::Simulator>(*typeFile);
            address = Device->startPty().value_or("");
            if (address.empty()) {
                Error = "no pseudo-terminal";
                return;
            }
        } else {
            const auto port =
                StartSimulator(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ", Device, Error);
            if (!port)
                return;
            address = "127.0.0.1:" + std::to_string(*port);
        }
        Thread.emplace(MakeLinkSettings(address.c_str(), overPty ? 3 : 10, 0, 0, 10, 1), Library);
        Thread->UseShared(Shared);
        Thread->OpenTransport();
        Thread->Start();
        if (!WaitForState(*Thread, csReady, std::chrono::seconds(15)))
            Error = "not identified";
    }
    ~SimulatedLink() {
        if (!Thread)
            return;
        Thread->Terminate();
        Thread->InterruptTransport();
        Thread->WaitFor();
    }
    SimulatedLink(const SimulatedLink&) = delete;
    SimulatedLink& operator=(const SimulatedLink&) = delete;

    const char* Error = nullptr;
    TLibraryState Library;
    TLinkShared Shared;
    std::unique_ptr<qntlsim::Simulator> Device;
    std::optional<TCommThread> Thread;
};

} // namespace bench
