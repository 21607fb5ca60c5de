#include "app/online/OnlineState.h"

#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/TypeFileReader.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/StartSwitches.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kMsgCommunicationInterrupted = 9;
constexpr int kMsgSearchBaudrate = 10;
constexpr int kMsgGetDeviceId = 11;
constexpr int kMsgReadCyclic = 15;
constexpr int kMsgDeviceDataChanged = 16;
constexpr int kMsgDeviceFileMissing = 95;
constexpr int kMsgDeviceFileNotAvailable = 96;
constexpr int kMsgDeviceNotIdentified = 98;
constexpr int kMsgGraphBufferFull = 101;
constexpr int kMsgSearchTcp = 201;
constexpr int kMsgInputUserName = 227;

// The brand that names no maker and no file.
constexpr int kBrandWithoutMaker = 5;

constexpr uint16_t kDiagMemoryLengthPrm = 0x8070;
constexpr uint16_t kBuildNumberPrm = 0x8004;
constexpr uint16_t kJoystickValuePrm = 0x5008;

constexpr int32_t kDotTicks = 4;
constexpr int32_t kMaxDots = 10;

void ShowError(const QString& text) {
    AppDialogs().Message(DialogKind::Error, text, Ok);
}

void Pause(int milliseconds) {
    AppClock().Sleep(std::chrono::milliseconds(milliseconds));
}

// Message 95 as the brand shows it: other brands name their own firm, brand 5 nobody.
QString DeviceFileMissingText() {
    if (BrandIndex == kBrandWithoutMaker) {
        if (Config.LanguageCode == QLatin1String("GER"))
            return QStringLiteral("Bitte kontaktieren Sie Ihren Lieferanten !!");
        if (Config.LanguageCode == QLatin1String("ITA"))
            return QStringLiteral("Prego conttattare il fornitore !!");
        if (Config.LanguageCode == QLatin1String("ENG"))
            return QStringLiteral("Please contact the supplier !!");
    }
    return ReplaceMakerName(LanguageText(kMsgDeviceFileMissing), BrandIndex, BrandFirmName);
}

} // namespace

QString ReplaceMakerName(const QString& text, int brandIndex, const QString& brandFirmName) {
    if (brandIndex == 0)
        return text;
    const QString replacement = brandIndex == kBrandWithoutMaker ? QString() : brandFirmName;
    QString result = text;
    for (const char* maker : {"Fa.Zequent", "Zequent"}) {
        if (result.contains(QLatin1String(maker))) {
            result.replace(QLatin1String(maker), replacement);
            break;
        }
    }
    return result;
}

uint8_t InterfaceCodeFor(const QString& linkOption, bool portAutoSearch, bool useDelayedTelegrams) {
    struct Row {
        const char* Option;
        uint8_t Code;
        uint8_t Delayed;
    };
    static constexpr Row kRows[] = {
        {"IRDA(ACTiSYS)", 2, 2},  {"9600 Baud", 3, 6},  {"USB", 4, 7},
        {"ZQ USB-Adapter", 5, 8}, {"ZQ I2C-Bus", 9, 9}, {"ZQ TCP/IP", 10, 10},
        {"USB-HID", 11, 11},
    };
    if (linkOption == QLatin1String("AUTO"))
        return portAutoSearch ? 1 : 3;
    for (const Row& row : kRows)
        if (linkOption == QLatin1String(row.Option))
            return useDelayedTelegrams ? row.Delayed : row.Code;
    return 3;
}

std::optional<uint8_t> ParseDeviceNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 1;
    bool ok = false;
    const int number = trimmed.toInt(&ok, 10);
    if (!ok || number < 1 || number > 9)
        return std::nullopt;
    return static_cast<uint8_t>(number);
}

QString OnlineClockText(int64_t milliseconds, int32_t& seconds) {
    const int64_t total = std::max<int64_t>(0, milliseconds) / 1000;
    const int64_t h = total / 3600;
    const int64_t m = (total / 60) % 60;
    const int64_t s = total % 60;
    seconds = static_cast<int32_t>(s + 60 * m + 3600 * h);
    const QString secondsText = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h == 0)
        return QStringLiteral("%1:%2").arg(m).arg(secondsText);
    return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(secondsText);
}

