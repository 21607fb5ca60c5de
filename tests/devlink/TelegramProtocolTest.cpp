#include "FakeLink.h"

#include "devlink/CommThread.h"
#include "devlink/TelegramCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using Bytes = std::vector<uint8_t>;

namespace {

Bytes WithChecksum(Bytes frame) {
    frame.push_back(TelegramChecksum(frame.data(), static_cast<int>(frame.size())));
    return frame;
}

Bytes ReadAnswer(uint16_t number, const Bytes& value, uint8_t type = 0x40, uint8_t device = 1) {
    Bytes frame{device,
                0xFF,
                type,
                static_cast<uint8_t>(value.size() + 2),
                static_cast<uint8_t>(number >> 8),
                static_cast<uint8_t>(number)};
    frame.insert(frame.end(), value.begin(), value.end());
    return WithChecksum(frame);
}

Bytes WriteAnswer(uint16_t number) {
    return WithChecksum(
        {0x01, 0xFF, 0x20, 0x02, static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)});
}

// A link on a scripted port with logging on; the lines are read without their time prefix.
class TelegramLink : public ::testing::Test {
protected:
    void Open(uint8_t code = 3) {
        TLogFile::SetLoggingOn(true);
        auto transport = std::make_unique<FakeTransport>(Events);
        Port = transport.get();
        Thread = std::make_unique<TCommThread>(MakeLinkSettings("COM1", code, 1000, 1000, 10, 1),
                                               Library, Clock, std::move(transport));
        Log = std::make_shared<TLogFile>();
        Thread->SetLog(Log);
        HeaderLines = Log->LineCount();
    }
    void SetUp() override { Open(); }
    void TearDown() override { TLogFile::SetLoggingOn(false); }

    // The stored lines since the link opened, without the elapsed-time prefix.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int i = HeaderLines; i < Log->LineCount(); ++i)
            lines.push_back(Log->GetLine(i).substr(16));
        return lines;
    }
    std::string LastLine() const { return Log->GetLine(Log->LineCount() - 1).substr(16); }
    std::string Data() const { return reinterpret_cast<const char*>(Thread->DataArea()); }

    LinkEvents Events;
    FakeClock Clock{Events};
    TLibraryState Library;
    FakeTransport* Port = nullptr;
    std::unique_ptr<TCommThread> Thread;
    std::shared_ptr<TLogFile> Log;
    int HeaderLines = 0;
};

} // namespace

TEST_F(TelegramLink, ReadCopiesTheValueIntoTheDataArea) {
    Port->Answer(ReadAnswer(0x1234, {'A', 'B', 'C'}));
    ASSERT_TRUE(Thread->ReadTelegram(0x1234, 0));
    EXPECT_EQ(Data(), "ABC");
    EXPECT_EQ(Port->Sent, WithChecksum({0xFF, 0x01, 0x40, 0x02, 0x12, 0x34}));
    EXPECT_EQ(Port->ReadSizes, (std::vector<int>{4, 6}));
    EXPECT_EQ(Port->LastTimeout, 300);
    EXPECT_EQ(Thread->ValidAnswerCount(), 1);
    EXPECT_EQ(Thread->MissingAnswerCountdown(), 5);
    EXPECT_EQ(Lines(), (std::vector<std::string>{" PC-Cmd : FF014002123450 OK ",
                                                 " Device : 01FF40051234414243C6 OK "}));
}

TEST_F(TelegramLink, CamReadAndWriteCarryTheIndex) {
    Port->Answer(ReadAnswer(0x6001, {0x10, 0x27, 0, 0}));
    ASSERT_TRUE(Thread->ReadTelegram(0x6001, 0x0302));
    EXPECT_EQ(Bytes(Port->Sent.begin() + 4, Port->Sent.begin() + 8), (Bytes{0x60, 0x01, 3, 2}));
    int32_t position = 0;
    std::memcpy(&position, Thread->DataArea(), 4);
    EXPECT_EQ(position, 10000);

    Port->Sent.clear();
    const uint8_t value[4] = {1, 2, 3, 4};
    Port->Answer(WriteAnswer(0x6002));
    EXPECT_TRUE(Thread->WriteTelegram(0x6002, value, 0x0101, true, 4));
    EXPECT_EQ(Port->Sent,
              WithChecksum({0xFF, 0x01, 0x20, 0x08, 0x60, 0x02, 0x01, 0x01, 1, 2, 3, 4}));
}

