// The operating system's version record, in place of the Windows version query. On Linux the record
// names the kernel; tests install their own query to hand in Windows records.
#pragma once

#include <QString>
#include <cstdint>

enum class OsPlatform { Win32s, Windows9x, WindowsNT, Linux };

struct OsVersionRecord {
    OsPlatform Platform = OsPlatform::Linux;
    uint32_t Major = 0;
    uint32_t Minor = 0;
    uint32_t Build = 0;  // on Linux the kernel's patch level
    QString ServicePack; // on Linux the kernel's version string (uname's "version")
};

class OsVersionQuery {
public:
    virtual ~OsVersionQuery() = default;
    virtual OsVersionRecord Version() const = 0;
};

// The running kernel, from uname.
class KernelVersionQuery : public OsVersionQuery {
public:
    OsVersionRecord Version() const override;
};

// Reads "6.8.0-45-generic" style release texts: the leading numbers of the first three fields.
OsVersionRecord ParseKernelRelease(const QString& release, const QString& version);

// The query in use: the kernel's unless a test installed another.
OsVersionQuery& AppOsVersionQuery();
// Installs `query` (not owned; nullptr restores the kernel's).
void SetAppOsVersionQuery(OsVersionQuery* query);
