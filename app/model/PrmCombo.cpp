#include "app/model/PrmCombo.h"

#include "app/model/CamList.h"
#include "app/model/ImageList.h"
#include "app/model/LanguageTable.h"
#include "app/model/MathValue.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/model/PrmTabList.h"
#include "app/model/TypeFileReader.h"
#include "app/model/ValueArea.h"
#include "app/model/ValueCheck.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"

#include <QCompleter>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <array>

namespace {

constexpr int kMessageStartCommunication = 18;
constexpr int kMessageInvalidValue = 39;
constexpr int kMessageCamStart = 152;
constexpr int kMessageCamEnd = 153;
constexpr int kMessageStartAction = 163;

constexpr int kImageSendButton = 33;
constexpr int kImageHelpButton = 34;
constexpr int kImageInvertButton = 36;

constexpr std::uint8_t kParameterStateChanged = 3;

// Row geometry: value box width and the offset of the value column.
constexpr int kBoxWidth = 240;
constexpr int kValueColumn = 180;
constexpr int kBoxHeight = 21;
constexpr int kFrameHeight = 23;
constexpr int kUnitColumn = 458;
constexpr int kHelpColumn = 428;
constexpr int kBarColumn = 174;
constexpr int kGaugeColumn = 181;
constexpr int kGaugeHeight = 20;
constexpr QSize kSendButtonSize(28, 20);
constexpr QSize kHelpButtonSize(23, 22);

// The joystick characteristic page places its rows by the low four bits of the number.
constexpr std::uint16_t kJoystickRowsFirst = 0x5100;
constexpr std::uint16_t kJoystickRowsLast = 0x51FF;
struct JoystickPlace {
    int X, Y, W;
};
constexpr std::array<JoystickPlace, 7> kJoystickPlaces = {{{350, 188, 60},
                                                           {500, 16, 60},
                                                           {30, 308, 60},
                                                           {500, 111, 60},
                                                           {30, 230, 60},
                                                           {448, 304, 80},
                                                           {0, 0, 0}}};
// The curve-selection row of the joystick page (number masked with 0xFF0F).
constexpr std::uint16_t kJoystickCurvePrm = 0x5105;

// Cam-page rows are recognised by the number masked with 0xF007.
constexpr std::uint16_t kCamRowMask = 0xF007;

// Select counts that give a drop-down list.
constexpr int kFirstListCount = 1;
constexpr int kLastListCount = 999;

QFont RowFont(int pointSize = 8) {
    QFont font(QStringLiteral("MS Sans Serif"), pointSize);
    font.setBold(true);
    return font;
}

QColor ButtonFace() {
    return QPalette().color(QPalette::Button);
}

// Disabled text: dark on a light background (see UseLegibleDisabledColours).
const QColor kReadOnlyText(0x20, 0x20, 0x20);
const QColor kReadOnlyBackground(0xE8, 0xE8, 0xE8);

// Name and unit labels take the size of their text when their page is first shown: measuring
// the texts of thousands of rows while a type file loads costs more than building them, and most
// pages are never opened before the next load.
class LabelSizer : public QObject {
public:
    explicit LabelSizer(QWidget* page) : QObject(page), Page(page) {
        page->installEventFilter(this);
    }

    void SizeToText(QLabel* label) {
        if (Page->isVisible()) {
            label->adjustSize();
            return;
        }
        // A size of its own keeps showing the label from measuring it at once.
        label->resize(label->size());
        Waiting.append(label);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Page && event->type() == QEvent::Show && !Waiting.isEmpty()) {
            for (const QPointer<QLabel>& label : std::as_const(Waiting))
                if (label)
                    label->adjustSize();
            Waiting.clear();
        }
        return false;
    }

private:
    QWidget* Page;
    QList<QPointer<QLabel>> Waiting;
};

constexpr char kSizerProperty[] = "RowLabelSizer";

// The rows' font and read-only colours are set once on their page, which every control placed
// on it inherits: a font set on each combo box would make it build its drop-down list at once.
// Returns the page's label sizer (none without a page).
LabelSizer* PreparePage(QWidget* page) {
    // The rows of one page are built one after the other.
    static QPointer<QWidget> lastPage;
    static QPointer<LabelSizer> lastSizer;
    if (!page)
        return nullptr;
    if (page == lastPage && lastSizer)
        return lastSizer;
    auto* sizer = dynamic_cast<LabelSizer*>(page->property(kSizerProperty).value<QObject*>());
    if (!sizer) {
        sizer = new LabelSizer(page);
        page->setProperty(kSizerProperty, QVariant::fromValue<QObject*>(sizer));
        page->setFont(RowFont());
        UseLegibleDisabledColours(page);
    }
    lastPage = page;
    lastSizer = sizer;
    return sizer;
}

// A label placed on a page takes the size of its text; one that was never placed there is never
// shown and needs neither size nor font.
void SizeToText(QLabel* label, LabelSizer* sizer) {
    if (label->parentWidget() && sizer)
        sizer->SizeToText(label);
}

