// Parameter rows built offscreen on real pages: places, the kinds of row, the edit handlers, the
// refresh, the conversion bubble, the empty-page rule and the cam-page handlers.
#include "app/model/PrmCombo.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/TypeFileReader.h"
#include "app/model/ValueCheck.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

using TCamEnds = TPrmComboHost::TCamEnds;

// The main window and the online state as the rows see them, with a cam table of its own.
class FakeHost : public TPrmComboHost {
public:
    void ShowParameterState(std::uint8_t state) override { States.push_back(state); }
    bool OnlineActive() const override { return Online; }
    bool WriteAllButtonEnabled() const override { return WriteAllEnabled; }
    void WriteAllButtonClick() override { Calls.push_back("WriteAll"); }
    void ToggleInvertRow() override { Calls.push_back("ToggleInvert"); }
    void ShowJoystickCurveImage(QWidget* sheet, int n) override {
        CurveSheet = sheet;
        Curves.push_back(n);
    }
    bool HexSwitchSet() const override { return HexSwitch; }
    bool ConversionMenuChecked() const override { return ConversionChecked; }
    bool InfoButtonDown() const override { return InfoDown; }

    std::optional<TCamEnds> FindCam(int cam, int track) const override {
        const auto found = Cams.find({cam, track});
        if (found == Cams.end())
            return std::nullopt;
        return found->second;
    }
    bool StoreCamStart(int cam, int track, std::int32_t start) override {
        const auto found = Cams.find({cam, track});
        if (found == Cams.end())
            return false;
        found->second.Start = start;
        return true;
    }
    bool StoreCamEnd(int cam, int track, std::int32_t end) override {
        const auto found = Cams.find({cam, track});
        if (found == Cams.end())
            return false;
        found->second.End = end;
        return true;
    }
    bool MarkCamChanged(int cam, int track) override {
        ChangedCams.push_back({cam, track});
        return Cams.count({cam, track}) > 0;
    }
    void RaiseCamWriteRequest() override { Calls.push_back("CamWriteRequest"); }
    void SetConfirmDifferences(bool confirm) override { Confirm = confirm; }

    bool Online = false;
    bool WriteAllEnabled = false;
    bool HexSwitch = true;
    bool ConversionChecked = true;
    bool InfoDown = false;
    bool Confirm = true;
    std::vector<std::uint8_t> States;
    std::vector<std::string> Calls;
    QWidget* CurveSheet = nullptr;
    std::vector<int> Curves;
    std::map<std::pair<int, int>, TCamEnds> Cams;
    std::vector<std::pair<int, int>> ChangedCams;
};

class PrmComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguage(QStringLiteral("ENG"));
        CreateModelLists();
        SetPrmComboHost(&host);
        TypeFileSettings.HelpButtonCount = 0;
        CamPageHandlers = {};
    }
    void TearDown() override {
        FreeModelLists();
        SetPrmComboHost(nullptr);
        CamPageHandlers = {};
    }

    QWidget* AddPage(std::uint8_t kind, const QString& caption = QStringLiteral("Page")) {
        auto* sheet = new TPrmTabSheet(&window);
        pageControl->addTab(sheet->TabSheet, caption);
        PrmTabList->AddTabSheet(sheet, sheet->TabSheet, kind);
        return sheet->TabSheet;
    }

    TPrmItem* Item(std::uint16_t prmNo, std::uint8_t type = PrmType::Word,
                   const char* access = "rw") {
        auto* item = new TPrmItem;
        item->PrmNo = prmNo;
        item->Name = QStringLiteral("Param %1").arg(prmNo, 0, 16);
        item->Unit = QStringLiteral("mm");
        item->AccessType = QString::fromLatin1(access);
        item->PrmDataType = type;
        item->Length = PrmTypeLength(type);
        item->DisplayFormat = 'D';
        item->RangeFlags = kNoRangeCheck;
        item->Visible = 1;
        item->Writable = 1;
        PrmList->Add(item);
        return item;
    }

    // As the type-file reader builds a row: x 20, y 20 + 30 x index.
    TPrmCombo* AddRow(TPrmItem* item, QWidget* page, std::uint8_t kind = kPlainPage,
                      int index = 0) {
        auto* row = new TPrmCombo(20, page, item, kind, 20 + 30 * index);
        item->Changed = 0;
        PrmComboList->Add(row);
        return row;
    }

    static void Type(QComboBox* box, const QString& text) {
        QLineEdit* edit = box->lineEdit();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }

    static void DoubleClick(QComboBox* box) {
        QWidget* target = box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box;
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    static void Click(QWidget* widget) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    FakeHost host;
    ScriptedDialogs dialogs;
    QWidget window;
    QTabWidget* pageControl = new QTabWidget(&window);
};

// --- Places ---------------------------------------------------------------------------------

struct PlaceCase {
    const char* what;
    std::uint16_t prmNo;
    std::uint8_t kind;
    int index;
    QRect frame;
    QRect box;
    bool namePlaced;
    bool unitPlaced;
};

