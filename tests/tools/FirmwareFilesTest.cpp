#include "app/tools/FirmwareFiles.h"

#include "app/model/TypeFileReader.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Fixture(const QString& name) {
    return QStringLiteral(QNTL_FIXTURE_DIR "/firmware/") + name;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A writable copy of the fixture's device directory.
class DeviceFolder {
public:
    DeviceFolder() {
        const QString source = Fixture(QStringLiteral("Devices"));
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = Path(QDir(source).relativeFilePath(file));
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
    }
    QString Path(const QString& name = {}) const {
        return name.isEmpty() ? Dir.path() : Dir.filePath(name);
    }

private:
    QTemporaryDir Dir;
};

class RecordedPrompts : public TSecurityCopyPrompts {
public:
    void ShowMessage(int number, const QString& tail) override { Shown.append({number, tail}); }
    bool KeepExistingFile(const QString& path) override {
        Asked.append(path);
        return Keep;
    }
    QList<QPair<int, QString>> Shown;
    QStringList Asked;
    bool Keep = true;
};

// A read of `bytes` and the 16-bit sum a device block would give for it.
// A read of the device block's range: its count is end - start, and the library delivers the
// bytes at offsets 0 to the count.
struct ReadBack {
    explicit ReadBack(const QByteArray& bytes) {
        Read.Allocate(0x1000, static_cast<std::int32_t>(bytes.size()) - 1);
        std::copy(bytes.begin(), bytes.end(), Read.Data());
        CheckSum = static_cast<std::int32_t>(ByteSum(Read.ViewBytes()) & 0xFFFF);
    }
    TDeviceReadBuffer Read;
    std::int32_t CheckSum = 0;
};

TSecurityCopyNaming Naming(const DeviceFolder& folder, std::optional<QString> serial,
                           const QString& typeFile = QStringLiteral("NoCounter.ZQ")) {
    TSecurityCopyNaming naming;
    naming.DevicePath = folder.Path();
    naming.TypeFileBaseName = typeFile;
    naming.FirmFileName = QStringLiteral("ENC500.bin");
    naming.SerialNumber = std::move(serial);
    return naming;
}

} // namespace

// ---- Images and table files

TEST(FirmwareFiles, TableFileLoadsBehindItsHeader) {
    TFirmwareImage image;
    image.FirmFilePath = Fixture(QStringLiteral("Counter.tab"));
    image.FirmwareStartAddress = 0x0400;
    ASSERT_TRUE(LoadImageFile(image, false, true));
    EXPECT_EQ(image.FirmwareLoadState, kFirmwareImageValid);
    EXPECT_EQ(image.FirmwareStartAddress, 0x1234);
    EXPECT_EQ(image.FirmwareLastOffset, 31);
    EXPECT_EQ(image.FirmwareCheckSum, 31 * 32 / 2);
    ASSERT_EQ(image.Bytes().size(), 32u);
    EXPECT_EQ(image.Bytes()[0], 0);
    EXPECT_EQ(image.Bytes()[31], 31);
    EXPECT_FALSE(image.FirmFileDate.isEmpty());
}

TEST(FirmwareFiles, BrokenTableHeadersAreRefusedAndDropThePreviousImage) {
    for (const char* name :
         {"LowerCaseTag.tab", "SwappedMarks.tab", "Short.tab", "Missing.tab", "ENC500.bin"}) {
        SCOPED_TRACE(name);
        TFirmwareImage image;
        image.FirmFilePath = Fixture(QStringLiteral("Counter.tab"));
        ASSERT_TRUE(LoadImageFile(image, false, true));
        image.FirmFilePath = Fixture(QString::fromLatin1(name));
        image.FirmwareStartAddress = 0x0400;
        EXPECT_FALSE(LoadImageFile(image, false, true));
        EXPECT_EQ(image.FirmwareLoadState, 0);
        EXPECT_EQ(image.FirmwareBuffer(), nullptr);
        EXPECT_EQ(image.FirmwareStartAddress, 0x0400);
    }
}

