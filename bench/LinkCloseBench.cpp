// How long closing a link takes while the link is busy with a long activity, over a
// pseudo-terminal to the device simulator, as a ratio to the half second the caller may wait.
// Each activity would still last seconds: a read of 300 items, the device's save, the firmware
// loader that does not answer, a memory read of 64 KiB.
#include "devlink/CommThread.h"
#include "devlink/LinkSettings.h"
#include "tests/devsim/Simulator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kCloseLimitMs = 500.0;

enum class Activity { ListRead, SaveWait, LoaderWait, MemoryRead };

struct Busy {
    const char* Fault;
    uint16_t Number; // the telegram that shows the activity has begun
};

Busy BusyOf(Activity activity) {
    switch (activity) {
    case Activity::ListRead:
        return {nullptr, 0x1000};
    case Activity::SaveWait:
        return {nullptr, 0x8011};
    case Activity::LoaderWait:
        return {"silence@0x8008", 0x8008};
    case Activity::MemoryRead:
        return {nullptr, 0x8044};
    }
    return {nullptr, 0};
}

bool Eventually(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void BM_CloseABusyLinkOnAPseudoTerminal(benchmark::State& state) {
    const auto activity = static_cast<Activity>(state.range(0));
    auto typeFile = qntlsim::SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ");
    if (!typeFile) {
        state.SkipWithError("fixture type file missing");
        return;
    }
    const Busy busy = BusyOf(activity);
    static const char* const kNames[] = {"list read", "save wait", "firmware loader wait",
                                         "memory read"};
    state.SetLabel(kNames[state.range(0)]);
    std::vector<uint8_t> buffer(0x10000);
    double worstMs = 0;
    double totalMs = 0;
    int64_t closes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        qntlsim::DeviceConfig config;
        config.saveDelay = std::chrono::seconds(60);
        qntlsim::FaultPlan faults;
        if (busy.Fault)
            faults.add(busy.Fault);
        qntlsim::Simulator simulator(*typeFile, config, {}, faults);
        const auto path = simulator.startPty();
        TLibraryState library;
        TLinkShared shared;
        auto link = std::make_unique<TCommThread>(
            MakeLinkSettings(path.value_or("").c_str(), 3, 0, 0, 10, 1), library);
        link->UseShared(shared);
        link->OpenTransport();
        link->Start();
        if (!Eventually([&] { return link->CommState.load() == csReady; })) {
            state.SkipWithError("no link to the simulator");
            return;
        }
        auto list = shared.PrmList.Load();
        for (int i = 0; i < 300; ++i)
            list->AddItem(0x1000, 7, 0, 4, 0);
        const uint8_t one = 1;
        list->AddItem(0x2001, 2, 0, 1, 0);
        list->SetValue(0x2001, &one, 1);
        shared.ReadBuffer = buffer.data();
        shared.ReadBufferSize = static_cast<int64_t>(buffer.size());
        shared.FwSizeValue = static_cast<int32_t>(buffer.size()) - 1;
        shared.FwImage = buffer.data();
        simulator.clearRequests();
        link->CommState = activity == Activity::ListRead     ? csReadList
                          : activity == Activity::SaveWait   ? csWriteList
                          : activity == Activity::LoaderWait ? csFwStart
                                                             : csFwReadStart;
        const bool begun = Eventually([&] {
            for (const qntlsim::Request& request : simulator.requests())
                if (request.number == busy.Number)
                    return true;
            return false;
        });
        if (!begun) {
            state.SkipWithError("the activity did not begin");
            return;
        }
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        link->InterruptTransport();
        link->Terminate();
        link->WaitFor();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();

        state.PauseTiming();
        link.reset();
        worstMs = std::max(worstMs, ms);
        totalMs += ms;
        ++closes;
        state.ResumeTiming();
    }
    state.counters["worst_close_ms"] = worstMs;
    state.counters["mean_close_ms"] = totalMs / static_cast<double>(closes);
    state.counters["ratio_to_limit"] = worstMs / kCloseLimitMs;
}
BENCHMARK(BM_CloseABusyLinkOnAPseudoTerminal)
    ->ArgName("activity")
    ->DenseRange(0, 3)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
