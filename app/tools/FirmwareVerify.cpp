#include "app/tools/FirmwareVerify.h"

#include "platform/CodePage.h"
#include "platform/NumberText.h"

#include <algorithm>

namespace {

const QString kAddressTag = QStringLiteral("FailAdr: ");

// The byte as the Windows code page shows it.
QString ByteCharacter(std::uint8_t byte) {
    const char character = static_cast<char>(byte);
    return DecodeCp1252(QByteArrayView(&character, 1));
}

} // namespace

TVerifyResult CompareFirmware(const TFirmwareImage& image, const TDeviceReadBuffer& read,
                              std::int32_t deviceCheckSum, const TFirmwareLabels& labels) {
    TVerifyResult result;
    // The read's count is a last offset, as the library takes it: offsets 0 to the count arrived.
    const std::span<const std::uint8_t> readBytes = read.ViewBytes();
    const std::uint32_t deviceSum = static_cast<std::uint32_t>(deviceCheckSum) & 0xFFFF;

    const std::uint32_t readSum = ByteSum(readBytes) & 0xFFFF;
    if (readSum == deviceSum) {
        result.Lines << QStringLiteral("DeviceCheckSum ok");
    } else {
        result.Lines << QStringLiteral("Fail DeviceCheckSum !")
                     << QStringLiteral("Read : 0x") + HexText(readSum, 4) +
                            QStringLiteral("  Device : 0x") + HexText(deviceSum, 4);
        result.Failed = true;
    }

    if (labels.CheckSum == deviceCheckSum) {
        result.Lines << QStringLiteral("FirmwareCheckSum ok");
    } else {
        result.Lines << QStringLiteral("Fail FirmwareCheckSum  (0x") + HexText(deviceSum, 4) +
                            QStringLiteral(" -  0x") +
                            HexText(static_cast<std::uint32_t>(labels.CheckSum), 4) + u')';
        result.Failed = true;
    }

    if (static_cast<std::int64_t>(labels.End) ==
        std::int64_t{read.DeviceReadLength()} + image.FirmwareStartAddress) {
        result.Lines << QStringLiteral("Firmware-Length ok");
    } else {
        result.Lines << QStringLiteral("Fail Firmware-Length");
        result.Failed = true;
    }

    if (!image.Loaded()) {
        result.Lines << QStringLiteral("No valid Firmware-File !!");
        result.Failed = true;
        return result;
    }

    const std::span<const std::uint8_t> imageBytes = image.Bytes();
    const std::size_t compared = std::min(readBytes.size(), imageBytes.size());
    const auto countDifference = [&result] {
        result.Failed = true;
        ++result.Differences;
        if (result.Differences == kMaxVerifyDifferenceLines + 1)
            result.Lines << QStringLiteral("More then 1000 different Bytes found !")
                         << QStringLiteral("Verifying stopped !!");
        return result.Differences <= kMaxVerifyDifferenceLines;
    };
    for (std::size_t i = 0; i < compared; ++i) {
        const std::uint8_t device = readBytes[i];
        const std::uint8_t file = imageBytes[i];
        if (device == file || !countDifference())
            continue;
        const auto address =
            static_cast<std::uint32_t>(labels.Start + static_cast<std::int64_t>(i));
        result.Lines << kAddressTag + QStringLiteral("0x") + HexText(address, 4) +
                            QStringLiteral("  D: 0x") + HexText(device, 2) + QStringLiteral("('") +
                            ByteCharacter(device) + QStringLiteral("')  F: 0x") + HexText(file, 2) +
                            QStringLiteral("('") + ByteCharacter(file) + QStringLiteral("')");
    }
    // Read bytes past the image's end have no image byte to match; the length line names them.
    for (std::size_t i = compared; i < readBytes.size(); ++i)
        countDifference();

    if (result.Differences == 0)
        result.Lines << QStringLiteral("All Firmware-Bytes are identical !");
    return result;
}

QString VerifyOutcomeText(const TVerifyResult& result) {
    return result.Failed ? QStringLiteral("Fail Firmware-Verify !!")
                         : QStringLiteral("Firmware Verify ok !");
}

std::optional<std::int32_t> DifferenceLineAddress(const QString& line) {
    const qsizetype at = line.indexOf(kAddressTag + QStringLiteral("0x"));
    if (at < 0)
        return std::nullopt;
    const qsizetype begin = at + kAddressTag.size();
    qsizetype end = begin;
    while (end < line.size() && line[end] != u' ')
        ++end;
    const NumberResult<std::int32_t> address =
        ParseInt32(QStringView(line).mid(begin, end - begin));
    if (!address.ok())
        return std::nullopt;
    return address.Value;
}
