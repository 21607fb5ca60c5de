// The main window's side of going online and offline and of the online timer. The rules live in
// OnlineState; these members read the controls, call the machine and show what it decided.
#include "app/dialogs/Global.h"
#include "app/files/GraphMode.h"
#include "app/model/CamList.h"
#include "app/model/ImageList.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/TypeFileReader.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/online/ReadWriteAll.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/Named.h"
#include "app/program/OsInfo.h"
#include "app/program/ProgramVersion.h"
#include "app/program/StartSwitches.h"
#include "app/program/StartUp.h"
#include "app/program/StatusPanels.h"
#include "app/program/Trace.h"
#include "app/tools/FirmUpdForm.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

constexpr int kMsgCommunicationStarted = 6;
constexpr int kMsgNotEstablished = 7;
constexpr int kMsgCommunicationStopped = 8;
constexpr int kMsgHidNotReady = 202;
constexpr int kMsgReadAllHint = 72;
constexpr int kMsgWriteAllHint = 73;

constexpr int kTimer1IntervalMs = 50;
// The online button's pictures in the image list.
constexpr int kImageOffline = 16;
constexpr int kImageOnline = 17;
// The USB-HID adapter's vendor id; its product id is kept in the settings dialog.
constexpr int32_t kHidVendorId = 0x0403;
constexpr uint8_t kParameterStateChanged = 3;
constexpr uint8_t kCodeUsbHid = 11;
// The one message the device-link library gives itself (its I2C board failed).
constexpr const char* kLibraryOpenFailure = "CgosLibInitialize() failed!";

void ShowOnlineButton(QToolButton* button, bool online) {
    const QSignalBlocker blocker(button);
    button->setChecked(online);
    const QIcon icon = ImageListIcon(online ? kImageOnline : kImageOffline);
    if (!icon.isNull())
        button->setIcon(icon);
}

} // namespace

// The window's own answers to the hooks; an operation it does not answer does nothing. Hooks set
// with `TMain::SetOnlineHooks` take their place.
class TWindowHooks : public TOnlineHooks {
public:
    explicit TWindowHooks(TMain& window) : Window(window) {}
    TMain& Window;

    // Help, manuals and outside programs (MainHelp.cpp).
    void StartProgramTool() override { Window.StartProgramTool(); }

    // Parameter files (app/files).
    void LoadLastParameterFile() override { Window.LoadParameterFile(false, false, false); }
    void LoadGraphicFile(const QString& path) override {
        StartGrfFile = path;
        Window.LoadParameterFile(true, true, false);
    }
    void LoadRecentFile(const QString& path) override {
        StartPrmFile = path;
        Window.LoadRecentFile();
    }
    void StartAutoProgTimer() override { Window.StartAutoProgTimer(); }
    bool ProjectTextChanged() const override { return Window.ProjectTextChanged; }

    QList<uint16_t> UsedCamIndexes() const override { return ::UsedCamIndexes(); }

    // The PC's tone without blocking the window; the platform has no tone of a given pitch.
    void Beep(int frequencyHz, int durationMs) override {
        (void)frequencyHz;
        (void)durationMs;
        QApplication::beep();
    }
    bool CheckUsbAdapterPort() override { return CheckUsbAdapterPortForOnline(); }
    void ShowSettingsDialog() override { ::ShowSettingsDialog(); }
    // The single-value display and the joystick view.
    bool ValueDisplayOpen() const override { return Window.ValueDisplayActive(false, false); }
    bool IsValueDisplayRow(const TPrmCombo& row) const override {
        return Window.IsValueDisplayRow(row);
    }
    void UpdateValueDisplay(const QString& value, const TPrmItem& item) override {
        Window.ValueDisplayTick(value, &item);
    }
    void EndValueDisplay() override { Window.EndValueDisplay(); }
    void SetCamPageButtons(bool save, bool restore) override {
        Window.SetCamPageButtons(save, restore);
    }
    bool JoystickParametersComplete() const override { return Window.JoystickParametersComplete(); }
    void SetJoystickHasY(bool hasY) override { Window.SetJoystickHasY(hasY); }
    void DrawJoystickMarker(int32_t x, int32_t y) override { Window.DrawJoystickMarker(x, y); }

