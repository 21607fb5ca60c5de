// The cam table: the cams of a cam device, track by track, cam by cam within a track. Towards the
// device-link library a cam is parameter 0x6001 (start) or 0x6002 (end) with the 16-bit index
// cam number * 256 + track number.
#pragma once

#include <cstdint>

inline constexpr int kCamTableRows = 200;

struct TCamRow {
    std::uint8_t Used = 0;        // 1 = row in use; the first row with 0 ends the table
    std::int32_t CamNumber = 0;   // 0-based within its track
    std::int32_t TrackNumber = 0; // 0-based
    std::int32_t Start = 0;       // PC side
    std::int32_t End = 0;         // PC side
    std::int32_t DeviceStart = 0; // as last read from the device
    std::int32_t DeviceEnd = 0;   // as last read from the device
    std::uint8_t Changed = 0;     // differs from the device or was edited: reviewed and written
    std::uint8_t Listed = 0;      // work mark of the changed-parameters dialog
};

// The cam index the library addresses a cam by.
inline constexpr std::uint16_t CamIndex(const TCamRow& row) {
    return static_cast<std::uint16_t>(((row.CamNumber & 0xFF) << 8) | (row.TrackNumber & 0xFF));
}

extern TCamRow CamTable[kCamTableRows];
extern std::int32_t CamCount;   // cams per track: SelectCount of parameter 0x6003 at the last build
extern std::int32_t TrackCount; // tracks: SelectCount of parameter 0x6004 at the last build