void SetBackground(QWidget* widget, const QColor& colour) {
    // Rows are refreshed on every online tick: a colour that is already there is not set again,
    // and one the widget has from its page needs no palette of its own.
    if (widget->palette().color(QPalette::Window) == colour) {
        widget->setAutoFillBackground(true);
        return;
    }
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A control that was never placed on a page stays off the screen whatever its row wants: showing
// a control without a parent would open it as a window of its own.
void SetShown(QWidget* widget, bool shown) {
    if (widget && widget->parentWidget())
        widget->setVisible(shown);
}

bool IsButtonUnit(const QString& unit) {
    return unit == QLatin1String(kSendButtonUnit) || unit == QLatin1String(kInvertButtonUnit);
}

bool HasSelectList(const TPrmItem& item) {
    return item.SelectCount >= kFirstListCount && item.SelectCount <= kLastListCount;
}

bool IsBarFormat(const TPrmItem& item) {
    return item.DisplayFormat == 'A' || item.DisplayFormat == 'L';
}

// The line edit of an editable value box. Handing the box a line edit of its own, with a
// completer, keeps it from building its drop-down list and a completer of its own at once, which
// for a type file of thousands of rows costs more than all the rest of a row. The shared
// completer has nothing to offer; a box with entries gets a completer over them
// (CompleteFromItems).
QLineEdit* NewValueEdit(QComboBox* box) {
    // Never freed: line edits do not own their completer, and it must outlive every box.
    static QCompleter* const kNoCompletion = new QCompleter(QStringList());
    auto* edit = new QLineEdit(box);
    edit->setCompleter(kNoCompletion);
    return edit;
}

// Typed text is completed inline from the box's entries, without regard to case.
void CompleteFromItems(QComboBox* box) {
    auto* completer = new QCompleter(box->model(), box->lineEdit());
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    box->setCompleter(completer);
}

// The box of a value that cannot be written and has no entries to choose from. Nobody types into
// it, so it needs no line edit: its one entry is the value it shows.
class ValueDisplayBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void ShowText(const QString& text) {
        if (count() == 0)
            addItem(text);
        else if (itemText(0) != text)
            setItemText(0, text);
    }
};

bool ShowsValueOnly(const TPrmItem& item) {
    return !item.Writable && item.SelectTexts.isEmpty();
}

// A programmatic change of the box text, which runs no change handler.
void SetBoxText(QComboBox* box, const QString& text) {
    if (!box)
        return;
    const QSignalBlocker blocker(box);
    if (box->isEditable()) {
        if (box->currentText() != text)
            box->setEditText(text);
        return;
    }
    if (auto* display = dynamic_cast<ValueDisplayBox*>(box)) {
        display->ShowText(text);
        return;
    }
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
}

void SetBoxIndex(QComboBox* box, int index) {
    if (!box || index < 0 || index >= box->count())
        return;
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(index);
}

// The bar pointer and the gauge take the row text as a 64-bit integer; a text that is no number
// (such as "no valid") leaves them where they are.
void ShowOnBar(TPrmCombo& row, const QString& text) {
    const TPrmItem& item = *row.Item;
    if (!item.Visible)
        return;
    const auto value = ParseInt64(text.trimmed());
    if (!value.ok())
        return;
    if (item.DisplayFormat == 'A' && row.BarImage)
        UpdateBarPointer(*row.BarImage, item.Min, item.Max, value.Value);
    else if (item.DisplayFormat == 'L' && row.Gauge) {
        row.Gauge->SetProgress(static_cast<std::int32_t>(value.Value));
        row.Gauge->repaint();
    }
}

void ShowComputedValue(TPrmCombo& row, QString text) {
    if (text.isEmpty())
        text = QStringLiteral("0");
    if (IsBarFormat(*row.Item)) {
        ShowOnBar(row, text);
        return;
    }
    SetBoxText(row.ValueBox, FormatRowValue(*row.Item, true, text));
}

// The entry whose value is the value in `area`; no match selects the first entry.
int SelectedIndexOf(const TPrmItem& item, const TValueArea& area) {
    return std::max(item.SelectEntryOf(area), 0);
}

// Whether the value check, given `text` in the row of `item`, stores exactly the value in `area`.
bool ReadsBackAs(const TPrmItem& item, const QString& text, const TValueArea& area) {
    const std::uint8_t type = item.PrmDataType;
    if (type == PrmType::Float) {
        const auto read = ReadRowReal(&item, text);
        return read && static_cast<float>(*read) == ReadValueFloat(area);
    }
    if (type >= PrmType::Byte && type <= PrmType::Huge) {
        const auto read = ReadRowInteger(&item, text);
        return read && *read == ReadIntegerValue(area, type);
    }
    return true;
}

