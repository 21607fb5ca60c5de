// A small program that knows nothing of the library but its exported functions: it loads the built
// QNTLDLL.so, goes online with the simulated device over TCP and over a pseudo-terminal, reads and
// writes a parameter of every data type, writes a firmware image and reads it back byte for byte.
#include "devlink/QntlExports.h"
#include "tests/devsim/Simulator.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A device with one writable parameter of every type.
const char* const kAllTypesDevice = R"(
[Encoder]
Name=AllTypes 1
[Group1]
Parameter=10
[1.0]
PrmNo=0x3000
AccessType=rw
Type=BYTE
[1.1]
PrmNo=0x3001
AccessType=rw
Type=WORD
[1.2]
PrmNo=0x3002
AccessType=rw
Type=DWORD
[1.3]
PrmNo=0x3003
AccessType=rw
Type=CHAR
[1.4]
PrmNo=0x3004
AccessType=rw
Type=SHORT
[1.5]
PrmNo=0x3005
AccessType=rw
Type=LONG
[1.6]
PrmNo=0x3006
AccessType=rw
Type=LARGE
[1.7]
PrmNo=0x3007
AccessType=rw
Type=HUGE
[1.8]
PrmNo=0x3008
AccessType=rw
Type=FLOAT
[1.9]
PrmNo=0x3009
AccessType=rw
Type=STRING
Length=24
)";

template <class Proc> Proc Bind(void* library, const char* name) {
    return reinterpret_cast<Proc>(dlsym(library, name));
}

class ExportsProgram {
public:
    ExportsProgram() {
        m_Library = dlopen(QNTL_BINARY_DIR "/DLLs/QNTLDLL.so", RTLD_NOW | RTLD_LOCAL);
        if (!m_Library)
            return;
        OpenComm = Bind<DLLOpenCommProc>(m_Library, "DLLOpenComm");
        CloseComm = Bind<DLLCloseCommProc>(m_Library, "DLLCloseComm");
        GetStatus = Bind<DLLGetStatusProc>(m_Library, "DLLGetStatus");
        AddPrmItem = Bind<DLLAddPrmItemProc>(m_Library, "DLLAddPrmItem");
        StartCycle = Bind<DLLStartCycleProc>(m_Library, "DLLStartCycle");
        StopCycle = Bind<DLLStopCycleProc>(m_Library, "DLLStopCycle");
        UpdateList = Bind<DLLUpdateListProc>(m_Library, "DLLUpdateList");
        UpdateDevice = Bind<DLLUpdateDeviceProc>(m_Library, "DLLUpdateDevice");
        WriteUChar = Bind<DLLWriteUCharProc>(m_Library, "DLLWriteUChar");
        WriteUShort = Bind<DLLWriteUShortProc>(m_Library, "DLLWriteUShort");
        WriteULong = Bind<DLLWriteULongProc>(m_Library, "DLLWriteULong");
        WriteChar = Bind<DLLWriteCharProc>(m_Library, "DLLWriteChar");
        WriteShort = Bind<DLLWriteShortProc>(m_Library, "DLLWriteShort");
        WriteLong = Bind<DLLWriteLongProc>(m_Library, "DLLWriteLong");
        Write64Bit = Bind<DLLWrite64BitProc>(m_Library, "DLLWrite64Bit");
        Write64BitHuge = Bind<DLLWrite64BitHugeProc>(m_Library, "DLLWrite64BitHuge");
        WriteFloat = Bind<DLLWriteFloatProc>(m_Library, "DLLWriteFloat");
        WriteString = Bind<DLLWriteStringProc>(m_Library, "DLLWriteString");
        ReadUChar = Bind<DLLReadUCharProc>(m_Library, "DLLReadUChar");
        ReadUShort = Bind<DLLReadUShortProc>(m_Library, "DLLReadUShort");
        ReadULong = Bind<DLLReadULongProc>(m_Library, "DLLReadULong");
        ReadChar = Bind<DLLReadCharProc>(m_Library, "DLLReadChar");
        ReadShort = Bind<DLLReadShortProc>(m_Library, "DLLReadShort");
        ReadLong = Bind<DLLReadLongProc>(m_Library, "DLLReadLong");
        Read64Bit = Bind<DLLRead64BitProc>(m_Library, "DLLRead64Bit");
        Read64BitHuge = Bind<DLLRead64BitHugeProc>(m_Library, "DLLRead64BitHuge");
        ReadFloat = Bind<DLLReadFloatProc>(m_Library, "DLLReadFloat");
        ReadString = Bind<DLLReadStringProc>(m_Library, "DLLReadString");
        StartFW = Bind<DLLStartFWProc>(m_Library, "DLLStartFW");
        StartFWRead = Bind<DLLStartFWReadProc>(m_Library, "DLLStartFWRead");
    }

