#include "app/dialogs/SettingsSummary.h"

#include "app/dialogs/SerialPorts.h"
#include "app/model/LanguageTable.h"
#include "app/program/Brands.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"

namespace {

constexpr int kMsgAdapterMissing = 181;
constexpr int kMsgPortsDiffer = 182;
constexpr int kMsgSelected = 30;
constexpr int kMsgActualValue = 31;
constexpr int kMsgSettingsAdjust = 183;
// Windows NT and later, but not ME, needed the adapter's own driver to find its port.
constexpr int32_t kOsClassWinMe = 4;
constexpr int32_t kOsClassLastWin9x = 2;
// Characters cut from a summary line's "=" on to leave its name.
constexpr int kSummaryValueWidth = 10;
// Characters of a HID device path taken from its "vid" on: vid_0403&pid_a361.
constexpr int kHidIdWidth = 17;

void WriteText(IniFile& ini, const char* section, const char* key, const QString& value) {
    ini.WriteString(QLatin1String(section), QLatin1String(key), value);
}
void WriteNumber(IniFile& ini, const char* section, const char* key, int32_t value) {
    WriteText(ini, section, key, QString::number(value));
}
void WriteFlag(IniFile& ini, const char* section, const char* key, bool value) {
    ini.WriteBool(QLatin1String(section), QLatin1String(key), value);
}

} // namespace

const QStringList& DllOptionNames() {
    static const QStringList names{
        QStringLiteral("AUTO"),           QStringLiteral("9600 Baud"),
        QStringLiteral("IRDA(ACTiSYS)"),  QStringLiteral("USB"),
        QStringLiteral("ZQ USB-Adapter"), QStringLiteral("ZQ I2C-Bus"),
        QStringLiteral("ZQ TCP/IP"),      QStringLiteral("USB-HID"),
    };
    return names;
}

QStringList OfferedDllOptions(bool newLibraryAllowed) {
    return newLibraryAllowed ? DllOptionNames() : DllOptionNames().mid(0, kLinkOptionUsbHid);
}

const QStringList& LanguageCodes() {
    static const QStringList codes{
        QStringLiteral("GER"), QStringLiteral("ENG"), QStringLiteral("ITA"), QStringLiteral("FRA"),
        QStringLiteral("ESP"), QStringLiteral("SWE"), QStringLiteral("SUO"), QStringLiteral("POR"),
    };
    return codes;
}

const QStringList& OptionFlagNames() {
    static const QStringList names{
        QStringLiteral("UseDelayedTelegrams"),
        QStringLiteral("RemoteEnable"),
        QStringLiteral("SearchRegistryAllowed"),
        QStringLiteral("ParameterAcknowledgeEnabled"),
        QStringLiteral("ProgramQuitAcknowledgeEnabled"),
        QStringLiteral("CommPort AutoSearchEnabled"),
        QStringLiteral("Printer AutoSearchEnabled"),
        QStringLiteral("Additional Help Permanent"),
        QStringLiteral("FileCopy at Startup"),
        QStringLiteral("Refresh DeviceList at Startup"),
        QStringLiteral("Checking for Program-Updates"),
        QStringLiteral("ZQIC Reading Enable"),
    };
    return names;
}

std::array<bool, kOptionFlagCount> OptionFlags(const TConfiguration& c) {
    return {c.UseDelayedTelegrams,        c.RemoteState != 0,        c.SearchRegistryAllowed,
            c.ParamWriteAcknowledge,      c.ProgramQuitAcknowledge,  c.PortAutoSearch,
            c.PrinterAutoSearch,          c.AdditionalHelpPermanent, c.FileCopyAtStartup,
            c.RefreshDeviceListAtStartup, c.CheckProgramUpdate,      c.ZQICReadingEnable};
}

void SetOptionFlags(TConfiguration& c, const std::array<bool, kOptionFlagCount>& f) {
    c.UseDelayedTelegrams = f[0];
    c.RemoteState = f[1] ? 1 : 0;
    c.SearchRegistryAllowed = f[2];
    c.ParamWriteAcknowledge = f[3];
    c.ProgramQuitAcknowledge = f[4];
    c.PortAutoSearch = f[5];
    c.PrinterAutoSearch = f[6];
    c.AdditionalHelpPermanent = f[7];
    c.FileCopyAtStartup = f[8];
    c.RefreshDeviceListAtStartup = f[9];
    c.CheckProgramUpdate = f[10];
    c.ZQICReadingEnable = f[11];
}

