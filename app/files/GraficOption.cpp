#include "app/files/GraficOption.h"

#include "app/files/GraphicBuffers.h"
#include "app/model/LanguageTable.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/Named.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TGraficOption* GraficOption = nullptr;

namespace {

const GraphicCurveOption kDefaultRecord;

} // namespace

std::optional<SampleTimeEntry> ReadSampleTimeEntry(const QString& text) {
    const NumberResult<int32_t> number = ParseInt32(text);
    if (!number.ok())
        return std::nullopt;
    if (number.Value < kMinGraphSampleTime)
        return SampleTimeEntry{kMinGraphSampleTime, true};
    if (number.Value > kMaxGraphSampleTime)
        return SampleTimeEntry{kMaxGraphSampleTime, true};
    return SampleTimeEntry{number.Value, false};
}

TGraficOption::TGraficOption(QWidget* parent, const GraphicBuffers& graphics)
    : QDialog(parent), Graphics(graphics) {
    setObjectName(QStringLiteral("GraficOption"));
    setWindowTitle(QStringLiteral("GraficOption"));
    setModal(true);

    ListBox1 = Named(new QListWidget(this), "ListBox1");
    auto* panel1 = Named(new QWidget(this), "Panel1");
    auto* radios = new QVBoxLayout(panel1);
    for (int k = 0; k < 5; ++k) {
        RadioButtons[k] = new QRadioButton(QStringLiteral("Graphic%1").arg(k + 1), panel1);
        RadioButtons[k]->setObjectName(QStringLiteral("RadioButton%1").arg(k + 1));
        radios->addWidget(RadioButtons[k]);
        connect(RadioButtons[k], &QRadioButton::clicked, this,
                [this, k] { RadioButtonClick(k + 1); });
    }
    RadioButtons[0]->setChecked(true);

    auto* panel2 = Named(new QWidget(this), "Panel2");
    auto* grid = new QGridLayout(panel2);
    NameLabel = Named(new QLabel(QStringLiteral("Graphic1"), panel2), "NameLabel");
    QFont bold = NameLabel->font();
    bold.setBold(true);
    NameLabel->setFont(bold);
    XLabel = Named(new QLabel(QStringLiteral("X :"), panel2), "XLabel");
    Y1Label = Named(new QLabel(QStringLiteral("Y1 :"), panel2), "Y1Label");
    Y2Label = Named(new QLabel(QStringLiteral("Y2 :"), panel2), "Y2Label");
    ScaleFactorLabel =
        Named(new QLabel(QStringLiteral("Scalierung Kurve 2"), panel2), "ScaleFactorLabel");
    EditScaleFactor = Named(new QLineEdit(QStringLiteral("1,0"), panel2), "EditScaleFactor");
    Button1 = Named(new QPushButton(QStringLiteral("Kurve 2"), panel2), "Button1");
    // The two kinds of combination form their own group, apart from the graphic choice.
    auto* kinds = new QWidget(panel2);
    auto* kindLayout = new QHBoxLayout(kinds);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    Addierer = Named(new QRadioButton(QStringLiteral("Addition"), kinds), "Addierer");
    Multiplier = Named(new QRadioButton(QStringLiteral("Multiplikation"), kinds), "Multiplier");
    Multiplier->setChecked(true);
    kindLayout->addWidget(Addierer);
    kindLayout->addWidget(Multiplier);
    grid->addWidget(NameLabel, 0, 0, 1, 2);
    grid->addWidget(XLabel, 1, 0, 1, 2);
    grid->addWidget(Y1Label, 2, 0, 1, 2);
    grid->addWidget(Y2Label, 3, 0, 1, 2);
    grid->addWidget(ScaleFactorLabel, 4, 0);
    grid->addWidget(EditScaleFactor, 4, 1);
    grid->addWidget(kinds, 5, 0, 1, 2);
    grid->addWidget(Button1, 6, 0, 1, 2);

    GroupBox4 = Named(new QGroupBox(QStringLiteral("Graphic-Sample-Time"), this), "GroupBox4");
    auto* sample = new QHBoxLayout(GroupBox4);
    EditGrafSampleTime = Named(new QLineEdit(QStringLiteral("1"), GroupBox4), "EditGrafSampleTime");
    Label1 = Named(new QLabel(QStringLiteral("in 50ms-Steps"), GroupBox4), "Label1");
    sample->addWidget(EditGrafSampleTime);
    sample->addWidget(Label1);

    Button2 = Named(new QPushButton(QStringLiteral("Ende"), this), "Button2");
    Button2->setAutoDefault(false);
    Button1->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(ListBox1, 0, 0, 2, 1);
    layout->addWidget(panel1, 0, 1);
    layout->addWidget(panel2, 0, 2);
    layout->addWidget(GroupBox4, 1, 1, 1, 2);
    layout->addWidget(Button2, 2, 2, Qt::AlignRight);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    FormCreate();
}

