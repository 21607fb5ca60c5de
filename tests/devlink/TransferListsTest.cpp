#include "devlink/LogFile.h"
#include "devlink/NockenList.h"
#include "devlink/PrmList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using QNTLDLLComm::TPrmItem;
using QNTLDLLComm::TPrmList;

namespace {

struct Value512 {
    uint8_t Bytes[512] = {};
    explicit Value512(const char* text = "") {
        std::strncpy(reinterpret_cast<char*>(Bytes), text, 511);
    }
};

} // namespace

TEST(PrmList, LookupsTakeTheFirstItemOfANumber) {
    TPrmList list;
    list.AddItem(0x0100, 3, 1, 2, 0);
    list.AddItem(0x0100, 7, 0, 4, 0);
    list.AddItem(0x0200, 2, 1, 1, 1);
    EXPECT_EQ(list.Count(), 3);

    Value512 first;
    first.Bytes[0] = 0x34;
    first.Bytes[1] = 0x12;
    first.Bytes[2] = 0x99; // beyond the registered length: not stored
    EXPECT_TRUE(list.SetValue(0x0100, first.Bytes, 1));

    Value512 read;
    std::memset(read.Bytes, 0xEE, sizeof read.Bytes);
    ASSERT_TRUE(list.GetValue(0x0100, read.Bytes));
    EXPECT_EQ(read.Bytes[0], 0x34);
    EXPECT_EQ(read.Bytes[1], 0x12);
    EXPECT_EQ(read.Bytes[2], 0x00);
    EXPECT_EQ(list.GetLength(0x0100), 2);

    TPrmItem item;
    ASSERT_TRUE(list.ItemAt(0, item));
    EXPECT_EQ(item.WritePending, 1);
    ASSERT_TRUE(list.ItemAt(1, item));
    EXPECT_EQ(item.Value[0], 0); // the second item of the number is untouched
    EXPECT_EQ(list.FindPosition(0x0200), 2);
}

TEST(PrmList, UnregisteredNumbersFindNothing) {
    TPrmList list;
    list.AddItem(0x0100, 3, 1, 2, 0);
    Value512 untouched;
    untouched.Bytes[0] = 0x77;
    EXPECT_FALSE(list.GetValue(0x0101, untouched.Bytes));
    EXPECT_EQ(untouched.Bytes[0], 0x77);
    EXPECT_EQ(list.GetLength(0x0101), 0);
    EXPECT_FALSE(list.SetValue(0x0101, untouched.Bytes, 1));
    EXPECT_EQ(list.FindPosition(0x0101), -1);
}

TEST(PrmList, TextParametersTakeTheLengthOfTheirText) {
    TPrmList list;
    list.AddItem(0x0300, QNTLDLLComm::kStringTypeCode, 0, 16, 0);
    list.AddItem(0x0301, 10, 0, 4, 0); // FLOAT keeps its four bytes
    ASSERT_TRUE(list.SetValue(0x0300, Value512("AB").Bytes, 1));
    EXPECT_EQ(list.GetLength(0x0300), 3);
    Value512 read;
    std::memset(read.Bytes, 0xEE, sizeof read.Bytes);
    list.GetValue(0x0300, read.Bytes);
    EXPECT_EQ(read.Bytes[0], 'A');
    EXPECT_EQ(read.Bytes[1], 'B');
    EXPECT_EQ(read.Bytes[2], 0);

    Value512 floatValue;
    floatValue.Bytes[0] = 0;
    floatValue.Bytes[3] = 0x3F; // 0.5f: a zero first byte must not shorten the value
    floatValue.Bytes[2] = 0x00;
    ASSERT_TRUE(list.SetValue(0x0301, floatValue.Bytes, 1));
    EXPECT_EQ(list.GetLength(0x0301), 4);
}

