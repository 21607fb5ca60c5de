#include "app/program/OsInfo.h"

#include <gtest/gtest.h>

namespace {

class InjectedVersion : public OsVersionQuery {
public:
    explicit InjectedVersion(OsVersionRecord record) : Record(std::move(record)) {
        SetAppOsVersionQuery(this);
    }
    ~InjectedVersion() override { SetAppOsVersionQuery(nullptr); }
    OsVersionRecord Version() const override { return Record; }

private:
    OsVersionRecord Record;
};

TEST(OsInfo, EveryWindowsVersionGetsItsClassTextAndLibraryBuild) {
    using P = OsPlatform;
    const struct {
        P Platform;
        uint32_t Major, Minor;
        const char* Text;
        int Class;
        bool NewLibrary;
    } cases[] = {
        {P::Win32s, 3, 1, "Win32", 0, true},          {P::Windows9x, 4, 0, "Win95", 1, false},
        {P::Windows9x, 4, 10, "Win98", 2, true},      {P::Windows9x, 4, 90, "Win ME", 4, true},
        {P::Windows9x, 5, 0, "Win98", 2, true},       {P::WindowsNT, 3, 51, "WIN NT 3x", 3, false},
        {P::WindowsNT, 4, 0, "Win NT", 3, false},     {P::WindowsNT, 5, 0, "Win2000", 5, true},
        {P::WindowsNT, 5, 1, "WinXP", 6, true},       {P::WindowsNT, 5, 2, "WinXP", 6, true},
        {P::WindowsNT, 6, 0, "Vista", 7, true},       {P::WindowsNT, 6, 1, "Windows 7", 8, true},
        {P::WindowsNT, 6, 2, "Windows 7", 9, true},   {P::WindowsNT, 6, 3, "Windows 10", 10, true},
        {P::WindowsNT, 6, 4, "Windows 10", 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const InjectedVersion injected(
            {c.Platform, c.Major, c.Minor, 2600, QStringLiteral("SP 3")});
        int32_t osClass = -1;
        bool newLibrary = !c.NewLibrary;
        const QString text = GetOSInfo(osClass, newLibrary);
        EXPECT_EQ(text, QStringLiteral("%1 Version: %2.%3.2600  Update: SP 3")
                            .arg(QLatin1String(c.Text))
                            .arg(c.Major)
                            .arg(c.Minor));
        EXPECT_EQ(osClass, c.Class);
        EXPECT_EQ(newLibrary, c.NewLibrary);
    }
}

TEST(OsInfo, UnknownVersionsGiveQuestionMarksClassZeroAndTheNewerLibrary) {
    const OsVersionRecord unknown[] = {
        {OsPlatform::WindowsNT, 7, 0, 1, QStringLiteral("x")},
        {OsPlatform::Windows9x, 4, 3, 1, QStringLiteral("x")},
        {OsPlatform::Windows9x, 3, 0, 1, QStringLiteral("x")},
    };
    for (const OsVersionRecord& record : unknown) {
        const InjectedVersion injected(record);
        int32_t osClass = 7;
        bool newLibrary = false;
        EXPECT_EQ(GetOSInfo(osClass, newLibrary), QStringLiteral("???"));
        EXPECT_EQ(osClass, 0);
        EXPECT_TRUE(newLibrary);
    }
}

TEST(OsInfo, LinuxIsClassTenWithTheKernelVersion) {
    const OsVersionRecord record =
        ParseKernelRelease(QStringLiteral("6.8.12-45-generic"), QStringLiteral("#46-Ubuntu SMP"));
    const OsInfo info = ClassifyOsVersion(record);
    EXPECT_EQ(info.Text, QStringLiteral("Linux Version: 6.8.12  Update: #46-Ubuntu SMP"));
    EXPECT_EQ(info.Class, 10);
    EXPECT_TRUE(info.NewLibraryAllowed);

    EXPECT_EQ(ClassifyOsVersion(ParseKernelRelease(QStringLiteral("5.4"), QString())).Text,
              QStringLiteral("Linux Version: 5.4.0  Update: "));

    // The real query on this machine.
    int32_t osClass = 0;
    bool newLibrary = false;
    EXPECT_TRUE(GetOSInfo(osClass, newLibrary).startsWith(QLatin1String("Linux Version: ")));
    EXPECT_EQ(osClass, 10);
}

} // namespace
