// Telegrams per second over TCP loopback against the device simulator, as a ratio to what the
// link's own pauses allow: every TCP request waits 25 ms before it goes out, so no link can do
// better than 40 telegrams a second. Also reported: the CPU time the link spends per telegram and
// its share of one core (the waits sleep before they spin, so the link should hardly load it).
#include "devlink/CommThread.h"
#include "devlink/LinkSettings.h"
#include "tests/devsim/Simulator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr double kTcpPreSendMs = 25.0;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_LinkTelegramsOverTcp(benchmark::State& state) {
    auto typeFile = qntlsim::SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ");
    if (!typeFile) {
        state.SkipWithError("fixture type file missing");
        return;
    }
    qntlsim::Simulator simulator(*typeFile);
    simulator.device().setGenerator(0x1000, *qntlsim::Generator::parse("ramp:0,4095,16"));
    const auto port = simulator.startTcp(0);
    if (!port) {
        state.SkipWithError("simulator could not listen");
        return;
    }
    const std::string address = "127.0.0.1:" + std::to_string(*port);
    TLibraryState library;
    TCommThread link(MakeLinkSettings(address.c_str(), 10, 0, 0, 10, 1), library);
    link.SetLog(std::make_shared<TLogFile>());
    link.OpenTransport();
    if (link.CommState.load() != csIdentify) {
        state.SkipWithError("no TCP link to the simulator");
        return;
    }

    using Clock = std::chrono::steady_clock;
    int64_t telegrams = 0;
    int64_t failed = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuSeconds();
        failed += link.ReadTelegram(0x1000, 0) ? 0 : 1;
        cpuSeconds += ThreadCpuSeconds() - cpuStart;
        wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++telegrams;
    }
    const double achieved = telegrams / wallSeconds;
    const double allowed = 1000.0 / kTcpPreSendMs;
    state.counters["telegrams_per_s"] = achieved;
    state.counters["allowed_per_s"] = allowed;
    state.counters["ratio"] = achieved / allowed;
    state.counters["cpu_us_per_telegram"] = cpuSeconds / static_cast<double>(telegrams) * 1e6;
    state.counters["cpu_share_of_core"] = cpuSeconds / wallSeconds;
    state.counters["failed"] = static_cast<double>(failed);
}
// About three seconds: 120 telegrams at no more than 40 a second.
BENCHMARK(BM_LinkTelegramsOverTcp)->Iterations(120)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
