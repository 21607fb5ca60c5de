// The built libraries, loaded with dlopen, against the device simulator over TCP and over a
// pseudo-terminal: every activity the caller starts through the exports, and the faults that end a
// link.
#include "FakeHidapi.h"

#include "devlink/QntlExports.h"
#include "tests/devsim/Simulator.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <future>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

using namespace qntlsim;
using namespace std::chrono_literals;

namespace {

// clang-format off
#define QNTL_EACH_EXPORT(X) \
    X(DLLGetName) \
    X(DLLGetVersion) \
    X(DLLOpenComm) \
    X(DLLCloseComm) \
    X(DLLGetStatus) \
    X(DLLGetFWStatus) \
    X(DLLGetBaudrate) \
    X(DLLGetDeviceID) \
    X(DLLGetDeviceVersion) \
    X(DLLGetDeviceDate) \
    X(DLLGetDeviceSerialNo) \
    X(DLLGetDeviceArticleNo) \
    X(DLLReadZQIC) \
    X(DLLGetTelegrams) \
    X(DLLAddPrmItem) \
    X(DLLClearPrmList) \
    X(DLLAddNockenItem) \
    X(DLLClearNockenList) \
    X(DLLReadNocken) \
    X(DLLWriteNocken) \
    X(DLLSetOnlyOneCycleParameter) \
    X(DLLReadUChar) \
    X(DLLReadUShort) \
    X(DLLReadULong) \
    X(DLLReadChar) \
    X(DLLReadShort) \
    X(DLLReadLong) \
    X(DLLRead64Bit) \
    X(DLLRead64BitHuge) \
    X(DLLReadFloat) \
    X(DLLReadString) \
    X(DLLWriteUChar) \
    X(DLLWriteUShort) \
    X(DLLWriteULong) \
    X(DLLWriteChar) \
    X(DLLWriteShort) \
    X(DLLWriteLong) \
    X(DLLWrite64Bit) \
    X(DLLWrite64BitHuge) \
    X(DLLWriteFloat) \
    X(DLLWriteString) \
    X(DLLStartCycle) \
    X(DLLStopCycle) \
    X(DLLUpdateList) \
    X(DLLUpdateDevice) \
    X(DLLStartFW) \
    X(DLLStartFWRead) \
    X(DLLDeviceBlockRead) \
    X(DLLWriteArticleNo) \
    X(DLLWriteSerialNo) \
    X(DLLDeviceResetActivate) \
    X(DLLSetLogFileState) \
    X(DLLSetZQICEnableState) \
    X(DLLReadLogFileLine) \
    X(DLLFindTheHID) \
    X(DLLReadHIDDeviceInfo)

#define QNTL_EACH_NEWER_EXPORT(X) \
    X(DLLReadBuildNumber) \
    X(DLLGetHashDevice) \
    X(DLLSetDeviceArticleNo) \
    X(DLLSetDeviceSerialNo) \
    X(DLLWriteZQICNo) \
    X(DLLSetBuildNumberEnableState)
// clang-format on

// One build of the library, bound by name like the program binds it.
struct Library {
#define QNTL_MEMBER(name) name##Proc name = nullptr;
    QNTL_EACH_EXPORT(QNTL_MEMBER)
    QNTL_EACH_NEWER_EXPORT(QNTL_MEMBER)
#undef QNTL_MEMBER
    bool Older = false;

    static Library& Get(bool older) {
        static Library newer = Load(false);
        static Library old = Load(true);
        return older ? old : newer;
    }

    static Library Load(bool older) {
        Library library;
        library.Older = older;
        const std::string path =
            std::string(QNTL_BINARY_DIR "/DLLs/") + (older ? "QNTL30x.so" : "QNTLDLL.so");
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << dlerror();
        if (!handle)
            return library;
#define QNTL_BIND(name) library.name = reinterpret_cast<name##Proc>(dlsym(handle, #name));
        QNTL_EACH_EXPORT(QNTL_BIND)
        if (!older) {
            QNTL_EACH_NEWER_EXPORT(QNTL_BIND)
        }
#undef QNTL_BIND
        return library;
    }

    int State() const {
        return DLLGetStatus() & 0xFF;
    }
    // Polls the status until it is one of states; false when the deadline passes first.
    bool WaitFor(std::initializer_list<int> states,
                 std::chrono::milliseconds deadline = 20s) const {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            const int state = State();
            for (int wanted : states)
                if (state == wanted)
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

FaultPlan Plan(std::initializer_list<const char*> rules) {
    FaultPlan plan(7);
    for (const char* rule : rules) {
        std::string error;
        EXPECT_TRUE(plan.add(rule, &error)) << error;
    }
    return plan;
}

std::vector<uint16_t> Numbers(const Simulator& simulator) {
    std::vector<uint16_t> numbers;
    for (const Request& request : simulator.requests())
        if (!request.isProbe())
            numbers.push_back(request.number);
    return numbers;
}

// The local date as the firmware info block writes it.
std::string Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%d.%m.%y", &local);
    return date;
}

int CountOf(const Simulator& simulator, uint16_t number) {
    int count = 0;
    for (uint16_t n : Numbers(simulator))
        count += n == number;
    return count;
}

// A link of one library build to one simulator; closed at the end of the test.
class ExportsLink : public ::testing::Test {
protected:
    void TearDown() override {
        Lib().DLLCloseComm();
        if (Lib().DLLSetLogFileState)
            Lib().DLLSetLogFileState(0);
    }

    Library& Lib() const { return Library::Get(m_Older); }

    void UseOlderBuild() { m_Older = true; }

