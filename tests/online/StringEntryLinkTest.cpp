// A text parameter typed into its row of the real window, with the real device-link library and
// the device simulator: a text the device cannot hold whole (characters outside Windows-1252, more
// characters than the parameter's length) is refused at entry with a message naming the parameter
// and the limit; the row keeps the text for correction and nothing is stored or sent.
#include "tests/common/LinkedWindow.h"

#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/online/OnlineState.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QString kDevice = QStringLiteral("QSE 58 Singleturn");
constexpr std::uint16_t kDeviceLabelPrm = 0x0100; // STRING, Length 32: at most 31 characters

struct RefusedText {
    QString Text;
    QString Reason;
};

const RefusedText kRefused[] = {
    {QString::fromUtf8("ω€漢字ä"),
     QString::fromUtf8("Characters outside Windows-1252 cannot be stored: \"ω\", \"漢\", \"字\"")},
    {QString(40, u'x'), QStringLiteral("Text too long: 40 characters, at most 31 allowed")},
};

class StringEntryLinkTest : public LinkedWindowTest {
protected:
    void SetUp() override { StartSimulator(QStringLiteral("SingleTurn.ZQ")); }

    void ShowWindow() {
        Window->show();
        QApplication::setActiveWindow(Window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    TPrmCombo* DeviceLabelRow() const {
        return PrmComboList ? PrmComboList->FindByPrmNo(kDeviceLabelPrm) : nullptr;
    }

    // The user clicks into the row's box, replaces its text by typing `text` (each character a
    // key with its text, as a keyboard or input method gives it) and presses Enter.
    static void TypeIntoRow(TPrmCombo& row, const QString& text) {
        QComboBox* box = row.ValueBox;
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        for (const char32_t code : text.toUcs4()) {
            const QString typed = QString::fromUcs4(&code, 1);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(QApplication::focusWidget(), &release);
        }
        QTest::keyClick(box, Qt::Key_Return);
    }

    QString Refusal(const QString& reason) const {
        return LanguageText(39) + Item().Name + u'\n' + reason;
    }

    TPrmItem& Item() const { return *DeviceLabelRow()->Item; }
};

TEST_F(StringEntryLinkTest, OfflineARefusedTextIsNotTakenIntoThePcValue) {
    OpenWindow();
    ShowWindow();
    Window->ComboBox1->setCurrentIndex(Window->ComboBox1->findText(kDevice));
    ASSERT_TRUE(Window->TypeFileLoaded);
    TPrmCombo* row = DeviceLabelRow();
    ASSERT_NE(row, nullptr);
    const TValueArea before = Item().PcValue;

    for (const RefusedText& refused : kRefused) {
        Dialogs.History.clear();
        TypeIntoRow(*row, refused.Text);
        EXPECT_TRUE(row->FrameIsRed());
        // Saving checks the edited rows first: the refusal ends it before a file is asked for.
        Window->SaveFileButton->click();
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{Refusal(refused.Reason)});
        EXPECT_EQ(Item().PcValue, before);
        EXPECT_EQ(row->ValueBox->currentText(), refused.Text) << "kept for correction";
        EXPECT_TRUE(row->FrameIsRed());
    }
}

TEST_F(StringEntryLinkTest, OnlineARefusedTextIsNeverSentAndACorrectedOneIs) {
    OpenWindow();
    AnswerModal(QStringLiteral("ParaChangeForm"), [](QWidget* modal) {
        modal->findChild<QPushButton*>(QStringLiteral("TrashButton"))->click();
    });
    ShowWindow();
    GoOnlineAndReadAll();
    TPrmCombo* row = DeviceLabelRow();
    ASSERT_NE(row, nullptr);
    const QString original = ReadValueText(Item().DeviceValue);
    ASSERT_FALSE(original.isEmpty()) << "the device's text was read";
    ASSERT_EQ(ReadValueText(Item().PcValue), original);
    TOnlineMachine& machine = Window->OnlineMachine();

    for (const RefusedText& refused : kRefused) {
        Dialogs.History.clear();
        TypeIntoRow(*row, refused.Text);
        ASSERT_TRUE(row->FrameIsRed());
        Window->WriteAllButton->click();
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{Refusal(refused.Reason)});
        EXPECT_FALSE(Window->WriteAllRequest) << "no write is requested";
        EXPECT_EQ(ReadValueText(Item().PcValue), original);
        EXPECT_EQ(row->ValueBox->currentText(), refused.Text) << "kept for correction";
        EXPECT_TRUE(row->FrameIsRed());
        // The online timer runs on: still nothing to write.
        EXPECT_FALSE(RunUntil([&] { return Window->WriteAllRequest; }, 1));
    }

    // Read back from the device: it still holds its own text.
    Dialogs.History.clear();
    Window->ReadAllButtonClick();
    ASSERT_TRUE(RunUntil(
        [&] { return !Window->ReadAllRequest && machine.LinkStatus == LinkState::Cyclic; }, 30));
    EXPECT_EQ(ReadValueText(Item().DeviceValue), original);

    // The corrected text, within the length and the code page, is written and read back.
    const QString corrected = QString::fromUtf8("Halle 3 · Süd €");
    Dialogs.History.clear();
    TypeIntoRow(*row, corrected);
    Window->WriteAllButton->click();
    EXPECT_TRUE(Window->WriteAllRequest) << Dialogs.MessageTexts().join('|').toStdString();
    ASSERT_TRUE(RunUntil(
        [&] { return !Window->WriteAllRequest && ReadValueText(Item().DeviceValue) == corrected; },
        30))
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_EQ(ReadValueText(Item().PcValue), corrected);
}

} // namespace
