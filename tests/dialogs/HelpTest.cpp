// Help and manuals through a stub launcher: the online-help address per brand row, the brand's
// manual, the type file's manuals kept inside "OpManuals", the program tool's argument list, the
// shell-open result, the hint styles, the rows' help buttons and the directories dialog.
#include "app/dialogs/Help.h"
#include "app/dialogs/DesktopLauncher.h"
#include "app/dialogs/DirForm.h"
#include "app/model/LanguageTable.h"
#include "app/model/TypeFileReader.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "tests/common/StartupTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

class StubLauncher : public DesktopLauncher {
public:
    StubLauncher() { SetAppLauncher(this); }
    ~StubLauncher() override { SetAppLauncher(nullptr); }
    bool OpenUrl(const QUrl& url) override {
        Opened << url;
        return OpenResult;
    }
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory) override {
        Started << Start{program, arguments, workingDirectory};
        return StartResult;
    }
    struct Start {
        QString Program;
        QStringList Arguments;
        QString Directory;
    };
    QList<QUrl> Opened;
    QList<Start> Started;
    bool OpenResult = true;
    bool StartResult = true;
};

TEST(OnlineHelpAddress, ComposedPerBrandRow) {
    struct Case {
        int Row;
        QString Url;
        QString Expected;
    };
    const QString download = QLatin1String(kDeviceFileDownloadPage);
    const Case cases[] = {
        // No [Help] section: the brand title, behind the brand's own domain (row 0: download page).
        {0, "Quantrel", download},
        {1, "Ferrolab Tool", "http://www.osmira.com//Ferrolab Tool"},
        {2, "help/index.html", "http://www.dantrix.com//help/index.html"},
        {3, "Nivora", "http://www.nivora.com//Nivora"},
        // A web address is used as it stands, on every row.
        {0, "http://example.org/a", "http://example.org/a"},
        {1, "http://example.org/b", "http://example.org/b"},
        {5, "see http://example.org/c", "see http://example.org/c"},
        {2, "https://example.org/d", "https://example.org/d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnlineHelpAddress(c.Row, c.Url, BrandTable()[c.Row].WebAddress), c.Expected)
            << c.Row << " " << c.Url.toStdString();
    // A domain given without "www." gets it.
    EXPECT_EQ(OnlineHelpAddress(1, "x", "example.org/"), "http://www.example.org/x");
    EXPECT_EQ(OnlineHelpAddress(1, "http://" + QString(600, 'a'), {}).size(), 519);
}

TEST(HintStyle, LaterNamePartsOverrideEarlierOnes) {
    const QColor aqua(0x00, 0xFF, 0xFF);
    const QColor yellow(0xFF, 0xFF, 0x00);
    struct Case {
        const char* Name;
        bool Special;
        int Ms;
        QColor Colour;
    };
    const Case cases[] = {
        {"HelpInfo3", true, 20000, aqua},      {"Bez1", true, 10000, yellow},
        {"Label7", true, 10000, yellow},       {"ListLogFile", true, 20000, aqua},
        {"HelpInfoBez1", true, 10000, yellow}, {"Bez1ListLogFile", true, 20000, aqua},
        {"OnlineButton", false, 0, QColor()},  {"Label5", false, 0, QColor()},
    };
    for (const Case& c : cases) {
        const THintStyle style = HintStyleFor(QLatin1String(c.Name));
        EXPECT_EQ(style.Special, c.Special) << c.Name;
        if (c.Special) {
            EXPECT_EQ(style.HideTimeoutMs, c.Ms) << c.Name;
            EXPECT_EQ(style.Colour, c.Colour) << c.Name;
        }
    }
}

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        SelectBrand(QStringLiteral("/opt/zq/Quantrel"));
        Window = std::make_unique<TMain>();
        Main = Window.get();
        Config.ProgramDir = Dir.Path();
        QDir(Dir.Path()).mkpath("OpManuals");
        TypeFileSettings = TTypeFileSettings();
        Dialogs.History.clear();
    }
    void TearDown() override {
        Window.reset();
        TypeFileSettings = TTypeFileSettings();
    }
    QStringList OpenedFiles() const {
        QStringList files;
        for (const QUrl& url : Launcher.Opened)
            files << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        return files;
    }

    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    StubLauncher Launcher;
    std::unique_ptr<TMain> Window;
};