    bool OpenTcp(Simulator& simulator) {
        const auto port = simulator.startTcp(0);
        EXPECT_TRUE(port.has_value());
        const std::string address = "127.0.0.1:" + std::to_string(port.value_or(1));
        return Lib().DLLOpenComm(address.c_str(), 10, 0, 0, 10, 1);
    }
    bool OpenPty(Simulator& simulator, uint8_t code = 3) {
        const auto path = simulator.startPty();
        EXPECT_TRUE(path.has_value());
        return Lib().DLLOpenComm(path.value_or("").c_str(), code, 0, 0, 10, 1);
    }
    // Open, identify, register the encoder's parameters and cams.
    void Online(Simulator& simulator, bool tcp = true) {
        ASSERT_TRUE(tcp ? OpenTcp(simulator) : OpenPty(simulator));
        ASSERT_TRUE(Lib().WaitFor({3})) << Lib().State();
        Register();
    }
    void Register() {
        const Library& lib = Lib();
        lib.DLLAddPrmItem(0x1000, 7, 4, 1, 0);   // LONG, cyclic
        lib.DLLAddPrmItem(0x1001, 6, 2, 1, 0);   // SHORT, cyclic
        lib.DLLAddPrmItem(0x1004, 8, 8, 0, 0);   // LARGE
        lib.DLLAddPrmItem(0x2000, 4, 4, 0, 0);   // DWORD
        lib.DLLAddPrmItem(0x2001, 2, 1, 0, 0);   // BYTE
        lib.DLLAddPrmItem(0x2003, 10, 4, 0, 0);  // FLOAT
        lib.DLLAddPrmItem(0x2004, 11, 32, 0, 0); // STRING
        lib.DLLAddNockenItem(0x6001, 0x0100, 0);
        lib.DLLAddNockenItem(0x6002, 0x0100, 0);
    }
    void ReadAll() {
        ASSERT_EQ(Lib().DLLStartCycle(), 6);
        Lib().DLLUpdateList();
        ASSERT_TRUE(Lib().WaitFor({6, 0, 7}));
        ASSERT_EQ(Lib().State(), 6);
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        for (int i = 0;; ++i) {
            const std::string line = Lib().DLLReadLogFileLine(i);
            if (line.empty())
                return lines;
            lines.push_back(line);
        }
    }
    bool LogHas(const std::string& text) const {
        for (const std::string& line : LogLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    bool m_Older = false;
};

} // namespace

TEST_F(ExportsLink, EveryExportIsSafeWithoutALink) {
    for (bool older : {false, true}) {
        m_Older = older;
        const Library& lib = Lib();
        lib.DLLCloseComm();
        EXPECT_EQ(lib.DLLGetStatus(), 0);
        EXPECT_EQ(lib.DLLGetFWStatus(), 0);
        for (auto text :
             {lib.DLLGetBaudrate, lib.DLLGetDeviceID, lib.DLLGetDeviceVersion, lib.DLLGetDeviceDate,
              lib.DLLGetDeviceSerialNo, lib.DLLGetDeviceArticleNo, lib.DLLReadZQIC})
            EXPECT_STREQ(text(), "");
        uint16_t word = 77;
        EXPECT_EQ(lib.DLLReadUShort(0x2000, &word), 0);
        EXPECT_EQ(word, 0);
        char text[256] = "x";
        EXPECT_STREQ(lib.DLLReadString(0x2004, text), "");
        const int32_t value = 5;
        int32_t cam = 9;
        EXPECT_FALSE(lib.DLLWriteLong(0x1000, &value, 1));
        EXPECT_FALSE(lib.DLLWriteNocken(0x6001, &value, 1, 0x100));
        EXPECT_FALSE(lib.DLLReadNocken(0x6001, &cam, 0x100));
        EXPECT_EQ(cam, 0);
        EXPECT_EQ(lib.DLLStartCycle(), 0);
        EXPECT_EQ(lib.DLLUpdateDevice(1), 0);
        EXPECT_EQ(lib.DLLStartFW(0, 63, 0, nullptr, nullptr, 1), 0);
        EXPECT_EQ(lib.DLLWriteArticleNo(1), 0);
        EXPECT_EQ(lib.DLLDeviceResetActivate(), 0);
        EXPECT_EQ(lib.DLLGetTelegrams(2), 0);
        lib.DLLStopCycle();
        lib.DLLUpdateList();
        lib.DLLAddPrmItem(0x1000, 7, 4, 1, 0);
        lib.DLLClearPrmList();
        lib.DLLClearNockenList();
        EXPECT_EQ(lib.DLLGetStatus(), 0);
    }
    EXPECT_FALSE(Library::Get(true).DLLFindTheHID(0xA361, 0x0403));
    EXPECT_STREQ(Library::Get(true).DLLReadHIDDeviceInfo(), "not valid");
}

TEST_F(ExportsLink, IdentifiesOverTcpWithTheEnabledItems) {
    struct Case {
        bool Enabled;
        int Telegrams;
    };
    for (const Case c : {Case{true, 7}, Case{false, 5}}) {
        Simulator simulator(Encoder());
        const Library& lib = Lib();
        lib.DLLSetZQICEnableState(c.Enabled);
        lib.DLLSetBuildNumberEnableState(c.Enabled);
        ASSERT_TRUE(OpenTcp(simulator));
        ASSERT_TRUE(lib.WaitFor({3}));
        EXPECT_EQ(Numbers(simulator).size(), static_cast<size_t>(c.Telegrams));
        EXPECT_STREQ(lib.DLLGetDeviceID(), "SimEncoder 100");
        EXPECT_STREQ(lib.DLLGetDeviceVersion(), "V1.00");
        EXPECT_STREQ(lib.DLLGetDeviceDate(), "14.03.2024");
        EXPECT_STREQ(lib.DLLGetDeviceArticleNo(), "100200");
        EXPECT_STREQ(lib.DLLGetDeviceSerialNo(), "4711");
        EXPECT_STREQ(lib.DLLReadZQIC(), c.Enabled ? "ZQ000001" : "");
        EXPECT_EQ(lib.DLLReadBuildNumber(), c.Enabled ? 1234 : 0);
        EXPECT_STREQ(lib.DLLGetBaudrate(), ""); // connected at once: no link search
        EXPECT_FALSE(lib.DLLGetHashDevice());
        EXPECT_EQ(lib.DLLGetStatus() >> 8, c.Telegrams);
        // A second opening leaves the running link alone.
        EXPECT_FALSE(lib.DLLOpenComm("127.0.0.1:1", 10, 0, 0, 10, 1));
        EXPECT_EQ(lib.State(), 3);
        EXPECT_EQ(lib.DLLStartCycle(), 6);
        EXPECT_EQ(lib.DLLStartCycle(), 6); // in 6 nothing changes
        lib.DLLCloseComm();
        EXPECT_EQ(lib.DLLGetStatus(), 0);
        EXPECT_STREQ(lib.DLLGetDeviceID(), "");
    }
}

TEST_F(ExportsLink, ReadsAllAndFollowsTheCyclicGenerators) {
    Simulator simulator(Encoder());
    ASSERT_TRUE(simulator.device().setGenerator(0x1000, *Generator::parse("counter")));
    simulator.device().setCamValue(0x6001, 0x0100, 1200);
    simulator.device().setCamValue(0x6002, 0x0100, 2400);
    Online(simulator);
    const Library& lib = Lib();
    ReadAll();

    int32_t cam = 0;
    EXPECT_TRUE(lib.DLLReadNocken(0x6001, &cam, 0x0100));
    EXPECT_EQ(cam, 1200);
    EXPECT_TRUE(lib.DLLReadNocken(0x6002, &cam, 0x0100));
    EXPECT_EQ(cam, 2400);
    EXPECT_FALSE(lib.DLLReadNocken(0x6001, &cam, 0x0200));
    uint32_t dword = 0;
    EXPECT_EQ(lib.DLLReadULong(0x2000, &dword), 4096u);
    EXPECT_EQ(dword, 4096u);
    int64_t large = 0;
    lib.DLLRead64Bit(0x1004, &large);
    EXPECT_EQ(large, 123456789012);
    float gain = 0;
    lib.DLLReadFloat(0x2003, &gain);
    EXPECT_FLOAT_EQ(gain, 1.5f);

    // Cyclic reading: the counter generator gives 0, 1, 2, ... at its reads.
    const int32_t before = lib.DLLReadLong(0x1000, nullptr);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (lib.DLLReadLong(0x1000, nullptr) < before + 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    const int32_t later = lib.DLLReadLong(0x1000, nullptr);
    EXPECT_GE(later, before + 3);
    EXPECT_LE(later, CountOf(simulator, 0x1000) - 1);
    EXPECT_GE(lib.DLLGetTelegrams(0), 3);
    EXPECT_EQ(lib.DLLGetTelegrams(1), 0);
    // Only cyclic items are read cyclically.
    simulator.clearRequests();
    ASSERT_TRUE(simulator.waitForRequests(6, 10s));
    for (uint16_t number : Numbers(simulator)) {
        EXPECT_TRUE(number == 0x1000 || number == 0x1001) << std::hex << number;
    }
}

TEST_F(ExportsLink, TheOnlyOneParameterIsReadAloneWhenRegistered) {
    Simulator simulator(Encoder());
    Online(simulator);
    const Library& lib = Lib();
    struct Case {
        int16_t Number;
        std::vector<uint16_t> Read;
    };
    for (const Case& c : {Case{0x1001, {0x1001}}, Case{0x3333, {0x1000, 0x1001}}}) {
        lib.DLLSetOnlyOneCycleParameter(c.Number, 1);
        ASSERT_EQ(lib.DLLStartCycle(), 6);
        simulator.clearRequests();
        ASSERT_TRUE(simulator.waitForRequests(6, 10s));
        lib.DLLStopCycle();
        ASSERT_TRUE(lib.WaitFor({3}));
        for (uint16_t number : Numbers(simulator)) {
            EXPECT_NE(std::find(c.Read.begin(), c.Read.end(), number), c.Read.end())
                << std::hex << number;
        }
        if (c.Read.size() == 2) {
            EXPECT_GT(CountOf(simulator, 0x1000), 0);
        }
    }
    lib.DLLSetOnlyOneCycleParameter(0, 0);
}

TEST_F(ExportsLink, WritesPendingValuesAndReportsTheSaveResult) {
    struct Case {
        const char* What;
        uint16_t DeviceResult;
        const char* Fault;
        int EndState;
        uint16_t Result;
    };
    const Case cases[] = {
        {"saved", 0, nullptr, 6, 0},
        {"device error", 17, nullptr, 6, 17},
        {"device information", 1000, nullptr, 6, 1000},
        // A save the device never answers is not "saved": the link fails.
        {"no answer", 0, "timeout@0x8011", 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        DeviceConfig config;
        config.saveResult = c.DeviceResult;
        Simulator simulator(Encoder(), config, {}, c.Fault ? Plan({c.Fault}) : FaultPlan());
        Online(simulator);
        const Library& lib = Lib();
        ReadAll();
        lib.DLLStopCycle();
        ASSERT_TRUE(lib.WaitFor({3}));

        const uint32_t resolution = 8192;
        const uint8_t direction = 1;
        const float gain = 2.25f;
        const int32_t camStart = 333;
        EXPECT_TRUE(lib.DLLWriteULong(0x2000, &resolution, 1));
        EXPECT_TRUE(lib.DLLWriteUChar(0x2001, &direction, 1));
        EXPECT_TRUE(lib.DLLWriteFloat(0x2003, &gain, 1));
        EXPECT_TRUE(lib.DLLWriteString(0x2004, "Lift 7", 1));
        EXPECT_FALSE(lib.DLLWriteLong(0x5555, &camStart, 1));
        EXPECT_TRUE(lib.DLLWriteNocken(0x6001, &camStart, 1, 0x0100));
        lib.DLLUpdateDevice(1);
        ASSERT_TRUE(lib.WaitFor({6, 0, 7})) << c.What;
        EXPECT_EQ(lib.State(), c.EndState) << c.What;
        EXPECT_EQ(lib.DLLUpdateDevice(0), c.Result) << c.What;
        EXPECT_EQ(simulator.device().integerValue(0x2000), 8192) << c.What;
        EXPECT_EQ(simulator.device().integerValue(0x2001), 1) << c.What;
        EXPECT_EQ(simulator.device().camValue(0x6001, 0x0100), 333) << c.What;
        const auto text = simulator.device().value(0x2004);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->data())), "Lift 7");
        if (c.EndState == 6) {
            // The read-back fills the device values again.
            char buffer[256] = {};
            EXPECT_STREQ(lib.DLLReadString(0x2004, buffer), "Lift 7");
            float read = 0;
            lib.DLLReadFloat(0x2003, &read);
            EXPECT_FLOAT_EQ(read, 2.25f);
            EXPECT_EQ(simulator.device().saveCount(), 1);
        } else {
            EXPECT_EQ(CountOf(simulator, 0x8011), 6) << c.What;
        }
        lib.DLLCloseComm();
    }
}

TEST_F(ExportsLink, ReadStringNeverWritesPastItsBuffer) {
    Simulator simulator(Encoder());
    ASSERT_TRUE(OpenTcp(simulator));
    ASSERT_TRUE(Lib().WaitFor({3}));
    const Library& lib = Lib();
    lib.DLLAddPrmItem(0x2004, 11, 250, 0, 0);
    const std::string longText(600, 'a');
    ASSERT_TRUE(lib.DLLWriteString(0x2004, longText.c_str(), 0));
    std::vector<char> buffer(300, 'z');
    lib.DLLReadString(0x2004, buffer.data());
    const std::string text(buffer.data());
    EXPECT_GE(text.size(), 200u);
    EXPECT_LE(text.size(), 255u);
    EXPECT_EQ(text, std::string(text.size(), 'a'));
    EXPECT_EQ(buffer[256], 'z');
}

TEST_F(ExportsLink, TheLongestStringValueReachesTheDeviceWhole) {
    // 250 value bytes make a 257-byte write request: it must be sent, not refused.
    Simulator simulator(Encoder());
    ASSERT_TRUE(OpenTcp(simulator));
    ASSERT_TRUE(Lib().WaitFor({3}));
    const Library& lib = Lib();
    lib.DLLAddPrmItem(0x2004, 11, 250, 0, 0);
    const std::string text(249, 'q');
    ASSERT_TRUE(lib.DLLWriteString(0x2004, text.c_str(), 1));
    lib.DLLUpdateDevice(1);
    ASSERT_TRUE(lib.WaitFor({6, 0, 7}));
    EXPECT_EQ(lib.State(), 6);
    bool sentWhole = false;
    for (const auto& request : simulator.requests()) {
        if (request.isWrite() && request.number == 0x2004) {
            EXPECT_EQ(request.raw.size(), 257u);
            EXPECT_EQ(std::string(request.data.begin(), request.data.end()), text + '\0');
            sentWhole = true;
        }
    }
    EXPECT_TRUE(sentWhole);
}

TEST_F(ExportsLink, FirmwareGoesOutInBlocksWithTheInfoBlockAndReadsBack) {
    struct Case {
        const char* What;
        bool Tcp;
        int Length;
        int Blocks;
    };
    const Case cases[] = {{"TCP", true, 300, 2}, {"serial", false, 64, 2}};
    for (const Case& c : cases) {
        Simulator simulator(Encoder());
        Online(simulator, c.Tcp);
        const Library& lib = Lib();
        std::vector<uint8_t> image(static_cast<size_t>(c.Length));
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<uint8_t>(i * 7 + 3);
        const uint8_t info[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        const int32_t start = 0x1000;
        const std::string dayBefore = Today();
        ASSERT_EQ(lib.DLLStartFW(start, c.Length - 1, 0xBEEF, image.data(), info, 1), 9);
        ASSERT_TRUE(lib.WaitFor({13, 0, 7}, 30s)) << c.What;
        ASSERT_EQ(lib.State(), 13) << c.What;
        EXPECT_EQ(lib.DLLGetFWStatus(), c.Blocks) << c.What;
        EXPECT_EQ(CountOf(simulator, 0x8042), c.Blocks) << c.What;
        const size_t written = c.Tcp ? 480u : 64u;
        const Bytes memory = simulator.device().readMemory(start, written);
        EXPECT_EQ(Bytes(memory.begin(), memory.begin() + c.Length), image) << c.What;
        // Past the image the last block is filled with 0xFF.
        EXPECT_EQ(Bytes(memory.begin() + c.Length, memory.end()),
                  Bytes(written - static_cast<size_t>(c.Length), 0xFF))
            << c.What;

        const std::array<uint8_t, 32> block = simulator.device().firmwareInfo();
        EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), (Bytes{0x00, 0x01, 0x87, 0x68}));
        // The day of the write lies between the start of the test and now (midnight may pass).
        const std::string dated(block.begin() + 4, block.begin() + 12);
        EXPECT_TRUE(dated == dayBefore || dated == Today()) << dated;
        const int end = start + c.Length - 1;
        EXPECT_EQ(Bytes(block.begin() + 12, block.begin() + 18),
                  (Bytes{0x10, 0x00, static_cast<uint8_t>(end >> 8), static_cast<uint8_t>(end),
                         0xBE, 0xEF}));
        EXPECT_EQ(Bytes(block.begin() + 18, block.begin() + 28), Bytes(info, info + 10));
        EXPECT_EQ(Bytes(block.begin() + 29, block.begin() + 31), (Bytes{0x12, 0x67}));

        // Memory read: size value / 32 + 1 blocks, each turned round again.
        std::vector<uint8_t> readBack(image.size(), 0);
        ASSERT_EQ(lib.DLLStartFWRead(start, c.Length - 1, readBack.data()), 14);
        ASSERT_TRUE(lib.WaitFor({16, 0, 7}, 30s)) << c.What;
        ASSERT_EQ(lib.State(), 16);
        EXPECT_EQ(readBack, image) << c.What;
        EXPECT_EQ(CountOf(simulator, 0x8044), (c.Length - 1) / 32 + 1);
        lib.DLLCloseComm();
    }
}

TEST_F(ExportsLink, DeviceBlockAndNumberWritesWithReadBack) {
    Simulator simulator(Encoder());
    std::array<uint8_t, 32> block{};
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(0xA0 + i);
    simulator.device().setDeviceBlock(block);
    Online(simulator);
    const Library& lib = Lib();

    uint8_t read[32] = {};
    ASSERT_EQ(lib.DLLDeviceBlockRead(read), 21);
    ASSERT_TRUE(lib.WaitFor({16, 0}));
    EXPECT_EQ(Bytes(read, read + 32), Bytes(block.begin(), block.end()));

    ASSERT_EQ(lib.DLLWriteArticleNo(987654), 17);
    ASSERT_TRUE(lib.WaitFor({18, 0}));
    EXPECT_EQ(simulator.device().articleNumber(), 987654);
    EXPECT_STREQ(lib.DLLGetDeviceArticleNo(), "987654");

    ASSERT_EQ(lib.DLLWriteSerialNo(70000), 19);
    ASSERT_TRUE(lib.WaitFor({20, 0}));
    EXPECT_EQ(simulator.device().serialNumber(), 70000 & 0xFFFF);
    EXPECT_STREQ(lib.DLLGetDeviceSerialNo(), "4464");

    const uint8_t zqic[8] = {'Q', 'Z', '9', '8', '7', '6', '5', '4'};
    ASSERT_EQ(lib.DLLWriteZQICNo(zqic), 23);
    ASSERT_TRUE(lib.WaitFor({24, 0}));
    EXPECT_STREQ(lib.DLLReadZQIC(), "QZ987654");

    lib.DLLSetDeviceArticleNo(42);
    lib.DLLSetDeviceSerialNo(-1);
    EXPECT_STREQ(lib.DLLGetDeviceArticleNo(), "42");
    EXPECT_STREQ(lib.DLLGetDeviceSerialNo(), "65535");
}

TEST_F(ExportsLink, AZqicReadBackOfTheWrongLengthWritesAgain) {
    Simulator simulator(Encoder(), {}, {}, Plan({"overlong:12@0x8003#1"}));
    Online(simulator);
    const Library& lib = Lib();
    const uint8_t zqic[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    ASSERT_EQ(lib.DLLWriteZQICNo(zqic), 23);
    ASSERT_TRUE(lib.WaitFor({24, 0}));
    EXPECT_EQ(lib.State(), 24);
    EXPECT_EQ(CountOf(simulator, 0x8048), 2);
    EXPECT_STREQ(lib.DLLReadZQIC(), "ABCDEFGH");
}

TEST_F(ExportsLink, ResetRepeatsUntilTheStateChanges) {
    Simulator simulator(Encoder());
    Online(simulator);
    const Library& lib = Lib();
    ASSERT_EQ(lib.DLLDeviceResetActivate(), 22);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (simulator.device().resetCount() < 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    EXPECT_GE(simulator.device().resetCount(), 3);
    lib.DLLStopCycle();
    ASSERT_TRUE(lib.WaitFor({3}));
    const int resets = simulator.device().resetCount();
    std::this_thread::sleep_for(100ms);
    EXPECT_LE(simulator.device().resetCount(), resets + 1);
}

TEST_F(ExportsLink, TheLogStaysReadableAfterClosingUntilTheNextLink) {
    Simulator simulator(Encoder());
    const Library& lib = Lib();
    lib.DLLSetLogFileState(1);
    Online(simulator);
    lib.DLLCloseComm();
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], " LogFile Quantrel.log");
    EXPECT_TRUE(LogHas(" Found Device-ID = SimEncoder 100"));
    EXPECT_TRUE(LogHas(" Found Serial-No = 4711"));
    EXPECT_STREQ(lib.DLLReadLogFileLine(static_cast<int32_t>(lines.size())), "");

    lib.DLLSetLogFileState(0);
    Simulator second(Encoder());
    ASSERT_TRUE(OpenTcp(second));
    ASSERT_TRUE(lib.WaitFor({3}));
    EXPECT_STREQ(lib.DLLReadLogFileLine(0), ""); // a new log, logging off
}

TEST_F(ExportsLink, SearchesTheBaudRateOnAPseudoTerminal) {
    Simulator simulator(Encoder(), {}, {AdapterModel::None, 57600});
    ASSERT_TRUE(OpenPty(simulator, 1));
    ASSERT_TRUE(Lib().WaitFor({3}, 30s));
    EXPECT_STREQ(Lib().DLLGetBaudrate(), "57600 Bit/s");
    EXPECT_GT(simulator.bytesAtWrongSpeed(), 0u); // the probes at 115200 went unheard
    EXPECT_STREQ(Lib().DLLGetDeviceID(), "SimEncoder 100");
}

TEST_F(ExportsLink, AHashDeviceIsFoundOnlyByTheNewerBuild) {
    DeviceConfig config;
    config.probeResult = 72;
    {
        Simulator simulator(Encoder(), config);
        ASSERT_TRUE(OpenPty(simulator));
        ASSERT_TRUE(Lib().WaitFor({3}));
        EXPECT_TRUE(Lib().DLLGetHashDevice());
        EXPECT_STREQ(Lib().DLLGetBaudrate(), "9600 Bit/s");
        Lib().DLLCloseComm();
    }
    UseOlderBuild();
    Simulator simulator(Encoder(), config);
    ASSERT_TRUE(OpenPty(simulator));
    ASSERT_TRUE(simulator.waitForRequests(3, 10s));
    EXPECT_EQ(Lib().State(), 1); // the search goes on
    EXPECT_TRUE(Numbers(simulator).empty());
}

TEST_F(ExportsLink, TheOlderBuildIdentifiesWithSixItemsAndHasNoUsbHid) {
    UseOlderBuild();
    const Library& lib = Lib();
    EXPECT_FALSE(lib.DLLOpenComm("0xA361", 11, 0, 0, 10, 1)); // a serial port of that name
    EXPECT_EQ(lib.State(), 0);
    lib.DLLCloseComm();

    Simulator simulator(Encoder());
    lib.DLLSetZQICEnableState(1);
    ASSERT_TRUE(OpenTcp(simulator));
    ASSERT_TRUE(lib.WaitFor({3}));
    EXPECT_EQ(Numbers(simulator),
              (std::vector<uint16_t>{0x8000, 0x8030, 0x8031, 0x8001, 0x8002, 0x8003}));
    EXPECT_STREQ(lib.DLLReadZQIC(), "ZQ000001");
    EXPECT_STREQ(lib.DLLGetName(), "QNTL30x.DLL");
    // States above 22 are the newer build's: they turn into identification.
    lib.DLLSetZQICEnableState(0);
}

TEST_F(ExportsLink, ADroppedConnectionEndsTheLinkWithoutHanging) {
    Simulator simulator(Encoder(), {}, {}, Plan({"drop@0x1000"}));
    Online(simulator);
    const Library& lib = Lib();
    ASSERT_EQ(lib.DLLStartCycle(), 6);
    ASSERT_TRUE(lib.WaitFor({0, 7}, 10s));
    const auto before = std::chrono::steady_clock::now();
    lib.DLLCloseComm();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_EQ(lib.DLLGetStatus(), 0);
}

// A device that falls silent during a memory read or a device-block read started from cyclic
// reading: the link ends at the first block without its answer on either build, and the caller's
// buffer gets no byte of a block that never came.
TEST_F(ExportsLink, ASilentDeviceEndsAMemoryOrBlockReadWithTheLink) {
    struct Case {
        const char* What;
        const char* Fault;
        bool BlockRead;
        int BlocksStored;
    };
    const Case cases[] = {
        {"memory read, silent from its third block", "silence@0x8044#3", false, 2},
        {"device-block read", "silence@0x8045", true, 0},
    };
    constexpr int kBlocks = 4;
    constexpr uint8_t kUntouched = 0xEE;
    for (bool older : {false, true}) {
        m_Older = older;
        for (const Case& c : cases) {
            const std::string what =
                std::string(older ? "older build, " : "newer build, ") + c.What;
            Simulator simulator(Encoder(), {}, {}, Plan({c.Fault}));
            Bytes held((kBlocks + 1) * 32);
            for (size_t i = 0; i < held.size(); ++i)
                held[i] = static_cast<uint8_t>(0x40 + i);
            simulator.device().writeMemory(0, held);
            Online(simulator);
            const Library& lib = Lib();
            ASSERT_EQ(lib.DLLStartCycle(), 6) << what;
            ASSERT_TRUE(simulator.waitForRequests(simulator.requests().size() + 3, 10s)) << what;

            std::vector<uint8_t> buffer(held.size(), kUntouched);
            if (c.BlockRead)
                ASSERT_EQ(lib.DLLDeviceBlockRead(buffer.data()), 21) << what;
            else
                ASSERT_EQ(lib.DLLStartFWRead(0, kBlocks * 32, buffer.data()), 14) << what;
            EXPECT_TRUE(lib.WaitFor({0}, 15s)) << what << ": still in state " << lib.State();

            const auto stored = static_cast<std::ptrdiff_t>(c.BlocksStored * 32);
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + stored),
                      Bytes(held.begin(), held.begin() + stored))
                << what;
            EXPECT_EQ(Bytes(buffer.begin() + stored, buffer.end()),
                      Bytes(buffer.size() - static_cast<size_t>(stored), kUntouched))
                << what << ": no byte of a block that never came";
            lib.DLLCloseComm();
        }
    }
}

