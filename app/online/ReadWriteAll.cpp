#include "app/online/ReadWriteAll.h"

#include "app/model/CamList.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/ValueCheck.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <chrono>
#include <cstring>

std::uint8_t ParaChangeStatus = kParaChangeNone;

namespace {

// Library states (the low byte of DLLGetStatus).
constexpr std::uint8_t kStateClosed = 0;
constexpr std::uint8_t kStateListRead = 4;
constexpr std::uint8_t kStateListWrite = 5;
constexpr std::uint8_t kStateCyclic = 6;
constexpr std::uint8_t kStateLinkLost = 7;

// Messages.
constexpr int kMessageReadAll = 13;
constexpr int kMessageWriteAll = 14;
constexpr int kMessageCyclic = 15;
constexpr int kMessageWriteFailed = 17;
constexpr int kMessageErrorNo = 123;
constexpr int kMessageFirmwareInvalid = 132;
constexpr int kMessageUpdateNeeded = 133;
constexpr int kMessageConsultMaker = 134;
constexpr int kMessageWritten = 171;
constexpr int kMessageParametersDiffer = 42; // the changed-parameters dialog's title

// Parameter states of the status bar.
constexpr std::uint8_t kParameterStateChanged = 3;
constexpr std::uint8_t kParameterStateTaken = 4;
constexpr std::uint8_t kParameterStateOk = 5;
constexpr std::uint8_t kParameterStateNotUpdated = 6;
constexpr std::uint8_t kParameterStateBlank = 100;

constexpr auto kReadAllPoll = std::chrono::milliseconds(10);
constexpr auto kWriteAllPoll = std::chrono::milliseconds(50);
constexpr auto kStopCyclePause = std::chrono::milliseconds(100);

constexpr std::int32_t kCamStartNumber = 0x6001;
constexpr std::int32_t kCamEndNumber = 0x6002;

TCamRows* InstalledCams = nullptr;
TReadWriteHost DefaultHost;
TReadWriteHost* InstalledHost = nullptr;

std::uint8_t CurrentLinkState() {
    return static_cast<std::uint8_t>(DeviceLinkApi().DLLGetStatus() & 0xFF);
}

void Pause(std::chrono::milliseconds duration) {
    AppClock().Sleep(std::chrono::duration_cast<std::chrono::microseconds>(duration));
}

bool IsDataType(std::uint8_t type) {
    return type >= PrmType::Byte && type <= PrmType::String;
}

bool IsCommandRow(const TPrmItem& item) {
    return item.Unit == QLatin1String(kSendButtonUnit) ||
           item.Unit == QLatin1String(kInvertButtonUnit);
}

// The byte count a value of the type occupies; 0 for STRING and unknown codes.
int ValueBytes(std::uint8_t type) {
    switch (type) {
    case PrmType::Byte:
    case PrmType::Char:
        return 1;
    case PrmType::Word:
    case PrmType::Short:
        return 2;
    case PrmType::DWord:
    case PrmType::Long:
    case PrmType::Float:
        return 4;
    case PrmType::Large:
    case PrmType::Huge:
        return 8;
    default:
        return 0;
    }
}

// The text of an area up to its zero, at most kValueTextMax bytes.
std::size_t TextLength(const TValueArea& area) {
    const auto end = std::find(area.begin(), area.begin() + kValueTextMax, std::uint8_t{0});
    return static_cast<std::size_t>(end - area.begin());
}

void ClearRedRows(const TPrmComboList* rows) {
    if (!rows)
        return;
    for (TPrmCombo* row : *rows) {
        if (row->FrameIsRed())
            row->ClearEdited();
    }
}

// Every row whose item the comparison marked changed shows as edited (red frame), so that the
// send button writes its PC value.
void MarkChangedRows() {
    if (!PrmComboList)
        return;
    for (TPrmCombo* row : *PrmComboList) {
        if (row->Item && row->Item->Changed)
            row->MarkEdited();
    }
}

// The check the send button runs over the edited rows (red frame), in list order: true at the
// first refusal, whose message the check has shown.
bool EditedRowRefused(const TPrmComboList* rows) {
    if (!rows)
        return false;
    for (TPrmCombo* row : *rows)
        if (row->Item && row->FrameIsRed() && ValidateRowValue(*row) == kValueRefused)
            return true;
    return false;
}

void ClearChanged(const TPrmComboList* rows) {
    if (!rows)
        return;
    for (TPrmCombo* row : *rows) {
        if (row->Item)
            row->Item->Changed = 0;
    }
}

QString CyclicText(const TReadWriteHost& host) {
    return LanguageText(kMessageCyclic) + host.DeviceSuffix();
}

} // namespace