TEST(FirmwareFiles, HeaderOnlyTableIsAnEmptyImage) {
    TFirmwareImage image;
    image.FirmFilePath = Fixture(QStringLiteral("HeaderOnly.tab"));
    ASSERT_TRUE(LoadImageFile(image, false, true));
    EXPECT_EQ(image.FirmwareLastOffset, -1);
    EXPECT_EQ(HexLabelText(image.FirmwareStartAddress + image.FirmwareLastOffset),
              QStringLiteral("0x07FF"));
}

TEST(FirmwareFiles, TableHeaderRoundTrips) {
    const QByteArray header = TableFileHeader(0xAB12);
    ASSERT_EQ(header.size(), kTableHeaderSize);
    EXPECT_EQ(header.left(12), QByteArray("StartAdress="));
    EXPECT_EQ(TableFileStartAddress(header), 0xAB12);
    EXPECT_EQ(ReadFile(Fixture(QStringLiteral("Counter.tab"))).left(16), TableFileHeader(0x1234));
}

TEST(FirmwareFiles, ChecksumComparedInAll32Bits) {
    const struct {
        std::int32_t TypeFileSum;
        bool Loads;
    } cases[] = {{0x12345, true}, {0x2345, false}, {0x112345, false}};
    for (const auto& c : cases) {
        TFirmwareImage image;
        image.FirmFilePath = Fixture(QStringLiteral("ENC500.bin"));
        image.FirmwareCheckSum = c.TypeFileSum;
        EXPECT_EQ(LoadImageFile(image, true, false), c.Loads) << std::hex << c.TypeFileSum;
        EXPECT_EQ(image.Loaded(), c.Loads);
    }
    TFirmwareImage image;
    image.FirmFilePath = Fixture(QStringLiteral("ENC500.bin"));
    ASSERT_TRUE(LoadImageFile(image, false, false));
    EXPECT_EQ(image.FirmwareCheckSum, 0x12345);
    EXPECT_EQ(HexLabelText(image.FirmwareCheckSum & 0xFFFF), QStringLiteral("0x2345"));
}

TEST(FirmwareFiles, TypeFileImageIsValidOnlyWhenPresentWithItsSum) {
    const std::uint8_t allKeys = kAllFirmwareKeysGiven;
    const struct {
        const char* File;
        std::uint32_t CheckSum;
        std::uint8_t Keys;
        std::uint8_t State;
    } cases[] = {
        {"ENC500.bin", 0x12345, allKeys, kFirmwareImageValid},
        {"ENC500.bin", 0x2345, allKeys, 0},
        {"Missing.bin", 0x12345, allKeys, 0},
        {"ENC500.bin", 0x12345, kFirmFileKeyGiven | kStartAddressKeyGiven,
         kFirmFileKeyGiven | kStartAddressKeyGiven},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TTypeFileSettings settings;
        settings.FirmFileName = QString::fromLatin1(c.File);
        settings.FirmFilePath = Fixture(settings.FirmFileName);
        settings.FirmwareStartAddress = 4096;
        settings.FirmwareCheckSum = c.CheckSum;
        settings.FirmwareLoadState = c.Keys;
        TFirmwareImage image;
        EXPECT_EQ(LoadTypeFileImage(image, settings), c.State);
        EXPECT_EQ(image.FirmwareLoadState, c.State);
        EXPECT_EQ(image.FirmwareStartAddress, 4096);
        EXPECT_EQ(image.Bytes().size(), c.State == kFirmwareImageValid ? 293u : 0u);
    }
}

TEST(FirmwareFiles, TypeFileLeavesAHeldImageAlone) {
    TFirmwareImage image;
    image.FirmFilePath = Fixture(QStringLiteral("Counter.tab"));
    ASSERT_TRUE(LoadImageFile(image, false, true));
    TTypeFileSettings settings;
    settings.FirmFilePath = Fixture(QStringLiteral("ENC500.bin"));
    settings.FirmwareLoadState = kAllFirmwareKeysGiven;
    settings.FirmwareCheckSum = 0x12345;
    EXPECT_EQ(LoadTypeFileImage(image, settings), kFirmwareImageValid);
    EXPECT_EQ(image.FirmwareStartAddress, 0x1234);
    EXPECT_EQ(image.Bytes().size(), 32u);
}

