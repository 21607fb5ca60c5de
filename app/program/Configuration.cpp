#include "app/program/Configuration.h"

#include "app/model/LanguageTable.h"
#include "app/program/Trace.h"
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

// One section of the file: when it exists its keys are read, a missing key taking its default;
// when it is missing every key takes its default and the section is written with them.
class Section {
public:
    Section(IniFile& ini, const char* name)
        : Exists(ini.SectionExists(QLatin1String(name))), Reader(ini, name), Writer(ini, name) {}

    void Text(const char* key, QString& field, const QString& fallback) {
        if (Exists) {
            field = Reader.Text(key, fallback);
        } else {
            field = fallback;
            Writer.Text(key, field);
        }
    }
    void Bool(const char* key, bool& field, bool fallback) {
        if (Exists) {
            field = Reader.Bool(key, fallback);
        } else {
            field = fallback;
            Writer.Bool(key, field);
        }
    }
    void Number(const char* key, int32_t& field, int32_t fallback) {
        if (Exists) {
            field = Reader.Number(key, fallback);
        } else {
            field = fallback;
            Writer.Number(key, field);
        }
    }
    // A number written as "0x" hexadecimal.
    void Hex(const char* key, int32_t& field, int32_t fallback) {
        if (Exists) {
            field = Reader.Number(key, fallback);
        } else {
            field = fallback;
            Writer.Hex(key, field);
        }
    }

    const bool Exists;

private:
    SectionReader Reader;
    SectionWriter Writer;
};

void ReadLibraries(IniFile& ini, TConfiguration& c, bool newLibraryAllowed) {
    const TConfiguration d;
    Section(ini, "Libraries").Text("DLL", c.DllName, d.DllName);
    // The link option belongs to the settings dialog, which writes it; start-up only reads it.
    c.LinkOption = SectionReader(ini, "Libraries").Text("Option", d.LinkOption);
    if (!newLibraryAllowed)
        c.DllName = QStringLiteral("QNTL30x");
}

void ReadDataDir(IniFile& ini, TConfiguration& c) {
    Section s(ini, "DataDir");
    s.Text("Dir", c.DataPath, s.Exists ? QString() : c.ProgramDir);
    s.Bool("LoadLastFile", c.LoadLastFile, false);
}

void ReadComDelay(IniFile& ini, TConfiguration& c) {
    const TConfiguration d;
    Section s(ini, "COMDelay");
    s.Number("CmdDelay", c.CmdDelayUs, d.CmdDelayUs);
    s.Number("CharDelay", c.CharDelayUs, d.CharDelayUs);
    s.Bool("Enabled", c.UseDelayedTelegrams, d.UseDelayedTelegrams);
    s.Number("USBHID_CycleTime", c.UsbHidCycleMs, d.UsbHidCycleMs);
}

void ReadTabDir(IniFile& ini, TConfiguration& c) {
    const TConfiguration d;
    Section s(ini, "TabDir");
    s.Text("Dir", c.TabPath, c.ProgramDir);
    s.Hex("StartAdr", c.TabStartAddress, d.TabStartAddress);
    s.Hex("TabLength", c.TabLengthLimit, d.TabLengthLimit);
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
    Section(ini, "GrafikSampleTime")
        .Number("SampleTime", c.GraphSampleTime, TConfiguration().GraphSampleTime);
    if (c.GraphSampleTime < 1)
        c.GraphSampleTime = 1;
}

void ReadRemote(IniFile& ini, TConfiguration& c) {
    Section(ini, "Remote").Number("State", c.RemoteState, TConfiguration().RemoteState);
    // The remote client's keys are the owner's to add: never written with defaults, so that no
    // file carries an empty handshake or an enabled outside command it was not given.
    const SectionReader remote(ini, "Remote");
    c.RemoteHandshake = remote.Text("Handshake", QString());
    c.RemoteExtCmdEnabled = remote.Bool("ExtCmdEnabled", false);
    c.RemoteExtCmdPrograms = remote.Text("ExtCmdPrograms", QString());
    c.BmpPath = c.ProgramDir + QStringLiteral("Bmp/");
    c.LocalDevicePath = c.ProgramDir + QStringLiteral("Devices/");
}

void ReadDeviceDir(IniFile& ini, TConfiguration& c) {
    Section(ini, "DeviceDir").Text("Dir", c.DevicePath, c.LocalDevicePath);
    if (!IsDirectory(c.DevicePath)) {
        c.DevicePath = c.ProgramDir + QStringLiteral("Devices/");
        SectionWriter(ini, "DeviceDir").Text("Dir", c.DevicePath);
    }
    c.DevicePath = WithTrailingSlash(c.DevicePath);
}

void ReadSearchRegistry(IniFile& ini, TConfiguration& c) {
    Section(ini, "SearchRegistry")
        .Bool("Allowed", c.SearchRegistryAllowed, TConfiguration().SearchRegistryAllowed);
}

void ReadAcknowledge(IniFile& ini, TConfiguration& c) {
    const TConfiguration d;
    Section s(ini, "Acknoledge");
    s.Bool("ParamWrite", c.ParamWriteAcknowledge, d.ParamWriteAcknowledge);
    s.Bool("ProgramQuit", c.ProgramQuitAcknowledge, d.ProgramQuitAcknowledge);
    s.Bool("AddHelpPermanent", c.AdditionalHelpPermanent, d.AdditionalHelpPermanent);
    s.Bool("FileCopyAtStartUp", c.FileCopyAtStartup, d.FileCopyAtStartup);
    s.Bool("DeviceListStartUp", c.RefreshDeviceListAtStartup, d.RefreshDeviceListAtStartup);
    s.Bool("CheckProgramUpdate", c.CheckProgramUpdate, d.CheckProgramUpdate);
    s.Text("VersionFile", c.VersionFile, d.VersionFile);
    s.Bool("ZQICReading", c.ZQICReadingEnable, d.ZQICReadingEnable);
}

void ReadAutoSearch(IniFile& ini, TConfiguration& c) {
    const TConfiguration d;
    Section s(ini, "AutoSearch");
    s.Bool("Enabled", c.PortAutoSearch, d.PortAutoSearch);
    s.Bool("Printer", c.PrinterAutoSearch, d.PrinterAutoSearch);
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
    Section s(ini, "Program");
    s.Text("Language", c.LanguageCode, d.LanguageCode);
    s.Text("ComPort", c.PortName, d.PortName);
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
