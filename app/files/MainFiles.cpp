// The main window's side of parameter files and the recent-files list. The rules live in
// ParameterFile and RecentFiles; these members read the controls, call them and show the results.
#include "app/dialogs/Global.h"
#include "app/dialogs/OptionsFrm.h"
#include "app/files/BusyCursor.h"
#include "app/files/DataStructForm.h"
#include "app/files/GrafProgFrm.h"
#include "app/files/GraficOption.h"
#include "app/files/GraphMode.h"
#include "app/files/GraphicValueFile.h"
#include "app/files/ParameterFile.h"
#include "app/files/RecentFiles.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/TypeFileReader.h"
#include "app/model/ValueCheck.h"
#include "app/online/ParaChangeForm.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/ControlTexts.h"
#include "app/program/Main.h"
#include "app/program/Named.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"
#include "app/tools/DiagMemoForm.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kMsgNoParameters = 18;
constexpr int kMsgOverwrite = 20;
constexpr int kMsgWrongOptionFile = 21;
constexpr int kMsgWrongDevice = 22;
constexpr int kMsgInvalidValue = 39;
constexpr int kMsgOpen = 85;
constexpr int kMsgSave = 87;
constexpr int kMsgDeviceFileMissing = 96;
constexpr int kMsgFileNotLoaded = 108;
constexpr int kMsgIllegalType = 121;
constexpr int kMsgRecentFiles = 174;
constexpr int kMsgClearList = 175;
constexpr int kMsgNoValidStructure = 176;

constexpr uint8_t kStateListOk = 4;
// Draws nothing and keeps the parameter state.
constexpr uint8_t kStateBlank = 100;
constexpr uint8_t kParaChangeOldNew = 2;
constexpr uint8_t kParaChangeTaken = 3;
constexpr int kAutoProgDelayMs = 500;
constexpr int kComboIdle = 0;

const QString kNone = QStringLiteral("---");

// The graphic save's filter with the "hex" switch on brand 0.
const QString kServiceGraphicFilter =
    QStringLiteral("ZQ-Parameter-Datei (*.PRM)|*.PRM|ZQ-BackUp-Datei (*.BAK)") +
    QString(31, QLatin1Char(' ')) +
    QStringLiteral("|*.BAK|ZQ-Grafik-Datei (*.GRF)|*.GRF|ASCII-Datei (*.DAT)|*.DAT");
const QString kDiagMemoFilter = QStringLiteral("ZQ-DiagMemo-File (*.DMF)|*.DMF");

