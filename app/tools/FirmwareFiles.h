// The files of the firmware functions: images ("*.BIN" raw, "*.TAB" behind a 16-byte header),
// security copies of a device's old firmware ("*.sec" in the device directory's "BackUps"
// folder, counted in the device type file) and saved read blocks. The rules are widget-free; the
// firmware window shows their results and asks the user through `TSecurityCopyPrompts`.
#pragma once

#include "app/tools/FirmwareImage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>

struct TTypeFileSettings;

// ---- Names

// The bare name of `name`, whatever folders it names with "/" or "\", without the blanks before
// and after it, cleaned by `MakeValidFileName`: the only form in which an outside name becomes
// part of a path.
QString CleanFileBaseName(const QString& name);
// True when the name ends with "." and the three-letter extension, without regard to case.
bool HasFileExtension(const QString& name, const QString& extension);
// The name an image the remote client sent under `clientName` is kept under: the clean bare name
// when it is an image name ("*.BIN" or "*.TAB" in any case) with a name before the extension that
// is more than dots; nothing for any other name (".bin" and "..bin" included).
std::optional<QString> RemoteImageFileName(const QString& clientName);

// ---- Table files

inline constexpr int kTableHeaderSize = 16;
// The 16-byte header: "StartAdress=", the start address's bits 15..8 and 7..0, 0xA5, 0x5A.
QByteArray TableFileHeader(std::int32_t startAddress);
// The start address of a table file's header; nothing when the file is shorter than the header,
// lacks the marks 0xA5 0x5A in bytes 14 and 15, or does not begin with exactly "StartAdress=".
std::optional<std::int32_t> TableFileStartAddress(const QByteArray& file);

// ---- Loading images

// Loads `FirmFilePath` into the image. With `tableHeader` the file must be a table file, whose
// header sets the start address; with `compareChecksum` the byte sum must equal
// `FirmwareCheckSum` in all 32 bits. Success: load state 0xA5, checksum, last offset and file date
// set. Failure: load state 0 and no image; the other members keep their values.
bool LoadImageFile(TFirmwareImage& image, bool compareChecksum, bool tableHeader);
// Loads `FirmFilePath` as raw bytes at the current start address and takes its checksum.
bool LoadBinFile(TFirmwareImage& image);

// What "Open File" made of the chosen file.
enum class OpenImageResult { Loaded, NoValidFirmwareFile, NoTabFile, NoValidTabFile, TooLong };
// The error box's text of a refused file; empty for `Loaded`.
QString OpenImageErrorText(OpenImageResult result);
// "Open File" with the chosen file: a ".bin" file is a raw image at `binStartAddress` (the start
// label's value), a ".tab" file a table file (`tabStartAddress` stays the start address only when
// it cannot be loaded), anything else is refused. An image whose last offset exceeds
// `tabLengthLimit` is refused and released.
OpenImageResult OpenImageFile(TFirmwareImage& image, const QString& path,
                              std::int32_t binStartAddress, std::int32_t tabStartAddress,
                              std::int32_t tabLengthLimit);
// A new start address typed in: the file is loaded afresh as raw bytes at that address (a table
// file's header then counts as image bytes).
bool ReloadAtStartAddress(TFirmwareImage& image, std::int32_t startAddress);

// The firmware data a device type file names, taken over after its load: unless an image is held
// already, file name, path, start address and checksum are copied and, when the file named all
// three keys, the image is loaded with its checksum compared. Returns the new load state: 0xA5
// with the image loaded, 0 when the image is missing or its sum differs, otherwise the key bits.
std::uint8_t LoadTypeFileImage(TFirmwareImage& image, const TTypeFileSettings& settings);

// ---- Options

// Writes the image's options into the type file at `typeFilePath`: the `FirmwareUpdate` section
// anew (`FirmFile`, `CheckSum` as "0x" and four or more hex digits, `StartAdresse` in decimal) and
// today's date as the `FileInfo` `Date`. False when the file could not be written.
bool WriteFirmwareOptions(const QString& typeFilePath, const QString& fileName,
                          std::int32_t checkSum, std::int32_t startAddress);

// ---- Images received from the remote client

// What became of an image the remote client sent, kept as a file of the device directory.
enum class RemoteImageStore {
    Stored,
    NotAnImageName, // the name is no "*.BIN" or "*.TAB": another kind of file of the program
    NotAPlainFile,  // a link, a folder or another special entry has that name
    NotWritten,     // the file could not be written
};
struct TRemoteImageStoreResult {
    RemoteImageStore Outcome = RemoteImageStore::NotWritten;
    QString Name; // the bare file name: as stored (the existing file's case), or as refused
    QString Path; // the file written or refused
};
// Stores `bytes` under the bare, cleaned form of the client's `clientName` in `folder`, replacing
// an image of that name in any letter case. Only image names are written ("*.BIN", "*.TAB" in any
// case, with a name before the extension): every other file of the folder is read by the program
// as something else (type files, device list, configuration, parameter and backup files, graphs,
// reports, logs, security copies, pictures, manuals, programs) and is never replaced. Nor is an
// entry of that name that is not a plain file, so a link never carries the write elsewhere.
TRemoteImageStoreResult StoreRemoteImage(const QString& folder, const QString& clientName,
                                         std::span<const std::uint8_t> bytes);
