// The main window's side of the firmware window: its toolbar button and the modal showing.
#include "app/program/Main.h"
#include "app/program/Trace.h"
#include "app/tools/FirmUpdForm.h"

#include <QBoxLayout>
#include <QToolButton>

void TMain::CreateFirmwareButton() {
    if (FirmwareButton)
        return;
    FirmwareButton = new QToolButton(ToolPanel);
    FirmwareButton->setObjectName(QStringLiteral("FirmwareButton"));
    // The window's caption names the button until the type file gives it its picture.
    FirmwareButton->setText(QStringLiteral("Firmware-Update"));
    FirmwareButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FirmwareButton->hide();
    FirmwareButton->setEnabled(false);
    ToolRow->insertWidget(ToolRow->indexOf(WriteAllButton) + 1, FirmwareButton);
    connect(FirmwareButton, &QToolButton::clicked, this, [this] { FirmwareButtonClick(); });
}

void TMain::FirmwareButtonClick() {
    TraceStep(QStringLiteral("Press FW-Update-Button"));
    ShowFirmwareWindowModal(this);
}

void TMain::FirmwareLinkGone() {
    // The online timer stopped with the link, so it never reports the end of a transfer that ran
    // on it: the window is told here.
    if (FirmUpdForm)
        FirmUpdForm->LinkGone();
}
