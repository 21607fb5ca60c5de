// What tells the two builds of the library apart. One source tree; each shared library picks its
// profile at build time.
#pragma once

struct TBuildProfile {
    const char* Name;
    const char* Version;
    bool UsbHid;               // the USB-HID transport exists
    bool HashDevice;           // probe result 72 is accepted and remembered
    int WorkingReadTimeoutMs;  // serial read time-out at opening, after the save and when done
    int LoaderReadTimeoutMs;   // while waiting for the firmware loader
    int SaveReadTimeoutMs;     // while the device saves all parameters
    int FirmwareReadTimeoutMs; // during a firmware transfer
    int LastCommState;         // a higher state is replaced by identification
};

constexpr TBuildProfile kNewerBuild{"QNTLDLL.DLL", "3.1.7", true, true, 300, 5000, 12000, 500, 24};
constexpr TBuildProfile kOlderBuild{"QNTL30x.DLL", "3.1.x", false, false, 200,
                                    6000,          12000,   500,   22};