// The filters are kept as "text|pattern|text|pattern"; the dialogs take "text (pattern);;...".
QString DialogFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts[i].trimmed();
        entries.append(
            text.contains(QLatin1Char('(')) ? text : text + " (" + parts[i + 1] + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

bool Shown(const QWidget* widget) {
    return widget && !widget->isHidden();
}

void ShowError(const QString& text) {
    AppDialogs().Message(DialogKind::Error, text, Ok);
}

// The general page's texts are stored as Windows-1252 text, like a text parameter: one with a
// character that has no form there is refused as a text parameter is (message 39, the field's
// caption and the characters), and the field gets the focus. True when every text can be stored.
bool PageTextsStorable(TMain& window) {
    const struct {
        QWidget* Field;
        QString Text;
        int Caption;
    } texts[] = {
        {window.EditProjectText, window.EditProjectText->text(), GeneralPage::kMsgProject},
        {window.EditOwnerText, window.EditOwnerText->text(), GeneralPage::kMsgOwner},
        {window.Memo1, window.Memo1->toPlainText(), GeneralPage::kMsgComment},
    };
    for (const auto& text : texts) {
        const QString refused = UnstorableCharactersText(text.Text);
        if (refused.isEmpty())
            continue;
        ShowError(LanguageText(kMsgInvalidValue) + LanguageText(text.Caption) + u'\n' + refused);
        text.Field->setFocus();
        return false;
    }
    return true;
}

QStringList MemoLines(const QPlainTextEdit* memo) {
    if (!memo || memo->toPlainText().isEmpty())
        return {};
    return memo->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

// The window's own hooks: the diagnostic memory's block, the hash gate, the options, and the graph
// mode's selection, curve options and recorded values are the window's.
class TWindowFileBlocks : public TDiagMemoryFileBlocks {
public:
    explicit TWindowFileBlocks(TMain& window) : Window(window) {}
    bool CheckParameterFileHash(const QString& fileName, bool) override {
        return Window.CheckParameterFileHash(fileName);
    }
    // The access types and cycle times of the file reach the rows as the options dialog sets them.
    void ApplyOptionsToRows() override { OptionsForm(Window).ApplyOptionsToRows(); }

    TCurveOption CurveOption(int record) const override {
        TCurveOption option;
        if (!GraficOption)
            return option;
        option.Enabled = GraficOption->Curve2Enabled(record);
        option.Scaler = GraficOption->ScaleFactor(record);
        option.CurveNo = GraficOption->Curve2Graphic(record);
        option.Additive = GraficOption->Additive(record);
        option.Name = GraficOption->Curve2Name(record);
        return option;
    }
    void SetCurveOption(int index, const TCurveOption& option) override {
        if (GraficOption)
            GraficOption->SetCurveOption(index, option.Enabled, option.CurveNo,
                                         static_cast<float>(option.Scaler), option.Name,
                                         option.Additive);
    }
    QString GraphicName(int n) const override { return Window.Graphics.GraphicName(n); }
    std::int32_t GraphicPrmNo(int n) const override { return Window.Graphics.GraphicPrmNo(n); }

    // The file's five slots arrive in order. With the last one the recording takes the file's
    // layout, so that column k of the values block fills the graphic saved as k: slots saved after
    // one was dropped, or in another order than the parameter list's, keep their names, numbers and
    // samples. The named graphics added after that find themselves in place already.
    void SetGraphicSelection(int n, const QString& name, std::int32_t prmNo) override {
        if (n < 1 || n > kGraphicSlotCount)
            return;
        Selection[n - 1] = {name, prmNo};
        if (n < kGraphicSlotCount)
            return;
        if (Window.GraphMode)
            Window.GraphMode->RestoreGraphics(Selection);
        else
            Window.Graphics.RestoreGraphics(Selection);
        // A parameter the file marks for graphs but recorded in no slot joins after them.
        if (PrmList)
            for (const TPrmItem* item : *PrmList)
                if (item->CycleTime == kGraphCycleTime)
                    AddGraphic(item->Name, item->PrmNo);
    }
    void AddGraphic(const QString& name, std::uint16_t prmNo) override {
        if (Window.GraphMode)
            Window.GraphMode->AddGraphic(name, prmNo);
        else
            Window.Graphics.AddGraphic(name, prmNo);
    }

    void WriteGraphicValues(const QString& fileName) override {
        const BusyCursor busy;
        ::WriteGraphicValues(fileName, Window.Graphics, GrafProgFrm);
    }
    void ReadGraphicValues(const QString& fileName) override {
        const BusyCursor busy;
        ::ReadGraphicValues(fileName, Window.Graphics, Config.GraphSampleTime, GrafProgFrm);
    }
    void ExportGraphAscii(const QString& fileName) override {
        const BusyCursor busy;
        const std::vector<QPointF> points =
            Window.GraphMode ? Window.GraphMode->Curve1Points() : std::vector<QPointF>();
        ::ExportGraphAscii(fileName, points, GrafProgFrm);
    }
    QString ChartTitle() const override {
        return Window.GraphMode ? Window.GraphMode->ChartTitle() : QString();
    }

    TMain& Window;
    std::array<GraphicSlotRecord, kGraphicSlotCount> Selection;
};

// The recent-files list and the file dialogs' side, owned by the window as a child object.
class TMainFiles : public QObject {
public:
    explicit TMainFiles(TMain& window) : QObject(&window), Window(window), OwnBlocks(window) {}
    // At exit the list goes back to the registry.
    ~TMainFiles() override {
        if (RecentRead)
            Recent.Write();
    }

    TMain& Window;
    TRecentFiles Recent;
    bool RecentRead = false;
    TWindowFileBlocks OwnBlocks;
    TParameterFileBlocks* Blocks = &OwnBlocks;
    QString LoadedFile; // full name of the file the last load chose
    QString SavedFile;  // full name of the file the last save wrote, empty when none
    bool ControlsCreated = false;
    bool RecentItemsCreated = false;
};

namespace {

TMainFiles& FilesOf(TMain& window) {
    if (!window.Files || !window.Files->ControlsCreated)
        window.CreateFileControls();
    return *window.Files;
}

// The recent-files list and its menu items only: the constructor reads the list before the
// window's pages exist.
TMainFiles& RecentOf(TMain& window) {
    if (!window.Files)
        window.Files = new TMainFiles(window);
    TMainFiles& files = *window.Files;
    if (files.RecentItemsCreated || !window.RecentFiles)
        return files;
    files.RecentItemsCreated = true;
    QMenu* menu = window.RecentFiles;
    menu->setTitle(LanguageText(kMsgRecentFiles));
    window.ClearList = Named(menu->addAction(LanguageText(kMsgClearList)), "ClearList");
    menu->addSeparator();
    QAction** items[kRecentFileCount] = {&window.MRU1, &window.MRU2, &window.MRU3, &window.MRU4,
                                         &window.MRU5};
    for (int i = 0; i < kRecentFileCount; ++i) {
        *items[i] = menu->addAction(QString());
        (*items[i])->setObjectName(QStringLiteral("MRU%1").arg(i + 1));
        (*items[i])->setVisible(false);
    }
    QObject::connect(window.ClearList, &QAction::triggered, &files,
                     [&window] { window.ClearListClick(); });
    QObject::connect(window.MRU1, &QAction::triggered, &files, [&window] { window.MRU1Click(); });
    QObject::connect(window.MRU2, &QAction::triggered, &files, [&window] { window.MRU2Click(); });
    QObject::connect(window.MRU3, &QAction::triggered, &files, [&window] { window.MRU3Click(); });
    QObject::connect(window.MRU4, &QAction::triggered, &files, [&window] { window.MRU4Click(); });
    QObject::connect(window.MRU5, &QAction::triggered, &files, [&window] { window.MRU5Click(); });
    return files;
}

QString DataFolder() {
    return Config.DataPath.isEmpty() ? Config.ProgramDir + QStringLiteral("Data") : Config.DataPath;
}

} // namespace

void TMain::CreateFileControls() {
    if (!Files)
        Files = new TMainFiles(*this);
    if (Files->ControlsCreated)
        return;
    Files->ControlsCreated = true;
    CreatePageControl();

    // Toolbar: close, open and save before the online buttons.
    CloseButton = Named(new QToolButton(ToolPanel), "CloseButton");
    CloseButton->setText(QStringLiteral("X"));
    OpenFileButton = Named(new QToolButton(ToolPanel), "OpenFileButton");
    OpenFileButton->setText(LanguageText(kMsgOpen).remove(QLatin1Char('&')));
    SaveFileButton = Named(new QToolButton(ToolPanel), "SaveFileButton");
    SaveFileButton->setText(LanguageText(kMsgSave).remove(QLatin1Char('&')));
    ToolRow->insertWidget(0, SaveFileButton);
    ToolRow->insertWidget(0, OpenFileButton);
    ToolRow->insertWidget(0, CloseButton);

    // File menu: open and save above the recent files.
    if (Datei1) {
        QAction* before = RecentFiles ? RecentFiles->menuAction() : nullptr;
        Oeffnen1 = Named(new QAction(LanguageText(kMsgOpen), Datei1), "Oeffnen1");
        Speichern1 = Named(new QAction(LanguageText(kMsgSave), Datei1), "Speichern1");
        Datei1->insertAction(before, Oeffnen1);
        Datei1->insertAction(before, Speichern1);
    }
    RecentOf(*this);

    // The general page's texts: in the project panel's grid where the page has one.
    EditProjectText = Named(new QLineEdit, "EditProjectText");
    EditOwnerText = Named(new QLineEdit, "EditOwnerText");
    Memo1 = Named(new QPlainTextEdit, "Memo1");
    if (auto* grid = qobject_cast<QGridLayout*>(ProjectPanel ? ProjectPanel->layout() : nullptr)) {
        grid->addWidget(EditProjectText, 0, 1);
        grid->addWidget(EditOwnerText, 1, 1);
        grid->addWidget(Memo1, 2, 1);
    } else if (TabSheet1 && TabSheet1->layout()) {
        auto* column = new QWidget(TabSheet1);
        auto* texts = new QVBoxLayout(column);
        texts->addWidget(EditProjectText);
        texts->addWidget(EditOwnerText);
        texts->addWidget(Memo1, 1);
        TabSheet1->layout()->addWidget(column);
    } else {
        for (QWidget* widget :
             {static_cast<QWidget*>(EditProjectText), static_cast<QWidget*>(EditOwnerText),
              static_cast<QWidget*>(Memo1)}) {
            widget->setParent(this);
            widget->hide();
        }
    }

    Timer4 = Named(new QTimer(this), "Timer4");
    Timer4->setSingleShot(true);
    Timer4->setInterval(kAutoProgDelayMs);

    // Only the user's edits mark the texts changed; the program's own settings of them do not.
    connect(EditProjectText, &QLineEdit::textEdited, this, [this] { EditProjectTextChange(); });
    connect(EditOwnerText, &QLineEdit::textEdited, this, [this] { EditOwnerTextChange(); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (Memo1->document()->isModified())
            Memo1Change();
    });
    connect(OpenFileButton, &QToolButton::clicked, this, [this] { OpenFileButtonClick(); });
    connect(SaveFileButton, &QToolButton::clicked, this, [this] { SaveFileButtonClick(); });
    connect(CloseButton, &QToolButton::clicked, this, [this] { Beenden1Click(); });
    if (Oeffnen1)
        connect(Oeffnen1, &QAction::triggered, this, [this] { Oeffnen1Click(); });
    if (Speichern1)
        connect(Speichern1, &QAction::triggered, this, [this] { Speichern1Click(); });
    connect(Timer4, &QTimer::timeout, this, [this] { Timer4Timer(); });

    CreatePrintControls();
    DeviceFromFile = true;
    Memo1->clear();
    UpdateRecentMenu();
}

void TMain::SetParameterFileBlocks(TParameterFileBlocks* blocks) {
    if (!Files)
        Files = new TMainFiles(*this);
    TMainFiles& files = *Files;
    files.Blocks = blocks ? blocks : &files.OwnBlocks;
}

// ---- Small operations ------------------------------------------------------------------------

bool TMain::ConfirmOverwrite(const QString& fileName) {
    if (!QFileInfo::exists(fileName))
        return false;
    return AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgOverwrite), Yes | No) != Yes;
}

