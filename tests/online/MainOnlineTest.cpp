// The main window going online and offline against the fake device-link library: the link option
// table reaching DLLOpenComm, the question of message 5, the "devadr" prompt, the device reset,
// the online timer from the link search to cyclic values, and the owner-drawn status panels.
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/TypeFileReader.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/MainLibraryHost.h"
#include "app/online/OnlineState.h"
#include "app/online/ParaChangeForm.h"
#include "app/program/Configuration.h"
#include "app/program/LoadDLL.h"
#include "app/program/Main.h"
#include "app/program/OsInfo.h"
#include "app/program/StartSwitches.h"
#include "app/program/StatusPanels.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tests/common/FakeLibrary.h"
#include "tests/common/ModalCloser.h"
#include "tests/common/StartupTestSupport.h"
#include "tests/fakelink/FakeLinkControl.h"
#include "tests/fakelink/FakeProgramDir.h"

#include "tests/common/ProgramFolders.h"
#include "tests/common/SimulatedDevice.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts pixels of `colour` in the image.
int CountPixels(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                ++count;
    return count;
}

class MainOnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Fakes.IsValid());
        ASSERT_TRUE(Fakes.CopyFake("QNTLMAIN"));
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        SetAppClock(&Clock);
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        ASSERT_TRUE(LoadFakeLibrary(Fakes, Fake, "QNTLMAIN"));
        DllLoaded = true;
        Window->CreateOnlineControls();
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = QStringLiteral("127.0.0.1:4000");
        Config.CharDelayUs = 11;
        Config.CmdDelayUs = 22;
        Config.UsbHidCycleMs = 33;
        Config.ProgramQuitAcknowledge = false;
        Fake.SetIdentification("DLLGetDeviceID", "QSE 58 Singleturn");
        Dialogs.History.clear();
    }
    void TearDown() override {
        Window.reset();
        DeviceLinkApi().Unload();
        DllLoaded = false;
        SetAppClock(nullptr);
    }

    QString Panel(int index) const { return Window->StatusPanels[index]->text(); }
    // One tick seeing `status`; a read-all pass started in it sees the same status again.
    void Tick(int32_t status) {
        Fake.SetStatus(status);
        Fake.QueueStatus(status);
        Fake.QueueStatus(status);
        Window->Timer1Timer();
    }

    TFakeProgramDir Fakes;
    ProgramDirScope Dir;
    ManualClock Clock;
    ScriptedDialogs Dialogs;
    TFakeLinkControl Fake;
    std::unique_ptr<TMain> Window;
};

TEST_F(MainOnlineTest, GoingOnlineOpensTheLinkWithTheOptionsCodeAndEnablesTheOnlineControls) {
    struct Case {
        const char* Option;
        bool Delayed;
        const char* Expected;
    };
    const Case cases[] = {
        {"ZQ TCP/IP", false, "DLLOpenComm(127.0.0.1:4000,10,11,22,"},
        {"USB", true, "DLLOpenComm(127.0.0.1:4000,7,11,22,"},
        {"AUTO", false, "DLLOpenComm(127.0.0.1:4000,3,11,22,"},
        {"Something", false, "DLLOpenComm(127.0.0.1:4000,3,11,22,"},
    };
    for (const Case& c : cases) {
        Config.LinkOption = QString::fromLatin1(c.Option);
        Config.UseDelayedTelegrams = c.Delayed;
        Fake.ClearCalls();
        Window->OnlineButtonClick();
        const std::string open = std::string(c.Expected) + std::to_string(OsClass) + ",1)";
        EXPECT_TRUE(FakeCalled(Fake.Calls(), open)) << Fake.Calls();
        EXPECT_TRUE(Window->OnlineActive);
        EXPECT_TRUE(Window->Online1->isChecked());
        EXPECT_TRUE(Window->OnlineButton->isChecked());
        EXPECT_TRUE(Window->ReadAllButton->isEnabled());
        EXPECT_TRUE(Window->DeviceReset1->isEnabled());
        EXPECT_TRUE(Window->Timer1->isActive());
        EXPECT_TRUE(Window->ReadAllRequest);
        EXPECT_EQ(Panel(0), "Communication started");
        Window->OnlineButtonClick();
        EXPECT_FALSE(Window->OnlineActive);
        EXPECT_FALSE(Window->Timer1->isActive());
        EXPECT_FALSE(Window->ReadAllButton->isEnabled());
        EXPECT_FALSE(Window->DeviceReset1->isEnabled());
        EXPECT_FALSE(Window->OnlineButton->isChecked());
        EXPECT_EQ(Panel(0), "Communication stopped");
        EXPECT_EQ(FakeCallLines(Fake.Calls()).back(), "DLLCloseComm()");
    }
}