void ShowVisibility(TPrmCombo& row) {
    const TPrmItem& item = *row.Item;
    if (!item.Visible) {
        SetShown(row.ValueBox, false);
        SetShown(row.NameLabel, false);
        SetShown(row.UnitLabel, false);
        SetShown(row.Frame, false);
        SetShown(row.SendButton, false);
        return;
    }
    if (IsBarFormat(item)) {
        SetShown(row.ValueBox, false);
        SetShown(row.Frame, false);
        SetShown(row.NameLabel, true);
        SetShown(row.UnitLabel, false);
        return;
    }
    SetShown(row.ValueBox, true);
    SetShown(row.NameLabel, true);
    SetShown(row.Frame, true);
    SetShown(row.UnitLabel, !IsButtonUnit(item.Unit));
}

// The conversion bubble: a rounded callout pointing right at the value box.
class ConversionBubble : public QLabel {
public:
    explicit ConversionBubble(QWidget* parent) : QLabel(parent) {
        setObjectName(QStringLiteral("Bubble"));
        setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        setAttribute(Qt::WA_TranslucentBackground);
        setFont(RowFont());
        setContentsMargins(12, 0, kPointerLength + 4, 0);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF body = QRectF(rect()).adjusted(1, 1, -kPointerLength, -1);
            const qreal rounding = std::min(body.width(), body.height()) * 0.45;
            QPainterPath path;
            path.addRoundedRect(body, rounding, rounding);
            QPainterPath pointer;
            const qreal middle = body.center().y();
            pointer.moveTo(body.right() - rounding / 2, middle - 6);
            pointer.lineTo(width() - 1, middle);
            pointer.lineTo(body.right() - rounding / 2, middle + 6);
            pointer.closeSubpath();
            path = path.united(pointer);
            // The offset bevel: a shade one step down and right of the shape.
            painter.fillPath(path.translated(2, 2), ButtonFace().darker(130));
            painter.fillPath(path, QColor(Qt::cyan));
            painter.setPen(QPen(Qt::black, 1));
            painter.drawPath(path);
        }
        QLabel::paintEvent(event);
    }

private:
    static constexpr int kPointerLength = 14;
};

// Receives the events of a row's controls for the row; connections made with it as context end
// when it goes, so controls that outlive their row call nothing.
class RowEvents : public QObject {
public:
    explicit RowEvents(TPrmCombo* row) : Row(row) {}

    void WatchValueBox(QComboBox* box) {
        box->installEventFilter(this);
        if (QLineEdit* edit = box->lineEdit())
            edit->installEventFilter(this);
    }
    void WatchBubble(QLabel* bubble) {
        Bubble = bubble;
        bubble->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Compared as plain objects: a bubble being destroyed still sends events.
        const bool onBubble = watched == Bubble.data();
        if (onBubble && event->type() == QEvent::MouseButtonPress)
            Row->BubbleClick();
        else if (!onBubble && event->type() == QEvent::MouseButtonDblClick)
            Row->ValueBoxDblClick();
        return false;
    }

private:
    TPrmCombo* Row;
    QPointer<QObject> Bubble;
};

TPrmComboHost DefaultHost;
TPrmComboHost* CurrentHost = nullptr;

TPrmCombo* FindRow(const TPrmComboList* rows, std::uint16_t prmNo) {
    if (!rows)
        return nullptr;
    for (TPrmCombo* row : *rows) {
        if (row->Item && row->Item->PrmNo == prmNo)
            return row;
    }
    return nullptr;
}

QString BoxText(const TPrmCombo* row) {
    return row && row->ValueBox ? row->ValueBox->currentText() : QString();
}

int BoxIndex(const TPrmCombo* row) {
    return row && row->ValueBox ? std::max(row->ValueBox->currentIndex(), 0) : 0;
}

struct CamRows {
    TPrmCombo* Number = nullptr;
    TPrmCombo* Track = nullptr;
    TPrmCombo* Start = nullptr;
    TPrmCombo* End = nullptr;

    explicit CamRows(const TPrmComboList* rows)
        : Number(FindRow(rows, kCamNumberPrm)), Track(FindRow(rows, kCamTrackPrm)),
          Start(FindRow(rows, kCamStartPrm)), End(FindRow(rows, kCamEndPrm)) {}
    bool HasSelection() const { return Number && Track; }
};

// Cam number and track become the PC values of their rows, which show them.
void SelectCam(const CamRows& cam, int number, int track) {
    StoreValue8(cam.Number->Item->PcValue, static_cast<std::uint8_t>(number));
    RefreshRow(*cam.Number, true, true);
    StoreValue8(cam.Track->Item->PcValue, static_cast<std::uint8_t>(track));
    RefreshRow(*cam.Track, true, true);
}

// The start and end rows show the cam's ends from the cam table; a cam the table does not hold
// leaves them as they are.
void ShowCamEnds(const CamRows& cam, int number, int track) {
    const auto ends = PrmComboHost().FindCam(number, track);
    if (!ends)
        return;
    if (cam.Start) {
        SetBoxText(cam.Start->ValueBox, QString::number(ends->Start));
        RefreshRow(*cam.Start, true, false);
    }
    if (cam.End) {
        SetBoxText(cam.End->ValueBox, QString::number(ends->End));
        RefreshRow(*cam.End, true, false);
    }
}

