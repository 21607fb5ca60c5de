#include "app/tools/GrafSelectFrm.h"

#include "app/program/Named.h"
#include "app/tools/BlockValues.h"
#include "app/tools/FirmUpdForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TGrafSelectFrm* GrafSelectFrm = nullptr;

TGrafSelectFrm::TGrafSelectFrm(TFirmUpdForm* target) : QDialog(target), Target(target) {
    setObjectName(QStringLiteral("GrafSelectFrm"));
    setWindowTitle(QStringLiteral("Graphic-Display"));
    setModal(true);
    auto* column = new QVBoxLayout(this);

    auto* types = new QGroupBox(QStringLiteral("Data-Type"), this);
    auto* typeGrid = new QHBoxLayout(types);
    ByteButton = Named(new QRadioButton(QStringLiteral("Byte"), types), "ByteButton");
    WordButton = Named(new QRadioButton(QStringLiteral("Word"), types), "WordButton");
    DWordButton = Named(new QRadioButton(QStringLiteral("DWord"), types), "DWordButton");
    CharButton = Named(new QRadioButton(QStringLiteral("Char"), types), "CharButton");
    ShortButton = Named(new QRadioButton(QStringLiteral("Short"), types), "ShortButton");
    LongButton = Named(new QRadioButton(QStringLiteral("Long"), types), "LongButton");
    for (QRadioButton* button :
         {ByteButton, WordButton, DWordButton, CharButton, ShortButton, LongButton})
        typeGrid->addWidget(button);
    ByteButton->setChecked(true);
    column->addWidget(types);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("Graphic-Title"), this));
    GrafTitle = Named(new QLineEdit(this), "GrafTitle");
    titleRow->addWidget(GrafTitle, 1);
    column->addLayout(titleRow);

    auto* order = new QGroupBox(QStringLiteral("Byte-Sequence"), this);
    auto* orderColumn = new QVBoxLayout(order);
    MsbFirstButton =
        Named(new QRadioButton(QStringLiteral("MSB First (Big Endian)"), order), "MsbFirstButton");
    LsbFirstButton = Named(new QRadioButton(QStringLiteral("LSB First (Little Endian)"), order),
                           "LsbFirstButton");
    orderColumn->addWidget(MsbFirstButton);
    orderColumn->addWidget(LsbFirstButton);
    MsbFirstButton->setChecked(true);
    column->addWidget(order);

    Button1 = Named(new QPushButton(QStringLiteral("OK"), this), "Button1");
    Button1->setDefault(true);
    column->addWidget(Button1, 0, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    FormCreate();
}

void TGrafSelectFrm::FormCreate() {
    GrafTitle->setText(QStringLiteral("GrafTest_") + DateForFileName());
}

void TGrafSelectFrm::Button1Click() {
    std::int32_t typeCode = 2;
    if (LongButton->isChecked())
        typeCode = 7;
    else if (ShortButton->isChecked())
        typeCode = 6;
    else if (CharButton->isChecked())
        typeCode = 5;
    else if (DWordButton->isChecked())
        typeCode = 4;
    else if (WordButton->isChecked())
        typeCode = 3;
    if (Target) {
        const BlockValueType type = *BlockValueTypeOf(typeCode);
        Target->GraphicExportType = type.TypeCode;
        Target->GraphicExportWidth = type.Width;
        Target->GraphicExportMsbFirst = MsbFirstButton->isChecked();
    }
    accept();
}