// The trace line that tells why an image was not stored; empty for `Stored`.
QString RemoteImageStoreText(const TRemoteImageStoreResult& result);

// ---- Security copies

// Messages of the security copy in the message table.
inline constexpr int kMsgSecurityCopyNotValid = 140;   // error
inline constexpr int kMsgSecurityCopyNumbered = 141;   // information, followed by the path
inline constexpr int kMsgBackupFolderNotCreated = 143; // error, followed by the folder
inline constexpr int kMsgFileNotStored = 144;          // error

// The firmware's own names of a device's copies.
struct TSecurityCopyNaming {
    QString DevicePath;       // the device directory
    QString TypeFileBaseName; // the loaded type file, which counts the copies
    QString FirmFileName;     // the image the copies are named after
    // The serial number the main window shows; nothing while it shows none.
    std::optional<QString> SerialNumber;
    // The image came from the remote client, and `FirmFileName` is the name the client sent: the
    // copies are named after the name the image is stored under in the device directory. A name
    // that is not stored gives way to the image the type file names (`TypeFileFirmFile`), as the
    // restore check box looks for its copies under that name once the type file is loaded again,
    // or, when the type file names none, to the type file's name less its extension.
    bool RemoteImage = false;
    QString TypeFileFirmFile;
};

// The folder of the copies: "BackUps" in the device directory (an existing folder of that name
// in other case is used).
QString SecurityCopyFolder(const QString& devicePath);
// The firmware file's cleaned bare name less its last four characters (a name of up to four
// characters stays whole).
QString SecurityCopyStem(const QString& firmFileName);
// The stem the copies of `naming` are named after: `SecurityCopyStem` of the firmware file, or of
// the stored name of an image the remote client sent (see `TSecurityCopyNaming::RemoteImage`).
QString SecurityCopyStem(const TSecurityCopyNaming& naming);

// The next copy number of the type file in the device directory, written back as its
// `SecurityCopy` `LastFile`: 0 without the section, 1 for an empty value, otherwise the value + 1.
std::int32_t NextSecurityCopyNumber(const QString& devicePath, const QString& typeFileBaseName);

// What storing a copy asks of the firmware window.
class TSecurityCopyPrompts {
public:
    virtual ~TSecurityCopyPrompts() = default;
    // A box with message `number` of the message table followed by `tail`, of the kind the
    // message has (see the constants above).
    virtual void ShowMessage(int number, const QString& tail) = 0;
    // The overwrite question of an existing file: true when the file is to be kept.
    virtual bool KeepExistingFile(const QString& path) = 0;
};

enum class SecurityCopyOutcome { Stored, NotValid, FolderNotCreated, Kept, NotStored };
struct TSecurityCopyResult {
    SecurityCopyOutcome Outcome = SecurityCopyOutcome::NotValid;
    QString Path; // the copy's name, once it was made
};
// Stores the read-back as a security copy when its 16-bit sum equals `deviceCheckSum`: named
// after the serial number when one is shown, else numbered by the type file (and, unless opened by
// the remote client, the number is told).
TSecurityCopyResult WriteSecurityCopy(const TSecurityCopyNaming& naming,
                                      const TDeviceReadBuffer& read, std::int32_t deviceCheckSum,
                                      bool remoteMode, TSecurityCopyPrompts& prompts);

struct TSecurityCopyList {
    // The copy the restore check box loads: this device's own copy when the serial number is
    // shown, else the folder and stem (completed by the choice from `Names`).
    QString SecurityCopyPath;
    QStringList Names; // with no serial number shown: every copy whose name holds stem + "-"
    bool Usable = false;
};
TSecurityCopyList ListSecurityCopies(const TSecurityCopyNaming& naming);

// The security-copy state of the firmware window.
struct TSecurityCopyState {
    QString SecurityCopyPath;
    QString SavedFirmFilePath;
    bool CopyListActive = false;
    bool CopyListShown = false;
};
// Switches the image between the firmware file and the security copy: with `useCopy` the copy is
// loaded in place of the file (whose path is kept), without it the file again.
bool SelectImageSource(TFirmwareImage& image, TSecurityCopyState& state, bool useCopy);

// ---- Saved read blocks

// Writes `count` bytes of the read (at most its own count) to `path`, replacing the file: for a
// ".tab" name behind a table header with `startAddress`, otherwise alone; followed by one byte
// 0x00. False when the file could not be written.
bool SaveReadBlocks(const QString& path, const TDeviceReadBuffer& read, std::int32_t startAddress,
                    std::int32_t count);

extern TSecurityCopyState SecurityCopyState;
