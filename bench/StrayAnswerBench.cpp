// What keeping late and unasked answers off the wrong parameter costs the cyclic link: before each
// request the link throws away input that is already waiting, and it takes an answer only when it
// echoes the number asked for. Cyclic reading of 50 parameters against the device simulator, over
// TCP and over a pseudo-terminal, reported as telegrams per second in a ratio to what the link's
// own pauses allow (it should stay at 0.95 or above); and the throwing away alone on a quiet link,
// as a share of the pause that precedes every request anyway.
#include "bench/SimulatedLink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The pauses of one cyclic read. TCP: 25 ms before the send, 1 ms after the read. The serial
// link at 9600 Bd with the least delays (1000 us each): 10 ms before the send, CmdDelay and seven
// character times after it, 1 ms after the read; a pseudo-terminal adds no line time of its own.
constexpr double kTcpPausePerReadUs = 25000 + 1000;
constexpr double kSerialPausePerReadUs = 10000 + 1000 + 7 * 1000 + 1000;
constexpr int kParameters = 50;

void BM_CyclicReadingAgainstThePauses(benchmark::State& state) {
    const bool overPty = state.range(0) != 0;
    bench::SimulatedLink link(overPty);
    if (link.Error) {
        state.SkipWithError(link.Error);
        return;
    }
    const int16_t numbers[] = {0x1000, 0x1001, 0x1002, 0x1003, 0x2000};
    for (int i = 0; i < kParameters; ++i)
        link.Shared.PrmList.Load()->AddItem(numbers[i % 5], 7, 1, 4, 0);
    link.Library.CopyFlag = 1;

    double telegrams = 0;
    double failed = 0;
    double seconds = 0;
    for (auto _ : state) {
        const int32_t goodBefore = link.Shared.GoodReads.load();
        const int32_t failedBefore = link.Shared.FailedReads.load();
        const auto start = Clock::now();
        link.Thread->CommState = csCycle;
        std::this_thread::sleep_for(std::chrono::seconds(3));
        link.Thread->CommState = csReady;
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        telegrams += link.Shared.GoodReads.load() - goodBefore;
        failed += link.Shared.FailedReads.load() - failedBefore;
    }
    const double allowedPerSecond = 1e6 / (overPty ? kSerialPausePerReadUs : kTcpPausePerReadUs);
    state.counters["telegrams_per_s"] = seconds > 0 ? telegrams / seconds : 0;
    state.counters["ratio_to_pauses"] = seconds > 0 ? telegrams / seconds / allowedPerSecond : 0;
    state.counters["failed"] = failed;
    state.counters["stray_inputs"] = link.Thread->StrayInputs();
}
BENCHMARK(BM_CyclicReadingAgainstThePauses)
    ->ArgName("pty")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Throwing away the input of a quiet link, as the link does before every request.
void BM_DiscardInputOnAQuietLink(benchmark::State& state) {
    const bool overPty = state.range(0) != 0;
    bench::SimulatedLink link(overPty);
    if (link.Error) {
        state.SkipWithError(link.Error);
        return;
    }
    TTransport* transport = link.Thread->Transport();
    uint8_t seen[64];
    int64_t discarded = 0;
    const auto start = Clock::now();
    for (auto _ : state)
        discarded += transport->DiscardInput(seen, sizeof seen);
    const double perCallSeconds = std::chrono::duration<double>(Clock::now() - start).count() /
                                  static_cast<double>(state.iterations());
    state.counters["discarded"] = static_cast<double>(discarded);
    // The share of the pause before each request (25 ms TCP, 10 ms serial) that it takes.
    state.counters["share_of_pause"] = perCallSeconds / (overPty ? 0.010 : 0.025);
}
BENCHMARK(BM_DiscardInputOnAQuietLink)->ArgName("pty")->Arg(0)->Arg(1)->UseRealTime();

} // namespace
