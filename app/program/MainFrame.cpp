// The main window's frame: its create, show, activation and close handlers, the program's end,
// the settings dialog from the menu, and the texts of the chosen language on every activation.
#include "app/dialogs/Global.h"
#include "app/model/LanguageTable.h"
#include "app/model/TypeFileReader.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/MainLibraryHost.h"
#include "app/online/OnlineState.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/ControlTexts.h"
#include "app/program/LoadDLL.h"
#include "app/program/Main.h"
#include "app/program/NamedControl.h"
#include "app/program/ProgramVersion.h"
#include "app/program/StartSwitches.h"
#include "app/program/StartUp.h"
#include "app/program/StatusPanels.h"
#include "app/program/Trace.h"
#include "app/tools/BarCodeForm.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <span>
#include <vector>

namespace {

constexpr int kMsgFileNotFound = 0;
constexpr int kMsgParameterChanged = 5;
constexpr int kMsgProgramEnd = 170;

constexpr uint8_t kParameterStateChanged = 3;

} // namespace

void TMain::ShowFirstPage() {
    if (PageControl1)
        PageControl1->setCurrentIndex(0);
}

bool TMain::AskContinueWithChanges() {
    return AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgParameterChanged),
                                Yes | No) == Yes;
}

void TMain::FormCreate() {
    TraceStep(QStringLiteral("Create MainForm"));
    // The device view becomes the general page of the page control that a type file fills.
    CreatePageControl();
    CreateGraphMode();
    // The online controls (the online machine builds them once).
    OnlineMachine();
    CreateFileControls();
    if (RemoteFrmButton)
        RemoteFrmButton->hide();
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    HashProgrammingAllowed = false;
    CycleReached = false;
    TypeFileLoaded = false;
    TypeFileSettings.FirmwareLoadState = 0;
    SessionMode = Session::NeverOnline;
    ShowOnlineState(0);
    // The library-loading form binds the library after its delay; the instance that bound it
    // frees it, so it lives as long as the window.
    if (!DllLoaded && MainLibraryHost) {
        auto* loader = new TLoadDLL(*MainLibraryHost, this);
        loader->ShowAndLoad();
    }
    DeviceNumber = 1;
}

void TMain::FormShow() {
    ShowFirstPage();
    ApplyLanguageTexts();
}

void TMain::FormActivate() {
    TraceStep(QStringLiteral("MainFormActivate"));
    ApplyLanguageTexts();
    setWindowTitle(BrandTitle + QStringLiteral("  (") + ProgVersion + QLatin1Char(')'));
    if (!FirstActivation)
        return;
    FirstActivation = false;
    StartRemoteFromCommandLine();
    TOnlineHooks& hooks = OnlineMachine().Hooks();
    if (!StartGrfFile.isEmpty()) {
        hooks.LoadGraphicFile(StartGrfFile);
        return;
    }
    if (StartPrmFile.isEmpty()) {
        AutoProgMode = false;
        return;
    }
    if (!AutoProgMode) {
        hooks.LoadRecentFile(StartPrmFile);
        return;
    }
    // Only a bare file name is looked up in the data folder; a path stays as it was given.
    if (QFileInfo(StartPrmFile).fileName() == StartPrmFile)
        StartPrmFile = Config.DataPath + StartPrmFile;
    if (!QFileInfo::exists(StartPrmFile)) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgFileNotFound), Ok);
        AutoProgMode = false;
        return;
    }
    hooks.LoadRecentFile(StartPrmFile);
    hooks.StartAutoProgTimer();
}

void TMain::StartRemoteFromCommandLine() {
    if (StartPrmFlags & kSwitchRemoteLan)
        OnlineMachine().Hooks().StartRemote(false);
    else if (StartPrmFlags & kSwitchRemoteInet)
        OnlineMachine().Hooks().StartRemote(true);
}

bool TMain::FormClose() {
    TOnlineHooks& hooks = OnlineMachine().Hooks();
    const bool changed = ParameterState == kParameterStateChanged || hooks.ProjectTextChanged();
    QToolButton* logReady = LogFileReadyButton;
    if (changed) {
        if (!AskContinueWithChanges())
            return false;
    } else if (!OnlineActive && logReady && logReady->property("Tag").toInt() == 2) {
        // The log view closed the window: no question.
        logReady->setProperty("Tag", 0);
    } else if (Config.ProgramQuitAcknowledge &&
               AppDialogs().Message(DialogKind::Information, LanguageText(kMsgProgramEnd),
                                    Yes | No) != Yes) {
        return false;
    }
    if (OnlineActive) {
        DeviceLinkApi().DLLCloseComm();
        hooks.CloseRemoteServer();
        OnlineActive = false;
        Timer1->stop();
    }
    return true;
}

void TMain::Beenden1Click() {
    close();
}

void TMain::Global1Click() {
    hide();
    OnlineMachine().Hooks().ShowSettingsDialog();
    // The loaded device is loaded again; a name only typed into the box is not.
    if (const QString device = LoadedDeviceName(); !device.isEmpty())
        TypeFileLoaded = LoadTypeFile(device);
    ShowParameterState(0);
    if (StatusPanels[0])
        StatusPanels[0]->clear();
    show();
}

void TMain::ApplyLanguageTexts() {
    // The online controls (the online machine builds them once).
    OnlineMachine();
    // Every activation comes here: the panel shows again what the online timer last drew, so it
    // says "Online!" only once cyclic reading has started.
    ShowOnlineState(kRedrawLastState);
    // Dialogs owned by the window have controls of the same names (`GroupBox1`, `Label5` ...):
    // only the window's own controls are meant. One walk finds the hinted controls, then the
    // captioned ones.
    std::vector<const char*> names = ControlNames(kControlHints);
    const std::vector<const char*> captionNames = ControlNames(kControlCaptions);
    names.insert(names.end(), captionNames.begin(), captionNames.end());
    const std::vector<NamedControl> found = FindControls(*this, names);
    const std::span<const NamedControl> hinted(found.data(), std::size(kControlHints));
    const std::span<const NamedControl> controls = std::span(found).subspan(hinted.size());
    for (size_t i = 0; i < hinted.size(); ++i)
        if (hinted[i].Widget)
            hinted[i].Widget->setToolTip(LanguageText(kControlHints[i].Message));
    // The read and write buttons have no picture: they show their hint as their caption.
    for (QToolButton* button : {ReadAllButton, WriteAllButton})
        if (button)
            button->setText(button->toolTip());
    // A menu item's or a menu's text, else the caption of the window's own control.
    for (size_t i = 0; i < controls.size(); ++i) {
        const QString text = LanguageText(kControlCaptions[i].Message);
        if (controls[i].Action)
            controls[i].Action->setText(text);
        else if (QWidget* widget = controls[i].Widget)
            widget->setProperty(widget->property("title").isValid() ? "title" : "text", text);
    }
    ApplyGeneralPageCaptions();
    ApplyBarCodeLanguageTexts();
}
