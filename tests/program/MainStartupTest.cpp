#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/TypeFileReader.h"
#include "app/program/Brands.h"
#include "app/program/Main.h"
#include "app/program/OsInfo.h"
#include "app/program/ProgramVersion.h"
#include "app/program/StartUp.h"
#include "platform/Dialogs.h"

#include "tests/common/ModalCloser.h"
#include "tests/common/StartupTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class OldWindows : public OsVersionQuery {
public:
    OldWindows() { SetAppOsVersionQuery(this); }
    ~OldWindows() override { SetAppOsVersionQuery(nullptr); }
    OsVersionRecord Version() const override {
        return {OsPlatform::Windows9x, 4, 10, 1998, QStringLiteral("A")};
    }
};

// A device directory with one type file, so that building the device list succeeds.
void AddDeviceDirectory(const ProgramDirScope& dir) {
    QDir(dir.Path()).mkdir(QStringLiteral("Devices"));
    QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                dir.File(QStringLiteral("Devices/SingleTurn.ZQ")));
}

// Starts the main window in a fresh program directory with the given command line.
struct Started {
    explicit Started(QStringList commandLine, const QByteArray& ini = {},
                     const QString& iniName = QStringLiteral("Quantrel.ini")) {
        AddDeviceDirectory(Dir);
        if (!ini.isEmpty())
            Dir.Write(iniName, ini);
        ResetStartupGlobals(commandLine);
        Window = std::make_unique<TMain>();
    }
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
};

QStringList TraceTexts() {
    QStringList texts;
    for (const QString& line : TraceList())
        texts.append(line.mid(line.indexOf(QLatin1String("  = ")) + 4));
    return texts;
}

TEST(MainStartup, EveryStepLeavesItsTraceLineInOrder) {
    const Started s({QStringLiteral("/opt/zq/Quantrel")});
    EXPECT_EQ(
        TraceTexts(),
        (QStringList{"Start-Time", "Startup TMain", "ReadProgInfo ready", "CheckStartPrm_1 ready",
                     "GetOSInfo ready", "GetBuiltInfos ready", "CheckStartPrm_2 ready",
                     "CheckStartPrm_3 ready", "CheckStartPrm_4 ready", "Create NewLists ready",
                     "Create IniFile ready", "Language Set ready", "Sections reading ready",
                     "CheckProgVersion ready", "DeviceList ready", "Registry read ready"}));
    EXPECT_TRUE(s.Dialogs.History.isEmpty());
    ASSERT_NE(s.Window->ComboBox1, nullptr);
    EXPECT_GE(s.Window->ComboBox1->count(), 1) << "the device list was built";
}

