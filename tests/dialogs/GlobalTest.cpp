// The settings dialog with its real widgets offscreen: what picking and saving writes to the
// configuration file, the languages without texts, the summary editor and option flags, the port
// and USB-HID survey over a fixture sysfs tree, the USB adapter check, and the way from the dialog
// to going online over the simulator's pseudo-terminal.
#include "app/dialogs/Global.h"
#include "app/dialogs/SerialPorts.h"
#include "app/dialogs/SettingsSummary.h"
#include "app/model/LanguageTable.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/OsInfo.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "tests/common/FakeLibrary.h"
#include "tests/common/StartupTestSupport.h"
#include "tests/fakelink/FakeLinkControl.h"
#include "tests/fakelink/FakeProgramDir.h"

#include "tests/common/SimulatedDevice.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// The survey sees the fixture machine; of its ports these can be opened.
TSerialPortSurvey FixtureSurvey(const QString& ptsDir) {
    TSerialPortSurvey survey(
        {QStringLiteral(QNTL_FIXTURE_DIR "/sysfs"), QStringLiteral("/dev"), ptsDir, "/proc"});
    survey.Probe = [](const QString& port) {
        return port == "COM4" || port == "/dev/ttyACM0" || port == "/dev/ttyUSB1";
    };
    return survey;
}

// A user's pick in a combo box: the item selected, then the box's handler.
void Pick(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void DoubleClick(QListWidget* list, int row) {
    ASSERT_LT(row, list->count());
    list->setCurrentRow(row);
    emit list->itemDoubleClicked(list->item(row));
}

QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

class GlobalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        SelectBrand(QStringLiteral("/opt/zq/Quantrel"));
        Config.ProgramDir = Dir.Path();
        Config.LinkOption = QStringLiteral("9600 Baud");
        Config.PortName = QStringLiteral("COM4");
        OsClass = 10;
        SetLanguage(QStringLiteral("ENG"));
        SerialPortSurvey() = FixtureSurvey(NoPts.path());
    }
    void TearDown() override {
        Form.reset();
        SerialPortSurvey() = TSerialPortSurvey();
        SetLanguage(QStringLiteral("GER"));
    }

    TGlobal& Open() {
        Form = std::make_unique<TGlobal>();
        Form->show();
        Dialogs.History.clear();
        return *Form;
    }
    // A key of the configuration file as written; nothing when it is not there.
    std::optional<QString> Key(const char* section, const char* key) const {
        IniFile ini(Dir.File("Quantrel.ini"));
        if (!ini.ValueExists(section, key))
            return std::nullopt;
        return ini.ReadString(section, key, {});
    }

    ProgramDirScope Dir;
    QTemporaryDir NoPts;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TGlobal> Form;
};

TEST_F(GlobalTest, SavingWritesLanguagePortAndLinkOptionAndASecondClickCloses) {
    TGlobal& form = Open();
    EXPECT_EQ(form.objectName(), "Global");
    EXPECT_EQ(form.windowTitle(), "Global");
    EXPECT_EQ(form.COMPortLabel->text(), "COM4");
    EXPECT_EQ(form.ComboBox3->currentText(), "9600 Baud");
    EXPECT_EQ(form.Speichern->text(), "OK");

    Pick(form.ComboBox3, "USB");
    EXPECT_EQ(form.COMPortLabel->text(), "COM4") << "the first port of the list";
    Pick(form.ComboBox1, "/dev/ttyACM0");
    Pick(form.ComboBox2, "ITA");
    EXPECT_TRUE(form.SettingsChanged);
    EXPECT_EQ(form.Speichern->text(), LanguageText(64));
    EXPECT_EQ(form.GroupBox2->title(), LanguageText(63));
    EXPECT_EQ(CurrentLanguage, 2) << "the language is switched at once";
    EXPECT_EQ(Config.PortName, "COM4") << "port and option wait for the save button";
    EXPECT_FALSE(Key("Program", "ComPort"));

    form.Speichern->click();
    EXPECT_EQ(Config.PortName, "/dev/ttyACM0");
    EXPECT_EQ(Config.LinkOption, "USB");
    EXPECT_EQ(Config.LanguageCode, "ITA");
    EXPECT_EQ(Key("Program", "ComPort"), "/dev/ttyACM0");
    EXPECT_EQ(Key("Libraries", "Option"), "USB");
    EXPECT_EQ(Key("Program", "Language"), "ITA");
    EXPECT_FALSE(form.SettingsChanged);
    EXPECT_EQ(form.Speichern->text(), "OK");
    EXPECT_TRUE(form.isVisible());

    form.Speichern->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(Dialogs.History.isEmpty());
}