uint8_t CycleFlagFor(int32_t cycleTime) {
    return cycleTime > 0 ? kCyclicFlag : 0;
}

std::optional<int32_t> GraphSampleValue(const TPrmItem& item) {
    const TValueArea& area = item.PcValue;
    switch (item.PrmDataType) {
    case PrmType::Byte:
        return static_cast<int32_t>(ReadValue8(area));
    case PrmType::Word:
        return static_cast<int32_t>(ReadValue16(area));
    case PrmType::Char:
        return static_cast<int32_t>(static_cast<int8_t>(ReadValue8(area)));
    case PrmType::Short:
        return static_cast<int32_t>(static_cast<int16_t>(ReadValue16(area)));
    case PrmType::DWord:
    case PrmType::Long:
        return static_cast<int32_t>(ReadValue32(area));
    case PrmType::Large:
    case PrmType::Huge:
        return static_cast<int32_t>(static_cast<uint32_t>(ReadValue64(area)));
    case PrmType::Float: {
        const float value = ReadValueFloat(area);
        if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f)
            return value < 0 ? INT32_MIN : INT32_MAX;
        return static_cast<int32_t>(std::trunc(value));
    }
    default:
        return std::nullopt;
    }
}

bool ReadItemValue(const TDeviceLinkFunctions& api, const TPrmItem& item, TValueArea& into) {
    const int32_t number = item.PrmNo;
    uint8_t* area = into.data();
    switch (item.PrmDataType) {
    case PrmType::Byte:
        api.DLLReadUChar(number, reinterpret_cast<uint8_t*>(area));
        return true;
    case PrmType::Word: {
        uint16_t value = 0;
        api.DLLReadUShort(number, &value);
        StoreValue16(into, value);
        return true;
    }
    case PrmType::DWord: {
        uint32_t value = 0;
        api.DLLReadULong(number, &value);
        StoreValue32(into, value);
        return true;
    }
    case PrmType::Char: {
        int8_t value = 0;
        api.DLLReadChar(number, &value);
        StoreValue8(into, static_cast<uint8_t>(value));
        return true;
    }
    case PrmType::Short: {
        int16_t value = 0;
        api.DLLReadShort(number, &value);
        StoreValue16(into, static_cast<uint16_t>(value));
        return true;
    }
    case PrmType::Long: {
        int32_t value = 0;
        api.DLLReadLong(number, &value);
        StoreValue32(into, static_cast<uint32_t>(value));
        return true;
    }
    case PrmType::Large: {
        int64_t value = 0;
        api.DLLRead64Bit(number, &value);
        StoreValue64(into, static_cast<uint64_t>(value));
        return true;
    }
    case PrmType::Huge: {
        int64_t value = 0;
        api.DLLRead64BitHuge(number, &value);
        StoreValue64(into, static_cast<uint64_t>(value));
        return true;
    }
    case PrmType::Float: {
        float value = 0;
        api.DLLReadFloat(number, &value);
        StoreValueFloat(into, value);
        return true;
    }
    case PrmType::String:
        // The area holds 256 bytes, the size the export fills.
        api.DLLReadString(number, reinterpret_cast<char*>(area));
        return true;
    default:
        return false;
    }
}

bool ItemIsReadable(const TPrmItem& item) {
    if (item.AccessType == QLatin1String("cx") && item.Changed)
        return false;
    if (item.IsSpecialNumber())
        return false;
    return item.PrmDataType >= PrmType::Byte && item.PrmDataType <= PrmType::String;
}

int32_t TStallRule::Apply(int32_t status, int32_t lastLinkStatus) {
    const auto progress = static_cast<uint16_t>(status >> 8);
    if (progress != LastProgressWord) {
        LastProgressWord = progress;
        StallTicks = 0;
        return status;
    }
    if (lastLinkStatus != LinkState::Search && lastLinkStatus <= LinkState::Cyclic) {
        ++StallTicks;
        if (StallTicks > kStallTickLimit)
            return LinkState::Lost;
    }
    return status;
}