// The start address of a memory read is sent again until the device takes it, on either build and
// either line: a device that misses six starts is read whole; one that never takes the start ends
// the link after its tenth (a few seconds), with no byte in the caller's buffer.
TEST_F(ExportsLink, AMemoryReadOutlastsAFewUnansweredStartsAndEndsTheLinkWhenNoneIsTaken) {
    struct Case {
        const char* What;
        const char* Fault;
        int Starts;
        bool Read;
    };
    const Case cases[] = {
        {"six starts unanswered, then answered", "silence@0x8040*6", 7, true},
        {"the start never answered", "silence@0x8040", 10, false},
    };
    constexpr int kBlocks = 3;
    constexpr uint8_t kUntouched = 0xEE;
    for (bool older : {false, true}) {
        m_Older = older;
        for (bool tcp : {true, false}) {
            for (const Case& c : cases) {
                const std::string what = std::string(older ? "older build, " : "newer build, ") +
                                         (tcp ? "TCP, " : "pty, ") + c.What;
                Simulator simulator(Encoder(), {}, {}, Plan({c.Fault}));
                Bytes held(kBlocks * 32);
                for (size_t i = 0; i < held.size(); ++i)
                    held[i] = static_cast<uint8_t>(0xC0 - i);
                simulator.device().writeMemory(0x200, held);
                Online(simulator, tcp);
                const Library& lib = Lib();
                ASSERT_EQ(lib.DLLStartCycle(), 6) << what;

                std::vector<uint8_t> buffer(held.size(), kUntouched);
                ASSERT_EQ(lib.DLLStartFWRead(0x200, kBlocks * 32 - 1, buffer.data()), 14) << what;
                // Ten unanswered starts take about three seconds.
                ASSERT_TRUE(lib.WaitFor({16, 0}, 30s))
                    << what << ": still in state " << lib.State();
                EXPECT_EQ(CountOf(simulator, 0x8040), c.Starts) << what;
                if (c.Read) {
                    EXPECT_EQ(lib.State(), 16) << what;
                    EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), held) << what;
                } else {
                    EXPECT_EQ(lib.State(), 0) << what;
                    EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), Bytes(buffer.size(), kUntouched))
                        << what;
                }
                lib.DLLCloseComm();
            }
        }
    }
}

