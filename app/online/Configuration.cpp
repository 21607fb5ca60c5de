#include "app/online/Configuration.h"

#include "app/model/LanguageTable.h"
#include "app/online/Trace.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"

#include <QFile>
#include <QFileInfo>

TConfiguration Config;

namespace {

// Message 195: a data or table directory that does not exist.
constexpr int kMissingDirectoriesMessage = 195;

// Reads the key of an existing section.
class SectionReader {
public:
    SectionReader(const IniFile& ini, const char* section)
        : Ini(ini), Section(QLatin1String(section)) {}

    QString Text(const char* key, const QString& fallback) const {
        return Ini.ReadString(Section, QLatin1String(key), fallback);
    }
    bool Bool(const char* key, bool fallback) const {
        return Ini.ReadBool(Section, QLatin1String(key), fallback);
    }
    // A text that is no number does not stop the program: the default is used and the trace says
    // which key it was.
    int32_t Number(const char* key, int32_t fallback) const {
        if (!Ini.ValueExists(Section, QLatin1String(key)))
            return fallback;
        const QString text = Text(key, QString());
        const NumberResult<int32_t> number = ParseInt32(text);
        if (number.ok())
            return number.Value;
        TraceStep(QStringLiteral("Config [%1] %2 = \"%3\" is no number, default %4 used")
                      .arg(Section, QLatin1String(key), text, QString::number(fallback)));
        return fallback;
    }

private:
    const IniFile& Ini;
    QString Section;
};

// Writes the keys of a section that was missing.
class SectionWriter {
public:
    SectionWriter(IniFile& ini, const char* section) : Ini(ini), Section(QLatin1String(section)) {}