// ---- Cams and host ------------------------------------------------------------------------------

namespace {

// The program's cam table as the passes see it.
class TCamTableRows : public TCamRows {
public:
    int Count() const override { return UsedCamRows(); }
    TCamRow& Row(int index) override { return CamTable[index]; }
    bool CheckCamRange(int kind, int index) const override { return ::CheckCamRange(kind, index); }
};

TCamTableRows ProgramCams;

} // namespace

TCamRows* CamRows() {
    return InstalledCams ? InstalledCams : &ProgramCams;
}

void SetCamRows(TCamRows* rows) {
    InstalledCams = rows;
}

void TReadWriteHost::RefreshAllRows(bool clearChanged) {
    if (!PrmComboList)
        return;
    for (TPrmCombo* row : *PrmComboList)
        RefreshRow(*row, clearChanged, false);
}

void TReadWriteHost::RefreshRowsAfterLoad() {
    if (PrmComboList && !PrmComboList->IsEmpty())
        RefreshAllRows(false);
}

TReadWriteHost& ReadWriteHost() {
    return InstalledHost ? *InstalledHost : DefaultHost;
}

void SetReadWriteHost(TReadWriteHost* host) {
    InstalledHost = host;
}

// ---- Values by data type ------------------------------------------------------------------------

bool ReadValueByType(std::uint16_t number, std::uint8_t dataType, TValueArea& area) {
    const TDeviceLinkApi& api = DeviceLinkApi();
    switch (dataType) {
    case PrmType::Byte: {
        std::uint8_t value = 0;
        api.DLLReadUChar(number, &value);
        StoreValue8(area, value);
        return true;
    }
    case PrmType::Word: {
        std::uint16_t value = 0;
        api.DLLReadUShort(number, &value);
        StoreValue16(area, value);
        return true;
    }
    case PrmType::DWord: {
        std::uint32_t value = 0;
        api.DLLReadULong(number, &value);
        StoreValue32(area, value);
        return true;
    }
    case PrmType::Char: {
        std::int8_t value = 0;
        api.DLLReadChar(number, &value);
        StoreValue8(area, static_cast<std::uint8_t>(value));
        return true;
    }
    case PrmType::Short: {
        std::int16_t value = 0;
        api.DLLReadShort(number, &value);
        StoreValue16(area, static_cast<std::uint16_t>(value));
        return true;
    }
    case PrmType::Long: {
        std::int32_t value = 0;
        api.DLLReadLong(number, &value);
        StoreValue32(area, static_cast<std::uint32_t>(value));
        return true;
    }
    case PrmType::Large: {
        std::int64_t value = 0;
        api.DLLRead64Bit(number, &value);
        StoreValue64(area, static_cast<std::uint64_t>(value));
        return true;
    }
    case PrmType::Huge: {
        std::int64_t value = 0;
        api.DLLRead64BitHuge(number, &value);
        StoreValue64(area, static_cast<std::uint64_t>(value));
        return true;
    }
    case PrmType::Float: {
        float value = 0;
        api.DLLReadFloat(number, &value);
        StoreValueFloat(area, value);
        return true;
    }
    case PrmType::String: {
        // The library passes the device's 8-bit text unchanged; it is kept as it came.
        char text[kValueAreaSize] = {};
        api.DLLReadString(number, text);
        text[kValueTextMax] = '\0';
        std::memcpy(area.data(), text, std::strlen(text) + 1);
        return true;
    }
    default:
        return false;
    }
}

