#include "app/tools/HexEditForm.h"
#include "app/tools/HexEditorForm.h"

#include "platform/Dialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// A view over `Bytes` (offsets 0 to n, n = size - 1) shown offscreen.
struct HexView {
    explicit HexView(std::size_t size, std::int32_t base = 0x1000) : Bytes(size) {
        std::iota(Bytes.begin(), Bytes.end(), std::uint8_t{0});
        View.SetRange(Bytes, base);
        View.show();
    }
    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < View.ListBox1->count(); ++i)
            lines << View.ListBox1->item(i)->text();
        return lines;
    }
    std::vector<std::uint8_t> Bytes;
    THexEditForm View;
};

} // namespace

// The view's listing of the caller's range: n = size - 1 gives the lines of offsets 0 to n.
TEST(HexForms, ListingShowsTheBytesUpToTheLastOffset) {
    struct Case {
        std::size_t Size;
        int Lines;
        const char* LastLineStart;
    };
    const Case cases[] = {
        {0x101, 17, " 00    "}, // the byte after 16 full lines, no address
        {0x100, 16, "10F0 : F0 F1"},
        {33, 3, " 20    "}, // the device block: 32 bytes and the one after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size);
        HexView hex(c.Size);
        const QStringList lines = hex.Lines();
        ASSERT_EQ(lines.size(), c.Lines);
        EXPECT_TRUE(lines.first().startsWith("1000 : 00 01 02"));
        EXPECT_TRUE(lines.last().startsWith(QLatin1String(c.LastLineStart)))
            << lines.last().toStdString();
    }
}

TEST(HexForms, SearchFindsHexAndTextPatternsAndGoesOn) {
    ScriptedDialogs dialogs;
    HexView hex(0x100);
    hex.Bytes[0x40] = 'Z';
    hex.Bytes[0x41] = 'Q';
    hex.Bytes[0x90] = 'Z';
    hex.Bytes[0x91] = 'Q';
    hex.View.InputText->setText("0a0B");
    hex.View.Button1->click();
    EXPECT_EQ(hex.View.InputText->text(), "0A0B");
    EXPECT_EQ(hex.View.FoundAdr->text(), "0x00100A");
    EXPECT_EQ(hex.View.ListBox1->currentRow(), 0);

    hex.View.ASCIIRadioButton->setChecked(true);
    hex.View.InputText->setText("ZQ");
    hex.View.Button1->click();
    EXPECT_EQ(hex.View.FoundAdr->text(), "0x001040");
    hex.View.Button2->click();
    EXPECT_EQ(hex.View.FoundAdr->text(), "0x001090");
    EXPECT_EQ(hex.View.ListBox1->currentRow(), 9);
    hex.View.Button2->click();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Text not found !!"});
    // A pattern that would run past the last offset is not found there.
    dialogs.History.clear();
    hex.View.HexaRadioButton->setChecked(true);
    hex.View.InputText->setText("FF00");
    hex.View.Button1->click();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Text not found !!"});
    const QString shots = qEnvironmentVariable("QNTL_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        hex.View.grab().save(shots + QStringLiteral("/hex-view.png"));
}

TEST(HexForms, JumpTakesTheWholeAddressAndRefusesNoNumber) {
    ScriptedDialogs dialogs;
    HexView hex(0x200);
    hex.View.InputAdress->setText("$10A5");
    hex.View.Button3->click();
    EXPECT_EQ(hex.View.InputAdress->text(), "0x10A5");
    EXPECT_EQ(hex.View.ListBox1->currentRow(), 0xA);
    hex.View.RadioButton2->click();
    EXPECT_EQ(hex.View.InputAdress->text(), QString::number(0x10A5));
    hex.View.InputAdress->setText("0x11F0");
    hex.View.Button3->click();
    EXPECT_EQ(hex.View.ListBox1->currentRow(), 0x1F);
    hex.View.InputAdress->setText("10x");
    hex.View.Button3->click();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"'10x' is not a valid integer value"});
    EXPECT_EQ(hex.View.ListBox1->currentRow(), 0x1F);

    // A jump address given before showing selects its line.
    std::vector<std::uint8_t> bytes(0x100);
    THexEditForm view;
    view.SetRange(bytes, 0xF800);
    view.SetJumpAddress(0xF8F3);
    view.show();
    EXPECT_EQ(view.ListBox1->currentRow(), 0xF);
}

TEST(HexForms, EditedLineIsStoredOnlyWhenConfirmed) {
    ScriptedDialogs dialogs;
    HexView hex(0x10000 + 0x20, 0x10000); // five-digit addresses
    const int line = 0x1000;
    hex.View.ListBox1->setCurrentRow(line);
    THexEditorForm editor;
    editor.SetLine(HexLineValues(hex.View.Range, line));
    EXPECT_EQ(editor.InitialValues[0], 0x00);
    EXPECT_EQ(editor.InitialValues[15], 0x0F);
    editor.StringGrid1->item(0, 0)->setText("7F");
    editor.StringGrid1->item(0, 1)->setText("123");
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Please input only 2 Digits !!"});
    EXPECT_TRUE(editor.StringGrid1->item(0, 1)->text().isEmpty());
    editor.DecimalChecker->click();
    EXPECT_EQ(editor.StringGrid1->item(0, 0)->text(), "127");
    editor.StringGrid1->item(0, 2)->setText("-1");
    editor.ASCIIChecker->click();
    editor.StringGrid1->item(0, 3)->setText(" ");
    EXPECT_EQ(dialogs.MessageTexts().last(), "Not valid ASCII-Character !!");
    editor.StringGrid1->item(0, 3)->setText("A");

    dialogs.AnswerMessage(No);
    hex.View.ConfirmLineEdit(editor.InitialValues, editor.EditedValues);
    EXPECT_EQ(hex.Bytes[0x10000], 0x00) << "No keeps the buffer";
    dialogs.AnswerMessage(Yes);
    hex.View.ConfirmLineEdit(editor.InitialValues, editor.EditedValues);
    EXPECT_EQ(dialogs.MessageTexts().last(), "Changes are made !\n Continue ?");
    EXPECT_EQ(hex.Bytes[0x10000], 0x7F);
    EXPECT_EQ(hex.Bytes[0x10002], 0xFF) << "a negative decimal value is its low byte";
    EXPECT_EQ(hex.Bytes[0x10003], 'A');
    EXPECT_EQ(hex.Bytes[0xFFFF], 0xFF) << "the line before is untouched";
    EXPECT_TRUE(hex.View.ListBox1->item(line)->text().contains("7F 01 FF 41"))
        << hex.View.ListBox1->item(line)->text().toStdString();

    // Unchanged values ask nothing.
    dialogs.History.clear();
    hex.View.ConfirmLineEdit(editor.InitialValues, editor.InitialValues);
    EXPECT_TRUE(dialogs.History.isEmpty());
}
