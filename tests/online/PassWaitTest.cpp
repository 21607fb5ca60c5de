// The waits of the read of all parameters and of the write against the real window, the real
// library and the simulated device: nothing of the program runs inside a wait (no timer, posted
// call or box), and every wait ends, also when the link under it is closed, replaced by a new one
// or switched to another step of the library.
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/program/OsInfo.h"
#include "tests/common/LinkedWindow.h"
#include "tests/online/PassProbe.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kPreset = 0x0202; // LONG, written by the tests' sends

// The first thirty-odd requests from now on are answered 120 ms late: a read of all parameters
// takes about four seconds.
const QByteArray kSlowReadAll = "late:120*45";

// Scripted answers that note, for every box the program shows, whether a pass was waiting.
class PassDialogs : public ScriptedDialogs {
public:
    DialogButton Message(DialogKind kind, const QString& text, DialogButtons buttons,
                         const QString& caption) override {
        if (Recorder && Recorder->InPass)
            InsidePass << text;
        return ScriptedDialogs::Message(kind, text, buttons, caption);
    }
    TPassRecorder* Recorder = nullptr;
    QStringList InsidePass;
};

// Types `text` over the value of the row of `number`, as the user does.
void TypeIntoRow(std::uint16_t number, const QString& text) {
    TPrmCombo* row = PrmComboList->FindByPrmNo(number);
    ASSERT_TRUE(row && row->ValueBox && row->ValueBox->lineEdit());
    QLineEdit* edit = row->ValueBox->lineEdit();
    edit->selectAll();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
}

class PassWaitTest : public LinkedWindowTest {
protected:
    void SetUp() override {
        // A save takes the device 2.5 s: a write waits that long.
        StartSimulator(QStringLiteral("SingleTurn.ZQ"),
                       {QStringLiteral("--save-delay"), QStringLiteral("2500")});
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenWindow();
        Window->show();
        // A difference the device and the PC see differently takes the device's values.
        AnswerModal(QStringLiteral("ParaChangeForm"), [this](QWidget* form) {
            ++ChangeDialogs;
            form->findChild<QPushButton*>(QStringLiteral("DoParaChange"))->click();
        });
        GoOnlineAndReadAll();
    }

    // Online, reading cyclically, nothing requested.
    bool Cyclic() const {
        return Window->OnlineActive && !Window->Timer1Busy && !Window->ReadAllRequest &&
               !Window->WriteAllRequest && Window->OnlineMachine().LinkStatus == LinkState::Cyclic;
    }

    // Starts the next pass as the user does: the receive button, or a new value and the send
    // button.
    void StartPass(bool write, const QString& value = QStringLiteral("4711")) {
        if (write) {
            ASSERT_NO_FATAL_FAILURE(TypeIntoRow(kPreset, value));
            Window->WriteAllButton->click();
            ASSERT_TRUE(Window->WriteAllRequest) << Boxes.MessageTexts().join('|').toStdString();
        } else {
            ASSERT_TRUE(SetSimulatorFaults(Simulator, kSlowReadAll));
            Window->ReadAllButton->click();
        }
    }

    PassDialogs Boxes;
    int ChangeDialogs = 0;
};