    // The window's recording, while graph mode is there to show it; without it there is none.
    GraphicBuffers* Recording() const { return Window.GraphMode ? &Window.Graphics : nullptr; }
    bool HasGraphics() const override { return Recording() && Recording()->HasGraphics(); }
    int64_t GraphicSampleCount() const override {
        return Recording() ? Recording()->GraphicSampleCount() : 0;
    }
    void StoreGraphicSample(int32_t value, uint16_t prmNo) override {
        if (GraphicBuffers* recording = Recording())
            recording->StoreGraphicSample(value, prmNo);
    }
    // The online timer completes a sample after every `GraphSampleTime` ticks of 50 ms.
    void NextGraphicSample() override {
        if (GraphicBuffers* recording = Recording())
            recording->NextGraphicSample(Config.GraphSampleTime);
    }
    void ResetGraphicSamples() override {
        if (GraphicBuffers* recording = Recording())
            recording->ResetGraphicSamples();
    }
    bool GraphBufferFullShown() const override { return Window.Graphics.GraphBufferFullShown(); }
    void SetGraphBufferFullShown() override { Window.Graphics.SetGraphBufferFullShown(); }
    void LiveChartStep() override {
        if (Window.GraphMode)
            Window.GraphMode->LiveChartStep();
    }

    // Log file and log view; hash files and log-in (app/files).
    void WriteLogFile() override { Window.WriteLogFile(); }
    bool HashLogIn() override { return Window.HashLogIn(); }

    void StartRemote(bool overInternet) override { Window.StartRemote(overInternet); }
    void CloseRemoteServer() override { Window.CloseRemoteServer(); }

    // The firmware window.
    int32_t FirmwareState() const override {
        return FirmUpdForm ? FirmUpdForm->GetFirmwareState() : 0;
    }
    void SetFirmwareState(int32_t state) override {
        if (FirmUpdForm)
            FirmUpdForm->SetFirmwareState(static_cast<uint8_t>(state));
    }
    bool FirmwareWindowActive() const override { return FirmUpdForm && FirmUpdForm->isVisible(); }
    bool FirmwareWindowOpenedByRemote() const override {
        return FirmUpdForm && FirmUpdForm->IsRemoteMode();
    }
    void FirmwareWindowLinkFailure() override {
        if (FirmUpdForm)
            FirmUpdForm->LinkFailure();
    }
    void FirmwareWriteDone() override {
        if (FirmUpdForm)
            FirmUpdForm->WriteDone();
    }
    void FirmwareReadDone() override {
        if (FirmUpdForm)
            FirmUpdForm->HideTransferDisplay();
    }
    void SetFirmwareProgress(int32_t position) override {
        if (FirmUpdForm)
            FirmUpdForm->SetProgress(position);
    }
    void StartVerifyRead() override {
        if (FirmUpdForm)
            FirmUpdForm->StartVerifyRead();
    }
    void VerifyReadDone() override {
        if (FirmUpdForm)
            FirmUpdForm->VerifyReadDone();
    }
    void StartFirmwareWrite() override {
        if (FirmUpdForm)
            FirmUpdForm->StartFirmwareWrite();
    }
    void ShowDeviceBlockThenSecurityCopyRead() override {
        if (FirmUpdForm)
            FirmUpdForm->ShowDeviceBlockThenSecurityCopyRead();
    }
    void BlockReadDone() override {
        if (FirmUpdForm)
            FirmUpdForm->BlockReadDone();
    }
    void DeviceBlockDone() override {
        if (FirmUpdForm)
            FirmUpdForm->DeviceBlockDone();
    }
    int32_t SerialNumberToWrite() const override {
        return FirmUpdForm ? FirmUpdForm->SerialNumberToWrite() : 0;
    }
    void ArticleSerialWriteDone() override {
        if (FirmUpdForm)
            FirmUpdForm->ArticleSerialWriteDone();
    }
    void ZqicWriteDone() override {
        if (FirmUpdForm)
            FirmUpdForm->ZqicWriteDone();
    }
};

