#include "FakeHidapi.h"

#include "tests/devsim/SimDevice.h"

#include <hidapi/hidapi.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

struct hid_device_ {
    fakehid::Device Device;
    std::deque<fakehid::Bytes> Pending; // input reports not read yet
};

namespace fakehid {
namespace {

struct State {
    std::mutex Lock;
    std::condition_variable Arrived;
    std::vector<Device> Devices;
    std::vector<Bytes> Written;
    int FailingWrites = 0;
    int Opens = 0;
    int Closes = 0;
};

State& Fake() {
    static State state;
    return state;
}

} // namespace

void Reset() {
    State& fake = Fake();
    std::lock_guard<std::mutex> lock(fake.Lock);
    fake.Devices.clear();
    fake.Written.clear();
    fake.FailingWrites = 0;
    fake.Opens = 0;
    fake.Closes = 0;
}

void Attach(Device device) {
    State& fake = Fake();
    std::lock_guard<std::mutex> lock(fake.Lock);
    fake.Devices.push_back(std::move(device));
}

void FailWrites(int count) {
    State& fake = Fake();
    std::lock_guard<std::mutex> lock(fake.Lock);
    fake.FailingWrites = count;
}

std::vector<Bytes> WrittenReports() {
    State& fake = Fake();
    std::lock_guard<std::mutex> lock(fake.Lock);
    return fake.Written;
}

int Opens() {
    State& fake = Fake();
    std::lock_guard<std::mutex> lock(fake.Lock);
    return fake.Opens;
}

int Closes() {
    State& fake = Fake();
    std::lock_guard<std::mutex> lock(fake.Lock);
    return fake.Closes;
}

Bytes Descriptor(int inputBytes, int outputBytes) {
    auto count = [](int bytes) {
        return Bytes{0x96, static_cast<uint8_t>(bytes), static_cast<uint8_t>(bytes >> 8)};
    };
    Bytes descriptor{0x06, 0x00, 0xFF, // usage page: vendor defined
                     0x09, 0x01,       // usage
                     0xA1, 0x01,       // collection: application
                     0x15, 0x00,       // logical minimum 0
                     0x26, 0xFF, 0x00, // logical maximum 255
                     0x75, 0x08};      // report size: 8 bits
    for (const auto& [bytes, main] : {std::pair{inputBytes, 0x81}, std::pair{outputBytes, 0x91}}) {
        const Bytes field = count(bytes);
        descriptor.insert(descriptor.end(), field.begin(), field.end());
        descriptor.insert(descriptor.end(), {0x09, 0x01, static_cast<uint8_t>(main), 0x02});
    }
    descriptor.push_back(0xC0); // end collection
    return descriptor;
}

std::function<Bytes(const Bytes&)> Answers(qntlsim::SimDevice& device) {
    return [&device](const Bytes& frame) -> Bytes {
        const auto request = qntlsim::decodeRequest(frame);
        return request ? device.handle(*request).bytes : Bytes{};
    };
}

} // namespace fakehid

using fakehid::Fake;

extern "C" {

int hid_init(void) {
    return 0;
}

hid_device_info* hid_enumerate(unsigned short vendor, unsigned short product) {
    auto& fake = Fake();
    std::lock_guard<std::mutex> lock(fake.Lock);
    hid_device_info* first = nullptr;
    hid_device_info** next = &first;
    for (const fakehid::Device& device : fake.Devices) {
        if ((vendor && device.Vendor != vendor) || (product && device.Product != product))
            continue;
        auto* info = new hid_device_info{};
        info->path = strdup(device.Path.c_str());
        info->vendor_id = device.Vendor;
        info->product_id = device.Product;
        *next = info;
        next = &info->next;
    }
    return first;
}

void hid_free_enumeration(hid_device_info* devices) {
    while (devices) {
        hid_device_info* next = devices->next;
        free(devices->path);
        delete devices;
        devices = next;
    }
}

hid_device* hid_open_path(const char* path) {
    auto& fake = Fake();
    std::lock_guard<std::mutex> lock(fake.Lock);
    for (const fakehid::Device& device : fake.Devices) {
        if (device.Path == path) {
            ++fake.Opens;
            return new hid_device_{device, {}};
        }
    }
    return nullptr;
}

void hid_close(hid_device* device) {
    auto& fake = Fake();
    {
        std::lock_guard<std::mutex> lock(fake.Lock);
        ++fake.Closes;
    }
    delete device;
}

int hid_get_report_descriptor(hid_device* device, unsigned char* buffer, size_t size) {
    const fakehid::Bytes& descriptor = device->Device.Descriptor;
    if (descriptor.empty() || descriptor.size() > size)
        return -1;
    std::memcpy(buffer, descriptor.data(), descriptor.size());
    return static_cast<int>(descriptor.size());
}

int hid_write(hid_device* device, const unsigned char* data, size_t length) {
    auto& fake = Fake();
    const fakehid::Bytes report(data, data + length);
    {
        std::lock_guard<std::mutex> lock(fake.Lock);
        fake.Written.push_back(report);
        if (fake.FailingWrites > 0) {
            --fake.FailingWrites;
            return -1;
        }
    }
    // Report id and "QNTL", then the frame: n + 5 bytes as its own header says.
    std::vector<fakehid::Bytes> answers;
    if (length > 8 && (device->Device.Answer || device->Device.Reports)) {
        const size_t frameLength = std::min<size_t>(report[8] + 5u, length - 5);
        const fakehid::Bytes frame(report.begin() + 5, report.begin() + 5 + frameLength);
        if (device->Device.Reports)
            answers = device->Device.Reports(frame);
        else
            answers.push_back(device->Device.Answer(frame));
    }
    {
        std::lock_guard<std::mutex> lock(fake.Lock);
        for (fakehid::Bytes& answer : answers)
            if (!answer.empty())
                device->Pending.push_back(std::move(answer));
    }
    fake.Arrived.notify_all();
    return static_cast<int>(length);
}

int hid_read_timeout(hid_device* device, unsigned char* data, size_t length, int milliseconds) {
    auto& fake = Fake();
    std::unique_lock<std::mutex> lock(fake.Lock);
    fake.Arrived.wait_for(lock, std::chrono::milliseconds(milliseconds),
                          [device] { return !device->Pending.empty(); });
    if (device->Pending.empty())
        return 0;
    fakehid::Bytes report = std::move(device->Pending.front());
    device->Pending.pop_front();
    const size_t copied = std::min(length, report.size());
    std::memset(data, 0, length);
    std::memcpy(data, report.data(), copied);
    return static_cast<int>(length);
}

} // extern "C"
