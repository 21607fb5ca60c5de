// The online state machine: what the program does on every 50 ms tick while the device link is
// open. The library's thread runs the telegrams; the program learns everything by polling
// `DLLGetStatus` and reacts once to every change of the state, plus per-tick work during the link
// search, the identification and cyclic reading. The rules live here without widgets; the main
// window answers through `TOnlineWindow`, the views it drives (graphs, value display, joystick,
// firmware window, parameter files) through `TOnlineHooks`, the read-all and write-all passes
// through `TReadWriteAllOps`. The settings it goes by (link option and port,
// language, brand, the type file's build-number and diagnostic-memory options, loading the last
// parameter file, the graph sample time, the "dbe" switch) are read where they live, at the moment
// they are used: what the identification loads in a tick counts in the same tick.
#pragma once

#include "app/model/ValueArea.h"
#include "app/online/DeviceLinkApi.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

class TPrmItem;
class TPrmCombo;

// The library's `CommState` (low byte of `DLLGetStatus`) as the program sees it.
namespace LinkState {
inline constexpr int32_t Closed = 0;
inline constexpr int32_t Search = 1;
inline constexpr int32_t Identify = 2;
inline constexpr int32_t Ready = 3;
inline constexpr int32_t ListRead = 4;
inline constexpr int32_t ListWrite = 5;
inline constexpr int32_t Cyclic = 6;
inline constexpr int32_t Lost = 7;
inline constexpr int32_t FirmwareWriteRunning = 11;
inline constexpr int32_t FirmwareWriteDone = 13;
inline constexpr int32_t ReadStarting = 14; // a memory read starts
inline constexpr int32_t ReadRunning = 15;
inline constexpr int32_t ReadDone = 16;
inline constexpr int32_t ArticleWritten = 18;
inline constexpr int32_t SerialWritten = 20;
inline constexpr int32_t DeviceBlockReading = 21;
inline constexpr int32_t ZqicWritten = 24;
} // namespace LinkState

// `SessionMode`: what the status bar's clock shows.
namespace Session {
inline constexpr uint8_t NeverOnline = 0;
inline constexpr uint8_t Cyclic = 1; // the clock runs
inline constexpr uint8_t Stopped = 2;
inline constexpr uint8_t GoingOnline = 4;
inline constexpr uint8_t LinkSearch = 5;
} // namespace Session

// 31 ticks (about 1.55 s) without a new valid answer end the link.
inline constexpr int32_t kStallTickLimit = 30;
// Graph buffers hold this many samples (the recording stops there).
inline constexpr int64_t kGraphicSampleLimit = 500000;
// The tone of parameter 0x5500 never lasts longer than this.
inline constexpr int kMaxToneMs = 2000;
// `DLLAddPrmItem` gets this for a parameter read cyclically.
inline constexpr uint8_t kCyclicFlag = 1;
// The hash device's log-in was accepted: appended to message 15.
inline constexpr char kHashDeviceSuffix[] = " (Hash-Device)";

// The library's interface code for the link option of the settings (exact texts; any other text
// gives the 9600 baud serial code 3).
uint8_t InterfaceCodeFor(const QString& linkOption, bool portAutoSearch, bool useDelayedTelegrams);

// `text` with the maker's name taken out for brands other than 0; brands other than 5 put their
// own firm's name in its place.
QString ReplaceMakerName(const QString& text, int brandIndex, const QString& brandFirmName);

// The device number of the "devadr" input box: empty means 1; only 1..9 are accepted.
std::optional<uint8_t> ParseDeviceNumber(const QString& text);

// The online clock: "m:ss", or "h:mm:ss" from the first hour on; `seconds` gets the whole seconds.
QString OnlineClockText(int64_t milliseconds, int32_t& seconds);

// The cycle flag registered for a parameter: cyclic whenever its cycle time is above 0.
uint8_t CycleFlagFor(int32_t cycleTime);

// The PC value of a graph parameter as the 32-bit sample the recorder stores (BYTE and WORD
// zero-extended, CHAR and SHORT sign-extended, 64-bit types cut to their low half, FLOAT truncated
// towards zero); nothing for STRING and unknown types.
std::optional<int32_t> GraphSampleValue(const TPrmItem& item);