TEST(MainStartup, BuildsStateListsAndConfiguration) {
    const Started s({QStringLiteral("/opt/zq/Quantrel")},
                    "[Program]\r\nLanguage=ENG\r\nComPort=/dev/ttyUSB0\r\n");
    const TMain& w = *s.Window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quantrel"));
    EXPECT_EQ(BrandIndex, 0);
    EXPECT_TRUE(w.TakeDeviceValues);
    EXPECT_TRUE(w.ConfirmDifferences);
    EXPECT_FALSE(w.OnlineActive);
    EXPECT_EQ(OsClass, 10);
    EXPECT_TRUE(w.NewLibraryAllowed);
    EXPECT_TRUE(OsVersionText.startsWith(QLatin1String("Linux Version: ")));
    EXPECT_EQ(ProgVersion, ProgramVersionFromFileVersion(QLatin1String(kProgramFileVersion)));
    EXPECT_TRUE(BuildText.startsWith(QLatin1String(" Build : ")));
    EXPECT_NE(PrmList, nullptr);
    EXPECT_NE(PrmTabList, nullptr);
    EXPECT_NE(PrmComboList, nullptr);
    EXPECT_NE(DeviceList, nullptr);
    EXPECT_NE(ErrorTextList, nullptr);
    EXPECT_NE(InfoTextList, nullptr);
    EXPECT_EQ(Config.ProgramDir, s.Dir.Path());
    EXPECT_EQ(Config.PortName, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(CurrentLanguage, 1) << "English applied";
    EXPECT_EQ(w.ZQICText, QStringLiteral("---"));
    EXPECT_EQ(w.ZQICValue->text(), QStringLiteral("---"));
    EXPECT_TRUE(TypeFileSettings.SecurityCopyOn);
    EXPECT_FALSE(w.LogExpertMode);
    EXPECT_TRUE(w.ArtLabel->text().isEmpty());
    EXPECT_TRUE(s.Dir.Read(QStringLiteral("Quantrel.ini")).contains("[AutoSearch]"));
    SetLanguage(QStringLiteral("GER"));
}

TEST(MainStartup, ControlsCarryTheirNames) {
    const Started s({QStringLiteral("Quantrel")});
    const TMain& w = *s.Window;
    for (const char* name : {"Graphic1", "Umrechnungaktiv1", "OnlineHilfe1", "Hilfedatei1",
                             "ProgrammVersion1", "ShowZQFile1", "EditZQFile1"})
        EXPECT_NE(w.findChild<QAction*>(QLatin1String(name)), nullptr) << name;
    for (const char* name : {"Datei1", "RecentFiles", "Extra1", "Hilfe1", "PopupMenu1"})
        EXPECT_NE(w.findChild<QMenu*>(QLatin1String(name)), nullptr) << name;
    for (const char* name : {"HelpButton", "ZQICButton"})
        EXPECT_NE(w.findChild<QToolButton*>(QLatin1String(name)), nullptr) << name;
    for (const char* name : {"ZQICValue", "DevFileDate", "ArtLabel", "SerLabel"})
        EXPECT_NE(w.findChild<QLabel*>(QLatin1String(name)), nullptr) << name;
    EXPECT_NE(w.findChild<QStatusBar*>(QStringLiteral("StatusBar1")), nullptr);
    EXPECT_EQ(w.StatusPanels[0]->width(), 270);
}

TEST(MainStartup, SwitchesShowGraphAndServiceControls) {
    {
        const Started s({QStringLiteral("Quantrel")});
        EXPECT_FALSE(s.Window->Graphic1->isVisible());
        EXPECT_FALSE(s.Window->Umrechnungaktiv1->isVisible());
        EXPECT_EQ(s.Window->DevFileDate->contextMenuPolicy(), Qt::NoContextMenu);
        EXPECT_FALSE(s.Window->AutoProgMode);
        EXPECT_FALSE(s.Window->AskDeviceNumber);
    }
    {
        const Started s({QStringLiteral("Quantrel"), QStringLiteral("GRAF"), QStringLiteral("hex"),
                         QStringLiteral("autoprog"), QStringLiteral("devadr"),
                         QStringLiteral("/data/Anna/Enc.PRM")});
        EXPECT_TRUE(s.Window->Graphic1->isVisible());
        EXPECT_TRUE(s.Window->Umrechnungaktiv1->isVisible());
        EXPECT_EQ(s.Window->DevFileDate->contextMenuPolicy(), Qt::CustomContextMenu);
        EXPECT_TRUE(s.Window->AutoProgMode);
        EXPECT_TRUE(s.Window->AskDeviceNumber);
        EXPECT_EQ(StartPrmFile, QStringLiteral("/data/Anna/Enc.PRM"));
        EXPECT_EQ(s.Window->CheckStartPrm(), 0x1 | 0x2 | 0x100 | 0x400 | 0x80);
    }
}

TEST(MainStartup, BrandDecidesTitleConfigurationFileAndHelp) {
    const struct {
        const char* Program;
        bool OnlineHelp, HelpButton;
    } cases[] = {
        {"/opt/Spindo", true, true},
        {"/opt/TramvikConfigurationTool", false, true},
        {"/opt/Prontel", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program);
        const Started s({QString::fromLatin1(c.Program)});
        EXPECT_EQ(s.Window->windowTitle(), BrandTitle);
        EXPECT_TRUE(QFile::exists(s.Dir.File(BrandTitle + QStringLiteral(".ini"))));
        EXPECT_FALSE(QFile::exists(s.Dir.File(QStringLiteral("Quantrel.ini"))));
        EXPECT_EQ(s.Window->OnlineHilfe1->isVisible(), c.OnlineHelp);
        EXPECT_EQ(s.Window->Hilfedatei1->isVisible(), c.OnlineHelp);
        EXPECT_EQ(!s.Window->HelpButton->isHidden(), c.HelpButton);
    }
}

TEST(MainStartup, UnknownProgramNameUsesDotIni) {
    const Started s({QStringLiteral("/opt/encoder-tool")});
    EXPECT_EQ(BrandIndex, 0);
    EXPECT_TRUE(QFile::exists(s.Dir.File(QStringLiteral(".ini"))));
}

TEST(MainStartup, OldWindowsGetsTheFixedVersionAndOlderLibrary) {
    const OldWindows old;
    const Started s({QStringLiteral("Quantrel")});
    EXPECT_EQ(OsClass, 2);
    EXPECT_EQ(ProgVersion, QStringLiteral("V5.17"));
    EXPECT_EQ(BuildText, QStringLiteral("---"));
    EXPECT_EQ(Config.DllName, QStringLiteral("QNTLDLL"));
    const OsVersionRecord win95{OsPlatform::Windows9x, 4, 0, 950, QString()};
    EXPECT_FALSE(ClassifyOsVersion(win95).NewLibraryAllowed);
}

TEST(MainStartup, IdentCodeControlsFollowTheSetting) {
    {
        const Started s({QStringLiteral("Quantrel")});
        EXPECT_TRUE(s.Window->ZQICButton->isHidden());
        EXPECT_TRUE(s.Window->ZQICValue->isHidden());
    }
    const Started s({QStringLiteral("Quantrel")}, "[Acknoledge]\r\nZQICReading=1\r\n");
    EXPECT_FALSE(s.Window->ZQICButton->isHidden());
    EXPECT_FALSE(s.Window->ZQICValue->isHidden());
    // No code yet: the button is off and a click opens no label for "---".
    EXPECT_EQ(s.Window->ZQICValue->text(), QStringLiteral("---"));
    EXPECT_FALSE(s.Window->ZQICButton->isEnabled());
    const TModalCloser closer(50);
    s.Window->ZQICButton->click();
    EXPECT_EQ(closer.Count(), 0);
}

TEST(MainStartup, ProgramVersionItemOnlyWithAPublishedVersion) {
    {
        const Started s({QStringLiteral("Quantrel")});
        EXPECT_FALSE(s.Window->ProgrammVersion1->isVisible());
    }
    ProgramDirScope server;
    server.Write(QStringLiteral("version.txt"), "Version : V6.02\r\n");
    const Started s({QStringLiteral("Quantrel")},
                    ("[Acknoledge]\r\nCheckProgramUpdate=1\r\nVersionFile=" +
                     server.File(QStringLiteral("version.txt")) + "\r\n")
                        .toUtf8());
    EXPECT_TRUE(s.Window->ProgrammVersion1->isVisible());
    EXPECT_EQ(AvailableVersion, QStringLiteral("V6.02"));

    ScriptedDialogs dialogs;
    s.Window->ProgrammVersion1->trigger();
    ASSERT_EQ(dialogs.History.size(), 1);
    EXPECT_EQ(dialogs.History[0].Kind, DialogKind::Information);
    EXPECT_EQ(dialogs.History[0].Text, ProgramVersionText(ProgVersion, QStringLiteral("V6.02")));
}

TEST(MainStartup, UnreadableConfigurationIsNamedAndNotOverwritten) {
    ProgramDirScope dir;
    ASSERT_TRUE(QDir(dir.Path()).mkdir(QStringLiteral("Quantrel.ini")));
    AddDeviceDirectory(dir);
    ScriptedDialogs dialogs;
    ResetStartupGlobals({QStringLiteral("Quantrel")});
    const TMain window;
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("Unable to read ") +
                                                  dir.File(QStringLiteral("Quantrel.ini"))});
    EXPECT_TRUE(QFileInfo(dir.File(QStringLiteral("Quantrel.ini"))).isDir());
    EXPECT_EQ(Config.LanguageCode, QStringLiteral("GER"));
}