TEST_F(MainOnlineTest, UsbHidPassesItsCycleAndNeedsTheAdapter) {
    Config.LinkOption = QStringLiteral("USB-HID");
    Config.PortName = QStringLiteral("0xA361");
    Window->OnlineButtonClick();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(202)});
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_FALSE(FakeCalled(Fake.Calls(), "DLLOpenComm"));

    Fake.SetResult("DLLFindTheHID", 1);
    Window->OnlineButtonClick();
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLFindTheHID(41825,1027)"));
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLOpenComm(0xA361,11,11,33,"));
}

TEST_F(MainOnlineTest, UnsavedChangesAskMessage5First) {
    // The menu item and the button as the user works them; both show the link as it is.
    const auto linkShown = [this](bool online) {
        EXPECT_EQ(Window->OnlineActive, online);
        EXPECT_EQ(Window->OnlineButton->isChecked(), online);
        EXPECT_EQ(Window->Online1->isChecked(), online);
    };
    Window->ShowParameterState(3);
    Dialogs.AnswerMessage(No);
    Window->Online1->trigger();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(5)});
    EXPECT_FALSE(FakeCalled(Fake.Calls(), "DLLOpenComm"));
    linkShown(false);
    Dialogs.AnswerMessage(No);
    Window->OnlineButton->click();
    linkShown(false);

    Dialogs.AnswerMessage(Yes);
    Window->Online1->trigger();
    linkShown(true);

    // Going offline asks again; No keeps the link, the button down and the check mark.
    Dialogs.AnswerMessage(No);
    Window->Online1->trigger();
    linkShown(true);
    Dialogs.AnswerMessage(No);
    Window->OnlineButton->click();
    linkShown(true);
    EXPECT_FALSE(FakeCalled(Fake.Calls(), "DLLCloseComm"));
    Dialogs.AnswerMessage(Yes);
    Window->OnlineButtonClick();
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_EQ(Window->ParameterState, 0) << "offline clears the changed state";
}

TEST_F(MainOnlineTest, WithoutACompleteBindingNothingIsCalled) {
    DllLoaded = false;
    Window->Online1->trigger();
    EXPECT_STREQ(Fake.Calls(), "");
    EXPECT_FALSE(Window->OnlineButton->isChecked());
    EXPECT_FALSE(Window->Online1->isChecked());
    EXPECT_FALSE(Window->OnlineActive);
}

TEST_F(MainOnlineTest, RefusedLinkGoesBackOfflineWithMessage7) {
    Fake.SetResult("DLLOpenComm", 0);
    Window->OnlineButtonClick();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(7)});
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_FALSE(Window->Timer1->isActive());
    EXPECT_EQ(FakeCallLines(Fake.Calls()).back(), "DLLCloseComm()");
}

TEST_F(MainOnlineTest, TheLibrarysOwnOpenFailureIsShownBeforeMessage7) {
    Fake.SetResult("DLLOpenComm", 0);
    Fake.AddLogLine("CgosLibInitialize() failed!");
    Window->OnlineButtonClick();
    EXPECT_EQ(Dialogs.MessageTexts(),
              (QStringList{QStringLiteral("CgosLibInitialize() failed!"), LanguageText(7)}));
    EXPECT_FALSE(Window->OnlineActive);
}