// The machine and what it asks of the window, owned by the window as a child object.
class TMainOnline : public QObject, public TOnlineWindow {
public:
    explicit TMainOnline(TMain& window)
        : QObject(&window), Window(window), OwnHooks(window),
          Machine(DeviceLinkApi(),
                  TOnlineFlags{window.Timer1Busy, window.CycleReached, window.TypeFileLoaded,
                               window.TakeDeviceValues, window.ConfirmDifferences,
                               window.HashDevice, window.HashProgrammingAllowed,
                               window.ReadAllRequest, window.WriteAllRequest,
                               window.CamWriteRequest, window.PendingCamWrite, window.SessionMode},
                  *this) {
        Machine.SetHooks(&OwnHooks);
    }

    TMain& Window;
    // The status bar's drawing, which `TMain::StatusDrawing` points at; it outlives the machine.
    std::unique_ptr<TStatusPanels> PanelDrawing;
    TWindowHooks OwnHooks;
    TOnlineMachine Machine;

    // TOnlineWindow
    void SetStatusText(int panel, const QString& text) override {
        if (panel == 0 && Window.StatusPanels[0])
            Window.StatusPanels[0]->setText(text);
    }
    void ShowOnlineState(uint8_t state) override { Window.ShowOnlineState(state); }
    void ShowOnlineClock() override { Window.ShowOnlineClock(); }
    void GoOffline() override { Window.GoOffline(); }
    void ClearDeviceLabels() override { Window.ClearDeviceLabels(); }
    void ShowFirmware(const QString& text) override { Window.FirmwareLabel->setText(text); }
    void ShowFirmwareDate(const QString& text) override { Window.FirmwareDateLabel->setText(text); }
    void ShowBaudrate(const QString& text) override { Window.Label4->setText(text); }
    QString DeviceLabelText() const override { return Window.DeviceLabel->text(); }
    void SetDeviceLabel(const QString& text) override { Window.DeviceLabel->setText(text); }
    void ShowArticleNumber(const QString& text) override { Window.ShowArticleNumber(text); }
    void ShowSerialNumber(const QString& text) override {
        Window.NoteDeviceSerialNo(text);
        Window.ShowSerialNumber(text);
    }
    QString ArticleText() const override { return Window.ArtLabel->text(); }
    QString SerialText() const override { return Window.SerLabel->text(); }
    void ShowZQIC(const QString& deviceText) override {
        Window.ZQICText = Window.CheckZQICText(deviceText);
        Window.ZQICValue->setText(Window.ZQICText);
    }
    QString ZQICShown() const override { return Window.ZQICValue->text(); }
    void ShowZQICControls() override {
        Window.ZQICButton->setVisible(true);
        Window.ZQICValue->setVisible(true);
    }
    void StopLoadingLastFile() override {
        Config.LoadLastFile = false;
        if (Global && Global->AutoLoadCheckBox)
            Global->AutoLoadCheckBox->setChecked(false);
    }
    void DisableDeviceChoice() override {
        if (Window.ComboBox1)
            Window.ComboBox1->setEnabled(false);
    }
    // The device chosen is the one loaded, whatever the box's edit field holds; with none
    // loaded, the one the box names.
    QString DeviceChoiceText() const override {
        const QString loaded = Window.LoadedDeviceName();
        return !loaded.isEmpty() || !Window.ComboBox1 ? loaded : Window.ComboBox1->currentText();
    }
    void SetDeviceChoiceText(const QString& text) override {
        if (!Window.ComboBox1)
            return;
        const QSignalBlocker blocker(Window.ComboBox1);
        Window.ComboBox1->setCurrentText(text);
    }
    void SetDeviceChoiceIndex(int index) override {
        if (!Window.ComboBox1 || index >= Window.ComboBox1->count())
            return;
        const QSignalBlocker blocker(Window.ComboBox1);
        Window.ComboBox1->setCurrentIndex(index);
    }
    bool LoadTypeFile(const QString& deviceName) override {
        return Window.LoadTypeFile(deviceName);
    }
    void ShowDevicePictureIfPresent() override {
        if (QLabel* picture = Window.Image1; picture && picture->property("Tag") == 1)
            picture->show();
    }
    void EnableFirmwareButtonIfVisible() override {
        if (QToolButton* button = Window.FirmwareButton; button && !button->isHidden())
            button->setEnabled(true);
    }
    void RefreshRow(TPrmCombo& row) override { ::RefreshRow(row, true, false); }
    QString RowValueText(const TPrmCombo& row) const override {
        return row.ValueBox ? row.ValueBox->currentText() : QString();
    }

