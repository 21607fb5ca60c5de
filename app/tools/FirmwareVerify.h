// The comparison of a firmware read-back with the device's checksum and with the loaded image:
// the result lines of the firmware window's verify list.
#pragma once

#include "app/tools/FirmwareImage.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// Difference lines listed before the verify stops listing them.
inline constexpr int kMaxVerifyDifferenceLines = 1001;

// What the window's labels say of the image: the values `CompareFirmware` checks against.
struct TFirmwareLabels {
    std::int32_t Start = 0;    // start label
    std::int32_t End = 0;      // end label
    std::int32_t CheckSum = 0; // checksum label (16 bits)
};

struct TVerifyResult {
    QStringList Lines;
    bool Failed = false;
    std::int64_t Differences = 0;
};

// Compares the read-back with `deviceCheckSum`, the labels and the image byte by byte. Bytes that
// the read holds beyond the image count as differences; without a loaded image the byte
// comparison is a failure line of its own.
TVerifyResult CompareFirmware(const TFirmwareImage& image, const TDeviceReadBuffer& read,
                              std::int32_t deviceCheckSum, const TFirmwareLabels& labels);

// The box that ends a verify the online timer completed.
QString VerifyOutcomeText(const TVerifyResult& result);

// The device address of a difference line ("FailAdr: 0x" and its hexadecimal digits); nothing for
// any other line.
std::optional<std::int32_t> DifferenceLineAddress(const QString& line);