TEST_F(TelegramLink, FailedChecksLeaveTheDataAreaAndLogTheirWord) {
    Port->Answer(ReadAnswer(0x0100, {'o', 'k'}));
    ASSERT_TRUE(Thread->ReadTelegram(0x0100, 0));
    Bytes badAddress = ReadAnswer(0x0100, {'x'});
    badAddress[1] = 0x7F;
    badAddress.back() ^= 2; // also a wrong checksum: the address is reported first
    Bytes badChecksum = ReadAnswer(0x0100, {'x'});
    badChecksum.back() ^= 2;
    struct Case {
        Bytes Answer;
        const char* Word;
        int ValidAnswers;
    };
    const Case cases[] = {
        {badAddress, " Dev-Adr.Failed ", 1},
        {ReadAnswer(0x0100, {'x'}, 0x40, 2), " PC-Adr. Failed ", 1},
        {ReadAnswer(0x0100, {'x'}, 0x20), " RD-Cmd. Failed ", 1},
        {badChecksum, " CRC Failed ", 1},
        {Bytes{0x01, 0xFF, 0x40, 0x05, 0x01, 0x00, 'x'}, " CRC Failed ", 1}, // short answer
        {ReadAnswer(0x0100, {'x'}, 0x50), " CMD TimeOut ", 2}, // counted, still no answer
    };
    for (const Case& c : cases) {
        Port->Answer(c.Answer);
        EXPECT_FALSE(Thread->ReadTelegram(0x0100, 0)) << c.Word;
        const std::string line = LastLine();
        EXPECT_EQ(line.substr(line.size() - std::strlen(c.Word)), c.Word);
        EXPECT_EQ(line.rfind(" Device : ", 0), 0u) << line;
        EXPECT_EQ(Data(), "ok") << c.Word;
        EXPECT_EQ(Thread->ValidAnswerCount(), c.ValidAnswers) << c.Word;
        EXPECT_EQ(Port->Pending(), 0u);
    }
    Port->Answer(WithChecksum({0x01, 0xFF, 0x40, 0x02, 0x01, 0x00}));
    EXPECT_FALSE(Thread->WriteTelegram(0x0100, reinterpret_cast<const uint8_t*>("ab"), 0, true, 2));
    EXPECT_EQ(LastLine().substr(LastLine().size() - 16), " WR-Cmd. Failed ");
}

TEST_F(TelegramLink, FiveMissingAnswersEndTheLink) {
    Thread->CommState = csCycle;
    Library.LinkReady = 1;
    // Before the first answer header the countdown cannot reach zero.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(Thread->ReadTelegram(0x0100, 0));
    EXPECT_EQ(Thread->CommState.load(), csCycle);
    EXPECT_EQ(LastLine(), " Device :  CMD TimeOut ");

    Port->Answer(ReadAnswer(0x0100, {1}));
    ASSERT_TRUE(Thread->ReadTelegram(0x0100, 0));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Thread->ReadTelegram(0x0100, 0));
    Bytes badChecksum = ReadAnswer(0x0100, {1});
    badChecksum.back() ^= 2;
    Port->Answer(badChecksum); // a failed answer is still an answer
    EXPECT_FALSE(Thread->ReadTelegram(0x0100, 0));
    // System telegrams neither count nor end the link.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(Thread->ReadSystemTelegram(0x8044));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(
            Thread->WriteTelegram(0x0100, reinterpret_cast<const uint8_t*>("a"), 0, true, 1));
    EXPECT_EQ(Thread->CommState.load(), csCycle);
    EXPECT_EQ(Library.LinkReady.load(), 1);
    EXPECT_FALSE(Thread->ReadTelegram(0x0100, 0));
    EXPECT_EQ(Thread->CommState.load(), csLinkLost);
    EXPECT_EQ(Library.LinkReady.load(), 0);
}