TEST(PrmList, ARegisteredLengthBeyondTheValueAreaIsSafe) {
    TPrmList list;
    list.AddItem(0x0400, 3, 0, 2000, 0);
    Value512 source("x");
    EXPECT_TRUE(list.SetValue(0x0400, source.Bytes, 1));
    EXPECT_EQ(list.GetLength(0x0400), 2000);
}

TEST(PrmList, AClearedListFindsNothingUntilANewListIsCreated) {
    // The counters are library-wide; other tests drop lists without clearing them first.
    TPrmList settle;
    while (TPrmList::ListsCleared() < TPrmList::ListsCreated())
        settle.ClearItems();
    const int created = TPrmList::ListsCreated();
    const int cleared = TPrmList::ListsCleared();
    auto list = std::make_unique<TPrmList>();
    EXPECT_EQ(TPrmList::ListsCreated(), created + 1);
    list->AddItem(0x0100, 3, 1, 2, 0);
    list->ClearItems();
    EXPECT_EQ(TPrmList::ListsCleared(), cleared + 1);
    EXPECT_EQ(list->Count(), 0);
    list->AddItem(0x0100, 3, 1, 2, 0); // appended after the clear, but the list counts as gone
    Value512 read;
    EXPECT_FALSE(list->GetValue(0x0100, read.Bytes));
    EXPECT_EQ(list->GetLength(0x0100), 0);

    TPrmList next;
    EXPECT_TRUE(list->GetValue(0x0100, read.Bytes));
}