QString TMain::MakeValidFileName(const QString& name) {
    return ::MakeValidFileName(name);
}

void TMain::RenameToBackup(const QString& fileName) {
    ::RenameToBackup(fileName);
}

bool TMain::HasExtension(const QString& fileName, const QString& extension) {
    return ::HasExtension(fileName, extension);
}

void TMain::EditProjectTextChange() {
    ProjectTextChanged = true;
}

void TMain::EditOwnerTextChange() {
    ProjectTextChanged = true;
}

void TMain::Memo1Change() {
    ProjectTextChanged = true;
}

// ---- Save ------------------------------------------------------------------------------------

void TMain::Speichern1Click() {
    TMainFiles& files = FilesOf(*this);
    files.SavedFile.clear();
    // 1.
    if (PrmComboList)
        for (TPrmCombo* row : *PrmComboList)
            if (row->Item && row->FrameIsRed() && ValidateRowValue(*row) == kValueRefused)
                return;
    // 2.
    if (!PrmList || PrmList->IsEmpty()) {
        AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgNoParameters), Ok);
        return;
    }
    // Before anything is asked or written.
    if (!PageTextsStorable(*this))
        return;
    // 3.
    const QString folder = DataFolder();
    QDir().mkpath(folder);
    // 4. The device is the loaded one, whatever the box's edit field holds.
    const QString device = LoadedDeviceName();
    TParameterFileKind kind = TParameterFileKind::Graphic;
    QString filter;
    QString extension;
    QString defaultName;
    if (files.Blocks->DiagMemoryWindowActive()) {
        kind = TParameterFileKind::DiagMemory;
        filter = kDiagMemoFilter;
        extension = QStringLiteral("DMF");
        defaultName = QStringLiteral("DiagMemo_") + DateForFileName();
    } else if (PageControl1 && !PageControl1->isHidden()) {
        kind = TParameterFileKind::Parameters;
        filter = BrandPrmFilter;
        extension = QStringLiteral("PRM");
        defaultName = Shown(ArtLabel) && Shown(SerLabel)
                          ? device + u'_' + ArtLabel->text() + u'_' + SerLabel->text() + u'_' +
                                DateForFileName()
                          : device + u'_' + DateForFileName();
    } else {
        filter = BrandIndex == 0 && (CheckStartPrm() & kSwitchHex) ? kServiceGraphicFilter
                                                                   : BrandFileFilter;
        extension = QStringLiteral("GRF");
        defaultName = files.Blocks->ChartTitle().section(QLatin1Char('\n'), 0, 0).trimmed() + u'_' +
                      DateForFileName();
    }
    defaultName = MakeValidFileName(defaultName);
    QString fileName = AppDialogs().SaveFileName(
        QString(), JoinPath(folder, defaultName + u'.' + extension), DialogFilter(filter));
    // 5.
    if (fileName.isEmpty()) {
        ShowError(LanguageText(kMsgFileNotSaved));
        return;
    }
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u'.' + extension;
    // 6.
    if (ConfirmOverwrite(fileName))
        return;
    // 8. The ASCII export writes a file of its own; the old one becomes the backup first.
    if (HasExtension(fileName, QStringLiteral("DAT"))) {
        RenameToBackup(fileName);
        files.Blocks->ExportGraphAscii(fileName);
        return;
    }
    // 9. to 11. and 13., 14.: the backup and the sections, in one replacement of the file.
    TParameterFileTexts texts;
    texts.FileName = QFileInfo(fileName).fileName();
    texts.DeviceType = device;
    texts.Port = Config.PortName;
    texts.Project = EditProjectText->text();
    texts.Owner = EditOwnerText->text();
    texts.Device = DeviceLabel->text();
    texts.Firmware = FirmwareLabel->text();
    texts.Datum = FirmwareDateLabel->text();
    texts.NumbersShown = Shown(ArtLabel) && Shown(SerLabel);
    texts.ArtNo = ArtLabel->text();
    texts.SerNo = SerLabel->text();
    texts.IdentCode = ZQICValue->text();
    texts.Memo = MemoLines(Memo1);
    TSaveResult result;
    {
        const BusyCursor busy;
        result = SaveParameterFile(fileName, texts, *PrmList, kind, *files.Blocks);
    }
    for (qsizetype i = 0; i < result.IllegalTypes.size(); ++i)
        ShowError(LanguageText(kMsgIllegalType));
    if (!result.Written) {
        ShowError(LanguageText(kMsgFileNotSaved) + QStringLiteral("\n") + result.Error);
        return;
    }
    OptionFileName = texts.FileName;
    if (kind == TParameterFileKind::Parameters)
        WriteOptionFileName(ConfigFileName(Config.ProgramDir, BrandTitle), device, OptionFileName);
    files.SavedFile = fileName;
    // 12.
    ShowParameterState(kStateListOk);
    RefreshAllRows(true);
    RefreshRowsAfterLoad();
    // 15.
    if (kind == TParameterFileKind::DiagMemory)
        files.Blocks->WriteDiagMemory(fileName);
    else if (kind == TParameterFileKind::Graphic)
        files.Blocks->WriteGraphicValues(fileName);
}

