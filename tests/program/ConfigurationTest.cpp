#include "app/program/Configuration.h"
#include "app/model/LanguageTable.h"
#include "app/program/ProgramVersion.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include "tests/common/StartupTestSupport.h"

#include "tests/common/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Reads the whole configuration as the main window does, and writes what it changed.
TConfiguration ReadAll(const ProgramDirScope& dir, bool newLibraryAllowed = true,
                       const QString& name = QStringLiteral("Quantrel.ini")) {
    TConfiguration config;
    config.ProgramDir = dir.Path();
    IniFile ini(dir.File(name));
    ReadProgramSection(ini, config);
    ReadOtherSections(ini, config, newLibraryAllowed);
    UpdateConfigFile(ini);
    return config;
}

QByteArray Lines(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace("\n", "\r\n");
    return bytes;
}

TEST(Configuration, FirstStartWritesEveryDefaultSectionButLinkOptionAndHelp) {
    const ProgramDirScope dir;
    ScriptedDialogs dialogs;
    const TConfiguration c = ReadAll(dir);

    const QString p = dir.Path();
    EXPECT_EQ(dir.Read(QStringLiteral("Quantrel.ini")),
              Lines(QStringLiteral("[Program]\nLanguage=GER\nComPort=COM1\n"
                                   "[Libraries]\nDLL=QNTLDLL\n"
                                   "[DataDir]\nDir=%1\nLoadLastFile=0\n"
                                   "[COMDelay]\nCmdDelay=1000\nCharDelay=1000\nEnabled=0\n"
                                   "USBHID_CycleTime=20\n"
                                   "[TabDir]\nDir=%1\nStartAdr=0xC000\nTabLength=0x1FFFF\n"
                                   "[GrafikSampleTime]\nSampleTime=20\n"
                                   "[Remote]\nState=0\n"
                                   "[DeviceDir]\nDir=%1Devices/\n"
                                   "[SearchRegistry]\nAllowed=1\n"
                                   "[Acknoledge]\nParamWrite=1\nProgramQuit=1\nAddHelpPermanent=0\n"
                                   "FileCopyAtStartUp=0\nDeviceListStartUp=1\n"
                                   "CheckProgramUpdate=0\nVersionFile=%2\nZQICReading=0\n"
                                   "[AutoSearch]\nEnabled=0\nPrinter=1\n")
                        .arg(p, TConfiguration::DefaultVersionFile())));
    EXPECT_TRUE(dialogs.History.isEmpty()) << "the program directory exists: no question";

    EXPECT_EQ(c.LanguageCode, QStringLiteral("GER"));
    EXPECT_EQ(c.PortName, QStringLiteral("COM1"));
    EXPECT_EQ(c.DllName, QStringLiteral("QNTLDLL"));
    EXPECT_EQ(c.LinkOption, QStringLiteral("9600"));
    EXPECT_EQ(c.DataPath, p);
    EXPECT_EQ(c.TabPath, p);
    EXPECT_EQ(c.DevicePath, p + QStringLiteral("Devices/"));
    EXPECT_EQ(c.LocalDevicePath, p + QStringLiteral("Devices/"));
    EXPECT_EQ(c.BmpPath, p + QStringLiteral("Bmp/"));
    EXPECT_EQ(c.TabStartAddress, 0xC000);
    EXPECT_EQ(c.TabLengthLimit, 0x1FFFF);
    EXPECT_TRUE(c.SearchRegistryAllowed);
    EXPECT_TRUE(c.PrinterAutoSearch);
}

