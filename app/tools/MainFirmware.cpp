// The main window's side of the firmware window: its toolbar button and the modal showing.
#include "app/program/Main.h"
#include "app/program/Trace.h"
#include "app/tools/FirmUpdForm.h"

#include <QBoxLayout>
#include <QToolBar>
#include <QToolButton>

void TMain::CreateFirmwareButton(QWidget* owner) {
    if (FirmwareButton)
        return;
    FirmwareButton = new QToolButton(owner);
    FirmwareButton->setObjectName(QStringLiteral("FirmwareButton"));
    // The window's caption names the button until the type file gives it its picture.
    FirmwareButton->setText(QStringLiteral("Firmware-Update"));
    FirmwareButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FirmwareButton->hide();
    FirmwareButton->setEnabled(false);
    if (auto* layout = qobject_cast<QBoxLayout*>(owner ? owner->layout() : nullptr))
        layout->insertWidget(layout->indexOf(WriteAllButton) + 1, FirmwareButton);
    else if (ToolBar1)
        ToolBar1->addWidget(FirmwareButton);
    connect(FirmwareButton, &QToolButton::clicked, this, [this] { FirmwareButtonClick(); });
}

void TMain::FirmwareButtonClick() {
    TraceStep(QStringLiteral("Press FW-Update-Button"));
    ShowFirmwareWindowModal(this);
}