// Reads the parameter's value from the library's memory into `into` with the read export of its
// type; false for a type without one (nothing is read).
bool ReadItemValue(const TDeviceLinkFunctions& api, const TPrmItem& item, TValueArea& into);

// Whether a row of the cyclic tick is read at all (by the rules on its item alone).
bool ItemIsReadable(const TPrmItem& item);

// The stall rule: a link whose count of valid answers stands still for 31 ticks is lost, unless
// the last state was the link search or a transfer above 6.
class TStallRule {
public:
    // The status to go on with: `status` itself, or with its state replaced by 7 when stalled.
    int32_t Apply(int32_t status, int32_t lastLinkStatus);
    void ResetTicks() { StallTicks = 0; }

    uint16_t LastProgressWord = 0;
    int32_t StallTicks = 0;
};

// The 0x5500 tone: sounds once per change to a value other than 0.
class TBeepRule {
public:
    struct Tone {
        int FrequencyHz = 0;
        int DurationMs = 0;
    };
    // The tone to sound for the parameter's value this tick, if any.
    std::optional<Tone> Next(uint32_t value);

    uint32_t BeepValue = 0;
};

// What the machine asks of the main window. Defaults answer as a window without controls would.
class TOnlineWindow {
public:
    virtual ~TOnlineWindow() = default;
    virtual void SetStatusText(int panel, const QString& text) {
        (void)panel;
        (void)text;
    }
    virtual void ShowOnlineState(uint8_t state) { (void)state; }
    virtual void ShowOnlineClock() {}
    virtual void GoOffline() {}
    // Change to 1 before the first cyclic tick: device texts "---", picture and numbers hidden.
    virtual void ClearDeviceLabels() {}
    // Identification texts of the device.
    virtual void ShowFirmware(const QString& text) { (void)text; }
    virtual void ShowFirmwareDate(const QString& text) { (void)text; }
    virtual void ShowBaudrate(const QString& text) { (void)text; }
    virtual QString DeviceLabelText() const { return {}; }
    virtual void SetDeviceLabel(const QString& text) { (void)text; }
    virtual void ShowArticleNumber(const QString& text) { (void)text; }
    virtual void ShowSerialNumber(const QString& text) { (void)text; }
    // The article and serial labels as shown.
    virtual QString ArticleText() const { return {}; }
    virtual QString SerialText() const { return {}; }
    // The ZQIC as the device returned it; the window checks and shows it.
    virtual void ShowZQIC(const QString& deviceText) { (void)deviceText; }
    // The ZQIC as shown, and its button and label made visible.
    virtual QString ZQICShown() const { return {}; }
    virtual void ShowZQICControls() {}
    // A hash device: the last parameter file is no longer loaded automatically.
    virtual void StopLoadingLastFile() {}
    // The device combo box.
    virtual void DisableDeviceChoice() {}
    virtual QString DeviceChoiceText() const { return {}; }
    virtual void SetDeviceChoiceText(const QString& text) { (void)text; }
    virtual void SetDeviceChoiceIndex(int index) { (void)index; }
    virtual bool LoadTypeFile(const QString& deviceName) {
        (void)deviceName;
        return false;
    }
    virtual void ShowDevicePictureIfPresent() {}
    virtual void EnableFirmwareButtonIfVisible() {}
    // Shows the item's PC value in its row, clearing the edited state (special rows excluded).
    virtual void RefreshRow(TPrmCombo& row) { (void)row; }
    // The row's value text, for the single-value display.
    virtual QString RowValueText(const TPrmCombo& row) const {
        (void)row;
        return {};
    }
};

