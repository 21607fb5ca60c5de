// A parameter file whose text value is longer than its parameter holds, opened through the real
// window's open command and written through the real device-link library to the device simulator:
// the text is refused at opening as a typed one is (message 39 with the parameter and the limit,
// the row red), no write sends it (neither the send button nor the changed-parameters dialog's
// "store the PC data", also not in the "autoprog" start), and once corrected it is written with
// the file's other values, after which the device and the PC agree.
#include "tests/common/ParameterFileLink.h"

#include "app/model/LanguageTable.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/online/DeviceLinkApi.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The type file's values but for two: the preset (4711) and the device label, 40 characters of
// which the parameter holds 31 (length 32 with the zero).
const QString kFile = QStringLiteral(QNTL_FIXTURE_DIR "/prm/OverlongLabel.prm");
const QString kFileLabel = QStringLiteral("Conveyor line 3, hall 7, north end 12345");
constexpr std::uint16_t kLabelPrm = 0x0100;
constexpr std::uint16_t kPresetPrm = 0x0202;
constexpr std::int32_t kFilePreset = 4711;

TPrmItem& Item(std::uint16_t number) {
    return FileLinkItem(number);
}

class OverlongTextFileLinkTest : public ParameterFileLinkTest {
protected:
    void SetUp() override {
        StartSimulator(QStringLiteral("SingleTurn.ZQ"));
        ProvidePicture(QStringLiteral("QSE58.bmp"));
    }

    static TPrmCombo* LabelRow() { return FileLinkRow(kLabelPrm); }

    static QString Refusal() {
        return LanguageText(39) + Item(kLabelPrm).Name +
               QStringLiteral("\nText too long: 40 characters, at most 31 allowed");
    }

    void ExpectRefusedAndShown() { ExpectKeptForCorrection(kLabelPrm, kFileLabel); }
};

TEST_F(OverlongTextFileLinkTest, RefusedAtOpeningNeverWrittenAndWrittenOnceCorrected) {
    OpenShownWindow();
    OpenFile(kFile);
    EXPECT_EQ(Messages(), Refusal().toStdString());
    ExpectRefusedAndShown();
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(Item(kPresetPrm).PcValue)), kFilePreset)
        << "the file's other values are loaded";

    // Saving refuses the text before a file is asked for.
    ExpectSaveRefused(Refusal());

    // Going online, the user stores the PC data: refused with the same message, nothing sent.
    ExpectStoringThePcDataRefused(Refusal());
    ExpectRefusedAndShown();

    // So does the send button.
    ExpectSendRefused(Refusal());

    // Corrected, the text goes out with the file's other values and is read back as written;
    // the device and the PC then agree, and the changed-parameters dialog does not come back.
    const QString corrected = QStringLiteral("Conveyor line 3, hall 7");
    SendCorrected(kLabelPrm, corrected,
                  [&] { return ReadValueText(Item(kLabelPrm).DeviceValue) == corrected; });
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(Item(kPresetPrm).DeviceValue)), kFilePreset);
    EXPECT_EQ(ReadValueText(Item(kLabelPrm).PcValue), corrected);

    ExpectDeviceAgrees();
    EXPECT_EQ(ReadValueText(Item(kLabelPrm).DeviceValue), corrected);
}

TEST_F(OverlongTextFileLinkTest, TheAutoprogStartRefusesTheFileAndWritesNothing) {
    StartAutoProg(kFile);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Messages(), Refusal().toStdString()) << "loaded at the first activation";
    ExpectRefusedAndShown();

    // Online, compared, the forced dialog answered with storing the PC data: refused, nothing
    // written, the window stays for the correction.
    ASSERT_TRUE(RunUntil(
        [&] {
            return DialogsAnswered == 1 && Dialogs.MessageTexts().count(Refusal()) == 2 &&
                   !Window->WriteAllRequest;
        },
        30))
        << "online " << Window->OnlineActive << ", " << Messages();
    EXPECT_EQ(Messages(), (Refusal() + u'|' + LanguageText(5) + u'|' + Refusal()).toStdString());
    EXPECT_FALSE(RunUntil([&] { return !Window->isVisible() || WriteTelegramsSent() > 0; }, 2));
    EXPECT_EQ(WriteTelegramsSent(), 0);
    EXPECT_TRUE(Window->OnlineActive);

    // Corrected and sent, the device is programmed and the window closes.
    const QString corrected = QStringLiteral("Line 3");
    TypeIntoRow(*LabelRow(), corrected);
    Window->WriteAllButton->click();
    ASSERT_TRUE(RunUntil([&] { return !Window->isVisible(); }, 30)) << Messages();
    EXPECT_EQ(DialogsAnswered, 1);
    EXPECT_EQ(Window->UpdateResult, 0);
    EXPECT_EQ(ReadValueText(Item(kLabelPrm).DeviceValue), corrected) << "read back";
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(Item(kPresetPrm).DeviceValue)), kFilePreset);
}

} // namespace