TEST_F(PrmComboTest, RowsTakeTheirPlacesByPageAndNumber) {
    const PlaceCase cases[] = {
        {"plain row, second of its group",
         0x0100,
         kPlainPage,
         1,
         {200, 43, 242, 23},
         {201, 44, 240, 21},
         true,
         true},
        {"joystick row 3",
         0x5103,
         kPlainPage,
         4,
         {500, 104, 62, 23},
         {501, 105, 60, 21},
         false,
         false},
        {"joystick row 5",
         0x5105,
         kPlainPage,
         0,
         {448, 297, 82, 23},
         {449, 298, 80, 21},
         false,
         false},
        // Past the placement table the row keeps the reader's place.
        {"joystick row 9",
         0x5109,
         kPlainPage,
         2,
         {20, 73, 242, 23},
         {21, 74, 240, 21},
         false,
         false},
        {"cam start", 0x6001, kCamPage, 1, {10, 243, 242, 23}, {11, 244, 240, 21}, false, true},
        {"cam end", 0x6002, kCamPage, 2, {360, 243, 242, 23}, {361, 244, 240, 21}, false, true},
        {"cam number", 0x6003, kCamPage, 3, {200, 103, 242, 23}, {201, 104, 240, 21}, true, true},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* page = AddPage(c.kind);
        TPrmCombo* row = AddRow(Item(c.prmNo), page, c.kind, c.index);
        EXPECT_EQ(row->Frame->geometry(), c.frame);
        EXPECT_EQ(row->ValueBox->geometry(), c.box);
        EXPECT_EQ(row->NameLabel->parentWidget() == page, c.namePlaced);
        EXPECT_EQ(row->UnitLabel->parentWidget() == page, c.unitPlaced);
        if (c.namePlaced) {
            EXPECT_FALSE(row->NameLabel->isHidden());
        }
    }
}

TEST_F(PrmComboTest, PlainRowShowsNameValueAndUnitInLine) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0100);
    StoreValue16(item->PcValue, 1234);
    TPrmCombo* row = AddRow(item, page, kPlainPage, 1);
    EXPECT_EQ(row->NameLabel->pos(), QPoint(20, 50));
    EXPECT_EQ(row->NameLabel->text(), item->Name);
    EXPECT_EQ(row->UnitLabel->pos(), QPoint(478, 50));
    EXPECT_EQ(row->UnitLabel->text(), u"mm");
    EXPECT_FALSE(row->UnitLabel->isHidden());
    EXPECT_TRUE(row->ValueBox->isEditable());
    EXPECT_EQ(row->ValueBox->currentText(), u"1234");
    EXPECT_EQ(row->ValueBox->font().family(), u"MS Sans Serif");
    EXPECT_TRUE(row->ValueBox->font().bold());
    EXPECT_FALSE(row->FrameIsRed());
    EXPECT_EQ(row->HelpButton, nullptr);
    EXPECT_EQ(row->SendButton, nullptr);
}

TEST_F(PrmComboTest, CamPageNamesItsRows) {
    QWidget* page = AddPage(kCamPage);
    TPrmCombo* position = AddRow(Item(0x6000, PrmType::Long, "cr"), page, kCamPage, 0);
    TPrmCombo* number = AddRow(Item(0x6003, PrmType::Byte), page, kCamPage, 1);
    TPrmCombo* track = AddRow(Item(0x6004, PrmType::Byte), page, kCamPage, 2);

    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("ComboBoxName")), position->ValueBox);
    EXPECT_EQ(position->ValueBox->geometry(), QRect(88, 120, 440, 58));
    EXPECT_EQ(position->ValueBox->font().pointSize(), 34);
    EXPECT_EQ(position->ValueBox->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_TRUE(position->ValueBox->isHidden());
    EXPECT_TRUE(position->Frame->isHidden());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("ComboBoxLabel")), position->NameLabel);
    EXPECT_EQ(position->NameLabel->pos(), QPoint(240, 80));
    EXPECT_TRUE(position->NameLabel->isHidden());
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("ComboBoxNumber")), number->ValueBox);
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("ComboBoxBahn")), track->ValueBox);
}

TEST_F(PrmComboTest, BeepRowIsNeverSeen) {
    QWidget* page = AddPage(kPlainPage);
    TPrmCombo* row = AddRow(Item(kBeepPrm, PrmType::DWord, "cr"), page);
    for (QWidget* control :
         {static_cast<QWidget*>(row->NameLabel.data()), static_cast<QWidget*>(row->Frame.data()),
          static_cast<QWidget*>(row->ValueBox.data()),
          static_cast<QWidget*>(row->UnitLabel.data())}) {
        EXPECT_EQ(control->pos(), QPoint(0, 0));
        EXPECT_EQ(control->width(), 0);
    }
}

// --- Kinds of row -----------------------------------------------------------------------------

TEST_F(PrmComboTest, SelectListRowPicksTheEntryOfItsValue) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0200);
    item->SelectCount = 3;
    item->SelectTexts = {QStringLiteral("off"), QStringLiteral("slow"), QStringLiteral("fast")};
    item->SelectValues = {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("7")};
    StoreValue16(item->PcValue, 5);
    TPrmCombo* row = AddRow(item, page);
    EXPECT_FALSE(row->ValueBox->isEditable());
    EXPECT_EQ(row->ValueBox->count(), 3);
    EXPECT_EQ(row->ValueBox->currentIndex(), 1);

    StoreValue16(item->PcValue, 6);
    RefreshRow(*row);
    EXPECT_EQ(row->ValueBox->currentIndex(), 0);
    StoreValue16(item->PcValue, 7);
    RefreshRow(*row);
    EXPECT_EQ(row->ValueBox->currentText(), u"fast");
    EXPECT_FALSE(item->Changed);
}

TEST_F(PrmComboTest, SelectListIsWalkedOnlyAsFarAsBothListsReach) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0201);
    item->SelectCount = 3;
    item->SelectTexts = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    item->SelectValues = {QStringLiteral("1"), QStringLiteral("x")};
    StoreValue16(item->PcValue, 9);
    TPrmCombo* row = AddRow(item, page);
    EXPECT_EQ(row->ValueBox->currentIndex(), 0);
    // A value that is no number counts as 0.
    StoreValue16(item->PcValue, 0);
    RefreshRow(*row);
    EXPECT_EQ(row->ValueBox->currentIndex(), 1);
}

