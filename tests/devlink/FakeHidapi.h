// A fake hidapi for the library's tests: the test program defines hidapi's functions itself and
// exports them, so that both the library linked into the tests and the built libraries loaded with
// dlopen talk to these scripted devices instead of hidraw. No device exists on a test machine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qntlsim {
class SimDevice;
}

namespace fakehid {

using Bytes = std::vector<uint8_t>;

struct Device {
    unsigned short Vendor = 0x0403;
    unsigned short Product = 0xA361;
    std::string Path = "/dev/hidraw-fake0";
    Bytes Descriptor; // the report descriptor; empty: the device offers none
    // The input report's data (report id left out, as hidraw gives it) that answers the frame
    // carried by an output report; empty: no answer.
    std::function<Bytes(const Bytes& frame)> Answer;
    // In place of Answer: every input report the device sends after the frame, in order (an
    // answer that came late for an earlier frame, the answer, one nobody asked for).
    std::function<std::vector<Bytes>(const Bytes& frame)> Reports;
};

// Detaches every device and forgets what was recorded.
void Reset();
void Attach(Device device);
// The next count writes fail as to a device that was unplugged.
void FailWrites(int count);
// Output reports as written, report id byte first.
std::vector<Bytes> WrittenReports();
int Opens();
int Closes();

// A report descriptor of one input and one output report of the given data bytes (8-bit fields),
// without report ids.
Bytes Descriptor(int inputBytes, int outputBytes);
// Answers of the simulated device to the frames the reports carry.
std::function<Bytes(const Bytes&)> Answers(qntlsim::SimDevice& device);

} // namespace fakehid