TEST_F(GlobalTest, LanguagesWithoutTextsAreSavedAsGerman) {
    struct Case {
        const char* picked;
        int languageAfterPick;
        bool captionsRefreshed;
        const char* saved;
        bool notAvailable;
    };
    for (const Case& c : {Case{"SWE", 0, false, "GER", true}, Case{"SUO", 0, true, "GER", true},
                          Case{"POR", 0, true, "POR", false}, Case{"ITA", 2, true, "ITA", false}}) {
        SCOPED_TRACE(c.picked);
        SetLanguage(QStringLiteral("ENG"));
        TGlobal& form = Open();
        const QString englishCaption = form.GroupBox2->title();
        Pick(form.ComboBox2, c.picked);
        EXPECT_EQ(form.LanguageLabel->text(), c.picked);
        EXPECT_EQ(CurrentLanguage, c.languageAfterPick);
        EXPECT_EQ(form.GroupBox2->title() != englishCaption, c.captionsRefreshed);
        form.Speichern->click();
        EXPECT_EQ(Config.LanguageCode, c.saved);
        EXPECT_EQ(Key("Program", "Language"), c.saved);
        EXPECT_EQ(Dialogs.MessageTexts(),
                  c.notAvailable ? QStringList{LanguageText(62)} : QStringList{});
    }
}

TEST_F(GlobalTest, ClosingWithUnsavedChangesAsksAndKeepsTheOldPort) {
    TGlobal& form = Open();
    Pick(form.ComboBox1, "/dev/ttyUSB1");
    Dialogs.AnswerMessage(No);
    form.close();
    EXPECT_TRUE(form.isVisible()) << "No keeps the dialog open";
    Dialogs.AnswerMessage(Yes);
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Dialogs.MessageTexts(), (QStringList{LanguageText(5), LanguageText(5)}));
    EXPECT_EQ(Config.PortName, "COM4");
    EXPECT_FALSE(Key("Program", "ComPort"));
}