QStringList SummaryNumberLines(const TConfiguration& c) {
    return {
        QStringLiteral("GrafikSampleTime (in 50 ms-Steps) = ") + QString::number(c.GraphSampleTime),
        QStringLiteral("CmdDelay (in us) = ") + QString::number(c.CmdDelayUs),
        QStringLiteral("CharDelay (in us) = ") + QString::number(c.CharDelayUs),
        QStringLiteral("HID-Cycle (in ms) = ") + QString::number(c.UsbHidCycleMs),
    };
}

TSummaryLine SplitSummaryLine(const QString& line) {
    TSummaryLine parts;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    parts.Name = equals < 0 ? line : line.left(equals) + line.mid(equals + kSummaryValueWidth);
    const qsizetype value = line.indexOf(QLatin1String("= "));
    parts.Value = value < 0 ? QString() : line.mid(value + 2);
    return parts;
}

SummaryEdit ApplySummaryValue(TConfiguration& c, int index, const QString& text) {
    if (text.isEmpty())
        return SummaryEdit::Unchanged;
    const NumberResult<int32_t> number = ParseInt32(text.trimmed());
    if (!number.ok() || number.Value < 0)
        return SummaryEdit::Refused;
    int32_t* const settings[kSummaryNumberLines] = {&c.GraphSampleTime, &c.CmdDelayUs,
                                                    &c.CharDelayUs, &c.UsbHidCycleMs};
    if (index < 0 || index >= kSummaryNumberLines)
        return SummaryEdit::Unchanged;
    *settings[index] = number.Value;
    return SummaryEdit::Stored;
}

void WriteSummarySettings(IniFile& ini, const TConfiguration& c) {
    WriteNumber(ini, "COMDelay", "CmdDelay", c.CmdDelayUs);
    WriteNumber(ini, "COMDelay", "CharDelay", c.CharDelayUs);
    WriteNumber(ini, "COMDelay", "USBHID_CycleTime", c.UsbHidCycleMs);
    WriteFlag(ini, "COMDelay", "Enabled", c.UseDelayedTelegrams);
    WriteNumber(ini, "GrafikSampleTime", "SampleTime", c.GraphSampleTime);
    WriteFlag(ini, "SearchRegistry", "Allowed", c.SearchRegistryAllowed);
    WriteNumber(ini, "Remote", "State", c.RemoteState);
    WriteFlag(ini, "Acknoledge", "ParamWrite", c.ParamWriteAcknowledge);
    WriteFlag(ini, "Acknoledge", "ProgramQuit", c.ProgramQuitAcknowledge);
    WriteFlag(ini, "AutoSearch", "Enabled", c.PortAutoSearch);
    WriteFlag(ini, "AutoSearch", "Printer", c.PrinterAutoSearch);
    WriteFlag(ini, "Acknoledge", "AddHelpPermanent", c.AdditionalHelpPermanent);
    WriteFlag(ini, "Acknoledge", "FileCopyAtStartUp", c.FileCopyAtStartup);
    WriteFlag(ini, "Acknoledge", "DeviceListStartUp", c.RefreshDeviceListAtStartup);
    WriteFlag(ini, "Acknoledge", "CheckProgramUpdate", c.CheckProgramUpdate);
    WriteFlag(ini, "Acknoledge", "ZQICReading", c.ZQICReadingEnable);
}

void WriteComPort(IniFile& ini, const TConfiguration& c) {
    WriteText(ini, "Program", "ComPort", c.PortName);
}

void WriteLinkOption(IniFile& ini, const TConfiguration& c) {
    WriteText(ini, "Libraries", "Option", c.LinkOption);
}

void WriteLinkSettings(IniFile& ini, const TConfiguration& c) {
    WriteText(ini, "Program", "Language", c.LanguageCode);
    WriteComPort(ini, c);
    WriteLinkOption(ini, c);
}

void WriteLoadLastFile(IniFile& ini, const TConfiguration& c) {
    WriteFlag(ini, "DataDir", "LoadLastFile", c.LoadLastFile);
}