TEST_F(MainOnlineTest, DevadrPromptAcceptsOnlyOneToNine) {
    Window->AskDeviceNumber = true;
    Dialogs.AnswerText(QStringLiteral("12"));
    Dialogs.AnswerText(QStringLiteral("x"));
    Dialogs.AnswerText(QStringLiteral("7"));
    Window->OnlineButtonClick();
    ASSERT_EQ(Dialogs.History.size(), 3);
    EXPECT_EQ(Dialogs.History[0].Caption, "New DeviceNo (1 .. 9)");
    EXPECT_EQ(Dialogs.History[0].Text, "DeviceNo : ");
    EXPECT_EQ(Dialogs.History[0].Extra, "1");
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLOpenComm(127.0.0.1:4000,10,11,22," +
                                             std::to_string(OsClass) + ",7)"));
    Window->OnlineButtonClick();

    Dialogs.AnswerText(QString());
    Window->OnlineButtonClick();
    EXPECT_EQ(Window->DeviceNumber, 1) << "an empty entry is device 1";
    Window->OnlineButtonClick();
    Window->DeviceNumber = 4;
    Dialogs.AnswerText(std::nullopt);
    Window->OnlineButtonClick();
    EXPECT_EQ(Window->DeviceNumber, 4) << "cancel keeps the number";
}

TEST_F(MainOnlineTest, DeviceResetAsksFirstAndAlwaysGoesOffline) {
    Window->OnlineButtonClick();
    Window->ShowParameterState(3);
    Fake.ClearCalls();
    Dialogs.AnswerMessage(No);
    Window->DeviceReset1Click();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(5)});
    EXPECT_FALSE(FakeCalled(Fake.Calls(), "DLLDeviceResetActivate"));
    EXPECT_TRUE(Window->OnlineActive);

    Dialogs.AnswerMessage(Yes);
    const auto before = Clock.Now();
    Window->DeviceReset1Click();
    EXPECT_EQ(FakeCallLines(Fake.Calls()),
              (std::vector<std::string>{"DLLDeviceResetActivate()", "DLLCloseComm()"}));
    EXPECT_GE(Clock.Now() - before, std::chrono::milliseconds(500));
    EXPECT_EQ(Dialogs.History.size(), 2) << "one question for the reset";
    EXPECT_FALSE(Window->OnlineActive);
}

TEST_F(MainOnlineTest, GoingOfflineOrOnlineDropsPendingWrites) {
    Window->OnlineButtonClick();
    Window->WriteAllRequest = true;
    Window->CamWriteRequest = 8;
    Window->PendingCamWrite = 8;
    Window->GoOffline();
    EXPECT_FALSE(Window->WriteAllRequest);
    EXPECT_EQ(Window->CamWriteRequest, 0);
    EXPECT_EQ(Window->PendingCamWrite, 0);
    Window->WriteAllRequest = true;
    Window->PendingCamWrite = 8;
    Window->OnlineButtonClick();
    EXPECT_FALSE(Window->WriteAllRequest);
    EXPECT_EQ(Window->PendingCamWrite, 0);
}

