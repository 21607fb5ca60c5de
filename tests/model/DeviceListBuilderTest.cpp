// The device list: its cache file, the scan of the device directory and the local copies.
#include "app/model/DeviceListBuilder.h"
#include "app/model/DeviceList.h"
#include "app/model/LanguageTable.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kDevices = QStringLiteral(QNTL_FIXTURE_DIR "/devices");

void AddDevice(TDeviceList& list, const QString& file, const QString& name, const QString& bmp) {
    auto* device = new TDeviceFile;
    device->FileName = file;
    device->DeviceName = name;
    device->BitmapName = bmp;
    list.Add(device);
}

QStringList FileNames(const TDeviceList& list) {
    QStringList names;
    for (const TDeviceFile* device : list)
        names.append(device->FileName);
    return names;
}

void SetModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DeviceListBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguage(QStringLiteral("ENG"));
        QDir root(Temp.path());
        root.mkpath("program");
        root.mkpath("server/devices");
        root.mkpath("program/Devices");
        Config.ProgramDir = Temp.filePath("program") + "/";
        Config.DevicePath = Temp.filePath("server/devices") + "/";
        Config.LocalDevicePath = Temp.filePath("program/Devices") + "/";
        for (const char* name : {"SingleTurn.ZQ", "SingleTurnV2.zq", "HashDevice.ZQ"})
            QFile::copy(kDevices + "/" + name, Config.DevicePath + name);
        WriteFile(Config.DevicePath + "NoName.Zq", "[Encoder]\r\nBitmap=x.bmp ; picture\r\n");
        WriteFile(Config.DevicePath + "readme.txt", "not a type file");
        WriteFile(Config.DevicePath + "old.zqx", "[Encoder]\r\nName=Not listed\r\n");
        WriteFile(Config.DevicePath + "QSE58.bin", "firmware image");
    }

    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QString CacheFile() const { return DevListFileName(Config.ProgramDir); }

    QTemporaryDir Temp;
    ScriptedDialogs Dialogs;
    TDeviceListConfig Config;
    TDeviceList List;
};

