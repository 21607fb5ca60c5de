// The simulated device that benchmarks start in their own process.
#pragma once

#include "tests/devsim/Simulator.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace bench {

// Starts the simulated device of `typeFile` in this process, listening on a free TCP port; the
// port, or nothing with `error` saying why.
inline std::optional<std::uint16_t> StartSimulator(const char* typeFile,
                                                   std::unique_ptr<qntlsim::Simulator>& device,
                                                   const char*& error) {
    auto loaded = qntlsim::SimTypeFile::load(typeFile);
    if (!loaded) {
        error = "no type file";
        return std::nullopt;
    }
    device = std::make_unique<qntlsim::Simulator>(*loaded);
    const auto port = device->startTcp(0);
    if (!port)
        error = "no TCP port";
    return port;
}

} // namespace bench