std::optional<TBeepRule::Tone> TBeepRule::Next(uint32_t value) {
    if (value == BeepValue)
        return std::nullopt;
    BeepValue = value;
    if (value == 0)
        return std::nullopt;
    return Tone{static_cast<int>(value >> 16),
                std::min(static_cast<int>(value & 0xFFFF), kMaxToneMs)};
}

TOnlineMachine::TOnlineMachine(const TDeviceLinkFunctions& api, TOnlineFlags flags,
                               TOnlineWindow& window)
    : Api(api), Flags(flags), Window(window) {}

void TOnlineMachine::SetHooks(TOnlineHooks* hooks) {
    HookSet = hooks ? hooks : &DefaultHooks;
}

void TOnlineMachine::SetReadWriteAll(TReadWriteAllOps* ops) {
    Ops = ops ? ops : &DefaultOps;
}

void TOnlineMachine::ClearWriteRequests() {
    ++LinkChanges;
    Flags.WriteAllRequest = false;
    Flags.CamWriteRequest = 0;
    Flags.PendingCamWrite = 0;
    Ops->ClearPendingChangeStatus();
}

void TOnlineMachine::Tick() {
    if (Flags.Timer1Busy)
        return;
    Flags.Timer1Busy = true;
    TickLinkChanges = LinkChanges;
    ClockAndDots();
    const int32_t status = Api.DLLGetStatus();
    StatusProgressWord = static_cast<uint16_t>(status >> 8);
    LinkStatus = Stall.Apply(status, LastLinkStatus) & 0xFF;
    if (LinkStatus != LastLinkStatus) {
        const int32_t state = LinkStatus;
        LastLinkStatus = state;
        ChangeAction(state);
    }
    if (!LinkGoneInTick())
        PerTick(LinkStatus);
    Flags.Timer1Busy = false;
}

void TOnlineMachine::ClockAndDots() {
    const QDateTime now = AppClock().CurrentDateTime();
    if (Flags.SessionMode == Session::Cyclic) {
        RetryDots = 0;
        Hooks().LiveChartStep();
        if (now != LastClockTime) {
            DotTicks = 0;
            LastClockTime = now;
            Window.ShowOnlineClock();
        }
        return;
    }
    if (++DotTicks >= kDotTicks) {
        DotTicks = 0;
        if (++RetryDots >= kMaxDots)
            RetryDots = 0;
    }
    OnlineSeconds = 0;
    OnlineStartTime = now;
}