TEST(FirmwareFiles, OpenFileChoosesTheFormatByExtension) {
    const struct {
        const char* File;
        std::int32_t Limit;
        OpenImageResult Result;
        std::int32_t Start;
        bool IsBin;
    } cases[] = {
        {"ENC500.bin", 0x1FFFF, OpenImageResult::Loaded, 0x0300, true},
        {"Counter.tab", 0x1FFFF, OpenImageResult::Loaded, 0x1234, false},
        {"SwappedMarks.tab", 0x1FFFF, OpenImageResult::NoValidTabFile, 0x0800, false},
        {"Missing.bin", 0x1FFFF, OpenImageResult::NoValidFirmwareFile, 0x0300, true},
        {"Devices/BackUps/notes.txt", 0x1FFFF, OpenImageResult::NoTabFile, 0x0800, false},
        // A raw image is held to the table length limit too.
        {"ENC500.bin", 291, OpenImageResult::TooLong, 0x0300, true},
        {"ENC500.bin", 292, OpenImageResult::Loaded, 0x0300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TFirmwareImage image;
        image.FirmFilePath = Fixture(QStringLiteral("Counter.tab"));
        ASSERT_TRUE(LoadImageFile(image, false, true));
        const OpenImageResult result =
            OpenImageFile(image, Fixture(QString::fromLatin1(c.File)), 0x0300, 0x0800, c.Limit);
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(image.Loaded(), c.Result == OpenImageResult::Loaded);
        EXPECT_EQ(image.FirmwareStartAddress, c.Start);
        EXPECT_EQ(image.ImageIsBin, c.IsBin);
        if (c.Result != OpenImageResult::Loaded) {
            EXPECT_EQ(image.FirmwareBuffer(), nullptr);
        }
    }
    EXPECT_EQ(OpenImageErrorText(OpenImageResult::TooLong), QStringLiteral("File is too long !!"));
    EXPECT_EQ(OpenImageErrorText(OpenImageResult::NoTabFile),
              QStringLiteral("File is no TabFile !!"));
}

TEST(FirmwareFiles, NewStartAddressReloadsATableFileAsRawBytes) {
    TFirmwareImage image;
    image.FirmFilePath = Fixture(QStringLiteral("Counter.tab"));
    ASSERT_TRUE(LoadImageFile(image, false, true));
    ASSERT_TRUE(ReloadAtStartAddress(image, 0x2000));
    EXPECT_EQ(image.FirmwareStartAddress, 0x2000);
    EXPECT_EQ(image.FirmwareLastOffset, 16 + 32 - 1);
    EXPECT_EQ(image.Bytes()[0], 'S');
}

// ---- Names

TEST(FirmwareFiles, NamesAreCleanedBareNames) {
    const struct {
        const char* Given;
        const char* Base;
        const char* Stem;
    } cases[] = {
        {"ENC500.bin", "ENC500.bin", "ENC500"},
        {"fw\\ENC500.bin", "ENC500.bin", "ENC500"},
        {"../../etc/cron.d/x.bin", "x.bin", "x"},
        {"a:b?<c>|d*\".bin", "a_b__c__d__.bin", "a_b__c__d__"},
        {"E.b", "E.b", "E.b"},
        {"..", "..", ".."},
        // Blanks around the name are cut on both sides.
        {"  ENC500.bin  ", "ENC500.bin", "ENC500"},
        {"fw/ x.bin", "x.bin", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanFileBaseName(QString::fromLatin1(c.Given)), QString::fromLatin1(c.Base));
        EXPECT_EQ(SecurityCopyStem(QString::fromLatin1(c.Given)), QString::fromLatin1(c.Stem));
    }
    EXPECT_EQ(MakeValidFileName(QStringLiteral("a\\b/c")), QStringLiteral("a\\b_c"));
}

// ---- Images received from the remote client

// Only an image name is stored, in the folder and under its existing spelling; every other name,
// an entry that is no plain file and a link are refused before anything is written.
TEST(FirmwareFiles, RemoteImagesAreStoredOnlyUnderImageNames) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("Enc.ZQ"), "[Encoder]\r\n");
    write(QStringLiteral("Old.BIN"), "old");
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Dir.bin")));
    ASSERT_TRUE(QFile::link(QDir(folder).filePath(QStringLiteral("Enc.ZQ")),
                            QDir(folder).filePath(QStringLiteral("Link.tab"))));
    const QByteArray image("\x01\x02\x03\x04", 4);
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(image.constData()), 4);

    const struct {
        const char* Given;
        RemoteImageStore Outcome;
        const char* Name;
    } cases[] = {
        {"New.bin", RemoteImageStore::Stored, "New.bin"},
        {"../../tmp/Up.TAB", RemoteImageStore::Stored, "Up.TAB"},
        {"old.bin", RemoteImageStore::Stored, "Old.BIN"},
        {"enc.zq", RemoteImageStore::NotAnImageName, "enc.zq"},
        {"Enc.ZQ.bak", RemoteImageStore::NotAnImageName, "Enc.ZQ.bak"},
        {"New.bin.", RemoteImageStore::NotAnImageName, "New.bin."},
        {".bin", RemoteImageStore::NotAnImageName, ".bin"},
        // Dots alone before the extension: no name, and a hidden file.
        {"..bin", RemoteImageStore::NotAnImageName, "..bin"},
        {". ..TAB", RemoteImageStore::NotAnImageName, ". ..TAB"},
        {"  Lead.bin", RemoteImageStore::Stored, "Lead.bin"},
        {"up/ Trail.tab  ", RemoteImageStore::Stored, "Trail.tab"},
        {"", RemoteImageStore::NotAnImageName, ""},
        {"dir.BIN", RemoteImageStore::NotAPlainFile, "Dir.bin"},
        {"LINK.tab", RemoteImageStore::NotAPlainFile, "Link.tab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Given);
        const TRemoteImageStoreResult result =
            StoreRemoteImage(folder, QString::fromLatin1(c.Given), bytes);
        EXPECT_EQ(result.Outcome, c.Outcome);
        EXPECT_EQ(result.Name, QString::fromLatin1(c.Name));
        EXPECT_EQ(RemoteImageStoreText(result).isEmpty(), c.Outcome == RemoteImageStore::Stored);
        if (c.Outcome == RemoteImageStore::Stored) {
            EXPECT_EQ(ReadFile(result.Path), image);
        }
    }
    EXPECT_EQ(ReadFile(QDir(folder).filePath(QStringLiteral("Enc.ZQ"))), "[Encoder]\r\n");
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("Link.tab"))).isSymLink());
    EXPECT_EQ(
        QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList{"Dir.bin", "Enc.ZQ", "Lead.bin", "Link.tab", "New.bin", "Old.BIN", "Trail.tab",
                     "Up.TAB"}));
}

