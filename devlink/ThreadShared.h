// What the caller's thread (the exports) and the communication thread share besides the link-ready
// and copy flags: the switches and values to write that the caller sets for the next activity, the
// firmware transfer, the cyclic counters and the three list and log pointers. It lives as long as
// the loaded library; every single word is atomic, the few byte groups have a lock of their own.
#pragma once

#include "devlink/LogFile.h"
#include "devlink/NockenList.h"
#include "devlink/PrmList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

// A pointer both threads replace and read; the object stays alive while either holds it.
template <class T> class TSharedSlot {
public:
    std::shared_ptr<T> Load() const {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Value;
    }
    void Store(std::shared_ptr<T> value) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Value = std::move(value);
    }
    std::shared_ptr<T> Exchange(std::shared_ptr<T> value) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Value.swap(value);
        return value;
    }
    // Clears the pointer only while it still points at expected (a newer link's list stays).
    void ClearIf(const std::shared_ptr<T>& expected) {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Value == expected)
            m_Value.reset();
    }

private:
    mutable std::mutex m_Lock;
    std::shared_ptr<T> m_Value;
};

// A few bytes written by the caller and read by the thread as a whole.
template <size_t N> class TSharedBytes {
public:
    void Set(const uint8_t* bytes) {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (bytes)
            std::memcpy(m_Bytes.data(), bytes, N);
        else
            m_Bytes.fill(0);
    }
    std::array<uint8_t, N> Get() const {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Bytes;
    }

private:
    mutable std::mutex m_Lock;
    std::array<uint8_t, N> m_Bytes{};
};

struct TLinkShared {
    // Identification also reads the ZQIC / the build number.
    std::atomic<uint8_t> ReadZqic{0};
    std::atomic<uint8_t> ReadBuildNumber{0};

    // Cyclic reading of one parameter only.
    std::atomic<uint8_t> OnlyOne{0};
    std::atomic<int16_t> OnlyOneNumber{0};

    // Values to write by the number writes.
    std::atomic<int32_t> ArticleToWrite{0};
    std::atomic<int32_t> SerialToWrite{0};
    TSharedBytes<8> ZqicToWrite;

    // Firmware write, memory read and device block read. The buffers stay the caller's.
    std::atomic<int32_t> FwStartAddress{0};
    std::atomic<int32_t> FwSizeValue{0};
    std::atomic<int32_t> FwChecksum{0};
    std::atomic<const uint8_t*> FwImage{nullptr};
    std::atomic<uint8_t> FwWithInfo{0};
    TSharedBytes<10> FwInfo;
    std::atomic<uint8_t*> ReadBuffer{nullptr};
    std::atomic<int64_t> ReadBufferSize{0}; // bytes the caller's read buffer holds
    std::atomic<int32_t> BlockCounter{0};

    // Cyclic telegram counters.
    std::atomic<int32_t> GoodReads{0};
    std::atomic<int32_t> FailedReads{0};

    TSharedSlot<QNTLDLLComm::TPrmList> PrmList;
    TSharedSlot<TNockenList> NockenList;
    TSharedSlot<TLogFile> Log;
};