bool WritePcValue(const TPrmItem& item) {
    const TDeviceLinkApi& api = DeviceLinkApi();
    const TValueArea& area = item.PcValue;
    const std::int32_t number = item.PrmNo;
    const std::int32_t pending = item.Changed;
    switch (item.PrmDataType) {
    case PrmType::Byte: {
        const std::uint8_t value = ReadValue8(area);
        api.DLLWriteUChar(number, &value, pending);
        return true;
    }
    case PrmType::Word: {
        const std::uint16_t value = ReadValue16(area);
        api.DLLWriteUShort(number, &value, pending);
        return true;
    }
    case PrmType::DWord: {
        const std::uint32_t value = ReadValue32(area);
        api.DLLWriteULong(number, &value, pending);
        return true;
    }
    case PrmType::Char: {
        const auto value = static_cast<std::int8_t>(ReadValue8(area));
        api.DLLWriteChar(number, &value, pending);
        return true;
    }
    case PrmType::Short: {
        const auto value = static_cast<std::int16_t>(ReadValue16(area));
        api.DLLWriteShort(number, &value, pending);
        return true;
    }
    case PrmType::Long: {
        const auto value = static_cast<std::int32_t>(ReadValue32(area));
        api.DLLWriteLong(number, &value, pending);
        return true;
    }
    case PrmType::Large: {
        const auto value = static_cast<std::int64_t>(ReadValue64(area));
        api.DLLWrite64Bit(number, &value, pending);
        return true;
    }
    case PrmType::Huge: {
        const auto value = static_cast<std::int64_t>(ReadValue64(area));
        api.DLLWrite64BitHuge(number, &value, pending);
        return true;
    }
    case PrmType::Float: {
        const float value = ReadValueFloat(area);
        api.DLLWriteFloat(number, &value, pending);
        return true;
    }
    case PrmType::String: {
        char text[kValueAreaSize] = {};
        std::memcpy(text, area.data(), TextLength(area));
        api.DLLWriteString(number, text, pending);
        return true;
    }
    default:
        return false;
    }
}

bool ReadsWithReadAll(const TPrmItem& item) {
    if (item.AccessType == QLatin1String("cx") && item.Changed)
        return false;
    if (item.IsSpecialNumber())
        return false;
    return IsDataType(item.PrmDataType);
}

void ReadDeviceValue(TPrmItem& item) {
    ReadValueByType(item.PrmNo, item.PrmDataType, item.DeviceValue);
}

bool ValuesDiffer(const TPrmItem& item) {
    const TValueArea& pc = item.PcValue;
    const TValueArea& device = item.DeviceValue;
    switch (item.PrmDataType) {
    case PrmType::Float:
        // Equal bits are the same value, a not-a-number included (which never equals itself as a
        // float), as a parameter file compares; other bits as floats, so that 0 and -0 agree.
        return ReadValue32(pc) != ReadValue32(device) &&
               ReadValueFloat(pc) != ReadValueFloat(device);
    case PrmType::String: {
        const std::size_t length = TextLength(pc);
        return length != TextLength(device) ||
               !std::equal(pc.begin(), pc.begin() + length, device.begin());
    }
    default: {
        const int bytes = ValueBytes(item.PrmDataType);
        return bytes > 0 && !std::equal(pc.begin(), pc.begin() + bytes, device.begin());
    }
    }
}

void CopyValueByType(std::uint8_t dataType, const TValueArea& from, TValueArea& to) {
    if (dataType == PrmType::String) {
        const std::size_t length = TextLength(from);
        std::copy(from.begin(), from.begin() + length, to.begin());
        to[length] = 0;
        return;
    }
    const int bytes = ValueBytes(dataType);
    std::copy(from.begin(), from.begin() + bytes, to.begin());
}

