// Text values written through the built libraries to the device simulator: whatever the caller
// hands over, the write telegram carries the text with its closing zero within the parameter's
// registered length, so the device never stores a text that runs on past its end.
#include "devlink/QntlExports.h"
#include "tests/devsim/Simulator.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace qntlsim;
using namespace std::chrono_literals;

namespace {

constexpr uint16_t kLabel = 0x2004;   // STRING, registered length 32: 31 characters and a zero
constexpr uint16_t kCounter = 0x2005; // WORD 7: read back right after the label
constexpr int16_t kLabelLength = 32;

// The exports these tests use, bound by name from one build.
struct Library {
    DLLOpenCommProc OpenComm = nullptr;
    DLLCloseCommProc CloseComm = nullptr;
    DLLGetStatusProc GetStatus = nullptr;
    DLLAddPrmItemProc AddPrmItem = nullptr;
    DLLStartCycleProc StartCycle = nullptr;
    DLLStopCycleProc StopCycle = nullptr;
    DLLWriteStringProc WriteString = nullptr;
    DLLReadStringProc ReadString = nullptr;
    DLLReadUShortProc ReadUShort = nullptr;
    DLLUpdateDeviceProc UpdateDevice = nullptr;

    static const Library& Get(bool older) {
        static const Library newer = Load("QNTLDLL.so");
        static const Library old = Load("QNTL30x.so");
        return older ? old : newer;
    }

    static Library Load(const std::string& file) {
        Library library;
        const std::string path = std::string(QNTL_BINARY_DIR "/DLLs/") + file;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << dlerror();
        if (!handle)
            return library;
        const auto bind = [handle](auto& proc, const char* name) {
            proc = reinterpret_cast<std::remove_reference_t<decltype(proc)>>(dlsym(handle, name));
            EXPECT_NE(proc, nullptr) << name;
        };
        bind(library.OpenComm, "DLLOpenComm");
        bind(library.CloseComm, "DLLCloseComm");
        bind(library.GetStatus, "DLLGetStatus");
        bind(library.AddPrmItem, "DLLAddPrmItem");
        bind(library.StartCycle, "DLLStartCycle");
        bind(library.StopCycle, "DLLStopCycle");
        bind(library.WriteString, "DLLWriteString");
        bind(library.ReadString, "DLLReadString");
        bind(library.ReadUShort, "DLLReadUShort");
        bind(library.UpdateDevice, "DLLUpdateDevice");
        return library;
    }

    int State() const { return GetStatus() & 0xFF; }
    bool WaitFor(std::initializer_list<int> states,
                 std::chrono::milliseconds deadline = 30s) const {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            for (int wanted : states)
                if (State() == wanted)
                    return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
};

SimTypeFile Encoder() {
    auto file = SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ");
    EXPECT_TRUE(file.has_value());
    return file ? *file : SimTypeFile{};
}

FaultPlan Plan(const char* rule) {
    FaultPlan plan(11);
    if (rule) {
        std::string error;
        EXPECT_TRUE(plan.add(rule, &error)) << error;
    }
    return plan;
}

struct WriteCase {
    size_t Characters; // the text handed to DLLWriteString, all 'q'
    const char* Fault; // of the simulator, none: a sound link
};

// The label's first telegram is its write, the second its read-back; the counter is read next.
const WriteCase kCases[] = {
    {5, nullptr},
    {31, nullptr}, // fills the length exactly
    {32, nullptr}, // one too many: its zero would not fit
    {40, nullptr},
    {300, nullptr},              // more than a frame carries
    {40, "late:450@0x2004#1"},   // the write's answer comes after the read time-out
    {40, "late:400@0x2004#2"},   // so does the read-back's
    {40, "stray@0x2004"},        // behind each answer one echoing the counter with the text
    {40, "strayfirst@0x2004#2"}, // the same right before the read-back's answer
};

class StringWriteLink : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { Lib().CloseComm(); }
    const Library& Lib() const { return Library::Get(GetParam()); }
};

TEST_P(StringWriteLink, AnOverlongTextGoesOutCutBeforeItsZero) {
    for (const WriteCase& c : kCases) {
        SCOPED_TRACE(std::to_string(c.Characters) + " characters, fault " +
                     (c.Fault ? c.Fault : "none"));
        Simulator simulator(Encoder(), {}, {}, Plan(c.Fault));
        const auto port = simulator.startTcp(0);
        ASSERT_TRUE(port.has_value());
        const std::string address = "127.0.0.1:" + std::to_string(*port);
        ASSERT_TRUE(Lib().OpenComm(address.c_str(), 10, 0, 0, 10, 1));
        ASSERT_TRUE(Lib().WaitFor({3}));
        Lib().AddPrmItem(kLabel, 11, kLabelLength, 0, 0);
        Lib().AddPrmItem(kCounter, 3, 2, 0, 0);
        ASSERT_EQ(Lib().StartCycle(), 6);
        Lib().StopCycle();
        ASSERT_TRUE(Lib().WaitFor({3}));

        const std::string text(c.Characters, 'q');
        ASSERT_TRUE(Lib().WriteString(kLabel, text.c_str(), 1));
        Lib().UpdateDevice(1);
        ASSERT_TRUE(Lib().WaitFor({6, 0, 7}));
        ASSERT_EQ(Lib().State(), 6);

        const std::string kept = text.substr(0, kLabelLength - 1);
        std::string expectedData = kept;
        expectedData.push_back('\0');
        int writes = 0;
        for (const Request& request : simulator.requests()) {
            if (!request.isWrite() || request.number != kLabel)
                continue;
            ++writes;
            EXPECT_EQ(std::string(request.data.begin(), request.data.end()), expectedData);
            EXPECT_EQ(request.raw.size(), 7 + expectedData.size()) << "n = value bytes + 2";
        }
        EXPECT_GE(writes, 1);
        // The device stores the text up to its zero, within the length.
        const auto stored = simulator.device().value(kLabel);
        ASSERT_TRUE(stored.has_value());
        ASSERT_FALSE(stored->empty());
        EXPECT_EQ(stored->back(), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored->data())), kept);
        // Read back: the text as the device holds it, and nothing landed on the counter.
        char buffer[256] = {};
        EXPECT_EQ(std::string(Lib().ReadString(kLabel, buffer)), kept);
        uint16_t counter = 0;
        Lib().ReadUShort(kCounter, &counter);
        EXPECT_EQ(counter, 7);
        Lib().CloseComm();
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, StringWriteLink, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Older") : std::string("Newer");
                         });

} // namespace