TEST_F(DeviceListBuilderTest, CacheKeysShareOneRunningCounter) {
    AddDevice(List, "A.ZQ", "Alpha", "a.bmp");
    AddDevice(List, "B.ZQ", "Beta", "");
    AddDevice(List, "C.ZQ", "Gamma", "c.bmp");
    WriteFile(CacheFile(), "[Other]\r\nKeep=1\r\n[Devices]\r\nDev9=stale\r\n");
    ASSERT_TRUE(WriteDevListCache(CacheFile(), List));
    IniFile written(CacheFile());
    EXPECT_EQ(written.ReadSection("Devices"),
              (QStringList{"Dev1", "Bmp1", "FN2", "Dev3", "Bmp3", "FN4", "Dev5", "Bmp5", "FN6"}));
    EXPECT_EQ(written.ReadString("Devices", "FN4", "-"), "B.ZQ");
    EXPECT_EQ(written.ReadString("Devices", "Bmp3", "-"), "");
    EXPECT_EQ(written.ReadString("Other", "Keep", "-"), "1");

    TDeviceList two;
    AddDevice(two, "A.ZQ", "Alpha", "a.bmp");
    AddDevice(two, "B.ZQ", "Beta", "b.bmp");
    ASSERT_TRUE(WriteDevListCache(CacheFile(), two));
    EXPECT_EQ(IniFile(CacheFile()).ReadSection("Devices"),
              (QStringList{"Dev1", "Bmp1", "FN2", "Dev3", "Bmp3", "FN4"}));

    TDeviceList read;
    AddDevice(read, "stale.ZQ", "Stale", "");
    ReadDevListCache(CacheFile(), read);
    EXPECT_EQ(DeviceNames(read), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(FileNames(read), (QStringList{"A.ZQ", "B.ZQ"}));
    EXPECT_EQ(read.Head()->Next->BitmapName, "b.bmp");
}

TEST_F(DeviceListBuilderTest, CacheReadingStopsAtTheFirstEmptyName) {
    WriteFile(CacheFile(), "[Devices]\r\nDev1=One\r\nBmp1=1.bmp\r\nFN2=1.ZQ\r\nDev3=\r\n"
                           "FN4=2.ZQ\r\nDev5=Three\r\nFN6=3.ZQ\r\n");
    ReadDevListCache(CacheFile(), List);
    EXPECT_EQ(DeviceNames(List), QStringList{"One"});

    ReadDevListCache(kDevices + "/DevList.lst", List);
    EXPECT_EQ(DeviceNames(List),
              (QStringList{"QSE 58 Singleturn", "QSE 58 Singleturn", "QHE 36 Hash"}));
    EXPECT_EQ(FileNames(List), (QStringList{"SingleTurn.ZQ", "SingleTurnV2.zq", "HashDevice.ZQ"}));
}

TEST_F(DeviceListBuilderTest, ScanListsTypeFilesOfAnyCaseAndWritesTheCache) {
    AddDevice(List, "old.ZQ", "Old", "");
    EXPECT_EQ(RebuildDeviceList(List, Config, false), DeviceListOutcome::Scanned);
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty());
    // The file system's order is kept.
    EXPECT_EQ(FileNames(List), ListTypeFiles(Config.DevicePath));
    QStringList sorted = FileNames(List);
    sorted.sort();
    EXPECT_EQ(sorted,
              (QStringList{"HashDevice.ZQ", "NoName.Zq", "SingleTurn.ZQ", "SingleTurnV2.zq"}));
    for (const TDeviceFile* device : List) {
        if (device->FileName == "NoName.Zq") {
            EXPECT_EQ(device->DeviceName, "Invalid device");
            EXPECT_EQ(device->BitmapName, "x.bmp");
        }
        if (device->FileName == "SingleTurn.ZQ") {
            EXPECT_EQ(device->DeviceName, "QSE 58 Singleturn"); // comment cut
            EXPECT_EQ(device->BitmapName, "QSE58.bmp");
        }
    }
    TDeviceList cached;
    ReadDevListCache(CacheFile(), cached);
    EXPECT_EQ(DeviceNames(cached), DeviceNames(List));
    // Without copying nothing lands in the local folder.
    EXPECT_TRUE(QDir(Config.LocalDevicePath).isEmpty());
}

TEST_F(DeviceListBuilderTest, CacheIsUsedUnlessForcedOrConfigured) {
    WriteFile(CacheFile(), "[Devices]\r\nDev1=Cached\r\nBmp1=\r\nFN2=Cached.ZQ\r\n");
    EXPECT_EQ(RebuildDeviceList(List, Config, false), DeviceListOutcome::FromCache);
    EXPECT_EQ(DeviceNames(List), QStringList{"Cached"});

    Config.RefreshDeviceListAtStartup = true;
    EXPECT_EQ(RebuildDeviceList(List, Config, false), DeviceListOutcome::Scanned);
    EXPECT_EQ(List.Count(), 4);
    Config.RefreshDeviceListAtStartup = false;
    WriteFile(CacheFile(), "[Devices]\r\nDev1=Cached\r\n");
    EXPECT_EQ(RebuildDeviceList(List, Config, true), DeviceListOutcome::Scanned);
    EXPECT_EQ(List.Count(), 4);
}

TEST_F(DeviceListBuilderTest, MissingDirectoryOrTypeFiles) {
    AddDevice(List, "A.ZQ", "Alpha", "");
    Config.DevicePath = Temp.filePath("nowhere/");
    EXPECT_EQ(RebuildDeviceList(List, Config, true), DeviceListOutcome::NoDirectory);
    EXPECT_EQ(Dialogs.MessageTexts(),
              QStringList{"Directory with device-type-files doesn't exist !"});
    EXPECT_EQ(List.Count(), 1);

    Dialogs.History.clear();
    WriteFile(CacheFile(), "[Devices]\r\nDev1=Cached\r\n");
    Config.DevicePath = Temp.filePath("program/Devices/");
    EXPECT_EQ(RebuildDeviceList(List, Config, true), DeviceListOutcome::NoTypeFiles);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"No device-type-files found !"});
    EXPECT_TRUE(List.IsEmpty());
    EXPECT_EQ(Contents(CacheFile()), "[Devices]\r\nDev1=Cached\r\n");
}