// Missing answers to system telegrams never end the link, however many come in a row and in
// whichever state sends them: the countdown stays where the last answer set it, and the states
// that send them decide about the link.
TEST_F(TelegramLink, MissingAnswersToSystemTelegramsNeverEndTheLink) {
    const uint8_t address[4] = {};
    struct Case {
        const char* What;
        int32_t State;
        std::function<bool(TCommThread&)> Send;
    };
    const Case cases[] = {
        {"memory-read start addresses", csFwReadStart,
         [&address](TCommThread& t) { return t.WriteSystemTelegram(0x8040, address, 4); }},
        {"memory blocks", csFwReadData,
         [](TCommThread& t) { return t.ReadSystemTelegram(0x8044); }},
        {"device blocks", csBlockRead, [](TCommThread& t) { return t.ReadSystemTelegram(0x8045); }},
        {"loader questions", csFwWaitStart,
         [](TCommThread& t) { return t.ReadSystemTelegram(0x8008); }},
        {"firmware blocks", csFwData,
         [&address](TCommThread& t) { return t.WriteSystemTelegram(0x8042, address, 4); }},
    };
    for (const Case& c : cases) {
        Thread->CommState = c.State;
        Library.LinkReady = 1;
        Port->Answer(ReadAnswer(0x0100, {1}));
        ASSERT_TRUE(Thread->ReadTelegram(0x0100, 0)) << c.What;
        for (int i = 0; i < 12; ++i)
            EXPECT_FALSE(c.Send(*Thread)) << c.What;
        EXPECT_EQ(LastLine(), " Device :  CMD TimeOut ") << c.What;
        EXPECT_EQ(Thread->CommState.load(), c.State) << c.What;
        EXPECT_EQ(Library.LinkReady.load(), 1) << c.What;
        EXPECT_EQ(Thread->MissingAnswerCountdown(), 5) << c.What;
    }
}

TEST_F(TelegramLink, TheLinkSearchIsNotEndedByMissingAnswers) {
    Thread->CommState = csLinkSearch;
    Port->Answer(ReadAnswer(0x0100, {1}));
    ASSERT_TRUE(Thread->ReadTelegram(0x0100, 0));
    for (int i = 0; i < 5; ++i)
        Thread->ReadTelegram(0x0100, 0);
    EXPECT_EQ(Thread->CommState.load(), csLinkSearch);
}

TEST_F(TelegramLink, TimeOutAnswersDoNotTouchTheCountdown) {
    Port->Answer(ReadAnswer(0x0100, {1}));
    ASSERT_TRUE(Thread->ReadTelegram(0x0100, 0));
    Thread->ReadTelegram(0x0100, 0); // silent: 4 left
    Port->Answer(ReadAnswer(0x0100, {1}, 0x50));
    EXPECT_FALSE(Thread->ReadTelegram(0x0100, 0));
    EXPECT_EQ(Thread->MissingAnswerCountdown(), 5); // the header arrived, nothing counted down
}

TEST_F(TelegramLink, ListeningForALateWriteAnswerSendsNothing) {
    const uint8_t value[2] = {5, 0};
    EXPECT_FALSE(Thread->WriteTelegram(0x0100, value, 0, true, 2));
    EXPECT_EQ(Port->Sent.size(), 9u);
    Port->Answer(WriteAnswer(0x0100));
    EXPECT_TRUE(Thread->WriteTelegram(0x0100, value, 0, false, 2));
    EXPECT_EQ(Port->Sent.size(), 9u);
    EXPECT_EQ(Thread->MissingAnswerCountdown(), 5);
    // Listening alone never ends the link.
    Thread->CommState = csWriteList;
    for (int i = 0; i < 100; ++i)
        Thread->WriteTelegram(0x0100, value, 0, false, 2);
    EXPECT_EQ(Thread->CommState.load(), csWriteList);
}

TEST_F(TelegramLink, AValueTooLongForAFrameIsNotSent) {
    const Bytes text(300, 'x');
    EXPECT_FALSE(Thread->WriteTelegram(0x0300, text.data(), 0, true, 300));
    EXPECT_TRUE(Port->Sent.empty());
}

