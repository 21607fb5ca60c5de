#include "app/tools/FirmwareFiles.h"

#include "app/model/TypeFileReader.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

TSecurityCopyState SecurityCopyState;

namespace {

constexpr char kTableTag[] = "StartAdress=";
constexpr int kTableTagSize = 12;
constexpr std::uint8_t kTableMark1 = 0xA5;
constexpr std::uint8_t kTableMark2 = 0x5A;

// No firmware image comes near this; far larger files would overflow the image's 32-bit offsets
// once padded and placed at their start address.
constexpr qint64 kMaxImageFileSize = std::numeric_limits<std::int32_t>::max() / 2;

std::span<const std::uint8_t> AsBytes(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

void Refuse(TFirmwareImage& image) {
    image.FirmwareLoadState = 0;
    image.Release();
}

std::optional<QByteArray> ReadWholeFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxImageFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// The load proper: `withDate` also takes the file's date, which the raw reload leaves alone.
bool LoadImage(TFirmwareImage& image, bool compareChecksum, bool tableHeader, bool withDate) {
    if (image.Loaded())
        image.Release();
    std::optional<QByteArray> file = ReadWholeFile(image.FirmFilePath);
    if (!file) {
        Refuse(image);
        return false;
    }
    std::int32_t start = image.FirmwareStartAddress;
    if (tableHeader) {
        const std::optional<std::int32_t> headerStart = TableFileStartAddress(*file);
        if (!headerStart) {
            Refuse(image);
            return false;
        }
        start = *headerStart;
        file->remove(0, kTableHeaderSize);
    }
    const std::uint32_t sum = ByteSum(AsBytes(*file));
    if (compareChecksum && sum != static_cast<std::uint32_t>(image.FirmwareCheckSum)) {
        Refuse(image);
        return false;
    }
    image.Assign(AsBytes(*file));
    image.FirmwareStartAddress = start;
    image.FirmwareCheckSum = static_cast<std::int32_t>(sum);
    image.FirmwareLoadState = kFirmwareImageValid;
    image.FirmwareLastOffset = static_cast<std::int32_t>(file->size()) - 1;
    if (withDate)
        image.FirmFileDate = FileDateText(QFileInfo(image.FirmFilePath).lastModified());
    return true;
}

} // namespace

// ---- Names

QString CleanFileBaseName(const QString& name) {
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return MakeValidFileName(name.mid(cut + 1).trimmed());
}

bool HasFileExtension(const QString& name, const QString& extension) {
    return name.endsWith(u'.' + extension, Qt::CaseInsensitive);
}

std::optional<QString> RemoteImageFileName(const QString& clientName) {
    const QString name = CleanFileBaseName(clientName);
    if (!HasFileExtension(name, QStringLiteral("bin")) &&
        !HasFileExtension(name, QStringLiteral("tab")))
        return std::nullopt;
    // A name of dots alone before the extension would be a hidden file, or none at all.
    const QStringView stem = QStringView(name).chopped(4);
    if (std::all_of(stem.begin(), stem.end(), [](QChar ch) { return ch == u'.' || ch == u' '; }))
        return std::nullopt;
    return name;
}

// ---- Table files

QByteArray TableFileHeader(std::int32_t startAddress) {
    QByteArray header(kTableTag, kTableTagSize);
    header.append(static_cast<char>((startAddress >> 8) & 0xFF));
    header.append(static_cast<char>(startAddress & 0xFF));
    header.append(static_cast<char>(kTableMark1));
    header.append(static_cast<char>(kTableMark2));
    return header;
}

std::optional<std::int32_t> TableFileStartAddress(const QByteArray& file) {
    if (file.size() < kTableHeaderSize)
        return std::nullopt;
    const auto byte = [&file](int offset) { return static_cast<std::uint8_t>(file[offset]); };
    if (byte(14) != kTableMark1 || byte(15) != kTableMark2)
        return std::nullopt;
    if (file.left(kTableTagSize) != QByteArray(kTableTag, kTableTagSize))
        return std::nullopt;
    return byte(12) * 256 + byte(13);
}

// ---- Loading images

bool LoadImageFile(TFirmwareImage& image, bool compareChecksum, bool tableHeader) {
    return LoadImage(image, compareChecksum, tableHeader, true);
}

bool LoadBinFile(TFirmwareImage& image) {
    return LoadImage(image, false, false, false);
}

QString OpenImageErrorText(OpenImageResult result) {
    switch (result) {
    case OpenImageResult::Loaded:
        return {};
    case OpenImageResult::NoValidFirmwareFile:
        return QStringLiteral("No valid Firmware-File !!");
    case OpenImageResult::NoTabFile:
        return QStringLiteral("File is no TabFile !!");
    case OpenImageResult::NoValidTabFile:
        return QStringLiteral("No valid TabFile !!");
    case OpenImageResult::TooLong:
        return QStringLiteral("File is too long !!");
    }
    return {};
}

OpenImageResult OpenImageFile(TFirmwareImage& image, const QString& path,
                              std::int32_t binStartAddress, std::int32_t tabStartAddress,
                              std::int32_t tabLengthLimit) {
    image.FirmFilePath = path;
    image.FirmFileDate = FileDateText(QFileInfo(path).lastModified());
    image.ImageIsBin = false;
    if (HasFileExtension(path, QStringLiteral("bin"))) {
        image.ImageIsBin = true;
        image.FirmwareStartAddress = binStartAddress;
        if (!LoadBinFile(image))
            return OpenImageResult::NoValidFirmwareFile;
    } else {
        image.FirmwareStartAddress = tabStartAddress;
        if (!HasFileExtension(path, QStringLiteral("tab"))) {
            Refuse(image);
            return OpenImageResult::NoTabFile;
        }
        if (!LoadImageFile(image, false, true))
            return OpenImageResult::NoValidTabFile;
    }
    if (image.FirmwareLastOffset > tabLengthLimit) {
        Refuse(image);
        return OpenImageResult::TooLong;
    }
    return OpenImageResult::Loaded;
}

bool ReloadAtStartAddress(TFirmwareImage& image, std::int32_t startAddress) {
    image.FirmwareStartAddress = startAddress;
    Refuse(image);
    return LoadBinFile(image);
}

std::uint8_t LoadTypeFileImage(TFirmwareImage& image, const TTypeFileSettings& settings) {
    if (image.Loaded())
        return image.FirmwareLoadState;
    image.FirmFileName = settings.FirmFileName;
    image.FirmFilePath = settings.FirmFilePath;
    image.FirmwareStartAddress = static_cast<std::int32_t>(settings.FirmwareStartAddress);
    image.FirmwareCheckSum = static_cast<std::int32_t>(settings.FirmwareCheckSum);
    image.FirmwareLoadState = settings.FirmwareLoadState;
    if ((image.FirmwareLoadState & kAllFirmwareKeysGiven) == kAllFirmwareKeysGiven)
        LoadImageFile(image, true, false);
    return image.FirmwareLoadState;
}

// ---- Images received from the remote client

namespace {

// Where an image the remote client sent under `clientName` goes in `folder`: outcome `Stored` with
// the name and path it takes, or the refusal.
TRemoteImageStoreResult RemoteImageTarget(const QString& folder, const QString& clientName) {
    TRemoteImageStoreResult result;
    const std::optional<QString> imageName = RemoteImageFileName(clientName);
    if (!imageName) {
        result.Outcome = RemoteImageStore::NotAnImageName;
        result.Name = CleanFileBaseName(clientName);
        result.Path = JoinPath(folder, result.Name);
        return result;
    }
    // An image stored earlier under this name in other letter case is the one replaced.
    result.Path = FindPathNoCase(folder, *imageName);
    result.Name = QFileInfo(result.Path).fileName();
    const QFileInfo existing(result.Path);
    result.Outcome = existing.isSymLink() || (existing.exists() && !existing.isFile())
                         ? RemoteImageStore::NotAPlainFile
                         : RemoteImageStore::Stored;
    return result;
}

} // namespace

TRemoteImageStoreResult StoreRemoteImage(const QString& folder, const QString& clientName,
                                         std::span<const std::uint8_t> bytes) {
    TRemoteImageStoreResult result = RemoteImageTarget(folder, clientName);
    if (result.Outcome != RemoteImageStore::Stored)
        return result;
    const QByteArray content(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
    result.Outcome = WriteFileAtomically(result.Path, content) ? RemoteImageStore::Stored
                                                               : RemoteImageStore::NotWritten;
    return result;
}

QString RemoteImageStoreText(const TRemoteImageStoreResult& result) {
    const QString head = QStringLiteral("Remote image not stored as ") + result.Path;
    switch (result.Outcome) {
    case RemoteImageStore::Stored:
        return {};
    case RemoteImageStore::NotAnImageName:
        return head + QStringLiteral(": no firmware image name (*.BIN, *.TAB)");
    case RemoteImageStore::NotAPlainFile:
        return head + QStringLiteral(": not a plain file (a link or a folder)");
    case RemoteImageStore::NotWritten:
        return head + QStringLiteral(": the file could not be written");
    }
    return {};
}

// ---- Security copies

QString SecurityCopyFolder(const QString& devicePath) {
    return FindPathNoCase(devicePath, QStringLiteral("BackUps"));
}

QString SecurityCopyStem(const QString& firmFileName) {
    const QString name = CleanFileBaseName(firmFileName);
    return name.size() <= 4 ? name : name.left(name.size() - 4);
}

QString SecurityCopyStem(const TSecurityCopyNaming& naming) {
    if (!naming.RemoteImage)
        return SecurityCopyStem(naming.FirmFileName);
    // The name as stored, in the spelling of an image stored earlier under it in other letter
    // case, which the type file names from then on.
    const TRemoteImageStoreResult stored =
        RemoteImageTarget(naming.DevicePath, naming.FirmFileName);
    if (stored.Outcome == RemoteImageStore::Stored)
        return SecurityCopyStem(stored.Name);
    if (!naming.TypeFileFirmFile.trimmed().isEmpty())
        return SecurityCopyStem(naming.TypeFileFirmFile);
    return CleanFileBaseName(QFileInfo(naming.TypeFileBaseName).completeBaseName());
}

std::int32_t NextSecurityCopyNumber(const QString& devicePath, const QString& typeFileBaseName) {
    IniFile typeFile(FindPathNoCase(devicePath, typeFileBaseName));
    const QString section = QStringLiteral("SecurityCopy");
    const QString key = QStringLiteral("LastFile");
    std::int32_t number = 0;
    if (typeFile.SectionExists(section)) {
        // A value that is no number counts as an empty one rather than stopping the copy.
        const NumberResult<std::int32_t> last = ParseInt32(typeFile.ReadString(section, key, {}));
        number = (last.ok() ? last.Value : 0) + 1;
    }
    typeFile.WriteInteger(section, key, number);
    typeFile.UpdateFile();
    return number;
}

TSecurityCopyResult WriteSecurityCopy(const TSecurityCopyNaming& naming,
                                      const TDeviceReadBuffer& read, std::int32_t deviceCheckSum,
                                      bool remoteMode, TSecurityCopyPrompts& prompts) {
    TSecurityCopyResult result;
    // The range from the device block ends with the firmware's last byte, which the library
    // reads as the byte at the count.
    const std::uint32_t sum = ByteSum(read.ViewBytes()) & 0xFFFF;
    if (sum != static_cast<std::uint32_t>(deviceCheckSum)) {
        prompts.ShowMessage(kMsgSecurityCopyNotValid, {});
        result.Outcome = SecurityCopyOutcome::NotValid;
        return result;
    }
    const QString folder = SecurityCopyFolder(naming.DevicePath);
    QString name = SecurityCopyStem(naming) + u'-';
    if (naming.SerialNumber) {
        name += MakeValidFileName(*naming.SerialNumber) + QStringLiteral(".sec");
        result.Path = JoinPath(folder, name);
    } else {
        const std::int32_t number =
            NextSecurityCopyNumber(naming.DevicePath, naming.TypeFileBaseName);
        name += QStringLiteral("%1").arg(number, 3, 10, QChar(u'0')) + QStringLiteral(".sec");
        result.Path = JoinPath(folder, name);
        if (!remoteMode)
            prompts.ShowMessage(kMsgSecurityCopyNumbered, result.Path);
    }
    if (!QDir().mkpath(folder)) {
        prompts.ShowMessage(kMsgBackupFolderNotCreated,
                            JoinPath(naming.DevicePath, QStringLiteral("Backups")) + u'/');
        result.Outcome = SecurityCopyOutcome::FolderNotCreated;
        return result;
    }
    if (QFileInfo::exists(result.Path) && prompts.KeepExistingFile(result.Path)) {
        result.Outcome = SecurityCopyOutcome::Kept;
        return result;
    }
    const std::span<const std::uint8_t> bytes = read.ViewBytes();
    const QByteArray content(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
    if (!WriteFileAtomically(result.Path, content)) {
        prompts.ShowMessage(kMsgFileNotStored, {});
        result.Outcome = SecurityCopyOutcome::NotStored;
        return result;
    }
    result.Outcome = SecurityCopyOutcome::Stored;
    return result;
}

TSecurityCopyList ListSecurityCopies(const TSecurityCopyNaming& naming) {
    TSecurityCopyList list;
    const QString stem = SecurityCopyStem(naming);
    const QString folder = SecurityCopyFolder(naming.DevicePath);
    list.SecurityCopyPath = JoinPath(folder, stem);
    if (naming.SerialNumber)
        list.SecurityCopyPath +=
            u'-' + MakeValidFileName(*naming.SerialNumber) + QStringLiteral(".sec");
    const QString prefix = stem + u'-';
    bool found = false;
    // In the order of their names, so that the list does not depend on the file system's order.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString fileName = entry.fileName();
        if (!HasFileExtension(fileName, QStringLiteral("sec")))
            continue;
        if (JoinPath(folder, fileName) == list.SecurityCopyPath) {
            found = true;
            break;
        }
        if (!naming.SerialNumber && fileName.contains(prefix))
            list.Names.append(fileName);
    }
    list.Usable = naming.SerialNumber ? found : !list.Names.isEmpty();
    return list;
}

bool SelectImageSource(TFirmwareImage& image, TSecurityCopyState& state, bool useCopy) {
    if (image.Loaded())
        image.Release();
    image.FirmwareLoadState = 0;
    if (useCopy) {
        state.SavedFirmFilePath = image.FirmFilePath;
        image.FirmFilePath = state.SecurityCopyPath;
    } else {
        image.FirmFilePath = state.SavedFirmFilePath;
    }
    return LoadImageFile(image, false, false);
}

// ---- Saved read blocks

bool SaveReadBlocks(const QString& path, const TDeviceReadBuffer& read, std::int32_t startAddress,
                    std::int32_t count) {
    const std::span<const std::uint8_t> bytes = read.Bytes();
    const auto kept = static_cast<qsizetype>(
        std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(bytes.size())));
    QByteArray content;
    if (HasFileExtension(path, QStringLiteral("tab")))
        content = TableFileHeader(startAddress);
    content.append(reinterpret_cast<const char*>(bytes.data()), kept);
    content.append('\0');
    return WriteFileAtomically(path, content);
}

bool WriteFirmwareOptions(const QString& typeFilePath, const QString& fileName,
                          std::int32_t checkSum, std::int32_t startAddress) {
    IniFile typeFile(typeFilePath);
    const QString section = QStringLiteral("FirmwareUpdate");
    typeFile.EraseSection(section);
    typeFile.WriteString(QStringLiteral("FileInfo"), QStringLiteral("Date"),
                         QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    typeFile.WriteString(section, QStringLiteral("FirmFile"), fileName);
    typeFile.WriteString(section, QStringLiteral("CheckSum"), HexLabelText(checkSum));
    typeFile.WriteString(section, QStringLiteral("StartAdresse"), QString::number(startAddress));
    return typeFile.UpdateFile();
}
