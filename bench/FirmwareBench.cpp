// A firmware write over TCP against the device simulator, as a ratio of the time the link's own
// pauses take (25 ms before each send, 20 ms after the start address, 2 ms before each 240-byte
// block, 100 ms before the info block) to the time the whole write took.
#include "bench/SimulatedLink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr double kSendUs = 25000;

using bench::WaitForState;

void BM_FirmwareWriteOverTcp(benchmark::State& state) {
    const auto length = static_cast<int32_t>(state.range(0));
    bench::SimulatedLink link;
    if (link.Error) {
        state.SkipWithError(link.Error);
        return;
    }
    TCommThread& thread = *link.Thread;
    TLinkShared& shared = link.Shared;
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
