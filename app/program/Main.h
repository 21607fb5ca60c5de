// The main window. Its members are grouped by concern; several .cpp files define them.
#pragma once

#include "app/files/GraphicBuffers.h"

#include <QMainWindow>
#include <QString>
#include <cstdint>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

class TMain : public QMainWindow {
    Q_OBJECT
public:
    // Runs the start-up steps: brand, command line, system version, model lists, configuration.
    explicit TMain(QWidget* parent = nullptr);
    // Frees the model lists.
    ~TMain() override;

    // Start-up, brand and command line (Main.cpp)
    void ReadProgInfo();
    // The start switches of the command line and the remote client; see StartSwitches.h.
    uint16_t CheckStartPrm();
    void ProgrammVersion1Click();
    // The monotonic counter in seconds.
    static double CounterSeconds();
    // Blocks the UI thread for `seconds`, processing no events.
    static void BusyWait(double seconds);

    bool NewLibraryAllowed = true; // the system allows the newer library build
    bool AutoProgMode = false;     // switch "autoprog"
    bool AskDeviceNumber = false;  // switch "devadr"

    // Online state: flags the other parts of the program set
    bool OnlineActive = false;
    bool Timer1Busy = false;
    bool TakeDeviceValues = false;
    bool ConfirmDifferences = false;

    // Device view state set up at start-up
    bool LogExpertMode = false;
    QString ZQICText;

    // Menus
    QMenu* Datei1 = nullptr;
    QMenu* RecentFiles = nullptr;
    QMenu* Extra1 = nullptr;
    QAction* Graphic1 = nullptr;
    QAction* Umrechnungaktiv1 = nullptr;
    QMenu* DeviceListAct1 = nullptr; // device list: refresh and import
    QAction* Aktualisieren1 = nullptr;
    QAction* Deviceimportieren1 = nullptr;
    QMenu* Hilfe1 = nullptr;
    QAction* OnlineHilfe1 = nullptr;
    QAction* Hilfedatei1 = nullptr;
    QAction* ProgrammVersion1 = nullptr;
    // Service popup of the type file's date label (switch "hex")
    QMenu* PopupMenu1 = nullptr;
    QAction* ShowZQFile1 = nullptr;
    QAction* EditZQFile1 = nullptr;

    // Toolbar
    QToolBar* ToolBar1 = nullptr;
    QWidget* ToolPanel = nullptr;         // the toolbar's one panel, which carries its controls
    class QHBoxLayout* ToolRow = nullptr; // the panel's row of controls, ending in a stretch
    QToolButton* HelpButton = nullptr;
    QToolButton* ZQICButton = nullptr;
    QLabel* ZQICValue = nullptr;

    // Device view
    QWidget* DeviceView = nullptr; // the central widget, which the general page takes
    QLabel* DevFileDate = nullptr;
    QLabel* ArtLabel = nullptr;
    QLabel* SerLabel = nullptr;
    // What the device said about itself at its identification; "---" before.
    QLabel* DeviceLabel = nullptr;
    QLabel* FirmwareLabel = nullptr;
    QLabel* FirmwareDateLabel = nullptr;
    QLabel* Label4 = nullptr; // the baud rate

    // Status bar: panel 0 link texts, 1 parameter state and progress, 2 online state and clock
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[3] = {};

    // Device list and type file (MainDeviceList.cpp)
    // The device combo box on `parent`, with its key and change handlers.
    void CreateDeviceComboBox(QWidget* parent);
    void RefreshDeviceList(bool force);
    void Aktualisieren1Click();
    void Deviceimportieren1Click();
    QString ReadDeviceNameOfFile(const QString& path);
    QString FindDeviceName(const QString& name);
    void ComboBox1KeyPress(QChar key);
    void ComboBox1Change();
    bool LoadTypeFile(const QString& deviceName);
    // The device whose type file the model holds, in the device list's form; "" while the model
    // is empty. What names the loaded device (a parameter file and its default name, the print's
    // head line, the remote status, the online identification) takes it, never the box's text.
    QString LoadedDeviceName() const;
    // The device texts show "---", the device's labels and picture are hidden.
    void ClearDeviceLabels();
    // ClearDeviceLabels, the type file's date is hidden as well, the project, owner and memo texts
    // are emptied and `Bez1` loses its hint.
    void ClearDeviceTexts();
    class QComboBox* ComboBox1 = nullptr;
    int32_t ComboBox1Tag = 0;    // 0 idle, 1 a key is handled, 2 the user types, 13 Enter
    int32_t ChosenTypeIndex = 0; // the last choice among type files of one device name
    // The pages and views that a load builds and calls; not owned. None: trace lines only.
    class TypeFileSink* TypeFileView = nullptr;
    // Online state read and set here
    bool CycleReached = false;
    bool TypeFileLoaded = false;
    bool HashDevice = false;
    bool HashProgrammingAllowed = false;

