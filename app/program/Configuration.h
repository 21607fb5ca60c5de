// The program's settings: one ini file per brand in the program directory, read section by section
// at start-up. A missing section is written with its defaults; a missing key of an existing section
// takes its default without being added, so a hand-trimmed file stays as its owner left it.
#pragma once

#include <QString>
#include <cstdint>

class IniFile;

struct TConfiguration {
    // Directories, each ending with "/".
    QString ProgramDir;      // current directory at start-up
    QString DataPath;        // [DataDir] Dir: parameter files
    QString TabPath;         // [TabDir] Dir: table files of the firmware window
    QString DevicePath;      // [DeviceDir] Dir: where the device type files are listed from
    QString LocalDevicePath; // ProgramDir + "Devices/": the local copy of the type files
    QString BmpPath;         // ProgramDir + "Bmp/": device pictures

    // [Program]
    QString LanguageCode = QStringLiteral("GER");
    QString PortName = QStringLiteral("COM1");
    // [Libraries]
    QString DllName = QStringLiteral("QNTLDLL");
    QString LinkOption = QStringLiteral("9600"); // read, never written at start-up
    // [DataDir]
    bool LoadLastFile = false;
    // [COMDelay]
    int32_t CmdDelayUs = 1000;
    int32_t CharDelayUs = 1000;
    bool UseDelayedTelegrams = false; // key Enabled
    int32_t UsbHidCycleMs = 20;
    // [TabDir]
    int32_t TabStartAddress = 0xC000;
    int32_t TabLengthLimit = 0x1FFFF;
    // [GrafikSampleTime]: in 50 ms steps, at least 1
    int32_t GraphSampleTime = 20;
    // [Remote]
    int32_t RemoteState = 0;
    // The remote client's handshake text; the server does not start without a usable one. Never
    // traced, logged or shown.
    QString RemoteHandshake;
    // Outside programs a remote client may start: off unless enabled, and then only those listed
    // (key ExtCmdPrograms, separated by ";").
    bool RemoteExtCmdEnabled = false;
    QString RemoteExtCmdPrograms;
    // [SearchRegistry]
    bool SearchRegistryAllowed = true;
    // [Acknoledge] (spelled so in every file in the field)
    bool ParamWriteAcknowledge = true;
    bool ProgramQuitAcknowledge = true;
    bool AdditionalHelpPermanent = false;   // key AddHelpPermanent
    bool FileCopyAtStartup = false;         // key FileCopyAtStartUp
    bool RefreshDeviceListAtStartup = true; // key DeviceListStartUp
    bool CheckProgramUpdate = false;
    bool ZQICReadingEnable = false;             // key ZQICReading
    QString VersionFile = DefaultVersionFile(); // key VersionFile: the maker's published version
    // [AutoSearch]
    bool PortAutoSearch = false; // key Enabled
    bool PrinterAutoSearch = true;

    // Where the maker's file server publishes the current version, as mounted on the PC.
    static QString DefaultVersionFile() {
        return QStringLiteral("/mnt/fileserver/Software/Quantrel/version.txt");
    }
};

// The settings of this run.
extern TConfiguration Config;

// `programDir` + `brandTitle` + ".ini".
QString ConfigFileName(const QString& programDir, const QString& brandTitle);

// `path` with a trailing "/" (an empty path stays empty).
QString WithTrailingSlash(const QString& path);

// [Program]. The caller applies the language right after.
void ReadProgramSection(IniFile& ini, TConfiguration& config);

// Every other section in order, from [Libraries] to [AutoSearch]; [Help] is read where it is used.
// `config.ProgramDir` must be set. A number key whose text is no number takes its default and
// leaves a trace line naming section and key. When the data or table directory does not exist the
// user is asked (message 195) whether to fall back to ProgramDir + "Data/". With
// `newLibraryAllowed` false the older library build is used whatever the file says.
void ReadOtherSections(IniFile& ini, TConfiguration& config, bool newLibraryAllowed);

// Writes the configuration file if anything changed. A file that cannot be written is left as it
// was and the user is told which file it is; the program goes on with the values it has.
bool UpdateConfigFile(IniFile& ini);

// The version published on the maker's file server ("Version : V5.17" somewhere in the file), read
// only when `config.CheckProgramUpdate` is set; false when there is none or it cannot be read.
bool CheckProgVersion(const TConfiguration& config, QString& availableVersion);

// The text of the program-version box: own version, and whether an update is needed.
QString ProgramVersionText(const QString& progVersion, const QString& availableVersion);