TEST(Configuration, ExistingSectionsAreReadAndNotCompleted) {
    const ProgramDirScope dir;
    QDir(dir.Path()).mkdir(QStringLiteral("Encoders"));
    const QByteArray file = Lines(QStringLiteral("[program]\nLanguage=ENG\n"
                                                 "[Libraries]\nOption=ZQ TCP/IP\n"
                                                 "[DataDir]\nDir=%1Encoders\n"
                                                 "[COMDelay]\nCmdDelay=0x10\nEnabled=1\n"
                                                 "[TabDir]\nStartAdr=$8000\n"
                                                 "[GrafikSampleTime]\nSampleTime=0\n"
                                                 "[Remote]\n"
                                                 "[DeviceDir]\nDir=%1Encoders\n"
                                                 "[SearchRegistry]\nAllowed=0\n"
                                                 "[Acknoledge]\nZQICReading=1\nParamWrite=yes\n"
                                                 "[AutoSearch]\nPrinter=0\n")
                                      .arg(dir.Path()));
    dir.Write(QStringLiteral("Quantrel.ini"), file);
    ScriptedDialogs dialogs;
    const TConfiguration c = ReadAll(dir);

    EXPECT_EQ(dir.Read(QStringLiteral("Quantrel.ini")), file) << "nothing added to the file";
    EXPECT_TRUE(dialogs.History.isEmpty());
    EXPECT_EQ(c.LanguageCode, QStringLiteral("ENG"));
    EXPECT_EQ(c.PortName, QStringLiteral("COM1"));
    EXPECT_EQ(c.DllName, QStringLiteral("QNTLDLL"));
    EXPECT_EQ(c.LinkOption, QStringLiteral("ZQ TCP/IP"));
    EXPECT_EQ(c.DataPath, dir.Path() + QStringLiteral("Encoders/"));
    EXPECT_EQ(c.CmdDelayUs, 16);
    EXPECT_EQ(c.CharDelayUs, 1000);
    EXPECT_TRUE(c.UseDelayedTelegrams);
    EXPECT_EQ(c.UsbHidCycleMs, 20);
    EXPECT_EQ(c.TabPath, dir.Path()) << "a missing Dir key of [TabDir] is the program directory";
    EXPECT_EQ(c.TabStartAddress, 0x8000);
    EXPECT_EQ(c.TabLengthLimit, 0x1FFFF);
    EXPECT_EQ(c.GraphSampleTime, 1);
    EXPECT_EQ(c.RemoteState, 0);
    EXPECT_EQ(c.DevicePath, dir.Path() + QStringLiteral("Encoders/"));
    EXPECT_FALSE(c.SearchRegistryAllowed);
    EXPECT_TRUE(c.ZQICReadingEnable);
    EXPECT_TRUE(c.ParamWriteAcknowledge) << "a boolean that is no number reads as its default";
    EXPECT_TRUE(c.ProgramQuitAcknowledge);
    EXPECT_FALSE(c.PrinterAutoSearch);
    EXPECT_FALSE(c.PortAutoSearch);
}

TEST(Configuration, SampleTimeBelowOneReadsAsOne) {
    for (const char* value : {"0", "-5", "1", "7"}) {
        SCOPED_TRACE(value);
        const ProgramDirScope dir;
        dir.Write(QStringLiteral("Quantrel.ini"),
                  QByteArray("[GrafikSampleTime]\r\nSampleTime=") + value + "\r\n");
        const int expected = std::max(1, QByteArray(value).toInt());
        EXPECT_EQ(ReadAll(dir).GraphSampleTime, expected);
    }
}

TEST(Configuration, NumberThatIsNoNumberTakesItsDefaultAndIsTraced) {
    const ProgramDirScope dir;
    dir.Write(QStringLiteral("Quantrel.ini"),
              "[COMDelay]\r\nCmdDelay=fast\r\nCharDelay=250\r\n[TabDir]\r\nTabLength=0xZZ\r\n");
    StartTrace();
    const TConfiguration c = ReadAll(dir);
    EXPECT_EQ(c.CmdDelayUs, 1000);
    EXPECT_EQ(c.CharDelayUs, 250);
    EXPECT_EQ(c.TabLengthLimit, 0x1FFFF);
    const QString trace = TraceList().join(QLatin1Char('\n'));
    EXPECT_TRUE(trace.contains(QLatin1String("[COMDelay] CmdDelay = \"fast\" is no number")))
        << trace.toStdString();
    EXPECT_TRUE(trace.contains(QLatin1String("[TabDir] TabLength = \"0xZZ\" is no number")));
}

TEST(Configuration, OldWindowsUsesTheOlderLibraryWithoutWritingItBack) {
    const ProgramDirScope dir;
    EXPECT_EQ(ReadAll(dir, false).DllName, QStringLiteral("QNTL30x"));
    EXPECT_TRUE(dir.Read(QStringLiteral("Quantrel.ini")).contains("DLL=QNTLDLL"));

    dir.Write(QStringLiteral("Quantrel.ini"), "[Libraries]\r\nDLL=MyLink\r\n");
    EXPECT_EQ(ReadAll(dir, false).DllName, QStringLiteral("QNTL30x"));
    EXPECT_EQ(ReadAll(dir, true).DllName, QStringLiteral("MyLink"));
}

