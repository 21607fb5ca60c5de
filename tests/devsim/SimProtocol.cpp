#include "tests/devsim/SimProtocol.h"

namespace qntlsim {

std::uint8_t frameChecksum(const std::uint8_t* bytes, std::size_t count) {
    std::uint8_t x = 0xAA;
    for (std::size_t i = 0; i < count; ++i) {
        x = static_cast<std::uint8_t>((x ^ bytes[i]) << 1);
    }
    return x;
}

bool hasCamIndex(std::uint16_t number) {
    return number == kCamStart || number == kCamEnd;
}

namespace {

Bytes encodeRequest(std::uint8_t device, std::uint8_t type, std::uint16_t number,
                    std::uint16_t index, const Bytes& value) {
    Bytes frame{kFrameStart,
                device,
                type,
                0,
                static_cast<std::uint8_t>(number >> 8),
                static_cast<std::uint8_t>(number & 0xFF)};
    if (hasCamIndex(number)) {
        frame.push_back(static_cast<std::uint8_t>(index >> 8));
        frame.push_back(static_cast<std::uint8_t>(index & 0xFF));
    }
    frame.insert(frame.end(), value.begin(), value.end());
    frame[3] = static_cast<std::uint8_t>(frame.size() - 4);
    frame.push_back(frameChecksum(frame));
    return frame;
}

} // namespace

Bytes encodeReadRequest(std::uint8_t device, std::uint16_t number, std::uint16_t index) {
    return encodeRequest(device, kReadTelegram, number, index, {});
}

Bytes encodeWriteRequest(std::uint8_t device, std::uint16_t number, const Bytes& value,
                         std::uint16_t index) {
    return encodeRequest(device, kWriteTelegram, number, index, value);
}

Bytes encodeProbeRequest(std::uint8_t device) {
    Bytes frame{kFrameStart, device, kProbeTelegram, 0x08, 0, 0, 0, 0, 0, 0, 0, 0};
    frame.push_back(frameChecksum(frame));
    return frame;
}

std::optional<Request> decodeRequest(const Bytes& frame) {
    if (frame.size() < 7 || frame[0] != kFrameStart || frame[3] < 2 ||
        frame.size() != static_cast<std::size_t>(frame[3]) + 5 ||
        frameChecksum(frame.data(), frame.size() - 1) != frame.back()) {
        return std::nullopt;
    }
    Request request;
    request.deviceNumber = frame[1];
    request.type = frame[2];
    request.number = static_cast<std::uint16_t>(frame[4] << 8 | frame[5]);
    std::size_t valueStart = 6;
    if (request.type != kProbeTelegram && hasCamIndex(request.number) && frame[3] >= 4) {
        request.hasIndex = true;
        request.index = static_cast<std::uint16_t>(frame[6] << 8 | frame[7]);
        valueStart = 8;
    }
    if (request.type == kProbeTelegram) {
        valueStart = 4;
    }
    request.data.assign(frame.begin() + static_cast<std::ptrdiff_t>(valueStart), frame.end() - 1);
    request.raw = frame;
    return request;
}

Bytes encodeAnswer(std::uint8_t device, std::uint8_t type, std::uint16_t number,
                   const Bytes& value) {
    Bytes frame{device,
                kFrameStart,
                type,
                static_cast<std::uint8_t>(value.size() + 2),
                static_cast<std::uint8_t>(number >> 8),
                static_cast<std::uint8_t>(number & 0xFF)};
    frame.insert(frame.end(), value.begin(), value.end());
    frame.push_back(frameChecksum(frame));
    return frame;
}

Bytes encodeProbeAnswer(std::uint8_t device, std::uint8_t result) {
    return encodeAnswer(device, kProbeTelegram, result, {});
}

void refreshChecksum(Bytes& frame) {
    if (!frame.empty()) {
        frame.back() = frameChecksum(frame.data(), frame.size() - 1);
    }
}

std::vector<Request> RequestParser::feed(const std::uint8_t* bytes, std::size_t count) {
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    std::vector<Request> requests;
    std::size_t start = 0;
    while (start < buffer_.size()) {
        if (buffer_[start] != kFrameStart) {
            ++start;
            ++skipped_;
            continue;
        }
        if (buffer_.size() - start < 4) {
            break;
        }
        const std::size_t length = static_cast<std::size_t>(buffer_[start + 3]) + 5;
        if (buffer_[start + 3] < 2) {
            ++start;
            ++skipped_;
            continue;
        }
        if (buffer_.size() - start < length) {
            break;
        }
        Bytes frame(buffer_.begin() + static_cast<std::ptrdiff_t>(start),
                    buffer_.begin() + static_cast<std::ptrdiff_t>(start + length));
        if (auto request = decodeRequest(frame)) {
            requests.push_back(std::move(*request));
            start += length;
        } else {
            ++start;
            ++skipped_;
        }
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start));
    return requests;
}

} // namespace qntlsim
