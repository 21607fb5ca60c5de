#include "app/program/Main.h"

#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/TypeFileReader.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/ElidedText.h"
#include "app/program/Named.h"
#include "app/program/OsInfo.h"
#include "app/program/ProgramVersion.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TMain* Main = nullptr;

namespace {

// Brand rows whose help differs: 4 has no online help, 5 neither online help nor manual.
constexpr int kBrandWithoutOnlineHelp = 4;
constexpr int kBrandWithoutHelp = 5;

// Status bar panel widths in pixels.
constexpr int kStatusPanelWidths[3] = {270, 240, 100};

} // namespace

void TMain::CreateControls() {
    setObjectName(QStringLiteral("Main"));
    resize(800, 600);

    Datei1 = Named(menuBar()->addMenu(QStringLiteral("&Datei")), "Datei1");
    RecentFiles = Named(Datei1->addMenu(QStringLiteral("Zuletzt geöffnet")), "RecentFiles");
    RecentFiles->menuAction()->setVisible(false);

    Extra1 = Named(menuBar()->addMenu(QStringLiteral("E&xtra")), "Extra1");
    Graphic1 = Named(Extra1->addAction(QStringLiteral("G&raphic")), "Graphic1");
    Umrechnungaktiv1 =
        Named(Extra1->addAction(QStringLiteral("Umrechnungsfunktion")), "Umrechnungaktiv1");
    Umrechnungaktiv1->setCheckable(true);
    DeviceListAct1 = Named(Extra1->addMenu(QStringLiteral("Geräteliste")), "DeviceListAct1");
    Aktualisieren1 =
        Named(DeviceListAct1->addAction(QStringLiteral("Aktualisieren")), "Aktualisieren1");
    Deviceimportieren1 =
        Named(DeviceListAct1->addAction(QStringLiteral("Gerät importieren")), "Deviceimportieren1");
    connect(Aktualisieren1, &QAction::triggered, this, [this] { Aktualisieren1Click(); });
    connect(Deviceimportieren1, &QAction::triggered, this, [this] { Deviceimportieren1Click(); });

    Hilfe1 = Named(menuBar()->addMenu(QStringLiteral("&Hilfe")), "Hilfe1");
    OnlineHilfe1 = Named(Hilfe1->addAction(QStringLiteral("&Online Hilfe")), "OnlineHilfe1");
    Hilfedatei1 = Named(Hilfe1->addAction(QStringLiteral("&Hilfedatei")), "Hilfedatei1");
    ProgrammVersion1 =
        Named(Hilfe1->addAction(QStringLiteral("Programm-Version")), "ProgrammVersion1");
    connect(ProgrammVersion1, &QAction::triggered, this, [this] { ProgrammVersion1Click(); });

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    ShowZQFile1 = Named(PopupMenu1->addAction(QStringLiteral("Show ZQ-File")), "ShowZQFile1");
    EditZQFile1 = Named(PopupMenu1->addAction(QStringLiteral("Edit ZQ-File")), "EditZQFile1");

    // The toolbar carries one panel so that its controls can be shown and hidden one by one.
    ToolBar1 = Named(addToolBar(QStringLiteral("Toolbar")), "ToolBar1");
    ToolBar1->setMovable(false);
    ToolPanel = Named(new QWidget(ToolBar1), "ToolPanel");
    ToolRow = new QHBoxLayout(ToolPanel);
    ToolRow->setContentsMargins(0, 0, 0, 0);
    HelpButton = Named(new QToolButton(ToolPanel), "HelpButton");
    HelpButton->setText(QStringLiteral("?"));
    ZQICButton = Named(new QToolButton(ToolPanel), "ZQICButton");
    ZQICButton->setText(QStringLiteral("ZQIC"));
    connect(ZQICButton, &QToolButton::clicked, this, [this] { ZQICButtonClick(); });
    ZQICValue = Named(new QLabel(ToolPanel), "ZQICValue");
    ToolRow->addWidget(HelpButton);
    ToolRow->addWidget(ZQICButton);
    ToolRow->addWidget(ZQICValue);
    ToolRow->addStretch();
    ToolBar1->addWidget(ToolPanel);

    DeviceView = Named(new QWidget(this), "DeviceView");
    QWidget* view = DeviceView;
    auto* viewLayout = new QVBoxLayout(view);
    DevFileDate = Named(new QLabel(view), "DevFileDate");
    ArtLabel = Named(new QLabel(view), "ArtLabel");
    SerLabel = Named(new QLabel(view), "SerLabel");
    DeviceLabel = Named(new QLabel(QStringLiteral("---"), view), "DeviceLabel");
    FirmwareLabel = Named(new QLabel(QStringLiteral("---"), view), "FirmwareLabel");
    FirmwareDateLabel = Named(new QLabel(QStringLiteral("---"), view), "FirmwareDateLabel");
    Label4 = Named(new QLabel(QStringLiteral("---"), view), "Label4");
    CreateDeviceComboBox(view);
    viewLayout->addWidget(ComboBox1);
    viewLayout->addWidget(DevFileDate);
    viewLayout->addWidget(ArtLabel);
    viewLayout->addWidget(SerLabel);
    for (QLabel* label : {DeviceLabel, FirmwareLabel, FirmwareDateLabel, Label4})
        viewLayout->addWidget(label);
    viewLayout->addStretch();
    // The device's texts and those of a parameter file may be long.
    for (QLabel* label :
         {DevFileDate, ArtLabel, SerLabel, DeviceLabel, FirmwareLabel, FirmwareDateLabel, Label4})
        ElideLongText(label);
    DevFileDate->hide();
    connect(DevFileDate, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DevFileDate->mapToGlobal(at)); });
    setCentralWidget(view);
    CreateHelpControls();

    StatusBar1 = Named(statusBar(), "StatusBar1");
    for (int panel = 0; panel < 3; ++panel) {
        StatusPanels[panel] = new QLabel(StatusBar1);
        StatusPanels[panel]->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        StatusPanels[panel]->setFixedWidth(kStatusPanelWidths[panel]);
        StatusBar1->addWidget(StatusPanels[panel]);
    }
    CreateLogControls();
}

