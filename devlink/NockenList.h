// The library's cam list: registered cam start and end values (0x6001/0x6002 with their index).
#pragma once

#include "devlink/Protocol.h"

#include <cstdint>
#include <mutex>
#include <vector>

struct TNockenItem {
    int16_t Number = 0;                          // 0x6001 cam start, 0x6002 cam end
    int16_t Index = 0;                           // cam number * 256 + track number
    uint8_t Value[protocol::kDataAreaSize] = {}; // first 4 bytes: position, signed little-endian
    uint8_t WritePending = 0;
};

class TNockenList {
public:
    TNockenList() = default;
    TNockenList(const TNockenList&) = delete;
    TNockenList& operator=(const TNockenList&) = delete;

    void AddItem(int16_t number, int16_t index, uint8_t writePending);
    bool GetValue(int16_t number, uint8_t* destination4, int16_t index) const;
    bool SetValue(int16_t number, const uint8_t* source4, int16_t index, uint8_t writePending);
    void ClearItems();
    int Count() const;

    // For the communication thread, which walks the list by position.
    bool ItemAt(int position, TNockenItem& copy) const;
    bool StoreDeviceValue(int position, const uint8_t* value4);

private:
    mutable std::mutex m_Lock;
    std::vector<TNockenItem> m_Items;
};