TEST_F(ExportsLink, ALateWriteAnswerIsCaughtByListeningAgain) {
    Simulator simulator(Encoder(), {}, {}, Plan({"late:450@0x2000#1"}));
    Online(simulator);
    const Library& lib = Lib();
    const uint32_t resolution = 1024;
    ASSERT_TRUE(lib.DLLWriteULong(0x2000, &resolution, 1));
    lib.DLLUpdateDevice(1);
    ASSERT_TRUE(lib.WaitFor({6, 0, 7}));
    EXPECT_EQ(lib.State(), 6);
    EXPECT_EQ(lib.DLLUpdateDevice(0), 0);
    // Sent once; the read-back is the second telegram of that number.
    EXPECT_EQ(CountOf(simulator, 0x2000), 2);
    EXPECT_EQ(simulator.device().integerValue(0x2000), 1024);
}

TEST_F(ExportsLink, EachTextStaysReadableWhileTheOthersAreAskedFor) {
    Simulator simulator(Encoder());
    const Library& lib = Lib();
    lib.DLLSetZQICEnableState(1);
    ASSERT_TRUE(OpenPty(simulator));
    ASSERT_TRUE(lib.WaitFor({3}));
    lib.DLLSetZQICEnableState(0);
    const char* baud = lib.DLLGetBaudrate();
    const char* id = lib.DLLGetDeviceID();
    const char* version = lib.DLLGetDeviceVersion();
    const char* date = lib.DLLGetDeviceDate();
    const char* serial = lib.DLLGetDeviceSerialNo();
    const char* article = lib.DLLGetDeviceArticleNo();
    const char* zqic = lib.DLLReadZQIC();
    lib.DLLReadLogFileLine(0);
    lib.DLLReadHIDDeviceInfo();
    EXPECT_STREQ(baud, "9600 Bit/s");
    EXPECT_STREQ(id, "SimEncoder 100");
    EXPECT_STREQ(version, "V1.00");
    EXPECT_STREQ(date, "14.03.2024");
    EXPECT_STREQ(serial, "4711");
    EXPECT_STREQ(article, "100200");
    EXPECT_STREQ(zqic, "ZQ000001");
    // A text that changes is renewed where the caller already holds it.
    lib.DLLSetDeviceArticleNo(42);
    EXPECT_EQ(lib.DLLGetDeviceArticleNo(), article);
    EXPECT_STREQ(article, "42");
    EXPECT_STREQ(id, "SimEncoder 100");
}

