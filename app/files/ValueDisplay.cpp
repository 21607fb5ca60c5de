#include "app/files/ValueDisplay.h"

#include "app/model/LanguageTable.h"
#include "app/model/PrmList.h"
#include "app/program/Named.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr int kMsgEndBigDisplay = 115;
const QString kFailureHint = QStringLiteral("Diff-Failure : ");

QFont SansFont(int points, bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

QRadioButton* Radio(QGroupBox* box, const char* name, const char* caption, int y, bool checked) {
    auto* button = Named(new QRadioButton(QString::fromLatin1(caption), box), name);
    button->setGeometry(10, y, 80, 16);
    button->setChecked(checked);
    return button;
}

// The digits fill from the right: blanks after the centred text keep it in the middle.
QString LedText(const QString& value) {
    return CentreLedText(value).leftJustified(16);
}

// The panel holding the display's controls on the page control: it spans their places, so the
// page control's tabs stay free, and it is shown only in place of the display's own page.
const QRect kPanelPlace(10, 100, 610, 261);

// A control at its place on the page control, inside the panel.
void Place(QWidget* control, int x, int y, int w, int h) {
    control->setGeometry(x - kPanelPlace.x(), y - kPanelPlace.y(), w, h);
}

bool Checked(const QPointer<QRadioButton>& button) {
    return button && button->isChecked();
}

} // namespace

TValueDisplay::TValueDisplay(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("ValueDisplay"));
}

TValueDisplay::~TValueDisplay() {
    delete Panel.data();
    delete FailureList.data();
}

