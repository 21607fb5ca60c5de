#include "app/tools/HexEditForm.h"

#include "app/program/Named.h"
#include "app/tools/HexEditorForm.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

THexEditForm::THexEditForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HexEditForm"));
    setWindowTitle(QStringLiteral("HexDisplay"));
    setModal(true);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral(" Hexa-Display"), this));
    auto* header = new QLabel(
        QStringLiteral(" Adr :  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F           ASCII"),
        this);
    header->setFont(fixed);
    column->addWidget(header);
    ListBox1 = Named(new QListWidget(this), "ListBox1");
    ListBox1->setFont(fixed);
    ListBox1->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(80, u'0')));
    column->addWidget(ListBox1, 1);

    auto* search = new QGroupBox(QStringLiteral("Search"), this);
    auto* searchGrid = new QGridLayout(search);
    InputText = Named(new QLineEdit(search), "InputText");
    HexaRadioButton = Named(new QRadioButton(QStringLiteral("Hexa"), search), "HexaRadioButton");
    HexaRadioButton->setChecked(true);
    ASCIIRadioButton = Named(new QRadioButton(QStringLiteral("ASCII"), search), "ASCIIRadioButton");
    Button1 = Named(new QPushButton(QStringLiteral("Start"), search), "Button1");
    Button2 = Named(new QPushButton(QStringLiteral("Next"), search), "Button2");
    FoundAdr = Named(new QLineEdit(QStringLiteral("0"), search), "FoundAdr");
    FoundAdr->setReadOnly(true);
    searchGrid->addWidget(InputText, 0, 0, 1, 2);
    searchGrid->addWidget(HexaRadioButton, 1, 0);
    searchGrid->addWidget(ASCIIRadioButton, 1, 1);
    searchGrid->addWidget(Button1, 2, 0);
    searchGrid->addWidget(Button2, 2, 1);
    searchGrid->addWidget(new QLabel(QStringLiteral("Found at Address :"), search), 3, 0);
    searchGrid->addWidget(FoundAdr, 3, 1);

    auto* addresses = new QGroupBox(QStringLiteral("Addresses"), this);
    auto* addressGrid = new QGridLayout(addresses);
    InputAdress = Named(new QLineEdit(QStringLiteral("0"), addresses), "InputAdress");
    RadioButton1 = Named(new QRadioButton(QStringLiteral("Hexa"), addresses), "RadioButton1");
    RadioButton1->setChecked(true);
    RadioButton2 = Named(new QRadioButton(QStringLiteral("Decimal"), addresses), "RadioButton2");
    Button3 = Named(new QPushButton(QStringLiteral("Jump To"), addresses), "Button3");
    addressGrid->addWidget(InputAdress, 0, 0, 1, 2);
    addressGrid->addWidget(RadioButton1, 1, 0);
    addressGrid->addWidget(RadioButton2, 1, 1);
    addressGrid->addWidget(Button3, 2, 0, 1, 2);

    auto* groups = new QHBoxLayout;
    groups->addWidget(search);
    groups->addWidget(addresses);
    column->addLayout(groups);
    Button4 = Named(new QPushButton(QStringLiteral("End"), this), "Button4");
    column->addWidget(Button4);

    connect(Button1, &QPushButton::clicked, this, [this] { Search(true); });
    connect(Button2, &QPushButton::clicked, this, [this] { Search(false); });
    connect(Button3, &QPushButton::clicked, this, [this] { JumpButtonClick(); });
    connect(Button4, &QPushButton::clicked, this, [this] { accept(); });
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { AddressRadioClick(true); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { AddressRadioClick(false); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
}

void THexEditForm::SetRange(std::span<std::uint8_t> bytes, std::int32_t base) {
    Range.Bytes = bytes;
    Range.Base = base;
}

void THexEditForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

void THexEditForm::FormActivate() {
    ListBox1->clear();
    ListBox1->addItems(HexListing(Range));
    if (HexJumpAddress != 0)
        GoToAddress(HexJumpAddress);
}

void THexEditForm::GoToAddress(std::int32_t address) {
    const std::optional<int> line = HexLineOfAddress(Range, address);
    if (!line)
        return;
    if (*line >= ListBox1->count())
        ListBox1->setCurrentRow(-1);
    else
        ListBox1->setCurrentRow(*line);
}

void THexEditForm::Search(bool fromStart) {
    const THexPattern pattern = HexSearchPattern(InputText->text(), HexaRadioButton->isChecked());
    InputText->setText(pattern.FieldText);
    const std::int32_t start = fromStart ? 0 : HexSearchHit + 1;
    const std::optional<std::int32_t> hit = HexSearch(Range, pattern.Bytes, start);
    if (!hit) {
        AppDialogs().Message(DialogKind::Information, QStringLiteral("Text not found !!"), Ok);
        return;
    }
    ListBox1->setCurrentRow(*hit / kHexLineBytes);
    HexSearchHit = *hit;
    FoundAdr->setText(FoundAddressText(Range.Base + *hit));
}

void THexEditForm::AddressRadioClick(bool hexa) {
    const std::optional<QString> text = AddressFieldText(InputAdress->text(), hexa);
    if (!text) {
        AppDialogs().Message(DialogKind::Error, NotAnIntegerText(InputAdress->text()), Ok);
        return;
    }
    InputAdress->setText(*text);
}

void THexEditForm::JumpButtonClick() {
    const std::optional<QString> text =
        AddressFieldText(InputAdress->text(), RadioButton1->isChecked());
    if (!text) {
        AppDialogs().Message(DialogKind::Error, NotAnIntegerText(InputAdress->text()), Ok);
        return;
    }
    InputAdress->setText(*text);
    GoToAddress(StrToIntDef(*text, 0));
}

void THexEditForm::ListBox1DblClick() {
    const int line = ListBox1->currentRow();
    if (line < 0)
        return;
    THexEditorForm editor(this);
    editor.SetLine(HexLineValues(Range, line));
    editor.exec();
    ConfirmLineEdit(editor.InitialValues, editor.EditedValues);
}

void THexEditForm::ConfirmLineEdit(const std::array<std::int32_t, kHexLineBytes>& initial,
                                   const std::array<std::int32_t, kHexLineBytes>& edited) {
    if (initial == edited)
        return;
    if (AppDialogs().Message(DialogKind::Warning, QStringLiteral("Changes are made !\n Continue ?"),
                             Yes | No) != Yes)
        return;
    StoreEditedLine(edited);
}

void THexEditForm::StoreEditedLine(const std::array<std::int32_t, kHexLineBytes>& values) {
    const int line = ListBox1->currentRow();
    if (line < 0)
        return;
    ListBox1->item(line)->setText(EditedHexLine(Range, line, values));
    StoreHexLine(Range, line, values);
}

void ShowHexEditView(QWidget* owner, const THexRange& range, std::int32_t jumpAddress) {
    THexEditForm view(owner);
    view.SetRange(range.Bytes, range.Base);
    view.SetJumpAddress(jumpAddress);
    view.exec();
}