void TOnlineMachine::ChangeAction(int32_t state) {
    switch (state) {
    case LinkState::Closed:
    case LinkState::Lost:
        LinkLost();
        break;
    case LinkState::Search:
        if (!Flags.CycleReached)
            Window.ClearDeviceLabels();
        Flags.SessionMode = Session::LinkSearch;
        Window.SetStatusText(1, QString());
        RetryDots = 0;
        LinkSearchText();
        break;
    case LinkState::Identify:
    case LinkState::Ready:
    case LinkState::ListRead:
    case LinkState::ListWrite:
        Window.SetStatusText(0, LanguageText(kMsgGetDeviceId + state - LinkState::Identify));
        break;
    case LinkState::Cyclic:
        Window.SetStatusText(0, LanguageText(kMsgReadCyclic) + DeviceSuffix);
        Flags.SessionMode = Session::Cyclic;
        Window.ShowOnlineState(1);
        Stall.ResetTicks();
        break;
    case LinkState::FirmwareWriteDone: {
        Stall.ResetTicks();
        Flags.SessionMode = Session::Stopped;
        Flags.CycleReached = false;
        Flags.TypeFileLoaded = false;
        Hooks().SetFirmwareState(0);
        // Closing the window ends its remote mode: asked before, so a remote write shows no box.
        const bool remote = Hooks().FirmwareWindowOpenedByRemote();
        Hooks().FirmwareWriteDone();
        const QString done = QStringLiteral("Firmware-Download ready !!");
        Window.SetStatusText(0, done);
        if (!remote) {
            AppDialogs().Message(DialogKind::Information, done, Ok);
            if (StartPrmFlags & kSwitchDbe)
                Hooks().StartProgramTool();
        }
        Flags.TakeDeviceValues = true;
        break;
    }
    case LinkState::ReadDone:
        ReadDone();
        break;
    case LinkState::ArticleWritten:
        Api.DLLWriteSerialNo(Hooks().SerialNumberToWrite());
        break;
    case LinkState::SerialWritten:
        Window.ShowArticleNumber(QString::fromLatin1(Api.DLLGetDeviceArticleNo()));
        Window.ShowSerialNumber(QString::fromLatin1(Api.DLLGetDeviceSerialNo()));
        AppDialogs().Message(DialogKind::Information,
                             QStringLiteral("R3-No set ready !!\nArt-No = ") +
                                 Window.ArticleText() + QStringLiteral("\nSer-No = ") +
                                 Window.SerialText(),
                             Ok);
        Hooks().ArticleSerialWriteDone();
        break;
    case LinkState::ZqicWritten:
        Window.ShowZQIC(QString::fromLatin1(Api.DLLReadZQIC()));
        Window.ShowZQICControls();
        AppDialogs().Message(
            DialogKind::Information,
            QStringLiteral("ZQIC-No set ready !!\nZQIC-No = ") + Window.ZQICShown(), Ok);
        Hooks().ZqicWriteDone();
        break;
    default:
        break;
    }
}

void TOnlineMachine::LinkLost() {
    Stall.ResetTicks();
    Flags.SessionMode = Session::Stopped;
    if (Hooks().FirmwareWindowActive()) {
        Hooks().FirmwareWindowLinkFailure();
        Hooks().SetFirmwareState(0);
    } else {
        Window.GoOffline();
    }
    Window.SetStatusText(0, LanguageText(kMsgCommunicationInterrupted));
}

void TOnlineMachine::ReadDone() {
    Hooks().FirmwareReadDone();
    switch (Hooks().FirmwareState()) {
    case 6:
        Hooks().StartVerifyRead();
        break;
    case 7:
        Hooks().SetFirmwareState(0);
        Hooks().VerifyReadDone();
        break;
    case 4:
        Hooks().StartFirmwareWrite();
        break;
    case 3:
        Hooks().ShowDeviceBlockThenSecurityCopyRead();
        break;
    case 1:
        Hooks().SetFirmwareState(0);
        Hooks().BlockReadDone();
        break;
    case 2:
        Hooks().SetFirmwareState(0);
        Hooks().DeviceBlockDone();
        break;
    default:
        // A memory read outside the firmware window (the diagnostic memory) is over: the link is
        // healthy, so cyclic reading goes on.
        Api.DLLStopCycle();
        Api.DLLStartCycle();
        break;
    }
}

void TOnlineMachine::LinkSearchText() {
    QString text;
    if (Config.LinkOption == QLatin1String("ZQ TCP/IP"))
        text = LanguageText(kMsgSearchTcp) + QStringLiteral(" (") + Config.PortName +
               QStringLiteral(") ");
    else
        text = LanguageText(kMsgSearchBaudrate) + QStringLiteral(" (") + Config.PortName +
               QLatin1Char(',') + Config.LinkOption + QStringLiteral(") ");
    Window.SetStatusText(0, text + QString(RetryDots, QLatin1Char('.')));
}

void TOnlineMachine::PerTick(int32_t state) {
    switch (state) {
    case LinkState::Search:
        LinkSearchText();
        break;
    case LinkState::FirmwareWriteRunning:
    case LinkState::ReadRunning:
        Hooks().SetFirmwareProgress(Api.DLLGetFWStatus());
        break;
    case LinkState::Ready:
        Identify();
        break;
    case LinkState::Cyclic:
        Cyclic();
        break;
    default:
        break;
    }
}

