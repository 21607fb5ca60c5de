#include "devlink/LogFile.h"
#include "devlink/NockenList.h"
#include "devlink/PrmList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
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
    ASSERT_TRUE(list.SetValue(0x0300, Value512("AB").Bytes, 1));
    EXPECT_EQ(list.GetLength(0x0300), 3);
    Value512 read;
    std::memset(read.Bytes, 0xEE, sizeof read.Bytes);
    list.GetValue(0x0300, read.Bytes);
    EXPECT_EQ(read.Bytes[0], 'A');
    EXPECT_EQ(read.Bytes[1], 'B');
    EXPECT_EQ(read.Bytes[2], 0);

    // A shorter text before does not shorten a longer one after it.
    ASSERT_TRUE(list.SetValue(0x0300, Value512("ABCDEFGHIJ").Bytes, 1));
    EXPECT_EQ(list.GetLength(0x0300), 11);
}

TEST(PrmList, ATextLongerThanItsRoomIsCutBeforeItsZero) {
    // What a write sends (Length bytes of the value) always ends with the text's zero.
    struct Case {
        uint16_t Registered;
        size_t TextLength;
        size_t Kept; // characters sent before the zero
    };
    const Case cases[] = {
        {8, 7, 7},     {8, 8, 7},       {8, 16, 7}, {32, 40, 31},
        {1, 5, 0},     {250, 600, 249}, // more than the value area: cut to the registered length
        {0, 12, 12},                    // registered without a length: the text's own
        {0, 600, 249},                  // ... never more than a frame carries
    };
    for (const Case& c : cases) {
        TPrmList list;
        ASSERT_TRUE(list.AddItem(0x0300, QNTLDLLComm::kStringTypeCode, 0, c.Registered, 0));
        const std::string text(c.TextLength, 'x');
        Value512 source;
        std::memcpy(source.Bytes, text.data(), std::min(text.size(), sizeof source.Bytes));
        ASSERT_TRUE(list.SetValue(0x0300, source.Bytes, 1));
        TPrmItem item;
        ASSERT_TRUE(list.ItemAt(0, item));
        EXPECT_EQ(item.Length, c.Kept + 1) << c.Registered << " " << c.TextLength;
        EXPECT_EQ(item.Value[item.Length - 1], 0) << c.Registered << " " << c.TextLength;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.Value)), std::string(c.Kept, 'x'))
            << c.Registered << " " << c.TextLength;
    }
}

TEST(PrmList, AFloatIsAlwaysItsFourBytes) {
    TPrmList list;
    list.AddItem(0x0301, QNTLDLLComm::kFloatTypeCode, 0, 4, 0);
    list.AddItem(0x0302, QNTLDLLComm::kFloatTypeCode, 0, 0, 0); // registered without a length
    Value512 half;
    half.Bytes[3] = 0x3F; // 0.5f: its zero first byte must not shorten the value
    for (int16_t number : {0x0301, 0x0302}) {
        ASSERT_TRUE(list.SetValue(number, half.Bytes, 1));
        EXPECT_EQ(list.GetLength(number), 4) << number;
        Value512 read;
        list.GetValue(number, read.Bytes);
        EXPECT_EQ(read.Bytes[3], 0x3F) << number;
    }
}

TEST(PrmList, RegisteredLengthsBeyondAFramesValueAreRefused) {
    TPrmList list;
    struct Case {
        uint16_t Length;
        bool Accepted;
    };
    const Case cases[] = {{0, true},     {1, true},      {250, true}, {251, false},
                          {2000, false}, {0xFFFF, false}}; // a negative length from the interface
    int16_t number = 0x0400;
    for (const Case& c : cases) {
        EXPECT_EQ(list.AddItem(number, 3, 0, c.Length, 0), c.Accepted) << c.Length;
        EXPECT_EQ(list.FindPosition(number) >= 0, c.Accepted) << c.Length;
        ++number;
    }
    Value512 source("x");
    EXPECT_TRUE(list.SetValue(0x0402, source.Bytes, 1));
    EXPECT_EQ(list.GetLength(0x0402), 250);
}

TEST(PrmList, AClearedListFindsNothingUntilANewListIsCreated) {
    // Every list of the tests before has been discarded, and a discarded list counts as cleared.
    ASSERT_EQ(TPrmList::ListsCreated(), TPrmList::ListsCleared());
    const int created = TPrmList::ListsCreated();
    const int cleared = TPrmList::ListsCleared();
    auto list = std::make_unique<TPrmList>();
    EXPECT_EQ(TPrmList::ListsCreated(), created + 1);
    list->AddItem(0x0100, 3, 1, 2, 0);
    list->ClearItems();
    list->ClearItems(); // a second clear of the same list is not counted again
    EXPECT_EQ(TPrmList::ListsCleared(), cleared + 1);
    EXPECT_EQ(list->Count(), 0);
    list->AddItem(0x0100, 3, 1, 2, 0); // appended after the clear, but the list counts as gone
    Value512 read;
    EXPECT_FALSE(list->GetValue(0x0100, read.Bytes));
    EXPECT_EQ(list->GetLength(0x0100), 0);

    TPrmList next;
    EXPECT_TRUE(list->GetValue(0x0100, read.Bytes));
    next.AddItem(0x0200, 3, 1, 2, 0);
    list.reset(); // the older list going away does not hide the newer one
    EXPECT_TRUE(next.GetValue(0x0200, read.Bytes));
}

TEST(TransferLists, ClearingWhileTheThreadWalksTheListsIsSafe) {
    TPrmList list;
    TNockenList cams;
    std::atomic<bool> stop{false};
    // The communication thread walks both lists by position and stores what it read.
    std::thread walker([&] {
        uint8_t data[512] = {1, 2, 3, 4};
        while (!stop) {
            for (int position = 0; position < 40; ++position) {
                TPrmItem item;
                if (list.ItemAt(position, item))
                    list.StoreDeviceValue(position, data, true);
                TNockenItem cam;
                if (cams.ItemAt(position, cam))
                    cams.StoreDeviceValue(position, data);
            }
        }
    });
    // The caller registers, clears and looks up at the same time.
    for (int round = 0; round < 300; ++round) {
        for (int16_t number = 1; number <= 40; ++number) {
            list.AddItem(number, 4, 1, 4, 0);
            cams.AddItem(0x6001, number, 0);
        }
        Value512 read;
        list.GetValue(7, read.Bytes);
        int32_t position = 0;
        cams.GetValue(0x6001, reinterpret_cast<uint8_t*>(&position), 7);
        list.ClearItems();
        cams.ClearItems();
    }
    stop = true;
    walker.join();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(cams.Count(), 0);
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
    // Reads while the writer writes, and once more after the last line is counted, so the reader
    // has lines to see even when the writer is done before the first pass.
    size_t seen = 0;
    for (bool done = false; !done;) {
        done = log.LineCount() >= 5004;
        for (int i = 0; !log.GetLine(i).empty(); ++i)
            seen += 1;
    }
    writer.join();
    EXPECT_GT(seen, 0u);
    EXPECT_EQ(log.LineCount(), 5004);
}