TEST_F(ExportsLink, StatusAndCountersReadZeroOnceTheLinkIsClosed) {
    Simulator simulator(Encoder());
    Online(simulator);
    const Library& lib = Lib();
    ReadAll();
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (lib.DLLGetTelegrams(0) < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    lib.DLLStopCycle();
    ASSERT_TRUE(lib.WaitFor({3}));
    std::vector<uint8_t> buffer(64);
    ASSERT_EQ(lib.DLLStartFWRead(0, 63, buffer.data()), 14);
    ASSERT_TRUE(lib.WaitFor({16, 0, 7}));
    EXPECT_EQ(lib.DLLGetFWStatus(), 2);
    EXPECT_GE(lib.DLLGetTelegrams(0), 2);
    lib.DLLCloseComm();
    EXPECT_EQ(lib.DLLGetStatus(), 0);
    EXPECT_EQ(lib.DLLGetFWStatus(), 0);
    EXPECT_EQ(lib.DLLGetTelegrams(0), 0);
    EXPECT_EQ(lib.DLLGetTelegrams(1), 0);
}

TEST_F(ExportsLink, TheI2CFailureReachesStandardErrorAndTheLinksLog) {
    const char* old = std::getenv("QNTL_I2C_BUS");
    const std::string saved = old ? old : "";
    unsetenv("QNTL_I2C_BUS");
    for (bool older : {false, true}) {
        m_Older = older;
        const Library& lib = Lib();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(lib.DLLOpenComm("", 9, 0, 0, 10, 1));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "CgosLibInitialize() failed!\n");
        EXPECT_TRUE(lib.WaitFor({0}));
        lib.DLLCloseComm();
        // Logging is off; the message is kept all the same, for the program's failure report.
        EXPECT_STREQ(lib.DLLReadLogFileLine(0), "CgosLibInitialize() failed!");
        EXPECT_STREQ(lib.DLLReadLogFileLine(1), "");
    }
    if (old)
        setenv("QNTL_I2C_BUS", saved.c_str(), 1);
}