void TOnlineMachine::FailIdentification(int message) {
    Flags.SessionMode = Session::Stopped;
    Window.GoOffline();
    Flags.CycleReached = false;
    Flags.TypeFileLoaded = false;
    Window.SetStatusText(0, LanguageText(message));
}

void TOnlineMachine::Identify() {
    // 1.
    const QString version = QString::fromLatin1(Api.DLLGetDeviceVersion());
    FirmwareVersion = version;
    Window.ShowFirmware(version);
    Window.ShowFirmwareDate(QString::fromLatin1(Api.DLLGetDeviceDate()));
    Window.ShowBaudrate(QString::fromLatin1(Api.DLLGetBaudrate()));
    // 2.
    Flags.HashDevice = Api.DLLGetHashDevice();
    if (Flags.HashDevice)
        Window.StopLoadingLastFile();
    // 3.
    DeviceSuffix.clear();
    if (Flags.HashDevice && !Flags.HashProgrammingAllowed && !HashLogInDone) {
        const bool accepted = Hooks().HashLogIn();
        if (LinkGoneInTick())
            return;
        if (!accepted) {
            FailIdentification(kMsgInputUserName);
            return;
        }
        DeviceSuffix = QLatin1String(kHashDeviceSuffix);
        HashLogInDone = true;
        Flags.HashProgrammingAllowed = true;
    }
    // 4.
    Pause(100);
    Window.ShowArticleNumber(QString::fromLatin1(Api.DLLGetDeviceArticleNo()));
    Window.ShowSerialNumber(QString::fromLatin1(Api.DLLGetDeviceSerialNo()));
    // 5.
    Window.ShowZQIC(QString::fromLatin1(Api.DLLReadZQIC()));
    // 6.
    DeviceBuildNumber = static_cast<uint32_t>(Api.DLLReadBuildNumber());
    ShowBuildNumber();
    // 7.
    Pause(100);
    const QString id = QString::fromLatin1(Api.DLLGetDeviceID());
    if (!Flags.CycleReached)
        Window.SetDeviceLabel(id);
    // 8. to 12.
    if (!CheckDevice(id) || LinkGoneInTick())
        return;
    // 13. A type file loaded by this identification may ask for the build number, which the
    // library was not told to read when the link was opened: the first read-all reads it.
    BuildNumberFromList = TypeFileSettings.ReadBuildNumberEnabled && !BuildNumberAskedAtOpen;
    RegisterItems();
    // 14.
    Window.EnableFirmwareButtonIfVisible();
    Api.DLLStartCycle();
}

bool TOnlineMachine::CheckDevice(const QString& id) {
    const QString label = Window.DeviceLabelText();
    int position = -1;
    if (DeviceList) {
        int k = 0;
        for (const TDeviceFile* device : *DeviceList) {
            if (device->DeviceName == label) {
                position = k;
                break;
            }
            ++k;
        }
    }
    if (position < 0) {
        if (label.isEmpty())
            ShowError(LanguageText(kMsgDeviceNotIdentified));
        else if (BrandIndex == kBrandWithoutMaker)
            ShowError(DeviceFileMissingText());
        else
            ShowError(DeviceFileMissingText() + label + QStringLiteral(".ZQ"));
        FailIdentification(kMsgDeviceFileNotAvailable);
        return false;
    }
    // 10.
    Window.DisableDeviceChoice();
    if (Window.DeviceChoiceText() != label) {
        Window.SetDeviceChoiceText(label);
        Flags.CycleReached = false;
        Flags.TypeFileLoaded = false;
        Flags.TakeDeviceValues = true;
    }
    // 11.
    if (!Flags.CycleReached) {
        Window.SetDeviceChoiceIndex(position);
        if (!Flags.TypeFileLoaded) {
            if (!Window.LoadTypeFile(label)) {
                Flags.SessionMode = Session::Stopped;
                Window.GoOffline();
                Window.SetStatusText(0, LanguageText(kMsgDeviceFileNotAvailable));
                return false;
            }
            Flags.TypeFileLoaded = true;
            if (Config.LoadLastFile)
                Hooks().LoadLastParameterFile();
        } else {
            Window.ShowDevicePictureIfPresent();
        }
        return true;
    }
    // 12. A link found again after it was lost: the same device must answer.
    if (id != label)
        AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgDeviceDataChanged), Ok);
    else
        return true;
    Flags.CycleReached = false;
    Flags.TakeDeviceValues = true;
    Flags.ConfirmDifferences = true;
    TypeFileSettings.FirmwareLoadState = 0;
    Flags.HashProgrammingAllowed = false;
    HashLogInDone = false;
    LastLinkStatus = LinkState::Search;
    return false;
}