// ---- Security copies

TEST(FirmwareFiles, CopyNumbersCountOnInTheTypeFile) {
    const struct {
        const char* TypeFile;
        std::int32_t First;
    } cases[] = {{"NoCounter.ZQ", 0},
                 {"EmptyCounter.ZQ", 1},
                 {"Counter7.ZQ", 8},
                 {"BadCounter.ZQ", 1},
                 {"counter7.zq", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.TypeFile);
        DeviceFolder folder;
        const QString typeFile = QString::fromLatin1(c.TypeFile);
        EXPECT_EQ(NextSecurityCopyNumber(folder.Path(), typeFile), c.First);
        EXPECT_EQ(NextSecurityCopyNumber(folder.Path(), typeFile), c.First + 1);
        const IniFile written(FindPathNoCase(folder.Path(), typeFile));
        EXPECT_EQ(
            written.ReadString(QStringLiteral("SecurityCopy"), QStringLiteral("LastFile"), {}),
            QString::number(c.First + 1));
        EXPECT_EQ(
            written.ReadString(QStringLiteral("FirmwareUpdate"), QStringLiteral("FirmFile"), {}),
            QStringLiteral("ENC500.bin"));
    }
}

TEST(FirmwareFiles, CopyWithSerialNumberIsNamedAfterTheDevice) {
    DeviceFolder folder;
    QDir(folder.Path(QStringLiteral("BackUps"))).removeRecursively();
    // The firmware's last byte is part of the copy and of its sum.
    const ReadBack back(QByteArray("old firmware!"));
    RecordedPrompts prompts;
    const TSecurityCopyResult result = WriteSecurityCopy(Naming(folder, QStringLiteral("12/34")),
                                                         back.Read, back.CheckSum, false, prompts);
    EXPECT_EQ(result.Outcome, SecurityCopyOutcome::Stored);
    EXPECT_EQ(result.Path, folder.Path(QStringLiteral("BackUps/ENC500-12_34.sec")));
    EXPECT_EQ(ReadFile(result.Path), QByteArray("old firmware!"));
    EXPECT_TRUE(prompts.Shown.isEmpty());
    const IniFile typeFile(folder.Path(QStringLiteral("NoCounter.ZQ")));
    EXPECT_FALSE(typeFile.SectionExists(QStringLiteral("SecurityCopy")));
}

