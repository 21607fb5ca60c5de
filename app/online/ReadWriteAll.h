// Reading all parameters from the device, writing the edited ones, and comparing PC and device
// values: the rules without the window. The online timer runs the passes inside its cyclic tick;
// everything the passes show or ask of the main window goes through `TReadWriteHost`, and the
// cams through `TCamRows`, so both can be replaced in tests.
//
// The main window hands these passes to the online timer as its `TReadWriteAllOps`
// (TMain::InstallReadWriteAll). Per cyclic tick the timer calls, in this order:
//   StartCyclicTick                        TickResult := 0
//   ReadAllWait        with ReadAllRequest   the library reads the whole list; a pass the link
//                                            ended (state 0 or 7) ends the tick: nothing of it
//                                            is read or compared, the link is handled as lost;
//                                            a pass ended by another link or another step of
//                                            the library ends the tick the same way, and the
//                                            next tick serves the link in the state it is in
//   WriteAllPass       with WriteAllRequest  false ends the tick at once; otherwise it raised
//                                            ReadAllRequest, so the rest runs in read-all form,
//                                            unless an edited row failed its check (no write)
//   (rows)             with ReadAllRequest   every row whose item passes its read rule is read
//                                            into `DeviceValue` (rows without a cycle time too)
//   AfterReadAll       with ReadAllRequest   cams, boot-loader check, comparison and dialog;
//                                            without it the timer clears WriteAllRequest itself
//   EndOfTick          always                end messages and the "autoprog" close
// and ClearPendingChangeStatus whenever the link goes offline or comes up, together with the
// write requests, so nothing is written to the next device before it was compared.
#pragma once

#include "app/model/CamTable.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"

#include <QString>
#include <cstdint>
#include <optional>

class TPrmCombo;
class TPrmComboList;

// The status bar's progress bar is this many pixels wide; the waits grow it by one per poll.
inline constexpr int kStatusProgressMax = 230;
// UpdateResult of a write whose link failed before the device answered the save.
inline constexpr std::uint16_t kLinkFailedResult = 9999;
// Device answers to the save from this number on are information texts, not errors.
inline constexpr std::uint16_t kFirstDeviceInformation = 1000;

// Bits of the tick result (`TMain::TickResult`).
inline constexpr std::uint8_t kTickWritePass = 1;     // a write-all pass ran
inline constexpr std::uint8_t kTickWriteSaved = 2;    // the device saved it (result 0)
inline constexpr std::uint8_t kTickCompareSilent = 4; // a comparison ran without the dialog

// The changed-parameters dialog's decision, kept between showings (`ParaChangeStatus`).
inline constexpr std::uint8_t kParaChangeNone = 0;
inline constexpr std::uint8_t kParaChangeTaken = 3; // device data taken into the PC
inline constexpr std::uint8_t kParaChangeWrite = 7; // PC data to be written on the next tick
extern std::uint8_t ParaChangeStatus;

// Writable parameters from here on are the program's own (tones, joystick); never compared.
inline constexpr std::uint16_t kFirstProgramParameter = 0x5000;

// ---- Cams ------------------------------------------------------------------------------------

// The used rows of the cam table, in table order (up to the first free row).
class TCamRows {
public:
    virtual ~TCamRows() = default;
    virtual int Count() const = 0;
    virtual TCamRow& Row(int index) = 0;
    // The device start (kind 1), end (2) or both (3) of row `index` lie in their parameters'
    // ranges; any other kind is true.
    virtual bool CheckCamRange(int kind, int index) const = 0;
};

// The cam table in use: the program's `CamTable` unless another one is installed (tests). A table
// without used rows reads, compares, writes and lists no cam.
TCamRows* CamRows();
// Installs `rows` (not owned); none restores the program's table.
void SetCamRows(TCamRows* rows);

// ---- What the passes need of the main window --------------------------------------------------

// Every hook does nothing by default, except the row refreshes (on `PrmComboList`) and the
// changed-parameters dialog (the program's one `ParaChangeForm`). The main window installs its own.
class TReadWriteHost {
public:
    virtual ~TReadWriteHost() = default;

