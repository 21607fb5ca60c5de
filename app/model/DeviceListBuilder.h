// The list of known device types: built from the type files of the device directory (with their
// local copies refreshed when configured) and kept between runs in the cache file DevList.lst.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class TDeviceList;

struct TDeviceListConfig {
    QString ProgramDir;      // holds DevList.lst
    QString DevicePath;      // where the type files are listed from
    QString LocalDevicePath; // their local copies, read when FileCopyAtStartup
    bool FileCopyAtStartup = false;
    bool RefreshDeviceListAtStartup = false;
};

enum class DeviceListOutcome {
    FromCache,   // read from DevList.lst
    Scanned,     // built from the type files and written to DevList.lst
    NoDirectory, // the device directory is missing; list unchanged (message 118 shown)
    NoTypeFiles, // no type file in it; list empty, cache unchanged (message 119 shown)
};

// Name of the type file a device entry gets when its file has no Encoder Name.
inline constexpr const char* kInvalidDeviceName = "Invalid device";

QString DevListFileName(const QString& programDir);

// The cache: section Devices, entry k as Dev(2k-1) device name, Bmp(2k-1) bitmap, FN(2k) file
// name. Reading empties `list` and stops at the first empty or missing Dev value.
void ReadDevListCache(const QString& path, TDeviceList& list);
// Replaces the Devices section (other sections stay). False when the file cannot be written.
bool WriteDevListCache(const QString& path, const TDeviceList& list);

// Bare names of the files "*.zq" (any case, any attributes) in `folder`, in the order the file
// system returns them.
QStringList ListTypeFiles(const QString& folder);

bool DateTimeDiffers(const QDateTime& a, const QDateTime& b);

// Copies `source` onto `target` when the target is missing or its last-write time differs from the
// source's in either direction; the copy gets the source's last-write time, so an unchanged file
// is not copied again. False when the copy failed.
bool RefreshLocalCopy(const QString& source, const QString& target);

// Encoder Name (default kInvalidDeviceName) and Bitmap of a type file, comments cut.
void ReadDeviceEntry(const QString& path, QString* deviceName, QString* bitmapName);

// Rebuilds `list`: from the cache unless `force`, the configuration or a missing cache asks for
// a scan of the device directory. Shows messages 118, 119 and, per file that could not be copied,
// its name with message 173.
DeviceListOutcome RebuildDeviceList(TDeviceList& list, const TDeviceListConfig& config, bool force);

// The device names in list order.
QStringList DeviceNames(const TDeviceList& list);

// The device name of the first entry equal to `name` without regard to case, in the list's form;
// empty when there is none.
QString FindDeviceName(const TDeviceList& list, const QString& name);

// The Encoder Name of the ini file at `path`, comment cut, empty when missing; when the file
// cannot be opened message 0 and empty.
QString ReadDeviceNameOfFile(const QString& path);