    void Text(const char* key, const QString& value) {
        Ini.WriteString(Section, QLatin1String(key), value);
    }
    void Bool(const char* key, bool value) { Ini.WriteBool(Section, QLatin1String(key), value); }
    void Number(const char* key, int32_t value) { Text(key, QString::number(value)); }
    void Hex(const char* key, int32_t value) {
        Text(key,
             QStringLiteral("0x") + QStringLiteral("%1")
                                        .arg(static_cast<uint32_t>(value), 4, 16, QLatin1Char('0'))
                                        .toUpper());
    }

private:
    IniFile& Ini;
    QString Section;
};

bool IsDirectory(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void ReadLibraries(IniFile& ini, TConfiguration& c, bool newLibraryAllowed) {
    const TConfiguration defaults;
    if (ini.SectionExists(QStringLiteral("Libraries"))) {
        c.DllName = SectionReader(ini, "Libraries").Text("DLL", defaults.DllName);
    } else {
        c.DllName = defaults.DllName;
        SectionWriter(ini, "Libraries").Text("DLL", c.DllName);
    }
    // The link option belongs to the settings dialog, which writes it; start-up only reads it.
    c.LinkOption = SectionReader(ini, "Libraries").Text("Option", defaults.LinkOption);
    if (!newLibraryAllowed)
        c.DllName = QStringLiteral("QNTL30x");
}

void ReadDataDir(IniFile& ini, TConfiguration& c) {
    if (ini.SectionExists(QStringLiteral("DataDir"))) {
        const SectionReader r(ini, "DataDir");
        c.DataPath = r.Text("Dir", QString());
        c.LoadLastFile = r.Bool("LoadLastFile", false);
    } else {
        c.DataPath = c.ProgramDir;
        c.LoadLastFile = false;
        SectionWriter w(ini, "DataDir");
        w.Text("Dir", c.DataPath);
        w.Bool("LoadLastFile", c.LoadLastFile);
    }
}

void ReadComDelay(IniFile& ini, TConfiguration& c) {
    const TConfiguration d;
    if (ini.SectionExists(QStringLiteral("COMDelay"))) {
        const SectionReader r(ini, "COMDelay");
        c.CmdDelayUs = r.Number("CmdDelay", d.CmdDelayUs);
        c.CharDelayUs = r.Number("CharDelay", d.CharDelayUs);
        c.UseDelayedTelegrams = r.Bool("Enabled", d.UseDelayedTelegrams);
        c.UsbHidCycleMs = r.Number("USBHID_CycleTime", d.UsbHidCycleMs);
    } else {
        c.CmdDelayUs = d.CmdDelayUs;
        c.CharDelayUs = d.CharDelayUs;
        c.UseDelayedTelegrams = d.UseDelayedTelegrams;
        c.UsbHidCycleMs = d.UsbHidCycleMs;
        SectionWriter w(ini, "COMDelay");
        w.Number("CmdDelay", c.CmdDelayUs);
        w.Number("CharDelay", c.CharDelayUs);
        w.Bool("Enabled", c.UseDelayedTelegrams);
        w.Number("USBHID_CycleTime", c.UsbHidCycleMs);
    }
}

void ReadTabDir(IniFile& ini, TConfiguration& c) {
    const TConfiguration d;
    if (ini.SectionExists(QStringLiteral("TabDir"))) {
        const SectionReader r(ini, "TabDir");
        c.TabPath = r.Text("Dir", c.ProgramDir);
        c.TabStartAddress = r.Number("StartAdr", d.TabStartAddress);
        c.TabLengthLimit = r.Number("TabLength", d.TabLengthLimit);
    } else {
        c.TabPath = c.ProgramDir;
        c.TabStartAddress = d.TabStartAddress;
        c.TabLengthLimit = d.TabLengthLimit;
        SectionWriter w(ini, "TabDir");
        w.Text("Dir", c.TabPath);
        w.Hex("StartAdr", c.TabStartAddress);
        w.Hex("TabLength", c.TabLengthLimit);
    }
}

// An empty Dir key counts as a directory that does not exist: the user is asked rather than the
// files landing in the file system's root.
void CheckDataDirectories(IniFile& ini, TConfiguration& c) {
    c.DataPath = WithTrailingSlash(c.DataPath);
    c.TabPath = WithTrailingSlash(c.TabPath);
    const bool dataMissing = !IsDirectory(c.DataPath);
    const bool tabMissing = !IsDirectory(c.TabPath);
    if (!dataMissing && !tabMissing)
        return;
    if (AppDialogs().Message(DialogKind::Warning, LanguageText(kMissingDirectoriesMessage),
                             Yes | No) != Yes)
        return;
    const QString fallback = c.ProgramDir + QStringLiteral("Data/");
    if (dataMissing) {
        c.DataPath = fallback;
        c.LoadLastFile = false;
        SectionWriter w(ini, "DataDir");
        w.Text("Dir", c.DataPath);
        w.Bool("LoadLastFile", false);
    }
    if (tabMissing) {
        c.TabPath = fallback;
        SectionWriter(ini, "TabDir").Text("Dir", c.TabPath);
    }
}

void ReadGraphSampleTime(IniFile& ini, TConfiguration& c) {
    const TConfiguration d;
    if (ini.SectionExists(QStringLiteral("GrafikSampleTime"))) {
        c.GraphSampleTime =
            SectionReader(ini, "GrafikSampleTime").Number("SampleTime", d.GraphSampleTime);
    } else {
        c.GraphSampleTime = d.GraphSampleTime;
        SectionWriter(ini, "GrafikSampleTime").Number("SampleTime", c.GraphSampleTime);
    }
    if (c.GraphSampleTime < 1)
        c.GraphSampleTime = 1;
}

void ReadRemote(IniFile& ini, TConfiguration& c) {
    const TConfiguration d;
    if (ini.SectionExists(QStringLiteral("Remote"))) {
        c.RemoteState = SectionReader(ini, "Remote").Number("State", d.RemoteState);
    } else {
        c.RemoteState = d.RemoteState;
        SectionWriter(ini, "Remote").Number("State", c.RemoteState);
    }
    c.BmpPath = c.ProgramDir + QStringLiteral("Bmp/");
    c.LocalDevicePath = c.ProgramDir + QStringLiteral("Devices/");
}

void ReadDeviceDir(IniFile& ini, TConfiguration& c) {
    if (ini.SectionExists(QStringLiteral("DeviceDir"))) {
        c.DevicePath = SectionReader(ini, "DeviceDir").Text("Dir", c.LocalDevicePath);
    } else {
        c.DevicePath = c.LocalDevicePath;
        SectionWriter(ini, "DeviceDir").Text("Dir", c.DevicePath);
    }
    if (!IsDirectory(c.DevicePath)) {
        c.DevicePath = c.ProgramDir + QStringLiteral("Devices/");
        SectionWriter(ini, "DeviceDir").Text("Dir", c.DevicePath);
    }
    c.DevicePath = WithTrailingSlash(c.DevicePath);
}

void ReadSearchRegistry(IniFile& ini, TConfiguration& c) {
    const TConfiguration d;
    if (ini.SectionExists(QStringLiteral("SearchRegistry"))) {
        c.SearchRegistryAllowed =
            SectionReader(ini, "SearchRegistry").Bool("Allowed", d.SearchRegistryAllowed);
    } else {
        c.SearchRegistryAllowed = d.SearchRegistryAllowed;
        SectionWriter(ini, "SearchRegistry").Bool("Allowed", c.SearchRegistryAllowed);
    }
}

void ReadAcknowledge(IniFile& ini, TConfiguration& c) {
    const TConfiguration d;
    if (ini.SectionExists(QStringLiteral("Acknoledge"))) {
        const SectionReader r(ini, "Acknoledge");
        c.ParamWriteAcknowledge = r.Bool("ParamWrite", d.ParamWriteAcknowledge);
        c.ProgramQuitAcknowledge = r.Bool("ProgramQuit", d.ProgramQuitAcknowledge);
        c.AdditionalHelpPermanent = r.Bool("AddHelpPermanent", d.AdditionalHelpPermanent);
        c.FileCopyAtStartup = r.Bool("FileCopyAtStartUp", d.FileCopyAtStartup);
        c.RefreshDeviceListAtStartup = r.Bool("DeviceListStartUp", d.RefreshDeviceListAtStartup);
        c.CheckProgramUpdate = r.Bool("CheckProgramUpdate", d.CheckProgramUpdate);
        c.VersionFile = r.Text("VersionFile", d.VersionFile);
        c.ZQICReadingEnable = r.Bool("ZQICReading", d.ZQICReadingEnable);
    } else {
        c.ParamWriteAcknowledge = d.ParamWriteAcknowledge;
        c.ProgramQuitAcknowledge = d.ProgramQuitAcknowledge;
        c.AdditionalHelpPermanent = d.AdditionalHelpPermanent;
        c.FileCopyAtStartup = d.FileCopyAtStartup;
        c.RefreshDeviceListAtStartup = d.RefreshDeviceListAtStartup;
        c.CheckProgramUpdate = d.CheckProgramUpdate;
        c.VersionFile = d.VersionFile;
        c.ZQICReadingEnable = d.ZQICReadingEnable;
        SectionWriter w(ini, "Acknoledge");
        w.Bool("ParamWrite", c.ParamWriteAcknowledge);
        w.Bool("ProgramQuit", c.ProgramQuitAcknowledge);
        w.Bool("AddHelpPermanent", c.AdditionalHelpPermanent);
        w.Bool("FileCopyAtStartUp", c.FileCopyAtStartup);
        w.Bool("DeviceListStartUp", c.RefreshDeviceListAtStartup);
        w.Bool("CheckProgramUpdate", c.CheckProgramUpdate);
        w.Text("VersionFile", c.VersionFile);
        w.Bool("ZQICReading", c.ZQICReadingEnable);
    }
}

void ReadAutoSearch(IniFile& ini, TConfiguration& c) {
    const TConfiguration d;
    if (ini.SectionExists(QStringLiteral("AutoSearch"))) {
        const SectionReader r(ini, "AutoSearch");
        c.PortAutoSearch = r.Bool("Enabled", d.PortAutoSearch);
        c.PrinterAutoSearch = r.Bool("Printer", d.PrinterAutoSearch);
    } else {
        c.PortAutoSearch = d.PortAutoSearch;
        c.PrinterAutoSearch = d.PrinterAutoSearch;
        SectionWriter w(ini, "AutoSearch");
        w.Bool("Enabled", c.PortAutoSearch);
        w.Bool("Printer", c.PrinterAutoSearch);
    }
}

} // namespace

QString ConfigFileName(const QString& programDir, const QString& brandTitle) {
    return programDir + brandTitle + QStringLiteral(".ini");
}

QString WithTrailingSlash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

void ReadProgramSection(IniFile& ini, TConfiguration& c) {
    const TConfiguration d;
    if (ini.SectionExists(QStringLiteral("Program"))) {
        const SectionReader r(ini, "Program");
        c.LanguageCode = r.Text("Language", d.LanguageCode);
        c.PortName = r.Text("ComPort", d.PortName);
    } else {
        c.LanguageCode = d.LanguageCode;
        c.PortName = d.PortName;
        SectionWriter w(ini, "Program");
        w.Text("Language", c.LanguageCode);
        w.Text("ComPort", c.PortName);
    }
}

void ReadOtherSections(IniFile& ini, TConfiguration& config, bool newLibraryAllowed) {
    ReadLibraries(ini, config, newLibraryAllowed);
    ReadDataDir(ini, config);
    ReadComDelay(ini, config);
    ReadTabDir(ini, config);
    CheckDataDirectories(ini, config);
    ReadGraphSampleTime(ini, config);
    ReadRemote(ini, config);
    ReadDeviceDir(ini, config);
    ReadSearchRegistry(ini, config);
    ReadAcknowledge(ini, config);
    ReadAutoSearch(ini, config);
}

bool UpdateConfigFile(IniFile& ini) {
    QString error;
    if (ini.UpdateFile(&error))
        return true;
    TraceStep(QStringLiteral("Config not written: ") + ini.FileName());
    QString text = QStringLiteral("Unable to write to ") + ini.FileName();
    if (!error.isEmpty())
        text += QLatin1Char('\n') + error;
    AppDialogs().Message(DialogKind::Error, text, Ok);
    return false;
}

bool CheckProgVersion(const TConfiguration& config, QString& availableVersion) {
    availableVersion.clear();
    if (!config.CheckProgramUpdate || config.VersionFile.isEmpty())
        return false;
    QFile file(config.VersionFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const QString text = DecodeCp1252(bytes);
    const QLatin1String marker("Version : ");
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return false;
    availableVersion = text.left(at) + text.mid(at + marker.size(), 5);
    return true;
}

QString ProgramVersionText(const QString& progVersion, const QString& availableVersion) {
    QString text = LanguageText(191) + progVersion;
    if (progVersion == availableVersion)
        text += LanguageText(194);
    else
        text += LanguageText(192) + availableVersion + LanguageText(193);
    return text;
}
