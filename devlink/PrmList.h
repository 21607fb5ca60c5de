// The library's transfer lists: the registered parameters and cams with their latest values, shared
// by the caller's thread (exports) and the communication thread. Each list has its own lock, held
// for one lookup, copy or append only.
#pragma once

#include "devlink/Protocol.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace QNTLDLLComm {

// Type code the program registers for text parameters: their send length follows the text.
constexpr int16_t kStringTypeCode = 11;

struct TPrmItem {
    int16_t Number = 0;
    int16_t Type = 0;
    uint8_t Cyclic = 0;
    uint16_t Length = 0; // value bytes sent by a write, expected by an I2C read
    uint8_t Value[protocol::kDataAreaSize] = {};
    uint8_t WritePending = 0;
};

class TPrmList {
public:
    TPrmList();
    TPrmList(const TPrmList&) = delete;
    TPrmList& operator=(const TPrmList&) = delete;

    void AddItem(int16_t number, int16_t type, uint8_t cyclic, uint16_t length,
                 uint8_t writePending);
    // Copies the whole value area of the first item with that number.
    bool GetValue(int16_t number, uint8_t* destination512) const;
    uint16_t GetLength(int16_t number) const;
    // Stores Length bytes of source (a text parameter first takes the text's length plus its zero).
    bool SetValue(int16_t number, const uint8_t* source512, uint8_t writePending);
    void ClearItems();
    int Count() const; // items appended since the last clear

    // For the communication thread, which walks the list by position.
    bool ItemAt(int position, TPrmItem& copy) const;
    int FindPosition(int16_t number) const; // -1 when not registered
    // A read answer arrived for the item at position: its value becomes the data area.
    bool StoreDeviceValue(int position, const uint8_t* data512, bool clearWritePending);

    // Library-wide counters of all parameter lists; while equal, lookups find nothing.
    static int32_t ListsCreated() { return s_ListsCreated.load(); }
    static int32_t ListsCleared() { return s_ListsCleared.load(); }

private:
    bool Cleared() const { return s_ListsCreated.load() == s_ListsCleared.load(); }
    const TPrmItem* Find(int16_t number) const;

    mutable std::mutex m_Lock;
    std::vector<TPrmItem> m_Items; // in the order they were appended
    static std::atomic<int32_t> s_ListsCreated;
    static std::atomic<int32_t> s_ListsCleared;
};

} // namespace QNTLDLLComm
