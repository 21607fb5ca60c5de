#pragma once

// The simulated encoder: answers each request the way the device does, from the parameters of
// its type file, with system commands, a memory for firmware and diagnostic blocks, value
// generators for cyclic parameters and a fault plan.

#include "tests/devsim/SimFaults.h"
#include "tests/devsim/SimProtocol.h"
#include "tests/devsim/SimTypeFile.h"

#include <array>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace qntlsim {

struct DeviceConfig {
    std::uint8_t deviceNumber = 1;
    std::uint8_t probeResult = 1; // 72: a hash device
    std::string deviceId;         // empty: the type file's device name
    std::string softwareVersion = "V1.00";
    std::string softwareDate = "14.03.2024";
    std::array<std::uint8_t, 8> zqic{'Z', 'Q', '0', '0', '0', '0', '0', '1'};
    std::int32_t buildNumber = 1234;
    std::int32_t articleNumber = 100200;
    std::uint16_t serialNumber = 4711;
    std::uint16_t saveResult = 0;
    std::chrono::milliseconds saveDelay{0};
    int loaderBusyAnswers = 0; // answers "WAIT" this often after a start address before "START"
    std::size_t memorySize = 0x40000;
    // The firmware installed at power-on: this many bytes of a fixed pattern from this address
    // (kept clear of the diagnostic records at address 0). The device block names its range and
    // checksum, as a device's block matches its memory. A range the memory cannot hold installs
    // nothing, and the block names the byte at address 0.
    std::uint32_t firmwareStart = 0x8000;
    std::size_t firmwareLength = 0x400;
    // Event records at memory address 0; -1: four when the type file offers the diagnostic
    // memory, none otherwise.
    int diagnosticBlocks = -1;
};

enum class GeneratorKind { Static, Ramp, Sine, Toggle, Counter };

// Produces the value of a cyclic parameter at its k-th read, so that a test knows what comes.
//   Ramp:    from, from + step, ... up to "to", then from again
//   Sine:    offset + round(amplitude * sin(2 pi k / period))
//   Toggle:  a, b, a, b, ...
//   Counter: k
struct Generator {
    GeneratorKind kind = GeneratorKind::Static;
    double a = 0;
    double b = 0;
    double c = 0;

    double valueAt(std::uint64_t k) const;
    // "ramp:FROM,TO,STEP", "sine:AMPLITUDE,PERIOD[,OFFSET]", "toggle:A,B", "counter", "static".
    static std::optional<Generator> parse(const std::string& text);
};

class SimDevice {
public:
    explicit SimDevice(SimTypeFile typeFile, DeviceConfig config = {},
                       FaultPlan faults = FaultPlan());

    // The answer to one decoded request (empty bytes: no answer). Thread-safe.
    Reply handle(const Request& request);

    // Inspection and set-up for tests; all thread-safe.
    const SimTypeFile& typeFile() const { return typeFile_; }
    std::uint8_t deviceNumber() const { return config_.deviceNumber; }
    bool setGenerator(std::uint16_t number, const Generator& generator);
    bool setValue(std::uint16_t number, const Bytes& value);
    // The value bytes the next read answer would carry.
    std::optional<Bytes> value(std::uint16_t number) const;
    std::optional<std::int64_t> integerValue(std::uint16_t number) const;
    std::optional<std::int32_t> camValue(std::uint16_t number, std::uint16_t index) const;
    bool setCamValue(std::uint16_t number, std::uint16_t index, std::int32_t value);
    void writeMemory(std::uint32_t address, const Bytes& bytes);
    Bytes readMemory(std::uint32_t address, std::size_t count) const;
    void setDeviceBlock(const std::array<std::uint8_t, 32>& block);
    std::array<std::uint8_t, 32> deviceBlock() const;
    std::array<std::uint8_t, 32> firmwareInfo() const;
    std::uint32_t startAddress() const;
    std::uint32_t firmwareSize() const;
    std::int32_t articleNumber() const;
    std::uint16_t serialNumber() const;
    std::array<std::uint8_t, 8> zqic() const;
    int diagnosticBlocks() const;
    int saveCount() const;
    int resetCount() const;
    void setSaveResult(std::uint16_t result, std::chrono::milliseconds delay);
    void setFaults(FaultPlan faults);

private:
    struct Parameter {
        SimParameterInfo info;
        Bytes value; // 256 bytes, what the device holds
        Bytes saved; // what a save has put into the permanent store
        Generator generator;
        std::uint64_t reads = 0;
    };

    Reply answer(const Request& request);
    Reply readParameter(const Request& request);
    Reply writeParameter(const Request& request);
    Reply readCam(const Request& request);
    Reply writeCam(const Request& request);
    Reply systemRead(const Request& request);
    Reply systemWrite(const Request& request);
    Bytes valueBytes(const Parameter& parameter) const;
    Reply ok(const Request& request, const Bytes& value = {}) const;
    Reply refused(const Request& request) const;
    void powerOn();
    // Start, end (last byte) and the 16-bit sum of the memory from start to end into the device
    // block, as the device's loader records the firmware it holds.
    void describeFirmware(std::uint32_t start, std::uint32_t size);
    bool camIndexValid(std::uint16_t index) const;

    mutable std::mutex mutex_;
    SimTypeFile typeFile_;
    DeviceConfig config_;
    FaultPlan faults_;
    std::map<std::uint16_t, Parameter> parameters_;
    std::map<std::uint32_t, std::int32_t> cams_; // number << 16 | index
    Bytes memory_;
    std::uint32_t startAddress_ = 0;
    std::uint32_t firmwareSize_ = 0;
    std::uint32_t writeCursor_ = 0;
    std::uint32_t readCursor_ = 0;
    int loaderBusyLeft_ = 0;
    std::array<std::uint8_t, 32> firmwareInfo_{};
    std::array<std::uint8_t, 32> deviceBlock_{};
    int diagnosticBlocks_ = 0;
    int saveCount_ = 0;
    int resetCount_ = 0;
    std::chrono::steady_clock::time_point silentUntil_{};
};

} // namespace qntlsim