    // Status bar: panel 0 text, the progress bar (TMain::ShowStatusProgress), the parameter state
    // (TMain::ShowParameterState).
    virtual void ShowStatusText(const QString& text) { (void)text; }
    virtual void ShowStatusProgress(int steps, bool clear) {
        (void)steps;
        (void)clear;
    }
    virtual void ShowParameterState(std::uint8_t state) { (void)state; }
    // The hourglass while a pass runs.
    virtual void SetBusyCursor(bool busy) { (void)busy; }
    // Called on every poll of a wait, after the status bar was drawn: the status bar is painted.
    // Nothing else of the program runs while a pass waits (no timer, posted call, socket, box or
    // window); what arrives meanwhile runs once the pass has ended.
    virtual void KeepWindowPainted() {}
    // " (Hash-Device)" or empty, behind message 15.
    virtual QString DeviceSuffix() const { return {}; }
    // A read-all or write-all pass starts: the joystick view forgets its last value (-1).
    virtual void PassStarted() {}

    // Going offline and the session state (TMain::GoOffline, SessionMode, CycleReached).
    virtual void GoOffline() {}
    virtual std::uint8_t SessionMode() const { return 0; }
    virtual void SetSessionMode(std::uint8_t mode) { (void)mode; }
    virtual void SetCycleReached(bool reached) { (void)reached; }
    // The "autoprog" start mode.
    virtual bool AutoProgMode() const { return false; }
    // The identified device may be programmed (not a hash device waiting for its log-in).
    virtual bool ProgrammingAllowed() const { return true; }

    // The firmware label's text ("Boot" for a device in its boot loader) and whether the firmware
    // button is offered.
    virtual QString FirmwareText() const { return {}; }
    virtual bool FirmwareButtonOffered() const { return false; }

    // The joystick characteristic (its parameters are complete, reset, one parameter, redraw).
    virtual bool JoystickParametersComplete() const { return false; }
    virtual void ResetJoystickParameters() {}
    virtual void SetJoystickParameter(std::uint16_t number, std::uint16_t value) {
        (void)number;
        (void)value;
    }
    virtual void DrawJoystickCurve() {}

    // TMain::RefreshAllRows and TMain::RefreshRowsAfterLoad.
    virtual void RefreshAllRows(bool clearChanged);
    virtual void RefreshRowsAfterLoad();

    // The changed-parameters dialog: its captions for `mode`, then shown modally.
    virtual void SetParaChangeMode(std::uint8_t mode);
    virtual void ShowParaChangeDialog();

    // After a completed write: the programming report (THashCalc::WriteProgInfoLog) and, for
    // "autoprog", closing the main window.
    virtual bool HashFileLoaded() const { return false; }
    virtual void WriteProgInfoLog(bool hashedFile) { (void)hashedFile; }
    virtual void CloseMainWindow() {}
};

TReadWriteHost& ReadWriteHost();
// Installs `host` (not owned); none restores the default one.
void SetReadWriteHost(TReadWriteHost* host);

// The online state the passes read and set: the main window's fields, by reference.
struct TReadWriteState {
    bool& ReadAllRequest;
    bool& WriteAllRequest;
    bool& ConfirmDifferences;
    bool& TakeDeviceValues;
    std::uint16_t& UpdateResult;
    std::uint8_t& TickResult;
};

// ---- Values by data type ------------------------------------------------------------------------

// The read export of `dataType` (2 to 11) for `number`, into `area`; false for other types.
bool ReadValueByType(std::uint16_t number, std::uint8_t dataType, TValueArea& area);
// The write export of the item's type with its PC value and `Changed`; false for other types.
bool WritePcValue(const TPrmItem& item);
// A row of the cyclic tick is read in its read-all form: not an edited "cx" item, no cam number,
// a data type 2 to 11.
bool ReadsWithReadAll(const TPrmItem& item);
// The read of a read-all: the device's value into `DeviceValue`.
void ReadDeviceValue(TPrmItem& item);

// PC and device value differ, compared by type (integers by their byte count, FLOAT as floats
// unless their bits are equal, STRING as texts); other type codes never differ.
bool ValuesDiffer(const TPrmItem& item);
// Copies the value with the byte count of the type (STRING: the text); other codes nothing.
void CopyValueByType(std::uint8_t dataType, const TValueArea& from, TValueArea& to);

// Device values (and cam device ends) into the PC values, and the other way.
void CopyDeviceValuesToPc(TPrmList& items, TCamRows* cams);
void CopyPcValuesToDevice(TPrmList& items, TCamRows* cams);
// The same on `PrmList` and `CamRows()`.
void CopyDeviceValuesToPc();
void CopyPcValuesToDevice();

// ---- The passes -------------------------------------------------------------------------------

// The read-all wait: the library reads every parameter and cam while the status bar's bar grows,
// polling every 10 ms while the library is in its list read (4). It ends with 6 when the library
// completed the pass; state 0 or 7 (link closed or lost) and any other state (the link replaced or
// switched to another step under the wait) end it early. Returns the last state seen.
std::uint8_t ReadAllWait(TReadWriteHost& host);