TEST_F(GlobalTest, LinkOptionsShowTheirPortControls) {
    EXPECT_EQ(OfferedDllOptions(false).last(), "ZQ TCP/IP") << "the older library has no HID";
    EXPECT_EQ(OfferedDllOptions(true).size(), 8);

    // The default option text "9600" names no item: nothing is selected, the port is shown.
    Config.LinkOption = QStringLiteral("9600");
    TGlobal& form = Open();
    EXPECT_EQ(form.ComboBox3->count(), 8);
    EXPECT_EQ(form.ComboBox3->currentIndex(), -1);
    EXPECT_TRUE(form.ComboBox1->isVisible());
    EXPECT_FALSE(form.EditTCPIP->isVisible());

    struct Case {
        const char* option;
        bool portShown, surveyShown, editShown;
        const char* title;
        const char* edit; // expected address text, when shown
    };
    for (const Case& c : {Case{"ZQ TCP/IP", false, false, true, "TCP-IP-Address :", "0.0.0.0"},
                          Case{"USB-HID", false, true, true, "USB-HID :", "0xA362"},
                          Case{"ZQ I2C-Bus", true, true, false, "CommPort :", nullptr},
                          Case{"AUTO", true, true, false, "CommPort :", nullptr}}) {
        SCOPED_TRACE(c.option);
        form.EditTCPIP->setText(QStringLiteral("COM4"));
        Pick(form.ComboBox3, c.option);
        EXPECT_EQ(form.DLLOptionLabel->text(), c.option);
        EXPECT_EQ(form.ComboBox1->isVisible(), c.portShown);
        EXPECT_EQ(form.COMPortLabel->isVisible(), c.portShown);
        EXPECT_EQ(form.SpeedButton1->isVisible(), c.surveyShown);
        EXPECT_EQ(form.EditTCPIP->isVisible(), c.editShown);
        EXPECT_EQ(form.GroupBox3->title(), c.title);
        if (c.edit) {
            EXPECT_EQ(form.EditTCPIP->text(), c.edit);
        }
    }

    // A saved address is shown as it stands; a HID option without one gets the first device.
    Config.LinkOption = QStringLiteral("ZQ TCP/IP");
    Config.PortName = QStringLiteral("10.0.0.5:54520");
    form.FormActivate();
    EXPECT_EQ(form.EditTCPIP->text(), "10.0.0.5:54520");
    Config.LinkOption = QStringLiteral("USB-HID");
    Config.PortName = QStringLiteral("COM1");
    form.FormActivate();
    EXPECT_EQ(form.EditTCPIP->text(), "0xA361");
    EXPECT_FALSE(form.ComboBox1->isVisible());
}

TEST_F(GlobalTest, SummaryEditorStoresNumbersAndRefusesOthers) {
    TGlobal& form = Open();
    form.BitBtn2->click();
    EXPECT_EQ(form.InfoViewMode, 2);
    EXPECT_TRUE(form.ListBox1->isVisible());
    EXPECT_TRUE(form.CheckListBox1->isVisible());
    EXPECT_FALSE(form.GroupBox3->isVisible());
    EXPECT_FALSE(form.Speichern->isVisible());
    EXPECT_EQ(Items(form.ListBox1),
              (QStringList{"GrafikSampleTime (in 50 ms-Steps) = 20", "CmdDelay (in us) = 1000",
                           "CharDelay (in us) = 1000", "HID-Cycle (in ms) = 20"}));

    struct Case {
        int line;
        std::optional<QString> answer;
        const char* expectedLine; // the line after the edit
        const char* refusedName;  // message 39 with this name, or none
    };
    for (const Case& c :
         {Case{1, QStringLiteral("250"), "CmdDelay (in us) = 250", nullptr},
          Case{0, QStringLiteral("0"), "GrafikSampleTime (in 50 ms-Steps) = 0", nullptr},
          Case{3, QStringLiteral("0x10"), "HID-Cycle (in ms) = 16", nullptr},
          Case{2, QStringLiteral("-1"), "CharDelay (in us) = 1000", "CharDelay (in us) "},
          Case{2, QStringLiteral("12ms"), "CharDelay (in us) = 1000", "CharDelay (in us) "},
          Case{2, QString(), "CharDelay (in us) = 1000", nullptr},
          Case{2, std::nullopt, "CharDelay (in us) = 1000", nullptr}}) {
        SCOPED_TRACE(c.expectedLine);
        Dialogs.History.clear();
        Dialogs.AnswerText(c.answer);
        DoubleClick(form.ListBox1, c.line);
        ASSERT_FALSE(Dialogs.History.isEmpty());
        EXPECT_EQ(Dialogs.History[0].Caption, "Edit Option");
        EXPECT_EQ(form.ListBox1->item(c.line)->text(), c.expectedLine);
        EXPECT_EQ(Dialogs.MessageTexts(),
                  c.refusedName ? QStringList{LanguageText(39) + c.refusedName} : QStringList{});
    }
    EXPECT_EQ(Dialogs.History.size(), 1) << "a cancelled edit asks nothing more";
    EXPECT_EQ(Config.CmdDelayUs, 250);
    EXPECT_EQ(Config.GraphSampleTime, 0) << "the start-up raises 0 later";
    EXPECT_EQ(Config.CharDelayUs, 1000);
    EXPECT_EQ(Key("COMDelay", "CmdDelay"), "250");
    EXPECT_EQ(Key("GrafikSampleTime", "SampleTime"), "0");
    EXPECT_EQ(Key("COMDelay", "USBHID_CycleTime"), "16");
    EXPECT_EQ(Key("Acknoledge", "ZQICReading"), "0") << "every summary setting is written";

    // The option lines below the numbers are no number lines.
    Dialogs.History.clear();
    form.ListBox1->addItem(QStringLiteral("not a number line"));
    DoubleClick(form.ListBox1, 4);
    EXPECT_TRUE(Dialogs.History.isEmpty());

    form.BitBtn2->click();
    EXPECT_TRUE(form.GroupBox3->isVisible()) << "the same button leads back";
    EXPECT_FALSE(form.ListBox1->isVisible());
}