    // The window's frame (MainFrame.cpp)
    // The create steps of the window, once after construction: the online controls, then the
    // library-loading form (when the library is not bound yet).
    void FormCreate();
    // The show, activation and close handlers build the online controls first when they are
    // missing.
    void FormShow();
    void FormActivate();
    // False keeps the window open.
    bool FormClose();
    void Beenden1Click();
    void Global1Click();
    void StartRemoteFromCommandLine();
    void ApplyLanguageTexts();
    // The first page of the page control comes to the front.
    void ShowFirstPage();
    // Message 5, parameters changed but not stored: true when the user goes on.
    static bool AskContinueWithChanges();

    // Going online and the online timer (MainOnline.cpp)
    // The online controls (toolbar buttons, menu items, Timer1, the owner-drawn status panels);
    // every member of this block builds them first when they are missing.
    void CreateOnlineControls();
    void OnlineButtonClick();
    void GoOffline();
    void DeviceReset1Click();
    bool FindHidDevice();
    void Timer1Timer();
    void ShowOnlineState(uint8_t state);
    void ShowParameterState(uint8_t state);
    void ShowStatusProgress(int32_t steps, bool clear);
    void ShowOnlineClock();
    void StatusLinesUpdate();
    // The views and the read-all and write-all passes plug in here (not owned; none: the
    // window's own, which sound the tone and do nothing else).
    void SetOnlineHooks(class TOnlineHooks* hooks);
    void SetReadWriteAllOps(class TReadWriteAllOps* ops);
    class TOnlineMachine& OnlineMachine();
    uint8_t DeviceNumber = 1;
    uint8_t ParameterState = 0;
    bool FirstActivation = true;
    bool ReadAllRequest = false;
    bool WriteAllRequest = false;
    int32_t CamWriteRequest = 0;
    int32_t PendingCamWrite = 0;
    uint8_t SessionMode = 0;
    uint16_t UpdateResult = 0;
    class QTimer* Timer1 = nullptr;
    QAction* Online1 = nullptr;
    QToolButton* OnlineButton = nullptr;
    QToolButton* ReadAllButton = nullptr;
    QToolButton* WriteAllButton = nullptr;
    QMenu* Geraet1 = nullptr;
    QAction* DeviceReset1 = nullptr;
    QAction* FehlerSpeicher1 = nullptr;
    QAction* Werkseinstellung1 = nullptr;
    QAction* Empfangen1 = nullptr;
    QAction* Senden1 = nullptr;
    QAction* Beenden1 = nullptr;
    QAction* Global1 = nullptr;
    class TStatusPanels* StatusDrawing = nullptr;
    class TMainOnline* Online = nullptr; // a child object: the machine and its window side

    // Parameter options dialog (OptionsFrm.cpp)
    // Lists every parameter in the options dialog and shows it modally; without parameters
    // message 18.
    void Optionen1Click();
    // The rows' help buttons of parameter `tag` enabled or disabled; a disabled one is also
    // hidden.
    void EnableHelpInfoButton(int32_t tag, bool enable);
    QAction* Optionen1 = nullptr;

    // Reading all, writing all and comparing (MainReadWrite.cpp)
    // The receive and send commands only raise requests (`ReadAllRequest`, `WriteAllRequest`);
    // the online timer serves them through the operations InstallReadWriteAll hands it. See
    // ReadWriteAll.h for what a cyclic tick calls, in which order.
    void ReadAllButtonClick();
    void WriteAllButtonClick();
    void CopyDeviceValuesToPc();
    void CopyPcValuesToDevice();
    void ShowArticleNumber(const QString& text);
    void ShowSerialNumber(const QString& text);
    QString CheckZQICText(const QString& text);
    void Werkseinstellung1Click();
    // Gives the online timer the passes and the comparison, and the passes the window: call once
    // when the online controls exist.
    void InstallReadWriteAll();
    struct TReadWriteState ReadWriteState();
    uint8_t TickResult = 0; // what this cyclic tick did: kTickWritePass, kTickWriteSaved, ...
    class TMainReadWrite* ReadWrite = nullptr; // a child object: the passes' window side

