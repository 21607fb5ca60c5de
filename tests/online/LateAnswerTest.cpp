// The program against the real device-link library and the device simulator, whose answers come
// late or unasked: after them every row still shows its own parameter's value, the same as on a
// link without faults.
#include "tests/common/StartupTestSupport.h"

#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/online/OnlineState.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"
#include "tests/common/SimulatedDevice.h"

#include <QApplication>
#include <QComboBox>
#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kTypeFile = QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ");

// Values that tell neighbouring parameters apart; each stays the same at every read.
QStringList Generators() {
    QStringList arguments;
    for (const char* generator :
         {"0x0103=toggle:1000,1000", "0x0109=toggle:99,99", "0x0201=toggle:1,1",
          "0x0202=toggle:77,77", "0x0205=toggle:111,111", "0x0206=toggle:-222,-222",
          "0x0207=toggle:333,333", "0x0208=toggle:444,444", "0x0300=toggle:-5,-5",
          "0x0301=toggle:600,600", "0x0302=toggle:7,7", "0x0303=toggle:8,8"})
        arguments << QStringLiteral("--gen") << QLatin1String(generator);
    return arguments;
}

// One session of the window on a simulator started with `faults`.
class LateAnswerTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
    }
    void TearDown() override { EndSession(); }

    bool OverPty() const { return QLatin1String(GetParam()) == QLatin1String("pty"); }

    void StartSession(const QStringList& faults) {
        const QString port = Simulator.Start(
            QStringList{kTypeFile} + SimulatorLinkArguments(OverPty()) + Generators() + faults);
        ASSERT_FALSE(port.isEmpty()) << Simulator.Process.readAllStandardError().toStdString();
        CreateWindowWithTypeFile(Window, Dir, kTypeFile);
        Window->resize(760, 560);
        Window->show();
        QApplication::processEvents();
        ASSERT_TRUE(LoadLinkLibrary());
        Config.LinkOption = SimulatorLinkOption(OverPty());
        Config.PortName = port;
        Dialogs.History.clear();
        GoOnlineUntilCyclic(*Window, Dialogs, 30);
    }
    void EndSession() {
        CloseWindowAndLibrary(Window);
        Simulator.Stop();
    }

    // Lets the cyclic reading go on until `telegrams` more good reads have been counted.
    void ReadCyclically(uint32_t telegrams, uint32_t failedAtLeast = 0) {
        TOnlineMachine& machine = Window->OnlineMachine();
        ASSERT_TRUE(TickUntil(
            *Window, [&] { return machine.FailedTelegrams >= failedAtLeast; }, 20, true))
            << "failed telegrams " << machine.FailedTelegrams;
        const uint32_t from = machine.GoodTelegrams;
        ASSERT_TRUE(TickUntil(
            *Window, [&] { return machine.GoodTelegrams >= from + telegrams; }, 30, true))
            << "good telegrams " << machine.GoodTelegrams;
    }

    // Every row's value text by parameter number (the pages' rows, the diagnostics among them).
    QMap<uint16_t, QString> RowTexts() const {
        QMap<uint16_t, QString> texts;
        if (PrmComboList)
            for (TPrmCombo* row : *PrmComboList)
                if (row->Item && row->ValueBox && row->Item->Readable)
                    texts.insert(row->Item->PrmNo, row->ValueBox->currentText());
        return texts;
    }

    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
};

} // namespace

TEST_P(LateAnswerTest, AfterALateAnswerEveryRowStillShowsItsOwnValue) {
    // What the rows show on a link without faults.
    ASSERT_NO_FATAL_FAILURE(StartSession({}));
    ASSERT_NO_FATAL_FAILURE(ReadCyclically(40));
    const QMap<uint16_t, QString> expected = RowTexts();
    ASSERT_GT(expected.size(), 20);
    EXPECT_EQ(expected.value(0x0203), QStringLiteral("-5"));
    EXPECT_EQ(expected.value(0x0301), QStringLiteral("600"));
    EXPECT_EQ(Window->OnlineMachine().FailedTelegrams, 0u);
    EndSession();

    // One answer comes after the time-out during the first read of all parameters, one during
    // cyclic reading, and after every read of 0x0300 the device sends an answer nobody asked for.
    ASSERT_NO_FATAL_FAILURE(StartSession({"--fault", "late:400@0x0202#1", "--fault",
                                          "late:400@0x0301#3", "--fault", "stray@0x0300"}));
    ASSERT_NO_FATAL_FAILURE(ReadCyclically(40, 1));
    const QMap<uint16_t, QString> shown = RowTexts();
    for (auto row = expected.cbegin(); row != expected.cend(); ++row)
        EXPECT_EQ(shown.value(row.key()).toStdString(), row.value().toStdString())
            << "parameter 0x" << std::hex << row.key();
    EXPECT_TRUE(Window->OnlineActive);
    EXPECT_EQ(Window->OnlineMachine().LinkStatus, LinkState::Cyclic);
}

INSTANTIATE_TEST_SUITE_P(OverTcpAndPty, LateAnswerTest, ::testing::Values("tcp", "pty"));