void CopyDeviceValuesToPc(TPrmList& items, TCamRows* cams) {
    if (cams) {
        for (int i = 0; i < cams->Count(); ++i) {
            TCamRow& row = cams->Row(i);
            row.Start = row.DeviceStart;
            row.End = row.DeviceEnd;
        }
    }
    for (TPrmItem* item : items)
        CopyValueByType(item->PrmDataType, item->DeviceValue, item->PcValue);
}

void CopyPcValuesToDevice(TPrmList& items, TCamRows* cams) {
    if (cams) {
        for (int i = 0; i < cams->Count(); ++i) {
            TCamRow& row = cams->Row(i);
            row.DeviceStart = row.Start;
            row.DeviceEnd = row.End;
        }
    }
    for (TPrmItem* item : items)
        CopyValueByType(item->PrmDataType, item->PcValue, item->DeviceValue);
}

void CopyDeviceValuesToPc() {
    if (PrmList)
        CopyDeviceValuesToPc(*PrmList, CamRows());
}

void CopyPcValuesToDevice() {
    if (PrmList)
        CopyPcValuesToDevice(*PrmList, CamRows());
}

// ---- The passes -------------------------------------------------------------------------------

std::uint8_t ReadAllWait(TReadWriteHost& host) {
    host.PassStarted();
    host.SetBusyCursor(true);
    DeviceLinkApi().DLLUpdateList();
    int steps = 0;
    host.ShowStatusProgress(kStatusProgressMax, true);
    host.ShowStatusText(LanguageText(kMessageReadAll));
    host.KeepWindowPainted();
    // No limit of its own: the library ends every pass with 6, or 0 when the link broke. Any
    // other state ends the wait as well: the link was replaced or switched to another step under
    // it, and the list read it waits for will never end in 6.
    std::uint8_t state = CurrentLinkState();
    while (state == kStateListRead) {
        Pause(kReadAllPoll);
        steps = std::min(steps + 1, kStatusProgressMax);
        host.ShowStatusProgress(steps, false);
        host.KeepWindowPainted();
        state = CurrentLinkState();
        if (state == kStateClosed)
            break;
        state = CurrentLinkState();
        if (state == kStateLinkLost)
            break;
        state = CurrentLinkState();
    }
    host.SetBusyCursor(false);
    host.ShowStatusProgress(kStatusProgressMax, true);
    host.ShowStatusText(CyclicText(host));
    return state;
}

