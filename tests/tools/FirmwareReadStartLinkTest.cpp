// The firmware window's memory read against the real device-link library and the simulator, whose
// device does not take the read's start address: a device that misses a few starts is read whole,
// one that never takes it ends the read, and the program goes offline with its failure message.
#include "app/model/LanguageTable.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "app/tools/FirmUpdForm.h"
#include "app/tools/FirmwareImage.h"
#include "platform/Dialogs.h"
#include "tests/common/ProgramFolders.h"
#include "tests/common/SimulatedDevice.h"
#include "tests/common/StartupTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <vector>

namespace {

// What the simulator's memory holds from its firmware start (0x8000) on: byte i is (7i + 3) mod
// 251.
std::vector<std::uint8_t> SimulatorFirmware(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) % 251);
    return bytes;
}

struct ReadCase {
    const char* Fault;
    bool Pty;
};
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.Fault << (c.Pty ? " over a pseudo-terminal" : " over TCP");
}

// The main window online against the simulator (with the fault of the case) and the firmware
// window shown with its read functions ("hex").
class FirmwareReadStartLinkTest : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        const QString typeFile = QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ");
        const QString port =
            Simulator.Start(QStringList{typeFile} + SimulatorLinkArguments(GetParam().Pty) +
                            QStringList{QStringLiteral("--fault"), GetParam().Fault});
        ASSERT_FALSE(port.isEmpty()) << "the simulator named no link";

        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        StartPrmFlags = kSwitchHex;
        DeviceReadBuffer.Release();
        Window = std::make_unique<TMain>();
        Main = Window.get();
        SetLanguage(QStringLiteral("ENG"));
        ASSERT_NO_FATAL_FAILURE(ListTypeFile(*Window, Dir, typeFile));
        ASSERT_TRUE(LoadLinkLibrary());
        Window->CreateOnlineControls();
        Window->CreatePageControl();
        Form = std::make_unique<TFirmUpdForm>();
        FirmUpdForm = Form.get();
        Config.LinkOption = SimulatorLinkOption(GetParam().Pty);
        Config.PortName = port;

        ASSERT_NO_FATAL_FAILURE(GoOnlineUntilCyclic(*Window, Dialogs, 60));
        Form->show();
        Form->FormActivate();
        Dialogs.History.clear();
    }
    void TearDown() override {
        Form.reset();
        FirmUpdForm = nullptr;
        CloseWindowAndLibrary(Window);
        Main = nullptr;
        Simulator.Stop();
        StartPrmFlags = 0;
        DeviceReadBuffer.Release();
    }

    // Reads 0x60 bytes from the simulator's firmware start; true once the window's read has ended
    // (the window idle again, or closed).
    bool ReadFirmwareBlocks() {
        Form->StartReadAdr->setText(QStringLiteral("0x8000"));
        Form->ReadLength->setText(QStringLiteral("0x60"));
        Form->ReadFWButton->click();
        EXPECT_NE(Form->GetFirmwareState(), FirmwareStep::Idle);
        return TickUntil(
            *Window,
            [&] { return Form->GetFirmwareState() == FirmwareStep::Idle || !Form->isVisible(); },
            60, true);
    }

    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
    std::unique_ptr<TFirmUpdForm> Form;
};

class FirmwareReadStartMissedSixTimes : public FirmwareReadStartLinkTest {};
class FirmwareReadStartNeverTaken : public FirmwareReadStartLinkTest {};

TEST_P(FirmwareReadStartMissedSixTimes, TheReadCompletesWithTheDevicesBytes) {
    ASSERT_TRUE(ReadFirmwareBlocks()) << "link " << Window->OnlineMachine().LinkStatus;
    EXPECT_EQ(Dialogs.MessageTexts().join(u'|').toStdString(), "Firmware-Read ready !!");
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Window->OnlineActive);
    const std::span<const std::uint8_t> read = DeviceReadBuffer.Bytes();
    ASSERT_GE(read.size(), 0x60u);
    EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.begin() + 0x60),
              SimulatorFirmware(0x60));
}

TEST_P(FirmwareReadStartNeverTaken, TheWindowClosesWithTheFailureMessageAndTheProgramGoesOffline) {
    ASSERT_TRUE(ReadFirmwareBlocks()) << "the read still waits for its start";
    EXPECT_EQ(Dialogs.MessageTexts().join(u'|').toStdString(), "Communication-Failure !!");
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_EQ(Window->StatusPanels[0]->text(), LanguageText(9));
    EXPECT_EQ(DeviceLinkApi().DLLGetStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, FirmwareReadStartMissedSixTimes,
                         ::testing::Values(ReadCase{"silence@0x8040*6", false},
                                           ReadCase{"silence@0x8040*6", true}),
                         [](const auto& info) { return info.param.Pty ? "pty" : "tcp"; });
INSTANTIATE_TEST_SUITE_P(Links, FirmwareReadStartNeverTaken,
                         ::testing::Values(ReadCase{"silence@0x8040", false},
                                           ReadCase{"silence@0x8040", true}),
                         [](const auto& info) { return info.param.Pty ? "pty" : "tcp"; });

} // namespace
