#include "app/model/DeviceListBuilder.h"

#include "app/model/DeviceList.h"
#include "app/model/IniText.h"
#include "app/model/LanguageTable.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kMsgFileNotFound = 0;
constexpr int kMsgNoDeviceDirectory = 118;
constexpr int kMsgNoTypeFiles = 119;
constexpr int kMsgNotActualized = 173;

const QString kDevicesSection = QStringLiteral("Devices");
const QString kEncoder = QStringLiteral("Encoder");

void ShowError(const QString& text) {
    AppDialogs().Message(DialogKind::Error, text, Ok);
}

// Files of `folder` whose names end in `suffix` (with its dot), any case, unsorted.
QStringList ListFiles(const QString& folder, const QString& suffix) {
    QStringList names;
    const QStringList entries =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& entry : entries)
        if (entry.size() > suffix.size() && entry.endsWith(suffix, Qt::CaseInsensitive))
            names.append(entry);
    return names;
}

// The local copy of one file of the device directory; false (and the box) when it failed.
bool CopyIntoLocalFolder(const TDeviceListConfig& config, const QString& fileName) {
    if (RefreshLocalCopy(JoinPath(config.DevicePath, fileName),
                         JoinPath(config.LocalDevicePath, fileName)))
        return true;
    ShowError(fileName + LanguageText(kMsgNotActualized));
    return false;
}

} // namespace

QString DevListFileName(const QString& programDir) {
    return JoinPath(programDir, QStringLiteral("DevList.lst"));
}

void ReadDevListCache(const QString& path, TDeviceList& list) {
    list.Clear();
    const IniFile ini(path);
    for (int counter = 1;; counter += 2) {
        const QString name =
            ini.ReadString(kDevicesSection, QStringLiteral("Dev%1").arg(counter), {});
        if (name.isEmpty())
            break;
        auto* device = new TDeviceFile;
        device->DeviceName = name;
        device->BitmapName =
            ini.ReadString(kDevicesSection, QStringLiteral("Bmp%1").arg(counter), {});
        device->FileName =
            ini.ReadString(kDevicesSection, QStringLiteral("FN%1").arg(counter + 1), {});
        list.Add(device);
    }
}

bool WriteDevListCache(const QString& path, const TDeviceList& list) {
    IniFile ini(path);
    ini.EraseSection(kDevicesSection);
    int counter = 1;
    for (const TDeviceFile* device : list) {
        ini.WriteString(kDevicesSection, QStringLiteral("Dev%1").arg(counter), device->DeviceName);
        ini.WriteString(kDevicesSection, QStringLiteral("Bmp%1").arg(counter), device->BitmapName);
        ini.WriteString(kDevicesSection, QStringLiteral("FN%1").arg(counter + 1), device->FileName);
        counter += 2;
    }
    return ini.UpdateFile();
}

QStringList ListTypeFiles(const QString& folder) {
    return ListFiles(folder, QStringLiteral(".zq"));
}

bool DateTimeDiffers(const QDateTime& a, const QDateTime& b) {
    return a != b;
}

bool RefreshLocalCopy(const QString& source, const QString& target) {
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (to.exists() && !DateTimeDiffers(from.lastModified(), to.lastModified()))
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    if (!WriteFileAtomically(target, bytes))
        return false;
    QFile out(target);
    return out.open(QIODevice::ReadWrite) &&
           out.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
}

void ReadDeviceEntry(const QString& path, QString* deviceName, QString* bitmapName) {
    const IniFile ini(path);
    *deviceName = CutIniComment(
        ini.ReadString(kEncoder, QStringLiteral("Name"), QString::fromLatin1(kInvalidDeviceName)));
    *bitmapName = CutIniComment(ini.ReadString(kEncoder, QStringLiteral("Bitmap"), {}));
}

DeviceListOutcome RebuildDeviceList(TDeviceList& list, const TDeviceListConfig& config,
                                    bool force) {
    const QString cache = DevListFileName(config.ProgramDir);
    if (!force && !config.RefreshDeviceListAtStartup && QFileInfo::exists(cache)) {
        ReadDevListCache(cache, list);
        return DeviceListOutcome::FromCache;
    }
    if (!QFileInfo(config.DevicePath).isDir()) {
        ShowError(LanguageText(kMsgNoDeviceDirectory));
        return DeviceListOutcome::NoDirectory;
    }
    list.Clear();
    const QStringList files = ListTypeFiles(config.DevicePath);
    if (files.isEmpty()) {
        ShowError(LanguageText(kMsgNoTypeFiles));
        return DeviceListOutcome::NoTypeFiles;
    }
    for (const QString& fileName : files) {
        QString path = JoinPath(config.DevicePath, fileName);
        if (config.FileCopyAtStartup) {
            if (!CopyIntoLocalFolder(config, fileName))
                continue;
            path = JoinPath(config.LocalDevicePath, fileName);
        }
        auto* device = new TDeviceFile;
        device->FileName = fileName;
        ReadDeviceEntry(path, &device->DeviceName, &device->BitmapName);
        list.Add(device);
    }
    WriteDevListCache(cache, list);
    if (config.FileCopyAtStartup)
        for (const QString& image : ListFiles(config.DevicePath, QStringLiteral(".bin")))
            CopyIntoLocalFolder(config, image);
    return DeviceListOutcome::Scanned;
}

QStringList DeviceNames(const TDeviceList& list) {
    QStringList names;
    for (const TDeviceFile* device : list)
        names.append(device->DeviceName);
    return names;
}

QString FindDeviceName(const TDeviceList& list, const QString& name) {
    const QString wanted = name.toLower();
    for (const TDeviceFile* device : list)
        if (device->DeviceName.toLower() == wanted)
            return device->DeviceName;
    return {};
}

QString ReadDeviceNameOfFile(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        ShowError(LanguageText(kMsgFileNotFound) + QLatin1Char('\n') + path);
        return {};
    }
    file.close();
    const IniFile ini(path);
    return CutIniComment(ini.ReadString(kEncoder, QStringLiteral("Name"), {}));
}