TEST_F(HelpTest, OnlineHelpOpensTheConfiguredAddressOrShowsTheHomePage) {
    SelectBrand(QStringLiteral("/opt/kv/Ferrolab Tool"));
    Window->OnlineHilfe1->trigger();
    EXPECT_EQ(OpenedFiles(), QStringList{"http://www.osmira.com//Ferrolab Tool"});
    // [Help] Url is read, nothing is written.
    Dir.Write("Ferrolab Tool.ini", "[Help]\r\nUrl=http://help.example.org/ferrolab\r\n");
    const QByteArray before = Dir.Read("Ferrolab Tool.ini");
    Window->OnlineHilfe1->trigger();
    EXPECT_EQ(OpenedFiles().value(1), "http://help.example.org/ferrolab");
    EXPECT_EQ(Dir.Read("Ferrolab Tool.ini"), before);
    EXPECT_TRUE(Dialogs.History.isEmpty());

    Launcher.Opened.clear();
    SelectBrand(QStringLiteral("/opt/tv/TramvikConfigurationTool"));
    Window->OnlineHilfe1->trigger();
    EXPECT_TRUE(Launcher.Opened.isEmpty());
    EXPECT_EQ(Dialogs.MessageTexts(),
              QStringList{"Please visit out homepage : " + BrandWebAddress + " "});
}

TEST_F(HelpTest, HelpButtonOpensTheBrandsManualForItsLanguage) {
    // Names from files are looked up without regard to case.
    for (const char* name :
         {"qntl_manual.PDF", "OEM-E-BA-D-0003-00.pdf", "OEM-E-BA-GB-0003-00.pdf"})
        Dir.Write(QStringLiteral("OpManuals/") + name, "%PDF");
    struct Case {
        const char* Program;
        const char* Language;
        const char* Opened; // nullptr: nothing, and the message names where the help is
        QString Address;
    };
    const Case cases[] = {
        {"/opt/zq/Quantrel", "GER", "qntl_manual.PDF", {}},
        {"/opt/zq/Quantrel", "ENG", nullptr, QLatin1String(kDeviceFileDownloadPage)},
        {"/opt/tv/TramvikConfigurationTool", "GER", "OEM-E-BA-D-0003-00.pdf", {}},
        {"/opt/tv/TramvikConfigurationTool", "ENG", "OEM-E-BA-GB-0003-00.pdf", {}},
        {"/opt/tv/TramvikConfigurationTool", "ITA", nullptr, BrandTable()[4].WebAddress},
        {"/opt/kv/Ferrolab Tool", "GER", nullptr, "http://www.osmira.com//Ferrolab Tool"},
    };
    for (const Case& c : cases) {
        SelectBrand(QLatin1String(c.Program));
        Config.LanguageCode = QLatin1String(c.Language);
        Launcher.Opened.clear();
        Dialogs.History.clear();
        Window->HelpButton->click();
        const QStringList expected =
            c.Opened ? QStringList{Dir.File(QStringLiteral("OpManuals/") + c.Opened)}
                     : QStringList{};
        // A brand without a manual in the language says so, with the address of its help.
        const QStringList told =
            c.Opened ? QStringList{} : QStringList{LanguageText(4) + "\n" + c.Address};
        EXPECT_EQ(OpenedFiles(), expected) << c.Program << " " << c.Language;
        EXPECT_EQ(Dialogs.MessageTexts(), told) << c.Program << " " << c.Language;
        Launcher.Opened.clear();
        Dialogs.History.clear();
        Window->Hilfedatei1->trigger();
        EXPECT_EQ(OpenedFiles(), expected) << c.Program << " " << c.Language << " (menu)";
        EXPECT_EQ(Dialogs.MessageTexts(), told) << c.Program << " " << c.Language << " (menu)";
    }
}

TEST_F(HelpTest, AManualOrHelpAddressTheDesktopCannotOpenIsReported) {
    Dir.Write("OpManuals/Device.pdf", "%PDF");
    Launcher.OpenResult = false;
    Window->OpenManual("Device.pdf");
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(4) + "\nDevice.pdf"});
    ASSERT_EQ(Dialogs.History.size(), 1);
    EXPECT_EQ(Dialogs.History[0].Kind, DialogKind::Error);

    Dialogs.History.clear();
    SelectBrand(QStringLiteral("/opt/kv/Ferrolab Tool"));
    Window->OnlineHilfe1->trigger();
    ASSERT_EQ(Launcher.Opened.size(), 2);
    EXPECT_EQ(Dialogs.MessageTexts(),
              QStringList{LanguageText(4) + "\n" + Launcher.Opened.last().toString()});
}

