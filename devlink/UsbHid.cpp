#include "devlink/UsbHid.h"

#include "devlink/MicroClock.h"
#include "devlink/Protocol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <hidapi/hidapi.h>
#include <iterator>

#if !defined(HID_API_VERSION) || HID_API_VERSION < HID_API_MAKE_VERSION(0, 14, 0)
// hidapi 0.14 hands out the report descriptor; with an older hidapi the sysfs copy is read.
extern "C" int hid_get_report_descriptor(hid_device* device, unsigned char* buffer, size_t size)
    __attribute__((weak));
#endif

namespace {
constexpr const char* kMagic = "QNTL"; // precedes every frame in an output report
constexpr const char* kDefaultProductId = "0xA361";
constexpr int kMaxDescriptor = 4096;
// A report wait is cut into slices of this length, so that closing the link ends it at once.
constexpr int kReadSliceMs = 10;

// The descriptor of a hidraw device as the kernel shows it in sysfs.
std::vector<uint8_t> SysfsDescriptor(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string node = slash == std::string::npos ? path : path.substr(slash + 1);
    if (node.rfind("hidraw", 0) != 0)
        return {};
    std::ifstream file("/sys/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    if (bytes.size() > static_cast<size_t>(kMaxDescriptor))
        bytes.resize(kMaxDescriptor);
    return bytes;
}

std::vector<uint8_t> ReportDescriptor(hid_device* device, const std::string& path) {
#if !defined(HID_API_VERSION) || HID_API_VERSION < HID_API_MAKE_VERSION(0, 14, 0)
    const bool available = hid_get_report_descriptor != nullptr;
#else
    const bool available = true;
#endif
    if (available) {
        std::vector<uint8_t> bytes(kMaxDescriptor);
        const int got = hid_get_report_descriptor(device, bytes.data(), bytes.size());
        if (got > 0) {
            bytes.resize(static_cast<size_t>(got));
            return bytes;
        }
    }
    return SysfsDescriptor(path);
}
} // namespace

std::string TUSB_HID_Form::ProductIdText(const std::string& port) {
    return port.find("0xA36") != std::string::npos ? port : kDefaultProductId;
}

int TUSB_HID_Form::ProductIdOf(const std::string& port) {
    return static_cast<int>(std::strtol(ProductIdText(port).c_str(), nullptr, 0));
}

TUSB_HID_Form::ReportLengths TUSB_HID_Form::ParseReportDescriptor(const uint8_t* descriptor,
                                                                  int length) {
    // Short items only matter here: Report Size, Report Count, Report ID, Push and Pop among the
    // global items, Input and Output among the main items. Each report id sums its own bits.
    struct Globals {
        uint32_t Size = 0, Count = 0, Id = 0;
    };
    Globals globals;
    std::vector<Globals> stack;
    struct Bits {
        uint32_t Id;
        uint64_t Input, Output;
    };
    std::vector<Bits> reports;
    auto report = [&reports](uint32_t id) -> Bits& {
        for (Bits& bits : reports)
            if (bits.Id == id)
                return bits;
        reports.push_back({id, 0, 0});
        return reports.back();
    };
    for (int at = 0; at < length;) {
        const uint8_t prefix = descriptor[at];
        if (prefix == 0xFE) { // a long item: its data size follows
            if (at + 1 >= length)
                break;
            at += 3 + descriptor[at + 1];
            continue;
        }
        const int size = (prefix & 3) == 3 ? 4 : prefix & 3;
        if (at + 1 + size > length)
            break;
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= uint32_t{descriptor[at + 1 + i]} << (8 * i);
        const int type = prefix >> 2 & 3;
        const int tag = prefix >> 4;
        if (type == 1) {
            switch (tag) {
            case 7:
                globals.Size = value;
                break;
            case 8:
                globals.Id = value;
                break;
            case 9:
                globals.Count = value;
                break;
            case 10:
                stack.push_back(globals);
                break;
            case 11:
                if (!stack.empty()) {
                    globals = stack.back();
                    stack.pop_back();
                }
                break;
            default:
                break;
            }
        } else if (type == 0 && (tag == 8 || tag == 9)) {
            Bits& bits = report(globals.Id);
            (tag == 8 ? bits.Input : bits.Output) += uint64_t{globals.Size} * globals.Count;
        }
        at += 1 + size;
    }
    ReportLengths lengths;
    auto bytes = [](uint64_t bits) {
        // The report id byte leads every report, whether the device numbers its reports or not.
        return bits == 0 ? 0 : static_cast<int>(std::min<uint64_t>((bits + 7) / 8 + 1, 1 << 16));
    };
    for (const Bits& bits : reports) {
        lengths.Input = std::max(lengths.Input, bytes(bits.Input));
        lengths.Output = std::max(lengths.Output, bytes(bits.Output));
    }
    return lengths;
}

TUSB_HID_Form::~TUSB_HID_Form() {
    CloseHandles();
}

void TUSB_HID_Form::CloseHandles() {
    std::lock_guard<std::mutex> lock(m_IoLock);
    CloseLocked();
}

void TUSB_HID_Form::CloseLocked() {
    if (m_Device)
        hid_close(m_Device);
    m_Device = nullptr;
}

void TUSB_HID_Form::LoseDeviceLocked() {
    m_Lost = true;
    CloseLocked();
    m_Found = false;
}

std::string TUSB_HID_Form::DevicePath() const {
    std::lock_guard<std::mutex> lock(m_InfoLock);
    return m_DevicePath;
}

TUSB_HID_Form::ReportLengths TUSB_HID_Form::Lengths() const {
    std::lock_guard<std::mutex> lock(m_InfoLock);
    return m_Lengths;
}

bool TUSB_HID_Form::FindTheHID(int productId, int vendorId) {
    std::lock_guard<std::mutex> lock(m_IoLock);
    CloseLocked();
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
        const std::vector<uint8_t> descriptor = ReportDescriptor(m_Device, device->path);
        ReportLengths lengths =
            ParseReportDescriptor(descriptor.data(), static_cast<int>(descriptor.size()));
        // A device that does not describe its reports gets the reports of the known adapters.
        if (lengths.Input < 2)
            lengths.Input = kDefaultReportLength;
        if (lengths.Output <= kOutputHeader)
            lengths.Output = kDefaultReportLength;
        {
            std::lock_guard<std::mutex> info(m_InfoLock);
            m_DevicePath = device->path;
            m_Lengths = lengths;
        }
        m_OutputReport.assign(static_cast<size_t>(lengths.Output), 0);
        m_InputReport.assign(static_cast<size_t>(lengths.Input), 0);
        m_Lost = false;
        m_Found = true;
        break;
    }
    hid_free_enumeration(devices);
    return m_Found.load();
}

