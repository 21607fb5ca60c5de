// The diagnostic-memory window: the read against the fake library's scripted states (done, lost
// link, failed block, a counter left from an earlier transfer), the progress, the hex view, the
// start state on reopening; and the whole road against the device simulator, from the menu item
// to the saved ".DMF".
#include "app/tools/DiagMemoForm.h"

#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tests/common/FakeLibrary.h"
#include "tests/common/LinkedWindow.h"
#include "tests/common/ProgramFolders.h"
#include "tests/common/SimulatedDevice.h"
#include "tests/common/StartupTestSupport.h"
#include "tests/fakelink/FakeLinkControl.h"
#include "tests/fakelink/FakeProgramDir.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The window's widgets that the read shows or hides.
struct Shown {
    bool Length, Start, Save, Hex;
    bool operator==(const Shown&) const = default;
};
Shown Visibility(const TDiagMemoForm& form) {
    return {!form.DiagMemoLength->isHidden(), !form.StartButton->isHidden(),
            !form.SaveButton->isHidden(), !form.ShowHexButton->isHidden()};
}

class DiagMemoFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Fakes.IsValid());
        ASSERT_TRUE(Fakes.CopyFake("QNTLDIAG"));
        SetLanguage(QStringLiteral("ENG"));
        ASSERT_TRUE(LoadFakeLibrary(Fakes, Fake, "QNTLDIAG"));
        // The online timer registers the length parameter while online.
        DeviceLinkApi().DLLAddPrmItem(kDiagMemoryLengthParameter, 3, 2, 0, 0);
        std::vector<std::uint8_t> memory(256);
        for (std::size_t i = 0; i < memory.size(); ++i)
            memory[i] = static_cast<std::uint8_t>(i);
        Fake.SetMemory(memory.data(), static_cast<std::int32_t>(memory.size()));
        Form = std::make_unique<TDiagMemoForm>();
    }
    void TearDown() override {
        Form.reset();
        DeviceLinkApi().Unload();
    }

    void SetBlocks(std::uint16_t blocks) {
        Fake.SetValue(kDiagMemoryLengthParameter, &blocks, sizeof blocks);
    }
    // The window shown for a device of `blocks` blocks.
    void Open(std::uint16_t blocks) {
        SetBlocks(blocks);
        Form->show();
    }
    // The states the library reports once the read was started, one per poll; the last stays.
    void Script(std::initializer_list<int> states, int blocksCounted) {
        Fake.SetResult("DLLGetFWStatus", blocksCounted);
        for (int state : states)
            Fake.QueueStatus(state);
    }

    TFakeProgramDir Fakes;
    ScriptedDialogs Dialogs;
    TFakeLinkControl Fake;
    std::unique_ptr<TDiagMemoForm> Form;
};

TEST_F(DiagMemoFormTest, ActivationShowsTheLengthAndEnablesStartOnlyForAMemory) {
    Open(3);
    EXPECT_EQ(Form->windowTitle(), "Read DiagnosticMemory");
    EXPECT_EQ(Form->DiagMemoLength->text(), "3");
    EXPECT_EQ(Form->Label1->text(), LanguageText(208));
    EXPECT_EQ(Form->GroupBox1->title(), LanguageText(149));
    EXPECT_EQ(Form->SaveButton->text(), "File save");
    EXPECT_TRUE(Form->StartButton->isEnabled());
    EXPECT_EQ(Visibility(*Form), (Shown{true, true, false, false}));
    Form->hide();

    Open(0);
    EXPECT_EQ(Form->DiagMemoLength->text(), "0");
    EXPECT_FALSE(Form->StartButton->isEnabled());
}

