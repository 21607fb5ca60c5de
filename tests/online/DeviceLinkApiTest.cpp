// The binding of the device-link library: loading, binding by name, the failures and what a failed
// load leaves behind, against the fake libraries.
#include "app/online/DeviceLinkApi.h"
#include "tests/fakelink/FakeLinkControl.h"
#include "tests/fakelink/FakeProgramDir.h"

#include <QString>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Holds a library loaded by the test itself, so that it stays readable after the binding freed it.
struct ExtraReference {
    explicit ExtraReference(const QString& path)
        : Handle(dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL)) {}
    ~ExtraReference() {
        if (Handle)
            dlclose(Handle);
    }
    void* Handle;
};

class DeviceLinkApiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.IsValid()); }
    TBindResult Load(const QString& name) { return Api.Load(Dir.LibraryPath(name), name); }

    TFakeProgramDir Dir;
    TDeviceLinkApi Api;
};

} // namespace

TEST_F(DeviceLinkApiTest, EveryBoundExportReachesItsNamesakeWithItsArguments) {
    const TBindResult result = Load("QNTLFAKE");
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.ErrorCode, 0u);
    EXPECT_TRUE(Api.IsBound());
    EXPECT_EQ(Api.LibraryPath(), Dir.LibraryPath("QNTLFAKE"));
    TFakeLinkControl fake;
    ASSERT_TRUE(fake.Bind(Api.LibraryHandle()));
    fake.Reset();

    uint8_t u8 = 200;
    uint16_t u16 = 60000;
    uint32_t u32 = 4000000000u;
    int8_t i8 = -5;
    int16_t i16 = -30000;
    int32_t i32 = -2000000000;
    int64_t i64 = -9000000000000;
    int64_t huge = 9000000000000;
    float real = 1.5f;
    char text[256] = {};
    uint8_t image[100] = {};
    uint8_t info[10] = {};
    uint8_t block[64] = {};
    const uint8_t zqic[8] = {'Z', 'Q', '1', '2', '3', '4', '5', '6'};
    int32_t cam = -100;

    // In the order the exports are bound.
    Api.DLLGetName();
    Api.DLLGetVersion();
    Api.DLLOpenComm("127.0.0.1:40001", 10, 1000, 2000, 10, 3);
    Api.DLLCloseComm();
    Api.DLLGetStatus();
    Api.DLLGetFWStatus();
    Api.DLLGetBaudrate();
    Api.DLLGetDeviceID();
    Api.DLLReadZQIC();
    Api.DLLReadBuildNumber();
    Api.DLLGetDeviceVersion();
    Api.DLLGetDeviceDate();
    Api.DLLGetDeviceArticleNo();
    Api.DLLGetDeviceSerialNo();
    Api.DLLReadUChar(4097, &u8);
    Api.DLLReadUShort(4098, &u16);
    Api.DLLReadULong(4099, &u32);
    Api.DLLReadChar(4100, &i8);
    Api.DLLReadShort(4101, &i16);
    Api.DLLReadLong(4102, &i32);
    Api.DLLRead64Bit(4103, &i64);
    Api.DLLRead64BitHuge(4104, &huge);
    Api.DLLReadFloat(4105, &real);
    Api.DLLReadString(4106, text);
    u8 = 200, u16 = 60000, u32 = 4000000000u, i8 = -5, i16 = -30000, i32 = -2000000000;
    i64 = -9000000000000, huge = 9000000000000, real = 1.5f;
    Api.DLLWriteUChar(4097, &u8, 1);
    Api.DLLWriteUShort(4098, &u16, 0);
    Api.DLLWriteULong(4099, &u32, 1);
    Api.DLLWriteChar(4100, &i8, 1);
    Api.DLLWriteShort(4101, &i16, 1);
    Api.DLLWriteLong(4102, &i32, 1);
    Api.DLLWrite64Bit(4103, &i64, 1);
    Api.DLLWrite64BitHuge(4104, &huge, 1);
    Api.DLLWriteFloat(4105, &real, 1);
    Api.DLLWriteString(4106, "abc", 1);
    Api.DLLStartFW(0x8000, 99, 0x1234, image, info, 1);
    Api.DLLDeviceBlockRead(block);
    Api.DLLStartFWRead(0, 63, block);
    Api.DLLWriteSerialNo(54321);
    Api.DLLWriteArticleNo(777);
    Api.DLLWriteZQICNo(zqic);
    Api.DLLDeviceResetActivate();
    Api.DLLAddPrmItem(4097, 3, 4, 1, 0);
    Api.DLLClearPrmList();
    Api.DLLStartCycle();
    Api.DLLUpdateList();
    Api.DLLUpdateDevice(1);
    Api.DLLStopCycle();
    Api.DLLClearNockenList();
    Api.DLLAddNockenItem(0x6001, 0x0102, 1);
    Api.DLLWriteNocken(0x6001, &cam, 1, 0x0102);
    Api.DLLReadNocken(0x6002, &cam, 0x0102);
    Api.DLLGetTelegrams(1);
    Api.DLLReadLogFileLine(0);
    Api.DLLSetOnlyOneCycleParameter(4097, 1);
    Api.DLLSetLogFileState(1);
    Api.DLLFindTheHID(0xA361, 0x0403);
    Api.DLLReadHIDDeviceInfo();
    Api.DLLSetZQICEnableState(1);
    Api.DLLSetBuildNumberEnableState(0);
    Api.DLLGetHashDevice();

    const std::vector<std::string> expected = {
        "DLLGetName()",
        "DLLGetVersion()",
        "DLLOpenComm(127.0.0.1:40001,10,1000,2000,10,3)",
        "DLLCloseComm()",
        "DLLGetStatus()",
        "DLLGetFWStatus()",
        "DLLGetBaudrate()",
        "DLLGetDeviceID()",
        "DLLReadZQIC()",
        "DLLReadBuildNumber()",
        "DLLGetDeviceVersion()",
        "DLLGetDeviceDate()",
        "DLLGetDeviceArticleNo()",
        "DLLGetDeviceSerialNo()",
        "DLLReadUChar(4097)",
        "DLLReadUShort(4098)",
        "DLLReadULong(4099)",
        "DLLReadChar(4100)",
        "DLLReadShort(4101)",
        "DLLReadLong(4102)",
        "DLLRead64Bit(4103)",
        "DLLRead64BitHuge(4104)",
        "DLLReadFloat(4105)",
        "DLLReadString(4106)",
        "DLLWriteUChar(4097,200,1)",
        "DLLWriteUShort(4098,60000,0)",
        "DLLWriteULong(4099,4000000000,1)",
        "DLLWriteChar(4100,-5,1)",
        "DLLWriteShort(4101,-30000,1)",
        "DLLWriteLong(4102,-2000000000,1)",
        "DLLWrite64Bit(4103,-9000000000000,1)",
        "DLLWrite64BitHuge(4104,9000000000000,1)",
        "DLLWriteFloat(4105,1.500000,1)",
        "DLLWriteString(4106,abc,1)",
        "DLLStartFW(32768,99,4660,1)",
        "DLLDeviceBlockRead()",
        "DLLStartFWRead(0,63)",
        "DLLWriteSerialNo(54321)",
        "DLLWriteArticleNo(777)",
        "DLLWriteZQICNo(ZQ123456)",
        "DLLDeviceResetActivate()",
        "DLLAddPrmItem(4097,3,4,1,0)",
        "DLLClearPrmList()",
        "DLLStartCycle()",
        "DLLUpdateList()",
        "DLLUpdateDevice(1)",
        "DLLStopCycle()",
        "DLLClearNockenList()",
        "DLLAddNockenItem(24577,258,1)",
        "DLLWriteNocken(24577,-100,1,258)",
        "DLLReadNocken(24578,258)",
        "DLLGetTelegrams(1)",
        "DLLReadLogFileLine(0)",
        "DLLSetOnlyOneCycleParameter(4097,1)",
        "DLLSetLogFileState(1)",
        "DLLFindTheHID(41825,1027)",
        "DLLReadHIDDeviceInfo()",
        "DLLSetZQICEnableState(1)",
        "DLLSetBuildNumberEnableState(0)",
        "DLLGetHashDevice()",
    };
    ASSERT_EQ(expected.size(), static_cast<size_t>(kBoundExportCount));
    EXPECT_EQ(FakeCallLines(fake.Calls()), expected);
}

