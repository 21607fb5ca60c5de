#include "devlink/NockenList.h"

#include <cstring>

void TNockenList::AddItem(int16_t number, int16_t index, uint8_t writePending) {
    TNockenItem item;
    item.Number = number;
    item.Index = index;
    item.WritePending = writePending;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Items.push_back(item);
}

bool TNockenList::GetValue(int16_t number, uint8_t* destination4, int16_t index) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const TNockenItem& item : m_Items) {
        if (item.Number == number && item.Index == index) {
            std::memcpy(destination4, item.Value, 4);
            return true;
        }
    }
    return false;
}

bool TNockenList::SetValue(int16_t number, const uint8_t* source4, int16_t index,
                           uint8_t writePending) {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (TNockenItem& item : m_Items) {
        if (item.Number == number && item.Index == index) {
            std::memcpy(item.Value, source4, 4);
            item.WritePending = writePending;
            return true;
        }
    }
    return false;
}

void TNockenList::ClearItems() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Items.clear();
}

int TNockenList::Count() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<int>(m_Items.size());
}

bool TNockenList::ItemAt(int position, TNockenItem& copy) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (position < 0 || position >= static_cast<int>(m_Items.size()))
        return false;
    copy = m_Items[static_cast<size_t>(position)];
    return true;
}

bool TNockenList::StoreDeviceValue(int position, const uint8_t* value4) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (position < 0 || position >= static_cast<int>(m_Items.size()))
        return false;
    std::memcpy(m_Items[static_cast<size_t>(position)].Value, value4, 4);
    return true;
}
