// Cyclic reading of 50 registered parameters over TCP against the device simulator: telegrams per
// second as a ratio to what the link's pauses allow (25 ms before each TCP send, 1 ms after each
// read), and the process's CPU time per telegram.
#include "bench/SimulatedLink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

constexpr double kPausePerReadUs = 25000 + 1000;
constexpr int kParameters = 50;

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_CyclicReadingOverTcp(benchmark::State& state) {
    bench::SimulatedLink link;
    if (link.Error) {
        state.SkipWithError(link.Error);
        return;
    }
    TCommThread& thread = *link.Thread;
    TLinkShared& shared = link.Shared;
    const int16_t numbers[] = {0x1000, 0x1001, 0x1002, 0x1003, 0x2000};
    for (int i = 0; i < kParameters; ++i)
        shared.PrmList.Load()->AddItem(numbers[i % 5], 7, 1, 4, 0);
    link.Library.CopyFlag = 1;

    double telegrams = 0;
    double seconds = 0;
    double cpu = 0;
    for (auto _ : state) {
        const int32_t goodBefore = shared.GoodReads.load();
        const double cpuBefore = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        thread.CommState = csCycle;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        thread.CommState = csReady;
        const auto end = std::chrono::steady_clock::now();
        telegrams += shared.GoodReads.load() - goodBefore;
        seconds += std::chrono::duration<double>(end - start).count();
        cpu += CpuSeconds() - cpuBefore;
    }
    const double allowedPerSecond = 1e6 / kPausePerReadUs;
    state.counters["telegrams_per_s"] = seconds > 0 ? telegrams / seconds : 0;
    state.counters["ratio_to_pauses"] = seconds > 0 ? telegrams / seconds / allowedPerSecond : 0;
    state.counters["cpu_us_per_telegram"] = telegrams > 0 ? cpu / telegrams * 1e6 : 0;
    state.counters["cpu_share_of_core"] = seconds > 0 ? cpu / seconds : 0;
}
BENCHMARK(BM_CyclicReadingOverTcp)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
