#include "app/tools/FirmwareImage.h"

#include "app/model/LanguageTable.h"
#include "platform/NumberText.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <numeric>

TFirmwareImage FirmwareImage;
TDeviceReadBuffer DeviceReadBuffer;
TDeviceBlock DeviceBlock;
std::int32_t DeviceCheckSum = 0;

namespace {

// Whole blocks of 32 and of 240 bytes at once, so the padding holds for either link, also when the
// link changes between loading and writing.
constexpr std::int64_t kPaddingUnit = std::lcm(kFirmwareBlockSize, kTcpFirmwareBlockSize);

std::int64_t PaddedSize(std::int64_t length) {
    const std::int64_t blocks =
        (std::max<std::int64_t>(length, 0) + kPaddingUnit - 1) / kPaddingUnit;
    return blocks * kPaddingUnit + kFirmwareSpareBytes;
}

} // namespace

std::uint32_t ByteSum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::uint8_t byte : bytes)
        sum += byte;
    return sum;
}

QString HexLabelText(std::int32_t value) {
    return QStringLiteral("0x") + HexText(static_cast<std::uint32_t>(value), 4);
}

QString FileDateText(const QDateTime& modified) {
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(modified.date(), QLocale::ShortFormat);
    if (modified.time() == QTime(0, 0))
        return date;
    return date + u' ' + modified.time().toString(QStringLiteral("HH:mm:ss"));
}

std::uint8_t* TFirmwareImage::Allocate(std::int64_t length) {
    Length = std::max<std::int64_t>(length, 0);
    std::vector<std::uint8_t> fresh(static_cast<std::size_t>(PaddedSize(Length)), 0);
    Buffer.swap(fresh);
    return Buffer.data();
}

void TFirmwareImage::Assign(std::span<const std::uint8_t> bytes) {
    std::uint8_t* data = Allocate(static_cast<std::int64_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), data);
}

void TFirmwareImage::Release() {
    std::vector<std::uint8_t>().swap(Buffer);
    Length = 0;
}

std::span<const std::uint8_t> TFirmwareImage::Bytes() const {
    if (!Loaded() || Buffer.empty())
        return {};
    return {Buffer.data(), static_cast<std::size_t>(Length)};
}

std::span<std::uint8_t> TFirmwareImage::Bytes() {
    if (!Loaded() || Buffer.empty())
        return {};
    return {Buffer.data(), static_cast<std::size_t>(Length)};
}

std::optional<std::int32_t> DeviceReadCount(std::int32_t start, std::int32_t length) {
    const std::int32_t count = length < 0 ? ~length : length;
    if (start < 0 || count > kMaxDeviceReadLength)
        return std::nullopt;
    const std::int64_t blocks = count / kFirmwareBlockSize + 1;
    if (std::int64_t{start} + kFirmwareBlockSize * blocks - 1 > kDeviceAddressLimit)
        return std::nullopt;
    return count;
}

QString DeviceReadRangeRefusedText(const QString& start, const QString& length) {
    // The language slots of the message table: German, English, Italian, French, Spanish.
    static constexpr std::array<const char*, kTextLanguageCount> kTexts = {
        "Lesebereich außerhalb des Gerätespeichers (0x0000 bis 0xFFFFFF):\nStart %1, Länge %2",
        "Read range outside the device memory (0x0000 to 0xFFFFFF):\nStart %1, Length %2",
        "Area di lettura fuori dalla memoria del dispositivo (da 0x0000 a 0xFFFFFF):\n"
        "Inizio %1, Lunghezza %2",
        "Plage de lecture hors de la mémoire de l'appareil (0x0000 à 0xFFFFFF) :\n"
        "Début %1, Longueur %2",
        "Rango de lectura fuera de la memoria del equipo (0x0000 a 0xFFFFFF):\n"
        "Inicio %1, Longitud %2",
    };
    const int slot = TextSlot();
    // The languages without texts of their own read the English one.
    const char* text = kTexts[static_cast<std::size_t>(slot < 0 ? 1 : slot)];
    return QString::fromUtf8(text).arg(start, length);
}

std::int32_t TDeviceReadBuffer::Allocate(std::int32_t start, std::int32_t length) {
    if (length < 0)
        length = ~length;
    length = std::min(length, kMaxDeviceReadLength);
    Release();
    // The library fills whole 32-byte blocks up to and including offset `length`.
    const std::size_t blocks = static_cast<std::size_t>(length) / kFirmwareBlockSize + 1;
    Buffer.assign(blocks * kFirmwareBlockSize + kFirmwareSpareBytes, 0);
    Start = start;
    Length = length;
    return Length;
}

void TDeviceReadBuffer::Release() {
    std::vector<std::uint8_t>().swap(Buffer);
    Start = 0;
    Length = 0;
}

std::span<const std::uint8_t> TDeviceReadBuffer::Bytes() const {
    if (Buffer.empty())
        return {};
    return {Buffer.data(), static_cast<std::size_t>(Length)};
}

std::span<const std::uint8_t> TDeviceReadBuffer::ViewBytes() const {
    if (Buffer.empty())
        return {};
    return {Buffer.data(), static_cast<std::size_t>(Length) + 1};
}

std::span<std::uint8_t> TDeviceReadBuffer::ViewBytes() {
    if (Buffer.empty())
        return {};
    return {Buffer.data(), static_cast<std::size_t>(Length) + 1};
}

QByteArray TDeviceBlock::DownloadDate() const {
    return QByteArray(reinterpret_cast<const char*>(Buffer.data() + 4), 8);
}

std::uint16_t TDeviceBlock::Word(int offset) const {
    return static_cast<std::uint16_t>((Buffer[static_cast<std::size_t>(offset)] << 8) |
                                      Buffer[static_cast<std::size_t>(offset) + 1]);
}

TDeviceReadRange DeviceBlockReadRange(const TDeviceBlock& block, std::int32_t endLabelValue) {
    const std::int32_t high = endLabelValue > 0xFFFF ? (endLabelValue & 0xF0000) : 0;
    TDeviceReadRange range;
    range.Start = block.StartAddress();
    range.Length = block.EndAddress() + high - range.Start;
    return range;
}
