// A scripted transport and a recording clock: the telegram code runs against them without I/O
// and without waiting, and every line change, write and wait is recorded in order.
#pragma once

#include "devlink/MicroClock.h"
#include "devlink/Transport.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct LinkEvents {
    std::vector<std::string> Items;
    void Add(std::string item) { Items.push_back(std::move(item)); }
};

class FakeClock : public TLinkClock {
public:
    explicit FakeClock(LinkEvents& events) : m_Events(events) {}
    int64_t Now() override { return m_Now; }
    void Wait(int64_t us, TWaitStop* = nullptr) override {
        m_Now += us;
        m_Events.Add("wait " + std::to_string(us));
    }
    void Sleep(int ms, TWaitStop* = nullptr) override {
        m_Now += ms * 1000;
        m_Events.Add("sleep " + std::to_string(ms));
    }

private:
    LinkEvents& m_Events;
    int64_t m_Now = 0;
};

class FakeTransport : public TTransport {
public:
    explicit FakeTransport(LinkEvents& events) : m_Events(events) {}

    // Bytes the peer sends; each read takes what is there, up to the count asked.
    void Answer(const std::vector<uint8_t>& bytes) {
        m_Incoming.insert(m_Incoming.end(), bytes.begin(), bytes.end());
    }
    // Bytes that arrived before the next request went out (a late answer): reads take them before
    // the answers, and discarding the input before a request throws them away.
    void Stale(const std::vector<uint8_t>& bytes) {
        m_Incoming.insert(m_Incoming.begin() + static_cast<std::ptrdiff_t>(m_StaleCount),
                          bytes.begin(), bytes.end());
        m_StaleCount += bytes.size();
    }
    // Accept at most this many bytes in the next write (a short write), then all again.
    void LimitNextWrite(int count) { m_WriteLimit = count; }
    void RefuseSingleBytes(bool refuse) { m_RefuseSingle = refuse; }

    std::vector<uint8_t> Sent;
    std::vector<int> ReadSizes;
    int Baud = 0;

    bool Open() override { return true; }
    void Close() override {}
    int Send(const uint8_t* bytes, int count) override {
        int accepted = count;
        if (m_WriteLimit >= 0) {
            accepted = std::min(count, m_WriteLimit);
            m_WriteLimit = -1;
        }
        if (m_RefuseSingle && count == 1)
            accepted = 0;
        Sent.insert(Sent.end(), bytes, bytes + accepted);
        m_Events.Add("send " + std::to_string(accepted));
        return accepted;
    }
    int Read(uint8_t* destination, int count, int timeoutMs) override {
        ReadSizes.push_back(count);
        LastTimeout = timeoutMs;
        int got = 0;
        while (got < count && !m_Incoming.empty()) {
            destination[got++] = m_Incoming.front();
            m_Incoming.pop_front();
            if (m_StaleCount > 0)
                --m_StaleCount;
        }
        return got;
    }
    int DiscardInput(uint8_t* seen, int room) override {
        const int discarded = static_cast<int>(m_StaleCount);
        for (int i = 0; i < discarded; ++i) {
            if (seen && i < room)
                seen[i] = m_Incoming.front();
            m_Incoming.pop_front();
        }
        m_StaleCount = 0;
        if (discarded > 0)
            m_Events.Add("discard " + std::to_string(discarded));
        return discarded;
    }
    bool AwaitNextAnswer(int timeoutMs) override {
        AwaitTimeouts.push_back(timeoutMs);
        return !NoFurtherAnswer;
    }
    bool SetBaud(int baud) override {
        Baud = baud;
        m_Events.Add("baud " + std::to_string(baud));
        return true;
    }
    void SetLines(bool rts, bool dtr) override {
        m_Events.Add(std::string("rts ") + (rts ? "on" : "off") + " dtr " + (dtr ? "on" : "off"));
    }
    void WaitTransmitterEmpty() override { m_Events.Add("drain"); }

    int LastTimeout = 0;
    std::vector<int> AwaitTimeouts;
    bool NoFurtherAnswer = false; // a bus: one read is the one answer
    size_t Pending() const { return m_Incoming.size(); }

private:
    LinkEvents& m_Events;
    std::deque<uint8_t> m_Incoming;
    int m_WriteLimit = -1;
    bool m_RefuseSingle = false;
    size_t m_StaleCount = 0;
};
