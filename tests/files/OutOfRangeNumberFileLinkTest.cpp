// Parameter files whose numbers the value check refuses, opened through the real window's open
// command and written through the real device-link library to the device simulator: a WORD of
// 99999 (above its limits and its type), a DWORD of 99999 above its maximum of 8192, and the same
// in a validly hashed file of the hash device. Each is refused at opening with the check's
// message, its row shows the file's number (never the value cut to the type) and stays edited
// through refreshes, and nothing sends it: not the send button, not the changed-parameters
// dialog's "store the PC data", and the save refuses it too. Corrected, it goes out with the
// file's other values and nothing lands on another parameter.
#include "tests/common/ParameterFileLink.h"

#include "app/model/LanguageTable.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/online/DeviceLinkApi.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TPrmItem& Item(std::uint16_t number) {
    return FileLinkItem(number);
}

TPrmCombo* Row(std::uint16_t number) {
    return FileLinkRow(number);
}

class OutOfRangeNumberFileLinkTest : public ParameterFileLinkTest {
protected:
    // The corrected row is sent with the send button and read back as written.
    void SendCorrected(std::uint16_t number, const QString& text, std::int64_t value) {
        const auto device = [number] {
            return ReadIntegerValue(Item(number).DeviceValue, Item(number).PrmDataType);
        };
        ParameterFileLinkTest::SendCorrected(number, text, [&] { return device() == value; });
        EXPECT_EQ(ReadIntegerValue(Item(number).PcValue, Item(number).PrmDataType), value);
    }
};

// ---- A WORD above its limits and its type
// --------------------------------------------------------

class WordFileLinkTest : public OutOfRangeNumberFileLinkTest {
protected:
    void SetUp() override {
        StartSimulator(QStringLiteral("SingleTurn.ZQ"));
        ProvidePicture(QStringLiteral("QSE58.bmp"));
    }
};

// The type file's values but for two: the preset (4711) and the service value, a WORD whose
// limits the file widens to 10..10000, at 99999.
const QString kWordFile = QStringLiteral(QNTL_FIXTURE_DIR "/prm/OutOfRangeWord.prm");
constexpr std::uint16_t kServicePrm = 0x0309;
constexpr std::uint16_t kPresetPrm = 0x0202;

TEST_F(WordFileLinkTest, AWordThatCannotHoldTheFilesNumberIsRefusedNeverCutNeverWritten) {
    OpenShownWindow();
    OpenFile(kWordFile);
    const QString refusal = FormatText(LanguageText(40), {10, 10000});
    EXPECT_EQ(Messages(), refusal.toStdString()) << "with the limits the file put in force";
    ExpectKeptForCorrection(kServicePrm, QStringLiteral("99999"));
    EXPECT_NE(ReadValue16(Item(kServicePrm).PcValue), 34463) << "99999 cut to 16 bits";
    EXPECT_NE(ReadValue16(Item(kServicePrm).DeviceValue), 34463);
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(Item(kPresetPrm).PcValue)), 4711)
        << "the file's other values are loaded";

    // Refreshing every row keeps it for correction.
    Window->RefreshAllRows(true);
    ExpectKeptForCorrection(kServicePrm, QStringLiteral("99999"));
    ExpectSaveRefused(refusal);

    // Going online, the user stores the PC data: refused with the same message, nothing sent.
    ExpectStoringThePcDataRefused(refusal);
    ExpectKeptForCorrection(kServicePrm, QStringLiteral("99999"));
    ExpectSendRefused(refusal);

    // Corrected, it goes out with the file's other values, each on its own parameter.
    const std::uint16_t deviceServiceValue = ReadValue16(Item(kServicePrm).DeviceValue);
    ASSERT_NE(deviceServiceValue, 5000);
    SendCorrected(kServicePrm, QStringLiteral("5000"), 5000);
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(Item(kPresetPrm).DeviceValue)), 4711);
    ExpectDeviceAgrees();
    EXPECT_EQ(ReadValue16(Item(kServicePrm).DeviceValue), 5000);
}

TEST_F(WordFileLinkTest, TheAutoprogStartRefusesTheNumberAndWritesNothingUntilCorrected) {
    StartAutoProg(kWordFile);
    if (HasFatalFailure())
        return;
    const QString refusal = FormatText(LanguageText(40), {10, 10000});
    EXPECT_EQ(Messages(), refusal.toStdString()) << "loaded at the first activation";
    ExpectKeptForCorrection(kServicePrm, QStringLiteral("99999"));

    // Online, compared, the forced dialog answered with storing the PC data: refused, nothing
    // written, the window stays for the correction.
    ASSERT_TRUE(RunUntil(
        [&] {
            return DialogsAnswered == 1 && Dialogs.MessageTexts().count(refusal) == 2 &&
                   !Window->WriteAllRequest;
        },
        30))
        << "online " << Window->OnlineActive << ", " << Messages();
    EXPECT_FALSE(RunUntil([&] { return !Window->isVisible() || WriteTelegramsSent() > 0; }, 2));
    EXPECT_EQ(WriteTelegramsSent(), 0);
    EXPECT_TRUE(Window->OnlineActive);

    // Corrected and sent, the device is programmed and the window closes.
    TypeIntoRow(*Row(kServicePrm), QStringLiteral("5000"));
    Window->WriteAllButton->click();
    ASSERT_TRUE(RunUntil([&] { return !Window->isVisible(); }, 30)) << Messages();
    EXPECT_EQ(DialogsAnswered, 1);
    EXPECT_EQ(Window->UpdateResult, 0);
    EXPECT_EQ(ReadValue16(Item(kServicePrm).DeviceValue), 5000) << "read back";
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(Item(kPresetPrm).DeviceValue)), 4711);
}