TEST(FirmwareFiles, CopyWithoutSerialNumberIsCountedAndTold) {
    for (const bool remote : {false, true}) {
        SCOPED_TRACE(remote);
        DeviceFolder folder;
        const ReadBack back(QByteArray(300, 'x'));
        RecordedPrompts prompts;
        const TSecurityCopyResult result =
            WriteSecurityCopy(Naming(folder, std::nullopt, QStringLiteral("Counter7.ZQ")),
                              back.Read, back.CheckSum, remote, prompts);
        EXPECT_EQ(result.Outcome, SecurityCopyOutcome::Stored);
        EXPECT_EQ(result.Path, folder.Path(QStringLiteral("BackUps/ENC500-008.sec")));
        EXPECT_EQ(ReadFile(result.Path).size(), 300);
        using Shown = QList<QPair<int, QString>>;
        const Shown told{{141, result.Path}};
        EXPECT_EQ(prompts.Shown, remote ? Shown() : told);
    }
}

TEST(FirmwareFiles, CopyWhoseSumDiffersIsNotStored) {
    DeviceFolder folder;
    const ReadBack back(QByteArray(64, 'x'));
    RecordedPrompts prompts;
    const TSecurityCopyResult result = WriteSecurityCopy(Naming(folder, std::nullopt), back.Read,
                                                         back.CheckSum + 1, false, prompts);
    EXPECT_EQ(result.Outcome, SecurityCopyOutcome::NotValid);
    const QList<QPair<int, QString>> refused{{140, QString()}};
    EXPECT_EQ(prompts.Shown, refused);
    EXPECT_FALSE(IniFile(folder.Path(QStringLiteral("NoCounter.ZQ")))
                     .SectionExists(QStringLiteral("SecurityCopy")))
        << "no number is used up";
}

TEST(FirmwareFiles, ExistingCopyIsReplacedOnlyWhenTheUserAgrees) {
    for (const bool keep : {true, false}) {
        DeviceFolder folder;
        const ReadBack back(QByteArray(40, 'n'));
        RecordedPrompts prompts;
        prompts.Keep = keep;
        const TSecurityCopyResult result = WriteSecurityCopy(
            Naming(folder, QStringLiteral("4711")), back.Read, back.CheckSum, false, prompts);
        const QString path = folder.Path(QStringLiteral("BackUps/ENC500-4711.sec"));
        EXPECT_EQ(prompts.Asked, QStringList{path});
        EXPECT_EQ(result.Outcome, keep ? SecurityCopyOutcome::Kept : SecurityCopyOutcome::Stored);
        EXPECT_EQ(ReadFile(path).size(), keep ? 32 : 40);
    }
}