TMain::TMain(QWidget* parent) : QMainWindow(parent) {
    // 1.
    Config = TConfiguration();
    CreateControls();
    TraceStep(QStringLiteral("Startup TMain"));
    // 2. The first read of all parameters takes the device's values.
    TakeDeviceValues = true;
    ConfirmDifferences = true;
    // 3.
    ReadProgInfo();
    setWindowTitle(BrandTitle);
    TraceStep(QStringLiteral("ReadProgInfo ready"));
    // 4.
    const uint16_t switches = CheckStartPrm();
    Graphic1->setVisible(switches & kSwitchGraf);
    TraceStep(QStringLiteral("CheckStartPrm_1 ready"));
    // 5.
    OnlineActive = false;
    Timer1Busy = false;
    // 6.
    OsVersionText = GetOSInfo(OsClass, NewLibraryAllowed);
    TraceStep(QStringLiteral("GetOSInfo ready"));
    // 7.
    Config.ProgramDir = WithTrailingSlash(QDir::currentPath());
    // 8. Systems of class 2 and below could not read the version resource.
    if (OsClass > 2) {
        ProgVersion = ProgramVersionFromFileVersion(QLatin1String(kProgramFileVersion));
        BuildText = QStringLiteral(" Build : ") +
                    BuildNumberFromFileVersion(QLatin1String(kProgramFileVersion));
    } else {
        ProgVersion = QStringLiteral("V5.17");
        BuildText = QStringLiteral("---");
    }
    TraceStep(QStringLiteral("GetBuiltInfos ready"));
    // 9.
    if (BrandIndex == kBrandWithoutHelp || BrandIndex == kBrandWithoutOnlineHelp) {
        OnlineHilfe1->setVisible(false);
        Hilfedatei1->setVisible(false);
    }
    if (BrandIndex == kBrandWithoutHelp)
        HelpButton->setVisible(false);
    TraceStep(QStringLiteral("CheckStartPrm_2 ready"));
    // 10.
    AutoProgMode = switches & kSwitchAutoProg;
    TraceStep(QStringLiteral("CheckStartPrm_3 ready"));
    AskDeviceNumber = switches & kSwitchDevAdr;
    TraceStep(QStringLiteral("CheckStartPrm_4 ready"));
    // 11.
    CreateModelLists(this);
    InstallCamRowHandlers();
    TraceStep(QStringLiteral("Create NewLists ready"));
    // 12. and 13.
    ReadConfiguration();
    // 14. The online state panel is drawn by FormCreate, which builds the status panels.
    RefreshDeviceList(false);
    TraceStep(QStringLiteral("DeviceList ready"));
    // 15. Without registry use the list stays absent and its menu hidden.
    if (Config.SearchRegistryAllowed)
        ReadMRUList();
    else
        RecentFiles->menuAction()->setVisible(false);
    TraceStep(QStringLiteral("Registry read ready"));
    // 16.
    const bool service = switches & kSwitchHex;
    Umrechnungaktiv1->setVisible(service);
    DevFileDate->setContextMenuPolicy(service ? Qt::CustomContextMenu : Qt::NoContextMenu);
    // 17.
    LogExpertMode = false;
    ZQICText = QStringLiteral("---");
    ZQICValue->setText(ZQICText);
    // No code to label yet: the button is off while the code reads "---", as wherever the code is
    // reset.
    ZQICButton->setEnabled(false);
    TypeFileSettings.SecurityCopyOn = true;
    ArtLabel->clear();
    SerLabel->clear();
}