TEST_F(PassWaitTest, TimersPostedCallsAndBoxesOfTheProgramRunOnlyAfterThePass) {
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "write-all" : "read-all");
        ASSERT_TRUE(RunUntil([&] { return Cyclic(); }, 60));
        TPassRecorder recorder(*Window);
        Boxes.Recorder = &recorder;
        Boxes.History.clear();
        bool timer = false;
        bool timerInPass = false;
        bool posted = false;
        bool postedInPass = false;
        const QString timerBox = QStringLiteral("A window a timer opens");
        recorder.BeforeNextPass = [&] {
            // Due while the pass waits.
            QTimer::singleShot(200, Window.get(), [&] {
                timer = true;
                timerInPass = recorder.InPass;
                AppDialogs().Message(DialogKind::Information, timerBox, Ok);
            });
            QMetaObject::invokeMethod(
                Window.get(),
                [&] {
                    posted = true;
                    postedInPass = recorder.InPass;
                },
                Qt::QueuedConnection);
        };
        ASSERT_NO_FATAL_FAILURE(StartPass(write));

        ASSERT_TRUE(RunUntil([&] { return timer && posted && Cyclic(); }, 60))
            << recorder.PassLog.join('|').toStdString();

        EXPECT_FALSE(timerInPass) << "the timer ran inside the pass";
        EXPECT_FALSE(postedInPass) << "the posted call ran inside the pass";
        EXPECT_TRUE(Boxes.InsidePass.isEmpty()) << Boxes.InsidePass.join('|').toStdString();
        EXPECT_TRUE(Boxes.MessageTexts().contains(timerBox));
        EXPECT_EQ(recorder.PassText(),
                  write ? "write-all | write-all ended" : "read-all | read-all ended in 6");
        if (write) {
            EXPECT_FALSE(Boxes.MessageTexts().contains(LanguageText(17)));
            EXPECT_TRUE(Boxes.MessageTexts().contains(LanguageText(171)));
            EXPECT_EQ(ReadIntegerValue(PrmComboList->FindByPrmNo(kPreset)->Item->DeviceValue,
                                       PrmType::Long),
                      4711);
        }
        Boxes.Recorder = nullptr;
        ASSERT_TRUE(SetSimulatorFaults(Simulator, ""));
    }
}

enum class TUnderIt { Closed, Replaced, Switched };

// The program's reads of the link state go through a lock while it lives; a link replaced under
// that lock is seen by the program as the old link or the new one, never as the closed moment
// between them (which the program rightly takes for a lost link).
class TStatusGate {
public:
    TStatusGate() : Real(DeviceLinkApi().DLLGetStatus) {
        Current() = this;
        DeviceLinkApi().DLLGetStatus = &Guarded;
    }
    ~TStatusGate() {
        DeviceLinkApi().DLLGetStatus = Real;
        Current() = nullptr;
    }
    TStatusGate(const TStatusGate&) = delete;
    TStatusGate& operator=(const TStatusGate&) = delete;

    std::mutex Lock;

private:
    static TStatusGate*& Current() {
        static TStatusGate* current = nullptr;
        return current;
    }
    static int32_t Guarded() {
        TStatusGate& gate = *Current();
        const std::lock_guard<std::mutex> hold(gate.Lock);
        return gate.Real();
    }
    DLLGetStatusProc Real;
};

struct TUnderItCase {
    bool Write;
    TUnderIt Action;
    const char* Name;
};