TEST(Configuration, MissingDataDirectoryAsksAndYesFallsBackToData) {
    const ProgramDirScope dir;
    dir.Write(QStringLiteral("Quantrel.ini"),
              Lines(QStringLiteral("[DataDir]\nDir=%1gone\nLoadLastFile=1\n[TabDir]\nDir=%1\n")
                        .arg(dir.Path())));
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(Yes);
    const TConfiguration c = ReadAll(dir);

    ASSERT_EQ(dialogs.MessageTexts().size(), 1);
    EXPECT_EQ(dialogs.History[0].Kind, DialogKind::Warning);
    EXPECT_EQ(dialogs.History[0].Buttons, Yes | No);
    EXPECT_EQ(c.DataPath, dir.Path() + QStringLiteral("Data/"));
    EXPECT_FALSE(c.LoadLastFile);
    EXPECT_EQ(c.TabPath, dir.Path()) << "the existing table directory stays";
    const QByteArray written = dir.Read(QStringLiteral("Quantrel.ini"));
    EXPECT_TRUE(written.contains(
        ("[DataDir]\r\nDir=" + dir.Path() + "Data/\r\nLoadLastFile=0\r\n").toUtf8()));
    EXPECT_TRUE(written.contains(("[TabDir]\r\nDir=" + dir.Path() + "\r\n").toUtf8()));
    EXPECT_FALSE(QDir(dir.Path() + QStringLiteral("Data")).exists()) << "the folder is not created";
}

TEST(Configuration, MissingDirectoriesAnsweredNoStayAsRead) {
    const ProgramDirScope dir;
    const QByteArray file =
        Lines(QStringLiteral("[DataDir]\nDir=\n[TabDir]\nDir=%1nothing\n").arg(dir.Path()));
    dir.Write(QStringLiteral("Quantrel.ini"), file);
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(No);
    const TConfiguration c = ReadAll(dir);

    EXPECT_EQ(dialogs.MessageTexts().size(), 1) << "an empty Dir counts as missing";
    EXPECT_EQ(c.DataPath, QString());
    EXPECT_EQ(c.TabPath, dir.Path() + QStringLiteral("nothing/"));
    EXPECT_TRUE(dir.Read(QStringLiteral("Quantrel.ini")).startsWith(file));
}

TEST(Configuration, MissingDeviceDirectoryFallsBackSilently) {
    const ProgramDirScope dir;
    dir.Write(QStringLiteral("Quantrel.ini"), "[DeviceDir]\r\nDir=/no/such/place\r\n");
    ScriptedDialogs dialogs;
    const TConfiguration c = ReadAll(dir);
    EXPECT_EQ(c.DevicePath, dir.Path() + QStringLiteral("Devices/"));
    EXPECT_TRUE(dir.Read(QStringLiteral("Quantrel.ini"))
                    .contains(("[DeviceDir]\r\nDir=" + dir.Path() + "Devices/\r\n").toUtf8()));
    EXPECT_TRUE(dialogs.History.isEmpty());
}

TEST(Configuration, UnwritableFileIsNamedAndTheValuesStay) {
    // A configuration path below a plain file can never be written, whoever runs the test.
    const ProgramDirScope dir;
    dir.Write(QStringLiteral("plain"), "x");
    ScriptedDialogs dialogs;
    TConfiguration config;
    config.ProgramDir = dir.Path();
    IniFile ini(dir.File(QStringLiteral("plain/Quantrel.ini")));
    ReadProgramSection(ini, config);
    ReadOtherSections(ini, config, true);
    EXPECT_FALSE(UpdateConfigFile(ini));
    ASSERT_EQ(dialogs.MessageTexts().size(), 1);
    EXPECT_EQ(dialogs.History[0].Kind, DialogKind::Error);
    EXPECT_TRUE(dialogs.History[0].Text.startsWith(QStringLiteral("Unable to write to ") +
                                                   dir.File(QStringLiteral("plain/Quantrel.ini"))));
    EXPECT_EQ(config.LanguageCode, QStringLiteral("GER"));
    EXPECT_EQ(config.DataPath, dir.Path());
}

