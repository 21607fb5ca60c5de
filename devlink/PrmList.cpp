#include "devlink/PrmList.h"

#include <algorithm>
#include <cstring>

namespace QNTLDLLComm {

std::atomic<int32_t> TPrmList::s_ListsCreated{0};
std::atomic<int32_t> TPrmList::s_ListsCleared{0};

TPrmList::TPrmList() {
    ++s_ListsCreated;
}

TPrmList::~TPrmList() {
    CountCleared();
}

void TPrmList::CountCleared() {
    // Counting a list twice would make a newer list look cleared.
    if (!m_CountedCleared.exchange(true))
        ++s_ListsCleared;
}

bool TPrmList::AddItem(int16_t number, int16_t type, uint8_t cyclic, uint16_t length,
                       uint8_t writePending) {
    if (length > protocol::kMaxValueLength)
        return false;
    TPrmItem item;
    item.Number = number;
    item.Type = type;
    item.Cyclic = cyclic;
    item.Length = type == kFloatTypeCode ? kFloatLength : length;
    item.RegisteredLength = item.Length;
    item.WritePending = writePending;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Items.push_back(item);
    return true;
}

const TPrmItem* TPrmList::Find(int16_t number) const {
    if (Cleared())
        return nullptr;
    for (const TPrmItem& item : m_Items)
        if (item.Number == number)
            return &item;
    return nullptr;
}

bool TPrmList::GetValue(int16_t number, uint8_t* destination512) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    const TPrmItem* item = Find(number);
    if (!item)
        return false;
    std::memcpy(destination512, item->Value, sizeof item->Value);
    return true;
}

uint16_t TPrmList::GetLength(int16_t number) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    const TPrmItem* item = Find(number);
    return item ? item->Length : 0;
}

bool TPrmList::SetValue(int16_t number, const uint8_t* source512, uint8_t writePending) {
    std::lock_guard<std::mutex> lock(m_Lock);
    auto* item = const_cast<TPrmItem*>(Find(number));
    if (!item)
        return false;
    if (item->Type == kStringTypeCode) {
        // A text goes out with its zero in at most the registered length (a text registered
        // without a length in at most what a frame carries): a longer one is cut before its zero,
        // never the zero cut off. The value holds exactly what a write sends.
        const size_t room = item->RegisteredLength > 0
                                ? item->RegisteredLength
                                : static_cast<size_t>(protocol::kMaxValueLength);
        const auto* text = reinterpret_cast<const char*>(source512);
        const size_t kept = strnlen(text, room - 1);
        std::memcpy(item->Value, source512, kept);
        item->Value[kept] = 0;
        item->Length = static_cast<uint16_t>(kept + 1);
    } else {
        std::memcpy(item->Value, source512, item->Length);
    }
    item->WritePending = writePending;
    return true;
}

void TPrmList::ClearItems() {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Items.clear();
    }
    CountCleared();
}

int TPrmList::Count() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<int>(m_Items.size());
}

bool TPrmList::ItemAt(int position, TPrmItem& copy) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (position < 0 || position >= static_cast<int>(m_Items.size()))
        return false;
    copy = m_Items[static_cast<size_t>(position)];
    return true;
}

int TPrmList::FindPosition(int16_t number) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    const TPrmItem* item = Find(number);
    return item ? static_cast<int>(item - m_Items.data()) : -1;
}

bool TPrmList::StoreDeviceValue(int position, const uint8_t* data512, bool clearWritePending) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (position < 0 || position >= static_cast<int>(m_Items.size()))
        return false;
    TPrmItem& item = m_Items[static_cast<size_t>(position)];
    std::memcpy(item.Value, data512, sizeof item.Value);
    if (clearWritePending)
        item.WritePending = 0;
    return true;
}

} // namespace QNTLDLLComm