    // Parameter pages (MainPages.cpp)
    // The page control with its general page `TabSheet1` (which takes the device view), the
    // general page's picture and labels where the form has none, and the page builder as
    // `TypeFileView` and the rows' host. Call once after the window's controls exist.
    void CreatePageControl();
    // The general page's captions in the current language, their column aligned.
    void ApplyGeneralPageCaptions();
    // `RefreshRow` for every row in list order, without the special rows.
    void RefreshAllRows(bool clearChanged);
    // RefreshAllRows (false) when there is a row.
    void RefreshRowsAfterLoad();
    // Advances the first "Invertieren" row to its next entry, marked edited.
    void ToggleInvertRow();
    // The characteristic-curve picture `n` of the joystick page on `sheet`, when its file exists.
    void ShowJoystickCurveImage(QWidget* sheet, int32_t n);
    class QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QLabel* Image1 = nullptr;        // device picture; its "Tag" property is 1 while one is shown
    QLabel* Label5 = nullptr;        // caption of DevFileDate
    QLabel* Label6 = nullptr;        // caption of ArtLabel
    QLabel* Label7 = nullptr;        // caption of SerLabel
    QLabel* Bez1 = nullptr;          // in front of the device combo box; hint: the loaded type file
    QWidget* ProjectPanel = nullptr; // the general page's project, owner and memo form
    // What the parameter-file open dialog offers (set by the load when Graphic1 is visible).
    QString OpenDialog1Filter;
    QString OpenDialog1DefaultExt;
    // The entry the next invert toggle selects; a load starts it at 0 again.
    int32_t InvertIndex = 0;
    class TPageBuilder* Pages = nullptr; // a child object

    // Cam table (MainCams.cpp)
    // The cam table and lists of a new type file; the cam page's list, update and graph controls
    // get their handlers, and the page shows its editing or its list controls whenever it becomes
    // the active page (editing while the read-all button is enabled).
    void BuildCamList();
    void CamListDblClick();
    void CamUpdateClick();
    void CamGraphClick();

    // Single-value display and joystick (app/files/MainValueDisplay.cpp)
    // The display over `PageControl1` and the joystick view, registered with the page builder
    // and the page control's change; called by CreatePageControl.
    void InstallValueDisplay();
    // Double-click on the name of a cyclic or computed row: online, the display for that row
    // (`item`, or without one the first parameter of the label's name); offline message 18.
    void OpenValueDisplay(QLabel* nameLabel, const class TPrmItem* item = nullptr);
    // Opens or ends the display according to `ValueDisplayName`.
    void ApplyValueDisplay();
    // The close button: controls released, the page shown, all cyclic parameters read again.
    void CloseValueDisplay();
    // Going online, going offline and a new type file end an open display.
    void EndValueDisplay();
    // Opens the display's controls (`build`; `item` is the displayed parameter, looked up when
    // none is given) or shows a new value.
    void UpdateValueDisplay(bool build, const QString& value, const QString& name,
                            class QTabWidget* parent, const QString& unit,
                            const class TPrmItem* item = nullptr);
    // The online timer's call for the displayed row (`item` its parameter, looked up when none is
    // given): the user's choices, then the new value.
    void ValueDisplayTick(const QString& value, const class TPrmItem* item = nullptr);
    // Whether `row` is the displayed one: several rows may share a name.
    bool IsValueDisplayRow(const class TPrmCombo& row) const;
    void ShowDiffFailureList();
    void CloseDiffFailureList();
    void PageControl1Change();
    void SetCamPageButtons(bool save, bool restore);
    // (value, set): the current value, set first when `set` is true.
    bool ValueDisplayActive(bool value, bool set);
    QString ValueDisplayName(const QString& value, bool set);
    int32_t ValueDisplayPage(int32_t value, bool set);
    bool JoystickParametersComplete() const;
    void ResetJoystickParameters();
    void SetJoystickParameter(uint16_t number, uint16_t value);
    void DrawJoystickCurve();
    void SetJoystickHasY(bool hasY);
    void DrawJoystickMarker(int32_t x, int32_t y);
    class TValueDisplay* ValueDisplay = nullptr; // child objects
    class TJoystickView* Joystick = nullptr;
    class TValueDisplayViews* ValueDisplayViews = nullptr;
    bool CamButtonStatesTaken = false;
    bool CamReadAllEnabled = false;
    bool CamWriteAllEnabled = false;
    // ---- Firmware window (app/tools/MainFirmware.cpp) ----------------------------------------
    // The toolbar's firmware button, hidden until a type file offers an image.
    void CreateFirmwareButton();
    // Hides this window, shows the firmware window modally, shows this window again.
    void FirmwareButtonClick();
    // The link has gone (`GoOffline`, whatever called it): a transfer of the firmware window
    // ends with it.
    void FirmwareLinkGone();
    QToolButton* FirmwareButton = nullptr;