int TUSB_HID_Form::ReadInputReportLocked(int timeoutMs) {
    std::fill(m_InputReport.begin(), m_InputReport.end(), 0);
    const int64_t deadline = MicroClock() + int64_t{timeoutMs} * 1000;
    int got = 0;
    while (got == 0 && !m_Interrupted.load()) {
        const int64_t leftMs = (deadline - MicroClock() + 999) / 1000;
        if (leftMs <= 0)
            break;
        got = hid_read_timeout(m_Device, m_InputReport.data() + 1, m_InputReport.size() - 1,
                               static_cast<int>(std::min<int64_t>(leftMs, kReadSliceMs)));
    }
    return got;
}

bool TUSB_HID_Form::HidSend(const uint8_t* bytes, int count) {
    std::lock_guard<std::mutex> lock(m_IoLock);
    m_LastSendOk = false;
    m_ReadCursor = 0;
    if (!m_Device || count < 0)
        return false;
    const int room = static_cast<int>(m_OutputReport.size()) - kOutputHeader;
    if (count > room)
        return false; // the device's report cannot carry it: the frame is not sent at all
    std::fill(m_OutputReport.begin(), m_OutputReport.end(), 0);
    std::memcpy(m_OutputReport.data() + 1, kMagic, 4);
    std::memcpy(m_OutputReport.data() + kOutputHeader, bytes, static_cast<size_t>(count));
    if (hid_write(m_Device, m_OutputReport.data(), m_OutputReport.size()) < 0) {
        // The device went away: the link searches it again.
        LoseDeviceLocked();
        return false;
    }
    // hidraw leaves the report id out of the input report: the data go in behind byte 0.
    const int got = ReadInputReportLocked(m_ReadTimeoutMs.load());
    if (m_Interrupted.load() && got == 0)
        return true; // the link is closing: no answer, and the device is not lost for that
    if (got > 0) {
        m_Lost = false;
    } else {
        // Timed out or failed: either way the report holds no answer.
        LoseDeviceLocked();
    }
    m_LastSendOk = true;
    return true;
}

int TUSB_HID_Form::HidReceive(uint8_t* destination, int count, int offset) {
    if (m_Lost.load() || count <= 0 || offset < 0 || m_InputReport.empty())
        return 0;
    // Never beyond the report: an answer announcing more than a report holds arrives short.
    const int available = std::max(0, static_cast<int>(m_InputReport.size()) - 1 - offset);
    const int copied = std::min(count, available);
    std::memcpy(destination, m_InputReport.data() + 1 + offset, static_cast<size_t>(copied));
    return copied;
}

int TUSB_HID_Form::DiscardInput(uint8_t* seen, int room) {
    std::lock_guard<std::mutex> lock(m_IoLock);
    if (!m_Device || m_InputReport.size() < 2)
        return 0;
    std::vector<uint8_t> report(m_InputReport.size() - 1);
    int discarded = 0;
    while (hid_read_timeout(m_Device, report.data(), report.size(), 0) > 0) {
        // A report is padded to its full length: only the frame it carries counts.
        const int frame = std::min(static_cast<int>(report.size()),
                                   report.size() >= 4 ? report[3] + protocol::kRequestOverhead
                                                      : static_cast<int>(report.size()));
        discarded = NoteDiscarded(seen, room, discarded, report.data(), frame);
    }
    return discarded;
}

bool TUSB_HID_Form::AwaitNextAnswer(int timeoutMs) {
    std::lock_guard<std::mutex> lock(m_IoLock);
    if (!m_Device || !m_LastSendOk || m_InputReport.size() < 2)
        return false;
    const int got = ReadInputReportLocked(timeoutMs);
    m_ReadCursor = 0;
    if (got > 0)
        return true;
    // No further report: the device answered, only not this request; it is not lost for that.
    m_LastSendOk = false;
    return false;
}

int TUSB_HID_Form::Read(uint8_t* destination, int count, int /*timeoutMs*/) {
    std::lock_guard<std::mutex> lock(m_IoLock);
    // Nothing to take when the request did not go out: the report still holds an older answer.
    if (!m_LastSendOk || m_Interrupted.load())
        return 0;
    const int copied = HidReceive(destination, count, m_ReadCursor);
    m_ReadCursor += copied;
    return copied;
}