// The library is taken out of the list read or write on a thread of its own, as nothing of the
// program runs while a pass waits: closed, closed and opened again (a new link that searches and
// identifies; the program's state reads wait while it is replaced), or switched to a block read.
TEST_F(PassWaitTest, APassEndsWhenItsLinkIsClosedReplacedOrSwitchedToAnotherStep) {
    if (IsSkipped() || HasFatalFailure())
        return;
    const TUnderItCase cases[] = {
        {false, TUnderIt::Closed, "read-all, link closed"},
        {false, TUnderIt::Replaced, "read-all, link replaced"},
        {false, TUnderIt::Switched, "read-all, block read started"},
        {true, TUnderIt::Closed, "write-all, link closed"},
        {true, TUnderIt::Replaced, "write-all, link replaced"},
        {true, TUnderIt::Switched, "write-all, block read started"},
    };
    // The link the program opened, for the new one.
    const QByteArray port = Config.PortName.toLocal8Bit();
    const std::uint8_t code =
        InterfaceCodeFor(Config.LinkOption, Config.PortAutoSearch, Config.UseDelayedTelegrams);
    static std::array<std::uint8_t, 32> block{};
    int value = 100;
    for (const TUnderItCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!Window->OnlineActive)
            GoOnlineAndReadAll();
        ASSERT_TRUE(RunUntil([&] { return Cyclic(); }, 60));
        Boxes.History.clear();
        TPassRecorder recorder(*Window);
        TStatusGate gate;
        std::atomic<bool> acted{false};
        std::atomic<bool> rescued{false};
        const int listState = c.Write ? LinkState::ListWrite : LinkState::ListRead;
        std::thread library([&] {
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            while (!(recorder.InPass && (DeviceLinkApi().DLLGetStatus() & 0xFF) == listState) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            const TDeviceLinkApi& api = DeviceLinkApi();
            switch (c.Action) {
            case TUnderIt::Closed:
                api.DLLCloseComm();
                break;
            case TUnderIt::Replaced: {
                const std::lock_guard<std::mutex> hold(gate.Lock);
                api.DLLCloseComm();
                api.DLLOpenComm(port.constData(), code, Config.CharDelayUs, Config.CmdDelayUs,
                                OsClass, 1);
                break;
            }
            case TUnderIt::Switched:
                api.DLLDeviceBlockRead(block.data());
                break;
            }
            acted = true;
            // A wait that does not end is ended by closing the link, so that the test goes on.
            const auto rescue = std::chrono::steady_clock::now() + 15s;
            while (recorder.Ended == 0 && std::chrono::steady_clock::now() < rescue)
                std::this_thread::sleep_for(5ms);
            if (recorder.Ended == 0) {
                rescued = true;
                api.DLLCloseComm();
            }
        });
        ASSERT_NO_FATAL_FAILURE(StartPass(c.Write, QString::number(++value)));
        const bool ended = RunUntil([&] { return acted && recorder.Ended > 0; }, 90);
        library.join();
        ASSERT_TRUE(ended) << recorder.PassLog.join('|').toStdString();

        EXPECT_FALSE(rescued) << "the pass went on waiting for its link";
        const QStringList passes = recorder.Passes();
        ASSERT_GE(passes.size(), 2) << recorder.PassText();
        if (c.Write) {
            EXPECT_EQ(passes[1], QStringLiteral("write-all failed")) << recorder.PassText();
            EXPECT_EQ(Boxes.MessageTexts(), QStringList{LanguageText(17)})
                << Boxes.MessageTexts().join('|').toStdString();
        } else {
            EXPECT_NE(passes[1], QStringLiteral("read-all ended in 6")) << recorder.PassText();
        }
        if (c.Action == TUnderIt::Closed) {
            EXPECT_TRUE(RunUntil([&] { return !Window->OnlineActive; }, 30));
            EXPECT_EQ(Window->StatusPanels[0]->text(), LanguageText(9));
        } else if (c.Write && c.Action == TUnderIt::Switched) {
            // The library starts the block read only once the write it was taken from has
            // ended; the program, out of its wait, goes on serving the link in that state.
            EXPECT_TRUE(RunUntil(
                [&] {
                    return !Window->Timer1Busy &&
                           Window->OnlineMachine().LinkStatus == LinkState::DeviceBlockReading;
                },
                30));
            Window->OnlineButtonClick();
            EXPECT_FALSE(Window->OnlineActive);
        } else {
            // The program serves the link as it finds it: the new link is identified, the block
            // read ends, and both are read cyclically after a complete read of all parameters.
            EXPECT_TRUE(RunUntil([&] { return Cyclic(); }, 60))
                << "state " << Window->OnlineMachine().LinkStatus << " "
                << Boxes.MessageTexts().join('|').toStdString();
            EXPECT_EQ(recorder.Passes().last(), QStringLiteral("read-all ended in 6"))
                << recorder.PassText();
        }
        ASSERT_TRUE(SetSimulatorFaults(Simulator, ""));
    }
}

} // namespace
