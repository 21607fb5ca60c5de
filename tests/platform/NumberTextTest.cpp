#include "platform/NumberText.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct IntCase {
    const char* Text;
    NumberError Error;
    int32_t Value;
};

TEST(NumberText, Int32FollowsTheClassLibraryRules) {
    const IntCase cases[] = {
        {"0", NumberError::None, 0},
        {"  -17", NumberError::None, -17},
        {"+5", NumberError::None, 5},
        {"2147483647", NumberError::None, 2147483647},
        {"-2147483648", NumberError::None, INT32_MIN},
        {"2147483648", NumberError::OutOfRange, 0},
        {"-2147483649", NumberError::OutOfRange, 0},
        {"0x1A", NumberError::None, 26},
        {"0X1a", NumberError::None, 26},
        {"$FFFFFFFF", NumberError::None, -1}, // hexadecimal may use every bit
        {"$100000000", NumberError::OutOfRange, 0},
        {"-$10", NumberError::None, -16},
        {"", NumberError::NotANumber, 0},
        {"-", NumberError::NotANumber, 0},
        {"0x", NumberError::NotANumber, 0},
        {"12a", NumberError::NotANumber, 0},
        {"12 ", NumberError::NotANumber, 0},
        {"1.5", NumberError::NotANumber, 0},
        {"$G", NumberError::NotANumber, 0},
    };
    for (const IntCase& c : cases) {
        const auto result = ParseInt32(QString::fromLatin1(c.Text));
        EXPECT_EQ(result.Error, c.Error) << c.Text;
        if (c.Error == NumberError::None) {
            EXPECT_EQ(result.Value, c.Value) << c.Text;
        }
    }
    EXPECT_EQ(StrToIntDef(u"nope", -3), -3);
}

TEST(NumberText, Int64AndReals) {
    EXPECT_EQ(ParseInt64(u"-9223372036854775808").Value, INT64_MIN);
    EXPECT_EQ(ParseInt64(u"9223372036854775808").Error, NumberError::OutOfRange);
    EXPECT_EQ(ParseInt64(u"$FFFFFFFFFFFFFFFF").Value, -1);
    EXPECT_EQ(ParseInt64(u"4294967295").Value, 4294967295LL);
    EXPECT_DOUBLE_EQ(ParseReal(u"3,25").Value, 3.25);
    EXPECT_DOUBLE_EQ(ParseReal(u" -1.5e3 ").Value, -1500.0);
    EXPECT_FALSE(ParseReal(u"1,2,3").ok());
    EXPECT_FALSE(ParseReal(u"").ok());
}

TEST(CodePage, RoundTripAndUnmappable) {
    QByteArray all;
    for (int byte = 1; byte < 256; ++byte)
        all.append(static_cast<char>(byte));
    EXPECT_EQ(EncodeCp1252(DecodeCp1252(all)), all);
    EXPECT_EQ(DecodeCp1252("\x80\x9F\xE4"), QString::fromUtf8("€Ÿä"));
    EXPECT_EQ(EncodeCp1252(QString::fromUtf8("a€✓")), QByteArray("a\x80?"));
}

TEST(Paths, JoinAndCaseBlindLookup) {
    EXPECT_EQ(JoinPath("/opt/q/", "Devices\\Enc.ZQ"), "/opt/q/Devices/Enc.ZQ");
    EXPECT_EQ(JoinPath("", "DLLs\\"), "DLLs/");
    EXPECT_EQ(JoinPath("/opt/q", ""), "/opt/q");

    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("Devices/BackUps"));
    QFile file(folder.filePath("Devices/Encoder.zq"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(FindPathNoCase(folder.path(), "DEVICES\\ENCODER.ZQ"),
              folder.path() + "/Devices/Encoder.zq");
    EXPECT_EQ(FindPathNoCase(folder.path(), "devices/backups/new.sec"),
              folder.path() + "/Devices/BackUps/new.sec");
    EXPECT_EQ(FindPathNoCase(folder.path(), "Other/File.txt"), folder.path() + "/Other/File.txt");
}

} // namespace