TEST_F(TelegramLink, AnInvalidZqicReadsAsEightZeroBytes) {
    Port->Answer(ReadAnswer(0x8003, {'Z', 'Q', '1', '2', '3', '4', '5', '6'}));
    ASSERT_TRUE(Thread->ReadTelegram(0x8003, 0));
    EXPECT_EQ(Data(), "ZQ123456");

    Port->Answer(ReadAnswer(0x8003, {'Z', 'Q', '1', '2', '3', '4'}));
    ASSERT_TRUE(Thread->ReadTelegram(0x8003, 0));
    EXPECT_EQ(Bytes(Thread->DataArea(), Thread->DataArea() + 8), Bytes(8, 0));
    EXPECT_EQ(LastLine(), " Device :  no valid ZQIC ");
}

TEST_F(TelegramLink, AZqicAnswerOfTheWrongLengthDoesNotCorruptTheNextAnswer) {
    Port->Answer(ReadAnswer(0x8003, {'Z', 'Q', '1', '2', '3', '4'}));
    Port->Answer(ReadAnswer(0x8001, {'V', '2'}));
    ASSERT_TRUE(Thread->ReadTelegram(0x8003, 0));
    EXPECT_EQ(Bytes(Thread->DataArea(), Thread->DataArea() + 8), Bytes(8, 0));
    EXPECT_EQ(Port->Pending(), 9u); // only the next answer is left on the line
    ASSERT_TRUE(Thread->ReadTelegram(0x8001, 0));
    EXPECT_EQ(Data(), "V2");
}

TEST_F(TelegramLink, ProbeFindsAdapterAndDevice) {
    Bytes echo = WithChecksum({0xFF, 0x01, 0x80, 0x08, 0, 0, 0, 0, 0, 0, 0, 0});
    const Bytes device = WithChecksum({0x01, 0xFF, 0x80, 0x02, 0x00, 0x01});

    Port->Answer(device);
    EXPECT_EQ(Thread->PcCommand(), 1);
    EXPECT_FALSE(Thread->MirrorMode());
    EXPECT_EQ(Port->ReadSizes.back(), 20);
    EXPECT_EQ(LastLine(), " PC-Cmd : 01FF80020001" +
                              std::string(1, TLogFile::HexDigit(device[6] >> 4)) +
                              TLogFile::HexDigit(device[6] & 15) + " OK, Only Device found");

    Port->Answer(echo);
    EXPECT_EQ(Thread->PcCommand(), 0);
    EXPECT_TRUE(Thread->MirrorMode());
    EXPECT_EQ(LastLine(),
              " PC-Cmd : FF0180080000000000000000" + std::string("00") + " PC-Adapter found");

    // In mirror mode a read first takes the echo of its request with the answer header.
    Port->Answer(WithChecksum({0xFF, 0x01, 0x40, 0x02, 0x12, 0x34}));
    Port->Answer(ReadAnswer(0x1234, {'A', 'B', 'C'}));
    Port->ReadSizes.clear();
    Events.Items.clear();
    ASSERT_TRUE(Thread->ReadTelegram(0x1234, 0));
    EXPECT_EQ(Port->ReadSizes, (std::vector<int>{7 + 4, 6}));
    EXPECT_EQ(Data(), "ABC");
    EXPECT_EQ(Events.Items.back(), "wait 100");
    const auto lines = Lines();
    EXPECT_EQ(lines[lines.size() - 2], " Mirror : FF014002123450 OK");
    EXPECT_EQ(lines.back(), " Device : 01FF40051234414243C6 OK ");

    // Echo but no answer: nothing taken, the mirror line is not stored.
    Port->Answer(WithChecksum({0xFF, 0x01, 0x40, 0x02, 0x12, 0x34}));
    EXPECT_FALSE(Thread->ReadTelegram(0x1234, 0));
    EXPECT_EQ(LastLine(), " Device : FF014002123450 CMD TimeOut ");

    Port->Answer(echo);
    Port->Answer(WithChecksum({0x01, 0xFF, 0x80, 0x02, 0x00, 72}));
    EXPECT_EQ(Thread->PcCommand(), 72);
    EXPECT_TRUE(Thread->MirrorMode());

    EXPECT_EQ(Thread->PcCommand(), 0);
    EXPECT_FALSE(Thread->MirrorMode());
    EXPECT_EQ(LastLine(), " PC-Cmd :  No response ");
}