TEST_F(PrmComboTest, SelectListOfANarrowOrUnsignedTypeFindsTheEntryOfItsBytes) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* signedChar = Item(0x0202, PrmType::Char);
    signedChar->SelectCount = 1;
    signedChar->SelectTexts = {QStringLiteral("-2"), QStringLiteral("-1"), QStringLiteral("0")};
    signedChar->SelectValues = signedChar->SelectTexts;
    StoreValue8(signedChar->PcValue, 0xFF); // -1 as the device sends it: one byte
    TPrmCombo* row = AddRow(signedChar, page);
    EXPECT_EQ(row->ValueBox->currentText(), u"-1");

    TPrmItem* mask = Item(0x0203, PrmType::DWord);
    mask->SelectCount = 2;
    mask->SelectTexts = {QStringLiteral("none"), QStringLiteral("all")};
    mask->SelectValues = {QStringLiteral("0"), QStringLiteral("4294967295")};
    StoreValue32(mask->PcValue, 0xFFFFFFFF);
    EXPECT_EQ(AddRow(mask, page, kPlainPage, 1)->ValueBox->currentText(), u"all");
}

// A row's factory default in the form the row shows a value read from the device, which the value
// check reads back as exactly the default.
TEST_F(PrmComboTest, DefaultValueTextIsTheRowsFormOfTheDefault) {
    struct Case {
        std::uint8_t Type;
        char Format;
        std::uint64_t Bits; // the default's bytes, little-endian
        const char* Shown;
    };
    const Case cases[] = {
        {PrmType::Word, 'B', 0x1234, "0001001000110100"},
        {PrmType::Char, 'H', 0xFF, "0xFFFFFFFF"},
        {PrmType::DWord, 'I', 0xC0A80064, "192.168.000.100"},
        {PrmType::DWord, 'T', 3723, "1:02:03"},
        {PrmType::Short, 'D', 0xFFFB, "-5"},
        {PrmType::Large, 'M', 0x0012AB34CD56, "00:12:AB:34:CD:56"},
        {PrmType::Float, '3', 0x3FA00000, "1,25"}, // 1.25
    };
    std::uint16_t number = 0x0300;
    for (const Case& c : cases) {
        TPrmItem* item = Item(number++, c.Type);
        item->DisplayFormat = c.Format;
        StoreValue64(item->DefaultArea, c.Bits);
        EXPECT_EQ(DefaultValueText(*item), QLatin1String(c.Shown)) << c.Shown;
    }

    // Two decimals would drop digits of the default: every digit is shown.
    TPrmItem* scaled = Item(number++, PrmType::Float);
    scaled->DisplayFormat = '2';
    StoreValueFloat(scaled->DefaultArea, 1.2599F);
    const QString text = DefaultValueText(*scaled);
    EXPECT_NE(text, u"1,25");
    const auto read = ReadRowReal(scaled, text);
    ASSERT_TRUE(read) << text.toStdString();
    EXPECT_EQ(static_cast<float>(*read), 1.2599F) << text.toStdString();

    TPrmItem* label = Item(number++, PrmType::String);
    StoreValueText(label->DefaultArea, QStringLiteral("QSE58-ST"));
    EXPECT_EQ(DefaultValueText(*label), u"QSE58-ST");

    TPrmItem* direction = Item(number++, PrmType::Char);
    direction->SelectCount = 2;
    direction->SelectTexts = {QStringLiteral("forward"), QStringLiteral("back")};
    direction->SelectValues = {QStringLiteral("1"), QStringLiteral("-1")};
    StoreValue8(direction->DefaultArea, 0xFF);
    EXPECT_EQ(DefaultValueText(*direction), u"back");
}

TEST_F(PrmComboTest, BoxStyleFollowsTheSelectCount) {
    QWidget* page = AddPage(kPlainPage);
    const struct {
        std::int32_t count;
        bool editable;
    } cases[] = {{0, true}, {1, false}, {999, false}, {1000, true}, {-1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        TPrmItem* item = Item(0x0300);
        item->SelectCount = c.count;
        item->SelectTexts = {QStringLiteral("10"), QStringLiteral("20")};
        item->SelectValues = {QStringLiteral("10"), QStringLiteral("20")};
        TPrmCombo* row = AddRow(item, page);
        EXPECT_EQ(row->ValueBox->isEditable(), c.editable);
        EXPECT_EQ(row->ValueBox->count(), 2);
    }
}

TEST_F(PrmComboTest, DefaultValueOfADWordRowLosesItsUpperHalf) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0400, PrmType::DWord);
    item->Default = -1;
    EXPECT_EQ(AddRow(item, page)->DefaultValue, 4294967295);
}

TEST_F(PrmComboTest, WriteOnlyRowShowsItsDefault) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0401, PrmType::Word, "wo");
    item->Default = 250;
    StoreValue16(item->PcValue, 7);
    EXPECT_EQ(AddRow(item, page)->ValueBox->currentText(), u"250");
}

TEST_F(PrmComboTest, ReadOnlyRowHasADisabledBox) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0500, PrmType::Long, "ro");
    item->Writable = 0;
    StoreValue32(item->PcValue, static_cast<std::uint32_t>(-42));
    TPrmCombo* row = AddRow(item, page);
    EXPECT_FALSE(row->ValueBox->isEnabled());
    EXPECT_EQ(row->ValueBox->currentText(), u"-42");

    // New values replace the one shown; the box never collects them as entries.
    for (const std::int32_t value : {7, 123456, -42}) {
        StoreValue32(item->PcValue, static_cast<std::uint32_t>(value));
        RefreshRow(*row);
        EXPECT_EQ(row->ValueBox->currentText(), QString::number(value));
        EXPECT_EQ(row->ValueBox->count(), 1);
    }
}