TEST_F(MainOnlineTest, TimerTakesTheLinkFromSearchToCyclicValuesAndReportsItsLoss) {
    auto* device = new TDeviceFile;
    device->DeviceName = QStringLiteral("QSE 58 Singleturn");
    DeviceList->Add(device);
    Window->ComboBox1->addItem(device->DeviceName);
    Window->ComboBox1->setCurrentText(device->DeviceName);
    Window->TypeFileLoaded = true;
    auto* item = new TPrmItem;
    item->PrmNo = 0x1000;
    item->PrmDataType = PrmType::Long;
    item->Length = 4;
    item->CycleTime = 100;
    item->AccessType = QStringLiteral("ro");
    PrmList->Add(item);
    auto* row = new TPrmCombo;
    row->Item = item;
    PrmComboList->Add(row);
    Fake.SetIdentification("DLLGetDeviceVersion", "V1.00");

    Window->OnlineButtonClick();
    Tick(1);
    EXPECT_TRUE(Panel(0).startsWith(LanguageText(201)));
    EXPECT_EQ(Window->findChild<QLabel*>("DeviceLabel")->text(), "---");
    Tick(2);
    EXPECT_EQ(Panel(0), LanguageText(11));
    Tick(3);
    EXPECT_EQ(Window->findChild<QLabel*>("DeviceLabel")->text(), "QSE 58 Singleturn");
    EXPECT_EQ(Window->findChild<QLabel*>("FirmwareLabel")->text(), "V1.00");
    EXPECT_FALSE(Window->ComboBox1->isEnabled());
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLAddPrmItem(4096,7,4,1,0)"));
    const int32_t value = 123456;
    Fake.SetValue(0x1000, &value, sizeof value);
    Clock.Advance(std::chrono::seconds(65));
    Tick(6 + (1 << 8));
    EXPECT_EQ(Window->SessionMode, Session::Cyclic);
    EXPECT_EQ(ReadValue32(item->DeviceValue), 123456u) << "every link starts with a read-all";
    EXPECT_FALSE(Window->ReadAllRequest);
    Clock.Advance(std::chrono::seconds(65));
    Tick(6 + (2 << 8));
    EXPECT_EQ(ReadValue32(item->PcValue), 123456u);
    EXPECT_EQ(Window->StatusDrawing->ClockText, "1:05");
    EXPECT_EQ(Window->StatusDrawing->OnlineText, "Online!");

    Tick(7);
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_EQ(Panel(0), "Communication interrupted");
    EXPECT_EQ(Window->StatusDrawing->OnlineText, "Offline!");
    EXPECT_TRUE(Window->ComboBox1->isEnabled());
}

// The device folder holds one type file of the device fixtures; the device list is built from it.
void ListOneTypeFile(TMain& window, const ProgramDirScope& dir, const QString& fixture) {
    ListTypeFile(window, dir, QStringLiteral(QNTL_FIXTURE_DIR "/devices/") + fixture);
}

TEST_F(MainOnlineTest, ATypeFileWithoutCyclicValuesLeavesTheLinkServedAndClosable) {
    // The pages and the library binding as the start-up builds them: the type file's reader
    // disables the online functions through them.
    Window->CreatePageControl();
    MainLibraryHost = new TMainLibraryHost(*Window);
    LoadDLL = new TLoadDLL(*MainLibraryHost);
    ListOneTypeFile(*Window, Dir, "faults/NoCyclic.ZQ");
    Fake.SetIdentification("DLLGetDeviceID", "QSE No Cyclic");

    Window->OnlineButtonClick();
    Tick(1);
    Tick(3);
    ASSERT_TRUE(Window->TypeFileLoaded);
    EXPECT_TRUE(Dialogs.MessageTexts().contains(LanguageText(168)));
    EXPECT_FALSE(DllLoaded) << "the type file disabled the online functions";
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLStartCycle()"));
    Tick(6 + (1 << 8));
    EXPECT_EQ(Window->StatusDrawing->OnlineText, "Online!");
    EXPECT_EQ(Panel(0), "Read cyclic");
    EXPECT_EQ(Window->SessionMode, Session::Cyclic);

    // The user's way out: the button, still enabled, closes the link.
    ASSERT_TRUE(Window->OnlineButton->isEnabled());
    Fake.ClearCalls();
    Window->OnlineButton->click();
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLCloseComm()")) << Fake.Calls();
    EXPECT_EQ(Window->StatusDrawing->OnlineText, "Offline!");
    // Offline, the online functions are disabled as the type file asked.
    EXPECT_FALSE(Window->OnlineButton->isEnabled());
    EXPECT_FALSE(Window->Online1->isEnabled());

    delete LoadDLL;
    LoadDLL = nullptr;
    delete MainLibraryHost;
    MainLibraryHost = nullptr;
}

