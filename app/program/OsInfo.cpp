#include "app/program/OsInfo.h"

#include <optional>

int32_t OsClass = 0;
QString OsVersionText;

namespace {

struct Classified {
    const char* Text;
    int32_t Class;
    bool NewLibraryAllowed;
};

// Nothing: the record names no known version, which keeps "???".
std::optional<Classified> Classify(const OsVersionRecord& v) {
    switch (v.Platform) {
    case OsPlatform::Win32s:
        return Classified{"Win32", 0, true};
    case OsPlatform::Windows9x:
        if (v.Major > 4)
            return Classified{"Win98", 2, true};
        if (v.Major == 4) {
            switch (v.Minor) {
            case 0:
                return Classified{"Win95", 1, false};
            case 10:
                return Classified{"Win98", 2, true};
            case 90:
                return Classified{"Win ME", 4, true};
            }
        }
        return std::nullopt;
    case OsPlatform::WindowsNT:
        if (v.Major < 4)
            return Classified{"WIN NT 3x", 3, false};
        if (v.Major == 4)
            return Classified{"Win NT", 3, false};
        if (v.Major == 5)
            return v.Minor == 0 ? Classified{"Win2000", 5, true} : Classified{"WinXP", 6, true};
        if (v.Major == 6) {
            switch (v.Minor) {
            case 0:
                return Classified{"Vista", 7, true};
            case 1:
                return Classified{"Windows 7", 8, true};
            case 2:
                return Classified{"Windows 7", 9, true};
            default:
                return Classified{"Windows 10", 10, true};
            }
        }
        return std::nullopt;
    case OsPlatform::Linux:
        return Classified{"Linux", 10, true};
    }
    return std::nullopt;
}

} // namespace

OsInfo ClassifyOsVersion(const OsVersionRecord& record) {
    OsInfo info;
    const std::optional<Classified> known = Classify(record);
    if (!known)
        return info;
    info.Class = known->Class;
    info.NewLibraryAllowed = known->NewLibraryAllowed;
    info.Text = QStringLiteral("%1 Version: %2.%3.%4  Update: %5")
                    .arg(QLatin1String(known->Text))
                    .arg(record.Major)
                    .arg(record.Minor)
                    .arg(record.Build)
                    .arg(record.ServicePack);
    return info;
}

QString GetOSInfo(int32_t& osClass, bool& newLibraryAllowed) {
    const OsInfo info = ClassifyOsVersion(AppOsVersionQuery().Version());
    osClass = info.Class;
    newLibraryAllowed = info.NewLibraryAllowed;
    return info.Text;
}