TEST_F(DeviceLinkApiTest, ResultsOfTheLibraryArriveThroughThePointers) {
    ASSERT_TRUE(Load("QNTLFAKE").Ok());
    TFakeLinkControl fake;
    ASSERT_TRUE(fake.Bind(Api.LibraryHandle()));
    fake.Reset();
    fake.SetIdentification("DLLGetDeviceID", "ENC-58");
    fake.SetResult("DLLUpdateDevice", 1000);
    fake.SetStatus(6 + 256 * 300);
    const int32_t position = -123456;
    fake.SetValue(0x2001, &position, sizeof position);

    EXPECT_STREQ(Api.DLLGetName(), "QNTLFAKE.DLL");
    EXPECT_STREQ(Api.DLLGetDeviceID(), "ENC-58");
    EXPECT_EQ(Api.DLLGetStatus(), 6 + 256 * 300);
    EXPECT_EQ(Api.DLLUpdateDevice(0), 1000);
    Api.DLLAddPrmItem(0x2001, 6, 4, 1, 0);
    int32_t read = 0;
    EXPECT_EQ(Api.DLLReadLong(0x2001, &read), position);
    EXPECT_EQ(read, position);
}

// Each failure, with no library bound before and with one bound before: nothing of the failed
// file is used, and a library bound before stays bound and keeps its state.
TEST_F(DeviceLinkApiTest, AFailedLoadLeavesTheBindingAsItWas) {
    struct Case {
        const char* Name;
        TBindResult::Outcome Outcome;
        uint32_t ErrorCode;
        const char* MissingName;
    };
    const Case cases[] = {
        {"QNTLMISSING", TBindResult::NoFile, 126, ""},
        {"QNTLJUNK", TBindResult::NotLoadable, 193, ""},
        // The older build's exports: the first one missing in bind order is the 10th.
        {"QNTLFAKE30x", TBindResult::MissingExport, 0, "DLLReadBuildNumber"},
        // "QNTL" is looked for case-sensitively.
        {"qntlfake", TBindResult::NameRule, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Api.Unload();
        TBindResult result = Load(c.Name);
        EXPECT_EQ(result.Result, c.Outcome);
        EXPECT_EQ(result.ErrorCode, c.ErrorCode);
        EXPECT_EQ(result.MissingName, QString::fromLatin1(c.MissingName));
        EXPECT_EQ(result.LoaderError.isEmpty(), c.ErrorCode == 0);
        EXPECT_FALSE(Api.IsBound());
        EXPECT_EQ(Api.DLLGetName, nullptr);
        EXPECT_EQ(Api.DLLGetStatus, nullptr);

        ASSERT_TRUE(Load("QNTLFAKE").Ok());
        void* const bound = Api.LibraryHandle();
        TFakeLinkControl fake;
        ASSERT_TRUE(fake.Bind(bound));
        fake.Reset();
        fake.SetStatus(77);
        result = Load(c.Name);
        EXPECT_EQ(result.Result, c.Outcome);
        EXPECT_EQ(Api.LibraryHandle(), bound);
        EXPECT_EQ(Api.LibraryPath(), Dir.LibraryPath("QNTLFAKE"));
        ASSERT_NE(Api.DLLGetStatus, nullptr);
        EXPECT_EQ(Api.DLLGetStatus(), 77);
        EXPECT_EQ(std::string(fake.Calls()), "DLLGetStatus()\n"); // no link closed
    }
}

TEST_F(DeviceLinkApiTest, ANewLibraryIsBoundBeforeThePreviousOneIsClosedAndFreed) {
    ASSERT_TRUE(Dir.CopyFake("QNTLFAKE2"));
    ASSERT_TRUE(Load("QNTLFAKE").Ok());
    ExtraReference previous(Dir.LibraryPath("QNTLFAKE"));
    TFakeLinkControl previousFake;
    ASSERT_TRUE(previousFake.Bind(previous.Handle));
    previousFake.Reset();
    previousFake.SetStatus(77);

    ASSERT_TRUE(Load("QNTLFAKE2").Ok());
    EXPECT_EQ(Api.LibraryPath(), Dir.LibraryPath("QNTLFAKE2"));
    EXPECT_EQ(Api.DLLGetStatus(), 0); // the new library's own state
    EXPECT_EQ(std::string(previousFake.Calls()), "DLLCloseComm()\n");

    // Loading the file that is bound already keeps it loaded.
    ASSERT_TRUE(Load("QNTLFAKE2").Ok());
    EXPECT_STREQ(Api.DLLGetName(), "QNTLFAKE.DLL");

    TFakeLinkControl fake;
    ASSERT_TRUE(fake.Bind(Api.LibraryHandle()));
    ExtraReference current(Dir.LibraryPath("QNTLFAKE2"));
    fake.ClearCalls();
    Api.Unload();
    EXPECT_FALSE(Api.IsBound());
    EXPECT_EQ(Api.LibraryHandle(), nullptr);
    EXPECT_EQ(Api.DLLCloseComm, nullptr);
    EXPECT_EQ(Api.DLLGetHashDevice, nullptr);
    EXPECT_EQ(std::string(fake.Calls()), "DLLCloseComm()\n");
}

// The fakes stand for the two builds: the full one has every export of the newer build, the
// older one exactly those with ordinals 1 to 56.
TEST_F(DeviceLinkApiTest, TheFakesExportWhatEachBuildExports) {
    for (const char* name : {"QNTLFAKE", "QNTLFAKE30x"}) {
        SCOPED_TRACE(name);
        const bool older = std::strcmp(name, "QNTLFAKE30x") == 0;
        ExtraReference library(Dir.LibraryPath(QString::fromLatin1(name)));
        ASSERT_NE(library.Handle, nullptr);
        int present = 0;
        for (const QntlExportInfo& entry : kQntlExports) {
            const bool found = dlsym(library.Handle, entry.Name) != nullptr;
            EXPECT_EQ(found, !older || entry.InOlderBuild) << entry.Name;
            present += found ? 1 : 0;
        }
        EXPECT_EQ(present, older ? kQntlOlderExportCount : kQntlExportCount);
    }
}