TEST_F(PrmComboTest, TypedTextIsCompletedFromTheBoxEntries) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0501);
    item->SelectCount = -1;
    item->SelectTexts = {QStringLiteral("Stop"), QStringLiteral("Start")};
    TPrmCombo* row = AddRow(item, page);
    QLineEdit* edit = row->ValueBox->lineEdit();
    ASSERT_TRUE(edit);
    edit->clear();
    // Completion works in the box that has the focus; keys reach the box, which hands them to
    // its line edit.
    page->show();
    QApplication::setActiveWindow(page);
    row->ValueBox->setFocus();
    ASSERT_TRUE(row->ValueBox->hasFocus());
    for (const char key : {'s', 't', 'a'}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (key - 'a'), Qt::NoModifier,
                        QString(QChar(key)));
        QApplication::sendEvent(row->ValueBox, &press);
    }
    EXPECT_EQ(edit->text(), u"start");
    EXPECT_EQ(edit->selectedText(), u"rt");
}

TEST_F(PrmComboTest, StringRowShowsItsText) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0600, PrmType::String);
    StoreValueText(item->PcValue, QStringLiteral("Line 7"));
    TPrmCombo* row = AddRow(item, page);
    EXPECT_EQ(row->ValueBox->currentText(), u"Line 7");
}

TEST_F(PrmComboTest, SendButtonReplacesTheUnit) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0700);
    item->Unit = QString::fromLatin1(kSendButtonUnit);
    TPrmCombo* row = AddRow(item, page, kPlainPage, 2);
    ASSERT_NE(row->SendButton, nullptr);
    EXPECT_EQ(row->SendButton->geometry(), QRect(478, 74, 28, 20));
    EXPECT_EQ(row->SendButton->toolTip(), u"Start action !");
    EXPECT_FALSE(row->SendButton->isHidden());
    RefreshRow(*row);
    EXPECT_TRUE(row->UnitLabel->isHidden());

    // Offline the button asks for the link first; online it writes the edited rows.
    row->SendButton->click();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{u"Please start communication first !"_qs});
    EXPECT_EQ(dialogs.History.back().Kind, DialogKind::Warning);
    host.WriteAllEnabled = true;
    row->SendButton->click();
    EXPECT_EQ(host.Calls, std::vector<std::string>{"WriteAll"});
    EXPECT_EQ(dialogs.History.size(), 1);
}

TEST_F(PrmComboTest, InvertButtonTogglesTheInvertRowBeforeWriting) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0701);
    item->Unit = QString::fromLatin1(kInvertButtonUnit);
    TPrmCombo* row = AddRow(item, page);
    ASSERT_NE(row->SendButton, nullptr);
    host.WriteAllEnabled = true;
    row->SendButton->click();
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"ToggleInvert", "WriteAll"}));

    item->Visible = 0;
    RefreshRow(*row);
    EXPECT_TRUE(row->SendButton->isHidden());
}

TEST_F(PrmComboTest, BarRowShowsItsPointerInsteadOfTheBox) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0800, PrmType::Short, "cr");
    item->DisplayFormat = 'A';
    item->Min = 0;
    item->Max = 234;
    StoreValue16(item->PcValue, 117);
    TPrmCombo* row = AddRow(item, page, kPlainPage, 1);
    ASSERT_NE(row->BarImage, nullptr);
    EXPECT_EQ(row->BarImage->geometry(), QRect(194, 44, 250, 30));
    EXPECT_TRUE(row->ValueBox->isHidden());
    EXPECT_TRUE(row->Frame->isHidden());
    EXPECT_FALSE(row->NameLabel->isHidden());
    EXPECT_TRUE(row->UnitLabel->isHidden());
    EXPECT_EQ(row->BarImage->PointerX(), 124);
    EXPECT_TRUE(row->BarImage->PointerInMiddle());

    StoreValue16(item->PcValue, 300);
    RefreshRow(*row);
    EXPECT_EQ(row->BarImage->PointerX(), 241);
    EXPECT_FALSE(row->BarImage->PointerInMiddle());
    StoreValue16(item->PcValue, static_cast<std::uint16_t>(-5));
    RefreshRow(*row);
    EXPECT_EQ(row->BarImage->PointerX(), 7);
}

TEST_F(PrmComboTest, GaugeRowIsNamedAfterItsNumber) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0801, PrmType::Word, "cr");
    item->DisplayFormat = 'L';
    item->Min = 100;
    item->Max = 500;
    StoreValue16(item->PcValue, 300);
    TPrmCombo* row = AddRow(item, page);
    ASSERT_NE(row->Gauge, nullptr);
    EXPECT_EQ(page->findChild<TGauge*>(QStringLiteral("Gauge2049")), row->Gauge);
    EXPECT_EQ(row->Gauge->geometry(), QRect(201, 14, 240, 20));
    EXPECT_EQ(row->Gauge->MinValue(), 100);
    EXPECT_EQ(row->Gauge->MaxValue(), 500);
    EXPECT_EQ(row->Gauge->ForeColor(), QColor(Qt::blue));
    EXPECT_EQ(row->Gauge->Progress(), 300);
    EXPECT_TRUE(row->ValueBox->isHidden());

    // An invisible row neither shows nor moves its gauge.
    TPrmItem* hidden = Item(0x0802, PrmType::Word, "cr");
    hidden->DisplayFormat = 'L';
    hidden->Max = 100;
    hidden->Visible = 0;
    StoreValue16(hidden->PcValue, 50);
    TPrmCombo* hiddenRow = AddRow(hidden, page, kPlainPage, 1);
    EXPECT_TRUE(hiddenRow->Gauge->isHidden());
    EXPECT_EQ(hiddenRow->Gauge->Progress(), 0);
}

