// A read of all parameters that the link does not finish: the real window and library against the
// simulator, whose device falls silent or drops the connection in the middle of the read. Nothing
// of the broken read reaches the PC's data, nothing is compared, the program says the
// communication was interrupted and is offline; the next complete read goes on from the PC data
// as they were.
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "tests/common/LinkedWindow.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <map>
#include <ostream>
#include <string>

namespace {

const QString kDevice = QStringLiteral("QSE 58 Singleturn");

constexpr std::uint16_t kDeviceName = 0x0100; // STRING, default "QSE58-ST"
constexpr std::uint16_t kResolution = 0x0200; // LONG, default 4096
constexpr std::uint16_t kPreset = 0x0202;     // LONG, the parameter the faults hit
constexpr std::uint16_t kOffset = 0x0203;     // SHORT, default -5
constexpr std::uint16_t kScaling = 0x0204;    // FLOAT, default 1,25

TPrmItem* Item(std::uint16_t number) {
    for (TPrmItem* item : *PrmList)
        if (item->PrmNo == number)
            return item;
    ADD_FAILURE() << "no parameter " << number;
    return nullptr;
}

QString BoxText(std::uint16_t number) {
    const TPrmCombo* row = PrmComboList->FindByPrmNo(number);
    return row && row->ValueBox ? row->ValueBox->currentText() : QString();
}

// Types `text` into a widget as key presses, as the user does.
void Type(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
    }
}

// Types `text` over the value of the row of `number`.
void TypeIntoRow(std::uint16_t number, const QString& text) {
    TPrmCombo* row = PrmComboList->FindByPrmNo(number);
    ASSERT_TRUE(row && row->ValueBox && row->ValueBox->lineEdit());
    QLineEdit* edit = row->ValueBox->lineEdit();
    edit->selectAll();
    Type(edit, text);
}

// Everything of the PC's data that a read could touch.
struct TPcData {
    std::map<std::uint16_t, TValueArea> Values;
    std::map<std::uint16_t, int> Changed;
    std::map<std::uint16_t, QString> Shown;
    QString Project, Owner, Comment;
    std::uint8_t ParameterState = 0;
    bool TakeDeviceValues = false;
};

// The parameters whose value differs between two snapshots, for a short failure message.
std::string DifferentValues(const TPcData& a, const TPcData& b) {
    std::string numbers;
    for (const auto& [number, value] : a.Values)
        if (b.Values.count(number) == 0 || b.Values.at(number) != value)
            numbers += QStringLiteral(" 0x%1").arg(number, 4, 16, QLatin1Char('0')).toStdString();
    return numbers.empty() ? std::string(" none") : numbers;
}

class ReadAllFailureTest : public LinkedWindowTest {
protected:
    void Start(const QString& fault, bool overPty) {
        StartSimulator(QStringLiteral("SingleTurn.ZQ"), {QStringLiteral("--fault"), fault},
                       overPty);
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenWindow();
        // The changed-parameters dialog, whenever it opens, is counted and cancelled.
        AnswerModal(QStringLiteral("ParaChangeForm"), [this](QWidget* form) {
            ++ChangeDialogs;
            form->findChild<QPushButton*>(QStringLiteral("AbbruchButton"))->click();
        });
    }

    TPcData PcData() const {
        TPcData data;
        for (const TPrmItem* item : *PrmList) {
            data.Values[item->PrmNo] = item->PcValue;
            data.Changed[item->PrmNo] = item->Changed;
            data.Shown[item->PrmNo] = BoxText(item->PrmNo);
        }
        data.Project = Window->EditProjectText->text();
        data.Owner = Window->EditOwnerText->text();
        data.Comment = Window->Memo1->toPlainText();
        data.ParameterState = Window->ParameterState;
        data.TakeDeviceValues = Window->TakeDeviceValues;
        return data;
    }