TEST_F(TelegramLink, IrdaNeverMirrors) {
    Open(2);
    Port->Answer(WithChecksum({0xFF, 0x01, 0x80, 0x08, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Thread->PcCommand(), 0);
    EXPECT_FALSE(Thread->MirrorMode());
}

TEST_F(TelegramLink, I2CReadsTheWholeAnswerAtOnce) {
    Open(9);
    auto list = std::make_shared<QNTLDLLComm::TPrmList>();
    list->AddItem(0x0100, 3, 1, 2, 0);
    Thread->SetPrmList(list);
    Port->Answer(ReadAnswer(0x0100, {0x34, 0x12}));
    ASSERT_TRUE(Thread->ReadTelegram(0x0100, 0));
    EXPECT_EQ(Port->ReadSizes, std::vector<int>{9});
    EXPECT_EQ(Thread->DataArea()[0], 0x34);

    // A write answer on the bus carries one spare byte to fill its eight.
    Port->Answer(WithChecksum({0x01, 0xFF, 0x20, 0x03, 0x01, 0x00, 0x00}));
    EXPECT_TRUE(Thread->WriteTelegram(0x0100, reinterpret_cast<const uint8_t*>("ab"), 0, true, 2));
    EXPECT_EQ(Port->ReadSizes.back(), 8);

    Port->ReadSizes.clear();
    Port->Answer(ReadAnswer(0x8000, Bytes(20, 'D')));
    ASSERT_TRUE(Thread->ReadTelegram(0x8000, 0));
    EXPECT_EQ(Port->ReadSizes, std::vector<int>{27});

    // The identification code is judged by the bus answer itself.
    Port->Answer(ReadAnswer(0x8003, {'Z', 'Q', '1', '2', '3', '4', '5', '6'}));
    ASSERT_TRUE(Thread->ReadTelegram(0x8003, 0));
    EXPECT_EQ(Data(), "ZQ123456");
}

TEST_F(TelegramLink, UsbHidPausesAfterAFailedRead) {
    Open(11);
    Events.Items.clear();
    EXPECT_FALSE(Thread->ReadTelegram(0x0100, 0));
    EXPECT_EQ(Events.Items.back(), "sleep 40");
    Events.Items.clear();
    EXPECT_FALSE(Thread->WriteTelegram(0x0100, reinterpret_cast<const uint8_t*>("a"), 0, true, 1));
    EXPECT_NE(Events.Items.back(), "sleep 40");
}

TEST_F(TelegramLink, ValidAnswerCountWraps) {
    for (int i = 0; i < 65537; ++i)
        Port->Answer(WriteAnswer(0x0100));
    for (int i = 0; i < 65537; ++i)
        Thread->WriteSystemTelegram(0x0100, reinterpret_cast<const uint8_t*>("a"), 1);
    EXPECT_EQ(Thread->ValidAnswerCount(), 1);
}

TEST_F(TelegramLink, AnAnswerToAnotherNumberIsDroppedAndTheRightOneTaken) {
    Port->Answer(ReadAnswer(0x0100, {'o', 'k'}));
    ASSERT_TRUE(Thread->ReadTelegram(0x0100, 0));
    // The late answer of 0x0202 comes first, then the answer of 0x0203 that was asked for.
    Port->Answer(ReadAnswer(0x0202, {'L', 'A', 'T', 'E'}));
    Port->Answer(ReadAnswer(0x0203, {'O', 'W', 'N'}));
    ASSERT_TRUE(Thread->ReadTelegram(0x0203, 0));
    EXPECT_EQ(Data(), "OWN");
    EXPECT_EQ(Port->AwaitTimeouts, std::vector<int>{300}); // the rest of the one time-out
    EXPECT_EQ(Port->Pending(), 0u);
    EXPECT_EQ(Thread->ValidAnswerCount(), 3);
    EXPECT_EQ(Thread->StrayInputs(), 1);
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].rfind(" Device : 01FF4006020", 0), 0u);
    EXPECT_EQ(lines[lines.size() - 2].substr(lines[lines.size() - 2].size() - 16),
              " Prm-No. Failed ");
    EXPECT_EQ(lines.back().substr(lines.back().size() - 4), " OK ");
}