TEST(Configuration, ReadOnlyProgramDirectoryKeepsTheOldFileWhole) {
    const ProgramDirScope dir;
    const QByteArray file("[Program]\r\nLanguage=FRA\r\n");
    dir.Write(QStringLiteral("Quantrel.ini"), file);
    QFile::setPermissions(dir.Path(), QFile::ReadOwner | QFile::ExeOwner);
    if (::access(QFile::encodeName(dir.Path()).constData(), W_OK) == 0) {
        QFile::setPermissions(dir.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user may write into read-only folders";
    }
    ScriptedDialogs dialogs;
    const TConfiguration c = ReadAll(dir);
    QFile::setPermissions(dir.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(c.LanguageCode, QStringLiteral("FRA"));
    ASSERT_FALSE(dialogs.MessageTexts().isEmpty());
    EXPECT_TRUE(dialogs.MessageTexts().last().contains(dir.File(QStringLiteral("Quantrel.ini"))));
    EXPECT_EQ(dir.Read(QStringLiteral("Quantrel.ini")), file);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
}

TEST(Configuration, AFileThatCannotBeWrittenIsNamedAndLeftWhole) {
    const ProgramDirScope dir;
    const QByteArray file("[Program]\r\nLanguage=FRA\r\n");
    dir.Write(QStringLiteral("Quantrel.ini"), file);
    ScriptedDialogs dialogs;
    TConfiguration c;
    {
        // The missing sections cannot be written: the disk refuses every byte past the 16th.
        const FileSizeLimit limit(16);
        c = ReadAll(dir);
    }
    EXPECT_EQ(c.LanguageCode, QStringLiteral("FRA"));
    EXPECT_EQ(c.CmdDelayUs, TConfiguration().CmdDelayUs);
    ASSERT_FALSE(dialogs.MessageTexts().isEmpty());
    EXPECT_TRUE(dialogs.MessageTexts().last().contains(dir.File(QStringLiteral("Quantrel.ini"))));
    EXPECT_EQ(dir.Read(QStringLiteral("Quantrel.ini")), file);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
}

TEST(ProgVersionCheck, ReadsFiveCharactersBehindTheMarker) {
    const ProgramDirScope dir;
    TConfiguration config;
    config.CheckProgramUpdate = true;
    config.VersionFile = dir.File(QStringLiteral("version.txt"));
    const struct {
        QByteArray Content;
        bool Found;
        const char* Version;
    } cases[] = {
        {"Version : V5.18 released", true, "V5.18"},
        {"Version : V5", true, "V5"},
        {"Tool\r\nVersion : V6.01\r\n", true, "Tool\r\nV6.01"},
        {"Version: V5.18", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Content.toStdString());
        dir.Write(QStringLiteral("version.txt"), c.Content);
        QString available = QStringLiteral("old");
        EXPECT_EQ(CheckProgVersion(config, available), c.Found);
        EXPECT_EQ(available, QString::fromLatin1(c.Version));
    }

    dir.Write(QStringLiteral("version.txt"), "Version : V5.18");
    QString available;
    config.CheckProgramUpdate = false;
    EXPECT_FALSE(CheckProgVersion(config, available)) << "not asked to look";
    config.CheckProgramUpdate = true;
    config.VersionFile = dir.File(QStringLiteral("missing.txt"));
    EXPECT_FALSE(CheckProgVersion(config, available));
}

TEST(ProgVersionCheck, BoxTextSaysWhetherAnUpdateIsNeeded) {
    EXPECT_EQ(ProgramVersionText(QStringLiteral("V5.17"), QStringLiteral("V5.17")),
              LanguageText(191) + QStringLiteral("V5.17") + LanguageText(194));
    EXPECT_EQ(ProgramVersionText(QStringLiteral("V5.17"), QStringLiteral("V5.18")),
              LanguageText(191) + QStringLiteral("V5.17") + LanguageText(192) +
                  QStringLiteral("V5.18") + LanguageText(193));
}

TEST(ProgVersionCheck, VersionAndBuildFromTheFileVersion) {
    EXPECT_EQ(ProgramVersionFromFileVersion(QStringLiteral("5.1.7.46")), QStringLiteral("V5.17"));
    EXPECT_EQ(BuildNumberFromFileVersion(QStringLiteral("5.1.7.46")), QStringLiteral("046"));
    EXPECT_EQ(BuildNumberFromFileVersion(QStringLiteral("5.1.7.146")), QStringLiteral("146"));
    EXPECT_EQ(BuildNumberFromFileVersion(QStringLiteral("No Data")), QString());
}

} // namespace