    // Presses the online button (and, with `send`, the send button while the link is searched)
    // and lets the window's timers run until the link is closed.
    void GoOnlineUntilOffline(bool send = false) {
        Window->OnlineButtonClick();
        ASSERT_TRUE(Window->OnlineActive) << Dialogs.MessageTexts().join('|').toStdString();
        if (send) {
            Window->WriteAllButtonClick();
            ASSERT_TRUE(Window->WriteAllRequest);
        }
        ASSERT_TRUE(RunUntil([&] { return !Window->OnlineActive; }, 60))
            << "still online, state " << Window->OnlineMachine().LinkStatus;
    }

    int ChangeDialogs = 0;
};

struct TBreak {
    const char* Fault;
    bool OverPty;
};

void PrintTo(const TBreak& fault, std::ostream* out) {
    *out << fault.Fault << (fault.OverPty ? " over a pseudo-terminal" : " over TCP");
}

class ReadAllBreakTest : public ReadAllFailureTest, public ::testing::WithParamInterface<TBreak> {};

// A fresh program folder: the type file is loaded by the identification, and the broken first
// read leaves its values; the next complete read takes the device's values without a question.
TEST_P(ReadAllBreakTest, FirstConnectionKeepsTheTypeFileValuesAndTheNextReadTakesTheDevices) {
    Start(QLatin1String(GetParam().Fault), GetParam().OverPty);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(GoOnlineUntilOffline());

    ASSERT_TRUE(Window->TypeFileLoaded);
    EXPECT_EQ(Window->StatusPanels[0]->text(), LanguageText(9));
    EXPECT_EQ(ChangeDialogs, 0);
    QStringList shown = Dialogs.MessageTexts();
    shown.removeAll(LanguageText(151)); // the fixture's device picture is missing
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    EXPECT_TRUE(Window->TakeDeviceValues) << "no device value was taken yet";
    EXPECT_EQ(ReadValueText(Item(kDeviceName)->PcValue), QStringLiteral("QSE58-ST"));
    EXPECT_EQ(ReadValue32(Item(kResolution)->PcValue), 4096u);
    EXPECT_EQ(static_cast<std::int16_t>(ReadValue16(Item(kOffset)->PcValue)), -5);
    EXPECT_EQ(ReadValueFloat(Item(kScaling)->PcValue), 1.25f);
    EXPECT_EQ(BoxText(kDeviceName), QStringLiteral("QSE58-ST"));
    EXPECT_EQ(BoxText(kResolution), QStringLiteral("4096"));
    EXPECT_EQ(BoxText(kOffset), QStringLiteral("-5"));
    const TPcData broken = PcData();

    // The fault has been used up: the device answers everything now.
    GoOnlineAndReadAll();
    EXPECT_EQ(ChangeDialogs, 0) << "the first complete read takes the device's values";
    EXPECT_EQ(PcData().Values, broken.Values) << "the device holds the type file's defaults";
    EXPECT_EQ(ReadValue32(Item(kResolution)->DeviceValue), 4096u);
}

INSTANTIATE_TEST_SUITE_P(SilenceAndDrop, ReadAllBreakTest,
                         ::testing::Values(TBreak{"silence@0x0202*6", false},
                                           TBreak{"silence@0x0202*6", true},
                                           TBreak{"drop@0x0202*1", false}),
                         [](const ::testing::TestParamInfo<TBreak>& info) {
                             return std::string(info.param.Fault[0] == 's' ? "Silence" : "Drop") +
                                    (info.param.OverPty ? "OverPty" : "OverTcp");
                         });