TEST_F(MainOnlineTest, WhatTheIdentificationLoadsCountsInTheSameTick) {
    struct HashHooks : TOnlineHooks {
        int LastFileLoads = 0;
        bool HashLogIn() override { return true; }
        void LoadLastParameterFile() override { ++LastFileLoads; }
    } hooks;
    Window->SetOnlineHooks(&hooks);
    // A hash device whose type file asks for the diagnostic memory, loaded only when identified.
    TypeFileSettings = TTypeFileSettings();
    ListOneTypeFile(*Window, Dir, "HashDevice.ZQ");
    Config.LoadLastFile = true;
    Fake.SetIdentification("DLLGetDeviceID", "QHE 36 Hash");
    Fake.SetResult("DLLGetHashDevice", 1);

    Window->OnlineButtonClick();
    Tick(1);
    Tick(3);
    ASSERT_TRUE(Window->TypeFileLoaded);
    EXPECT_TRUE(TypeFileSettings.ReadDiagMemoryEnabled);
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLAddPrmItem(-32656,3,2,0,0)"))
        << "the diagnostic-memory length is registered with the type file's parameters";
    EXPECT_FALSE(Config.LoadLastFile);
    EXPECT_EQ(hooks.LastFileLoads, 0) << "a hash device never gets its last file loaded";
    Window->SetOnlineHooks(nullptr);
}

TEST_F(MainOnlineTest, BuildNumberShowsOnTheConnectionThatLoadsTheTypeFile) {
    // The type file asks for the build number; it is loaded only when the device is identified,
    // so the library was not asked to read the number when the link was opened.
    TypeFileSettings = TTypeFileSettings();
    ListOneTypeFile(*Window, Dir, "SingleTurn.ZQ");
    Fake.SetIdentification("DLLGetDeviceVersion", "V1.32");
    const uint32_t build = 1207;
    Fake.SetValue(0x8004, &build, sizeof build);
    QLabel* firmware = Window->findChild<QLabel*>("FirmwareLabel");

    Window->OnlineButtonClick();
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLSetBuildNumberEnableState(0)"));
    Tick(1);
    Tick(3);
    ASSERT_TRUE(TypeFileSettings.ReadBuildNumberEnabled);
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLAddPrmItem(-32764,4,4,0,0)"));
    Tick(6 + (1 << 8));
    EXPECT_EQ(firmware->text(), "V1.32 Build:1207");
    EXPECT_EQ(Window->OnlineMachine().DeviceBuildNumber, build);

    // The next connection asks the library, whose identification reads it.
    Window->OnlineButtonClick();
    Fake.ClearCalls();
    Fake.SetResult("DLLReadBuildNumber", 1208);
    Window->OnlineButtonClick();
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLSetBuildNumberEnableState(1)"));
    Tick(1);
    Tick(3);
    EXPECT_EQ(firmware->text(), "V1.32 Build:1208");
    EXPECT_FALSE(FakeCalled(Fake.Calls(), "DLLAddPrmItem(-32764"));
}

TEST_F(MainOnlineTest, ParameterPanelStatesAndRedraw) {
    struct Case {
        uint8_t State;
        uint8_t Result;
        QString Text;
        bool Red;
    };
    const Case cases[] = {
        {1, 1, LanguageText(35), false}, {3, 3, LanguageText(37), true},
        {4, 4, LanguageText(35), false}, {5, 5, LanguageText(35), false},
        {6, 6, LanguageText(36), true},  {0, 0, QString(), false},
    };
    TStatusPanels* panels = Window->StatusDrawing;
    for (const Case& c : cases) {
        Window->ShowParameterState(c.State);
        EXPECT_EQ(Window->ParameterState, c.Result) << int(c.State);
        EXPECT_EQ(panels->ParameterText, c.Text);
        EXPECT_EQ(CountPixels(panels->ParameterImage(), Qt::red) > 0, c.Red) << int(c.State);
        EXPECT_FALSE(Window->StatusPanels[1]->pixmap().isNull());
    }
    Window->ShowParameterState(3);
    Window->ShowParameterState(100);
    EXPECT_EQ(Window->ParameterState, 3) << "another state keeps ParameterState";
    EXPECT_TRUE(panels->ParameterText.isEmpty());
    Window->ShowParameterState(6);
    const QImage six = panels->ParameterImage();
    Window->ShowParameterState(kRedrawLastState);
    EXPECT_EQ(panels->ParameterImage(), six);
    EXPECT_EQ(Window->ParameterState, 6);
    EXPECT_EQ(panels->LastParameterState, 6);
}