void TMain::SaveFileButtonClick() {
    TraceStep(QStringLiteral("Press FileSave-Button"));
    Speichern1Click();
    TraceStep(QStringLiteral("Ready store by FileSave-Button"));
    const QString saved = FilesOf(*this).SavedFile;
    if (!saved.isEmpty() && !IsRecentFile(saved))
        AddRecentFile(saved);
}

// ---- Load ------------------------------------------------------------------------------------

void TMain::OpenFileButtonClick() {
    TraceStep(QStringLiteral("Press FileOpen-Button"));
    if (!LoadParameterFile(true, false, false))
        return;
    TraceStep(QStringLiteral("Load ready by FileOpen-Button"));
    TakeDeviceValues = false;
    ProjectTextChanged = false;
    CycleReached = false;
    const QString loaded = FilesOf(*this).LoadedFile;
    if (!IsRecentFile(loaded))
        AddRecentFile(loaded);
}

void TMain::Oeffnen1Click() {
    FilesOf(*this);
    OpenFileButton->click();
}

bool TMain::LoadParameterFile(bool interactive, bool useStartGrfFile, bool useStartPrmFile) {
    TMainFiles& files = FilesOf(*this);
    TParameterFileBlocks& blocks = *files.Blocks;
    // 2.
    const QString folder = DataFolder();
    if (interactive && !useStartPrmFile)
        QDir().mkpath(folder);
    const QString filter = Graphic1 && Graphic1->isVisible() ? BrandFileFilter : BrandPrmFilter;
    // 3. The device is the loaded one, whatever the box's edit field holds.
    const QString device = LoadedDeviceName();
    QString fileName;
    if (!interactive) {
        const QString data = FindPathNoCase(Config.ProgramDir, QStringLiteral("data"));
        if (!QFileInfo(data).isDir())
            return false;
        OptionFileName = ReadOptionFileName(ConfigFileName(Config.ProgramDir, BrandTitle), device);
        if (OptionFileName.isEmpty())
            return false;
        fileName = JoinPath(data, OptionFileName);
        if (!QFileInfo(fileName).isFile())
            return false;
    } else if (useStartPrmFile) {
        fileName = StartPrmFile;
    } else if (useStartGrfFile) {
        fileName = StartGrfFile;
    } else {
        fileName = AppDialogs().OpenFileName(QString(), folder, DialogFilter(filter));
        if (fileName.isEmpty()) {
            ShowError(LanguageText(kMsgFileNotLoaded));
            return false;
        }
        if (QFileInfo(fileName).suffix().toLower() == QLatin1String("qrp")) {
            blocks.PreviewSavedReport(fileName);
            return true;
        }
    }
    files.LoadedFile = fileName;
    // 1. Only once there is a file to load: a cancelled dialog, a report preview or an automatic
    // load that finds no file keeps the recording and the graph marks.
    if (TypeFileView)
        TypeFileView->ClearGraphics();
    // 4.
    if (!blocks.CheckParameterFileHash(fileName, HashDevice))
        return false;
    // 5.
    // A file that cannot be read reads as empty and is refused for its missing device below.
    TPrmIni ini;
    ReadParameterIni(fileName, ini);
    if (Global)
        Global->ShowOptionFile(fileName, interactive ? 6 : 4);
    if (interactive)
        OptionFileName = QFileInfo(fileName).fileName();
    // 6.
    if (!ini.SectionExists(QStringLiteral("Device"))) {
        ShowError(LanguageText(kMsgWrongOptionFile));
        return false;
    }
    // 7.
    const TParameterFileTexts texts = ReadParameterTexts(ini, interactive);
    bool otherDevice = false;
    if (!DeviceFromFile && texts.DeviceType != device) {
        if (AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgWrongDevice), Yes | No) !=
            Yes) {
            if (Global)
                Global->ShowNoOptionFile();
            return false;
        }
        otherDevice = true;
        DeviceFromFile = true;
        TakeDeviceValues = true;
        ProjectTextChanged = false;
        CycleReached = false;
    }
    // 9. before 8.: a device type the list does not know leaves the model as it is.
    if (FindDeviceName(texts.DeviceType).isEmpty()) {
        if (StatusPanels[0])
            StatusPanels[0]->setText(LanguageText(kMsgDeviceFileMissing));
        ShowParameterState(kStateBlank);
        AppDialogs().Message(DialogKind::Warning,
                             LanguageText(kMsgDeviceFileMissing) + QStringLiteral("\n   ( ") +
                                 texts.DeviceType + QStringLiteral(" )"),
                             Ok);
        return false;
    }
    // A key that is not a number refuses the file before anything changes.
    const auto refuse = [](const TKeyFault& fault) {
        ShowError(LanguageText(kMsgWrongOptionFile) + QStringLiteral("\n[") + fault.Section +
                  QStringLiteral("] ") + fault.Key);
        return false;
    };
    if (const auto fault = CheckParameterFile(ini))
        return refuse(*fault);
    // 11.
    const bool graphicLoad = interactive && HasExtension(fileName, QStringLiteral("GRF"));
    if (graphicLoad && useStartPrmFile && !(Graphic1 && Graphic1->isVisible())) {
        ShowError(LanguageText(kMsgFileNotLoaded));
        return false;
    }
    // 8.
    std::optional<BusyCursor> busy(std::in_place);
    if (ComboBox1) {
        {
            const QSignalBlocker quiet(ComboBox1);
            ComboBox1->setEditText(texts.DeviceType);
        }
        if (interactive) {
            ComboBox1Tag = kComboIdle;
            ComboBox1Change();
        }
    }
    // 10.
    if (StatusPanels[0])
        StatusPanels[0]->clear();
    if (TypeFileView)
        TypeFileView->ClearGraphics();
    QList<TFileParameter> parameters;
    if (PrmList)
        if (const auto fault = ReadFileParameters(ini, *PrmList, parameters)) {
            busy.reset();
            return refuse(*fault);
        }
    // 12.
    {
        const QSignalBlocker quietProject(EditProjectText);
        const QSignalBlocker quietOwner(EditOwnerText);
        EditProjectText->setText(texts.Project);
        EditOwnerText->setText(texts.Owner);
    }
    if (interactive) {
        DeviceLabel->setText(texts.Device);
        FirmwareLabel->setText(texts.Firmware);
        FirmwareDateLabel->setText(texts.Datum);
        ArtLabel->setText(texts.ArtNo);
        SerLabel->setText(texts.SerNo);
        for (QLabel* label : {ArtLabel, Label6, SerLabel, Label7})
            if (label)
                label->setVisible(texts.NumbersShown);
        ZQICValue->setText(texts.IdentCode);
    }
    {
        const QSignalBlocker quiet(Memo1);
        Memo1->setPlainText(texts.Memo.join(QLatin1Char('\n')));
        Memo1->document()->setModified(false);
    }
    ProjectTextChanged = false;
    MissingParameterList.clear();
    // A number an earlier file left refused in its row gives way to what this file brings.
    if (PrmComboList)
        for (TPrmCombo* row : *PrmComboList)
            if (row->RefusedFileNumber) {
                row->RefusedFileNumber.reset();
                RefreshRow(*row, true, false);
            }
    // 13., 14.
    const TApplyResult applied = ApplyFileParameters(parameters, blocks);
    MissingParameterList = applied.MissingParameterList;
    if (applied.Differs) {
        if (!ParaChangeForm)
            ParaChangeForm = new TParaChangeForm(this);
        ParaChangeForm->SetDisplayStatus(kParaChangeOldNew);
        ShowParameterState(kStateListOk);
        TParaChangeForm::SetStatus(kParaChangeTaken);
        RefreshAllRows(true);
    }
    RefreshRowsAfterLoad();
    blocks.ApplyOptionsToRows();
    // 15.
    if (graphicLoad) {
        ReadGraphicSelection(ini, blocks);
        blocks.ReadGraphicValues(fileName);
    }
    // 16.
    ReadCamRows(ini);
    // 17.
    busy.reset();
    TypeFileLoaded = true;
    CycleReached = false;
    // 18.
    if (applied.Missing) {
        ShowParameterState(kStateBlank);
        if (StatusPanels[0])
            StatusPanels[0]->setText(LanguageText(kMsgNoValidStructure));
        if (!DataStructForm)
            DataStructForm = new TDataStructForm(this);
        DataStructForm->MissingParameterList = MissingParameterList;
        if (DataStructForm->exec() != QDialog::Accepted) {
            for (int panel : {0, 1})
                if (StatusPanels[panel])
                    StatusPanels[panel]->clear();
            ClearDeviceTexts();
            if (TypeFileView)
                TypeFileView->ClearGraphics();
            ClearDeviceModel();
            // An empty model is no loaded type file: going online loads it again.
            TypeFileLoaded = false;
            return false;
        }
    }
    // 19.
    if (TypeFileView)
        TypeFileView->HideEmptySheets();
    // The texts the file put into the PC values pass the check a typed text passes: one that the
    // parameter cannot hold is refused with the check's message and its row stays edited, so
    // that sending and saving refuse it too until it is corrected.
    if (PrmComboList)
        for (TPrmCombo* row : *PrmComboList)
            if (row->Item && applied.TakenTexts.contains(row->Item) &&
                ValidateRowValue(*row) == kValueRefused)
                row->MarkEdited();
    // So do its numbers, a value the type cannot hold included, and in a row the user edits a
    // FLOAT that is not a finite number: each refused one is named with the check's message and
    // was taken nowhere; a row that is edited keeps the file's number, shown as it stands,
    // edited, until it is corrected.
    for (const TApplyResult::TRefusedNumber& refused : applied.RefusedNumbers) {
        if (const auto message = FileNumberRefusal(*refused.Item, refused.Text, refused.Editable))
            ShowError(*message);
        if (!refused.Editable || !PrmComboList)
            continue;
        for (TPrmCombo* row : *PrmComboList)
            if (row->Item == refused.Item)
                row->KeepRefusedFileNumber(refused.Text);
    }
    if (otherDevice && !IsRecentFile(fileName))
        AddRecentFile(fileName);
    return true;
}

