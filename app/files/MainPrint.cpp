// The main window's side of printing: the print button and menu item, and the choice between the
// parameter print and the graph print.
#include "app/files/ChartReport.h"
#include "app/files/GrafProgFrm.h"
#include "app/files/ParameterReport.h"
#include "app/files/PrintTable.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/program/Main.h"
#include "app/program/StartUp.h"
#include "app/program/Trace.h"
#include "app/tools/BarCodeForm.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kMsgNoParameters = 18;
constexpr int kMsgPrintHint = 71;
constexpr int kMsgPrintCaption = 80;

// The report forms live as long as the window.
class TReportForms : public QObject {
public:
    explicit TReportForms(TMain& window) : QObject(&window), Chart(window), Parameters(window) {}
    TQuickReport1 Chart;
    TQuickReport2 Parameters;
};

} // namespace

void TMain::CreatePrintControls() {
    if (PrintButton)
        return;
    PrintButton = new QToolButton(ToolPanel);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    PrintButton->setText(LanguageText(kMsgPrintCaption).remove(QLatin1Char('&')));
    PrintButton->setToolTip(LanguageText(kMsgPrintHint));
    ToolRow->insertWidget(SaveFileButton ? ToolRow->indexOf(SaveFileButton) + 1 : 0, PrintButton);
    if (Datei1) {
        Drucken1 = new QAction(LanguageText(kMsgPrintCaption), Datei1);
        Drucken1->setObjectName(QStringLiteral("Drucken1"));
        const QList<QAction*> items = Datei1->actions();
        const qsizetype save = Speichern1 ? items.indexOf(Speichern1) : -1;
        Datei1->insertAction(save >= 0 && save + 1 < items.size() ? items[save + 1] : nullptr,
                             Drucken1);
        connect(Drucken1, &QAction::triggered, this, [this] { Drucken1Click(); });
        Drucken1->setEnabled(PrinterAvailable);
    }
    connect(PrintButton, &QToolButton::clicked, this, [this] { PrintButtonClick(); });
    PrintButton->setEnabled(PrinterAvailable);
}

void TMain::CreateReportForms() {
    CreatePrintControls();
    if (!QuickReport2) {
        auto* forms = new TReportForms(*this);
        QuickReport1 = &forms->Chart;
        QuickReport2 = &forms->Parameters;
        QuickReport2->BarcodePicture = BarcodePictureForPrint;
        // Printing shows its pages in the progress form of long transfers.
        SetReportProgress([]() -> GraphicFileProgress* { return GrafProgFrm; });
    }
    PrintButton->setEnabled(!OnlineActive);
    if (Drucken1)
        Drucken1->setEnabled(!OnlineActive);
}

void TMain::PrintButtonClick() {
    TraceStep(QStringLiteral("Press Print-Button"));
    // The barcode picture is drawn from the code text when the parameter print asks for it.
    if (Drucken1)
        Drucken1->trigger();
    else
        Drucken1Click();
}

void TMain::Drucken1Click() {
    if (!PrmList || PrmList->IsEmpty()) {
        AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgNoParameters), Ok);
        return;
    }
    if (!QuickReport2)
        return;
    if (PageControl1 && !PageControl1->isHidden())
        QuickReport2->BuildParameterPrint(false);
    else
        QuickReport1->PrintChart();
}

QString TMain::ReplaceDots(const QString& name) {
    return ::ReplaceDots(name);
}