bool WriteAllPass(TReadWriteState& state, const TPrmComboList* rows, TReadWriteHost& host) {
    // The dialog's "store the PC data" and a cam write request this pass without the send
    // button: the edited rows pass its check here as well, and a refused one ends the request
    // before anything is written.
    if (EditedRowRefused(rows)) {
        // Nothing was written: the PC data still differ from the device's.
        state.WriteAllRequest = false;
        host.ShowParameterState(kParameterStateChanged);
        return true;
    }
    const TDeviceLinkApi& api = DeviceLinkApi();
    host.PassStarted();
    state.TickResult = kTickWritePass;
    host.SetBusyCursor(true);
    api.DLLStopCycle();
    Pause(kStopCyclePause);

    if (rows) {
        for (TPrmCombo* row : *rows) {
            const TPrmItem* item = row->Item;
            if (item && item->Changed && !item->IsSpecialNumber())
                WritePcValue(*item);
        }
    }
    ClearChanged(rows);
    if (TCamRows* cams = CamRows()) {
        for (int i = 0; i < cams->Count(); ++i) {
            const TCamRow& cam = cams->Row(i);
            if (!cam.Changed)
                continue;
            api.DLLWriteNocken(kCamStartNumber, &cam.Start, 1, CamIndex(cam));
            api.DLLWriteNocken(kCamEndNumber, &cam.End, 1, CamIndex(cam));
        }
    }

    api.DLLUpdateDevice(1);
    int steps = 0;
    host.ShowStatusProgress(kStatusProgressMax, true);
    host.ShowStatusText(LanguageText(kMessageWriteAll));
    host.KeepWindowPainted();
    std::uint8_t linkState = 0;
    do {
        Pause(kWriteAllPoll);
        linkState = CurrentLinkState();
        steps = std::min(steps + 1, kStatusProgressMax);
        host.ShowStatusProgress(steps, false);
        host.KeepWindowPainted();
    } while (linkState == kStateListWrite);
    // 6: the device answered the save. 0 or 7: the link failed. Any other state: the link was
    // replaced or switched to another step under the wait, which counts as a failed link too.
    state.UpdateResult = linkState == kStateCyclic ? api.DLLUpdateDevice(0) : kLinkFailedResult;

    host.ShowStatusProgress(kStatusProgressMax, true);
    host.ShowStatusText(CyclicText(host));
    state.ReadAllRequest = true;
    host.SetBusyCursor(false);

    const std::uint16_t result = state.UpdateResult;
    switch (DecodeUpdateResult(result)) {
    case TUpdateOutcome::Saved:
        host.ShowParameterState(kParameterStateOk);
        state.TickResult |= kTickWriteSaved;
        ClearChanged(rows);
        host.RefreshAllRows(true);
        return true;
    case TUpdateOutcome::LinkFailed:
        // The next tick sees the lost link and goes offline; no success is reported. A link that
        // was replaced or switched to another step is not written again unasked.
        host.ShowParameterState(kParameterStateNotUpdated);
        state.UpdateResult = 0;
        if (linkState != kStateClosed && linkState != kStateLinkLost)
            state.WriteAllRequest = false;
        ClearRedRows(rows);
        AppDialogs().Message(DialogKind::Error, LanguageText(kMessageWriteFailed), Ok);
        return false;
    case TUpdateOutcome::DeviceError:
        host.ShowParameterState(kParameterStateNotUpdated);
        AppDialogs().Message(DialogKind::Error, DeviceErrorMessage(result), Ok);
        ClearChanged(rows);
        host.RefreshAllRows(true);
        return true;
    case TUpdateOutcome::DeviceInformation:
        host.ShowParameterState(kParameterStateNotUpdated);
        state.TickResult = 0;
        state.WriteAllRequest = false;
        host.GoOffline();
        host.ShowParameterState(kParameterStateBlank);
        ClearRedRows(rows);
        AppDialogs().Message(DialogKind::Information,
                             InfoTextList ? InfoTextList->GetText(result) : QString(), Ok);
        return false;
    }
    return false;
}

void FinishReadAll(TReadWriteState& state, TReadWriteHost& host) {
    if (TCamRows* cams = CamRows()) {
        const TDeviceLinkApi& api = DeviceLinkApi();
        for (int i = 0; i < cams->Count(); ++i) {
            TCamRow& cam = cams->Row(i);
            cam.Changed = false;
            api.DLLReadNocken(kCamStartNumber, &cam.DeviceStart, CamIndex(cam));
            api.DLLReadNocken(kCamEndNumber, &cam.DeviceEnd, CamIndex(cam));
        }
    }
    host.SetBusyCursor(false);
    state.WriteAllRequest = false;

    // A device in its boot loader has no valid parameters to compare.
    if (host.FirmwareText() == QLatin1String("Boot")) {
        AppDialogs().Message(
            DialogKind::Error,
            LanguageText(kMessageFirmwareInvalid) + LanguageText(kMessageUpdateNeeded), Ok);
        if (!host.FirmwareButtonOffered()) {
            AppDialogs().Message(
                DialogKind::Error,
                ReplaceMakerName(LanguageText(kMessageConsultMaker), BrandIndex, BrandFirmName),
                Ok);
            host.SetSessionMode(2);
            host.GoOffline();
            host.SetCycleReached(false);
            host.ShowStatusText(LanguageText(kMessageUpdateNeeded));
        }
        return;
    }

    const TComparison comparison = CompareDifferences(1, state, host);
    if (comparison == TComparison::Silent)
        state.TickResult |= kTickCompareSilent;
    if (host.JoystickParametersComplete()) {
        host.ResetJoystickParameters();
        if (PrmComboList) {
            for (const TPrmCombo* row : *PrmComboList) {
                if (row->Item && (row->Item->PrmNo & 0xF000) == kFirstProgramParameter)
                    host.SetJoystickParameter(row->Item->PrmNo, ReadValue16(row->Item->PcValue));
            }
        }
        host.DrawJoystickCurve();
    }
    if (ParaChangeStatus == kParaChangeWrite) {
        ParaChangeStatus = kParaChangeNone;
        state.WriteAllRequest = true;
        return;
    }
    host.RefreshAllRows(false);
    host.RefreshRowsAfterLoad();
    // Differences kept for the person at the PC go on showing.
    if (state.UpdateResult == 0 && comparison != TComparison::Kept)
        host.ShowParameterState(kParameterStateOk);
}