TEST_F(PrmComboTest, HelpButtonsAreCountedAndShownWithThePermanentHelp) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* first = Item(0x0900);
    first->HelpText = QStringLiteral("Counts per turn\nof the shaft");
    TPrmItem* noHelp = Item(0x0901);
    TPrmItem* second = Item(0x0902);
    second->HelpText = QStringLiteral("Direction");
    second->Visible = 0;
    TPrmCombo* firstRow = AddRow(first, page, kPlainPage, 0);
    TPrmCombo* noHelpRow = AddRow(noHelp, page, kPlainPage, 1);
    host.InfoDown = true;
    TPrmCombo* secondRow = AddRow(second, page, kPlainPage, 2);

    EXPECT_EQ(noHelpRow->HelpButton, nullptr);
    ASSERT_NE(firstRow->HelpButton, nullptr);
    EXPECT_EQ(firstRow->HelpButton->objectName(), u"HelpInfo0");
    EXPECT_EQ(firstRow->HelpButton->property("Tag").toInt(), 0x0900);
    EXPECT_EQ(firstRow->HelpButton->toolTip(), first->HelpText);
    EXPECT_EQ(firstRow->HelpButton->pos(), QPoint(448, 14));
    EXPECT_TRUE(firstRow->HelpButton->isHidden()); // the permanent help was off
    EXPECT_TRUE(firstRow->HelpButton->isEnabled());
    EXPECT_EQ(secondRow->HelpButton->objectName(), u"HelpInfo1");
    EXPECT_TRUE(secondRow->HelpButton->isHidden()); // invisible parameter
    EXPECT_FALSE(secondRow->HelpButton->isEnabled());
    EXPECT_EQ(TypeFileSettings.HelpButtonCount, 2);

    // No help buttons on the cam page.
    QWidget* camPage = AddPage(kCamPage);
    TPrmItem* cam = Item(0x6003, PrmType::Byte);
    cam->HelpText = QStringLiteral("Cam");
    EXPECT_EQ(AddRow(cam, camPage, kCamPage)->HelpButton, nullptr);
}

// --- Handlers ---------------------------------------------------------------------------------

TEST_F(PrmComboTest, TypingMarksTheRowEditedAndRefreshClearsItOnlyWhenAsked) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0A00);
    TPrmCombo* row = AddRow(item, page);
    EXPECT_TRUE(host.States.empty()); // building the row changes nothing

    Type(row->ValueBox, QStringLiteral("77"));
    EXPECT_EQ(row->ValueBox->currentText(), u"77");
    EXPECT_EQ(item->Changed, 1);
    EXPECT_TRUE(row->FrameIsRed());
    EXPECT_EQ(host.States.back(), 3);

    RefreshRow(*row, false);
    EXPECT_EQ(item->Changed, 1);
    EXPECT_TRUE(row->FrameIsRed());
    EXPECT_EQ(row->ValueBox->currentText(), u"0"); // a plain row shows its PC value again

    RefreshRow(*row, true);
    EXPECT_EQ(item->Changed, 0);
    EXPECT_FALSE(row->FrameIsRed());
}

TEST_F(PrmComboTest, PickingFromTheListMarksTheRowEdited) {
    QWidget* page = AddPage(kPlainPage);
    int index = 0;
    // A cyclic read-write row with a list is picked, checked and stored like any list row.
    for (const char* access : {"rw", "cx"}) {
        SCOPED_TRACE(access);
        TPrmItem* item = Item(static_cast<std::uint16_t>(0x0A01 + index), PrmType::Word, access);
        item->SelectCount = 2;
        item->SelectTexts = {QStringLiteral("off"), QStringLiteral("on")};
        item->SelectValues = {QStringLiteral("0"), QStringLiteral("7")};
        TPrmCombo* row = AddRow(item, page, kPlainPage, index++);
        row->ValueBox->setCurrentIndex(1); // as the list does when the user picks
        emit row->ValueBox->activated(1);
        EXPECT_EQ(item->Changed, 1);
        EXPECT_TRUE(row->FrameIsRed());

        // What the write path then checks and stores is the picked entry's value.
        EXPECT_EQ(ValidateRowValue(*row), kValueStored);
        EXPECT_EQ(ReadValue16(item->PcValue), 7);
        EXPECT_EQ(item->SelectCount, 2);
        EXPECT_TRUE(dialogs.History.isEmpty());
    }
}

TEST_F(PrmComboTest, EditedTextIsCheckedAndStoredOrRefusedWithItsMessage) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0A02);
    item->RangeFlags = 0;
    item->Max = 100;
    TPrmCombo* row = AddRow(item, page);

    Type(row->ValueBox, QStringLiteral("150"));
    EXPECT_EQ(ValidateRowValue(*row), kValueRefused);
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{u"InputValue > MaxValue !\nValueRange 0 to 100"_qs});
    EXPECT_TRUE(row->FrameIsRed());
    EXPECT_EQ(ReadValue16(item->PcValue), 0);

    Type(row->ValueBox, QStringLiteral("0x20"));
    EXPECT_EQ(ValidateRowValue(*row), kValueStored);
    EXPECT_EQ(ReadValue16(item->PcValue), 32);
    RefreshRow(*row);
    EXPECT_EQ(row->ValueBox->currentText(), u"32");
}

TEST_F(PrmComboTest, ComputedRowsFollowAnEditOnlyWhileOffline) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* source = Item(0x0B00);
    StoreValue16(source->PcValue, 10);
    TPrmItem* computed = Item(0x0B01, PrmType::Long, "mathc");
    computed->Min = 0x0B00;
    computed->Max = 5;
    computed->SelectCount = 1000; // add
    TPrmCombo* sourceRow = AddRow(source, page, kPlainPage, 0);
    TPrmCombo* computedRow = AddRow(computed, page, kPlainPage, 1);
    RefreshRow(*computedRow);
    EXPECT_EQ(computedRow->ValueBox->currentText(), u"15");

    Type(sourceRow->ValueBox, QStringLiteral("20"));
    EXPECT_EQ(computedRow->ValueBox->currentText(), u"25");
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(computed->PcValue)), 25);

    host.Online = true;
    Type(sourceRow->ValueBox, QStringLiteral("30"));
    EXPECT_EQ(computedRow->ValueBox->currentText(), u"25");
}

