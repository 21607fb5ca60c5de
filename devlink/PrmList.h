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

// Type codes as the program registers them: FLOAT values always go out as their four bytes; a
// STRING value goes out as its text with the terminating zero, the text cut so that both fit the
// registered length.
constexpr int16_t kFloatTypeCode = 10;
constexpr int16_t kStringTypeCode = 11;
constexpr uint16_t kFloatLength = 4;

struct TPrmItem {
    int16_t Number = 0;
    int16_t Type = 0;
    uint8_t Cyclic = 0;
    uint16_t Length = 0; // value bytes sent by a write, expected by an I2C read
    uint8_t Value[protocol::kDataAreaSize] = {};
    uint8_t WritePending = 0;
    uint16_t RegisteredLength = 0; // the most a text may take, its zero included; 0: a frame's
};

class TPrmList {
public:
    TPrmList();
    ~TPrmList(); // a list discarded without a clear counts as cleared
    TPrmList(const TPrmList&) = delete;
    TPrmList& operator=(const TPrmList&) = delete;

    // Appends an item; a length above the 250 value bytes a frame carries is refused (false,
    // nothing appended).
    bool AddItem(int16_t number, int16_t type, uint8_t cyclic, uint16_t length,
                 uint8_t writePending);
    // Copies the whole value area of the first item with that number.
    bool GetValue(int16_t number, uint8_t* destination512) const;
    uint16_t GetLength(int16_t number) const;
    // Stores Length bytes of source. A text parameter stores its text with its zero and takes
    // their length as Length: a text longer than the registered length less one (than 249
    // characters when registered without a length) is cut there, its zero always kept.
    bool SetValue(int16_t number, const uint8_t* source512, uint8_t writePending);
    // Empties the list; safe while the communication thread walks it. The list counts as cleared
    // once, however often it is emptied.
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

    void CountCleared();

    mutable std::mutex m_Lock;
    std::vector<TPrmItem> m_Items; // in the order they were appended
    std::atomic<bool> m_CountedCleared{false};
    static std::atomic<int32_t> s_ListsCreated;
    static std::atomic<int32_t> s_ListsCleared;
};

} // namespace QNTLDLLComm