void EndOfReadWriteTick(TReadWriteState& state, TReadWriteHost& host) {
    if (state.TickResult == kTickCompareSilent && host.AutoProgMode()) {
        AppDialogs().Message(DialogKind::Information, QStringLiteral("All Parameter identical"),
                             Ok);
        Config.ProgramQuitAcknowledge = false;
        host.CloseMainWindow();
        return;
    }
    if (state.TickResult == (kTickWritePass | kTickWriteSaved | kTickCompareSilent)) {
        state.TickResult = 0;
        if (Config.ParamWriteAcknowledge)
            AppDialogs().Message(DialogKind::Information, LanguageText(kMessageWritten), Ok);
        host.WriteProgInfoLog(host.HashFileLoaded());
        if (host.AutoProgMode()) {
            Config.ProgramQuitAcknowledge = false;
            host.CloseMainWindow();
        }
    }
}

// ---- Comparing
// ------------------------------------------------------------------------------------

TDifferences MarkDifferences(TPrmList& items, TCamRows* cams) {
    TDifferences differences;
    if (cams) {
        for (int i = 0; i < cams->Count(); ++i) {
            TCamRow& cam = cams->Row(i);
            if (cam.Start != cam.DeviceStart || cam.End != cam.DeviceEnd) {
                cam.Changed = true;
                differences.Cams = true;
            }
        }
    }
    for (TPrmItem* item : items) {
        if (!ValuesDiffer(*item))
            continue;
        if (item->AccessType == QLatin1String("rw") &&
            (item->PrmNo & 0xF000) < kFirstProgramParameter) {
            if (IsCommandRow(*item)) {
                CopyValueByType(item->PrmDataType, item->DeviceValue, item->PcValue);
            } else if (item->Unsigned) {
                item->Changed = 0;
                CopyValueByType(item->PrmDataType, item->DeviceValue, item->PcValue);
            } else {
                item->Changed = 1;
                differences.Parameters = true;
            }
        } else if (item->AccessType == QLatin1String("ro")) {
            CopyValueByType(item->PrmDataType, item->DeviceValue, item->PcValue);
        }
    }
    return differences;
}

// ---- A pass nobody at the PC answers

namespace {
bool RemotePass = false;
} // namespace

void SetRemotePass(bool running) {
    RemotePass = running;
}

bool RemotePassRunning() {
    return RemotePass;
}

bool CompareDeviceValues(std::uint8_t mode, TReadWriteState& state, TReadWriteHost& host) {
    return CompareDifferences(mode, state, host) != TComparison::Silent;
}

