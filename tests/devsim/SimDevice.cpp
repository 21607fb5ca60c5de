#include "tests/devsim/SimDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace qntlsim {

namespace {

constexpr std::size_t kValueSize = 256;

Bytes littleEndian(std::uint64_t value, std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

std::uint64_t fromLittleEndian(const Bytes& bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count && i < bytes.size(); ++i) {
        value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

Bytes text(const std::string& value) {
    Bytes bytes(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min<std::size_t>(value.size(), 249)));
    bytes.push_back(0);
    return bytes;
}

std::uint32_t camKey(std::uint16_t number, std::uint16_t index) {
    return static_cast<std::uint32_t>(number) << 16 | index;
}

Reply replyOf(Bytes bytes) {
    Reply reply;
    reply.bytes = std::move(bytes);
    return reply;
}

bool isSigned(SimDataType type) {
    return type == SimDataType::Char || type == SimDataType::Short || type == SimDataType::Long ||
           type == SimDataType::Large;
}

} // namespace

double Generator::valueAt(std::uint64_t k) const {
    switch (kind) {
    case GeneratorKind::Static:
        return 0;
    case GeneratorKind::Ramp: {
        const double step = c > 0 ? c : 1;
        const auto span = b >= a ? static_cast<std::uint64_t>(std::floor((b - a) / step)) + 1 : 1;
        return a + static_cast<double>(k % span) * step;
    }
    case GeneratorKind::Sine: {
        const double period = b > 0 ? b : 100;
        return c + std::round(a * std::sin(2 * M_PI * static_cast<double>(k) / period));
    }
    case GeneratorKind::Toggle:
        return k % 2 == 0 ? a : b;
    case GeneratorKind::Counter:
        return static_cast<double>(k);
    }
    return 0;
}

std::optional<Generator> Generator::parse(const std::string& ruleText) {
    const std::size_t colon = ruleText.find(':');
    const std::string name = ruleText.substr(0, colon);
    std::vector<double> numbers;
    if (colon != std::string::npos) {
        std::stringstream list(ruleText.substr(colon + 1));
        std::string item;
        while (std::getline(list, item, ',')) {
            char* end = nullptr;
            const double number = std::strtod(item.c_str(), &end);
            if (item.empty() || *end != '\0') {
                return std::nullopt;
            }
            numbers.push_back(number);
        }
    }
    auto pick = [&](std::size_t i, double fallback) {
        return i < numbers.size() ? numbers[i] : fallback;
    };
    Generator generator;
    if (name == "static") {
        generator.kind = GeneratorKind::Static;
    } else if (name == "ramp") {
        generator = {GeneratorKind::Ramp, pick(0, 0), pick(1, 1000), pick(2, 1)};
    } else if (name == "sine") {
        generator = {GeneratorKind::Sine, pick(0, 1000), pick(1, 100), pick(2, 0)};
    } else if (name == "toggle") {
        generator = {GeneratorKind::Toggle, pick(0, 0), pick(1, 1), 0};
    } else if (name == "counter") {
        generator.kind = GeneratorKind::Counter;
    } else {
        return std::nullopt;
    }
    return generator;
}

SimDevice::SimDevice(SimTypeFile typeFile, DeviceConfig config, FaultPlan faults)
    : typeFile_(std::move(typeFile)), config_(std::move(config)), faults_(std::move(faults)) {
    for (const SimParameterInfo& info : typeFile_.parameters) {
        Parameter parameter;
        parameter.info = info;
        parameter.value = info.defaultValue;
        parameter.value.resize(kValueSize, 0);
        parameter.saved = parameter.value;
        parameters_.emplace(info.number, std::move(parameter));
    }
    memory_.assign(config_.memorySize, 0xFF);
    diagnosticBlocks_ = config_.diagnosticBlocks >= 0 ? config_.diagnosticBlocks
                        : typeFile_.readDiagMemory    ? 4
                                                      : 0;
    for (int block = 0; block < diagnosticBlocks_; ++block) {
        const std::size_t address = static_cast<std::size_t>(block) * 32;
        if (address + 32 > memory_.size()) {
            diagnosticBlocks_ = block;
            break;
        }
        char record[33] = {};
        std::snprintf(record, sizeof record, "Event %d", block + 1);
        std::copy(record, record + 31, memory_.begin() + static_cast<std::ptrdiff_t>(address));
        memory_[address + 31] = static_cast<std::uint8_t>(block);
    }

    // Until a firmware write brings its own info block, the device block describes the device.
    const auto article = static_cast<std::uint32_t>(config_.articleNumber);
    for (int i = 0; i < 4; ++i) {
        deviceBlock_[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(article >> (24 - 8 * i));
    }
    const char date[] = "14.03.24";
    std::memcpy(deviceBlock_.data() + 4, date, 8);
    deviceBlock_[29] = static_cast<std::uint8_t>(config_.serialNumber >> 8);
    deviceBlock_[30] = static_cast<std::uint8_t>(config_.serialNumber & 0xFF);

    const std::uint64_t firmwareEnd =
        static_cast<std::uint64_t>(config_.firmwareStart) + config_.firmwareLength;
    if (config_.firmwareLength > 0 && firmwareEnd <= memory_.size()) {
        for (std::size_t i = 0; i < config_.firmwareLength; ++i) {
            memory_[config_.firmwareStart + i] = static_cast<std::uint8_t>((i * 7 + 3) % 251);
        }
        describeFirmware(config_.firmwareStart,
                         static_cast<std::uint32_t>(config_.firmwareLength - 1));
    } else {
        describeFirmware(0, 0);
    }
}

void SimDevice::describeFirmware(std::uint32_t start, std::uint32_t size) {
    std::uint32_t sum = 0;
    for (std::uint64_t address = start; address <= std::uint64_t{start} + size; ++address) {
        sum += address < memory_.size() ? memory_[address] : 0xFF;
    }
    const std::uint32_t end = start + size;
    const std::uint16_t words[3] = {static_cast<std::uint16_t>(start),
                                    static_cast<std::uint16_t>(end),
                                    static_cast<std::uint16_t>(sum)};
    for (std::size_t i = 0; i < 3; ++i) {
        deviceBlock_[12 + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
        deviceBlock_[13 + 2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
    }
}

Reply SimDevice::handle(const Request& request) {
    std::lock_guard lock(mutex_);
    if (request.deviceNumber != config_.deviceNumber) {
        return {}; // addressed to another device on the line
    }
    if (std::chrono::steady_clock::now() < silentUntil_) {
        return {};
    }
    Reply reply = answer(request);
    faults_.apply(request, reply);
    return reply;
}

Reply SimDevice::answer(const Request& request) {
    if (request.isProbe()) {
        return replyOf(encodeProbeAnswer(config_.deviceNumber, config_.probeResult));
    }
    if (request.isRead()) {
        if (request.number >= 0x8000) {
            return systemRead(request);
        }
        return request.hasIndex ? readCam(request) : readParameter(request);
    }
    if (request.isWrite()) {
        if (request.number >= 0x8000) {
            return systemWrite(request);
        }
        return request.hasIndex ? writeCam(request) : writeParameter(request);
    }
    return {};
}

Reply SimDevice::ok(const Request& request, const Bytes& value) const {
    return replyOf(encodeAnswer(config_.deviceNumber,
                                request.isRead() ? kReadTelegram : kWriteTelegram, request.number,
                                value));
}

Reply SimDevice::refused(const Request& request) const {
    const std::uint8_t type = request.isRead() ? kReadTelegram : kWriteTelegram;
    return replyOf(encodeAnswer(config_.deviceNumber, type | kTimeOutBit, request.number, {}));
}

Bytes SimDevice::valueBytes(const Parameter& parameter) const {
    const SimParameterInfo& info = parameter.info;
    if (info.type == SimDataType::String) {
        const std::size_t limit = static_cast<std::size_t>(info.length);
        const auto zero =
            std::find(parameter.value.begin(),
                      parameter.value.begin() + static_cast<std::ptrdiff_t>(limit), 0);
        Bytes bytes(parameter.value.begin(), zero);
        if (bytes.size() < limit) {
            bytes.push_back(0);
        }
        return bytes;
    }
    const auto length = static_cast<std::size_t>(wireLength(info.type));
    if (parameter.generator.kind == GeneratorKind::Static) {
        return Bytes(parameter.value.begin(),
                     parameter.value.begin() + static_cast<std::ptrdiff_t>(length));
    }
    const double generated = parameter.generator.valueAt(parameter.reads);
    if (info.type == SimDataType::Float) {
        const auto single = static_cast<float>(generated);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        return littleEndian(bits, 4);
    }
    return littleEndian(static_cast<std::uint64_t>(std::llround(generated)), length);
}

Reply SimDevice::readParameter(const Request& request) {
    auto found = parameters_.find(request.number);
    // Write-only parameters answer too: the read-all of the library reads every registered
    // parameter, whatever its access type.
    if (found == parameters_.end() || request.raw.size() != 7) {
        return refused(request);
    }
    Reply reply = ok(request, valueBytes(found->second));
    ++found->second.reads;
    return reply;
}

Reply SimDevice::writeParameter(const Request& request) {
    auto found = parameters_.find(request.number);
    if (found == parameters_.end() || !found->second.info.writable || request.data.empty() ||
        request.data.size() > kValueSize) {
        return refused(request);
    }
    std::copy(request.data.begin(), request.data.end(), found->second.value.begin());
    return ok(request);
}

bool SimDevice::camIndexValid(std::uint16_t index) const {
    return (index >> 8) < typeFile_.camsPerTrack && (index & 0xFF) < typeFile_.tracks;
}

Reply SimDevice::readCam(const Request& request) {
    if (!camIndexValid(request.index) || !request.data.empty()) {
        return refused(request);
    }
    auto found = cams_.find(camKey(request.number, request.index));
    const std::int32_t value = found == cams_.end() ? 0 : found->second;
    return ok(request, littleEndian(static_cast<std::uint32_t>(value), 4));
}

Reply SimDevice::writeCam(const Request& request) {
    if (!camIndexValid(request.index) || request.data.size() != 4) {
        return refused(request);
    }
    cams_[camKey(request.number, request.index)] =
        static_cast<std::int32_t>(fromLittleEndian(request.data, 4));
    return ok(request);
}

Reply SimDevice::systemRead(const Request& request) {
    switch (request.number) {
    case kDeviceId:
        return ok(request,
                  text(config_.deviceId.empty() ? typeFile_.deviceName : config_.deviceId));
    case kSoftwareVersion:
        return ok(request, text(config_.softwareVersion));
    case kSoftwareDate:
        return ok(request, text(config_.softwareDate));
    case kZqic:
        return ok(request, Bytes(config_.zqic.begin(), config_.zqic.end()));
    case kBuildNumber:
        return ok(request, littleEndian(static_cast<std::uint32_t>(config_.buildNumber), 4));
    case kLoaderReady:
        if (loaderBusyLeft_ > 0) {
            --loaderBusyLeft_;
            return ok(request, text("WAIT"));
        }
        return ok(request, text("START"));
    case kSaveAll: {
        for (auto& [number, parameter] : parameters_) {
            parameter.saved = parameter.value;
        }
        ++saveCount_;
        Reply reply = ok(request, littleEndian(config_.saveResult, 2));
        reply.delay = config_.saveDelay;
        return reply;
    }
    case kArticleNumber:
        return ok(request, littleEndian(static_cast<std::uint32_t>(config_.articleNumber), 4));
    case kSerialNumber:
        return ok(request, littleEndian(config_.serialNumber, 2));
    case kMemoryBlock: {
        // The block goes out last byte first; the library turns it round again.
        Bytes block(32, 0xFF);
        const std::uint64_t base = static_cast<std::uint64_t>(startAddress_) + readCursor_;
        for (std::size_t j = 0; j < 32; ++j) {
            const std::uint64_t address = base + 31 - j;
            if (address < memory_.size()) {
                block[j] = memory_[address];
            }
        }
        readCursor_ += 32;
        return ok(request, block);
    }
    case kDeviceBlock:
        return ok(request, Bytes(deviceBlock_.rbegin(), deviceBlock_.rend()));
    case kDiagnosticLength:
        return ok(request, littleEndian(static_cast<std::uint16_t>(diagnosticBlocks_), 2));
    default:
        return refused(request);
    }
}

Reply SimDevice::systemWrite(const Request& request) {
    const Bytes& data = request.data;
    auto needs = [&](std::size_t count) { return data.size() == count; };
    switch (request.number) {
    case kStartAddress:
        if (!needs(4)) {
            break;
        }
        startAddress_ = static_cast<std::uint32_t>(fromLittleEndian(data, 4));
        writeCursor_ = 0;
        readCursor_ = 0;
        loaderBusyLeft_ = config_.loaderBusyAnswers;
        return ok(request);
    case kFirmwareSize:
        if (!needs(4)) {
            break;
        }
        firmwareSize_ = static_cast<std::uint32_t>(fromLittleEndian(data, 4));
        writeCursor_ = 0;
        return ok(request);
    case kFirmwareData: {
        const std::uint64_t address = static_cast<std::uint64_t>(startAddress_) + writeCursor_;
        if (data.empty() || data.size() > 240 || address + data.size() > memory_.size()) {
            break;
        }
        std::copy(data.begin(), data.end(), memory_.begin() + static_cast<std::ptrdiff_t>(address));
        writeCursor_ += static_cast<std::uint32_t>(data.size());
        // The last block is in: the loader records what it now holds. An info block that follows
        // replaces the record with the program's.
        if (writeCursor_ > firmwareSize_ && writeCursor_ - data.size() <= firmwareSize_) {
            describeFirmware(startAddress_, firmwareSize_);
        }
        return ok(request);
    }
    case kFirmwareInfo:
        if (!needs(32)) {
            break;
        }
        std::copy(data.begin(), data.end(), firmwareInfo_.begin());
        deviceBlock_ = firmwareInfo_;
        return ok(request);
    case kNewArticleNumber:
        if (!needs(4)) {
            break;
        }
        config_.articleNumber = static_cast<std::int32_t>(fromLittleEndian(data, 4));
        return ok(request);
    case kNewSerialNumber:
        if (!needs(2)) {
            break;
        }
        config_.serialNumber = static_cast<std::uint16_t>(fromLittleEndian(data, 2));
        return ok(request);
    case kNewZqic:
        if (!needs(8)) {
            break;
        }
        std::copy(data.begin(), data.end(), config_.zqic.begin());
        return ok(request);
    case kDeviceReset: {
        if (!needs(1)) {
            break;
        }
        Reply reply = ok(request);
        powerOn();
        ++resetCount_;
        const int silence = faults_.resetSilenceMs(request);
        if (silence > 0) {
            silentUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(silence);
        }
        return reply;
    }
    default:
        break;
    }
    return refused(request);
}

void SimDevice::powerOn() {
    for (auto& [number, parameter] : parameters_) {
        parameter.value = parameter.saved;
        parameter.reads = 0;
    }
    writeCursor_ = 0;
    readCursor_ = 0;
    loaderBusyLeft_ = 0;
}

bool SimDevice::setGenerator(std::uint16_t number, const Generator& generator) {
    std::lock_guard lock(mutex_);
    auto found = parameters_.find(number);
    if (found == parameters_.end()) {
        return false;
    }
    found->second.generator = generator;
    found->second.reads = 0;
    return true;
}

bool SimDevice::setValue(std::uint16_t number, const Bytes& value) {
    std::lock_guard lock(mutex_);
    auto found = parameters_.find(number);
    if (found == parameters_.end() || value.size() > kValueSize) {
        return false;
    }
    std::fill(found->second.value.begin(), found->second.value.end(), 0);
    std::copy(value.begin(), value.end(), found->second.value.begin());
    return true;
}

std::optional<Bytes> SimDevice::value(std::uint16_t number) const {
    std::lock_guard lock(mutex_);
    auto found = parameters_.find(number);
    if (found == parameters_.end()) {
        return std::nullopt;
    }
    return valueBytes(found->second);
}

std::optional<std::int64_t> SimDevice::integerValue(std::uint16_t number) const {
    auto bytes = value(number);
    if (!bytes || bytes->empty() || bytes->size() > 8) {
        return std::nullopt;
    }
    const std::size_t count = bytes->size();
    std::uint64_t raw = fromLittleEndian(*bytes, count);
    const SimParameterInfo* info = typeFile_.find(number);
    if (info && isSigned(info->type) && count < 8 && (raw >> (8 * count - 1)) & 1) {
        raw |= ~std::uint64_t{0} << (8 * count);
    }
    return static_cast<std::int64_t>(raw);
}

std::optional<std::int32_t> SimDevice::camValue(std::uint16_t number, std::uint16_t index) const {
    std::lock_guard lock(mutex_);
    if (!camIndexValid(index)) {
        return std::nullopt;
    }
    auto found = cams_.find(camKey(number, index));
    return found == cams_.end() ? 0 : found->second;
}

bool SimDevice::setCamValue(std::uint16_t number, std::uint16_t index, std::int32_t value) {
    std::lock_guard lock(mutex_);
    if (!camIndexValid(index) || !hasCamIndex(number)) {
        return false;
    }
    cams_[camKey(number, index)] = value;
    return true;
}

void SimDevice::writeMemory(std::uint32_t address, const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < bytes.size() && address + i < memory_.size(); ++i) {
        memory_[address + i] = bytes[i];
    }
}

Bytes SimDevice::readMemory(std::uint32_t address, std::size_t count) const {
    std::lock_guard lock(mutex_);
    Bytes bytes;
    for (std::size_t i = 0; i < count && address + i < memory_.size(); ++i) {
        bytes.push_back(memory_[address + i]);
    }
    return bytes;
}

void SimDevice::setDeviceBlock(const std::array<std::uint8_t, 32>& block) {
    std::lock_guard lock(mutex_);
    deviceBlock_ = block;
}

std::array<std::uint8_t, 32> SimDevice::deviceBlock() const {
    std::lock_guard lock(mutex_);
    return deviceBlock_;
}

std::array<std::uint8_t, 32> SimDevice::firmwareInfo() const {
    std::lock_guard lock(mutex_);
    return firmwareInfo_;
}

std::uint32_t SimDevice::startAddress() const {
    std::lock_guard lock(mutex_);
    return startAddress_;
}

std::uint32_t SimDevice::firmwareSize() const {
    std::lock_guard lock(mutex_);
    return firmwareSize_;
}

std::int32_t SimDevice::articleNumber() const {
    std::lock_guard lock(mutex_);
    return config_.articleNumber;
}

std::uint16_t SimDevice::serialNumber() const {
    std::lock_guard lock(mutex_);
    return config_.serialNumber;
}

std::array<std::uint8_t, 8> SimDevice::zqic() const {
    std::lock_guard lock(mutex_);
    return config_.zqic;
}

int SimDevice::diagnosticBlocks() const {
    std::lock_guard lock(mutex_);
    return diagnosticBlocks_;
}

int SimDevice::saveCount() const {
    std::lock_guard lock(mutex_);
    return saveCount_;
}

int SimDevice::resetCount() const {
    std::lock_guard lock(mutex_);
    return resetCount_;
}

void SimDevice::setSaveResult(std::uint16_t result, std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    config_.saveResult = result;
    config_.saveDelay = delay;
}

void SimDevice::setFaults(FaultPlan faults) {
    std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
}

} // namespace qntlsim