void TValueDisplay::Build(QWidget* parent, const QString& value, const BuildInfo& info,
                          std::function<void()> closeClick,
                          std::function<void()> failureListClick) {
    Release();
    const bool wide = info.DataType == PrmType::Large || info.DataType == PrmType::Huge;
    // 1.
    int size = wide ? 40 : 48;
    if (info.Dpi > 96)
        size = size * 96 / info.Dpi;
    Panel = Named(new QWidget(parent), "ValueDisplayPanel");
    Panel->setGeometry(kPanelPlace);
    // 2.
    ValueLabel = Named(new QLabel(value, Panel), "ValueDisplayLabel");
    Place(ValueLabel, 10, 100, 610, 64);
    ValueLabel->setAlignment(Qt::AlignCenter);
    ValueLabel->setAutoFillBackground(true);
    QPalette palette = ValueLabel->palette();
    palette.setColor(QPalette::Window, Qt::blue);
    palette.setColor(QPalette::WindowText, Qt::yellow);
    ValueLabel->setPalette(palette);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSize(size);
    courier.setBold(true);
    ValueLabel->setFont(courier);
    ValueLabel->setVisible(!LedDisplayOn);
    // 3. Active segments yellow, the inactive ones vanish in the blue ground.
    LedLabel = Named(new QLCDNumber(16, Panel), "ValueDisplayLed");
    Place(LedLabel, 10, 100, 610, 64);
    LedLabel->setSegmentStyle(QLCDNumber::Flat);
    LedLabel->setFrameShape(QFrame::NoFrame);
    LedLabel->setAutoFillBackground(true);
    LedLabel->setPalette(palette);
    LedLabel->display(LedText(value));
    LedLabel->setVisible(LedDisplayOn);
    // 4.
    QPalette blueText = parent->palette();
    blueText.setColor(QPalette::WindowText, Qt::blue);
    NameLabel = Named(new QLabel(Name, Panel), "ValueDisplayName");
    Place(NameLabel, 100, 180, 400, 40);
    NameLabel->setFont(SansFont(24, true));
    NameLabel->setPalette(blueText);
    NameLabel->setAlignment(Qt::AlignCenter);
    UnitLabel = Named(new QLabel(Panel), "ValueDisplayUnit");
    Place(UnitLabel, 100, 230, 400, 40);
    UnitLabel->setFont(SansFont(16, true));
    UnitLabel->setPalette(blueText);
    UnitLabel->setAlignment(Qt::AlignCenter);
    // 5.
    CloseButton = Named(new QToolButton(Panel), "ValueDisplayCloseButton");
    Place(CloseButton, 510, 260, 80, 80);
    CloseButton->setIcon(parent->style()->standardIcon(QStyle::SP_DialogCloseButton));
    CloseButton->setIconSize(QSize(48, 48));
    CloseButton->setToolTip(LanguageText(kMsgEndBigDisplay));
    connect(CloseButton, &QToolButton::clicked, this, [closeClick] {
        if (closeClick)
            closeClick();
    });
    // 6.
    SevenSegmentBox =
        Named(new QCheckBox(QStringLiteral("Display in 7-Segment"), Panel), "SevenSegmentBox");
    Place(SevenSegmentBox, 10, 344, 150, 17);
    SevenSegmentBox->setFont(SansFont(8, false));
    SevenSegmentBox->setChecked(LedDisplayOn);
    connect(SevenSegmentBox, &QCheckBox::clicked, this, [this] { SevenSegmentClick(); });
    // 7.
    DisplayOptionBox =
        Named(new QGroupBox(QStringLiteral("Display-Option"), Panel), "DisplayOptionBox");
    Place(DisplayOptionBox, 10, 220, 100, 120);
    DisplayOptionBox->setFont(SansFont(8, false));
    DisplayOptionBox->hide();
    const int32_t style = Monitor.Style;
    HexaButton = Radio(DisplayOptionBox, "HexaButton", "Hexa", 18, style == 'H');
    DecimalButton = Radio(DisplayOptionBox, "DecimalButton", "Decimal", 38, style == 'D');
    BinaerButton = Radio(DisplayOptionBox, "BinaerButton", "Binaer", 58, style == 'B');
    TimeButton = Radio(DisplayOptionBox, "TimeButton", "Time", 78, style == 'T');
    GradButton = Radio(DisplayOptionBox, "GradButton", "Grad", 98, style == 'G');
    // 8.
    ValueOptionBox = Named(new QGroupBox(QStringLiteral("Value-Option"), Panel), "ValueOptionBox");
    Place(ValueOptionBox, 120, 260, 370, 80);
    ValueOptionBox->setFont(SansFont(8, false));
    ValueOptionBox->hide();
    const int32_t format = Monitor.Format;
    MinimumButton = Radio(ValueOptionBox, "MinimumButton", "Minimum", 18, format == 'X');
    MaximumButton = Radio(ValueOptionBox, "MaximumButton", "Maximum", 38, format == 'Y');
    DifferenzButton = Radio(ValueOptionBox, "DifferenzButton", "Differenz", 58, format == 'Z');
    OptionEdit = Named(new QLineEdit(ValueOptionBox), "ValueOptionEdit");
    OptionEdit->setGeometry(90, 16, 268, 36);
    OptionEdit->setReadOnly(true);
    QFont big = OptionEdit->font();
    big.setPixelSize(24);
    big.setBold(true);
    OptionEdit->setFont(big);
    LimitEdit = Named(new QLineEdit(QString::number(Number), ValueOptionBox), "LimitEdit");
    LimitEdit->setGeometry(90, 54, 50, 16);
    QFont bold = LimitEdit->font();
    bold.setBold(true);
    LimitEdit->setFont(bold);
    DiffFailureButton = Named(new QToolButton(ValueOptionBox), "DiffFailureButton");
    DiffFailureButton->setGeometry(330, 54, 28, 20);
    DiffFailureButton->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    DiffFailureButton->setToolTip(kFailureHint + QString::number(Monitor.FailureCount));
    connect(DiffFailureButton, &QToolButton::clicked, this, [failureListClick] {
        if (failureListClick)
            failureListClick();
    });
    AbsolutBox = Named(new QCheckBox(QStringLiteral("Absolut"), ValueOptionBox), "AbsolutBox");
    AbsolutBox->setGeometry(150, 56, 66, 20);
    AbsolutBox->setChecked(Absolute);
    // Children made after their parent was shown stay hidden until shown.
    for (QWidget* control :
         {static_cast<QWidget*>(NameLabel.data()), static_cast<QWidget*>(UnitLabel.data()),
          static_cast<QWidget*>(CloseButton.data()), static_cast<QWidget*>(SevenSegmentBox.data())})
        control->show();
    // 9.
    if (Monitor.KeepsRunningValues()) {
        Monitor.Open(value);
        DiffFailureButton->setToolTip(kFailureHint + QString::number(Monitor.FailureCount));
    }
    // 10.
    if (info.HexSwitch)
        DisplayOptionBox->show();
    if (info.SelectCount >= 2 && info.SelectCount <= 999) {
        DisplayOptionBox->hide();
        SevenSegmentBox->hide();
    }
    const uint8_t type = info.DataType;
    BinaerButton->setVisible(type == PrmType::Byte || type == PrmType::Word ||
                             type == PrmType::Char || type == PrmType::Short);
    Panel->show();
    Panel->raise();
}

void TValueDisplay::ShowOverPage(bool shown) {
    if (Panel)
        Panel->setVisible(shown);
}

void TValueDisplay::TakeChoices(bool stringParameter) {
    if (!Built())
        return;
    Absolute = AbsolutBox && AbsolutBox->isChecked();
    if (stringParameter && DisplayOptionBox)
        DisplayOptionBox->hide();
    const std::pair<const QPointer<QRadioButton>*, char> styles[] = {{&DecimalButton, 'D'},
                                                                     {&HexaButton, 'H'},
                                                                     {&TimeButton, 'T'},
                                                                     {&GradButton, 'G'},
                                                                     {&BinaerButton, 'B'}};
    for (const auto& [button, letter] : styles) {
        if (Checked(*button)) {
            ChosenFormat = letter;
            Monitor.Style = letter;
        }
    }
    const std::pair<const QPointer<QRadioButton>*, char> formats[] = {
        {&MinimumButton, 'X'}, {&MaximumButton, 'Y'}, {&DifferenzButton, 'Z'}};
    for (const auto& [button, letter] : formats)
        if (Checked(*button))
            Monitor.Format = letter;
}