// How the read ends, by what the library reports: only the end of the read is success; a link
// that falls to 0 or 7 before the last block, and a block counter that still holds an earlier
// transfer's count, are failures.
TEST_F(DiagMemoFormTest, ReadEndsBySuccessOnlyWhenTheLibraryReachedTheEnd) {
    const struct Case {
        const char* Name;
        std::initializer_list<int> States;
        int Counted;
        bool Done;
    } cases[] = {
        {"read done", {14, 15, 15, 15, 16}, 4, true},
        {"every block counted, cycle restarted", {15, 15, 6}, 4, true},
        {"link lost", {15, 15, 7}, 1, false},
        {"failed block, link closed", {15, 15, 0}, 2, false},
        {"closed before the read began", {14, 14, 0}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Form = std::make_unique<TDiagMemoForm>();
        Dialogs.History.clear();
        Fake.ClearCalls();
        Open(3);
        Script(c.States, c.Counted);
        Form->StartButtonClick();

        EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLStartFWRead(0,96)")) << Fake.Calls();
        EXPECT_FALSE(Form->Reading());
        EXPECT_TRUE(Form->ProgressBar->isHidden());
        EXPECT_EQ(Form->ReadComplete(), c.Done);
        if (c.Done) {
            EXPECT_TRUE(Dialogs.History.isEmpty());
            EXPECT_EQ(Form->Label1->text(), "Read DiagnosticMemory successfull !!");
            EXPECT_EQ(Visibility(*Form), (Shown{false, false, true, true}));
            // Three blocks; the fourth the library delivers stays out of the memory.
            ASSERT_EQ(Form->MemoryLength(), 96);
            EXPECT_EQ(Form->MemoryByte(0), 0);
            EXPECT_EQ(Form->MemoryByte(95), 95);
            EXPECT_EQ(Form->MemoryByte(96), 0);
            EXPECT_EQ(Form->Memory().size(), 96);
        } else {
            ASSERT_EQ(Dialogs.History.size(), 1);
            EXPECT_EQ(Dialogs.History[0].Kind, DialogKind::Error);
            EXPECT_EQ(Dialogs.History[0].Text, "Failure Read DiagnosticMemory");
            EXPECT_EQ(Visibility(*Form), (Shown{true, false, false, false}));
            EXPECT_EQ(Form->MemoryLength(), 0) << "nothing to save";
        }
        // Fresh status for the next case.
        Fake.SetStatus(0);
    }
}

// The wait for the library pauses through the program's clock after every look, so it does not
// keep a core busy for the whole read.
TEST_F(DiagMemoFormTest, ReadWaitPausesBetweenLooksAtTheLibrary) {
    ManualClock clock;
    SetAppClock(&clock);
    Open(3);
    Script({15, 15, 15, 16}, 4);
    const Clock::TimePoint before = clock.Now();
    Form->StartButtonClick();
    const Clock::TimePoint after = clock.Now();
    SetAppClock(nullptr);

    EXPECT_TRUE(Form->ReadComplete());
    EXPECT_GT(after - before, Clock::TimePoint::duration::zero()) << "the wait never paused";
}

TEST_F(DiagMemoFormTest, ProgressCountsBlocksBeyond255) {
    Open(300);
    Script({15, 15, 15, 15, 15, 15, 15, 15, 16}, 290);
    int maximum = 0;
    int highest = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!Form->Reading())
            return;
        maximum = Form->ProgressBar->maximum();
        highest = std::max(highest, Form->ProgressBar->value());
    });
    watch.start();
    Form->StartButtonClick();
    watch.stop();

    EXPECT_EQ(maximum, 300);
    EXPECT_EQ(highest, 290);
    EXPECT_TRUE(Form->ReadComplete());
    EXPECT_EQ(Form->ProgressBar->value(), 0);
}

// Escape and the close box end the wait of a read that has not ended: the read is given up with
// its link (the library writes nothing more into the window's buffer once its link is closed),
// the window closes without a box, and nothing of the read is offered.
TEST_F(DiagMemoFormTest, TheWindowClosesWhileTheReadWaits) {
    const struct Case {
        const char* Name;
        std::function<void(TDiagMemoForm&)> Close;
    } cases[] = {
        {"Escape",
         [](TDiagMemoForm& form) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&form, &escape);
         }},
        {"close box", [](TDiagMemoForm& form) { form.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Form = std::make_unique<TDiagMemoForm>();
        Dialogs.History.clear();
        Fake.ClearCalls();
        Fake.SetStatus(6);
        Open(3);
        ASSERT_TRUE(Form->isVisible());
        // A read that would only end after some thousand looks at the library.
        Fake.SetResult("DLLGetFWStatus", 1);
        for (int i = 0; i < 3000; ++i)
            Fake.QueueStatus(15);
        Fake.QueueStatus(16);
        bool closedWhileReading = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!Form->Reading() || closedWhileReading)
                return;
            closedWhileReading = true;
            c.Close(*Form);
        });
        watch.start();
        Form->StartButtonClick();
        watch.stop();

        ASSERT_TRUE(closedWhileReading);
        EXPECT_FALSE(Form->isVisible());
        EXPECT_FALSE(Form->Reading());
        EXPECT_FALSE(Form->ReadComplete());
        EXPECT_EQ(Form->MemoryLength(), 0);
        EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLCloseComm")) << Fake.Calls();
        EXPECT_TRUE(Dialogs.History.isEmpty());
        Fake.SetStatus(0);
    }
}