// Going between the settings view and the lists, however often and by whichever way, leaves each
// view at its own size: the group boxes are not stretched by the room the lists took.
TEST_F(GlobalTest, ViewsKeepTheirSizesAcrossToggles) {
    TGlobal& form = Open();
    QApplication::processEvents();
    const QSize settingsSize = form.size();
    const int boxHeight = form.GroupBox3->height();
    form.BitBtn2->click();
    QApplication::processEvents();
    const QSize infoSize = form.size();
    EXPECT_GE(form.CheckListBox1->height(), form.CheckListBox1->minimumHeight())
        << "every flag in view";
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        form.BitBtn2->click();
        QApplication::processEvents();
        EXPECT_TRUE(form.GroupBox3->isVisible());
        EXPECT_EQ(form.size(), settingsSize);
        EXPECT_EQ(form.GroupBox3->height(), boxHeight);
        form.BitBtn2->click();
        QApplication::processEvents();
        EXPECT_EQ(form.size(), infoSize);
    }
    // Closed in the list view: shown again at the settings view's size.
    form.hide();
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.size(), settingsSize);
    EXPECT_EQ(form.GroupBox3->height(), boxHeight);
    // Back from the port survey.
    form.SpeedButton1->click();
    QApplication::processEvents();
    ASSERT_FALSE(form.GroupBox3->isVisible());
    form.BitBtn2->click();
    QApplication::processEvents();
    EXPECT_EQ(form.size(), settingsSize);
    EXPECT_EQ(form.GroupBox3->height(), boxHeight);
}

TEST_F(GlobalTest, OptionFlagsFollowTheCheckListAndAreWrittenAtOnce) {
    TGlobal& form = Open();
    form.BitBtn2->click();
    ASSERT_EQ(form.CheckListBox1->count(), kOptionFlagCount);
    EXPECT_EQ(form.CheckListBox1->item(1)->text(), "RemoteEnable");
    EXPECT_EQ(form.CheckListBox1->item(11)->text(), "ZQIC Reading Enable");
    const std::array<bool, kOptionFlagCount> defaults = OptionFlags(TConfiguration());
    for (int i = 0; i < kOptionFlagCount; ++i)
        EXPECT_EQ(form.CheckListBox1->item(i)->checkState() == Qt::Checked, defaults[i]) << i;

    form.CheckListBox1->item(1)->setCheckState(Qt::Checked);
    QApplication::processEvents();
    form.CheckListBox1->item(4)->setCheckState(Qt::Unchecked);
    QApplication::processEvents();
    EXPECT_EQ(Config.RemoteState, 1);
    EXPECT_FALSE(Config.ProgramQuitAcknowledge);
    EXPECT_EQ(Key("Remote", "State"), "1");
    EXPECT_EQ(Key("Acknoledge", "ProgramQuit"), "0");
    EXPECT_EQ(Key("COMDelay", "CmdDelay"), "1000");
    EXPECT_EQ(form.CheckListBox1->item(1)->checkState(), Qt::Checked) << "rebuilt from the flags";

    form.CheckListBox1->item(1)->setCheckState(Qt::Unchecked);
    QApplication::processEvents();
    EXPECT_EQ(Config.RemoteState, 0);
    EXPECT_EQ(Key("Remote", "State"), "0");
}