    bool Loaded() const { return m_Library && OpenComm && ReadString && StartFWRead; }

    bool WaitFor(std::initializer_list<int> states) const {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            const int state = GetStatus() & 0xFF;
            for (int wanted : states)
                if (state == wanted)
                    return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // Online, every type written and read back, firmware written and read back.
    void Run(const char* port, uint8_t code) {
        ASSERT_TRUE(OpenComm(port, code, 0, 0, 10, 1));
        ASSERT_TRUE(WaitFor({3}));
        const uint8_t types[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        const int16_t lengths[] = {1, 2, 4, 1, 2, 4, 8, 8, 4, 24};
        for (int i = 0; i < 10; ++i)
            AddPrmItem(static_cast<int16_t>(0x3000 + i), types[i], lengths[i], 0, 0);
        ASSERT_EQ(StartCycle(), 6);
        StopCycle();
        ASSERT_TRUE(WaitFor({3}));

        const uint8_t uchar = 200;
        const uint16_t ushort = 60000;
        const uint32_t ulong = 4000000000u;
        const int8_t schar = -100;
        const int16_t sshort = -30000;
        const int32_t slong = -2000000000;
        const int64_t large = -1234567890123;
        const int64_t huge = 0x7FEDCBA987654321;
        const float single = -3.75f;
        EXPECT_TRUE(WriteUChar(0x3000, &uchar, 1));
        EXPECT_TRUE(WriteUShort(0x3001, &ushort, 1));
        EXPECT_TRUE(WriteULong(0x3002, &ulong, 1));
        EXPECT_TRUE(WriteChar(0x3003, &schar, 1));
        EXPECT_TRUE(WriteShort(0x3004, &sshort, 1));
        EXPECT_TRUE(WriteLong(0x3005, &slong, 1));
        EXPECT_TRUE(Write64Bit(0x3006, &large, 1));
        EXPECT_TRUE(Write64BitHuge(0x3007, &huge, 1));
        EXPECT_TRUE(WriteFloat(0x3008, &single, 1));
        EXPECT_TRUE(WriteString(0x3009, "Conveyor 12", 1));
        UpdateDevice(1);
        ASSERT_TRUE(WaitFor({6, 0, 7}));
        ASSERT_EQ(GetStatus() & 0xFF, 6);
        EXPECT_EQ(UpdateDevice(0), 0);

        // A fresh read of everything from the device.
        UpdateList();
        ASSERT_TRUE(WaitFor({6, 0, 7}));
        uint8_t uc = 0;
        uint16_t us = 0;
        uint32_t ul = 0;
        int8_t sc = 0;
        int16_t ss = 0;
        int32_t sl = 0;
        int64_t l64 = 0;
        int64_t h64 = 0;
        float f = 0;
        char text[256] = {};
        EXPECT_EQ(ReadUChar(0x3000, &uc), uchar);
        EXPECT_EQ(ReadUShort(0x3001, &us), ushort);
        EXPECT_EQ(ReadULong(0x3002, &ul), ulong);
        EXPECT_EQ(ReadChar(0x3003, &sc), schar);
        EXPECT_EQ(ReadShort(0x3004, &ss), sshort);
        EXPECT_EQ(ReadLong(0x3005, &sl), slong);
        Read64Bit(0x3006, &l64);
        Read64BitHuge(0x3007, &h64);
        const int32_t floatBits = ReadFloat(0x3008, &f);
        EXPECT_EQ(l64, large);
        EXPECT_EQ(h64, huge);
        EXPECT_EQ(f, single);
        int32_t singleBits = 0;
        std::memcpy(&singleBits, &single, sizeof singleBits);
        EXPECT_EQ(floatBits, singleBits);
        EXPECT_STREQ(ReadString(0x3009, text), "Conveyor 12");

        std::vector<uint8_t> image(100);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<uint8_t>(255 - i);
        const uint8_t info[10] = {};
        StopCycle();
        ASSERT_TRUE(WaitFor({3}));
        ASSERT_EQ(StartFW(0x2000, 99, 0x1234, image.data(), info, 1), 9);
        ASSERT_TRUE(WaitFor({13, 0, 7}));
        ASSERT_EQ(GetStatus() & 0xFF, 13);
        std::vector<uint8_t> readBack(image.size());
        ASSERT_EQ(StartFWRead(0x2000, 99, readBack.data()), 14);
        ASSERT_TRUE(WaitFor({16, 0, 7}));
        ASSERT_EQ(GetStatus() & 0xFF, 16);
        EXPECT_EQ(readBack, image);
        CloseComm();
        EXPECT_EQ(GetStatus(), 0);
    }

    DLLOpenCommProc OpenComm = nullptr;
    DLLCloseCommProc CloseComm = nullptr;
    DLLGetStatusProc GetStatus = nullptr;
    DLLAddPrmItemProc AddPrmItem = nullptr;
    DLLStartCycleProc StartCycle = nullptr;
    DLLStopCycleProc StopCycle = nullptr;
    DLLUpdateListProc UpdateList = nullptr;
    DLLUpdateDeviceProc UpdateDevice = nullptr;
    DLLWriteUCharProc WriteUChar = nullptr;
    DLLWriteUShortProc WriteUShort = nullptr;
    DLLWriteULongProc WriteULong = nullptr;
    DLLWriteCharProc WriteChar = nullptr;
    DLLWriteShortProc WriteShort = nullptr;
    DLLWriteLongProc WriteLong = nullptr;
    DLLWrite64BitProc Write64Bit = nullptr;
    DLLWrite64BitHugeProc Write64BitHuge = nullptr;
    DLLWriteFloatProc WriteFloat = nullptr;
    DLLWriteStringProc WriteString = nullptr;
    DLLReadUCharProc ReadUChar = nullptr;
    DLLReadUShortProc ReadUShort = nullptr;
    DLLReadULongProc ReadULong = nullptr;
    DLLReadCharProc ReadChar = nullptr;
    DLLReadShortProc ReadShort = nullptr;
    DLLReadLongProc ReadLong = nullptr;
    DLLRead64BitProc Read64Bit = nullptr;
    DLLRead64BitHugeProc Read64BitHuge = nullptr;
    DLLReadFloatProc ReadFloat = nullptr;
    DLLReadStringProc ReadString = nullptr;
    DLLStartFWProc StartFW = nullptr;
    DLLStartFWReadProc StartFWRead = nullptr;

private:
    void* m_Library = nullptr;
};

qntlsim::SimTypeFile AllTypes() {
    return qntlsim::SimTypeFile::fromIni(qntlsim::IniText::parse(kAllTypesDevice));
}

} // namespace

TEST(ExportsProgram, GoesOnlineOverTcpWithEveryDataTypeAndFirmware) {
    ExportsProgram program;
    ASSERT_TRUE(program.Loaded());
    qntlsim::Simulator simulator(AllTypes());
    const auto port = simulator.startTcp(0);
    ASSERT_TRUE(port.has_value());
    program.Run(("127.0.0.1:" + std::to_string(*port)).c_str(), 10);
}

TEST(ExportsProgram, GoesOnlineOverAPseudoTerminalWithEveryDataTypeAndFirmware) {
    ExportsProgram program;
    ASSERT_TRUE(program.Loaded());
    qntlsim::Simulator simulator(AllTypes());
    const auto path = simulator.startPty();
    ASSERT_TRUE(path.has_value());
    program.Run(path->c_str(), 3);
}
