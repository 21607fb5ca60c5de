#include "app/program/StartSwitches.h"

#include <QCoreApplication>

#include <optional>

uint8_t RemoteEnableFlags = 0;
uint16_t StartPrmFlags = 0;
QString StartPrmFile;
QString StartGrfFile;

namespace {

struct SwitchWord {
    const char* Word;
    uint16_t Bit;
};

constexpr SwitchWord kWords[] = {
    {"graf", kSwitchGraf},
    {"hex", kSwitchHex},
    {"tab", kSwitchTab},
    {"visa", kSwitchVisa},
    {"dbe", kSwitchDbe},
    {"autoprog", kSwitchAutoProg},
    {"devadr", kSwitchDevAdr},
    {"remote_lan", kSwitchRemoteLan},
    {"remote_inet", kSwitchRemoteInet},
};

std::optional<QStringList> InstalledCommandLine;

} // namespace

StartSwitches EvaluateStartSwitches(const QStringList& arguments, uint8_t remoteFlags) {
    StartSwitches result;
    if (remoteFlags & kRemoteEnableGraf)
        result.Flags |= kSwitchGraf;
    if (remoteFlags & kRemoteEnableFirmware)
        result.Flags |= kSwitchTab;
    if (remoteFlags & kRemoteEnableService)
        result.Flags |= kSwitchHex;

    for (const QString& argument : arguments) {
        if (argument.endsWith(QLatin1String(".prm"), Qt::CaseInsensitive)) {
            result.Flags |= kSwitchPrmFile;
            result.PrmFile = argument;
        } else if (argument.endsWith(QLatin1String(".grf"), Qt::CaseInsensitive)) {
            result.Flags |= kSwitchGrfFile;
            result.GrfFile = argument;
        }
        for (const SwitchWord& word : kWords)
            if (argument.compare(QLatin1String(word.Word), Qt::CaseInsensitive) == 0)
                result.Flags |= word.Bit;
    }
    return result;
}

QStringList CommandLine() {
    if (InstalledCommandLine)
        return *InstalledCommandLine;
    return QCoreApplication::arguments();
}

void SetCommandLine(const QStringList& arguments) {
    InstalledCommandLine = arguments;
}

uint16_t CheckStartSwitches() {
    const StartSwitches switches = EvaluateStartSwitches(CommandLine(), RemoteEnableFlags);
    StartPrmFlags = switches.Flags;
    if (switches.Flags & kSwitchPrmFile)
        StartPrmFile = switches.PrmFile;
    if (switches.Flags & kSwitchGrfFile)
        StartGrfFile = switches.GrfFile;
    return StartPrmFlags;
}

uint16_t ApplyRemoteEnableFlags(uint8_t flags) {
    RemoteEnableFlags = flags;
    StartPrmFlags = EvaluateStartSwitches(CommandLine(), RemoteEnableFlags).Flags;
    return StartPrmFlags;
}