// Operations of the views that the machine calls; every default does nothing.
class TOnlineHooks {
public:
    virtual ~TOnlineHooks() = default;
    // Graph recording and the live chart.
    virtual bool HasGraphics() const { return false; }
    virtual int64_t GraphicSampleCount() const { return 0; }
    virtual void StoreGraphicSample(int32_t value, uint16_t prmNo) {
        (void)value;
        (void)prmNo;
    }
    virtual void NextGraphicSample() {}
    virtual void ResetGraphicSamples() {}
    // The recording's buffer-full flag: set once the full buffer was reported, cleared when the
    // recording restarts.
    virtual bool GraphBufferFullShown() const { return false; }
    virtual void SetGraphBufferFullShown() {}
    virtual void LiveChartStep() {}
    // The single-value display.
    virtual bool ValueDisplayOpen() const { return false; }
    // Whether the display shows this row (the one its user double-clicked).
    virtual bool IsValueDisplayRow(const TPrmCombo& row) const {
        (void)row;
        return false;
    }
    // A new value of the displayed row, whose parameter is `item`.
    virtual void UpdateValueDisplay(const QString& valueText, const TPrmItem& item) {
        (void)valueText;
        (void)item;
    }
    // The joystick view.
    virtual bool JoystickParametersComplete() const { return false; }
    virtual void SetJoystickHasY(bool hasY) { (void)hasY; }
    virtual void DrawJoystickMarker(int32_t x, int32_t y) {
        (void)x;
        (void)y;
    }
    // The hash device's user log-in; without a log-in form nobody is let in.
    virtual bool HashLogIn() { return false; }
    // The device's last parameter file, loaded without a dialog.
    virtual void LoadLastParameterFile() {}
    // The firmware window.
    virtual int32_t FirmwareState() const { return 0; }
    virtual void SetFirmwareState(int32_t state) { (void)state; }
    virtual bool FirmwareWindowActive() const { return false; }
    virtual bool FirmwareWindowOpenedByRemote() const { return false; }
    // Lost link with the window active: stop, hide, tell "Communication-Failure !!", close.
    virtual void FirmwareWindowLinkFailure() {}
    virtual void FirmwareWriteDone() {}
    virtual void FirmwareReadDone() {} // progress and animation hidden, timer stopped
    virtual void SetFirmwareProgress(int32_t position) { (void)position; }
    virtual void StartVerifyRead() {}
    virtual void VerifyReadDone() {}
    virtual void StartFirmwareWrite() {}
    virtual void ShowDeviceBlockThenSecurityCopyRead() {}
    virtual void BlockReadDone() {}
    virtual void DeviceBlockDone() {}
    virtual int32_t SerialNumberToWrite() const { return 0; }
    virtual void ArticleSerialWriteDone() {}
    virtual void ZqicWriteDone() {}
    virtual void StartProgramTool() {}
    // The cam table's used rows in table order, each as cam number * 256 + track number.
    virtual QList<uint16_t> UsedCamIndexes() const { return {}; }
    // The main window's operations around going online and offline.
    virtual bool CheckUsbAdapterPort() { return true; }
    virtual void WriteLogFile() {}
    virtual void SetCamPageButtons(bool save, bool restore) {
        (void)save;
        (void)restore;
    }
    // The single-value display: its parameter name cleared and the display ended (going online or
    // offline).
    virtual void EndValueDisplay() {}
    virtual void ShowSettingsDialog() {}
    // Start-up with a file or a remote switch on the command line.
    virtual void StartRemote(bool overInternet) { (void)overInternet; }
    virtual void CloseRemoteServer() {}
    virtual void LoadGraphicFile(const QString& path) { (void)path; }
    virtual void LoadRecentFile(const QString& path) { (void)path; }
    virtual void StartAutoProgTimer() {}
    virtual bool ProjectTextChanged() const { return false; }
    // The PC's tone (never blocks).
    virtual void Beep(int frequencyHz, int durationMs) {
        (void)frequencyHz;
        (void)durationMs;
    }
};

// The read-all and write-all passes and the comparison, served on a cyclic tick.
class TReadWriteAllOps {
public:
    virtual ~TReadWriteAllOps() = default;
    // Start of every cyclic tick: the tick result byte back to 0.
    virtual void StartCyclicTick() {}
    // The read-all wait: the library reads the whole list. Returns the library state the wait
    // ended in: 6 when the pass was completed, 0 or 7 when the link ended it.
    virtual int32_t ReadAllWait() { return LinkState::Cyclic; }
    // The write-all pass; false when it ended the tick.
    virtual bool WriteAllPass() { return true; }
    // After the rows: cam reads, firmware "Boot" check, comparison.
    virtual void AfterReadAll() {}
    // End of the tick: autoprog end and the success message of a write.
    virtual void EndOfTick() {}
    // The changed-parameters dialog's pending status is dropped.
    virtual void ClearPendingChangeStatus() {}
};

