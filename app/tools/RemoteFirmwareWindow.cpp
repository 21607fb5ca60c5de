#include "app/tools/RemoteFirmwareWindow.h"

#include "app/program/Main.h"
#include "app/tools/FirmUpdForm.h"
#include "app/tools/FirmwareImage.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <algorithm>

bool TFirmUpdRemoteWindow::TransferRunning() const {
    return FirmUpdForm && FirmUpdForm->GetFirmwareState() != FirmwareStep::Idle;
}

namespace {
// The shown window, taken over by the client; none when it is not shown.
TFirmUpdForm* ClientsWindow() {
    if (!FirmUpdForm || !FirmUpdForm->isVisible())
        return nullptr;
    FirmUpdForm->SetRemoteMode(true);
    return FirmUpdForm;
}
} // namespace

void TFirmUpdRemoteWindow::StartWrite() {
    if (TFirmUpdForm* window = ClientsWindow())
        window->WriteFWButtonClick();
}

void TFirmUpdRemoteWindow::StartRead() {
    TFirmUpdForm* window = ClientsWindow();
    if (!window)
        return;
    // A read shown before gives way to a new one: the button never opens the view of the last
    // read for nobody to close.
    window->ReadFieldChange();
    window->ReadFWButtonClick();
}

int TFirmUpdRemoteWindow::Progress() const {
    if (!FirmUpdForm)
        return 0;
    // A bar that was never moved holds one below its minimum.
    const QProgressBar* bar = FirmUpdForm->ProgressBar1;
    return std::max(bar->value(), bar->minimum());
}

void TFirmUpdRemoteWindow::SetReadRange(std::int32_t start, std::int32_t length) {
    if (!FirmUpdForm)
        return;
    FirmUpdForm->StartReadAdr->setText(HexLabelText(start));
    FirmUpdForm->ReadLength->setText(HexLabelText(length));
    // As an edit of the fields: a read shown before gives way to a new one.
    FirmUpdForm->ReadFieldChange();
}

bool TFirmUpdRemoteWindow::CanOpenNow() const {
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == FirmUpdForm;
}

bool TFirmUpdRemoteWindow::IsShown() const {
    return FirmUpdForm && FirmUpdForm->isVisible();
}

bool TFirmUpdRemoteWindow::OpenRemote() {
    const QPointer<TFirmUpdForm> window = FirmUpdForm;
    if (!window)
        return false;
    window->SetRemoteMode(true);
    if (window->isVisible()) {
        window->FormActivate();
        return true;
    }
    ShowFirmwareWindowModal(::Main);
    return true;
}

TFirmUpdRemoteWindow& ProgramFirmwareWindow() {
    static TFirmUpdRemoteWindow window;
    return window;
}