void CopyCamPosition(TPrmComboList* rows, std::uint16_t target) {
    TPrmCombo* position = FindRow(rows, kCamPositionPrm);
    TPrmCombo* row = FindRow(rows, target);
    if (!position || !row)
        return;
    SetBoxText(row->ValueBox, BoxText(position));
    row->MarkEdited();
}

void RefuseCamValue(int nameMessage) {
    AppDialogs().Message(DialogKind::Error,
                         LanguageText(kMessageInvalidValue) + LanguageText(nameMessage), Ok);
}

// Checks the start or end row and only then puts its value into the cam table.
bool WriteCamEnd(TPrmCombo* row, int nameMessage, int number, int track, bool end) {
    if (!row)
        return true;
    const auto value = ParseInt32(BoxText(row).trimmed());
    if (!value.ok()) {
        RefuseCamValue(nameMessage);
        return false;
    }
    const int result = ValidateRowValue(*row);
    if (result == kValueRefused)
        return false;
    if (result == kValueNotChecked) {
        RefuseCamValue(nameMessage);
        return false;
    }
    if (end)
        PrmComboHost().StoreCamEnd(number, track, value.Value);
    else
        PrmComboHost().StoreCamStart(number, track, value.Value);
    RefreshRow(*row, true, false);
    return true;
}

QComboBox* CamNumberList() {
    const TCamPageControls* cam = CamPageControls();
    return cam ? cam->NockenNumberList.data() : nullptr;
}

QString GroupedDecimal(std::int64_t value) {
    QString text = QString::number(value);
    if (text.size() < 5)
        return text;
    const qsizetype firstDigit = text.startsWith(u'-') ? 1 : 0;
    for (qsizetype at = text.size() - 3; at > firstDigit; at -= 3)
        text.insert(at, u'.');
    return text;
}

} // namespace

void UseLegibleDisabledColours(QWidget* widget) {
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        palette.setColor(QPalette::Disabled, role, kReadOnlyText);
    for (const auto role : {QPalette::Base, QPalette::Button})
        palette.setColor(QPalette::Disabled, role, kReadOnlyBackground);
    widget->setPalette(palette);
}

QColor TPrmComboHost::WindowColour() const {
    return QPalette().color(QPalette::Window);
}

std::optional<TPrmComboHost::TCamEnds> TPrmComboHost::FindCam(int cam, int track) const {
    const auto row = FindCamRow(cam, track);
    if (!row)
        return std::nullopt;
    return TCamEnds{CamTable[*row].Start, CamTable[*row].End};
}

bool TPrmComboHost::StoreCamStart(int cam, int track, std::int32_t start) {
    const auto row = FindCamRow(cam, track);
    if (row)
        CamTable[*row].Start = start;
    return row.has_value();
}

bool TPrmComboHost::StoreCamEnd(int cam, int track, std::int32_t end) {
    const auto row = FindCamRow(cam, track);
    if (row)
        CamTable[*row].End = end;
    return row.has_value();
}

bool TPrmComboHost::MarkCamChanged(int cam, int track) {
    const auto row = FindCamRow(cam, track);
    if (row)
        CamTable[*row].Changed = 1;
    return row.has_value();
}

TPrmComboHost& PrmComboHost() {
    return CurrentHost ? *CurrentHost : DefaultHost;
}

void SetPrmComboHost(TPrmComboHost* host) {
    CurrentHost = host;
}

TPrmCombo::TPrmCombo() = default;