    // Settings dialog (Global.cpp)
    // Fills the settings dialog's summary lists (also copied into the log file).
    void BuildSettingsSummary();

    // ---- Remote control (app/tools/MainRemote.cpp) --------------------------------------------
    // The remote-control window `RemoteForm` with its server on `port`, and the remote tool
    // button; call once after the online controls exist.
    void CreateRemoteForm(uint16_t port = 1024);
    // The remote-control window; none before CreateRemoteForm.
    class QDialog* RemoteWindow() const;
    // The start switches "remote_lan" and "remote_inet": select the mode and switch the server.
    void StartRemote(bool overInternet);
    void CloseRemoteServer();
    // What the remote client does in the program, through the same operations as the buttons.
    class TRemoteActions& RemoteActions();
    class TMainRemote* Remote = nullptr; // a child object
    QToolButton* RemoteFrmButton = nullptr;

    // ---- About box, help and manuals, type-file viewer (MainHelp.cpp) ------------------------
    // The help menu items, the permanent-help and save buttons and the hint handler; called once
    // while the window's menus and toolbar are built.
    void CreateHelpControls();
    void About1Click();
    void OnlineHilfe1Click();
    void Hilfedatei1Click();
    void Betriebsanleitung1Click();
    void Steckerbelegung1Click();
    // Opens `fileName` of the "OpManuals" folder; a name leading outside it opens nothing.
    void OpenManual(const QString& fileName);
    // Opens `path` through the desktop; `ShellResultText` tells the outcome.
    bool ShellOpen(const QString& path);
    void StartProgramTool();
    void StartBdeSetup();
    void InfoButtonClick();
    void ShowHelpInfoButtons(bool show);
    // The rows' help buttons "HelpInfo<k>", k below the count the type file made, directly on a
    // page.
    QList<QWidget*> HelpInfoButtons() const;
    // A dated type file, the library bound and offline: the popup's viewer items act.
    bool TypeFileViewerAvailable() const;
    void ShowZQFile1Click();
    void EditZQFile1Click();
    void SaveZQFileButtonClick();
    // The settings dialog's button: the viewer over the window, the dialog hidden meanwhile.
    void ShowTypeFileViewer();
    QString ShellResultText = QStringLiteral("No Error");
    bool TypeFileEditMode = false;
    QAction* About1 = nullptr;
    QAction* Betriebsanleitung1 = nullptr;
    QAction* Steckerbelegung1 = nullptr;
    QToolButton* InfoButton = nullptr;
    QToolButton* SaveZQFileButton = nullptr;
    class TTypeFileViewer* TypeFileViewer = nullptr; // a child object

    // ---- Parameter files (app/files) ---------------------------------------------------------
    // The file controls (toolbar buttons, menu items, the general page's project, owner and memo
    // texts, Timer4) and the recent-files menu; every member of this block builds them first when
    // they are missing.
    void CreateFileControls();
    void Speichern1Click();
    void SaveFileButtonClick();
    void OpenFileButtonClick();
    void Oeffnen1Click();
    // True when loaded (or when a saved report was shown instead).
    bool LoadParameterFile(bool interactive, bool useStartGrfFile, bool useStartPrmFile);
    // True when the file exists and the user did not answer Yes to overwriting it.
    bool ConfirmOverwrite(const QString& fileName);
    QString MakeValidFileName(const QString& name);
    void RenameToBackup(const QString& fileName);
    bool HasExtension(const QString& fileName, const QString& extension);
    void EditProjectTextChange();
    void EditOwnerTextChange();
    void Memo1Change();
    // Recent files
    void ReadMRUList();
    void UpdateRecentMenu();
    void AddRecentFile(const QString& fileName);
    bool IsRecentFile(const QString& fileName);
    void OpenRecentFile(int index);
    void LoadRecentFile();
    void ClearListClick();
    void MRU1Click();
    void MRU2Click();
    void MRU3Click();
    void MRU4Click();
    void MRU5Click();
    // The "autoprog" start: Timer4 goes online once, 500 ms after the file was loaded.
    void StartAutoProgTimer();
    void Timer4Timer();
    // The graph, diagnostic, report, options and hash parts plug in here (not owned; none: the
    // window's own, which do nothing but pass the hash gate CheckParameterFileHash).
    void SetParameterFileBlocks(class TParameterFileBlocks* blocks);
    QString OptionFileName;          // the current parameter file, without folder
    bool DeviceFromFile = true;      // a file may switch the device type without asking
    bool ProjectTextChanged = false; // project, owner or memo edited
    QString MissingParameterList;    // parameters missing in the file loaded last
    class QToolButton* OpenFileButton = nullptr;
    class QToolButton* SaveFileButton = nullptr;
    class QToolButton* CloseButton = nullptr;
    QAction* Oeffnen1 = nullptr;
    QAction* Speichern1 = nullptr;
    QAction* ClearList = nullptr;
    QAction* MRU1 = nullptr;
    QAction* MRU2 = nullptr;
    QAction* MRU3 = nullptr;
    QAction* MRU4 = nullptr;
    QAction* MRU5 = nullptr;
    class QLineEdit* EditProjectText = nullptr;
    class QLineEdit* EditOwnerText = nullptr;
    class QPlainTextEdit* Memo1 = nullptr;
    class QTimer* Timer4 = nullptr;
    class TMainFiles* Files = nullptr; // a child object: recent files and the file dialogs' side