TEST(MainStartup, RecentFilesHiddenUntilTheListIsRead) {
    const Started s({QStringLiteral("Quantrel")}, "[SearchRegistry]\r\nAllowed=0\r\n");
    EXPECT_FALSE(s.Window->RecentFiles->menuAction()->isVisible());
}

TEST(MainStartup, DestructorFreesTheModelLists) {
    {
        const Started s({QStringLiteral("Quantrel")});
        ASSERT_NE(PrmList, nullptr);
    }
    EXPECT_EQ(PrmList, nullptr);
    EXPECT_EQ(DeviceList, nullptr);
    EXPECT_EQ(InfoTextList, nullptr);
}

TEST(PrinterSearch, TurnedOffSearchesNothing) {
    ScriptedDialogs dialogs;
    PrinterAvailable = true;
    bool asked = false;
    PrinterSearch(false, [&] {
        asked = true;
        return true;
    });
    EXPECT_FALSE(asked);
    EXPECT_FALSE(PrinterAvailable);
    EXPECT_TRUE(dialogs.History.isEmpty());
}

TEST(PrinterSearch, NoPrinterWarnsAndDisablesPrinting) {
    ScriptedDialogs dialogs;
    PrinterSearch(true, [] { return false; });
    EXPECT_FALSE(PrinterAvailable);
    ASSERT_EQ(dialogs.History.size(), 1);
    EXPECT_EQ(dialogs.History[0].Text, LanguageText(164));
    EXPECT_EQ(dialogs.History[0].Kind, DialogKind::Warning);

    PrinterSearch(true, [] { return true; });
    EXPECT_TRUE(PrinterAvailable);
    EXPECT_EQ(dialogs.History.size(), 1);
}

TEST(PrinterSearch, PdfOutputIsAlwaysThere) {
    EXPECT_TRUE(SystemPrinterUsable());
}

} // namespace