TEST_F(GlobalTest, AutomaticLoadIsWrittenAtOnceAndTheFileButtonOpensAFile) {
    TGlobal& form = Open();
    int opened = 0;
    form.OpenParameterFile = [&opened] { ++opened; };
    form.AutoLoadCheckBox->click();
    EXPECT_TRUE(Config.LoadLastFile);
    EXPECT_EQ(Key("DataDir", "LoadLastFile"), "1");
    form.AutoLoadCheckBox->click();
    EXPECT_EQ(Key("DataDir", "LoadLastFile"), "0");

    form.FormActivate();
    ASSERT_TRUE(form.SpeedButton2->isVisible());
    form.SpeedButton2->click();
    EXPECT_TRUE(form.AutoLoadCheckBox->isChecked());
    EXPECT_EQ(Key("DataDir", "LoadLastFile"), "1");
    EXPECT_EQ(opened, 1);
}

TEST_F(GlobalTest, HighDensityScreensScaleTheFormsText) {
    TGlobal& form = Open();
    const double size = form.font().pointSizeF();
    form.ScaleForDpi(96);
    EXPECT_DOUBLE_EQ(form.font().pointSizeF(), size);
    form.ScaleForDpi(120);
    EXPECT_DOUBLE_EQ(form.font().pointSizeF(), size * 96 / 120);
    EXPECT_DOUBLE_EQ(form.COMPortLabel->font().pointSizeF(), size * 96 / 120)
        << "the bold labels follow";
}

TEST_F(GlobalTest, ButtonsWithoutATargetDoNotPretendToAct) {
    TGlobal& form = Open();
    EXPECT_FALSE(form.BitBtn1->isVisible()) << "no directories dialog";
    EXPECT_FALSE(form.SpeedButton2->isVisible()) << "no way to open a parameter file";
    EXPECT_TRUE(form.BitBtn3->isVisible()) << "it carries the brand logo";
    EXPECT_FALSE(form.BitBtn3->isEnabled());
    EXPECT_FALSE(form.BitBtn3->icon().isNull());
}

TEST_F(GlobalTest, SurveyListsThePortsAndTakesAPickedOne) {
    TGlobal& form = Open();
    form.SpeedButton1->click();
    EXPECT_EQ(form.InfoViewMode, 1);
    EXPECT_TRUE(form.ListBox1->isVisible());
    EXPECT_FALSE(form.CheckListBox1->isVisible());
    EXPECT_EQ(Items(form.ListBox1),
              (QStringList{"COM1   = Serial port (ttyS0) (not available !)",
                           "COM4   = Serial port (ttyS3)", "/dev/ttyACM0   = Encoder CDC (ttyACM0)",
                           "/dev/ttyUSB0   = FT232R USB UART (ttyUSB0) (not available !)",
                           "/dev/ttyUSB1   = ZQ Serial Port (ttyUSB1)"}));

    DoubleClick(form.ListBox1, 0);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(187)});
    DoubleClick(form.ListBox1, 1);
    EXPECT_EQ(Dialogs.History.size(), 1) << "the port in use asks nothing";

    Dialogs.History.clear();
    Dialogs.AnswerMessage(No);
    DoubleClick(form.ListBox1, 2);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{PortMismatchQuestion("COM4", "/dev/ttyACM0")});
    EXPECT_EQ(Config.PortName, "COM4");

    Dialogs.AnswerMessage(Yes);
    DoubleClick(form.ListBox1, 2);
    EXPECT_EQ(Config.PortName, "/dev/ttyACM0");
    EXPECT_EQ(Config.LinkOption, "9600 Baud");
    EXPECT_EQ(Key("Program", "ComPort"), "/dev/ttyACM0");
    EXPECT_EQ(Key("Libraries", "Option"), "9600 Baud");
    EXPECT_TRUE(form.GroupBox3->isVisible()) << "the settings view returns";
    EXPECT_EQ(form.ComboBox1->currentText(), "/dev/ttyACM0");
    EXPECT_EQ(form.COMPortLabel->text(), "/dev/ttyACM0");

    // The adapter's own port takes the adapter's link option with it.
    form.SpeedButton1->click();
    Dialogs.AnswerMessage(Yes);
    DoubleClick(form.ListBox1, 4);
    EXPECT_EQ(Config.PortName, "/dev/ttyUSB1");
    EXPECT_EQ(Config.LinkOption, "ZQ USB-Adapter");
    EXPECT_EQ(Key("Libraries", "Option"), "ZQ USB-Adapter");
    EXPECT_EQ(form.ComboBox3->currentText(), "ZQ USB-Adapter");
    EXPECT_EQ(form.DLLOptionLabel->text(), "ZQ USB-Adapter");
}

