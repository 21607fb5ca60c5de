// Start switches: service and start-mode words of the command line and the files given on it,
// merged with what a remote-control client has enabled.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

inline constexpr uint16_t kSwitchGraf = 0x1;        // "graf": graph mode
inline constexpr uint16_t kSwitchHex = 0x2;         // "hex": service functions
inline constexpr uint16_t kSwitchTab = 0x4;         // "tab": firmware functions
inline constexpr uint16_t kSwitchVisa = 0x20;       // "visa": every parameter visible
inline constexpr uint16_t kSwitchDbe = 0x40;        // "dbe": program tool after a firmware download
inline constexpr uint16_t kSwitchPrmFile = 0x80;    // a ".prm" argument
inline constexpr uint16_t kSwitchAutoProg = 0x100;  // "autoprog"
inline constexpr uint16_t kSwitchGrfFile = 0x200;   // a ".grf" argument
inline constexpr uint16_t kSwitchDevAdr = 0x400;    // "devadr": ask the device number
inline constexpr uint16_t kSwitchRemoteLan = 0x800; // "remote_lan"
inline constexpr uint16_t kSwitchRemoteInet = 0x1000; // "remote_inet"

// Enable bits a remote-control client sets: 1 graph menu, 2 firmware button, 4 service mode.
inline constexpr uint8_t kRemoteEnableGraf = 0x1;
inline constexpr uint8_t kRemoteEnableFirmware = 0x2;
inline constexpr uint8_t kRemoteEnableService = 0x4;
extern uint8_t RemoteEnableFlags;

struct StartSwitches {
    uint16_t Flags = 0;
    QString PrmFile; // the last ".prm" argument, as given
    QString GrfFile; // the last ".grf" argument, as given
};

// Evaluates `arguments` (index 0 is the program path) and the remote enable bits. Words are
// compared without case and must match whole; file arguments keep their case, as paths here are
// case-sensitive.
StartSwitches EvaluateStartSwitches(const QStringList& arguments, uint8_t remoteFlags);

// The program's command line: what `SetCommandLine` installed, else the application's arguments.
QStringList CommandLine();
void SetCommandLine(const QStringList& arguments);

// The switches of the last evaluation and the files named on the command line.
extern uint16_t StartPrmFlags;
extern QString StartPrmFile;
extern QString StartGrfFile;

// Evaluates `CommandLine()` with `RemoteEnableFlags`: sets `StartPrmFlags` and, when the command
// line holds such a file, `StartPrmFile` or `StartGrfFile`; returns the flags.
uint16_t CheckStartSwitches();

// A remote client's enable bits: stored in `RemoteEnableFlags` and merged into `StartPrmFlags`
// at once (the files of the command line were taken at start-up and stay as they are). Bits a
// client cleared leave the switches unless the command line sets them.
uint16_t ApplyRemoteEnableFlags(uint8_t flags);