void TMain::ReadConfiguration() {
    IniFile ini(ConfigFileName(Config.ProgramDir, BrandTitle));
    TraceStep(QStringLiteral("Create IniFile ready"));
    ReadProgramSection(ini, Config);
    SetLanguage(Config.LanguageCode);
    TraceStep(QStringLiteral("Language Set ready"));
    ReadOtherSections(ini, Config, NewLibraryAllowed);
    ZQICButton->setVisible(Config.ZQICReadingEnable);
    ZQICValue->setVisible(Config.ZQICReadingEnable);
    TraceStep(QStringLiteral("Sections reading ready"));

    ProgrammVersion1->setVisible(CheckProgVersion(Config, AvailableVersion));
    TraceStep(QStringLiteral("CheckProgVersion ready"));
    // A file that exists but cannot be read is not overwritten with defaults.
    if (!ini.ReadOk())
        AppDialogs().Message(DialogKind::Error, QStringLiteral("Unable to read ") + ini.FileName(),
                             Ok);
    else
        UpdateConfigFile(ini);
}

TMain::~TMain() {
    // The focus leaves the window's controls while the window is still whole: the handlers of its
    // leaving (the device box shows the loaded device again) read the window. Left to the base
    // class's close, they would run on a window already taken apart.
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    FreeModelLists();
    if (Main == this)
        Main = nullptr;
}

void TMain::ReadProgInfo() {
    SelectBrand(CommandLine().value(0));
}

uint16_t TMain::CheckStartPrm() {
    return CheckStartSwitches();
}

void TMain::ProgrammVersion1Click() {
    AppDialogs().Message(DialogKind::Information, ProgramVersionText(ProgVersion, AvailableVersion),
                         Ok);
}

double TMain::CounterSeconds() {
    return std::chrono::duration<double>(AppClock().Now().time_since_epoch()).count();
}

void TMain::BusyWait(double seconds) {
    const double start = CounterSeconds();
    if (seconds > 0)
        AppClock().Sleep(std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6)));
    while (CounterSeconds() - start < seconds) {
    }
}