TEST(FirmwareFiles, CopyFolderThatCannotBeMadeIsReported) {
    DeviceFolder folder;
    QDir(folder.Path(QStringLiteral("BackUps"))).removeRecursively();
    QFile blocker(folder.Path(QStringLiteral("BackUps")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ReadBack back(QByteArray(8, 'n'));
    RecordedPrompts prompts;
    const TSecurityCopyResult result = WriteSecurityCopy(Naming(folder, QStringLiteral("4711")),
                                                         back.Read, back.CheckSum, false, prompts);
    EXPECT_EQ(result.Outcome, SecurityCopyOutcome::FolderNotCreated);
    ASSERT_EQ(prompts.Shown.size(), 1);
    EXPECT_EQ(prompts.Shown[0].first, 143);
    EXPECT_TRUE(prompts.Shown[0].second.endsWith(QStringLiteral("/Backups/")));
}

TEST(FirmwareFiles, CopyNamedFromARemotePathStaysInTheBackupFolder) {
    DeviceFolder folder;
    const ReadBack back(QByteArray(8, 'n'));
    RecordedPrompts prompts;
    TSecurityCopyNaming naming = Naming(folder, QStringLiteral("../../x"));
    naming.FirmFileName = QStringLiteral("..\\..\\..\\evil.bin");
    const TSecurityCopyResult result =
        WriteSecurityCopy(naming, back.Read, back.CheckSum, true, prompts);
    EXPECT_EQ(result.Outcome, SecurityCopyOutcome::Stored);
    EXPECT_EQ(result.Path, folder.Path(QStringLiteral("BackUps/evil-.._.._x.sec")));
    EXPECT_TRUE(QFileInfo::exists(result.Path));
}

// The copy of the device's firmware before a remote update is named after the name the image is
// stored under (in the spelling of an image stored before under it); a name that is not stored
// gives way to the image the type file names, or without one to the type file's name, never to
// the name the client sent. The restore check box then finds the copy under that name.
TEST(FirmwareFiles, CopyOfARemoteImageIsNamedAfterTheNameItIsStoredUnder) {
    const struct {
        bool Remote;
        const char* Sent;
        const char* TypeFileFirmFile;
        const char* Copy;
    } cases[] = {
        {true, "Fresh.bin", "ENC500.bin", "Fresh-77.sec"},
        {true, "up/  stored.tab ", "ENC500.bin", "Stored-77.sec"},
        {true, "SingleTurn.ZQ", "ENC500.bin", "ENC500-77.sec"},
        {true, "..bin", "ENC500.bin", "ENC500-77.sec"},
        {true, "dir.BIN", "ENC500.bin", "ENC500-77.sec"},
        {true, ".bin", "", "NoCounter-77.sec"},
        // A name from the type file or a chosen file keeps the rule of the four characters.
        {false, "SingleTurn.ZQ", "ENC500.bin", "SingleTur-77.sec"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sent);
        DeviceFolder folder;
        QFile stored(folder.Path(QStringLiteral("Stored.TAB")));
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
        stored.close();
        ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("Dir.bin")));
        TSecurityCopyNaming naming = Naming(folder, QStringLiteral("77"));
        naming.FirmFileName = QString::fromLatin1(c.Sent);
        naming.RemoteImage = c.Remote;
        naming.TypeFileFirmFile = QString::fromLatin1(c.TypeFileFirmFile);
        const ReadBack back(QByteArray(16, 'o'));
        RecordedPrompts prompts;
        const TSecurityCopyResult result =
            WriteSecurityCopy(naming, back.Read, back.CheckSum, c.Remote, prompts);
        EXPECT_EQ(result.Outcome, SecurityCopyOutcome::Stored);
        EXPECT_EQ(result.Path, folder.Path(QStringLiteral("BackUps/") + c.Copy));
        const TSecurityCopyList list = ListSecurityCopies(naming);
        EXPECT_EQ(list.SecurityCopyPath, result.Path);
        EXPECT_TRUE(list.Usable);
    }
}