TEST(PrmList, ThreadsShareTheListSafely) {
    TPrmList list;
    for (int16_t number = 1; number <= 50; ++number)
        list.AddItem(number, 4, 1, 4, 0);
    // The communication thread stores whole values while the caller reads them: a reader must
    // never see a value mixed from two stores.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        uint8_t data[512];
        for (int round = 0; round < 2000; ++round) {
            std::memset(data, round & 0xFF, sizeof data);
            for (int position = 0; position < 50; ++position)
                list.StoreDeviceValue(position, data, false);
        }
        stop = true;
    });
    int torn = 0;
    uint8_t read[512];
    while (!stop) {
        for (int16_t number = 1; number <= 50; ++number) {
            list.GetValue(number, read);
            for (int i = 1; i < 512; ++i)
                torn += read[i] != read[0];
        }
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST(NockenList, MatchesNumberAndIndex) {
    TNockenList cams;
    cams.AddItem(0x6001, 0x0101, 0);
    cams.AddItem(0x6002, 0x0101, 0);
    cams.AddItem(0x6001, 0x0201, 0);
    const int32_t position = -1234;
    EXPECT_TRUE(cams.SetValue(0x6002, reinterpret_cast<const uint8_t*>(&position), 0x0101, 1));
    EXPECT_FALSE(cams.SetValue(0x6002, reinterpret_cast<const uint8_t*>(&position), 0x0201, 1));

    int32_t read = 0;
    EXPECT_TRUE(cams.GetValue(0x6002, reinterpret_cast<uint8_t*>(&read), 0x0101));
    EXPECT_EQ(read, -1234);
    EXPECT_TRUE(cams.GetValue(0x6001, reinterpret_cast<uint8_t*>(&read), 0x0101));
    EXPECT_EQ(read, 0);
    TNockenItem item;
    ASSERT_TRUE(cams.ItemAt(1, item));
    EXPECT_EQ(item.WritePending, 1);

    cams.ClearItems();
    EXPECT_EQ(cams.Count(), 0);
    EXPECT_FALSE(cams.GetValue(0x6002, reinterpret_cast<uint8_t*>(&read), 0x0101));
}

namespace {

// A clock the test moves by hand.
struct ManualClock {
    std::chrono::steady_clock::time_point Now{};
    TLogFile::Clock Function() {
        return [this] { return Now; };
    }
};

class LogFileTest : public ::testing::Test {
protected:
    void TearDown() override { TLogFile::SetLoggingOn(false); }
};

} // namespace

TEST_F(LogFileTest, LinesCarryTheElapsedTime) {
    TLogFile::SetLoggingOn(true);
    ManualClock clock;
    TLogFile log(clock.Function());
    ASSERT_EQ(log.LineCount(), 4);
    EXPECT_EQ(log.GetLine(0), " LogFile Quantrel.log");
    EXPECT_EQ(log.GetLine(1).rfind(" Start  : ", 0), 0u);
    EXPECT_NE(log.GetLine(1).find("  ", 10), std::string::npos);
    EXPECT_EQ(log.GetLine(2), std::string(100, '-'));
    EXPECT_EQ(log.GetLine(3), std::string(100, '-'));

    clock.Now += std::chrono::milliseconds(1250);
    const uint8_t request[] = {0xFF, 0x01, 0x40, 0x02, 0x12, 0x34, 0x50};
    log.StartLine();
    log.AddText(false, false, " PC-Cmd : ");
    log.AddHex(request, 7);
    log.AddText(false, true, " OK ");
    EXPECT_EQ(log.GetLine(4), "00:00:01.250  =  PC-Cmd : FF014002123450 OK ");

    clock.Now += std::chrono::hours(2) + std::chrono::minutes(3) + std::chrono::seconds(4) +
                 std::chrono::milliseconds(5);
    log.StartLine();
    log.AddText(false, true, " Device : ");
    EXPECT_EQ(log.GetLine(5), "02:03:05.255  =  Device : ");
    EXPECT_EQ(log.GetLine(6), "");
    EXPECT_EQ(log.GetLine(-1), "");
}

TEST_F(LogFileTest, ReplaceAndCommit) {
    TLogFile::SetLoggingOn(true);
    TLogFile log;
    const int header = log.LineCount();
    log.StartLine();
    log.AddText(false, false, "never stored");
    log.AddText(true, true, " Found Device-ID = QX100");
    log.StartLine();
    log.AddText(false, false, "x");
    log.CommitLine();
    ASSERT_EQ(log.LineCount(), header + 2);
    EXPECT_EQ(log.GetLine(header), " Found Device-ID = QX100");
    EXPECT_EQ(log.GetLine(header + 1).substr(16), "x");
}

TEST_F(LogFileTest, NothingIsStoredWhileLoggingIsOff) {
    TLogFile log;
    log.StartLine();
    log.AddText(false, true, " PC-Cmd : ");
    log.CommitLine();
    EXPECT_EQ(log.GetLine(0), "");

    // Switched on later: no header, lines from then on.
    TLogFile::SetLoggingOn(true);
    log.StartLine();
    log.AddText(false, true, " Device : ");
    ASSERT_EQ(log.LineCount(), 1);
    EXPECT_NE(log.GetLine(0).find(" Device : "), std::string::npos);
}

TEST_F(LogFileTest, HexHasNoSeparatorsAndLinesAreBounded) {
    TLogFile::SetLoggingOn(true);
    TLogFile log;
    const int header = log.LineCount();
    uint8_t probe[13] = {0xFF, 0x01, 0x80, 0x08, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0x0C};
    log.AddText(true, false, "");
    log.AddHex(probe, 13);
    log.CommitLine();
    EXPECT_EQ(log.GetLine(header), "FF018008" + std::string(14, '0') + "AB0C");

    const std::string longText(3000, 'x');
    log.AddText(true, true, longText);
    EXPECT_EQ(log.GetLine(header + 1).size(), TLogFile::kMaxLineLength);
}

TEST_F(LogFileTest, ReadersAndTheWriterDoNotCollide) {
    TLogFile::SetLoggingOn(true);
    TLogFile log;
    std::thread writer([&] {
        for (int i = 0; i < 5000; ++i) {
            log.StartLine();
            log.AddText(false, true, " PC-Cmd : ");
        }
    });
    size_t seen = 0;
    while (log.LineCount() < 5004)
        for (int i = 0; !log.GetLine(i).empty(); ++i)
            seen += 1;
    writer.join();
    EXPECT_GT(seen, 0u);
    EXPECT_EQ(log.LineCount(), 5004);
}