TEST_F(MainOnlineTest, OnlinePanelAndProgressBar) {
    TStatusPanels* panels = Window->StatusDrawing;
    Window->ShowOnlineState(1);
    EXPECT_EQ(panels->OnlineText, "Online!");
    const QImage online = panels->OnlineImage();
    Window->ShowOnlineState(kRedrawLastState);
    EXPECT_EQ(panels->OnlineImage(), online);
    Window->ShowOnlineState(0);
    EXPECT_EQ(panels->OnlineText, "Offline!");
    EXPECT_NE(panels->OnlineImage(), online);
    EXPECT_EQ(panels->LastOnlineState, 0);

    EXPECT_EQ(CountPixels(panels->ParameterImage(), Qt::blue), 0);
    Window->ShowStatusProgress(100, false);
    const int rows = 18 - 4 + 1;
    EXPECT_EQ(CountPixels(panels->ParameterImage(), Qt::blue), 101 * rows);
    Window->ShowStatusProgress(230, false);
    EXPECT_EQ(CountPixels(panels->ParameterImage(), Qt::blue), 231 * rows);
    Window->ShowStatusProgress(230, true);
    EXPECT_EQ(CountPixels(panels->ParameterImage(), Qt::blue), 0);
}

TEST_F(MainOnlineTest, LanguageTextsReachTheOnlineControls) {
    for (const char* language : {"GER", "ENG", "ITA"}) {
        SetLanguage(QString::fromLatin1(language));
        Window->ApplyLanguageTexts();
        EXPECT_EQ(Window->DeviceReset1->text(), LanguageText(165));
        EXPECT_EQ(Window->Werkseinstellung1->text(), LanguageText(203));
        EXPECT_EQ(Window->Empfangen1->text(), LanguageText(81));
        EXPECT_EQ(Window->Geraet1->title(), LanguageText(82));
        // The read and write buttons show their hint: the table's words, not fixed German ones.
        EXPECT_EQ(Window->ReadAllButton->toolTip(), LanguageText(72));
        EXPECT_EQ(Window->WriteAllButton->toolTip(), LanguageText(73));
        EXPECT_EQ(Window->ReadAllButton->text(), LanguageText(72)) << language;
        EXPECT_EQ(Window->WriteAllButton->text(), LanguageText(73)) << language;
        // The settings dialog's own caption.
        EXPECT_EQ(Window->Global1->text(), "Global");
        EXPECT_EQ(Window->StatusDrawing->OnlineText, "Offline!");
    }
    SetLanguage(QStringLiteral("ENG"));
}

// The changed-parameters dialog belongs to the window and has a `GroupBox1` of its own.
TEST_F(MainOnlineTest, LanguageTextsLeaveTheWindowsDialogsAlone) {
    auto* dialog = new TParaChangeForm(Window.get());
    Window->CreatePageControl();
    auto* dialogBox = dialog->findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
    ASSERT_NE(dialogBox, nullptr);
    const QString dialogTitle = dialogBox->title();
    Window->ApplyLanguageTexts();
    EXPECT_EQ(dialogBox->title(), dialogTitle);
    auto* ownBox = Window->TabSheet1->findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
    ASSERT_NE(ownBox, nullptr);
    EXPECT_EQ(ownBox->title(), LanguageText(172));
}

TEST_F(MainOnlineTest, ActivationShowsOnlineOnlyOnceCyclicReadingRuns) {
    Window->OnlineButtonClick();
    ASSERT_TRUE(Window->OnlineActive);
    // Still searching the device (an address that does not answer): not online yet.
    Tick(1);
    Window->FormActivate();
    EXPECT_EQ(Window->StatusDrawing->OnlineText, "Offline!");
    Tick(6);
    EXPECT_EQ(Window->StatusDrawing->OnlineText, "Online!");
    Window->FormActivate();
    EXPECT_EQ(Window->StatusDrawing->OnlineText, "Online!");
    EXPECT_EQ(Window->StatusDrawing->LastOnlineState, 1);
    Window->OnlineButtonClick();
    EXPECT_EQ(Window->StatusDrawing->OnlineText, "Offline!");
    Window->FormActivate();
    EXPECT_EQ(Window->StatusDrawing->OnlineText, "Offline!");
}