    // The window's show, activation and close events reach the form handlers.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &Window)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::Show:
            if (!Shown) {
                Shown = true;
                Window.FormShow();
            }
            break;
        case QEvent::ActivationChange:
            if (Window.isActiveWindow())
                Window.FormActivate();
            break;
        case QEvent::Close:
            if (!Window.FormClose()) {
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
    bool Shown = false;

    bool ControlsCreated = false;
};

namespace {

// Builds the controls of going online once; every operation of this file may come first.
TMainOnline& OnlineOf(TMain& window);

} // namespace

TOnlineMachine& TMain::OnlineMachine() {
    return OnlineOf(*this).Machine;
}

void TMain::SetOnlineHooks(TOnlineHooks* hooks) {
    OnlineMachine().SetHooks(hooks ? hooks : &Online->OwnHooks);
}

void TMain::SetReadWriteAllOps(TReadWriteAllOps* ops) {
    OnlineMachine().SetReadWriteAll(ops);
}

namespace {

TMainOnline& OnlineOf(TMain& window) {
    if (!window.Online || !window.Online->ControlsCreated)
        window.CreateOnlineControls();
    return *window.Online;
}

} // namespace

void TMain::CreateOnlineControls() {
    if (!Online)
        Online = new TMainOnline(*this);
    if (!Online->ControlsCreated) {
        Online->ControlsCreated = true;
        installEventFilter(Online);
        // Menu items and buttons of going online; the file and print controls are made beside
        // their handlers.
        if (Datei1) {
            Empfangen1 = Named(Datei1->addAction(QStringLiteral("Empfangen")), "Empfangen1");
            Senden1 = Named(Datei1->addAction(QStringLiteral("Senden")), "Senden1");
            Datei1->addSeparator();
            Beenden1 = Named(Datei1->addAction(QStringLiteral("Beenden")), "Beenden1");
        }
        Geraet1 = Named(menuBar()->addMenu(QStringLiteral("&Gerät")), "Geraet1");
        Online1 = Named(Geraet1->addAction(QStringLiteral("Online")), "Online1");
        Online1->setCheckable(true);
        DeviceReset1 = Named(Geraet1->addAction(QStringLiteral("Geräte-Reset")), "DeviceReset1");
        FehlerSpeicher1 =
            Named(Geraet1->addAction(QStringLiteral("Fehlerspeicher")), "FehlerSpeicher1");
        Werkseinstellung1 =
            Named(Geraet1->addAction(QStringLiteral("Werkseinstellung")), "Werkseinstellung1");
        // The settings dialog's own caption, the same in every language.
        if (Extra1)
            Global1 = Named(Extra1->addAction(QStringLiteral("Global")), "Global1");

        OnlineButton = Named(new QToolButton(ToolPanel), "OnlineButton");
        OnlineButton->setText(QStringLiteral("Online"));
        OnlineButton->setCheckable(true);
        // Caption and hint of the read and write buttons are the message table's
        // (ApplyLanguageTexts).
        ReadAllButton = Named(new QToolButton(ToolPanel), "ReadAllButton");
        ReadAllButton->setText(LanguageText(kMsgReadAllHint));
        WriteAllButton = Named(new QToolButton(ToolPanel), "WriteAllButton");
        WriteAllButton->setText(LanguageText(kMsgWriteAllHint));
        ToolRow->insertWidget(0, WriteAllButton);
        ToolRow->insertWidget(0, ReadAllButton);
        ToolRow->insertWidget(0, OnlineButton);
        CreateFirmwareButton();

        Timer1 = Named(new QTimer(this), "Timer1");
        Timer1->setInterval(kTimer1IntervalMs);
        connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
        // The user's own command: a pass the remote client started no longer stands for him.
        const auto onlineByTheUser = [this] {
            SetRemotePass(false);
            OnlineButtonClick();
        };
        connect(OnlineButton, &QToolButton::clicked, this, onlineByTheUser);
        connect(Online1, &QAction::triggered, this, onlineByTheUser);
        connect(DeviceReset1, &QAction::triggered, this, [this] { DeviceReset1Click(); });
        connect(FehlerSpeicher1, &QAction::triggered, this, [this] { FehlerSpeicher1Click(); });
        if (Beenden1)
            connect(Beenden1, &QAction::triggered, this, [this] { Beenden1Click(); });
        if (Global1)
            connect(Global1, &QAction::triggered, this, [this] { Global1Click(); });

        Online->PanelDrawing = std::make_unique<TStatusPanels>(StatusPanels[1], StatusPanels[2]);
        StatusDrawing = Online->PanelDrawing.get();
        const bool bound = DllLoaded;
        OnlineButton->setEnabled(bound);
        Online1->setEnabled(bound);
        for (QWidget* widget :
             {static_cast<QWidget*>(ReadAllButton), static_cast<QWidget*>(WriteAllButton)})
            widget->setEnabled(false);
        for (QAction* action : {DeviceReset1, FehlerSpeicher1, Werkseinstellung1})
            action->setEnabled(false);
        for (QAction* action : {Empfangen1, Senden1})
            if (action)
                action->setEnabled(false);
        // The parameter options dialog.
        if (Extra1) {
            Optionen1 = Named(Extra1->addAction(QStringLiteral("&Optionen")), "Optionen1");
            connect(Optionen1, &QAction::triggered, this, [this] { Optionen1Click(); });
        }
    }
    // The read-all and write-all passes and their commands.
    InstallReadWriteAll();
}

bool TMain::FindHidDevice() {
    // The product id the settings dialog saved (its port field).
    const QString& text = Config.PortName;
    bool ok = false;
    const int32_t product = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                ? text.mid(2).toInt(&ok, 16)
                                : text.toInt(&ok, 10);
    if (ok && DeviceLinkApi().DLLFindTheHID(product, kHidVendorId))
        return true;
    AppDialogs().Message(DialogKind::Error, LanguageText(kMsgHidNotReady), Ok);
    return false;
}

namespace {

// The user's way out of online mode (the button, the device reset): the edits are dropped, the
// parameter state cleared, the live chart hidden, then the link closed.
void LeaveOnline(TMain& window) {
    if (PrmComboList) {
        for (TPrmCombo* row : *PrmComboList) {
            if (row->Item)
                row->Item->Changed = 0;
            RefreshRow(*row, true, false);
        }
    }
    if (window.TypeFileView)
        window.TypeFileView->RefreshRowsAfterLoad();
    window.ShowParameterState(0);
    if (QWidget* chart = window.GraphMode ? window.GraphMode->Chart1 : nullptr;
        chart && chart->isVisible())
        chart->hide();
    window.OnlineMachine().Hooks().EndValueDisplay();
    window.GoOffline();
}

} // namespace

void TMain::OnlineButtonClick() {
    TOnlineMachine& machine = OnlineMachine();
    // A refused change leaves the button and the menu item's check mark as the link is.
    const auto showLink = [this] {
        const QSignalBlocker blocker(OnlineButton);
        OnlineButton->setChecked(OnlineActive);
        Online1->setChecked(OnlineActive);
    };
    const auto release = showLink;
    // 1.
    machine.GraphTickCount = 0;
    CamWriteRequest = 0;
    ConfirmDifferences = true;
    // 2.
    if (!machine.Hooks().CheckUsbAdapterPort()) {
        release();
        return;
    }
    // 3.
    if (OnlineActive) {
        TraceStep(QStringLiteral("Press Button OFFLINE"));
        if (ParameterState == kParameterStateChanged && !AskContinueWithChanges()) {
            showLink();
            return;
        }
        LeaveOnline(*this);
        return;
    }
    if (!DllLoaded) {
        release();
        return;
    }
    // 4.
    TraceStep(QStringLiteral("Press Button ONLINE"));
    if (ParameterState == kParameterStateChanged) {
        if (!AskContinueWithChanges()) {
            release();
            TraceStep(QStringLiteral("Acknoledge ParaChange Stop"));
            return;
        }
        TraceStep(QStringLiteral("Acknoledge ParaChange Continue"));
    }
    // 5.
    if (Config.LinkOption == QLatin1String("USB-HID") && !FindHidDevice()) {
        release();
        return;
    }
    // 6.
    SetEnabled({OpenFileButton, SaveFileButton, PrintButton, ZQICButton, Graphic1, Optionen1,
                Global1, LogFile1, LogFile2, DeviceListAct1, Oeffnen1, Speichern1, Drucken1,
                Betriebsanleitung1, Steckerbelegung1, DeviceReset1, Werkseinstellung1,
                FehlerSpeicher1},
               false);
    if (RecentFiles)
        RecentFiles->menuAction()->setEnabled(false);
    ShowOnlineState(0);
    // 7.
    const uint8_t code =
        InterfaceCodeFor(Config.LinkOption, Config.PortAutoSearch, Config.UseDelayedTelegrams);
    // 8.
    if (AskDeviceNumber) {
        for (;;) {
            const auto answer = AppDialogs().InputText(QStringLiteral("New DeviceNo (1 .. 9)"),
                                                       QStringLiteral("DeviceNo : "),
                                                       QString::number(DeviceNumber));
            if (!answer)
                break;
            if (const auto number = ParseDeviceNumber(*answer)) {
                DeviceNumber = *number;
                break;
            }
        }
    }
    // 9.
    const TDeviceLinkApi& api = DeviceLinkApi();
    api.DLLSetZQICEnableState(TypeFileSettings.ReadZQICEnabled);
    api.DLLSetBuildNumberEnableState(TypeFileSettings.ReadBuildNumberEnabled);
    machine.BuildNumberAskedAtOpen = TypeFileSettings.ReadBuildNumberEnabled;
    // 10.
    const int32_t fourth = code == kCodeUsbHid ? Config.UsbHidCycleMs : Config.CmdDelayUs;
    const bool ok = api.DLLOpenComm(Config.PortName.toLocal8Bit().constData(), code,
                                    Config.CharDelayUs, fourth, OsClass, DeviceNumber);
    machine.Hooks().ResetGraphicSamples();
    if (SessionMode != Session::NeverOnline)
        SessionMode = Session::GoingOnline;
    // 11.
    if (!ok) {
        // The library has no window of its own: its report of a board that cannot be opened
        // stands in the new link's telegram log and is shown first, as the library's own box.
        for (int32_t line = 0;; ++line) {
            const char* text = api.DLLReadLogFileLine(line);
            if (!text || !*text)
                break;
            if (std::strcmp(text, kLibraryOpenFailure) == 0) {
                AppDialogs().Message(DialogKind::Error, QString::fromLatin1(text), Ok);
                break;
            }
        }
        GoOffline();
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgNotEstablished), Ok);
        return;
    }
    machine.ClearWriteRequests();
    DeviceFromFile = false;
    OnlineActive = true;
    Online1->setChecked(true);
    if (StatusPanels[0])
        StatusPanels[0]->setText(LanguageText(kMsgCommunicationStarted));
    SetEnabled({ReadAllButton, WriteAllButton, DeviceReset1, FehlerSpeicher1, Werkseinstellung1,
                Empfangen1, Senden1},
               true);
    machine.Hooks().SetCamPageButtons(true, false);
    ShowOnlineButton(OnlineButton, true);
    ReadAllRequest = true;
    machine.Hooks().EndValueDisplay();
    ShowFirstPage();
    Timer1->start();
    TraceStep(QStringLiteral("DeviceID-Check Enabled"));
}