// A parameter file governs the PC values and one row is edited and sent at once: a broken first
// read opens no changed-parameters dialog and writes nothing, and values, texts, edited marks and
// the parameter state stay.
TEST_F(ReadAllFailureTest, WithALoadedFileNothingIsComparedAndThePcDataStay) {
    Start(QStringLiteral("silence@0x0202"), false);
    if (IsSkipped() || HasFatalFailure())
        return;
    const int index = Window->ComboBox1->findText(kDevice);
    ASSERT_GE(index, 0);
    Window->ComboBox1->setCurrentIndex(index);
    ASSERT_TRUE(Window->TypeFileLoaded);
    StoreValue32(Item(kResolution)->PcValue, 2048);
    StoreValueText(Item(kDeviceName)->PcValue, QStringLiteral("Press 7"));
    StoreValueFloat(Item(kScaling)->PcValue, 2.5f);
    Type(Window->EditProjectText, QStringLiteral("Hall 3"));
    Type(Window->EditOwnerText, QStringLiteral("Fischer"));
    Type(Window->Memo1, QStringLiteral("checked"));
    const QString file = Dir.File("Data/Press.PRM");
    Dialogs.AnswerFile(file);
    Window->SaveFileButtonClick();
    Dialogs.AnswerFile(file);
    Window->OpenFileButtonClick();
    ASSERT_FALSE(Window->TakeDeviceValues) << Dialogs.MessageTexts().join('|').toStdString();
    ASSERT_EQ(BoxText(kResolution), QStringLiteral("2048"));
    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(kOffset, QStringLiteral("7")));
    ASSERT_EQ(Window->ParameterState, 3);
    ASSERT_TRUE(PrmComboList->FindByPrmNo(kOffset)->FrameIsRed());
    TPcData before = PcData();

    Dialogs.History.clear();
    Dialogs.AnswerMessage(Yes); // go online with the edited row
    ASSERT_NO_FATAL_FAILURE(GoOnlineUntilOffline(true));

    EXPECT_EQ(ChangeDialogs, 0) << "nothing to compare: the device's values were not read";
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(5)}) << "no write was tried";
    EXPECT_EQ(Window->StatusPanels[0]->text(), LanguageText(9));
    const TPcData after = PcData();
    // The send took the typed value into the PC data, as it does before every write.
    EXPECT_EQ(static_cast<std::int16_t>(ReadValue16(Item(kOffset)->PcValue)), 7);
    before.Values[kOffset] = after.Values.at(kOffset);
    EXPECT_TRUE(after.Values == before.Values) << "changed:" << DifferentValues(after, before);
    EXPECT_EQ(after.Changed, before.Changed);
    EXPECT_EQ(after.Shown, before.Shown);
    EXPECT_EQ(after.Project, QStringLiteral("Hall 3"));
    EXPECT_EQ(after.Owner, QStringLiteral("Fischer"));
    EXPECT_EQ(after.Comment, QStringLiteral("checked"));
    EXPECT_EQ(after.ParameterState, 3);
    EXPECT_FALSE(after.TakeDeviceValues);
    EXPECT_TRUE(PrmComboList->FindByPrmNo(kOffset)->FrameIsRed());
}

// The write's read-back breaks: the write is reported as failed, nothing is compared, and the PC
// keeps the value the user sent and every other value.
TEST_F(ReadAllFailureTest, ABrokenReadBackComparesNothingAndKeepsThePcValues) {
    // 0x0203 is read once by the first read of all, the second time by the write's read-back.
    Start(QStringLiteral("drop@0x0203#2"), false);
    if (IsSkipped() || HasFatalFailure())
        return;
    GoOnlineAndReadAll();
    ASSERT_EQ(ChangeDialogs, 0);
    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(kPreset, QStringLiteral("4711")));
    TPcData before = PcData();
    Dialogs.History.clear();

    Window->WriteAllButtonClick();
    ASSERT_TRUE(RunUntil([&] { return !Window->OnlineActive; }, 60));

    EXPECT_EQ(ChangeDialogs, 0);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(17)});
    EXPECT_EQ(Window->StatusPanels[0]->text(), LanguageText(9));
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(Item(kPreset)->PcValue)), 4711);
    TPcData after = PcData();
    // The failed write clears the edited marks; the values stay as sent.
    before.Values[kPreset] = after.Values[kPreset];
    EXPECT_EQ(after.Values, before.Values);
    EXPECT_EQ(BoxText(kPreset), QStringLiteral("4711"));
}

} // namespace
