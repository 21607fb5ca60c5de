// The three pieces of data the firmware functions share: the image to write into the device, the
// bytes of the last device read and the device's own 32-byte descriptor of its installed firmware.
// One instance of each lives from start to exit; the library reads and fills their buffers while
// a transfer runs, so nothing here may be reallocated until the link reports the transfer done.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Firmware blocks per telegram: 240 bytes on TCP links, 32 on every other link.
inline constexpr int kFirmwareBlockSize = 32;
inline constexpr int kTcpFirmwareBlockSize = 240;
// Bytes kept behind an image or a read beyond its whole blocks.
inline constexpr int kFirmwareSpareBytes = 100;
// A device read asks for at most this many bytes.
inline constexpr std::int32_t kMaxDeviceReadLength = 16 * 1024 * 1024;
// Device memory addresses have 24 bits: the highest address a read may reach.
inline constexpr std::int32_t kDeviceAddressLimit = 0xFFFFFF;

// `FirmwareLoadState`: while no image is held, the bits of the firmware keys a type file gave;
// `kFirmwareImageValid` while `FirmwareBuffer` holds a valid image.
inline constexpr std::uint8_t kFirmFileKeyGiven = 1;
inline constexpr std::uint8_t kStartAddressKeyGiven = 4;
inline constexpr std::uint8_t kCheckSumKeyGiven = 8;
inline constexpr std::uint8_t kAllFirmwareKeysGiven =
    kFirmFileKeyGiven | kStartAddressKeyGiven | kCheckSumKeyGiven;
inline constexpr std::uint8_t kFirmwareImageValid = 0xA5;

// The 32-bit sum of the bytes, each taken unsigned; comparisons with a device use its low 16 bits.
std::uint32_t ByteSum(std::span<const std::uint8_t> bytes);

// "0x" and at least four upper-case hexadecimal digits of the value's 32 bits: the start, end and
// checksum labels of the firmware window.
QString HexLabelText(std::int32_t value);

// A file's modification time as the firmware window shows it: the date alone at midnight.
QString FileDateText(const QDateTime& modified);

class TFirmwareImage {
public:
    QString FirmFilePath; // full path of the image file; "Remote!" for a received image
    QString FirmFileName; // as the type file or the remote client named it
    QString FirmFileDate;
    std::int32_t FirmwareStartAddress = 0;
    std::int32_t FirmwareCheckSum = 0;
    std::int32_t FirmwareLastOffset = 0; // image length - 1
    std::uint8_t FirmwareLoadState = 0;
    bool ImageIsBin = false; // the file's extension is ".bin"

    bool Loaded() const { return FirmwareLoadState == kFirmwareImageValid; }
    // Holds `length` bytes, zero-filled, in whole blocks of every link's block size plus spare, so
    // that a transfer's last block never reaches past the buffer; returns the first byte.
    std::uint8_t* Allocate(std::int64_t length);
    // Replaces the buffer by a copy of `bytes` in the same padded form.
    void Assign(std::span<const std::uint8_t> bytes);
    void Release();
    // The buffer handed to the library; null while none is allocated.
    const std::uint8_t* FirmwareBuffer() const { return Buffer.empty() ? nullptr : Buffer.data(); }
    std::uint8_t* FirmwareBuffer() { return Buffer.empty() ? nullptr : Buffer.data(); }
    // The image's own bytes (offsets 0 to `FirmwareLastOffset`); empty while none is loaded.
    std::span<const std::uint8_t> Bytes() const;
    std::span<std::uint8_t> Bytes();
    // Size of the allocation (image, padding to whole blocks and spare).
    std::size_t Capacity() const { return Buffer.size(); }

private:
    std::vector<std::uint8_t> Buffer;
    std::int64_t Length = 0;
};

