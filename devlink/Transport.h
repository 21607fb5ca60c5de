// One boundary between the protocol and the operating system. The telegram code moves bytes only
// through this interface; nothing above it knows termios, sockets, hidraw or i2c-dev.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

class TTransport {
public:
    virtual ~TTransport() = default;

    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Hands count bytes to the link; returns how many were accepted (0 when none could be).
    virtual int Send(const uint8_t* bytes, int count) = 0;
    // Reads up to count bytes into destination, never more, waiting at most timeoutMs for all of
    // them (negative: no limit; the link always passes its read time-out). Returns the number of
    // bytes that arrived.
    virtual int Read(uint8_t* destination, int count, int timeoutMs) = 0;
    // Throws away what has arrived and was never read (an answer that came after its request had
    // timed out, bytes nobody asked for), so that it cannot pass for the answer to the request
    // about to go out. Returns how many bytes went; the first of them (up to room) are copied to
    // seen.
    virtual int DiscardInput(uint8_t* seen, int room) = 0;
    // For DiscardInput: `count` more bytes went, `discarded` before them; those that still fit into
    // seen's `room` are copied there. Returns the new number of bytes gone.
    static int NoteDiscarded(uint8_t* seen, int room, int discarded, const uint8_t* bytes,
                             int count) {
        const int copy = std::max(0, std::min(count, room - discarded));
        if (seen && copy > 0)
            std::memcpy(seen + discarded, bytes, static_cast<size_t>(copy));
        return discarded + count;
    }
    // After an answer that belongs to another request: true when the answer to this one can still
    // come within timeoutMs, and the next read takes it (a byte stream just goes on; a HID link
    // reads the next input report); false when the link delivers no further answer to a request.
    virtual bool AwaitNextAnswer(int timeoutMs) = 0;
    // Serial only; the others have no port to set.
    virtual bool SetBaud(int /*baud*/) { return true; }
    // Modem lines that switch an adapter's direction; serial only.
    virtual void SetLines(bool /*rts*/, bool /*dtr*/) {}
    // Returns once every byte handed over has left the transmitter.
    virtual void WaitTransmitterEmpty() {}
    // Ends a read that waits without limit (called from another thread when the link closes).
    virtual void Interrupt() {}
    // The link failed in a way that must end it (a socket error).
    virtual bool Broken() const { return false; }
};