void TValueDisplay::Update(const QString& value, const QString& unit, int64_t elapsedMs) {
    if (!Built())
        return;
    // 1.
    if (Monitor.Monitors()) {
        Number = static_cast<int32_t>(ReadDiffThreshold(LimitEdit ? LimitEdit->text() : QString()));
        if (ValueOptionBox)
            ValueOptionBox->show();
        if (!Monitor.Update(value, Number, Absolute, elapsedMs))
            return;
        if (DiffFailureButton)
            DiffFailureButton->setToolTip(kFailureHint + QString::number(Monitor.FailureCount));
        if (OptionEdit)
            OptionEdit->setText(Monitor.OptionText());
    } else if (ValueOptionBox) {
        // 2.
        ValueOptionBox->hide();
    }
    // 3.
    if (LedDisplayOn) {
        LedLabel->display(LedText(value));
        LedLabel->repaint();
    } else {
        ValueLabel->setText(value);
        ValueLabel->repaint();
    }
    UnitLabel->setText(unit);
    UnitLabel->repaint();
}

void TValueDisplay::AddDiffFailure(bool reset, int64_t value, int64_t difference,
                                   int64_t elapsedMs) {
    Monitor.AddFailure(reset, value, difference, elapsedMs);
    if (!reset && DiffFailureButton)
        DiffFailureButton->setToolTip(kFailureHint + QString::number(Monitor.FailureCount));
}

void TValueDisplay::SevenSegmentClick() {
    LedDisplayOn = SevenSegmentBox && SevenSegmentBox->isChecked();
    if (LedLabel)
        LedLabel->setVisible(LedDisplayOn);
    if (ValueLabel)
        ValueLabel->setVisible(!LedDisplayOn);
}

void TValueDisplay::Release() {
    if (Panel) {
        Panel->hide();
        // The close button releases the display from inside its own click.
        Panel->setParent(nullptr);
        Panel->deleteLater();
    }
    Panel = nullptr;
    // The controls go with the panel, which is deleted later.
    ValueLabel = nullptr;
    LedLabel = nullptr;
    NameLabel = nullptr;
    UnitLabel = nullptr;
    CloseButton = nullptr;
    SevenSegmentBox = nullptr;
    DisplayOptionBox = nullptr;
    HexaButton = DecimalButton = BinaerButton = TimeButton = GradButton = nullptr;
    ValueOptionBox = nullptr;
    MinimumButton = MaximumButton = DifferenzButton = nullptr;
    OptionEdit = LimitEdit = nullptr;
    DiffFailureButton = nullptr;
    AbsolutBox = nullptr;
}

QTreeWidget* TValueDisplay::ShowFailureList(QWidget* parent, const QRect& bounds) {
    ReleaseFailureList();
    FailureList = Named(new QTreeWidget(parent), "ListDiffFailure");
    FailureList->setGeometry(bounds);
    FailureList->setRootIsDecorated(false);
    FailureList->setSortingEnabled(false);
    FailureList->setAutoFillBackground(true);
    QPalette palette = FailureList->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    FailureList->setPalette(palette);
    FailureList->setColumnCount(DiffFailureList::kColumns);
    FailureList->setHeaderLabels(DiffFailureList::Captions());
    QHeaderView* header = FailureList->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    for (int column = 0; column < DiffFailureList::kColumns; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        FailureList->setColumnWidth(column, DiffFailureList::kColumnWidths[column]);
    }
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { FailureColumnClick(column); });
    FillFailureList();
    FailureList->show();
    FailureList->raise();
    return FailureList;
}

void TValueDisplay::FillFailureList() {
    if (!FailureList)
        return;
    FailureList->clear();
    QList<QTreeWidgetItem*> items;
    for (const QStringList& row : DiffFailureList::Rows(Monitor)) {
        auto* item = new QTreeWidgetItem(row);
        for (int column = 0; column < DiffFailureList::kColumns; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    FailureList->addTopLevelItems(items);
}

void TValueDisplay::FailureColumnClick(int column) {
    if (!FailureList || column < 0 || column >= DiffFailureList::kColumns)
        return;
    SortDescending = !SortDescending;
    SortColumn = column;
    FailureList->setHeaderLabels(DiffFailureList::MarkedCaptions(SortColumn, SortDescending));
    QList<QStringList> rows;
    for (int i = 0; i < FailureList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = FailureList->topLevelItem(i);
        QStringList row;
        for (int c = 0; c < DiffFailureList::kColumns; ++c)
            row << item->text(c);
        rows << row;
    }
    DiffFailureList::Sort(rows, SortColumn, SortDescending);
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < DiffFailureList::kColumns; ++c)
            FailureList->topLevelItem(i)->setText(c, rows[i][c]);
}

void TValueDisplay::ReleaseFailureList() {
    if (!FailureList)
        return;
    // Released from inside the click of its own ready button.
    FailureList->hide();
    FailureList->setParent(nullptr);
    FailureList->deleteLater();
    FailureList = nullptr;
}