TEST_F(PrmComboTest, ComputedRowWithoutValidValueShowsItUnstored) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* computed = Item(0x0B02, PrmType::Long, "mathc");
    computed->Min = 0x0B03;
    computed->SelectCount = 1006; // no such operation
    TPrmItem* source = Item(0x0B03);
    TPrmCombo* computedRow = AddRow(computed, page, kPlainPage, 0);
    AddRow(source, page, kPlainPage, 1);
    StoreValue32(computed->PcValue, 77);
    RefreshRow(*computedRow);
    EXPECT_EQ(computedRow->ValueBox->currentText(), u"no valid");
    EXPECT_EQ(ReadValue32(computed->PcValue), 77u);
}

TEST_F(PrmComboTest, EditedCyclicRowKeepsItsTextButComputedRowsRefreshAnyway) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* cyclic = Item(0x0C00, PrmType::Word, "cx");
    TPrmCombo* cyclicRow = AddRow(cyclic, page, kPlainPage, 0);
    Type(cyclicRow->ValueBox, QStringLiteral("12"));
    StoreValue16(cyclic->PcValue, 99); // a cyclic read arrives
    RefreshRow(*cyclicRow);
    EXPECT_EQ(cyclicRow->ValueBox->currentText(), u"12");
    EXPECT_EQ(cyclic->Changed, 1);

    TPrmItem* computed = Item(0x0C01, PrmType::Word, "mathc");
    computed->Min = 0x0C00;
    computed->SelectCount = 1000;
    TPrmCombo* computedRow = AddRow(computed, page, kPlainPage, 1);
    computed->Changed = 1;
    RefreshRow(*computedRow);
    EXPECT_EQ(computedRow->ValueBox->currentText(), u"12");
}

TEST_F(PrmComboTest, InvisibleRowHidesItsControls) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0D00);
    TPrmCombo* row = AddRow(item, page);
    item->Visible = 0;
    RefreshRow(*row);
    for (QWidget* control :
         {static_cast<QWidget*>(row->NameLabel.data()), static_cast<QWidget*>(row->Frame.data()),
          static_cast<QWidget*>(row->ValueBox.data()),
          static_cast<QWidget*>(row->UnitLabel.data())})
        EXPECT_TRUE(control->isHidden());
    item->Visible = 1;
    RefreshRow(*row);
    EXPECT_FALSE(row->ValueBox->isHidden());
    EXPECT_FALSE(row->UnitLabel->isHidden());
}

TEST_F(PrmComboTest, SpecialRowsOnlyLoseTheirEditedStateUnlessIncluded) {
    QWidget* page = AddPage(kCamPage);
    TPrmItem* item = Item(0x6001, PrmType::Long);
    TPrmCombo* row = AddRow(item, page, kCamPage);
    Type(row->ValueBox, QStringLiteral("500"));
    StoreValue32(item->PcValue, 42);

    RefreshRow(*row, true, false);
    EXPECT_FALSE(row->FrameIsRed());
    EXPECT_EQ(row->ValueBox->currentText(), u"500");
    RefreshRow(*row, true, true);
    EXPECT_EQ(row->ValueBox->currentText(), u"42");
}

TEST_F(PrmComboTest, JoystickCurveRowShowsTheChosenCurve) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x5105);
    item->SelectCount = 3;
    item->SelectTexts = {QStringLiteral("linear"), QStringLiteral("square"), QStringLiteral("s")};
    item->SelectValues = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    TPrmCombo* row = AddRow(item, page);
    row->ValueBox->setCurrentIndex(2);
    emit row->ValueBox->activated(2);
    EXPECT_EQ(host.Curves, std::vector<int>{2});
    EXPECT_EQ(host.CurveSheet, page);
}

// --- Conversion bubble ------------------------------------------------------------------------

TEST(ConversionBubbleText, ShowsTheOtherBase) {
    const struct {
        std::uint8_t type;
        std::int64_t value;
        const char* box;
        const char* caption;
    } cases[] = {
        {PrmType::Word, 4660, "4660", "0x1234"},
        {PrmType::Word, 12345, "0x3039", "12.345"},
        {PrmType::Long, -123456, "0xFFFE1DC0", "-123.456"},
        {PrmType::DWord, 4660, "4660", "0x0000.1234"},
        {PrmType::Byte, 255, "0xFF", "255"},
        {PrmType::Short, -1234, "0xFB2E", "-1.234"},
        {PrmType::Long, 1234, "0x4D2", "1234"},
        {PrmType::Char, 5, "5", "0x05"},
        {PrmType::Large, 0x123456789, "4886718345", "0x0000.0001.2345.6789"},
        {PrmType::Huge, 1234567, "0x12D687", "1.234.567"},
        // Negative values show all 16 digits.
        {PrmType::Short, -1, "-1", "0xFFFFFFFFFFFFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        TPrmItem item;
        item.PrmDataType = c.type;
        StoreValue64(item.PcValue, static_cast<std::uint64_t>(c.value));
        EXPECT_EQ(ConversionBubbleText(item, QString::fromLatin1(c.box)),
                  QString::fromLatin1(c.caption));
    }
    TPrmItem floating;
    floating.PrmDataType = PrmType::Float;
    EXPECT_FALSE(ConversionBubbleText(floating, QStringLiteral("1,5")));
}

TEST_F(PrmComboTest, DoubleClickShowsOneBubbleAndAClickHidesIt) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0E00);
    StoreValue16(item->PcValue, 4660);
    TPrmCombo* row = AddRow(item, page, kPlainPage, 3);

    DoubleClick(row->ValueBox);
    ASSERT_NE(row->Bubble, nullptr);
    EXPECT_EQ(row->Bubble->text(), u"0x1234");
    EXPECT_EQ(row->Bubble->geometry(), QRect(6, row->ValueBox->y() - 15, 200, 50));
    EXPECT_FALSE(row->Bubble->isHidden());

    QPointer<QLabel> first = row->Bubble;
    DoubleClick(row->ValueBox);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(page->findChildren<QLabel*>(QStringLiteral("Bubble")).size(), 1);

    Click(row->Bubble);
    EXPECT_TRUE(row->Bubble->isHidden());
}