TEST_F(DiagMemoFormTest, HexViewShowsTheMemoryAndOneByteMore) {
    Open(3);
    Script({15, 16}, 4);
    Form->StartButtonClick();
    ASSERT_TRUE(Form->ReadComplete());

    // The listing of the window's own view.
    QStringList lines;
    QTimer::singleShot(0, [&] {
        QWidget* view = QApplication::activeModalWidget();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->objectName(), "HexEditForm");
        EXPECT_NE(view->findChild<QPushButton*>("Button3"), nullptr) << "the view jumps";
        EXPECT_NE(view->findChild<QLineEdit*>("InputText"), nullptr) << "and searches";
        auto* list = view->findChild<QListWidget*>("ListBox1");
        for (int i = 0; list && i < list->count(); ++i)
            lines << list->item(i)->text();
        view->findChild<QPushButton*>("Button4")->click();
    });
    Form->ShowHexButton->click();
    ASSERT_EQ(lines.size(), 7); // offsets 0 to 96
    EXPECT_TRUE(lines[0].startsWith("0000 : 00 01 02 03")) << lines[0].toStdString();
    // The line that starts at the last offset shows no address.
    EXPECT_TRUE(lines[6].startsWith(" 60    ")) << lines[6].toStdString();

    // Another hex view gets the same range, and its edits reach the memory.
    Form->ShowHexView = [](QWidget*, const THexRange& range) {
        EXPECT_EQ(range.Base, 0);
        EXPECT_EQ(range.LastOffset(), 96);
        range.Bytes[5] = 0xAB;
    };
    Form->ShowHexButtonClick();
    EXPECT_EQ(Form->MemoryByte(5), 0xAB);
}

TEST_F(DiagMemoFormTest, ReopeningAfterAReadShowsTheStartStateAgain) {
    Open(2);
    Script({15, 16}, 3);
    Form->StartButtonClick();
    ASSERT_EQ(Visibility(*Form), (Shown{false, false, true, true}));
    Form->hide();
    Fake.SetStatus(6);

    Open(5);
    EXPECT_EQ(Visibility(*Form), (Shown{true, true, false, false}));
    EXPECT_EQ(Form->DiagMemoLength->text(), "5");
    EXPECT_EQ(Form->Label1->text(), LanguageText(208));
}

// ---- The real library against the device simulator ----------------------------------------------

class DiagMemoLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        const QString port =
            Simulator.StartOverTcp(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ"));
        ASSERT_FALSE(port.isEmpty()) << "the simulator named no port";

        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        Window = std::make_unique<TMain>();
        Main = Window.get();
        SetLanguage(QStringLiteral("ENG"));
        QDir(Dir.Path()).mkpath("Server");
        QDir(Dir.Path()).mkpath("Data");
        UseProgramFolders(Dir);
        Config.ProgramQuitAcknowledge = false;
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = port;
        ASSERT_TRUE(QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ"),
                                Config.DevicePath + "SimEncoder.ZQ"));
        ASSERT_TRUE(LoadLinkLibrary());
        Window->FormCreate();
        Window->RefreshDeviceList(true);
    }
    void TearDown() override {
        if (Window && Window->OnlineActive)
            Window->GoOffline();
        Main = nullptr;
        Window.reset();
        DeviceLinkApi().Unload();
        DllLoaded = false;
        Simulator.Stop();
    }

    static bool RunUntil(const std::function<bool()>& done, int seconds) {
        return RunEventsUntil(done, seconds);
    }

    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
};