struct StartHooks : TOnlineHooks {
    QStringList Calls;
    void LoadRecentFile(const QString& path) override { Calls << "LoadRecentFile " + path; }
    void StartAutoProgTimer() override { Calls << "StartAutoProgTimer"; }
    void LoadGraphicFile(const QString& path) override { Calls << "LoadGraphicFile " + path; }
};

TEST_F(MainOnlineTest, AutoprogPutsTheDataFolderOnlyBeforeBareNames) {
    StartHooks hooks;
    Window->SetOnlineHooks(&hooks);
    QDir(Dir.Path()).mkpath("Data/sub");
    Config.DataPath = Dir.File("Data/");
    Dir.Write("Data/bare.prm", "x");
    Dir.Write("Data/sub/deep.prm", "x");
    struct Case {
        QString Argument;
        QStringList Calls;
        bool AutoProg;
    };
    const Case cases[] = {
        {"bare.prm", {"LoadRecentFile " + Dir.File("Data/bare.prm"), "StartAutoProgTimer"}, true},
        {Dir.File("Data/sub/deep.prm"),
         {"LoadRecentFile " + Dir.File("Data/sub/deep.prm"), "StartAutoProgTimer"},
         true},
        {"sub/deep.prm", {}, false}, // a relative path is not a bare name: not found here
        {"missing.prm", {}, false},
    };
    for (const Case& c : cases) {
        hooks.Calls.clear();
        Dialogs.History.clear();
        StartPrmFile = c.Argument;
        Window->AutoProgMode = true;
        Window->FirstActivation = true;
        Window->FormActivate();
        EXPECT_EQ(hooks.Calls, c.Calls) << c.Argument.toStdString();
        EXPECT_EQ(Window->AutoProgMode, c.AutoProg) << c.Argument.toStdString();
        if (!c.AutoProg) {
            EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(0)});
        }
    }
    StartPrmFile.clear();
    Window->FirstActivation = true;
    Window->FormActivate();
    EXPECT_FALSE(Window->AutoProgMode);
    Window->SetOnlineHooks(nullptr);
}

TEST_F(MainOnlineTest, ClosingAsksAndClosesTheLink) {
    Config.ProgramQuitAcknowledge = true;
    Dialogs.AnswerMessage(No);
    EXPECT_FALSE(Window->FormClose());
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(170)});

    Window->OnlineButtonClick();
    Window->ShowParameterState(3);
    Dialogs.History.clear();
    Dialogs.AnswerMessage(No);
    EXPECT_FALSE(Window->FormClose());
    EXPECT_TRUE(Window->OnlineActive);
    Dialogs.AnswerMessage(Yes);
    Fake.ClearCalls();
    EXPECT_TRUE(Window->FormClose());
    EXPECT_EQ(Dialogs.MessageTexts(), (QStringList{LanguageText(5), LanguageText(5)}));
    EXPECT_EQ(FakeCallLines(Fake.Calls()), std::vector<std::string>{"DLLCloseComm()"});
    EXPECT_FALSE(Window->OnlineActive);

    Window->ShowParameterState(0);
    QAbstractButton* logReady = Window->LogFileReadyButtonOnPanel();
    logReady->setProperty("Tag", 2);
    Dialogs.History.clear();
    EXPECT_TRUE(Window->FormClose());
    EXPECT_TRUE(Dialogs.History.isEmpty()) << "the log view closed the window";
    EXPECT_EQ(logReady->property("Tag").toInt(), 0);
}