// ---- Recent files ------------------------------------------------------------------------------

void TMain::ReadMRUList() {
    TMainFiles& files = RecentOf(*this);
    files.Recent.Allowed = Config.SearchRegistryAllowed;
    files.Recent.Read();
    files.RecentRead = Config.SearchRegistryAllowed;
    UpdateRecentMenu();
}

void TMain::UpdateRecentMenu() {
    TMainFiles& files = RecentOf(*this);
    QAction* items[kRecentFileCount] = {MRU1, MRU2, MRU3, MRU4, MRU5};
    for (int i = 0; i < kRecentFileCount; ++i) {
        if (!items[i])
            continue;
        items[i]->setText(files.Recent.Entries[i]);
        items[i]->setVisible(!files.Recent.Entries[i].isEmpty());
    }
    if (RecentFiles)
        RecentFiles->menuAction()->setVisible(files.RecentRead && files.Recent.Allowed &&
                                              !files.Recent.Entries[0].isEmpty());
}

void TMain::AddRecentFile(const QString& fileName) {
    TMainFiles& files = RecentOf(*this);
    if (!files.RecentRead)
        return;
    files.Recent.Add(fileName);
    UpdateRecentMenu();
}

bool TMain::IsRecentFile(const QString& fileName) {
    const TMainFiles& files = RecentOf(*this);
    return !files.RecentRead || files.Recent.IsListed(fileName);
}

void TMain::OpenRecentFile(int index) {
    const TMainFiles& files = RecentOf(*this);
    if (index < 0 || index >= kRecentFileCount)
        return;
    StartPrmFile = files.Recent.Entries[index];
    LoadRecentFile();
}

void TMain::LoadRecentFile() {
    LoadParameterFile(true, false, true);
    TakeDeviceValues = false;
    ProjectTextChanged = false;
}

void TMain::ClearListClick() {
    TMainFiles& files = RecentOf(*this);
    files.Recent.Clear();
    UpdateRecentMenu();
}

void TMain::MRU1Click() {
    OpenRecentFile(0);
}
void TMain::MRU2Click() {
    OpenRecentFile(1);
}
void TMain::MRU3Click() {
    OpenRecentFile(2);
}
void TMain::MRU4Click() {
    OpenRecentFile(3);
}
void TMain::MRU5Click() {
    OpenRecentFile(4);
}

// ---- The "autoprog" start
// ------------------------------------------------------------------------

void TMain::StartAutoProgTimer() {
    FilesOf(*this);
    Timer4->start();
}

void TMain::Timer4Timer() {
    Timer4->stop();
    TakeDeviceValues = false;
    OnlineButtonClick();
}
