// The telegram codec against a plain byte loop over the same bytes: judging a whole answer should
// cost little more than touching each byte once. Reported as the ratio of the two in one run.
#include "devlink/Protocol.h"
#include "devlink/TelegramCodec.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// A read answer with n value bytes (the longest the device sends has 250).
std::vector<uint8_t> Answer(int valueBytes) {
    std::vector<uint8_t> frame{0x01, 0xFF, 0x40, static_cast<uint8_t>(valueBytes + 2), 0x12, 0x34};
    for (int i = 0; i < valueBytes; ++i)
        frame.push_back(static_cast<uint8_t>(i * 7));
    frame.push_back(TelegramChecksum(frame.data(), static_cast<int>(frame.size())));
    return frame;
}

// Baseline: a plain additive byte loop, the least any checksum has to do.
uint8_t PlainSum(const uint8_t* bytes, int count) {
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum);
}

// What the library does with every answer: check it and copy its value into the data area.
bool Decode(const std::vector<uint8_t>& answer, uint8_t* dataArea) {
    const int count = static_cast<int>(answer.size());
    if (telegram::CheckAnswer(answer.data(), count, 1, true, 0x1234) != telegram::AnswerCheck::Ok)
        return false;
    const int valueBytes = answer[3] - 2;
    std::memcpy(dataArea, answer.data() + 6, static_cast<size_t>(valueBytes));
    dataArea[valueBytes] = 0;
    return true;
}

void BM_DecodeAgainstPlainLoop(benchmark::State& state) {
    const std::vector<uint8_t> answer = Answer(static_cast<int>(state.range(0)));
    const int count = static_cast<int>(answer.size());
    uint8_t dataArea[protocol::kDataAreaSize];
    constexpr int kBatch = 256;
    double oursNs = 0;
    double baselineNs = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            benchmark::DoNotOptimize(Decode(answer, dataArea));
            benchmark::ClobberMemory();
        }
        const auto middle = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            benchmark::DoNotOptimize(PlainSum(answer.data(), count - 1));
            benchmark::ClobberMemory();
        }
        const auto end = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(middle - start).count();
        baselineNs += std::chrono::duration<double, std::nano>(end - middle).count();
    }
    const double calls = static_cast<double>(state.iterations()) * kBatch;
    state.counters["decode_ns"] = oursNs / calls;
    state.counters["plain_loop_ns"] = baselineNs / calls;
    state.counters["ratio"] = baselineNs > 0 ? oursNs / baselineNs : 0;
    state.SetBytesProcessed(static_cast<int64_t>(calls) * count);
}
BENCHMARK(BM_DecodeAgainstPlainLoop)->Arg(2)->Arg(32)->Arg(240)->Arg(250);

void BM_BuildWriteRequest(benchmark::State& state) {
    std::vector<uint8_t> value(static_cast<size_t>(state.range(0)), 0x5A);
    uint8_t request[protocol::kMaxFrame];
    for (auto _ : state) {
        benchmark::DoNotOptimize(telegram::BuildWriteRequest(
            1, 0x8042, 0, value.data(), static_cast<int>(value.size()), request));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildWriteRequest)->Arg(4)->Arg(240);

} // namespace
