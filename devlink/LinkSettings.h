// The link chosen when a link is opened: transport, pacing group and timing, fixed for its life.
#pragma once

#include "devlink/BuildProfile.h"

#include <cstdint>
#include <string>

enum class LinkKind { Serial, Irda, I2C, Tcp, UsbHid };

struct TLinkSettings {
    std::string Port;
    uint8_t InterfaceCode = 1;
    LinkKind Kind = LinkKind::Serial;
    bool BaudSearch = true;  // code 1 searches 115200 down to 9600; all others stay at 9600
    bool BlockWrite = false; // codes 4, 5, 7, 8: the whole frame in one write
    bool ByteWrite = false;  // codes 6, 7, 8: every byte its own write
    int ExtraWaitDivisor =
        1; // code 6 halves the frame's character time, codes 7 and 8 take a third
    int32_t CharDelay = 1000; // us
    int64_t CmdDelay = 1000;  // us; on USB-HID the pause of the HID cycle (up to 2^31 ms)
    int32_t OsClass = 10;
    uint8_t DeviceNumber = 1;
    const TBuildProfile* Profile = &kNewerBuild;
};

// Settings of the arguments of the link opening, as the given build interprets them.
TLinkSettings MakeLinkSettings(const char* port, uint8_t interfaceCode, int32_t charDelay,
                               int32_t cmdDelay, int32_t osClass, uint8_t deviceNumber,
                               const TBuildProfile& profile = kNewerBuild);