TEST_F(DiagMemoLinkTest, ReadsTheDevicesBlocksFromTheMenuAndSavesThemAsDmf) {
    ASSERT_FALSE(Window->FehlerSpeicher1->isEnabled()) << "offline";
    Window->OnlineButtonClick();
    ASSERT_TRUE(Window->OnlineActive) << Dialogs.MessageTexts().join('|').toStdString();
    TOnlineMachine& machine = Window->OnlineMachine();
    ASSERT_TRUE(RunUntil(
        [&] { return machine.LinkStatus == LinkState::Cyclic && !Window->ReadAllRequest; }, 30));
    ASSERT_TRUE(Window->FehlerSpeicher1->isEnabled());
    ASSERT_TRUE(RunUntil(
        [] {
            std::uint16_t blocks = 0;
            DeviceLinkApi().DLLReadUShort(kDiagMemoryLengthParameter, &blocks);
            return blocks == 4;
        },
        20))
        << "the cyclic read of the length";
    Dialogs.History.clear();

    // The menu item opens the window modally; the read runs inside it, with the online timer
    // going on, and the save writes the file.
    const QString file = Dir.File("Data/Diag.DMF");
    Dialogs.AnswerFile(file);
    bool read = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TDiagMemoForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->DiagMemoLength->text(), "4");
        form->StartButton->click();
        read = form->ReadComplete();
        EXPECT_TRUE(DiagMemoWindowActive());
        if (read)
            form->SaveButton->click();
        else
            form->close();
    });
    Window->FehlerSpeicher1->trigger();
    ASSERT_TRUE(read) << Dialogs.MessageTexts().join('|').toStdString();
    ASSERT_NE(DiagMemoForm, nullptr);
    EXPECT_FALSE(DiagMemoForm->isVisible()) << "the save closes the window";
    const QByteArray memory = DiagMemoForm->Memory().toByteArray();
    ASSERT_EQ(memory.size(), 128);
    for (int block = 0; block < 4; ++block) {
        EXPECT_TRUE(memory.mid(block * 32).startsWith("Event " + QByteArray::number(block + 1)));
        EXPECT_EQ(memory[block * 32 + 31], block);
    }

    const QByteArray saved = Dir.Read("Data/Diag.DMF");
    const qsizetype block = saved.indexOf("[DiagMemory]\r\n");
    ASSERT_GE(block, 0) << saved.toStdString();
    const QList<QByteArray> lines = saved.mid(block).split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[1].trimmed(), "1=" + memory.left(32).toHex().toUpper());
    EXPECT_EQ(lines[4].trimmed(), "4=" + memory.mid(96, 32).toHex().toUpper());
    EXPECT_FALSE(saved.contains("\n5=")) << "the library's extra block is not part of the memory";
    EXPECT_TRUE(saved.contains("[Device]")) << "a parameter file with the block appended";

    // The link goes on cyclically after the read.
    EXPECT_TRUE(Window->OnlineActive);
    EXPECT_TRUE(RunUntil([&] { return (DeviceLinkApi().DLLGetStatus() & 0xFF) == 6; }, 10));
}

// ---- A hash device that falls silent while its memory is read -----------------------------------

