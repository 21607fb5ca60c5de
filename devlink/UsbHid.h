// The USB-HID link (through hidapi). Each request travels as one output report; the answer comes
// back in the one input report read right after it.
#pragma once

#include "devlink/Transport.h"

#include <array>
#include <cstdint>
#include <string>

struct hid_device_;

class TUSB_HID_Form : public TTransport {
public:
    static constexpr uint16_t kVendorId = 0x0403;
    static constexpr int kReportLength = 65; // report id and 64 data bytes
    static constexpr int kDefaultReadTimeoutMs = 300;

    // The product id text of a link: the port text when it names one ("0xA36."), else "0xA361".
    static std::string ProductIdText(const std::string& port);
    static int ProductIdOf(const std::string& port);

    TUSB_HID_Form() = default;
    ~TUSB_HID_Form() override;
    TUSB_HID_Form(const TUSB_HID_Form&) = delete;
    TUSB_HID_Form& operator=(const TUSB_HID_Form&) = delete;

    bool FindTheHID(int productId, int vendorId);
    bool HidSend(const uint8_t* bytes, int count);
    // Copies count bytes of the last input report from report byte 1 + offset; 0 when it was lost.
    int HidReceive(uint8_t* destination, int count, int offset);
    void SetReadTimeout(int ms) { m_ReadTimeoutMs = ms; }
    bool TimedOut() const { return m_Lost; }
    void CloseHandles();
    bool Found() const { return m_Found; }
    // The next read starts again at the first answer byte of the kept report.
    void RewindReport() { m_ReadCursor = 0; }
    const std::string& DevicePath() const { return m_DevicePath; }

    // The transport: a read takes the next bytes of the input report that the send fetched.
    bool Open() override { return m_Found; }
    void Close() override {} // the object and its device stay for the next HID link
    int Send(const uint8_t* bytes, int count) override { return HidSend(bytes, count) ? count : 0; }
    int Read(uint8_t* destination, int count, int timeoutMs) override;

private:
    hid_device_* m_Device = nullptr;
    bool m_Found = false;
    bool m_Lost = false;
    bool m_LastSendOk = false;
    int m_ReadCursor = 0;
    int m_ReadTimeoutMs = kDefaultReadTimeoutMs;
    int m_ProductId = 0;
    std::string m_DevicePath;
    std::array<uint8_t, kReportLength> m_OutputReport{};
    std::array<uint8_t, kReportLength> m_InputReport{};
};