TEST_F(TelegramLink, ARequestWhoseAnswerNeverComesFailsAsOnATimeOut) {
    Thread->CommState = csCycle;
    Port->Answer(ReadAnswer(0x0100, {'o', 'k'}));
    ASSERT_TRUE(Thread->ReadTelegram(0x0100, 0));
    // Only answers to other numbers: each is dropped, then the wait runs out.
    Port->Answer(ReadAnswer(0x0202, {'x'}));
    Port->Answer(ReadAnswer(0x0300, {'y', 'z'}));
    EXPECT_FALSE(Thread->ReadTelegram(0x0203, 0));
    EXPECT_EQ(Port->AwaitTimeouts.size(), 2u);
    EXPECT_EQ(Data(), "ok");
    EXPECT_EQ(LastLine(), " Device :  CMD TimeOut ");
    EXPECT_EQ(Thread->MissingAnswerCountdown(), 4); // counted like any missing answer

    // A link that delivers one answer per request (a bus) does not wait for another.
    Port->NoFurtherAnswer = true;
    Port->AwaitTimeouts.clear();
    Port->Answer(ReadAnswer(0x0202, {'x'}));
    EXPECT_FALSE(Thread->ReadTelegram(0x0203, 0));
    EXPECT_EQ(Port->AwaitTimeouts.size(), 1u);
    EXPECT_EQ(Data(), "ok");
    EXPECT_EQ(LastLine(), " Device :  CMD TimeOut ");
}

TEST_F(TelegramLink, InputWaitingBeforeARequestIsThrownAwayBeforeItGoesOut) {
    // The answer to an earlier request that came after its time-out is still waiting.
    Port->Stale(ReadAnswer(0x0202, {'L'}));
    Port->Answer(ReadAnswer(0x0203, {'O'}));
    Events.Items.clear();
    ASSERT_TRUE(Thread->ReadTelegram(0x0203, 0));
    EXPECT_EQ(Data(), "O");
    EXPECT_TRUE(Port->AwaitTimeouts.empty()); // gone before the request: nothing to drop later
    const auto discard = std::find(Events.Items.begin(), Events.Items.end(), "discard 8");
    const auto send = std::find(Events.Items.begin(), Events.Items.end(), "send 7");
    EXPECT_TRUE(discard < send);
    const auto lines = Lines();
    EXPECT_EQ(lines[0].substr(0, 10), " Device : ");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 11), " Discarded ");
    EXPECT_EQ(lines[1].rfind(" PC-Cmd : ", 0), 0u);

    // Listening again for a late write answer sends nothing and so discards nothing.
    Port->Stale(WriteAnswer(0x0300));
    EXPECT_TRUE(Thread->WriteTelegram(0x0300, reinterpret_cast<const uint8_t*>("ab"), 0, false, 2));
}

TEST_F(TelegramLink, AfterADroppedAnswerTheMirrorEchoIsNotAwaitedAgain) {
    Port->Answer(WithChecksum({0xFF, 0x01, 0x80, 0x08, 0, 0, 0, 0, 0, 0, 0, 0}));
    Thread->PcCommand();
    ASSERT_TRUE(Thread->MirrorMode());
    Port->Answer(WithChecksum({0xFF, 0x01, 0x40, 0x02, 0x12, 0x34})); // the adapter's echo
    Port->Answer(ReadAnswer(0x1233, {'L'}));
    Port->Answer(ReadAnswer(0x1234, {'A', 'B', 'C'}));
    Port->ReadSizes.clear();
    ASSERT_TRUE(Thread->ReadTelegram(0x1234, 0));
    EXPECT_EQ(Port->ReadSizes, (std::vector<int>{7 + 4, 4, 4, 6}));
    EXPECT_EQ(Data(), "ABC");
}

TEST_F(TelegramLink, AZqicReadDropsAnAnswerOfAnotherNumber) {
    // Another number's answer of another length is dropped, not read as an invalid code.
    Port->Answer(ReadAnswer(0x8002, {'1', '4', '.', '0', '3'}));
    Port->Answer(ReadAnswer(0x8003, {'Z', 'Q', '0', '0', '0', '0', '0', '1'}));
    ASSERT_TRUE(Thread->ReadTelegram(0x8003, 0));
    EXPECT_EQ(Data(), "ZQ000001");
}