    // Graph mode (app/files/GraphMode.cpp)
    // The chart beside the page control, the graphic tool buttons, the graphic options and
    // progress forms; called once by FormCreate after the page control exists.
    void CreateGraphMode();
    void GrafikButtonClick(int n);
    void Graphic1Click();
    // Toggles between the parameter pages and the chart of graphic n = 1..5.
    void ShowGraph(int n);
    void PlotGraph(int n, int32_t first);
    void ScaleValueAxis();
    // The enabled states of the controls that a view disables while it is shown.
    void SaveAndDisableControls();
    void RestoreControls();
    void ResetGraphExtremes();
    // The recorded graphics of the program.
    GraphicBuffers Graphics;
    class TGraphMode* GraphMode = nullptr; // a child object
    // The states SaveAndDisableControls saved; a child object, made at its first use.
    class TSavedControls* SavedControls = nullptr;

    // ---- Printing (app/files) -----------------------------------------------------------------
    // The print button after the save button and the print menu item after the save item.
    void CreatePrintControls();
    // The report forms, once a printer was found at start-up; enables the print controls.
    void CreateReportForms();
    void PrintButtonClick();
    void Drucken1Click();
    QString ReplaceDots(const QString& name);
    class TQuickReport1* QuickReport1 = nullptr; // none without a printer
    class TQuickReport2* QuickReport2 = nullptr;
    class QToolButton* PrintButton = nullptr;
    QAction* Drucken1 = nullptr;

    // ---- Log file and log view; hash files and log-in (app/files) -----------------------------
    // The log menu items, the search buttons and Timer3; called once while the window's menus and
    // toolbar are built.
    void CreateLogControls();
    void LogFile1Click();
    void LogFile2Click();
    // Writes "Quantrel.log" from the library's telegram lines and the link data.
    void WriteLogFile();
    void LogListClick();
    void LogListDblClick(int index);
    void ExplainLogLine(int index);
    void Timer3Timer();
    void SearchButtonClick();
    void SearchNextButtonClick();
    void ShowStatusText(const QString& text);
    // The ready button `LogFileReadyButton` that ends the views in the pages' place (the type-file
    // viewer, the difference-failure list): on the tool panel, made there at its first use.
    class QAbstractButton* LogFileReadyButtonOnPanel();
    QToolButton* LogFileReadyButton = nullptr; // none before its first use
    QAction* LogFile1 = nullptr;
    QAction* LogFile2 = nullptr;
    QToolButton* SearchButton = nullptr;
    QToolButton* SearchNextButton = nullptr;
    class QTimer* Timer3 = nullptr;
    int32_t LogUnlockCount = 0;
    int32_t SearchLineIndex = 0;
    class TMainLog* Log = nullptr; // a child object: the log view
    // The load gate of parameter files: true lets the load go on.
    bool CheckParameterFileHash(const QString& fileName);
    // The user log-in at the identification of a hash device; true when accepted.
    bool HashLogIn();
    // The programming report after a completed write of all parameters.
    bool WriteProgInfoLog(bool hashedFile);
    // The serial number the device answered at the identification of the current or last link;
    // a file load never sets it.
    void NoteDeviceSerialNo(const QString& deviceText);
    QString DeviceSerialNo;
    bool HashFileLoaded = false;
    QString HashGateFileName;            // the last file the gate let load, without folder
    class THashCalc* HashCalc = nullptr; // lives in the window's log object

    // ---- Barcode label and diagnostic memory (app/tools) ----------------------------------------
    // The barcode window with the code of `ZQICValue`, modal.
    void ZQICButtonClick();
    // The diagnostic-memory window, modal.
    void FehlerSpeicher1Click();

private:
    void CreateControls();
    void ReadConfiguration();
    QString LoadedDevice; // set by LoadTypeFile
};

extern TMain* Main;