TComparison CompareDifferences(std::uint8_t mode, TReadWriteState& state, TReadWriteHost& host) {
    TCamRows* cams = CamRows();
    TPrmList noItems;
    const TDifferences differences = MarkDifferences(PrmList ? *PrmList : noItems, cams);
    if (!differences.Parameters && !differences.Cams)
        return TComparison::Silent;
    TComparison outcome = TComparison::Silent;
    if (state.TakeDeviceValues) {
        // No parameter file governs the PC values: the device's values are the PC's.
        state.TakeDeviceValues = false;
        CopyDeviceValuesToPc();
        if (cams) {
            for (int i = 0; i < cams->Count(); ++i)
                cams->Row(i).Changed = false;
        }
        if (PrmList) {
            for (TPrmItem* item : *PrmList)
                item->Changed = 0;
        }
    } else {
        host.SetParaChangeMode(mode);
        if (host.AutoProgMode())
            state.ConfirmDifferences = true;
        if (state.ConfirmDifferences && Unattended()) {
            // Nobody at the PC decides which side wins: the answer that changes and loses
            // nothing. The device values are not taken and the PC values not written; the
            // differing rows stay marked changed, for the person at the PC to see later. (The
            // dialog's cancel would end the link.)
            ReportUnattended(LanguageText(kMessageParametersDiffer));
            MarkChangedRows();
            host.RefreshAllRows(false);
            host.RefreshRowsAfterLoad();
            host.ShowParameterState(kParameterStateChanged);
            return TComparison::Kept;
        }
        if (state.ConfirmDifferences) {
            host.ShowParaChangeDialog();
            outcome = TComparison::Dialog;
        } else {
            CopyDeviceValuesToPc();
            host.ShowParameterState(kParameterStateTaken);
            ParaChangeStatus = kParaChangeTaken;
        }
    }
    host.RefreshAllRows(false);
    host.RefreshRowsAfterLoad();
    host.ShowParameterState(kParameterStateOk);
    return outcome;
}

// ---- Save result
// ----------------------------------------------------------------------------------

TUpdateOutcome DecodeUpdateResult(std::uint16_t result) {
    if (result == 0)
        return TUpdateOutcome::Saved;
    if (result == kLinkFailedResult)
        return TUpdateOutcome::LinkFailed;
    if (result < kFirstDeviceInformation)
        return TUpdateOutcome::DeviceError;
    return TUpdateOutcome::DeviceInformation;
}

QString DeviceErrorMessage(std::uint16_t result) {
    return LanguageText(kMessageErrorNo) + QString::number(result) + QLatin1Char('\n') +
           (ErrorTextList ? ErrorTextList->GetText(result) : QString());
}

// ---- Device labels ----------------------------------------------------------------------------

std::optional<QString> ArticleNumberText(const QString& text) {
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const auto value = static_cast<std::uint32_t>(number);
    if (value == 0 || value == 0xFFFFFFFFu)
        return std::nullopt;
    return QString::number(value >> 16) + QLatin1Char('-') +
           QStringLiteral("%1").arg(value & 0xFFFF, 5, 10, QLatin1Char('0'));
}

std::optional<QString> SerialNumberText(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value == 0 || value == 0xFFFF)
        return std::nullopt;
    return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
}

QString CheckZQICText(const QString& text) {
    const QString zqic = text.left(8);
    const auto capital = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    bool valid = zqic.size() == 8 && capital(zqic[0]) && capital(zqic[1]);
    for (int i = 2; valid && i < zqic.size(); ++i)
        valid = digit(zqic[i]);
    return valid ? zqic : QStringLiteral("---");
}

// ---- Factory settings -------------------------------------------------------------------------

TFactorySetting FactorySetting(const TPrmItem& item, std::int64_t defaultValue) {
    TFactorySetting setting;
    // Only what the user could edit is set back: read-only values and command rows stay.
    if (!item.Writable || IsCommandRow(item) || item.SelectCount >= 1000)
        return setting;
    setting.Refusal = DefaultRefusal(item, defaultValue);
    if (setting.Refusal)
        return setting;
    setting.MarkEdited = true;
    // A select entry is found by the value it holds (ShowDefaultValue), not by its place.
    setting.Action = item.SelectCount == 0 ? TFactorySetting::Text : TFactorySetting::SelectIndex;
    return setting;
}