// The real library against the device simulator over TCP: online, identified, the type file
// loaded, cyclic telegrams counted, and the lost link reported when the device goes away.
class MainOnlineLinkTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        const bool tcp = QLatin1String(GetParam()) == QLatin1String("tcp");
        const QString port =
            Simulator.Start(QStringList{QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ")} +
                            SimulatorLinkArguments(!tcp));
        ASSERT_FALSE(port.isEmpty()) << "the simulator named no link";

        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        ASSERT_NO_FATAL_FAILURE(ListOneTypeFile(*Window, Dir, "SingleTurn.ZQ"));
        ASSERT_TRUE(LoadLinkLibrary());
        Window->CreateOnlineControls();
        Config.LinkOption = SimulatorLinkOption(!tcp);
        Config.PortName = port;
        Dialogs.History.clear();
    }
    void TearDown() override {
        CloseWindowAndLibrary(Window);
        Simulator.Stop();
    }

    template <class Condition> bool TickUntil(Condition done, int seconds) {
        return ::TickUntil(*Window, done, seconds);
    }

    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
};

TEST_P(MainOnlineLinkTest, IdentifiesReadsCyclicallyAndReportsTheCutLink) {
    Window->OnlineButtonClick();
    ASSERT_TRUE(Window->OnlineActive);
    TOnlineMachine& machine = Window->OnlineMachine();
    ASSERT_TRUE(TickUntil([&] { return machine.LinkStatus == LinkState::Cyclic; }, 20))
        << "state " << machine.LinkStatus << ", " << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_EQ(Window->findChild<QLabel*>("DeviceLabel")->text(), "QSE 58 Singleturn");
    EXPECT_TRUE(Window->TypeFileLoaded);
    EXPECT_FALSE(PrmList->IsEmpty());
    EXPECT_EQ(Window->ComboBox1->currentText(), "QSE 58 Singleturn");
    ASSERT_TRUE(TickUntil([&] { return machine.GoodTelegrams > 3; }, 10));
    EXPECT_EQ(Window->SessionMode, Session::Cyclic);

    Simulator.Stop();
    ASSERT_EQ(Simulator.Process.state(), QProcess::NotRunning);
    ASSERT_TRUE(TickUntil([&] { return !Window->OnlineActive; }, 20));
    EXPECT_EQ(Window->StatusPanels[0]->text(), "Communication interrupted");
    EXPECT_TRUE(Window->ComboBox1->isEnabled());
    EXPECT_TRUE(Window->OnlineButton->isEnabled()) << "the user can go online again";
}

TEST_P(MainOnlineLinkTest, ReadsAllWritesAnEditedValueAndTheDeviceKeepsIt) {
    Window->OnlineButtonClick();
    TOnlineMachine& machine = Window->OnlineMachine();
    ASSERT_TRUE(TickUntil([&] { return machine.LinkStatus == LinkState::Cyclic; }, 20));
    Dialogs.History.clear(); // the type file's load tells that the fixture has no picture
    // The rows of the pages, without their controls.
    TPrmItem* preset = nullptr;
    for (TPrmItem* item : *PrmList) {
        auto* row = new TPrmCombo;
        row->Item = item;
        PrmComboList->Add(row);
        if (item->PrmNo == 0x0202)
            preset = item;
    }
    ASSERT_NE(preset, nullptr);
    // A modal window the test does not expect is closed again, and counted.
    const TModalCloser modalWindows;
    // As after a type file was loaded without a parameter file.
    Window->TakeDeviceValues = true;
    Window->ReadAllButtonClick();
    ASSERT_TRUE(TickUntil([&] { return !Window->ReadAllRequest; }, 10));
    EXPECT_TRUE(Dialogs.History.isEmpty()) << "the first read takes the device's values";

    StoreValue32(preset->PcValue, 4711);
    preset->Changed = 1;
    Window->WriteAllButtonClick();
    ASSERT_TRUE(Window->WriteAllRequest);
    ASSERT_TRUE(TickUntil([&] { return !Window->WriteAllRequest; }, 20));
    EXPECT_EQ(Window->UpdateResult, 0);
    EXPECT_EQ(ReadValue32(preset->DeviceValue), 4711u) << "read back from the device";
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(171)});
    EXPECT_TRUE(Window->OnlineActive);
    EXPECT_EQ(modalWindows.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(OverTcpAndPty, MainOnlineLinkTest, ::testing::Values("tcp", "pty"));

} // namespace