TEST_F(DeviceListBuilderTest, LocalCopiesFollowTheDirectoryAndKeepItsTime) {
    Config.FileCopyAtStartup = true;
    const QString source = Config.DevicePath + "SingleTurn.ZQ";
    const QString local = Config.LocalDevicePath + "SingleTurn.ZQ";
    const QDateTime sourceTime = QDateTime::currentDateTime().addDays(-3);
    SetModified(source, sourceTime);
    ASSERT_EQ(RebuildDeviceList(List, Config, true), DeviceListOutcome::Scanned);
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty());
    EXPECT_EQ(Contents(local), Contents(source));
    EXPECT_EQ(QFileInfo(local).lastModified(), QFileInfo(source).lastModified());
    EXPECT_EQ(Contents(Config.LocalDevicePath + "QSE58.bin"), "firmware image");
    EXPECT_FALSE(QFileInfo::exists(Config.LocalDevicePath + "readme.txt"));

    // Same time: the copy is taken as current and left alone.
    WriteFile(local, "[Encoder]\r\nName=Local edit\r\n");
    SetModified(local, QFileInfo(source).lastModified());
    ASSERT_EQ(RebuildDeviceList(List, Config, true), DeviceListOutcome::Scanned);
    EXPECT_TRUE(DeviceNames(List).contains("Local edit"));

    // Any other time, newer or older, brings the directory's file back.
    SetModified(local, QDateTime::currentDateTime());
    ASSERT_EQ(RebuildDeviceList(List, Config, true), DeviceListOutcome::Scanned);
    EXPECT_EQ(Contents(local), Contents(source));
    EXPECT_FALSE(DeviceNames(List).contains("Local edit"));
}

TEST_F(DeviceListBuilderTest, ListedFromTheDirectoryWhenNotCopying) {
    WriteFile(Config.LocalDevicePath + "SingleTurn.ZQ", "[Encoder]\r\nName=Stale local copy\r\n");
    ASSERT_EQ(RebuildDeviceList(List, Config, true), DeviceListOutcome::Scanned);
    EXPECT_FALSE(DeviceNames(List).contains("Stale local copy"));
    EXPECT_TRUE(DeviceNames(List).contains("QSE 58 Singleturn"));
}

TEST_F(DeviceListBuilderTest, FailedCopyGivesOneBoxAndNoEntry) {
    Config.FileCopyAtStartup = true;
    Config.LocalDevicePath = Temp.filePath("missing/");
    ASSERT_EQ(RebuildDeviceList(List, Config, true), DeviceListOutcome::Scanned);
    EXPECT_TRUE(List.IsEmpty());
    QStringList messages = Dialogs.MessageTexts();
    messages.sort();
    EXPECT_EQ(messages, (QStringList{"HashDevice.ZQ could not be actualized !!",
                                     "NoName.Zq could not be actualized !!",
                                     "QSE58.bin could not be actualized !!",
                                     "SingleTurn.ZQ could not be actualized !!",
                                     "SingleTurnV2.zq could not be actualized !!"}));
}

TEST_F(DeviceListBuilderTest, NamesFoundWithoutCaseAndReadFromFiles) {
    AddDevice(List, "A.ZQ", "QSE 58 Singleturn", "");
    AddDevice(List, "B.ZQ", "Ärger Gerät", "");
    EXPECT_EQ(FindDeviceName(List, "qse 58 SINGLETURN"), "QSE 58 Singleturn");
    EXPECT_EQ(FindDeviceName(List, "ärger gerät"), "Ärger Gerät");
    EXPECT_EQ(FindDeviceName(List, "QSE 58"), "");

    EXPECT_EQ(ReadDeviceNameOfFile(kDevices + "/SingleTurn.ZQ"), "QSE 58 Singleturn");
    EXPECT_EQ(ReadDeviceNameOfFile(Config.DevicePath + "NoName.Zq"), "");
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty());
    EXPECT_EQ(ReadDeviceNameOfFile(Config.DevicePath + "gone.ZQ"), "");
    EXPECT_EQ(Dialogs.MessageTexts(),
              QStringList{"File not found !\n" + Config.DevicePath + "gone.ZQ"});
}

} // namespace
