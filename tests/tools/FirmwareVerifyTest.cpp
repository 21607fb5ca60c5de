#include "app/tools/FirmwareVerify.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An image of `length` bytes at `start` and a read-back of the range the device block gives for
// it: the count end - start, the library's last offset, so the bytes at offsets 0 to the count.
struct VerifyCase {
    VerifyCase(std::int32_t start, std::size_t length) {
        std::vector<std::uint8_t> bytes(length);
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<std::uint8_t>('A' + i % 26);
        Image.Assign(bytes);
        Image.FirmwareStartAddress = start;
        Image.FirmwareLastOffset = static_cast<std::int32_t>(length) - 1;
        Image.FirmwareCheckSum = static_cast<std::int32_t>(ByteSum(bytes));
        Image.FirmwareLoadState = kFirmwareImageValid;
        Labels.Start = start;
        Labels.End = start + Image.FirmwareLastOffset;
        Labels.CheckSum = Image.FirmwareCheckSum & 0xFFFF;
        ReadBack(Image.FirmwareLastOffset);
        DeviceCheckSum = Labels.CheckSum;
    }
    void ReadBack(std::int32_t length) {
        Read.Allocate(Labels.Start, length);
        const auto image = Image.Bytes();
        for (std::int32_t i = 0; i <= length && i < static_cast<std::int32_t>(image.size()); ++i)
            Read.Data()[i] = image[static_cast<std::size_t>(i)];
    }
    TVerifyResult Compare() const { return CompareFirmware(Image, Read, DeviceCheckSum, Labels); }

    TFirmwareImage Image;
    TDeviceReadBuffer Read;
    TFirmwareLabels Labels;
    std::int32_t DeviceCheckSum = 0;
};

} // namespace

TEST(FirmwareVerify, EqualFirmwarePassesEveryCheck) {
    const VerifyCase verify(0x1000, 0x400);
    const TVerifyResult result = verify.Compare();
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Lines,
              (QStringList{"DeviceCheckSum ok", "FirmwareCheckSum ok", "Firmware-Length ok",
                           "All Firmware-Bytes are identical !"}));
    EXPECT_EQ(VerifyOutcomeText(result), QStringLiteral("Firmware Verify ok !"));
}

TEST(FirmwareVerify, DifferencesAreListedWithImageAddressesUpTo1001) {
    for (const int differences : {1, 1001, 1002, 1500}) {
        SCOPED_TRACE(differences);
        VerifyCase verify(0x1FFF0, 0x1000);
        verify.Read.Allocate(0x5000, verify.Image.FirmwareLastOffset); // another read start
        for (std::int32_t i = 0; i <= verify.Image.FirmwareLastOffset; ++i)
            verify.Read.Data()[i] = verify.Image.Bytes()[static_cast<std::size_t>(i)];
        for (int i = 0; i < differences; ++i)
            verify.Read.Data()[i] = '0';
        verify.DeviceCheckSum =
            static_cast<std::int32_t>(ByteSum(verify.Read.ViewBytes()) & 0xFFFF);
        verify.Labels.CheckSum = verify.DeviceCheckSum;

        const TVerifyResult result = verify.Compare();
        EXPECT_TRUE(result.Failed);
        EXPECT_EQ(result.Differences, differences);
        const QStringList lines = result.Lines.mid(3);
        const int listed = std::min(differences, kMaxVerifyDifferenceLines);
        ASSERT_EQ(lines.size(), listed + (differences > kMaxVerifyDifferenceLines ? 2 : 0));
        EXPECT_EQ(lines[0], QStringLiteral("FailAdr: 0x1FFF0  D: 0x30('0')  F: 0x41('A')"));
        if (listed > 16) {
            EXPECT_TRUE(lines[16].startsWith(QStringLiteral("FailAdr: 0x20000  D: 0x30")));
        }
        if (differences > kMaxVerifyDifferenceLines) {
            EXPECT_EQ(lines[listed], QStringLiteral("More then 1000 different Bytes found !"));
            EXPECT_EQ(lines[listed + 1], QStringLiteral("Verifying stopped !!"));
        }
        EXPECT_FALSE(result.Lines.contains(QStringLiteral("All Firmware-Bytes are identical !")));
        EXPECT_EQ(VerifyOutcomeText(result), QStringLiteral("Fail Firmware-Verify !!"));
    }
}

