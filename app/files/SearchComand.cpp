#include "app/files/SearchComand.h"

#include "app/program/Named.h"
#include "app/program/Trace.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

TSearchComand* SearchComand = nullptr;

TSearchComand::TSearchComand(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SearchComand"));
    setWindowTitle(QStringLiteral("SearchComand"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* direction = new QGroupBox(this);
    auto* directionLayout = new QVBoxLayout(direction);
    RadioButton1 = Named(new QRadioButton(QStringLiteral("PC-Comand"), direction), "RadioButton1");
    RadioButton2 =
        Named(new QRadioButton(QStringLiteral("Device-Comand"), direction), "RadioButton2");
    directionLayout->addWidget(RadioButton1);
    directionLayout->addWidget(RadioButton2);
    auto* kind = new QGroupBox(this);
    auto* kindLayout = new QVBoxLayout(kind);
    RadioButton3 = Named(new QRadioButton(QStringLiteral("Read"), kind), "RadioButton3");
    RadioButton4 = Named(new QRadioButton(QStringLiteral("Write"), kind), "RadioButton4");
    kindLayout->addWidget(RadioButton3);
    kindLayout->addWidget(RadioButton4);
    RadioButton1->setChecked(true);
    RadioButton3->setChecked(true);

    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    for (const TSearchCommandItem& item : kSearchCommandItems)
        ComboBox1->addItem(QLatin1String(item.Name));
    Edit1 = Named(new QLineEdit(QStringLiteral("0"), this), "Edit1");
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Use"), this), "CheckBox1");
    ComboBox2 = Named(new QComboBox(this), "ComboBox2");
    ComboBox2->addItems(SearchFailureTexts());
    CheckBox2 = Named(new QCheckBox(QStringLiteral("Use"), this), "CheckBox2");
    Button1 = Named(new QPushButton(QStringLiteral("Start Search"), this), "Button1");

    auto* grid = new QGridLayout(this);
    grid->addWidget(direction, 0, 0);
    grid->addWidget(kind, 0, 1);
    grid->addWidget(ComboBox1, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(CheckBox1, 1, 2);
    grid->addWidget(ComboBox2, 2, 0, 1, 2);
    grid->addWidget(CheckBox2, 2, 2);
    grid->addWidget(Button1, 3, 0, 1, 3);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    FormCreate();
}

TSearchComand::~TSearchComand() {
    if (SearchComand == this)
        SearchComand = nullptr;
}

void TSearchComand::FormCreate() {
    TraceStep(QStringLiteral("Create CmdSearchForm"));
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
}

void TSearchComand::ComboBox1Change() {
    Edit1->setText(SearchCommandNumberText(ComboBox1->currentIndex()));
}

void TSearchComand::CheckBox1Click() {
    if (CheckBox1->isChecked())
        CheckBox2->setChecked(false);
}

void TSearchComand::CheckBox2Click() {
    if (CheckBox2->isChecked())
        CheckBox1->setChecked(false);
}

void TSearchComand::Button1Click() {
    TSearchChoice choice;
    choice.DeviceCommand = RadioButton2->isChecked();
    choice.Write = RadioButton4->isChecked();
    choice.UseNumber = CheckBox1->isChecked();
    choice.NumberText = Edit1->text();
    choice.UseFailure = CheckBox2->isChecked();
    choice.FailureText = ComboBox2->currentText();
    const std::optional<TLogSearch> key = TLogSearch::FromChoice(choice);
    if (!key) {
        // A number that is no number: the user corrects it.
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    SearchKey = *key;
    accept();
}