TEST_F(GlobalTest, NoPortThatOpensGivesMessage166UnlessUsbHidIsChosen) {
    SerialPortSurvey().Probe = [](const QString&) { return false; };
    for (const char* option : {"9600 Baud", "USB-HID"}) {
        SCOPED_TRACE(option);
        Config.LinkOption = QLatin1String(option);
        Dialogs.History.clear();
        Form = std::make_unique<TGlobal>();
        const bool hid = Config.LinkOption == QLatin1String("USB-HID");
        EXPECT_EQ(Dialogs.MessageTexts(), hid ? QStringList{} : QStringList{LanguageText(166)});
        ASSERT_EQ(Form->ComboBox1->count(), 1);
        Form->show();
        EXPECT_EQ(Form->ComboBox1->currentText(), "COM ??");
    }
}

TEST_F(GlobalTest, UsbAdapterCheckBeforeGoingOnline) {
    TSerialPortSurvey withAdapter = FixtureSurvey(NoPts.path());
    TSerialPortSurvey withoutAdapter({NoPts.path(), "/dev", NoPts.path(), "/proc"});
    struct Case {
        int32_t osClass;
        const char* option;
        bool adapterPresent;
        const char* port;
        DialogButton answer; // to the question of message 182
        bool goOn;
        int message; // first message shown: 181, 182 (the question), or 0
        const char* portAfter;
    };
    for (const Case& c : {
             Case{1, "ZQ USB-Adapter", false, "COM4", Ok, true, 0, "COM4"}, // Windows 95
             Case{4, "ZQ USB-Adapter", false, "COM4", Ok, true, 0, "COM4"}, // Windows ME
             Case{10, "9600 Baud", false, "COM4", Ok, true, 0, "COM4"},
             Case{10, "ZQ USB-Adapter", false, "COM4", Ok, false, 181, "COM4"},
             Case{10, "ZQ USB-Adapter", true, "/dev/ttyUSB1", Ok, true, 0, "/dev/ttyUSB1"},
             Case{10, "ZQ USB-Adapter", true, "COM4", No, false, 182, "COM4"},
             Case{10, "ZQ USB-Adapter", true, "COM4", Yes, true, 182, "/dev/ttyUSB1"},
         }) {
        SCOPED_TRACE(testing::Message() << c.osClass << " " << c.option << " " << c.port);
        OsClass = c.osClass;
        Config.LinkOption = QLatin1String(c.option);
        Config.PortName = QLatin1String(c.port);
        SerialPortSurvey() = c.adapterPresent ? withAdapter : withoutAdapter;
        Dialogs.History.clear();
        if (c.message == 182)
            Dialogs.AnswerMessage(c.answer);
        // Without the dialog, as going online asks it.
        EXPECT_EQ(CheckUsbAdapterPortForOnline(), c.goOn);
        const QStringList texts = Dialogs.MessageTexts();
        if (c.message == 0) {
            EXPECT_TRUE(texts.isEmpty());
        } else {
            EXPECT_TRUE(!texts.isEmpty() && texts[0].startsWith(LanguageText(c.message)));
        }
        EXPECT_EQ(Config.PortName, c.portAfter);
        if (c.message == 182) {
            EXPECT_EQ(texts.value(0), PortMismatchQuestion("COM4", "/dev/ttyUSB1"));
        }
    }
    EXPECT_EQ(Config.LinkOption, "ZQ USB-Adapter");
    EXPECT_EQ(Key("Program", "ComPort"), "/dev/ttyUSB1");
    EXPECT_EQ(Key("Libraries", "Option"), "ZQ USB-Adapter");

    // With the dialog, taking the adapter's port shows it there too.
    Config.PortName = QStringLiteral("COM4");
    TGlobal& form = Open();
    Global = &form;
    Dialogs.AnswerMessage(Yes);
    EXPECT_TRUE(CheckUsbAdapterPortForOnline());
    EXPECT_EQ(form.COMPortLabel->text(), "/dev/ttyUSB1");
    EXPECT_EQ(form.ComboBox1->currentText(), "/dev/ttyUSB1");
    EXPECT_EQ(form.ComboBox3->currentText(), "ZQ USB-Adapter");
    Form.reset();
    EXPECT_EQ(Global, nullptr);
}

