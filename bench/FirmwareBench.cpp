// A firmware write over TCP against the device simulator, as a ratio of the time the link's own
// pauses take (25 ms before each send, 20 ms after the start address, 2 ms before each 240-byte
// block, 100 ms before the info block) to the time the whole write took.
#include "devlink/CommThread.h"
#include "tests/devsim/Simulator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr double kSendUs = 25000;

bool WaitForState(const TCommThread& thread, int32_t wanted, std::chrono::seconds limit) {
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

void BM_FirmwareWriteOverTcp(benchmark::State& state) {
    const auto length = static_cast<int32_t>(state.range(0));
    auto typeFile = qntlsim::SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ");
    if (!typeFile) {
        state.SkipWithError("no type file");
        return;
    }
    qntlsim::Simulator simulator(*typeFile);
    const auto port = simulator.startTcp(0);
    if (!port) {
        state.SkipWithError("no TCP port");
        return;
    }
    const std::string address = "127.0.0.1:" + std::to_string(*port);
    TLibraryState library;
    TLinkShared shared;
    TCommThread thread(MakeLinkSettings(address.c_str(), 10, 0, 0, 10, 1), library);
    thread.UseShared(shared);
    thread.OpenTransport();
    thread.Start();
    if (!WaitForState(thread, csReady, std::chrono::seconds(10))) {
        state.SkipWithError("not identified");
        return;
    }
    std::vector<uint8_t> image(static_cast<size_t>(length), 0x5A);
    const int blocks = (length - 1) / 240 + 1;
    // Start address, loader answer, size, the blocks and the info block each wait before sending.
    const double allowedUs = 20000 + (3 + blocks + 1) * kSendUs + blocks * 2000.0 + 100000;
    double seconds = 0;
    for (auto _ : state) {
        shared.FwStartAddress = 0;
        shared.FwSizeValue = length - 1;
        shared.FwChecksum = 0;
        shared.FwImage = image.data();
        shared.FwWithInfo = 1;
        const auto start = std::chrono::steady_clock::now();
        thread.CommState = csFwStart;
        if (!WaitForState(thread, csFwDone, std::chrono::seconds(60))) {
            state.SkipWithError("firmware write failed");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        thread.CommState = csReady;
    }
    thread.Terminate();
    thread.InterruptTransport();
    thread.WaitFor();
    const double runs = static_cast<double>(state.iterations());
    state.counters["blocks"] = blocks;
    state.counters["ratio_to_pauses"] = seconds > 0 ? allowedUs * 1e-6 * runs / seconds : 0;
}
// 16 KiB keeps the run to about two seconds; the ratio does not depend on the image size.
BENCHMARK(BM_FirmwareWriteOverTcp)
    ->Arg(16 * 1024)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
