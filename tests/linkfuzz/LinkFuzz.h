// Shared pieces of the link fuzz targets: a telegram link on a scripted line whose incoming bytes
// are the fuzz input, and the plausible answers the replay corpus is grown from.
#pragma once

#include "devlink/CommThread.h"
#include "devlink/TelegramCodec.h"
#include "tests/devlink/FakeLink.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace linkfuzz {

// A finding is a crash: libFuzzer and the replay both stop at once.
inline void Require(bool condition) {
    if (!condition)
        std::abort();
}

// One link of the library on a scripted line, without waits (the clock only counts).
struct ScriptedLink {
    explicit ScriptedLink(uint8_t interfaceCode)
        : Clock(Events), Port(new FakeTransport(Events)),
          Thread(MakeLinkSettings("COM1", interfaceCode, 1000, 1000, 10, 1), Library, Clock,
                 std::unique_ptr<TTransport>(Port)) {
        Thread.SetLog(std::make_shared<TLogFile>());
    }

    LinkEvents Events;
    FakeClock Clock;
    TLibraryState Library;
    FakeTransport* Port; // owned by the thread
    TCommThread Thread;
};

// The interface codes the selector byte picks from: serial, TCP, I2C and USB-HID take different
// paths through the answer reading.
constexpr uint8_t kInterfaceCodes[] = {3, 10, 9, 2, 11};

// Grows a seeded corpus of inputs: a selector byte followed by line bytes that look like answers
// (header, announced length, value, checksum), bent at random, or plain noise.
inline std::vector<std::vector<uint8_t>> SeededCorpus(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::vector<std::vector<uint8_t>> corpus;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> input{static_cast<uint8_t>(random())};
        const int frames = static_cast<int>(random() % 3) + 1;
        for (int f = 0; f < frames; ++f) {
            if (random() % 8 == 0) {
                // An adapter's echo of a request or of the probe.
                uint8_t echo[protocol::kMaxFrame];
                const int length = random() % 2 ? telegram::BuildProbeRequest(1, echo)
                                                : telegram::BuildReadRequest(1, 0x8001, 0, echo);
                input.insert(input.end(), echo, echo + length);
            }
            const int n = random() % 4 == 0 ? static_cast<int>(random() % 256)
                                            : static_cast<int>(random() % 12);
            std::vector<uint8_t> frame{1, 0xFF, static_cast<uint8_t>(random() % 2 ? 0x40 : 0x20),
                                       static_cast<uint8_t>(n)};
            if (random() % 6 == 0)
                frame[2] = static_cast<uint8_t>(random());
            for (int b = 0; b < n; ++b)
                frame.push_back(static_cast<uint8_t>(random()));
            frame.push_back(TelegramChecksum(frame.data(), static_cast<int>(frame.size())));
            switch (random() % 6) {
            case 0:
                frame.back() ^= 0x02; // wrong checksum
                break;
            case 1:
                frame.resize(frame.size() - std::min<size_t>(frame.size(), random() % 8));
                break;
            case 2:
                frame[random() % frame.size()] = static_cast<uint8_t>(random());
                break;
            default:
                break;
            }
            input.insert(input.end(), frame.begin(), frame.end());
        }
        if (random() % 10 == 0) {
            input.resize(1 + random() % 300);
            for (size_t b = 1; b < input.size(); ++b)
                input[b] = static_cast<uint8_t>(random());
        }
        corpus.push_back(std::move(input));
    }
    return corpus;
}

} // namespace linkfuzz