// The online flags, which live in the main window because other parts of the program set them;
// the machine reaches them by reference.
struct TOnlineFlags {
    bool& Timer1Busy;
    bool& CycleReached;
    bool& TypeFileLoaded;
    bool& TakeDeviceValues;
    bool& ConfirmDifferences;
    bool& HashDevice;
    bool& HashProgrammingAllowed;
    bool& ReadAllRequest;
    bool& WriteAllRequest;
    int32_t& CamWriteRequest; // 8 after a cam was edited on the cam page
    int32_t& PendingCamWrite; // 8: the next cyclic tick raises WriteAllRequest
    uint8_t& SessionMode;
};

class TOnlineMachine {
public:
    TOnlineMachine(const TDeviceLinkFunctions& api, TOnlineFlags flags, TOnlineWindow& window);

    void SetHooks(TOnlineHooks* hooks);
    void SetReadWriteAll(TReadWriteAllOps* ops);
    TOnlineHooks& Hooks() const { return *HookSet; }
    TReadWriteAllOps& ReadWriteAll() const { return *Ops; }

    // One tick of `Timer1`.
    void Tick();
    // The link goes offline or comes up: write requests, pending cam writes and a pending change
    // status are dropped, so nothing reaches the next device before it was compared. Counted in
    // `LinkChanges`.
    void ClearWriteRequests();
    // A long device step (a block or memory read) has just been started and put the library into
    // `runningStatus`. The timer acts on a change of the link status, and a short step can end
    // before the next tick with the same done status as the step before it: the timer takes the
    // step as last seen running, so its end counts as a change whenever the next tick comes.
    void StepStarted(int32_t runningStatus) { LastLinkStatus = runningStatus; }

    int32_t LinkStatus = 0;
    int32_t LastLinkStatus = 0;
    // How often the link went offline or came up. A box that a tick shows lets the user or the
    // remote client take the link offline or open a new one meanwhile: the tick sees the count
    // change and leaves the rest of its work, which belonged to the link that is gone.
    uint32_t LinkChanges = 0;
    uint16_t StatusProgressWord = 0;
    TStallRule Stall;
    int32_t RetryDots = 0;
    int32_t DotTicks = 0;
    QDateTime OnlineStartTime;
    QDateTime LastClockTime;
    int32_t OnlineSeconds = 0;
    bool HashLogInDone = false;
    QString DeviceSuffix;
    uint32_t DeviceBuildNumber = 0;
    QString FirmwareVersion; // the device's version text, as the identification read it
    // The library was told to read the build number when the link was opened (going online sets
    // it); without that, a build number the identification's type file asks for is registered as
    // a parameter and taken from the first read-all.
    bool BuildNumberAskedAtOpen = false;
    bool BuildNumberFromList = false;
    uint32_t GoodTelegrams = 0;
    uint32_t FailedTelegrams = 0;
    int32_t GraphTickCount = 0;
    int32_t JoystickLastValue = -1;
    TBeepRule Beep;

private:
    void ClockAndDots();
    void ChangeAction(int32_t state);
    void LinkLost();
    void ReadDone();
    void PerTick(int32_t state);
    void LinkSearchText();
    void Identify();
    // Steps 9 to 12: false when the tick ends there.
    bool CheckDevice(const QString& id);
    void ShowBuildNumber();
    void RegisterItems();
    void Cyclic();
    void ReadAllBroken(int32_t state);
    void ReadAllEndedUnderIt();
    // The link went offline or came up since this tick began (in a box it showed).
    bool LinkGoneInTick() const { return LinkChanges != TickLinkChanges; }
    void CyclicRows();
    void JoystickStep();
    void FailIdentification(int message);

    const TDeviceLinkFunctions& Api;
    TOnlineFlags Flags;
    TOnlineWindow& Window;
    TOnlineHooks DefaultHooks;
    TReadWriteAllOps DefaultOps;
    TOnlineHooks* HookSet = &DefaultHooks;
    TReadWriteAllOps* Ops = &DefaultOps;
    uint32_t TickLinkChanges = 0;
};
