#include "app/tools/HexEditorForm.h"

#include "app/program/Named.h"
#include "platform/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

THexEditorForm::THexEditorForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HexEditorForm"));
    setWindowTitle(QStringLiteral("Hex-Editor"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    Label1 = Named(new QLabel(this), "Label1");
    column->addWidget(Label1);
    StringGrid1 = Named(new QTableWidget(1, kHexLineBytes, this), "StringGrid1");
    QStringList captions;
    for (int i = 0; i < kHexLineBytes; ++i)
        captions << QString::number(i, 16).toUpper();
    StringGrid1->setHorizontalHeaderLabels(captions);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    StringGrid1->setFixedHeight(StringGrid1->horizontalHeader()->sizeHint().height() +
                                StringGrid1->rowHeight(0) + 4);
    for (int i = 0; i < kHexLineBytes; ++i)
        StringGrid1->setItem(0, i, new QTableWidgetItem);
    column->addWidget(StringGrid1);
    auto* modes = new QHBoxLayout;
    HexaChecker = Named(new QRadioButton(QStringLiteral("Hexa"), this), "HexaChecker");
    HexaChecker->setChecked(true);
    ASCIIChecker = Named(new QRadioButton(QStringLiteral("ASCII"), this), "ASCIIChecker");
    DecimalChecker = Named(new QRadioButton(QStringLiteral("Decimal"), this), "DecimalChecker");
    modes->addWidget(HexaChecker);
    modes->addWidget(ASCIIChecker);
    modes->addWidget(DecimalChecker);
    column->addLayout(modes);
    Button1 = Named(new QPushButton(QStringLiteral("OK"), this), "Button1");
    column->addWidget(Button1);
    resize(720, sizeHint().height());

    for (QRadioButton* mode : {HexaChecker, ASCIIChecker, DecimalChecker})
        connect(mode, &QRadioButton::clicked, this, [this] { ShowValues(); });
    connect(Button1, &QPushButton::clicked, this, [this] { accept(); });
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!Showing && !item->text().isEmpty())
            StringGrid1SetEditText(item->column(), item->text());
    });
}

HexCellMode THexEditorForm::Mode() const {
    if (HexaChecker->isChecked())
        return HexCellMode::Hexa;
    if (ASCIIChecker->isChecked())
        return HexCellMode::Ascii;
    if (DecimalChecker->isChecked())
        return HexCellMode::Decimal;
    return HexCellMode::None;
}

QString THexEditorForm::CellText(std::int32_t value) const {
    return HexCellText(value, Mode());
}

void THexEditorForm::SetLine(const THexLineValues& line) {
    Label1->setText(line.Address);
    InitialValues = line.Values;
    EditedValues = line.Values;
    ShowValues();
}

void THexEditorForm::ShowValues() {
    Showing = true;
    for (int i = 0; i < kHexLineBytes; ++i)
        StringGrid1->item(0, i)->setText(CellText(EditedValues[static_cast<std::size_t>(i)]));
    Showing = false;
}

void THexEditorForm::StringGrid1SetEditText(int column, const QString& text) {
    if (column < 0 || column >= kHexLineBytes)
        return;
    const THexCellInput input = ParseHexCellInput(text, Mode());
    if (input.Value) {
        EditedValues[static_cast<std::size_t>(column)] = *input.Value;
        return;
    }
    AppDialogs().Message(DialogKind::Error, input.Error, Ok);
    Showing = true;
    StringGrid1->item(0, column)->setText(QString());
    Showing = false;
}
