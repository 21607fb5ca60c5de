// The main window's side of the service views: the barcode label of the identification code and
// the diagnostic memory, both modal.
#include "app/program/Main.h"
#include "app/tools/BarCodeForm.h"
#include "app/tools/DiagMemoForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

void TMain::ZQICButtonClick() {
    if (!BarCodeForm)
        BarCodeForm = new TBarCodeForm(this);
    {
        // The code text is set; the window draws it when it is shown.
        const QSignalBlocker quiet(BarCodeForm->ZQICVal);
        BarCodeForm->ZQICVal->setText(ZQICValue->text());
    }
    BarCodeForm->exec();
}

void TMain::FehlerSpeicher1Click() {
    if (!DiagMemoForm)
        DiagMemoForm = new TDiagMemoForm(this);
    DiagMemoForm->exec();
}
