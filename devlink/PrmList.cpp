#include "devlink/PrmList.h"

#include <algorithm>
#include <cstring>

namespace QNTLDLLComm {

std::atomic<int32_t> TPrmList::s_ListsCreated{0};
std::atomic<int32_t> TPrmList::s_ListsCleared{0};

TPrmList::TPrmList() {
    ++s_ListsCreated;
}

void TPrmList::AddItem(int16_t number, int16_t type, uint8_t cyclic, uint16_t length,
                       uint8_t writePending) {
    TPrmItem item;
    item.Number = number;
    item.Type = type;
    item.Cyclic = cyclic;
    item.Length = length;
    item.WritePending = writePending;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Items.push_back(item);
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
        const auto* text = reinterpret_cast<const char*>(source512);
        item->Length = static_cast<uint16_t>(strnlen(text, sizeof item->Value - 1) + 1);
    }
    // A registered length beyond the value area cannot be filled from a 512-byte source.
    std::memcpy(item->Value, source512, std::min<size_t>(item->Length, sizeof item->Value));
    item->WritePending = writePending;
    return true;
}

void TPrmList::ClearItems() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Items.clear();
    ++s_ListsCleared;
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