TEST_F(PrmComboTest, DoubleClickShowsNoBubbleWithoutItsConditions) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* plain = Item(0x0E01);
    TPrmItem* writeOnly = Item(0x0E02, PrmType::Word, "wo");
    TPrmItem* list = Item(0x0E03);
    list->SelectCount = -1;
    TPrmItem* text = Item(0x0E04, PrmType::String);
    TPrmCombo* plainRow = AddRow(plain, page, kPlainPage, 0);
    AddRow(writeOnly, page, kPlainPage, 1);
    AddRow(list, page, kPlainPage, 2);
    AddRow(text, page, kPlainPage, 3);

    for (TPrmCombo* row : *PrmComboList)
        if (row != plainRow)
            DoubleClick(row->ValueBox);
    host.HexSwitch = false;
    DoubleClick(plainRow->ValueBox);
    host.HexSwitch = true;
    host.ConversionChecked = false;
    DoubleClick(plainRow->ValueBox);
    for (TPrmCombo* row : *PrmComboList)
        EXPECT_EQ(row->Bubble, nullptr);
}

// --- Pages ------------------------------------------------------------------------------------

TEST_F(PrmComboTest, PageWhoseRowsAreAllInvisibleLosesItsTab) {
    QWidget* shown = AddPage(kPlainPage, QStringLiteral("Shown"));
    QWidget* empty = AddPage(kPlainPage, QStringLiteral("Empty"));
    QWidget* cams = AddPage(kCamPage, QStringLiteral("Cams"));
    AddRow(Item(0x0F00), shown);
    TPrmItem* hidden = Item(0x0F01);
    hidden->Visible = 0;
    hidden->HelpText = QStringLiteral("help");
    AddRow(hidden, empty);

    HideEmptySheets();
    EXPECT_TRUE(pageControl->isTabVisible(pageControl->indexOf(shown)));
    EXPECT_FALSE(pageControl->isTabVisible(pageControl->indexOf(empty)));
    EXPECT_TRUE(pageControl->isTabVisible(pageControl->indexOf(cams)));

    hidden->Visible = 1;
    RefreshRow(*PrmComboList->Head()->Next);
    HideEmptySheets();
    EXPECT_TRUE(pageControl->isTabVisible(pageControl->indexOf(empty)));
}

TEST_F(PrmComboTest, ControlsThatOutliveTheirRowCallNothing) {
    QWidget* page = AddPage(kPlainPage);
    TPrmItem* item = Item(0x0F10);
    item->Unit = QString::fromLatin1(kSendButtonUnit);
    auto* row = new TPrmCombo(20, page, item, kPlainPage, 20);
    QPointer<QPushButton> button = row->SendButton;
    QPointer<QComboBox> box = row->ValueBox;
    delete row;
    EXPECT_TRUE(box.isNull());
    ASSERT_FALSE(button.isNull());
    button->click();
    EXPECT_TRUE(dialogs.History.isEmpty());
}

// --- Cam page ---------------------------------------------------------------------------------

class CamRowsTest : public PrmComboTest {
protected:
    void SetUp() override {
        PrmComboTest::SetUp();
        InstallCamRowHandlers();
        page = AddPage(kCamPage, QStringLiteral("Cams"));
        TPrmItem* positionItem = Item(0x6000, PrmType::Long, "cr");
        StoreValue32(positionItem->PcValue, 1500);
        position = AddRow(positionItem, page, kCamPage, 0);
        TPrmItem* startItem = Item(0x6001, PrmType::Long);
        startItem->Min = 0;
        startItem->Max = 3600;
        startItem->RangeFlags = 0;
        start = AddRow(startItem, page, kCamPage, 1);
        TPrmItem* endItem = Item(0x6002, PrmType::Long);
        endItem->Min = 0;
        endItem->Max = 3600;
        endItem->RangeFlags = 0;
        end = AddRow(endItem, page, kCamPage, 2);
        number = AddRow(ListItem(0x6003, 3), page, kCamPage, 3);
        track = AddRow(ListItem(0x6004, 2), page, kCamPage, 4);
        RefreshRow(*position, true, true);
        host.Cams[{0, 0}] = {10, 20};
        host.Cams[{2, 1}] = {100, 200};
    }

    TPrmItem* ListItem(std::uint16_t prmNo, int count) {
        TPrmItem* item = Item(prmNo, PrmType::Byte);
        item->SelectCount = count;
        for (int i = 0; i < count; ++i) {
            item->SelectTexts.append(QString::number(i + 1));
            item->SelectValues.append(QString::number(i));
        }
        return item;
    }

