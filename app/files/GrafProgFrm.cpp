#include "app/files/GrafProgFrm.h"

#include "app/program/Trace.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TGrafProgFrm* GrafProgFrm = nullptr;

TGrafProgFrm::TGrafProgFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("GrafProgFrm"));
    setWindowTitle(QStringLiteral("Graphic-File"));
    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setMinimumWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    FormCreate();
}

void TGrafProgFrm::FormCreate() {
    TraceStep(QStringLiteral("Create GrafProgressForm"));
}

void TGrafProgFrm::FormActivate() {
    TraceStep(QStringLiteral("Show GrafProgress-Form"));
}

void TGrafProgFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    FormActivate();
}

void TGrafProgFrm::Begin(const QString& caption, const QString& label, int32_t maximum) {
    setWindowTitle(caption);
    Label1->setText(label);
    ProgressBar1->setRange(0, std::max<int32_t>(maximum, 1));
    ProgressBar1->setValue(0);
    ShownPercent = 0;
    show();
    repaint();
}

void TGrafProgFrm::Step(int32_t position) {
    ProgressBar1->setValue(std::clamp(position, ProgressBar1->minimum(), ProgressBar1->maximum()));
    const int percent = int(int64_t(ProgressBar1->value()) * 100 / ProgressBar1->maximum());
    if (percent != ShownPercent && isVisible()) {
        ShownPercent = percent;
        ProgressBar1->repaint();
    }
}

void TGrafProgFrm::End() {
    hide();
}