// Bytes read back from the device memory, kept with the start address and count they were read
// for: the hex view, the saved blocks, the verify and the remote transfer use this count, never a
// value set elsewhere in the meantime.
class TDeviceReadBuffer {
public:
    // Releases the previous read and allocates for the next one: `length` bytes (a negative count
    // is taken as its one's complement, as the read field always has been, and the count is capped
    // at `kMaxDeviceReadLength`), zero-filled, with room for the library's whole 32-byte blocks.
    // Returns the count kept.
    std::int32_t Allocate(std::int32_t start, std::int32_t length);
    void Release();

    std::int32_t DeviceReadStart() const { return Start; }
    std::int32_t DeviceReadLength() const { return Length; }
    // The buffer handed to the library; null before the first read.
    std::uint8_t* Data() { return Buffer.empty() ? nullptr : Buffer.data(); }
    const std::uint8_t* Data() const { return Buffer.empty() ? nullptr : Buffer.data(); }
    // The `DeviceReadLength` bytes of the read.
    std::span<const std::uint8_t> Bytes() const;
    // What a view may show: the count and the byte after it (offsets 0 to `DeviceReadLength`).
    std::span<const std::uint8_t> ViewBytes() const;
    std::span<std::uint8_t> ViewBytes();

private:
    std::vector<std::uint8_t> Buffer;
    std::int32_t Start = 0;
    std::int32_t Length = 0;
};

// The count a read of `length` from `start` asks for (a negative length taken as its one's
// complement, as the read field always has been); nothing when the range leaves the device's
// address space or the count exceeds `kMaxDeviceReadLength`. The library reads whole 32-byte
// blocks, count / 32 + 1 of them, so the last address it asks the device for is
// start + 32 x (count / 32 + 1) - 1; a start below 0 or that address above `kDeviceAddressLimit`
// is outside. Checked before anything is allocated for the read.
std::optional<std::int32_t> DeviceReadCount(std::int32_t start, std::int32_t length);
// The refusal of such a range in the current language, naming the range as typed.
QString DeviceReadRangeRefusedText(const QString& start, const QString& length);

// The descriptor `DLLDeviceBlockRead` copies from the device, in a zero-filled buffer of 40
// bytes. Multi-byte values are big-endian.
class TDeviceBlock {
public:
    static constexpr int kSize = 32;
    static constexpr int kBufferSize = 40;

    std::uint8_t* Data() { return Buffer.data(); }
    const std::uint8_t* Data() const { return Buffer.data(); }
    // Offsets 0 to 32, as the hex view shows the block.
    std::span<const std::uint8_t> ViewBytes() const { return {Buffer.data(), kSize + 1}; }
    std::span<std::uint8_t> ViewBytes() { return {Buffer.data(), kSize + 1}; }

    QByteArray DownloadDate() const; // 8 ASCII characters
    std::uint16_t StartAddress() const { return Word(12); }
    std::uint16_t EndAddress() const { return Word(14); } // last byte, low 16 bits
    std::uint16_t CheckSum() const { return Word(16); }

private:
    std::uint16_t Word(int offset) const;
    std::array<std::uint8_t, kBufferSize> Buffer{};
};

// The range of the installed firmware that a security copy or a verify reads: start and count
// from the device block. The block keeps 16 bits of the end address only; bits 16 to 19 come from
// the end of the loaded image (`endLabelValue`) when that lies above 0xFFFF. The count is end -
// start, the same as an image's `FirmwareLastOffset`.
struct TDeviceReadRange {
    std::int32_t Start = 0;
    std::int32_t Length = 0;
};
TDeviceReadRange DeviceBlockReadRange(const TDeviceBlock& block, std::int32_t endLabelValue);

// The firmware data of the program.
extern TFirmwareImage FirmwareImage;
extern TDeviceReadBuffer DeviceReadBuffer;
extern TDeviceBlock DeviceBlock;
// The checksum the read-back is compared with: the device block's, or the loaded image's when the
// read-back is verified against the file.
extern std::int32_t DeviceCheckSum;