TPrmCombo::TPrmCombo(int x, QWidget* page, TPrmItem* item, std::uint8_t kind, int y)
    : Item(item), Events(std::make_unique<RowEvents>(this)) {
    if (!item)
        return;
    int left = x;
    int top = y;
    int boxWidth = kBoxWidth;
    int valueColumn = kValueColumn;
    const std::uint16_t number = item->PrmNo;
    const bool visible = item->Visible != 0;

    if (number >= kJoystickRowsFirst && number <= kJoystickRowsLast) {
        // Numbers past the table keep the place the reader gave them.
        const std::size_t n = number & 0x0F;
        if (n < kJoystickPlaces.size()) {
            left = kJoystickPlaces[n].X;
            top = kJoystickPlaces[n].Y;
            boxWidth = kJoystickPlaces[n].W;
        }
        valueColumn = 0;
        kind = kJoystickRowKind;
    }
    const bool camPage = kind == kCamPage;
    const std::uint16_t camRow = camPage ? (number & kCamRowMask) : 0;
    if (camRow == kCamPositionPrm) {
        top = 150;
    } else if (camRow == kCamStartPrm) {
        left = -170;
        top = 250;
    } else if (camRow == kCamEndPrm) {
        left = 180;
        top = 250;
    }

    // Name label; the cam start and end rows and the joystick rows have none on the page.
    LabelSizer* sizer = PreparePage(page);
    const bool namePlaced =
        kind != kJoystickRowKind && camRow != kCamStartPrm && camRow != kCamEndPrm;
    NameLabel = new QLabel(item->Name, namePlaced ? page : nullptr);
    SizeToText(NameLabel, sizer);
    if (camRow == kCamPositionPrm) {
        NameLabel->move(240, 80);
        NameLabel->setObjectName(QLatin1String(kCamPositionLabelName));
        SetShown(NameLabel, false);
    } else {
        NameLabel->move(left, top);
        SetShown(NameLabel, visible);
    }

    Frame = new QFrame(page);
    Frame->setFrameShape(QFrame::NoFrame);
    Frame->setGeometry(left + valueColumn, top - 7, boxWidth + 2, kFrameHeight);
    SetBackground(Frame, ButtonFace());
    SetShown(Frame, visible && camRow != kCamPositionPrm);

    const bool editable = item->SelectCount <= 0 || item->SelectCount > kLastListCount;
    const bool valueOnly = editable && ShowsValueOnly(*item);
    ValueBox = valueOnly ? new ValueDisplayBox(page) : new QComboBox(page);
    if (!page)
        ValueBox->setFont(RowFont());
    if (camRow == kCamPositionPrm) {
        ValueBox->setGeometry(left + 68, top - 30, 440, 58);
        ValueBox->setFont(RowFont(34));
        QPalette palette = ValueBox->palette();
        for (const auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
            palette.setColor(role, Qt::yellow);
        for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            palette.setColor(role, Qt::black);
        ValueBox->setPalette(palette);
        ValueBox->setAutoFillBackground(true);
        ValueBox->setObjectName(QLatin1String(kCamPositionBoxName));
        SetShown(ValueBox, false);
    } else if (camRow >= kCamStartPrm && camRow <= kCamTrackPrm) {
        ValueBox->setGeometry(left + 181, top - 6, kBoxWidth, kBoxHeight);
        if (camRow == kCamNumberPrm)
            ValueBox->setObjectName(QLatin1String(kCamNumberBoxName));
        else if (camRow == kCamTrackPrm)
            ValueBox->setObjectName(QLatin1String(kCamTrackBoxName));
        SetShown(ValueBox, visible);
    } else if (camPage) {
        SetShown(ValueBox, visible);
    } else {
        ValueBox->setGeometry(left + valueColumn + 1, top - 6, boxWidth, kBoxHeight);
        SetShown(ValueBox, visible);
    }

    DefaultValue = item->Default;
    if (item->PrmDataType == PrmType::DWord)
        DefaultValue &= 0xFFFFFFFF;
    if (editable && !valueOnly)
        ValueBox->setLineEdit(NewValueEdit(ValueBox));
    // A typed text is the row's value, never a new entry of the list.
    ValueBox->setInsertPolicy(QComboBox::NoInsert);
    ValueBox->setEnabled(item->Writable != 0);
    ValueBox->addItems(item->SelectTexts);
    if (editable && !valueOnly && ValueBox->count() > 0)
        CompleteFromItems(ValueBox);
    if (ValueBox->count() > 0)
        ValueBox->setCurrentIndex(0);
    else
        SetBoxText(ValueBox, QString::number(DefaultValue));

    // A unit that a button or a bar replaces is never shown, so its label stays off the page.
    const bool unitPlaced =
        kind != kJoystickRowKind && !IsButtonUnit(item->Unit) && !IsBarFormat(*item);
    UnitLabel = new QLabel(item->Unit, unitPlaced ? page : nullptr);
    SizeToText(UnitLabel, sizer);
    UnitLabel->move(left + kUnitColumn, top);
    if (IsButtonUnit(item->Unit)) {
        const bool invert = item->Unit == QLatin1String(kInvertButtonUnit);
        SendButton = new QPushButton(page);
        SendButton->setGeometry(QRect(QPoint(left + kUnitColumn, top - 6), kSendButtonSize));
        SendButton->setIcon(ImageListIcon(invert ? kImageInvertButton : kImageSendButton));
        SendButton->setToolTip(LanguageText(kMessageStartAction));
        SetShown(SendButton, visible);
        SetShown(UnitLabel, false);
    } else {
        SetShown(UnitLabel, visible && kind != kJoystickRowKind);
    }

    if (number == kBeepPrm) {
        for (QLabel* label : {NameLabel.data(), UnitLabel.data()})
            label->setGeometry(0, 0, 0, label->height());
        Frame->setGeometry(0, 0, 0, Frame->height());
        ValueBox->setGeometry(0, 0, 0, ValueBox->height());
        for (QWidget* control :
             {static_cast<QWidget*>(NameLabel.data()), static_cast<QWidget*>(Frame.data()),
              static_cast<QWidget*>(ValueBox.data()), static_cast<QWidget*>(UnitLabel.data())})
            SetShown(control, false);
    }

    if (!item->HelpText.isEmpty() && !camPage) {
        HelpButton = new QToolButton(page);
        HelpButton->setAutoRaise(true);
        HelpButton->setAttribute(Qt::WA_NoSystemBackground);
        HelpButton->setGeometry(QRect(QPoint(left + kHelpColumn, top - 6), kHelpButtonSize));
        HelpButton->setIcon(ImageListIcon(kImageHelpButton));
        HelpButton->setProperty("Tag", int{number});
        HelpButton->setObjectName(QStringLiteral("HelpInfo") +
                                  QString::number(TypeFileSettings.HelpButtonCount++));
        HelpButton->setToolTip(item->HelpText);
        HelpButton->setEnabled(visible);
        SetShown(HelpButton, visible && PrmComboHost().InfoButtonDown());
    }

    if (item->DisplayFormat == 'A') {
        SetShown(ValueBox, false);
        SetShown(Frame, false);
        BarImage = new TBarImage(page, PrmComboHost().WindowColour());
        BarImage->setAutoFillBackground(true);
        BarImage->move(left + kBarColumn, top - 6);
        SetShown(BarImage, visible);
    } else if (item->DisplayFormat == 'L') {
        SetShown(ValueBox, false);
        SetShown(Frame, false);
        Gauge = new TGauge(page);
        Gauge->setGeometry(left + kGaugeColumn, top - 6, kBoxWidth, kGaugeHeight);
        Gauge->SetMinValue(item->Min);
        Gauge->SetMaxValue(item->Max);
        Gauge->SetMinValue(item->Min);
        Gauge->SetProgress(0);
        Gauge->SetForeColor(Qt::blue);
        Gauge->SetBackColor(QPalette().color(QPalette::ToolTipBase));
        Gauge->setObjectName(GaugeName(number));
        SetShown(Gauge, visible);
    }

    Connect();
    RefreshRow(*this, true, false);
}

TPrmCombo::~TPrmCombo() {
    Events.reset();
    delete NameLabel.data();
    delete ValueBox.data();
    delete UnitLabel.data();
}

void TPrmCombo::Connect() {
    auto* events = static_cast<RowEvents*>(Events.get());
    // Only what the user does counts as a change: the programmatic ones run no handler.
    QObject::connect(ValueBox, &QComboBox::activated, events, [this] {
        ValueBoxClick();
        ComboChange();
    });
    if (QLineEdit* edit = ValueBox->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, events, [this] { ComboChange(); });
    events->WatchValueBox(ValueBox);
    if (SendButton) {
        const bool invert = Item->Unit == QLatin1String(kInvertButtonUnit);
        QObject::connect(SendButton, &QPushButton::clicked, events, [this, invert] {
            if (invert)
                InvertButtonClick();
            else
                SendButtonClick();
        });
    }
}

void TPrmCombo::MarkEdited() {
    if (Item)
        Item->Changed = 1;
    if (Frame)
        SetBackground(Frame, Qt::red);
    PrmComboHost().ShowParameterState(kParameterStateChanged);
}

void TPrmCombo::ClearEdited() {
    if (Item)
        Item->Changed = 0;
    if (Frame)
        SetBackground(Frame, ButtonFace());
}

bool TPrmCombo::FrameIsRed() const {
    return Frame && Frame->palette().color(QPalette::Window) == QColor(Qt::red);
}

void TPrmCombo::KeepRefusedFileNumber(const QString& fileText) {
    if (!Item)
        return;
    RefusedFileNumber =
        TRefusedFileNumber{fileText, FileNumberText(*Item, fileText), Item->PcValue};
    RefreshRow(*this, false, false);
    if (!HasSelectList(*Item))
        SetBoxText(ValueBox, RefusedFileNumber->Shown);
    MarkEdited();
}

void TPrmCombo::ComboChange() {
    if (!Item)
        return;
    // The user's text replaces a refused file number; it is checked as typed.
    RefusedFileNumber.reset();
    MarkEdited();
    TPrmComboHost& host = PrmComboHost();
    if ((Item->PrmNo & 0xFF0F) == kJoystickCurvePrm && ValueBox) {
        QWidget* page = host.CurrentPage();
        host.ShowJoystickCurveImage(page ? page : ValueBox->parentWidget(),
                                    ValueBox->currentIndex());
    }
    if (host.OnlineActive() || host.OnlineButtonDown() || !PrmComboList)
        return;
    for (TPrmCombo* row : *PrmComboList) {
        if (row->Item && row->Item->IsComputed())
            RefreshRow(*row, false, false);
    }
}

void TPrmCombo::ValueBoxClick() {
    if (Item)
        MarkEdited();
}

void TPrmCombo::ValueBoxDblClick() {
    if (!Item || !ValueBox)
        return;
    const TPrmComboHost& host = PrmComboHost();
    if (!host.HexSwitchSet() || !host.ConversionMenuChecked() || Item->SelectCount != 0)
        return;
    if (Item->AccessType != QLatin1String("rw") && Item->AccessType != QLatin1String("ro"))
        return;
    const auto caption = ConversionBubbleText(*Item, ValueBox->currentText());
    if (!caption)
        return;
    // The bubble shown before is replaced.
    delete Bubble.data();
    QWidget* page = host.CurrentPage();
    if (!page)
        page = ValueBox->parentWidget();
    if (!page)
        return;
    auto* bubble = new ConversionBubble(page);
    bubble->setGeometry(6, ValueBox->y() - 15, 200, 50);
    bubble->setText(*caption);
    Bubble = bubble;
    static_cast<RowEvents*>(Events.get())->WatchBubble(bubble);
    bubble->show();
    bubble->raise();
    page->setFocus();
    page->update();
}

void TPrmCombo::SendButtonClick() {
    TPrmComboHost& host = PrmComboHost();
    if (host.WriteAllButtonEnabled())
        host.WriteAllButtonClick();
    else
        AppDialogs().Message(DialogKind::Warning, LanguageText(kMessageStartCommunication), Ok);
}

void TPrmCombo::InvertButtonClick() {
    PrmComboHost().ToggleInvertRow();
    SendButtonClick();
}

void TPrmCombo::BubbleClick() {
    if (Bubble)
        Bubble->hide();
}

void RefreshRow(TPrmCombo& row, bool clearChanged, bool includeSpecial) {
    TPrmItem* item = row.Item;
    if (!item)
        return;
    const QString& access = item->AccessType;
    const bool mathc = access == QLatin1String("mathc");
    // An edited cyclic row keeps the user's text.
    if (access.contains(u'c') && item->Changed == 1 && !mathc)
        return;
    if (mathc) {
        ShowComputedValue(row, ComputeMathValue(row));
        return;
    }
    if (access == QLatin1String("mathv")) {
        ShowComputedValue(row, ComputeMathPairValue(row));
        return;
    }
    // Special rows (the cam page's own) are left alone by a plain refresh.
    if (item->IsSpecialNumber()) {
        if (clearChanged)
            row.ClearEdited();
        if (!includeSpecial)
            return;
    }
    // A refused file number is shown until it is corrected: the row stays edited. Once the PC
    // value changes under it (a device's value taken), the row shows the PC value again.
    if (row.RefusedFileNumber && row.RefusedFileNumber->PcValue != item->PcValue)
        row.RefusedFileNumber.reset();
    if (row.RefusedFileNumber) {
        if (!HasSelectList(*item))
            SetBoxText(row.ValueBox, row.RefusedFileNumber->Shown);
        ShowVisibility(row);
        return;
    }
    if (HasSelectList(*item)) {
        SetBoxIndex(row.ValueBox, SelectedIndexOf(*item, item->PcValue));
    } else {
        QString text = FormatRowValue(*item, false, QString());
        if (text.isEmpty())
            text = QStringLiteral("0");
        SetBoxText(row.ValueBox,
                   access == QLatin1String("wo") ? QString::number(item->Default) : text);
        if (IsBarFormat(*item))
            ShowOnBar(row, text);
    }
    ShowVisibility(row);
    // An edited row whose text the value check refuses stays edited: sending and saving check
    // the edited rows, so they go on refusing it until it is corrected.
    if (clearChanged && !PcTextRefused(*item))
        row.ClearEdited();
}

QString DefaultValueText(const TPrmItem& item) {
    const TValueArea& area = item.DefaultArea;
    if (HasSelectList(item)) {
        const int index = SelectedIndexOf(item, area);
        return index < item.SelectTexts.size() ? item.SelectTexts.at(index) : QString();
    }
    const QString shown = FormatValueText(item, area);
    if (ReadsBackAs(item, shown, area))
        return shown;
    // The row's form drops part of the value: the plain form of the type keeps all of it.
    const QString plain = FormatValueText(item, area, 'D');
    return ReadsBackAs(item, plain, area) ? plain : shown;
}

void ShowDefaultValue(TPrmCombo& row) {
    if (!row.Item)
        return;
    if (HasSelectList(*row.Item))
        SetBoxIndex(row.ValueBox, SelectedIndexOf(*row.Item, row.Item->DefaultArea));
    else
        SetBoxText(row.ValueBox, DefaultValueText(*row.Item));
}

void HideEmptySheets() {
    if (!PrmTabList)
        return;
    for (const TPrmTabSheet* sheet : *PrmTabList) {
        QWidget* page = sheet->TabSheet;
        if (!page)
            continue;
        const auto controls = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const bool anyShown =
            std::any_of(controls.begin(), controls.end(),
                        [](const QWidget* control) { return !control->isHidden(); });
        for (QWidget* parent = page->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* pageControl = qobject_cast<QTabWidget*>(parent)) {
                const int index = pageControl->indexOf(page);
                if (index >= 0)
                    pageControl->setTabVisible(index, anyShown);
                break;
            }
        }
    }
}