bool UpdateSettingsFile(const std::function<void(IniFile&)>& write) {
    IniFile ini(ConfigFileName(Config.ProgramDir, BrandTitle));
    // A file that exists but cannot be read is not replaced by a few keys.
    if (!ini.ReadOk()) {
        AppDialogs().Message(DialogKind::Error, QStringLiteral("Unable to read ") + ini.FileName(),
                             Ok);
        return false;
    }
    write(ini);
    return UpdateConfigFile(ini);
}

TLanguageChoice LanguageToSave(const QString& code) {
    if (code == QLatin1String("SWE") || code == QLatin1String("SUO"))
        return {QStringLiteral("GER"), true};
    return {code, false};
}

bool LanguageFallsBackAtOnce(const QString& code) {
    return code == QLatin1String("SWE") || code == QLatin1String("SOU");
}

QString HidSurveyLine(const QString& devicePath, int32_t productId, int32_t vendorId) {
    const qsizetype vid = devicePath.indexOf(QLatin1String("vid"));
    const QString ids =
        vid >= 0 ? devicePath.mid(vid, kHidIdWidth)
                 : QStringLiteral("vid_%1&pid_%2")
                       .arg(static_cast<uint32_t>(vendorId) & 0xFFFFu, 4, 16, QLatin1Char('0'))
                       .arg(static_cast<uint32_t>(productId) & 0xFFFFu, 4, 16, QLatin1Char('0'));
    return QStringLiteral("HID-Device found ! (") + ids + QLatin1Char(')');
}

QString PortSurveyLine(const QString& port, const QString& friendlyName, bool available) {
    QString line = port + QStringLiteral("   = ") + friendlyName;
    if (!available)
        line += QStringLiteral(" (not available !)");
    return line;
}

QString PortOfSurveyLine(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 7)
        return {};
    const qsizetype blanks = line.indexOf(QLatin1String("   ="));
    return line.left(blanks >= 0 ? blanks : equals).trimmed();
}

QString HidAddressOfSurveyLine(const QString& line) {
    if (!line.contains(QLatin1String("vid_0403")))
        return {};
    const qsizetype pid = line.indexOf(QLatin1String("pid_"));
    if (pid < 0)
        return {};
    return QStringLiteral("0x") + line.mid(pid + 4, 4).toUpper();
}

std::optional<int32_t> HidAddressInRange(const QString& address) {
    const NumberResult<int32_t> number = ParseInt32(address.trimmed());
    if (!number.ok() || number.Value < kHidFirstProductId || number.Value > kHidLastProductId)
        return std::nullopt;
    return number.Value;
}

void TakeAdapterPort(TConfiguration& config, const QString& port) {
    config.PortName = port;
    config.LinkOption = DllOptionNames().at(kLinkOptionUsbAdapter);
    UpdateSettingsFile([&config](IniFile& ini) {
        WriteComPort(ini, config);
        WriteLinkOption(ini, config);
    });
}

QString PortMismatchQuestion(const QString& currentPort, const QString& foundPort) {
    return LanguageText(kMsgPortsDiffer) + LanguageText(kMsgSelected) + currentPort +
           QStringLiteral("  ,  ") + LanguageText(kMsgActualValue) + foundPort +
           LanguageText(kMsgSettingsAdjust);
}

bool CheckUsbAdapterPort(const TConfiguration& config, int32_t osClass,
                         const TSerialPortSurvey& survey,
                         const std::function<void(const QString&)>& selectComPort) {
    // 1.
    if (osClass <= kOsClassLastWin9x || osClass == kOsClassWinMe ||
        config.LinkOption != DllOptionNames().at(kLinkOptionUsbAdapter))
        return true;
    // 2. and 3.
    const QString adapterPort = survey.FindUsbAdapter() ? survey.FindAdapterPort() : QString();
    if (adapterPort.isEmpty()) {
        AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgAdapterMissing), Ok);
        return false;
    }
    // 4.
    if (adapterPort == config.PortName)
        return true;
    if (AppDialogs().Message(DialogKind::Warning,
                             PortMismatchQuestion(config.PortName, adapterPort), Yes | No) != Yes)
        return false;
    selectComPort(adapterPort);
    return true;
}