// The hash device online after the user's log-in, over a pseudo-terminal (only a serial link probes
// the device, which tells a hash device), its diagnostic-memory length read.
class DiagMemoSilentDeviceTest : public LinkedWindowTest {
protected:
    void SetUp() override {
        StartSimulator(QStringLiteral("HashDevice.ZQ"), {QStringLiteral("--hash-device")}, true);
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenWindow();
        Main = Window.get(); // the program's main window, as at start-up
        AnswerModal(QStringLiteral("LogIn"), [](QWidget* form) {
            form->findChild<QLineEdit*>(QStringLiteral("EditUser"))->setText("A. Fischer");
            form->findChild<QLineEdit*>(QStringLiteral("EditMaschNo"))->setText("M-17");
            form->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
        GoOnlineAndReadAll();
        ASSERT_TRUE(Window->HashDevice);
        std::uint16_t blocks = 0;
        DeviceLinkApi().DLLReadUShort(kDiagMemoryLengthParameter, &blocks);
        ASSERT_EQ(blocks, 4);
        Dialogs.History.clear();
    }
    void TearDown() override {
        Main = nullptr;
        LinkedWindowTest::TearDown();
    }

    // Gives the simulator the fault rules (none: it answers again); true once it took them.
    bool Faults(const QByteArray& rules) {
        QProcess& simulator = Simulator.Process;
        simulator.write("faults " + rules + "\n");
        simulator.waitForBytesWritten(5000);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            while (simulator.canReadLine()) {
                const QByteArray line = simulator.readLine().trimmed();
                if (line.startsWith("faults: "))
                    return line == "faults: ok";
            }
            simulator.waitForReadyRead(100);
        }
        return false;
    }

    // Opens the window from the menu, silences the device and presses Start; `whileReading` runs
    // on the first look of the wait at the library, `afterwards` once Start has returned, both
    // with the window. A read that outlasts `kSilenceLifted` gets its device back, so that a
    // read that would wait for ever ends and the test fails instead of hanging.
    void ReadWithTheDeviceSilent(const std::function<void(TDiagMemoForm&)>& whileReading,
                                 const std::function<void(TDiagMemoForm&)>& afterwards) {
        bool started = false;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TDiagMemoForm*>(QApplication::activeModalWidget());
            if (!form) {
                ADD_FAILURE() << "the menu item opened no diagnostic-memory window";
                return;
            }
            started = StartSilentRead(*form, whileReading);
            if (started)
                afterwards(*form);
            if (form->isVisible())
                form->close();
        });
        Window->FehlerSpeicher1->trigger();
        ASSERT_TRUE(started);
    }

    bool StartSilentRead(TDiagMemoForm& form,
                         const std::function<void(TDiagMemoForm&)>& whileReading) {
        EXPECT_TRUE(form.StartButton->isEnabled());
        if (!Faults("silence")) {
            ADD_FAILURE() << "the simulator took no fault";
            return false;
        }
        QTimer lifted;
        lifted.setSingleShot(true);
        QObject::connect(&lifted, &QTimer::timeout, [&] { Faults({}); });
        lifted.start(kSilenceLifted);
        bool looked = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!form.Reading() || looked)
                return;
            looked = true;
            if (whileReading)
                whileReading(form);
        });
        watch.start();
        form.StartButton->click();
        return true;
    }

    static constexpr int kSilenceLifted = 30000;
};

TEST_F(DiagMemoSilentDeviceTest, TheReadEndsWithTheFailureMessageAndTheProgramGoesOffline) {
    QElapsedTimer read;
    read.start();
    bool complete = true;
    ReadWithTheDeviceSilent(nullptr, [&](TDiagMemoForm& form) {
        complete = form.ReadComplete();
        EXPECT_FALSE(form.Reading());
        EXPECT_EQ(form.MemoryLength(), 0) << "nothing of the read is offered";
        EXPECT_TRUE(form.SaveButton->isHidden());
        EXPECT_TRUE(form.ShowHexButton->isHidden());
    });
    EXPECT_FALSE(complete);
    EXPECT_LT(read.elapsed(), kSilenceLifted) << "the read ended only when the device answered";
    EXPECT_TRUE(Dialogs.MessageTexts().contains("Failure Read DiagnosticMemory"))
        << Dialogs.MessageTexts().join('|').toStdString();
    // The online timer sees the link lost and goes offline.
    EXPECT_TRUE(RunUntil([&] { return !Window->OnlineActive; }, 10));
    EXPECT_EQ(Window->StatusPanels[0]->text(), LanguageText(9));
    EXPECT_EQ(DeviceLinkApi().DLLGetStatus(), 0);
}

TEST_F(DiagMemoSilentDeviceTest, EscapeClosesTheWindowWhileTheReadWaits) {
    bool visible = true;
    bool complete = true;
    ReadWithTheDeviceSilent(
        [](TDiagMemoForm& form) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&form, &escape);
        },
        [&](TDiagMemoForm& form) {
            visible = form.isVisible();
            complete = form.ReadComplete();
        });
    EXPECT_FALSE(visible);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(Dialogs.History.isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
    // The read was given up with its link.
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_EQ(DeviceLinkApi().DLLGetStatus(), 0);
}

} // namespace