std::optional<QString> ConversionBubbleText(const TPrmItem& item, const QString& boxText) {
    std::int64_t value = 0;
    int width = 0;
    const TValueArea& area = item.PcValue;
    switch (item.PrmDataType) {
    case PrmType::Byte:
        value = ReadValue8(area);
        width = 2;
        break;
    case PrmType::Word:
        value = ReadValue16(area);
        width = 4;
        break;
    case PrmType::DWord:
        value = ReadValue32(area);
        width = 8;
        break;
    case PrmType::Char:
        value = static_cast<std::int8_t>(ReadValue8(area));
        width = 2;
        break;
    case PrmType::Short:
        value = static_cast<std::int16_t>(ReadValue16(area));
        width = 4;
        break;
    case PrmType::Long:
        value = static_cast<std::int32_t>(ReadValue32(area));
        width = 8;
        break;
    case PrmType::Large:
    case PrmType::Huge:
        value = static_cast<std::int64_t>(ReadValue64(area));
        width = 16;
        break;
    default:
        return std::nullopt;
    }
    if (boxText.contains(QLatin1String("0x")))
        return GroupedDecimal(value);
    QString digits = QString::number(static_cast<std::uint64_t>(value), 16)
                         .toUpper()
                         .rightJustified(width, u'0');
    // Groups of four from the right; inserting from the right leaves the places to the left.
    const int separators = width == 8 ? 1 : width == 16 ? 3 : 0;
    const qsizetype length = digits.size();
    for (int k = 1; k <= separators && length > 4 * k; ++k)
        digits.insert(length - 4 * k, u'.');
    return QStringLiteral("0x") + digits;
}