void TMain::GoOffline() {
    TOnlineMachine& machine = OnlineMachine();
    // 1. The log is fetched from the library before the link is closed, so that it holds the
    // telegrams of the whole online period.
    if (LogFile1 && LogFile1->isChecked())
        machine.Hooks().WriteLogFile();
    // 2. Always, also when a type file without cyclic parameters disabled the online functions
    // while the link was open; only a library that is not bound has nothing to close.
    if (DeviceLinkApi().IsBound())
        DeviceLinkApi().DLLCloseComm();
    // 3.
    // The passes that set the hourglass put the cursor back themselves.
    Timer1->stop();
    OnlineActive = false;
    ShowOnlineState(0);
    if (SessionMode != Session::NeverOnline)
        SessionMode = Session::Stopped;
    Online1->setChecked(false);
    ReadAllRequest = false;
    machine.ClearWriteRequests();
    // 4.
    SetEnabled({OpenFileButton, SaveFileButton, Optionen1, Global1, LogFile1, LogFile2,
                DeviceListAct1, Oeffnen1, Speichern1},
               true);
    SetEnabled({PrintButton, Drucken1}, PrinterAvailable);
    if (RecentFiles)
        RecentFiles->menuAction()->setEnabled(true);
    SetEnabled({DeviceReset1, FehlerSpeicher1, Werkseinstellung1}, false);
    // 5.
    ZQICButton->setEnabled(ZQICValue->text() != QLatin1String("---"));
    SetEnabled({Betriebsanleitung1}, !TypeFileSettings.DeviceManualFile.isEmpty());
    SetEnabled({Steckerbelegung1}, !TypeFileSettings.PinAssignmentFile.isEmpty());
    // 6.
    // The read-all and write-all buttons are disabled before the cam page saves their state.
    SetEnabled({ReadAllButton, WriteAllButton}, false);
    machine.Hooks().SetCamPageButtons(true, false);
    machine.Hooks().SetCamPageButtons(false, false);
    SetEnabled({Empfangen1, Senden1}, false);
    if (ComboBox1)
        ComboBox1->setEnabled(true);
    ShowOnlineButton(OnlineButton, false);
    // Online functions disabled while the link was open take effect now that it is closed.
    OnlineButton->setEnabled(DllLoaded);
    Online1->setEnabled(DllLoaded);
    // 7.
    if (StatusPanels[0])
        StatusPanels[0]->setText(LanguageText(kMsgCommunicationStopped));
    // 8.
    if (FirmwareButton && !FirmwareButton->isHidden())
        FirmwareButton->setEnabled(false);
    if (Graphic1 && Graphic1->isVisible())
        Graphic1->setEnabled(true);
    FirmwareLinkGone();
}