TEST(FirmwareFiles, CopyListDependsOnTheSerialNumber) {
    DeviceFolder folder;
    const QString backups = folder.Path(QStringLiteral("BackUps"));
    const struct {
        std::optional<QString> Serial;
        bool Usable;
        QStringList Names;
        QString Path;
    } cases[] = {
        {QStringLiteral("4711"), true, {}, backups + QStringLiteral("/ENC500-4711.sec")},
        {QStringLiteral("4712"), false, {}, backups + QStringLiteral("/ENC500-4712.sec")},
        // Every name that holds the stem and "-", also another firmware's.
        {std::nullopt,
         true,
         {QStringLiteral("ENC500-000.sec"), QStringLiteral("ENC500-4711.sec"),
          QStringLiteral("OLDENC500-001.sec")},
         backups + QStringLiteral("/ENC500")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Serial.value_or(QStringLiteral("none")).toStdString());
        const TSecurityCopyList list = ListSecurityCopies(Naming(folder, c.Serial));
        EXPECT_EQ(list.Usable, c.Usable);
        EXPECT_EQ(list.Names, c.Names);
        EXPECT_EQ(list.SecurityCopyPath, c.Path);
    }
    QDir(backups).removeRecursively();
    EXPECT_FALSE(ListSecurityCopies(Naming(folder, std::nullopt)).Usable);
}

TEST(FirmwareFiles, RestoreSwitchesBetweenCopyAndFile) {
    DeviceFolder folder;
    TFirmwareImage image;
    image.FirmFilePath = Fixture(QStringLiteral("ENC500.bin"));
    ASSERT_TRUE(LoadBinFile(image));
    TSecurityCopyState state;
    state.SecurityCopyPath = folder.Path(QStringLiteral("BackUps/ENC500-4711.sec"));
    ASSERT_TRUE(SelectImageSource(image, state, true));
    EXPECT_EQ(image.Bytes().size(), 32u);
    EXPECT_EQ(state.SavedFirmFilePath, Fixture(QStringLiteral("ENC500.bin")));
    ASSERT_TRUE(SelectImageSource(image, state, false));
    EXPECT_EQ(image.FirmFilePath, Fixture(QStringLiteral("ENC500.bin")));
    EXPECT_EQ(image.FirmwareCheckSum, 0x12345);
}

// ---- Saved read blocks

TEST(FirmwareFiles, SavedBlocksEndWithAZeroByte) {
    QTemporaryDir dir;
    TDeviceReadBuffer read;
    read.Allocate(0x1000, 0x100);
    for (int i = 0; i < 0x100; ++i)
        read.Data()[i] = static_cast<std::uint8_t>(i + 1);
    const struct {
        const char* Name;
        std::int32_t Count;
        qsizetype Size;
    } cases[] = {{"blocks.TAB", 0x100, 16 + 0x100 + 1},
                 {"blocks.bin", 0x100, 0x100 + 1},
                 {"short.bin", 0x10, 0x10 + 1},
                 {"capped.bin", 0x7FFFFFFF, 0x100 + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath(QString::fromLatin1(c.Name));
        ASSERT_TRUE(SaveReadBlocks(path, read, 0x1000, c.Count));
        const QByteArray file = ReadFile(path);
        ASSERT_EQ(file.size(), c.Size);
        EXPECT_EQ(file.back(), '\0');
        const bool table = c.Size == 16 + 0x100 + 1;
        EXPECT_EQ(file.startsWith(TableFileHeader(0x1000)), table);
        EXPECT_EQ(static_cast<std::uint8_t>(file[table ? 16 : 0]), 1);
    }
    EXPECT_FALSE(SaveReadBlocks(dir.filePath(QStringLiteral("none/x.bin")), read, 0, 16));
}