TEST(FirmwareVerify, ChecksumLinesNameTheDeviceFirst) {
    VerifyCase verify(0x1000, 0x100);
    verify.DeviceCheckSum = 0xBEEF;
    const TVerifyResult result = verify.Compare();
    const QString file =
        QStringLiteral("%1").arg(verify.Labels.CheckSum, 4, 16, QChar(u'0')).toUpper();
    EXPECT_EQ(result.Lines.mid(0, 3),
              (QStringList{"Fail DeviceCheckSum !", "Read : 0x" + file + "  Device : 0xBEEF",
                           "Fail FirmwareCheckSum  (0xBEEF -  0x" + file + ")"}));
    EXPECT_TRUE(result.Failed);
}

TEST(FirmwareVerify, TheFirmwaresLastByteIsReadAndCompared) {
    VerifyCase verify(0x1000, 0x40);
    ASSERT_NE(verify.Image.Bytes().back(), 0);
    EXPECT_FALSE(verify.Compare().Failed);
    verify.Read.Data()[0x3F] ^= 0xFF;
    const TVerifyResult result = verify.Compare();
    EXPECT_EQ(result.Differences, 1);
    EXPECT_EQ(result.Lines[0], QStringLiteral("Fail DeviceCheckSum !"));
}

TEST(FirmwareVerify, ReadBeyondTheImageCountsTheRestAsDifferences) {
    VerifyCase verify(0x1000, 0x40);
    verify.ReadBack(0x80); // the image has 0x40 bytes; the read 0x80
    const TVerifyResult result = verify.Compare();
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(result.Differences, 0x80 + 1 - 0x40);
    EXPECT_TRUE(result.Lines.contains(QStringLiteral("Fail Firmware-Length")));
    EXPECT_FALSE(result.Lines.contains(QStringLiteral("All Firmware-Bytes are identical !")));
}

TEST(FirmwareVerify, ShorterReadComparesItsOwnBytes) {
    VerifyCase verify(0x1000, 0x40);
    verify.ReadBack(0x10);
    const TVerifyResult result = verify.Compare();
    EXPECT_EQ(result.Differences, 0);
    EXPECT_TRUE(result.Lines.contains(QStringLiteral("Fail Firmware-Length")));
}

TEST(FirmwareVerify, WithoutImageTheComparisonFails) {
    VerifyCase verify(0x1000, 0x40);
    verify.Image.Release();
    verify.Image.FirmwareLoadState = 0;
    const TVerifyResult result = verify.Compare();
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(result.Lines.last(), QStringLiteral("No valid Firmware-File !!"));
    EXPECT_EQ(result.Differences, 0);
    EXPECT_FALSE(result.Lines.contains(QStringLiteral("All Firmware-Bytes are identical !")));
}

TEST(FirmwareVerify, DifferenceLineGivesItsWholeAddress) {
    const struct {
        const char* Line;
        std::optional<std::int32_t> Address;
    } cases[] = {
        {"FailAdr: 0x1000  D: 0x30('0')  F: 0x41('A')", 0x1000},
        {"FailAdr: 0x12345  D: 0x30('0')  F: 0x41('A')", 0x12345},
        {"FailAdr: 0x0123", 0x123},
        {"DeviceCheckSum ok", std::nullopt},
        {"Read : 0x1234  Device : 0x1235", std::nullopt},
        {"FailAdr: 0x  D:", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DifferenceLineAddress(QString::fromLatin1(c.Line)), c.Address) << c.Line;
}