void TOnlineMachine::ShowBuildNumber() {
    if (TypeFileSettings.ReadBuildNumberEnabled && DeviceBuildNumber != 0)
        Window.ShowFirmware(FirmwareVersion + QStringLiteral(" Build:") +
                            QString::number(DeviceBuildNumber));
}

void TOnlineMachine::RegisterItems() {
    if (PrmList) {
        for (const TPrmItem* item : *PrmList) {
            if (item->IsComputed() || item->IsSpecialNumber())
                continue;
            Api.DLLAddPrmItem(static_cast<int16_t>(item->PrmNo), item->PrmDataType,
                              static_cast<int16_t>(item->Length), CycleFlagFor(item->CycleTime),
                              item->Changed);
        }
    }
    if (TypeFileSettings.ReadDiagMemoryEnabled)
        Api.DLLAddPrmItem(static_cast<int16_t>(kDiagMemoryLengthPrm), PrmType::Word, 2, 0, 0);
    if (BuildNumberFromList)
        Api.DLLAddPrmItem(static_cast<int16_t>(kBuildNumberPrm), PrmType::DWord, 4, 0, 0);
    for (const uint16_t index : Hooks().UsedCamIndexes()) {
        Api.DLLAddNockenItem(static_cast<int16_t>(0x6001), static_cast<int16_t>(index), 0);
        Api.DLLAddNockenItem(static_cast<int16_t>(0x6002), static_cast<int16_t>(index), 0);
    }
}

void TOnlineMachine::Cyclic() {
    Ops->StartCyclicTick();
    // 1.
    Flags.CycleReached = true;
    // 2.
    if (Flags.PendingCamWrite == 8) {
        Flags.PendingCamWrite = 0;
        Flags.WriteAllRequest = true;
    }
    // 3.
    if (Flags.ReadAllRequest) {
        JoystickLastValue = -1;
        const int32_t ended = Ops->ReadAllWait();
        if (ended == LinkState::Closed || ended == LinkState::Lost) {
            ReadAllBroken(ended);
            return;
        }
        if (ended != LinkState::Cyclic) {
            ReadAllEndedUnderIt();
            return;
        }
        if (BuildNumberFromList) {
            BuildNumberFromList = false;
            uint32_t number = 0;
            Api.DLLReadULong(kBuildNumberPrm, &number);
            DeviceBuildNumber = number;
            ShowBuildNumber();
        }
    }
    // 4.
    if (Flags.WriteAllRequest) {
        JoystickLastValue = -1;
        if (!Ops->WriteAllPass() || LinkGoneInTick())
            return;
    }
    // 5.
    if (Hooks().HasGraphics() && Hooks().GraphicSampleCount() >= kGraphicSampleLimit &&
        !Hooks().GraphBufferFullShown()) {
        Hooks().SetGraphBufferFullShown();
        ShowError(LanguageText(kMsgGraphBufferFull));
        if (LinkGoneInTick())
            return;
    }
    // 6.
    if (Flags.CamWriteRequest == 8) {
        Flags.CamWriteRequest = 0;
        Flags.PendingCamWrite = 8;
    }
    // 7.
    CyclicRows();
    // 8.
    GoodTelegrams = static_cast<uint32_t>(Api.DLLGetTelegrams(0));
    FailedTelegrams = static_cast<uint32_t>(Api.DLLGetTelegrams(1));
    // 9.
    if (Hooks().HasGraphics() && PrmComboList && !PrmComboList->IsEmpty() &&
        !Flags.ReadAllRequest && Hooks().GraphicSampleCount() < kGraphicSampleLimit) {
        if (++GraphTickCount >= Config.GraphSampleTime) {
            GraphTickCount = 0;
            Hooks().NextGraphicSample();
        }
    }
    // 10.
    JoystickStep();
    // 11.
    if (PrmComboList)
        for (TPrmCombo* row : *PrmComboList)
            if (row->Item && row->Item->IsComputed())
                Window.RefreshRow(*row);
    // 12.
    if (Flags.ReadAllRequest)
        Ops->AfterReadAll();
    else
        Flags.WriteAllRequest = false;
    if (LinkGoneInTick())
        return;
    // 13.
    Ops->EndOfTick();
    if (LinkGoneInTick())
        return;
    // 14.
    Flags.ReadAllRequest = false;
}

