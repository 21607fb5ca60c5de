#include "tests/devsim/SimTypeFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>

using namespace qntlsim;

namespace {

SimTypeFile fixture() {
    std::string error;
    auto file = SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ", &error);
    EXPECT_TRUE(file) << error;
    return file ? *file : SimTypeFile{};
}

std::int64_t integerOf(const SimParameterInfo& info) {
    std::int64_t value = 0;
    std::memcpy(&value, info.defaultValue.data(), 8);
    return value;
}

} // namespace

TEST(SimTypeFile, ReadsTheFixtureDevice) {
    const SimTypeFile file = fixture();
    EXPECT_EQ(file.deviceName, "SimEncoder 100");
    EXPECT_TRUE(file.readZqic);
    EXPECT_TRUE(file.readBuildNumber);
    EXPECT_TRUE(file.readDiagMemory);
    EXPECT_EQ(file.camsPerTrack, 4);
    EXPECT_EQ(file.tracks, 2);
    // The computed parameter 0x2006 lives on the PC only.
    EXPECT_EQ(file.parameters.size(), 16u);
    EXPECT_EQ(file.find(0x2006), nullptr);
}

TEST(SimTypeFile, TakesAccessTypeAndLengthFromEachParameter) {
    const SimTypeFile file = fixture();
    struct Case {
        std::uint16_t number;
        SimDataType type;
        int length;
        bool readable, writable, cyclic;
    };
    const Case cases[] = {
        {0x1000, SimDataType::Long, 4, true, false, true},
        {0x1001, SimDataType::Short, 2, true, false, true},
        {0x1002, SimDataType::Char, 1, true, false, true},
        {0x1003, SimDataType::Word, 2, true, false, true}, // "cr,200 ; status bits"
        {0x1004, SimDataType::Large, 8, true, false, false},
        {0x2000, SimDataType::Dword, 4, true, true, false},
        {0x2001, SimDataType::Byte, 1, true, true, false},
        {0x2002, SimDataType::Long, 4, false, true, false},
        {0x2003, SimDataType::Float, 8, true, true, false},
        {0x2004, SimDataType::String, 32, true, true, false},
        {0x2005, SimDataType::Word, 2, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const SimParameterInfo* info = file.find(c.number);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->type, c.type);
        EXPECT_EQ(info->length, c.length);
        EXPECT_EQ(info->readable, c.readable);
        EXPECT_EQ(info->writable, c.writable);
        EXPECT_EQ(info->cyclic, c.cyclic);
    }
}

TEST(SimTypeFile, ConvertsDefaultsByType) {
    const SimTypeFile file = fixture();
    EXPECT_EQ(integerOf(*file.find(0x1002)), 23);
    EXPECT_EQ(integerOf(*file.find(0x1003)), 1);
    EXPECT_EQ(integerOf(*file.find(0x1004)), 123456789012LL);
    EXPECT_EQ(integerOf(*file.find(0x2000)), 4096);

    float gain = 0;
    std::memcpy(&gain, file.find(0x2003)->defaultValue.data(), 4);
    EXPECT_FLOAT_EQ(gain, 1.5f); // written "1,5"

    // A STRING default is taken raw: the ";" stays, and the text keeps its code-page bytes.
    const auto& name = file.find(0x2004)->defaultValue;
    EXPECT_EQ(std::string(name.begin(), name.end()), std::string("Encoder \xDC;1") + '\0');
}

TEST(SimTypeFile, IniRulesOfTheWindowsReader) {
    const IniText ini = IniText::parse("[Encoder]\nname=first\nNAME=second\n[encoder]\nName=third\n"
                                       "[Group7]\r\nParameter=3\r\n[7.0]\r\nPrmNo=$10 ; hex\r\n"
                                       "AccessType=cx\r\nType=byte\r\n[7.2]\r\nPrmNo=0x12\r\n");
    EXPECT_EQ(ini.value("ENCODER", "Name", ""), "first");
    const SimTypeFile file = SimTypeFile::fromIni(ini);
    EXPECT_EQ(file.deviceName, "first");
    // 7.1 is missing: the group ends there, so 7.2 is not read.
    ASSERT_EQ(file.parameters.size(), 1u);
    EXPECT_EQ(file.parameters[0].number, 0x10);
    EXPECT_EQ(file.parameters[0].type, SimDataType::Byte);
    EXPECT_TRUE(file.parameters[0].writable);
    EXPECT_TRUE(file.parameters[0].cyclic);
}

TEST(SimTypeFile, LenientIntegersAndCommentCut) {
    EXPECT_EQ(lenientInteger(" -12"), -12);
    EXPECT_EQ(lenientInteger("0x1F"), 31);
    EXPECT_EQ(lenientInteger("$ff"), 255);
    EXPECT_EQ(lenientInteger("x10"), 16);
    EXPECT_FALSE(lenientInteger("12a"));
    EXPECT_FALSE(lenientInteger(""));
    EXPECT_EQ(cutIniComment(" cr,50  ; fast\t"), " cr,50");
}

TEST(SimTypeFile, UnknownTypeIsALongAndAMissingFileIsRefused) {
    const SimTypeFile file = SimTypeFile::fromIni(
        IniText::parse("[Group1]\nParameter=1\n[1.0]\nPrmNo=5\nAccessType=rw\nType=QUAD\n"));
    ASSERT_EQ(file.parameters.size(), 1u);
    EXPECT_EQ(file.parameters[0].type, SimDataType::Long);
    EXPECT_EQ(file.deviceName, "Invalid device");
    std::string error;
    EXPECT_FALSE(SimTypeFile::load("/nonexistent/None.ZQ", &error));
    EXPECT_FALSE(error.empty());
}

// The simulator must stand in for every device the tests describe, not only its own fixture.
TEST(SimTypeFile, EveryFixtureDeviceCanBeSimulated) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QNTL_FIXTURE_DIR "/devices")) {
        std::string extension = entry.path().extension().string();
        for (char& c : extension) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (!entry.is_regular_file() || extension != ".ZQ") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        ++files;
        auto file = SimTypeFile::load(entry.path().string());
        ASSERT_TRUE(file);
        EXPECT_NE(file->deviceName, "Invalid device");
        EXPECT_FALSE(file->parameters.empty());
        for (const SimParameterInfo& parameter : file->parameters) {
            const int length = wireLength(parameter.type);
            EXPECT_TRUE(length == -1 || (length >= 1 && length <= 8));
            EXPECT_GE(parameter.defaultValue.size(), 1u);
        }
    }
    EXPECT_GE(files, 1);
}