TEST_F(HelpTest, TypeFileManualsOpenOnlyInsideTheManualsFolder) {
    Dir.Write("OpManuals/Device.pdf", "%PDF");
    Dir.Write("OpManuals/pins.pdf", "%PDF");
    Dir.Write("secret.pdf", "%PDF");
    QDir(Dir.Path()).mkpath("OpManuals/de");
    Dir.Write("OpManuals/de/Handbuch.pdf", "%PDF");
    ASSERT_TRUE(QFile::link(Dir.File("secret.pdf"), Dir.File("OpManuals/link.pdf")));

    TypeFileSettings.DeviceManualFile = "DEVICE.PDF";
    TypeFileSettings.PinAssignmentFile = "pins.pdf";
    Window->Betriebsanleitung1->trigger();
    Window->Steckerbelegung1->trigger();
    EXPECT_EQ(OpenedFiles(),
              (QStringList{Dir.File("OpManuals/Device.pdf"), Dir.File("OpManuals/pins.pdf")}));

    Launcher.Opened.clear();
    Window->OpenManual("de\\handbuch.pdf");
    EXPECT_EQ(OpenedFiles(), QStringList{Dir.File("OpManuals/de/Handbuch.pdf")});

    Launcher.Opened.clear();
    for (const QString& name :
         {QStringLiteral("../secret.pdf"), QStringLiteral("..\\secret.pdf"), Dir.File("secret.pdf"),
          QStringLiteral("link.pdf"), QStringLiteral("missing.pdf"), QString()})
        Window->OpenManual(name);
    EXPECT_TRUE(Launcher.Opened.isEmpty()) << OpenedFiles().join('|').toStdString();
    // Each refused name is reported, never opened.
    EXPECT_EQ(Dialogs.MessageTexts().size(), 6);
    for (const QString& text : Dialogs.MessageTexts())
        EXPECT_TRUE(text.startsWith(LanguageText(4))) << text.toStdString();
}

TEST_F(HelpTest, ProgramToolStartsWithAnArgumentListInItsFolder) {
    QDir(Dir.Path()).mkpath("Tool");
    TypeFileSettings.DataBaseName = Dir.File("Tool/store.sh");
    // Shell characters stay text of one argument.
    TypeFileSettings.DataBaseOption = "-f \"my data.db\" ;rm -rf x $(id)";
    Window->StartProgramTool();
    ASSERT_EQ(Launcher.Started.size(), 1);
    EXPECT_EQ(Launcher.Started[0].Program, Dir.File("Tool/store.sh"));
    EXPECT_EQ(Launcher.Started[0].Arguments,
              (QStringList{"-f", "my data.db", ";rm", "-rf", "x", "$(id)"}));
    EXPECT_EQ(QDir(Launcher.Started[0].Directory), QDir(Dir.File("Tool")));
    EXPECT_TRUE(Dialogs.History.isEmpty());

    // A start that fails says so; a folder that does not exist and an empty name start nothing.
    Launcher.StartResult = false;
    Window->StartProgramTool();
    EXPECT_EQ(Dialogs.MessageTexts(),
              QStringList{"Program-Tool not exists !!\nPlease store Data manual !!"});
    Launcher.Started.clear();
    Dialogs.History.clear();
    TypeFileSettings.DataBaseName = Dir.File("NoFolder/store.sh");
    Window->StartProgramTool();
    TypeFileSettings.DataBaseName.clear();
    Window->StartProgramTool();
    EXPECT_TRUE(Launcher.Started.isEmpty());
    EXPECT_TRUE(Dialogs.History.isEmpty());

    Launcher.StartResult = true;
    Window->StartBdeSetup();
    ASSERT_EQ(Launcher.Started.size(), 1);
    EXPECT_EQ(Launcher.Started[0].Program, Dir.File("BDE.exe"));
    EXPECT_TRUE(Launcher.Started[0].Arguments.isEmpty());
}

