// The operating system's class and version text. The class is handed to the device-link library
// with every open, and old Windows versions may only use the older library build.
#pragma once

#include "platform/OsVersion.h"

#include <QString>
#include <cstdint>

struct OsInfo {
    QString Text = QStringLiteral("???");
    int32_t Class = 0;
    bool NewLibraryAllowed = true;
};

// Windows class 0..10 of a version record; Linux is class 10 with the newer library allowed.
OsInfo ClassifyOsVersion(const OsVersionRecord& record);

// The version text of the running system from `AppOsVersionQuery()`; sets `osClass` and
// `newLibraryAllowed`.
QString GetOSInfo(int32_t& osClass, bool& newLibraryAllowed);

// The class and version text determined at start-up.
extern int32_t OsClass;
extern QString OsVersionText;
