// The USB-HID link (through hidapi). Each request travels as one output report; the answer comes
// back in the one input report read right after it. The report lengths are the device's own, taken
// from its report descriptor.
//
// The object outlives a link and is used from two threads: the link's thread sends, reads and
// searches the device again; the caller's thread searches (DLLFindTheHID without a HID link) and
// asks whether a device was found and where (DLLFindTheHID and DLLReadHIDDeviceInfo during a link).
// Device I/O is serialised by one lock; the found and lost flags are atomic and the device path is
// copied out under a lock of its own, so the caller's questions never wait for the device.
#pragma once

#include "devlink/Transport.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct hid_device_;

class TUSB_HID_Form : public TTransport {
public:
    static constexpr uint16_t kVendorId = 0x0403;
    // Report lengths of a device whose descriptor cannot be read: report id and 64 data bytes.
    static constexpr int kDefaultReportLength = 65;
    // Report id and the "QNTL" magic precede the frame in an output report.
    static constexpr int kOutputHeader = 5;
    static constexpr int kDefaultReadTimeoutMs = 300;

    // The product id text of a link: the port text when it names one ("0xA36."), else "0xA361".
    static std::string ProductIdText(const std::string& port);
    static int ProductIdOf(const std::string& port);

    struct ReportLengths {
        int Input = 0;  // bytes of the largest input report, report id byte included
        int Output = 0; // the same for output reports
    };
    // Reads a HID report descriptor; 0 for a kind of report the descriptor does not have.
    static ReportLengths ParseReportDescriptor(const uint8_t* descriptor, int length);

    TUSB_HID_Form() = default;
    ~TUSB_HID_Form() override;
    TUSB_HID_Form(const TUSB_HID_Form&) = delete;
    TUSB_HID_Form& operator=(const TUSB_HID_Form&) = delete;

    bool FindTheHID(int productId, int vendorId);
    // Sends one frame and reads the answer's report. A frame longer than the device's output
    // report can carry is refused (false) without touching the device.
    bool HidSend(const uint8_t* bytes, int count);
    // Copies count bytes of the last input report from report byte 1 + offset; 0 when it was lost.
    int HidReceive(uint8_t* destination, int count, int offset);
    void SetReadTimeout(int ms) { m_ReadTimeoutMs = ms; }
    bool TimedOut() const { return m_Lost.load(); }
    void CloseHandles();
    bool Found() const { return m_Found.load(); }
    // The next read starts again at the first answer byte of the kept report.
    void RewindReport() { m_ReadCursor = 0; }
    std::string DevicePath() const;
    ReportLengths Lengths() const;
    // The longest frame one output report carries.
    int FrameRoom() const { return Lengths().Output - kOutputHeader; }

    // The transport: a read takes the next bytes of the input report that the send fetched.
    bool Open() override { return Found(); }
    void Close() override {} // the object and its device stay for the next HID link
    int Send(const uint8_t* bytes, int count) override { return HidSend(bytes, count) ? count : 0; }
    int Read(uint8_t* destination, int count, int timeoutMs) override;
    // Drops the input reports the device sent and nobody read (a late answer), without waiting.
    int DiscardInput(uint8_t* seen, int room) override;
    // Reads the next input report, waiting at most timeoutMs for it; the reads then take its bytes.
    bool AwaitNextAnswer(int timeoutMs) override;
    // Ends a report wait at once, and every later one until Resume (the link is being closed).
    void Interrupt() override { m_Interrupted = true; }
    void Resume() { m_Interrupted = false; }

private:
    void CloseLocked();
    void LoseDeviceLocked();
    // Waits at most timeoutMs (in slices, so that Interrupt ends it) for the next input report;
    // hidraw leaves the report id out, so the data go in behind byte 0. The bytes read, 0 for
    // none, below 0 on a failure.
    int ReadInputReportLocked(int timeoutMs);

    std::mutex m_IoLock; // the device handle and the reports
    hid_device_* m_Device = nullptr;
    std::atomic<bool> m_Found{false};
    std::atomic<bool> m_Lost{false};
    std::atomic<bool> m_Interrupted{false};
    bool m_LastSendOk = false;
    int m_ReadCursor = 0;
    std::atomic<int> m_ReadTimeoutMs{kDefaultReadTimeoutMs};
    mutable std::mutex m_InfoLock; // the path and the report lengths
    std::string m_DevicePath;
    ReportLengths m_Lengths{kDefaultReportLength, kDefaultReportLength};
    std::vector<uint8_t> m_OutputReport;
    std::vector<uint8_t> m_InputReport;
};