// The library ended the read of all parameters before it was complete and emptied its lists:
// nothing of the pass is read, copied or compared and no write follows, so the PC's data stay as
// they were. The link is handled as lost in this tick.
void TOnlineMachine::ReadAllBroken(int32_t state) {
    Flags.ReadAllRequest = false;
    ClearWriteRequests();
    const int32_t lost = state == LinkState::Closed ? LinkState::Closed : LinkState::Lost;
    LinkStatus = lost;
    LastLinkStatus = lost;
    ChangeAction(lost);
}

// The library left its list read for another state than 0, 6 or 7: the link was replaced or
// switched to another step under the wait. Nothing of the pass is read or compared and no write
// follows; the read-all stays requested, and the next tick serves the link in the state it is in.
void TOnlineMachine::ReadAllEndedUnderIt() {
    ClearWriteRequests();
}

void TOnlineMachine::CyclicRows() {
    if (!PrmComboList)
        return;
    const bool displayOpen = Hooks().ValueDisplayOpen();
    for (TPrmCombo* row : *PrmComboList) {
        TPrmItem* item = row->Item;
        if (!item)
            continue;
        const bool skipped = item->CycleTime == 0 && !Flags.ReadAllRequest;
        if (!skipped) {
            if (ItemIsReadable(*item)) {
                if (Flags.ReadAllRequest) {
                    ReadItemValue(Api, *item, item->DeviceValue);
                } else {
                    if (item->CycleTime == kGraphCycleTime)
                        if (const auto sample = GraphSampleValue(*item))
                            Hooks().StoreGraphicSample(*sample, item->PrmNo);
                    ReadItemValue(Api, *item, item->PcValue);
                }
            }
            Window.RefreshRow(*row);
            if (item->PrmNo == kBeepPrm)
                if (const auto tone = Beep.Next(ReadValue32(item->PcValue)))
                    Hooks().Beep(tone->FrequencyHz, tone->DurationMs);
        }
        if (displayOpen && Hooks().IsValueDisplayRow(*row))
            Hooks().UpdateValueDisplay(Window.RowValueText(*row), *row->Item);
    }
}

void TOnlineMachine::JoystickStep() {
    if (!Hooks().JoystickParametersComplete() || !PrmComboList)
        return;
    std::optional<int32_t> value;
    for (const TPrmCombo* row : *PrmComboList)
        if (row->Item && row->Item->PrmNo == kJoystickValuePrm)
            value = static_cast<int32_t>(ReadValue32(row->Item->PcValue));
    if (!value || *value == JoystickLastValue)
        return;
    Hooks().SetJoystickHasY((static_cast<uint32_t>(*value) >> 24) != 0);
    if (JoystickLastValue == -1) {
        Hooks().DrawJoystickMarker(0, 0);
        JoystickLastValue = -2;
        return;
    }
    JoystickLastValue = *value;
    const auto bits = static_cast<uint32_t>(*value);
    Hooks().DrawJoystickMarker(static_cast<int32_t>(bits & 0xFFFF),
                               static_cast<int32_t>(bits >> 16));
}