// The USB-HID part of the survey asks the library (the fake here) for every product id.
class GlobalHidTest : public GlobalTest {
protected:
    void SetUp() override {
        GlobalTest::SetUp();
        ASSERT_TRUE(Fakes.IsValid());
        ASSERT_TRUE(Fakes.CopyFake("QNTLGLOBAL"));
        ASSERT_TRUE(LoadFakeLibrary(Fakes, Fake, "QNTLGLOBAL"));
        DllLoaded = true;
    }
    void TearDown() override {
        GlobalTest::TearDown();
        DeviceLinkApi().Unload();
        DllLoaded = false;
    }
    TFakeProgramDir Fakes;
    TFakeLinkControl Fake;
};

TEST_F(GlobalHidTest, FoundDevicesAreListedAndTakenAsTheAddress) {
    Fake.SetResult("DLLFindTheHID", 1);
    Fake.SetIdentification("DLLReadHIDDeviceInfo", "/dev/hidraw2");
    TGlobal& form = Open();
    form.SpeedButton1->click();
    const QStringList lines = Items(form.ListBox1);
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], "HID-Device found ! (vid_0403&pid_a360)");
    EXPECT_EQ(lines[7], "HID-Device found ! (vid_0403&pid_a367)");
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLFindTheHID(41831,1027)"));

    // Not the HID option yet: message 219; Yes takes the address and the option.
    Dialogs.AnswerMessage(Yes);
    DoubleClick(form.ListBox1, 3);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(219)});
    EXPECT_EQ(Config.PortName, "0xA363");
    EXPECT_EQ(Config.LinkOption, "USB-HID");
    EXPECT_EQ(Key("Program", "ComPort"), "0xA363");
    EXPECT_EQ(Key("Libraries", "Option"), "USB-HID");
    EXPECT_EQ(form.EditTCPIP->text(), "0xA363");
    EXPECT_TRUE(form.EditTCPIP->isVisible());
    EXPECT_FALSE(form.ComboBox1->isVisible());
    EXPECT_EQ(form.ComboBox3->currentText(), "USB-HID");

    // The address in use asks nothing; another one asks message 220.
    form.SpeedButton1->click();
    Dialogs.History.clear();
    DoubleClick(form.ListBox1, 3);
    EXPECT_TRUE(Dialogs.History.isEmpty());
    Dialogs.AnswerMessage(No);
    DoubleClick(form.ListBox1, 1);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(220)});
    EXPECT_EQ(Config.PortName, "0xA363");

    Dialogs.History.clear();
    form.SetHidAddress(QStringLiteral("0xA368"));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(221)});
    EXPECT_EQ(Config.PortName, "0xA363");
}