const GraphicCurveOption& TGraficOption::Record(int n) const {
    if (n < 1 || n > 5)
        return kDefaultRecord;
    return Records[n - 1];
}

void TGraficOption::ResetCurveOptions() {
    Records.fill(GraphicCurveOption());
}

void TGraficOption::SetCurveOption(int index, bool enabled, int32_t curve2Graphic, float factor,
                                   const QString& name, bool additive) {
    if (index < 0 || index > 4)
        return;
    Records[index] = GraphicCurveOption{enabled, name, curve2Graphic, factor, additive};
}

void TGraficOption::FormCreate() {
    TraceStep(QStringLiteral("Create GraficOptionsForm"));
    ResetCurveOptions();
}

void TGraficOption::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    FormActivate();
}

void TGraficOption::FormActivate() {
    TraceStep(QStringLiteral("Show GraficOptions-Form"));
    EditGrafSampleTime->setText(QString::number(Config.GraphSampleTime));
    for (QRadioButton* button : RadioButtons)
        button->setEnabled(false);
    Button1->setText(LanguageText(kMsgCurveTwoActivate));
    ScaleFactorLabel->setText(LanguageText(kMsgScalefactorCurveTwo));
    ListBox1->clear();
    for (int k = 1; k <= std::min<int32_t>(Graphics.GraphicCount(), 5); ++k) {
        ListBox1->addItem(Graphics.GraphicName(k));
        RadioButtons[k - 1]->setEnabled(true);
    }
    RadioButtonClick(1);
}

int TGraficOption::CheckedGraphic() const {
    for (int k = 0; k < 5; ++k)
        if (RadioButtons[k]->isChecked())
            return k + 1;
    return 0;
}

void TGraficOption::RadioButtonClick(int k) {
    if (k < 1 || k > 5 || !RadioButtons[k - 1]->isChecked())
        return;
    const GraphicCurveOption& record = Records[k - 1];
    NameLabel->setText(QStringLiteral("Graphic%1").arg(k));
    XLabel->setText(LanguageText(kMsgXAxisTime));
    Y1Label->setText(LanguageText(kMsgCurveOne) + Graphics.GraphicName(k));
    Y2Label->setText(LanguageText(kMsgCurveTwo) + record.curve2Name);
    EditScaleFactor->setText(
        QString::number(double(record.scaleFactor), 'g', QLocale::FloatingPointShortest));
    Addierer->setChecked(record.additive);
    Multiplier->setChecked(!record.additive);
}

void TGraficOption::Button1Click() {
    const int row = ListBox1->currentRow();
    if (row < 0 || !ListBox1->currentItem() || !ListBox1->currentItem()->isSelected()) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgSelectCurveTwo), Ok);
        return;
    }
    // The factor is read before anything changes: a refused text leaves the record as it was.
    const QString factorText = EditScaleFactor->text();
    const NumberResult<double> factor = ParseReal(factorText.trimmed());
    if (!factor.ok()) {
        AppDialogs().Message(DialogKind::Error, NotAFloatText(factorText), Ok);
        return;
    }
    const QString name = ListBox1->currentItem()->text();
    Y2Label->setText(LanguageText(kMsgCurveTwo) + name);
    const int k = CheckedGraphic();
    if (k == 0)
        return;
    GraphicCurveOption& record = Records[k - 1];
    record.curve2Enabled = true;
    record.curve2Graphic = row + 1;
    record.scaleFactor = float(factor.Value);
    record.curve2Name = name;
    record.additive = Addierer->isChecked();
}

void TGraficOption::Button2Click() {
    close();
}

bool TGraficOption::FormClose() {
    const QString text = EditGrafSampleTime->text();
    const std::optional<SampleTimeEntry> entry = ReadSampleTimeEntry(text);
    if (!entry) {
        AppDialogs().Message(DialogKind::Error, NotAnIntegerText(text), Ok);
        return false;
    }
    Config.GraphSampleTime = entry->Value;
    if (entry->Clamped) {
        EditGrafSampleTime->setText(QString::number(entry->Value));
        EditGrafSampleTime->repaint();
        AppDialogs().Message(DialogKind::Plain,
                             QStringLiteral("Grafic-Sample-Time is set to %1 !!").arg(entry->Value),
                             Ok, QStringLiteral("Grafic-Sample-Time"));
    }
    IniFile ini(ConfigFileName(Config.ProgramDir, BrandTitle));
    ini.WriteString(QStringLiteral("GrafikSampleTime"), QStringLiteral("SampleTime"),
                    EditGrafSampleTime->text());
    ini.UpdateFile();
    return true;
}

void TGraficOption::done(int result) {
    if (!FormClose())
        return;
    QDialog::done(result);
}
