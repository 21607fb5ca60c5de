// The recent-files list and its place in the registry file.
#include "app/files/RecentFiles.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RecentFilesTest : public ::testing::Test {
protected:
    QString Registry() const { return Folder.filePath("Zequent/Quantrel.ini"); }
    QString Value(int n) const {
        return IniFile(Registry()).ReadString("MRUList", QStringLiteral("MRU%1").arg(n), "<none>");
    }
    QTemporaryDir Folder;
};

TEST_F(RecentFilesTest, AFirstReadCreatesTheKeyWithFiveEmptyValues) {
    TRecentFiles recent(Registry());
    recent.Read();
    EXPECT_EQ(recent.Entries, QStringList(5, QString()));
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(Value(n), "") << n;
}

TEST_F(RecentFilesTest, TheSixthFileDropsTheOldestAndListedNamesAreNotReordered) {
    TRecentFiles recent(Registry());
    recent.Read();
    for (const char* name : {"/d/1.prm", "/d/2.prm", "/d/3.prm", "/d/4.prm", "/d/5.prm"})
        recent.Add(QString::fromLatin1(name));
    recent.Add("/d/6.prm");
    EXPECT_EQ(recent.Entries,
              (QStringList{"/d/6.prm", "/d/5.prm", "/d/4.prm", "/d/3.prm", "/d/2.prm"}));
    EXPECT_TRUE(recent.IsListed("/d/4.prm"));
    EXPECT_FALSE(recent.IsListed("/D/4.prm")) << "names are compared exactly";
    EXPECT_FALSE(recent.IsListed("/d/1.prm"));
    recent.Write();

    TRecentFiles next(Registry());
    next.Read();
    EXPECT_EQ(next.Entries, recent.Entries);
    EXPECT_EQ(Value(1), "/d/6.prm");
    EXPECT_EQ(Value(5), "/d/2.prm");
}

TEST_F(RecentFilesTest, ClearingDeletesTheKeyUntilTheNextStartCreatesItAgain) {
    TRecentFiles recent(Registry());
    recent.Read();
    recent.Add("/d/1.prm");
    recent.Write();
    recent.Clear();
    EXPECT_EQ(recent.Entries, QStringList(5, QString()));
    EXPECT_FALSE(IniFile(Registry()).SectionExists("MRUList"));
    TRecentFiles next(Registry());
    next.Read();
    EXPECT_EQ(Value(1), "");
}

TEST_F(RecentFilesTest, WithoutRegistryUseNothingIsReadWrittenOrAdded) {
    {
        IniFile ini(Registry());
        ini.WriteString("MRUList", "MRU1", "/d/kept.prm");
        QDir().mkpath(Folder.filePath("Zequent"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    const QByteArray before = [&] {
        QFile file(Registry());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    TRecentFiles recent(Registry());
    recent.Allowed = false;
    recent.Read();
    EXPECT_EQ(recent.Entries[0], "");
    EXPECT_TRUE(recent.IsListed("/d/new.prm")) << "so that callers add nothing";
    recent.Add("/d/new.prm");
    EXPECT_EQ(recent.Entries[0], "");
    recent.Write();
    QFile file(Registry());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(RegistryFile, LivesInTheUsersConfigurationFolder) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(RegistryFileName(), "/tmp/cfg/Zequent/Quantrel.ini");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryFileName(), QDir::homePath() + "/.config/Zequent/Quantrel.ini");
    qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
