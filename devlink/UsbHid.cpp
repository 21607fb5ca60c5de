#include "devlink/UsbHid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <hidapi/hidapi.h>

namespace {
constexpr const char* kMagic = "QNTL"; // precedes every frame in an output report
constexpr const char* kDefaultProductId = "0xA361";
} // namespace

std::string TUSB_HID_Form::ProductIdText(const std::string& port) {
    return port.find("0xA36") != std::string::npos ? port : kDefaultProductId;
}

int TUSB_HID_Form::ProductIdOf(const std::string& port) {
    return static_cast<int>(std::strtol(ProductIdText(port).c_str(), nullptr, 0));
}

TUSB_HID_Form::~TUSB_HID_Form() {
    CloseHandles();
}

void TUSB_HID_Form::CloseHandles() {
    if (m_Device)
        hid_close(m_Device);
    m_Device = nullptr;
}

bool TUSB_HID_Form::FindTheHID(int productId, int vendorId) {
    CloseHandles();
    m_Found = false;
    if (hid_init() != 0)
        return false;
    hid_device_info* devices = hid_enumerate(static_cast<unsigned short>(vendorId),
                                             static_cast<unsigned short>(productId));
    for (hid_device_info* device = devices; device; device = device->next) {
        if (device->vendor_id != vendorId || device->product_id != productId || !device->path)
            continue;
        m_Device = hid_open_path(device->path);
        if (!m_Device)
            continue;
        m_DevicePath = device->path;
        m_ProductId = productId;
        m_Found = true;
        m_Lost = false;
        break;
    }
    hid_free_enumeration(devices);
    return m_Found;
}

bool TUSB_HID_Form::HidSend(const uint8_t* bytes, int count) {
    m_LastSendOk = false;
    m_ReadCursor = 0;
    if (!m_Device)
        return false;
    m_OutputReport.fill(0);
    std::memcpy(m_OutputReport.data() + 1, kMagic, 4);
    const int room = kReportLength - 5;
    std::memcpy(m_OutputReport.data() + 5, bytes, static_cast<size_t>(std::min(count, room)));
    if (count > room || hid_write(m_Device, m_OutputReport.data(), m_OutputReport.size()) < 0) {
        CloseHandles();
        m_Found = false;
        return false;
    }
    // hidraw leaves the report id out of the input report: the data go in behind byte 0.
    m_InputReport.fill(0);
    const int got =
        hid_read_timeout(m_Device, m_InputReport.data() + 1, kReportLength - 1, m_ReadTimeoutMs);
    if (got > 0) {
        m_Lost = false;
    } else {
        // Timed out or failed: either way the report holds no answer.
        m_Lost = true;
        CloseHandles();
        m_Found = false;
    }
    m_LastSendOk = true;
    return true;
}

int TUSB_HID_Form::HidReceive(uint8_t* destination, int count, int offset) {
    if (m_Lost || count <= 0 || offset < 0)
        return 0;
    // Never beyond the report: an answer announcing more than a report holds arrives short.
    const int available = std::max(0, kReportLength - 1 - offset);
    const int copied = std::min(count, available);
    std::memcpy(destination, m_InputReport.data() + 1 + offset, static_cast<size_t>(copied));
    return copied;
}

int TUSB_HID_Form::Read(uint8_t* destination, int count, int /*timeoutMs*/) {
    // Nothing to take when the request did not go out: the report still holds an older answer.
    if (!m_LastSendOk)
        return 0;
    const int copied = HidReceive(destination, count, m_ReadCursor);
    m_ReadCursor += copied;
    return copied;
}