TEST_F(ExportsLink, ASocketErrorEndsAnIdleTcpLinkWhileACleanCloseDoesNot) {
    const Library& lib = Lib();
    {
        Simulator simulator(Encoder());
        Online(simulator);
        simulator.resetConnections();
        EXPECT_TRUE(lib.WaitFor({0}, 10s)) << lib.State();
        lib.DLLCloseComm();
    }
    Simulator simulator(Encoder());
    Online(simulator);
    simulator.stop();
    std::this_thread::sleep_for(200ms); // twenty passes of the idle link
    EXPECT_EQ(lib.State(), 3);
}

// Closing must not wait for an activity to finish: each case holds the link in one long state
// that would last many seconds.
TEST_F(ExportsLink, ClosingEndsEveryLongStateOnAPseudoTerminalAtOnce) {
    struct Case {
        const char* What;
        const char* Fault;
        uint16_t Number; // the telegram that shows the state has begun
        size_t Seen;     // how many of them
    };
    const Case cases[] = {
        {"list read", nullptr, 0x1000, 10},
        {"list write", nullptr, 0x2000, 10},
        {"save wait", nullptr, 0x8011, 1},
        {"firmware loader wait", "silence@0x8008", 0x8008, 1},
        {"firmware data", nullptr, 0x8042, 5},
        {"memory read", nullptr, 0x8044, 5},
        {"cyclic", nullptr, 0x1000, 5},
    };
    std::vector<uint8_t> image(0x10000, 0x3C);
    std::vector<uint8_t> readBuffer(image.size());
    for (const Case& c : cases) {
        DeviceConfig config;
        config.saveDelay = 60s;
        Simulator simulator(Encoder(), config, {}, c.Fault ? Plan({c.Fault}) : FaultPlan());
        const Library& lib = Lib();
        ASSERT_TRUE(OpenPty(simulator)) << c.What;
        ASSERT_TRUE(lib.WaitFor({3})) << c.What;
        const std::string what = c.What;
        for (int i = 0; i < 300; ++i) {
            if (what == "list read")
                lib.DLLAddPrmItem(0x1000, 7, 4, 0, 0);
            if (what == "list write")
                lib.DLLAddPrmItem(0x2000, 4, 4, 0, 1);
        }
        lib.DLLAddPrmItem(0x1000, 7, 4, 1, 0);
        lib.DLLAddPrmItem(0x2001, 2, 1, 0, 1);
        simulator.clearRequests();
        if (what == "list read") {
            lib.DLLUpdateList();
        } else if (what == "list write" || what == "save wait") {
            lib.DLLUpdateDevice(1);
        } else if (what == "cyclic") {
            ASSERT_EQ(lib.DLLStartCycle(), 6);
        } else if (what == "memory read") {
            lib.DLLStartFWRead(0, static_cast<int32_t>(readBuffer.size()) - 1, readBuffer.data());
        } else {
            lib.DLLStartFW(0, static_cast<int32_t>(image.size()) - 1, 0, image.data(), nullptr, 0);
        }
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (static_cast<size_t>(CountOf(simulator, c.Number)) < c.Seen &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(2ms);
        ASSERT_GE(static_cast<size_t>(CountOf(simulator, c.Number)), c.Seen) << c.What;

        auto closing = std::async(std::launch::async, [&lib] { lib.DLLCloseComm(); });
        // Far longer than a close takes, far shorter than what the state would still last.
        EXPECT_EQ(closing.wait_for(3s), std::future_status::ready) << c.What;
        closing.wait();
        EXPECT_EQ(lib.DLLGetStatus(), 0) << c.What;
    }
}

TEST_F(ExportsLink, HidQuestionsWhileTheLinkSearchesItsDeviceAgain) {
    fakehid::Reset();
    fakehid::Device device;
    device.Descriptor = fakehid::Descriptor(64, 64);
    fakehid::Attach(device); // it never answers: the link probes and searches it again and again
    const Library& lib = Lib();
    ASSERT_TRUE(lib.DLLFindTheHID(0xA361, 0x0403));
    EXPECT_STREQ(lib.DLLReadHIDDeviceInfo(), "/dev/hidraw-fake0");
    ASSERT_TRUE(lib.DLLOpenComm("0xA361", 11, 0, 10, 10, 1));
    const int opensBefore = fakehid::Opens();
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (fakehid::Opens() < opensBefore + 3 && std::chrono::steady_clock::now() < end) {
        lib.DLLFindTheHID(0xA361, 0x0403);
        const std::string path = lib.DLLReadHIDDeviceInfo();
        EXPECT_TRUE(path.empty() || path == "/dev/hidraw-fake0") << path;
    }
    EXPECT_GE(fakehid::Opens(), opensBefore + 3);
    EXPECT_EQ(lib.State(), 1);
    lib.DLLCloseComm();
    // A link of another kind discards the HID object and what it had found.
    Simulator simulator(Encoder());
    ASSERT_TRUE(OpenTcp(simulator));
    EXPECT_STREQ(lib.DLLReadHIDDeviceInfo(), "");
    fakehid::Reset();
}

// A late or unsolicited answer must never be taken as the answer to another request: each value
// stays on its own parameter, whichever activity the answer falls into, on either build and link.
namespace {

struct OwnValue {
    uint16_t Number;
    uint8_t Type;
    int16_t Length;
    bool Cyclic;
    uint64_t Value; // the value bytes, little-endian
};

// Neighbouring numbers with values that tell each other apart; the unsolicited answers of the
// simulator echo the next number, so a value taken by the wrong request shows at once.
constexpr OwnValue kOwnValues[] = {
    {0x1000, 7, 4, true, 1111},   {0x1001, 6, 2, true, 0xFF22}, {0x1002, 5, 1, true, 33},
    {0x1003, 3, 2, true, 0x0444}, {0x2000, 4, 4, false, 55555}, {0x2001, 2, 1, false, 1},
};

uint64_t Masked(uint64_t value, int16_t length) {
    return length >= 8 ? value : value & ((uint64_t{1} << (8 * length)) - 1);
}

void HoldOwnValues(Simulator& simulator) {
    for (const OwnValue& own : kOwnValues) {
        Bytes bytes(static_cast<size_t>(own.Length));
        for (int i = 0; i < own.Length; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(own.Value >> (8 * i));
        ASSERT_TRUE(simulator.device().setValue(own.Number, bytes)) << own.Number;
    }
}

struct LinkKind {
    const char* Name;
    bool Tcp;
    bool Older;
};
constexpr LinkKind kLinkKinds[] = {
    {"newer build over TCP", true, false},
    {"newer build over the pseudo-terminal", false, false},
    {"older build over TCP", true, true},
    {"older build over the pseudo-terminal", false, true},
};

} // namespace

class OwnValuesLink : public ExportsLink {
protected:
    void Start(Simulator& simulator, const LinkKind& kind) {
        m_Older = kind.Older;
        HoldOwnValues(simulator);
        Lib().DLLSetLogFileState(1);
        ASSERT_TRUE(kind.Tcp ? OpenTcp(simulator) : OpenPty(simulator));
        ASSERT_TRUE(Lib().WaitFor({3})) << Lib().State();
        for (const OwnValue& own : kOwnValues)
            Lib().DLLAddPrmItem(static_cast<int16_t>(own.Number), own.Type, own.Length, own.Cyclic,
                                0);
    }
    // Every registered parameter holds the value its own number has in the device.
    void ExpectOwnValues(Simulator& simulator, const std::string& what) {
        for (const OwnValue& own : kOwnValues) {
            int64_t held = 0;
            Lib().DLLRead64Bit(static_cast<int16_t>(own.Number), &held);
            const uint64_t device =
                static_cast<uint64_t>(simulator.device().integerValue(own.Number).value_or(-1));
            EXPECT_EQ(Masked(static_cast<uint64_t>(held), own.Length), Masked(device, own.Length))
                << what << ": parameter 0x" << std::hex << own.Number;
        }
    }
    void Close() {
        Lib().DLLCloseComm();
        Lib().DLLSetLogFileState(0);
    }
};

TEST_F(OwnValuesLink, ReadAllKeepsEveryValueOnItsOwnParameterDespiteLateAndStrayAnswers) {
    struct Case {
        const char* What;
        const char* Rule;
        const char* LogWord;   // how the link notes what it threw away
        const char* OtherWord; // the other note that is as right, where the timing decides
    };
    const Case cases[] = {
        // Comes after the time-out: the read is repeated, and the repeat's answer is left over.
        {"late answer", "late:400@0x1001#1", " Discarded ", nullptr},
        {"unsolicited answer before the right one", "strayfirst@0x1001#1", " Prm-No. Failed ",
         nullptr},
        {"unsolicited answer right behind the right one", "stray@0x1001#1", " Discarded ", nullptr},
        // Comes a while after the right answer of 0x1003, always before the device takes the
        // next request, 0x2000: thrown away before that request when it is there by then, else
        // told apart from that request's answer by the number it echoes (0x1004). Whichever way
        // the timing falls, no value moves.
        {"unsolicited answer after a pause", "stray:3@0x1003#1", " Discarded ", " Prm-No. Failed "},
    };
    for (const LinkKind& kind : kLinkKinds) {
        for (const Case& c : cases) {
            const std::string what = std::string(kind.Name) + ", " + c.What;
            Simulator simulator(Encoder(), {}, {}, Plan({c.Rule}));
            Start(simulator, kind);
            ASSERT_EQ(Lib().DLLStartCycle(), 6);
            Lib().DLLUpdateList();
            ASSERT_TRUE(Lib().WaitFor({6, 0, 7})) << what;
            EXPECT_EQ(Lib().State(), 6) << what;
            ExpectOwnValues(simulator, what);
            EXPECT_TRUE(LogHas(c.LogWord) || (c.OtherWord && LogHas(c.OtherWord))) << what;
            Close();
        }
    }
}

TEST_F(OwnValuesLink, WriteAllReadBackKeepsEveryValueOnItsOwnParameterAfterALateAnswer) {
    // The first telegram of 0x2000 is its write, the second its read-back; 0x1001 is only read
    // back.
    for (const char* rule : {"late:400@0x2000#2", "late:400@0x1001#1", "strayfirst@0x1002#1"}) {
        for (const LinkKind& kind : kLinkKinds) {
            const std::string what = std::string(kind.Name) + ", " + rule;
            Simulator simulator(Encoder(), {}, {}, Plan({rule}));
            Start(simulator, kind);
            const uint32_t resolution = 2048;
            ASSERT_TRUE(Lib().DLLWriteULong(0x2000, &resolution, 1));
            Lib().DLLUpdateDevice(1);
            ASSERT_TRUE(Lib().WaitFor({6, 0, 7})) << what;
            EXPECT_EQ(Lib().State(), 6) << what;
            EXPECT_EQ(simulator.device().integerValue(0x2000), 2048) << what;
            EXPECT_EQ(simulator.device().integerValue(0x2001), 1) << what;
            ExpectOwnValues(simulator, what);
            Close();
        }
    }
}

TEST_F(OwnValuesLink, CyclicReadingKeepsEveryValueOnItsOwnParameterDespiteLateAndStrayAnswers) {
    struct Case {
        const char* What;
        const char* Rule;
        bool CountsAsFailed; // the read that missed its answer is a failed cyclic read
    };
    const Case cases[] = {
        // The first read of 0x1001 belongs to the read-all, the second is cyclic.
        {"one late answer", "late:400@0x1001#2", true},
        {"an unsolicited answer before every answer", "strayfirst@0x1001", false},
        {"an unsolicited answer behind every answer", "stray@0x1001", false},
    };
    for (const LinkKind& kind : kLinkKinds) {
        for (const Case& c : cases) {
            const std::string what = std::string(kind.Name) + ", " + c.What;
            Simulator simulator(Encoder(), {}, {}, Plan({c.Rule}));
            Start(simulator, kind);
            ASSERT_EQ(Lib().DLLStartCycle(), 6);
            Lib().DLLUpdateList();
            ASSERT_TRUE(Lib().WaitFor({6, 0, 7})) << what;
            ASSERT_EQ(Lib().State(), 6) << what;
            // Wait until the cyclic reading has gone round several times past the fault.
            const int before = CountOf(simulator, 0x1003);
            const auto end = std::chrono::steady_clock::now() + 20s;
            while (CountOf(simulator, 0x1003) < before + 6 && Lib().State() == 6 &&
                   std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(5ms);
            ASSERT_GE(CountOf(simulator, 0x1003), before + 6) << what;
            EXPECT_EQ(Lib().State(), 6) << what;
            ExpectOwnValues(simulator, what);
            EXPECT_EQ(Lib().DLLGetTelegrams(1) > 0, c.CountsAsFailed) << what;
            Close();
        }
    }
}