void CamStartClick(TPrmComboList* rows) {
    CopyCamPosition(rows, kCamStartPrm);
}

void CamEndClick(TPrmComboList* rows) {
    CopyCamPosition(rows, kCamEndPrm);
}

void CamReadClick(TPrmComboList* rows) {
    const CamRows cam(rows);
    if (!cam.HasSelection())
        return;
    const int number = BoxIndex(cam.Number);
    const int track = BoxIndex(cam.Track);
    SelectCam(cam, number, track);
    ShowCamEnds(cam, number, track);
}

void CamNumberChange(TPrmComboList* rows) {
    const CamRows cam(rows);
    QComboBox* list = CamNumberList();
    if (!cam.HasSelection() || !list)
        return;
    const QString text = list->currentText();
    const qsizetype comma = text.indexOf(u',');
    if (text.isEmpty() || comma < 0)
        return;
    const auto track = ParseInt32(QStringView(text).left(comma).trimmed());
    const auto number = ParseInt32(QStringView(text).mid(comma + 1).trimmed());
    if (!track.ok() || !number.ok())
        return;
    SelectCam(cam, number.Value - 1, track.Value - 1);
    ShowCamEnds(cam, number.Value - 1, track.Value - 1);
}

void CamWriteClick(TPrmComboList* rows) {
    const CamRows cam(rows);
    if (!cam.HasSelection())
        return;
    const int number = BoxIndex(cam.Number);
    const int track = BoxIndex(cam.Track);
    if (!WriteCamEnd(cam.Start, kMessageCamStart, number, track, false))
        return;
    if (!WriteCamEnd(cam.End, kMessageCamEnd, number, track, true))
        return;
    TPrmComboHost& host = PrmComboHost();
    if (host.MarkCamChanged(number, track))
        host.RaiseCamWriteRequest();
    host.SetConfirmDifferences(false);
}