TEST_F(GlobalHidTest, NoDeviceFoundIsSaidOnlyForTheHidOptionAndNoLibraryIsAskedUnbound) {
    Config.LinkOption = QStringLiteral("USB-HID");
    TGlobal& form = Open();
    form.SpeedButton1->click();
    EXPECT_EQ(form.ListBox1->item(0)->text(), "No HID-Device found ! ");

    DllLoaded = false;
    Fake.ClearCalls();
    form.BitBtn2->click(); // back to the settings view
    form.SpeedButton1->click();
    EXPECT_FALSE(FakeCalled(Fake.Calls(), "DLLFindTheHID"));
    EXPECT_EQ(form.ListBox1->item(0)->text(), "No HID-Device found ! ");
}

// The whole way with the real library and the simulator on a pseudo-terminal: the dialog lists the
// simulator's terminal, the choice is saved, and the next start goes online over it.
class GlobalLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        Pty = Simulator.Start({QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                               QStringLiteral("--pty"), QStringLiteral("--baud"),
                               QStringLiteral("9600")});
        ASSERT_FALSE(Pty.isEmpty()) << "the simulator named no terminal";
        QDir(Dir.Path()).mkpath("Server");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                                Dir.File("Server/SingleTurn.ZQ")));
    }
    void TearDown() override {
        Form.reset();
        CloseWindowAndLibrary(Window);
        Simulator.Stop();
    }

    // A start of the program: the main window reads the configuration file of the program folder.
    void Start() {
        Form.reset();
        Window.reset();
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        Window = std::make_unique<TMain>();
        Config.DevicePath = Dir.File("Server/");
        Config.LocalDevicePath = Dir.File("Devices/");
        Window->RefreshDeviceList(true);
        if (!DeviceLinkApi().IsBound()) {
            ASSERT_TRUE(LoadLinkLibrary());
        }
        DllLoaded = true;
        Window->CreateOnlineControls();
        Form = std::make_unique<TGlobal>();
        Global = Form.get();
    }

    TSimulatorProcess Simulator;
    QString Pty;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
    std::unique_ptr<TGlobal> Form;
};

TEST_F(GlobalLinkTest, ThePickedTerminalIsSavedAndTheNextStartGoesOnlineOverIt) {
    Start();
    ASSERT_GE(Form->ComboBox1->findText(Pty), 0) << "ports listed: " << Form->ComboBox1->count();

    // The menu item opens the dialog modally; the user picks and saves, then closes it.
    bool picked = false;
    QTimer::singleShot(0, [&] {
        TGlobal* form = qobject_cast<TGlobal*>(QApplication::activeModalWidget());
        if (!form)
            return;
        Pick(form->ComboBox3, "9600 Baud");
        Pick(form->ComboBox1, Pty);
        form->Speichern->click();
        form->Speichern->click();
        picked = true;
    });
    Window->Global1->trigger();
    ASSERT_TRUE(picked);
    IniFile ini(Dir.File("Quantrel.ini"));
    EXPECT_EQ(ini.ReadString("Program", "ComPort", {}), Pty);
    EXPECT_EQ(ini.ReadString("Libraries", "Option", {}), "9600 Baud");

    Start();
    EXPECT_EQ(Config.PortName, Pty);
    EXPECT_EQ(Config.LinkOption, "9600 Baud");
    SetLanguage(QStringLiteral("ENG"));
    Window->OnlineButtonClick();
    ASSERT_TRUE(Window->OnlineActive) << Dialogs.MessageTexts().join('|').toStdString();
    TOnlineMachine& machine = Window->OnlineMachine();
    QElapsedTimer timer;
    timer.start();
    while (machine.LinkStatus != LinkState::Cyclic && timer.elapsed() < 20000) {
        Window->Timer1Timer();
        QThread::msleep(50);
    }
    EXPECT_EQ(machine.LinkStatus, LinkState::Cyclic)
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_EQ(Window->findChild<QLabel*>("DeviceLabel")->text(), "QSE 58 Singleturn");
}

} // namespace