TEST_F(HelpTest, ShellOpenRecordsItsResult) {
    Dir.Write("report.txt", "x");
    EXPECT_TRUE(Window->ShellOpen(Dir.File("report.txt")));
    EXPECT_EQ(Window->ShellResultText, "No Error");
    EXPECT_EQ(OpenedFiles(), QStringList{Dir.File("report.txt")});
    EXPECT_FALSE(Window->ShellOpen(Dir.File("missing.txt")));
    EXPECT_EQ(Window->ShellResultText, "Error-No 2");
    Launcher.OpenResult = false;
    EXPECT_FALSE(Window->ShellOpen(Dir.Path()));
    EXPECT_EQ(Window->ShellResultText, "Error-No 31");
}

class DirFormTest : public HelpTest {
protected:
    void SetUp() override {
        HelpTest::SetUp();
        for (const char* folder : {"Data", "Tab", "Dev"})
            QDir(Dir.Path()).mkpath(QLatin1String(folder));
        Config.DataPath = Dir.File("Data/");
        Config.TabPath = Dir.File("Tab/");
        Config.DevicePath = Dir.File("Dev/");
        SetLanguage(QStringLiteral("ENG"));
        Form = std::make_unique<TDirForm>();
    }
    void TearDown() override {
        Form.reset();
        HelpTest::TearDown();
    }
    QString Key(const char* section) const {
        return IniFile(Dir.File("Quantrel.ini"))
            .ReadString(QLatin1String(section), QStringLiteral("Dir"), QStringLiteral("<none>"));
    }
    std::unique_ptr<TDirForm> Form;
};

TEST_F(DirFormTest, OkWritesTheThreeDirKeys) {
    EXPECT_TRUE(Form->DevDir->isChecked());
    EXPECT_EQ(Form->ActPath->text(), Dir.File("Dev/"));
    QDir(Dir.Path()).mkpath("Other");
    Form->DataDir->click();
    EXPECT_EQ(Form->ActPath->text(), Dir.File("Data/"));
    // Typed without the trailing separator: the dialog adds it.
    Form->ActPath->clear();
    Form->ActPath->insert(Dir.File("Other"));
    EXPECT_EQ(Form->DataDir->text(), Dir.File("Other"));
    Form->BitBtn3->click();
    EXPECT_EQ(Key("DataDir"), Dir.File("Other/"));
    EXPECT_EQ(Key("TabDir"), Dir.File("Tab/"));
    EXPECT_EQ(Key("DeviceDir"), Dir.File("Dev/"));
    EXPECT_EQ(Config.DataPath, Dir.File("Other/"));
    EXPECT_TRUE(Dialogs.History.isEmpty());
}

TEST_F(DirFormTest, AMissingDirectoryFallsBackToTheProgramDirWithAWarning) {
    Form->TabDir->click();
    Form->ActPath->clear();
    Form->ActPath->insert(Dir.File("Nowhere/"));
    Form->BitBtn3->click();
    EXPECT_EQ(Key("TabDir"), Dir.Path());
    EXPECT_EQ(Config.TabPath, Dir.Path());
    EXPECT_EQ(Form->TabDir->text(), Dir.Path());
    EXPECT_EQ(Key("DataDir"), Dir.File("Data/"));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(195)});
    EXPECT_EQ(Dialogs.History[0].Kind, DialogKind::Warning);
}

TEST_F(DirFormTest, ThePickerMakesANewDirectoryAndHandsItsPathBack) {
    TDirDlg& picker = *Form->DirDlg;
    Form->BitBtn2->click();
    EXPECT_TRUE(picker.isVisible());
    picker.SetDirectory(Dir.File("Data"));
    const QString start = picker.Directory();
    Dialogs.AnswerText(std::nullopt);
    picker.BitBtn1->click();
    EXPECT_EQ(picker.Directory(), start) << "cancelled";
    Dialogs.AnswerText(QStringLiteral("Run1"));
    picker.BitBtn1->click();
    EXPECT_TRUE(QFileInfo(Dir.File("Data/Run1")).isDir());
    EXPECT_EQ(picker.Directory(), Dir.File("Data/Run1"));
    EXPECT_EQ(picker.PathName->text(), Dir.File("Data/Run1"));
    EXPECT_EQ(Dialogs.History[0].Text, "New Directory :");
    EXPECT_EQ(Dialogs.History[0].Caption, "Select Directory");

    picker.BitBtn2->click();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(Form->ActPath->text(), Dir.File("Data/Run1"));
    EXPECT_EQ(Form->DevDir->text(), Dir.File("Data/Run1"));
}

} // namespace
