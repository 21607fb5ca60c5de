#include "platform/OsVersion.h"

#include <QStringList>

#include <sys/utsname.h>

namespace {

OsVersionQuery* Installed = nullptr;

uint32_t LeadingNumber(const QString& field) {
    uint32_t value = 0;
    for (const QChar c : field) {
        if (!c.isDigit())
            break;
        value = value * 10 + static_cast<uint32_t>(c.digitValue());
    }
    return value;
}

} // namespace

OsVersionRecord ParseKernelRelease(const QString& release, const QString& version) {
    OsVersionRecord record;
    record.Platform = OsPlatform::Linux;
    const QStringList fields = release.split(QLatin1Char('.'));
    record.Major = LeadingNumber(fields.value(0));
    record.Minor = LeadingNumber(fields.value(1));
    record.Build = LeadingNumber(fields.value(2));
    record.ServicePack = version;
    return record;
}

OsVersionRecord KernelVersionQuery::Version() const {
    struct utsname names {};
    if (::uname(&names) != 0)
        return {};
    return ParseKernelRelease(QString::fromLocal8Bit(names.release),
                              QString::fromLocal8Bit(names.version));
}

OsVersionQuery& AppOsVersionQuery() {
    static KernelVersionQuery kernel;
    return Installed ? *Installed : kernel;
}

void SetAppOsVersionQuery(OsVersionQuery* query) {
    Installed = query;
}