    QPushButton* PageButton(const char* name) {
        return page->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The group box's read and write buttons carry no name; they sit at 10 and 48.
    QPushButton* GroupButton(bool write) {
        auto* group = page->findChild<QGroupBox*>(QStringLiteral("GroupBox"));
        for (auto* button : group->findChildren<QPushButton*>())
            if (button->x() == (write ? 48 : 10))
                return button;
        return nullptr;
    }

    QWidget* page = nullptr;
    TPrmCombo* position = nullptr;
    TPrmCombo* start = nullptr;
    TPrmCombo* end = nullptr;
    TPrmCombo* number = nullptr;
    TPrmCombo* track = nullptr;
};

TEST_F(CamRowsTest, StartAndEndButtonsTakeTheLivePosition) {
    EXPECT_EQ(position->ValueBox->currentText(), u"1500");
    PageButton("StartButton")->click();
    EXPECT_EQ(start->ValueBox->currentText(), u"1500");
    EXPECT_TRUE(start->FrameIsRed());
    EXPECT_EQ(start->Item->Changed, 1);
    EXPECT_FALSE(end->FrameIsRed());

    PageButton("EndButton")->click();
    EXPECT_EQ(end->ValueBox->currentText(), u"1500");
    EXPECT_TRUE(end->FrameIsRed());
    EXPECT_EQ(host.States.back(), 3);
}

TEST_F(CamRowsTest, ReadShowsTheSelectedCamFromTheTable) {
    number->ValueBox->setCurrentIndex(2);
    track->ValueBox->setCurrentIndex(1);
    Type(start->ValueBox, QStringLiteral("9"));
    GroupButton(false)->click();
    EXPECT_EQ(ReadValue8(number->Item->PcValue), 2);
    EXPECT_EQ(ReadValue8(track->Item->PcValue), 1);
    EXPECT_EQ(start->ValueBox->currentText(), u"100");
    EXPECT_EQ(end->ValueBox->currentText(), u"200");
    EXPECT_FALSE(start->FrameIsRed());
    EXPECT_EQ(number->ValueBox->currentIndex(), 2);
}

TEST_F(CamRowsTest, PickingACamInTheNumberListSelectsIt) {
    auto* list = page->findChild<QComboBox*>(QStringLiteral("NockenNumberList"));
    ASSERT_NE(list, nullptr);
    {
        const QSignalBlocker blocker(list);
        list->addItems({QStringLiteral("1,1"), QStringLiteral("1,2"), QStringLiteral("2,3")});
    }
    list->setCurrentIndex(2);
    EXPECT_EQ(ReadValue8(track->Item->PcValue), 1);
    EXPECT_EQ(ReadValue8(number->Item->PcValue), 2);
    EXPECT_EQ(number->ValueBox->currentIndex(), 2);
    EXPECT_EQ(track->ValueBox->currentIndex(), 1);
    EXPECT_EQ(start->ValueBox->currentText(), u"100");
    EXPECT_EQ(end->ValueBox->currentText(), u"200");
}

TEST_F(CamRowsTest, WriteStoresCheckedValuesAndRequestsTheCamWrite) {
    number->ValueBox->setCurrentIndex(2);
    track->ValueBox->setCurrentIndex(1);
    Type(start->ValueBox, QStringLiteral("300"));
    Type(end->ValueBox, QStringLiteral("400"));
    GroupButton(true)->click();
    EXPECT_TRUE(dialogs.History.isEmpty());
    EXPECT_EQ(host.Cams[(std::pair{2, 1})].Start, 300);
    EXPECT_EQ(host.Cams[(std::pair{2, 1})].End, 400);
    EXPECT_EQ(host.ChangedCams, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(host.Calls, std::vector<std::string>{"CamWriteRequest"});
    EXPECT_FALSE(host.Confirm);
    EXPECT_FALSE(start->FrameIsRed());
    EXPECT_FALSE(end->FrameIsRed());
}

TEST_F(CamRowsTest, WriteRefusesBeforeAnythingIsStored) {
    // Out of the start parameter's range: the check's own message, nothing in the table.
    Type(start->ValueBox, QStringLiteral("5000"));
    GroupButton(true)->click();
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{u"InputValue > MaxValue !\nValueRange 0 to 3600"_qs});
    EXPECT_EQ(host.Cams[(std::pair{0, 0})].Start, 10);
    EXPECT_TRUE(host.ChangedCams.empty());
    EXPECT_TRUE(host.Confirm);
    EXPECT_TRUE(start->FrameIsRed());

    // No number in the end row: message 39 with the cam end's name.
    Type(start->ValueBox, QStringLiteral("11"));
    Type(end->ValueBox, QStringLiteral("abc"));
    GroupButton(true)->click();
    EXPECT_EQ(dialogs.MessageTexts().back(),
              u"Please input valid value \n for Parameter : Cam-End"_qs);
    EXPECT_EQ(host.Cams[(std::pair{0, 0})].End, 20);
    EXPECT_TRUE(host.Calls.empty());
}

TEST_F(CamRowsTest, WriteOfACamTheTableLacksRaisesNoRequest) {
    number->ValueBox->setCurrentIndex(1);
    Type(start->ValueBox, QStringLiteral("1"));
    Type(end->ValueBox, QStringLiteral("2"));
    CamWriteClick(PrmComboList);
    EXPECT_EQ(host.ChangedCams, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_TRUE(host.Calls.empty());
    EXPECT_FALSE(host.Confirm);
}

TEST_F(PrmComboTest, CamHandlersWithoutCamSelectionRowsDoNothing) {
    QWidget* page = AddPage(kCamPage);
    TPrmCombo* start = AddRow(Item(0x6001, PrmType::Long), page, kCamPage);
    host.Cams[{0, 0}] = {10, 20};
    Type(start->ValueBox, QStringLiteral("5"));
    CamReadClick(PrmComboList);
    CamWriteClick(PrmComboList);
    CamNumberChange(PrmComboList);
    CamStartClick(nullptr);
    EXPECT_EQ(start->ValueBox->currentText(), u"5");
    EXPECT_EQ(host.Cams[(std::pair{0, 0})].Start, 10);
    EXPECT_TRUE(host.ChangedCams.empty());
}

} // namespace