void TMain::DeviceReset1Click() {
    if (!OnlineActive)
        return;
    // The question comes before the reset: once sent, the library keeps resetting the device
    // until the link is closed, so the program always goes offline after it.
    if (ParameterState == kParameterStateChanged && !AskContinueWithChanges())
        return;
    DeviceLinkApi().DLLDeviceResetActivate();
    BusyWait(0.5);
    TraceStep(QStringLiteral("Press Button OFFLINE"));
    LeaveOnline(*this);
}

void TMain::Timer1Timer() {
    // The machine guards itself against re-entry. It runs whether or not a type file has
    // disabled the online functions since the link was opened: the open link is served until it
    // is closed. Without a bound library there is no link to serve.
    if (!DeviceLinkApi().IsBound()) {
        if (OnlineActive)
            GoOffline();
        return;
    }
    OnlineMachine().Tick();
}

void TMain::ShowOnlineState(uint8_t state) {
    OnlineOf(*this);
    StatusDrawing->ShowOnlineState(state);
}

void TMain::ShowParameterState(uint8_t state) {
    OnlineOf(*this);
    ParameterState = StatusDrawing->ShowParameterState(state, ParameterState);
}

void TMain::ShowStatusProgress(int32_t steps, bool clear) {
    OnlineOf(*this);
    StatusDrawing->ShowStatusProgress(steps, clear);
}

void TMain::ShowOnlineClock() {
    OnlineOf(*this);
    TOnlineMachine& machine = OnlineMachine();
    const int64_t elapsed = machine.OnlineStartTime.msecsTo(machine.LastClockTime);
    const QString text = OnlineClockText(elapsed, machine.OnlineSeconds);
    StatusDrawing->ShowOnlineClock(text);
    // In the background the window's title carries the clock, as the task bar shows it; the next
    // activation puts the caption back.
    if (!isActiveWindow())
        setWindowTitle(BrandTitle + QStringLiteral("   ") + text);
    StatusDrawing->ShowOnlineState(kRedrawLastState);
}

void TMain::StatusLinesUpdate() {
    ShowParameterState(kRedrawLastState);
    ShowOnlineState(kRedrawLastState);
    ShowParameterState(kRedrawLastState);
}