void InstallCamRowHandlers() {
    CamPageHandlers.CamStartClick = CamStartClick;
    CamPageHandlers.CamEndClick = CamEndClick;
    CamPageHandlers.CamReadClick = CamReadClick;
    CamPageHandlers.CamWriteClick = CamWriteClick;
    CamPageHandlers.CamNumberChange = CamNumberChange;
}

void TPrmComboList::Add(TPrmCombo* row) {
    if (row && row->Item) {
        if (!ByPrmNo.contains(row->Item->PrmNo))
            ByPrmNo.insert(row->Item->PrmNo, row);
    } else if (row) {
        ++Unindexed;
    }
    TLinkedList<TPrmCombo>::Add(row);
}

void TPrmComboList::Clear() {
    ByPrmNo.clear();
    Unindexed = 0;
    TLinkedList<TPrmCombo>::Clear();
}

TPrmCombo* TPrmComboList::FindByPrmNo(int prmNo) const {
    if (TPrmCombo* row = ByPrmNo.value(prmNo))
        return row;
    // Rows that were given their item only after they joined the list are indexed now; a number
    // that no row has costs a hash look-up, not a walk through every row.
    if (Unindexed > 0) {
        ByPrmNo.clear();
        Unindexed = 0;
        for (TPrmCombo* row : *this) {
            if (!row->Item)
                ++Unindexed;
            else if (!ByPrmNo.contains(row->Item->PrmNo))
                ByPrmNo.insert(row->Item->PrmNo, row);
        }
        return ByPrmNo.value(prmNo);
    }
    return nullptr;
}