// The write-all pass over the rows: edited parameters and changed cams to the library, the
// library's write, save and read-back waited for (polls every 50 ms while the library is in its
// list write, 5), `UpdateResult` decoded. Any state but 6 ends the wait as a failed link.
// False when the tick ends here (failed link or device information, which goes offline). An
// edited row that fails its value check (message shown) ends the request first: nothing is
// written and the tick goes on without a write.
bool WriteAllPass(TReadWriteState& state, const TPrmComboList* rows, TReadWriteHost& host);

// After the rows were read in a read-all: cams read back, the boot-loader check and the
// comparison, with the dialog's "store PC data" decision raising the next write.
void FinishReadAll(TReadWriteState& state, TReadWriteHost& host);

// End of the cyclic tick: "All Parameter identical" or the write's success message.
void EndOfReadWriteTick(TReadWriteState& state, TReadWriteHost& host);

// ---- Comparing
// ------------------------------------------------------------------------------------

// ---- A pass nobody at the PC answers ---------------------------------------------------------

// A pass the remote client's command started (a write-all with its read-back and comparison, or
// going online through the identification and the first read-all and comparison) runs with nobody
// at the PC until it has ended. The remote side marks it; the end of the tick that completes it,
// and the user's own commands, clear the mark.
void SetRemotePass(bool running);
bool RemotePassRunning();

struct TDifferences {
    bool Parameters = false; // writable parameters differ (marked `Changed`)
    bool Cams = false;       // cams differ (marked changed)
};

// Marks what differs and takes over silently what the device decides: read-only values,
// unsigned writable values and command rows.
TDifferences MarkDifferences(TPrmList& items, TCamRows* cams);

// What the comparison did with the differences it found.
enum class TComparison {
    Silent, // nothing differed, or the PC took the device's values without a dialog
    Dialog, // the changed-parameters dialog decided
    // Nobody at the PC to decide (`Unattended`): the dialog is not shown, the PC values stay, the
    // differing rows stay marked changed and the parameter state says that parameters differ.
    Kept,
};
// The comparison after a read: marks, then copies silently (`TakeDeviceValues`), shows the
// changed-parameters dialog (`ConfirmDifferences`, forced in "autoprog") or copies with the status
// kParaChangeTaken. While nobody sits at the PC the dialog is not shown: nothing is copied and
// nothing written (`TComparison::Kept`); the trace and the status bar say so.
TComparison CompareDifferences(std::uint8_t mode, TReadWriteState& state, TReadWriteHost& host);
// True when the differences went to the dialog or were kept for the person at the PC.
bool CompareDeviceValues(std::uint8_t mode, TReadWriteState& state, TReadWriteHost& host);
// The same with the main window's state (defined beside the main window).
bool CompareDeviceValues(std::uint8_t mode);

// ---- Save result
// ----------------------------------------------------------------------------------

enum class TUpdateOutcome {
    Saved,             // 0
    DeviceError,       // 1 to 999: the values stay, online mode goes on
    DeviceInformation, // 1000 and above, except kLinkFailedResult: offline
    LinkFailed,        // kLinkFailedResult
};
TUpdateOutcome DecodeUpdateResult(std::uint16_t result);
// Message 123, the number, a line break and the device's error text for it.
QString DeviceErrorMessage(std::uint16_t result);

// ---- Device labels ----------------------------------------------------------------------------

// "490-01234" for 32113874 (high 16 bits, "-", low 16 bits in five digits); none for 0, -1 or a
// text that is no number (the labels are hidden).
std::optional<QString> ArticleNumberText(const QString& text);
// Four digits at least; none for 0, 65535 or no number.
std::optional<QString> SerialNumberText(const QString& text);
// The first eight characters when they are two capitals and six digits (as "EB123456"; anything
// after the eighth character is cut), otherwise "---".
QString CheckZQICText(const QString& text);

// ---- Factory settings -------------------------------------------------------------------------

// What the factory settings do with a row: leave it, or show its default (the select entry that
// holds it, or its text) and mark it for the send.
struct TFactorySetting {
    enum Kind { Leave, SelectIndex, Text };
    Kind Action = Leave;
    bool MarkEdited = false; // frame red and `Changed`; otherwise the row's mark is cleared
    // A default the row's type cannot hold: the factory settings are refused with this message,
    // which names the row, and nothing is set or written.
    std::optional<QString> Refusal;
};
// What the factory settings do with a row of `item` whose default is `defaultValue`.
TFactorySetting FactorySetting(const TPrmItem& item, std::int64_t defaultValue);