// ---- A DWORD above its maximum -----------------------------------------------------------------

class CamSwitchFileLinkTest : public OutOfRangeNumberFileLinkTest {
protected:
    void SetUp() override { StartSimulator(QStringLiteral("CamSwitch.ZQ")); }
};

// The cam switch's values but for two: the resolution (a DWORD of 1..8192) at 99999 and the
// counting direction at 1.
const QString kCamFile = QStringLiteral(QNTL_FIXTURE_DIR "/prm/OutOfRangeCam.prm");
constexpr std::uint16_t kResolutionPrm = 0x2000;
constexpr std::uint16_t kDirectionPrm = 0x2001;

TEST_F(CamSwitchFileLinkTest, ADwordAboveItsMaximumIsRefusedAndNeverReachesTheDevice) {
    OpenShownWindow();
    OpenFile(kCamFile);
    const QString refusal = FormatText(LanguageText(190), {1, 8192});
    EXPECT_EQ(Messages(), refusal.toStdString());
    ExpectKeptForCorrection(kResolutionPrm, QStringLiteral("99999"));
    EXPECT_NE(ReadValue32(Item(kResolutionPrm).PcValue), 99999u) << "not taken";
    EXPECT_EQ(ReadValue8(Item(kDirectionPrm).PcValue), 1) << "the file's other value is loaded";
    ExpectSaveRefused(refusal);

    ExpectStoringThePcDataRefused(refusal);
    EXPECT_NE(ReadValue32(Item(kResolutionPrm).DeviceValue), 99999u);
    ExpectKeptForCorrection(kResolutionPrm, QStringLiteral("99999"));
    ExpectSendRefused(refusal);

    SendCorrected(kResolutionPrm, QStringLiteral("4096"), 4096);
    EXPECT_EQ(ReadValue8(Item(kDirectionPrm).DeviceValue), 1);
    ExpectDeviceAgrees();
}

// ---- The same in a validly hashed file ---------------------------------------------------------

class HashedFileLinkTest : public OutOfRangeNumberFileLinkTest {
protected:
    void SetUp() override {
        StartSimulator(QStringLiteral("HashDevice.ZQ"), {QStringLiteral("--hash-device")}, true);
        if (IsSkipped() || HasFatalFailure())
            return;
        ProvidePicture(QStringLiteral("QHE36.bmp"));
        OpenShownWindow();
    }

    // The log-in form, whenever it opens, gets a user and a machine number and OK.
    void LogIn() {
        AnswerModal(QStringLiteral("LogIn"), [](QWidget* form) {
            form->findChild<QLineEdit*>(QStringLiteral("EditUser"))->setText("A. Fischer");
            form->findChild<QLineEdit*>(QStringLiteral("EditMaschNo"))->setText("M-17");
            form->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
    }
};

// The hash device's values with the resolution (a LONG of 1..8192) at 99999, hashed with md5sum.
const QString kHashedFile = QStringLiteral(QNTL_FIXTURE_DIR "/hash/OutOfRange36.PRM");
constexpr std::uint16_t kHashResolutionPrm = 0x0100;

TEST_F(HashedFileLinkTest, AValidlyHashedFileDoesNotCarryANumberPastTheCheck) {
    LogIn();
    GoOnlineAndReadAll();
    ASSERT_TRUE(Window->HashProgrammingAllowed);
    Window->OnlineButtonClick();
    ASSERT_FALSE(Window->OnlineActive);
    const std::uint32_t deviceResolution = ReadValue32(Item(kHashResolutionPrm).DeviceValue);

    const QString copy = Dir.File("Data/OutOfRange36.PRM");
    ASSERT_TRUE(QFile::copy(kHashedFile, copy));
    OpenFile(copy);
    const QString refusal = FormatText(LanguageText(40), {1, 8192});
    EXPECT_EQ(Messages(), refusal.toStdString()) << "the hash gate let it through to the check";
    EXPECT_TRUE(Window->HashFileLoaded);
    ExpectKeptForCorrection(kHashResolutionPrm, QStringLiteral("99999"));
    EXPECT_EQ(ReadValue32(Item(kHashResolutionPrm).PcValue), deviceResolution) << "not taken";
    ExpectSaveRefused(refusal);

    StorePcDataWhenAsked();
    Dialogs.History.clear();
    GoOnlineAndReadAll();
    ExpectKeptForCorrection(kHashResolutionPrm, QStringLiteral("99999"));
    ExpectSendRefused(refusal);
    EXPECT_FALSE(RunUntil([&] { return Window->WriteAllRequest || WriteTelegramsSent() > 0; }, 1));
    EXPECT_EQ(WriteTelegramsSent(), 0);
    EXPECT_EQ(ReadValue32(Item(kHashResolutionPrm).DeviceValue), deviceResolution);
    EXPECT_TRUE(Dir.Read("Data/PrmProgInfoFile.log").isEmpty()) << "nothing was programmed";
}

} // namespace
