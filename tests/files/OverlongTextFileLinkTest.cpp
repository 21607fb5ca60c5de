// A parameter file whose text value is longer than its parameter holds, opened through the real
// window's open command and written through the real device-link library to the device simulator:
// the text is refused at opening as a typed one is (message 39 with the parameter and the limit,
// the row red), no write sends it (neither the send button nor the changed-parameters dialog's
// "store the PC data", also not in the "autoprog" start), and once corrected it is written with
// the file's other values, after which the device and the PC agree.
#include "tests/common/LinkedWindow.h"
#include "tests/common/RowEntry.h"

#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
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
    for (TPrmItem* item : *PrmList)
        if (item->PrmNo == number)
            return *item;
    ADD_FAILURE() << "no parameter " << number;
    static TPrmItem none;
    return none;
}

class OverlongTextFileLinkTest : public LinkedWindowTest {
protected:
    void SetUp() override {
        StartSimulator(QStringLiteral("SingleTurn.ZQ"));
        // The device's picture, so that loading its type file shows no message of its own.
        QDir(Dir.Path()).mkpath("Bmp");
        QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/bmp/QSE58.bmp"), Dir.File("Bmp/QSE58.bmp"));
    }

    // The messages shown since the history was last cleared, one line each.
    std::string Messages() const { return Dialogs.MessageTexts().join("|").toStdString(); }

    // The window as the program creates it, shown, its library logging telegrams.
    void OpenShownWindow(const QStringList& commandLine = {QStringLiteral("/opt/zq/Quantrel")}) {
        OpenWindow(commandLine);
        DeviceLinkApi().DLLSetLogFileState(1);
        Window->show();
        QApplication::setActiveWindow(Window.get());
    }

    // The changed-parameters dialog, whenever it opens, is answered with "store the PC data".
    void StorePcDataWhenAsked() {
        AnswerModal(QStringLiteral("ParaChangeForm"), [this](QWidget* modal) {
            ++DialogsAnswered;
            modal->findChild<QPushButton*>(QStringLiteral("TrashButton"))->click();
        });
    }

    static TPrmCombo* LabelRow() {
        return PrmComboList ? PrmComboList->FindByPrmNo(kLabelPrm) : nullptr;
    }

    static QString Refusal() {
        return LanguageText(39) + Item(kLabelPrm).Name +
               QStringLiteral("\nText too long: 40 characters, at most 31 allowed");
    }

    // The file is opened through the open button, the file dialog answered with it.
    void OpenFile() {
        Dialogs.History.clear();
        Dialogs.AnswerFile(kFile);
        Window->OpenFileButton->click();
    }

    void ExpectRefusedAndShown() {
        TPrmCombo* row = LabelRow();
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->FrameIsRed());
        EXPECT_EQ(row->ValueBox->currentText(), kFileLabel) << "shown for correction";
    }

    int DialogsAnswered = 0;
};

TEST_F(OverlongTextFileLinkTest, RefusedAtOpeningNeverWrittenAndWrittenOnceCorrected) {
    OpenShownWindow();
    OpenFile();
    EXPECT_EQ(Messages(), Refusal().toStdString());
    ExpectRefusedAndShown();
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(Item(kPresetPrm).PcValue)), kFilePreset)
        << "the file's other values are loaded";

    // Saving refuses the text before a file is asked for.
    Dialogs.History.clear();
    Window->SaveFileButton->click();
    EXPECT_EQ(Messages(), Refusal().toStdString());
    for (const ScriptedDialogs::Shown& shown : Dialogs.History)
        EXPECT_NE(shown.Call, QStringLiteral("SaveFileName"));

    // Going online warns of the unstored change (answered: continue). The device differs from
    // the file and the user stores the PC data: the write is refused with the same message, and
    // nothing is sent.
    StorePcDataWhenAsked();
    Dialogs.History.clear();
    GoOnlineAndReadAll();
    ASSERT_TRUE(
        RunUntil([&] { return DialogsAnswered == 1 && Dialogs.MessageTexts().size() == 2; }, 30))
        << Messages();
    EXPECT_EQ(Messages(), (LanguageText(5) + u'|' + Refusal()).toStdString());
    EXPECT_FALSE(RunUntil([&] { return Window->WriteAllRequest || WriteTelegramsSent() > 0; }, 1));
    EXPECT_EQ(WriteTelegramsSent(), 0);
    ExpectRefusedAndShown();

    // So does the send button.
    Dialogs.History.clear();
    Window->WriteAllButton->click();
    EXPECT_EQ(Messages(), Refusal().toStdString());
    EXPECT_FALSE(Window->WriteAllRequest);
    EXPECT_FALSE(RunUntil([&] { return WriteTelegramsSent() > 0; }, 1));

    // Corrected, the text goes out with the file's other values and is read back as written;
    // the device and the PC then agree, and the changed-parameters dialog does not come back.
    const QString corrected = QStringLiteral("Conveyor line 3, hall 7");
    Dialogs.History.clear();
    TypeIntoRow(*LabelRow(), corrected);
    Window->WriteAllButton->click();
    EXPECT_TRUE(Window->WriteAllRequest) << Messages();
    ASSERT_TRUE(RunUntil(
        [&] {
            return !Window->WriteAllRequest && Window->TickResult == 0 &&
                   ReadValueText(Item(kLabelPrm).DeviceValue) == corrected;
        },
        30))
        << Messages();
    EXPECT_GT(WriteTelegramsSent(), 0);
    EXPECT_EQ(Window->UpdateResult, 0);
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(Item(kPresetPrm).DeviceValue)), kFilePreset);
    EXPECT_EQ(ReadValueText(Item(kLabelPrm).PcValue), corrected);
    EXPECT_FALSE(LabelRow()->FrameIsRed());

    Window->ReadAllButtonClick();
    ASSERT_TRUE(RunUntil([&] { return !Window->ReadAllRequest; }, 30));
    EXPECT_FALSE(RunUntil([&] { return DialogsAnswered > 1; }, 1)) << "nothing differs";
    EXPECT_EQ(ReadValueText(Item(kLabelPrm).DeviceValue), corrected);
}

TEST_F(OverlongTextFileLinkTest, TheAutoprogStartRefusesTheFileAndWritesNothing) {
    OpenWindow({QStringLiteral("/opt/zq/Quantrel"), QStringLiteral("autoprog"), kFile});
    ASSERT_TRUE(Window->AutoProgMode);
    DeviceLinkApi().DLLSetLogFileState(1);
    StorePcDataWhenAsked();
    Window->show();
    QApplication::setActiveWindow(Window.get());
    Window->FormActivate();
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
