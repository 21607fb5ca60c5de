// A serial port through termios: the PC adapters and the IrDA adapter. The port is used raw, 8N1,
// without flow control; the adapter's direction is switched with RTS and DTR.
#pragma once

#include "devlink/Transport.h"

#include <string>
#include <termios.h>

class TSerialTransport : public TTransport {
public:
    // "COMn" names /dev/ttyS<n-1>; any other text is the device path itself.
    explicit TSerialTransport(std::string port);
    ~TSerialTransport() override;

    static std::string DevicePath(const std::string& port);

    bool Open() override;
    void Close() override; // restores the settings the port had when it was opened
    int Send(const uint8_t* bytes, int count) override;
    int Read(uint8_t* destination, int count, int timeoutMs) override;
    // Reads out what the port holds without waiting, then flushes the driver's input queue.
    int DiscardInput(uint8_t* seen, int room) override;
    // The next bytes on the line are the next answer.
    bool AwaitNextAnswer(int timeoutMs) override { return timeoutMs > 0 && m_Fd >= 0; }
    bool SetBaud(int baud) override;
    void SetLines(bool rts, bool dtr) override;
    void WaitTransmitterEmpty() override;
    // Ends a read or write that waits, and every later one, at once (the link is being closed).
    void Interrupt() override;

    bool IsOpen() const { return m_Fd >= 0; }
    int Baud() const { return m_Baud; }

private:
    std::string m_Path;
    int m_Fd = -1;
    // A pipe that becomes readable when the link is interrupted; polled beside the port.
    int m_WakeRead = -1;
    int m_WakeWrite = -1;
    int m_Baud = 0;
    termios m_SavedSettings{};
    termios m_Working{};
};
