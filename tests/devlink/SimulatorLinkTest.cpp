// The telegram operations against the device simulator, over TCP and over a pseudo-terminal.
#include "devlink/CommThread.h"
#include "tests/devsim/Simulator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace qntlsim;

namespace {

SimTypeFile Encoder() {
    auto file = SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ");
    EXPECT_TRUE(file.has_value());
    return file ? *file : SimTypeFile{};
}

FaultPlan Plan(const std::string& rule) {
    FaultPlan plan(11);
    std::string error;
    EXPECT_TRUE(plan.add(rule, &error)) << error;
    return plan;
}

// One link of the library to a running simulator, with the telegram log on.
class SimLink {
public:
    SimLink(const std::string& port, uint8_t code) {
        TLogFile::SetLoggingOn(true);
        Thread = std::make_unique<TCommThread>(MakeLinkSettings(port.c_str(), code, 0, 0, 10, 1),
                                               Library);
        Log = std::make_shared<TLogFile>();
        Thread->SetLog(Log);
        Thread->OpenTransport();
    }
    ~SimLink() { TLogFile::SetLoggingOn(false); }

    static std::unique_ptr<SimLink> Tcp(Simulator& simulator) {
        const auto port = simulator.startTcp(0);
        EXPECT_TRUE(port.has_value());
        return std::make_unique<SimLink>("127.0.0.1:" + std::to_string(port.value_or(1)), 10);
    }
    static std::unique_ptr<SimLink> Pty(Simulator& simulator, int baud = 9600) {
        const auto path = simulator.startPty();
        EXPECT_TRUE(path.has_value());
        auto link = std::make_unique<SimLink>(path.value_or(""), 3);
        link->Thread->SetBaudRate(baud);
        return link;
    }

    std::string Text() const { return reinterpret_cast<const char*>(Thread->DataArea()); }
    int64_t Integer(int bytes) const {
        int64_t value = 0;
        std::memcpy(&value, Thread->DataArea(), static_cast<size_t>(bytes));
        if (bytes < 8 && (value >> (8 * bytes - 1)) & 1)
            value -= int64_t{1} << (8 * bytes);
        return value;
    }
    bool EndsWith(const std::string& word) const {
        const std::string line = Log->GetLine(Log->LineCount() - 1);
        return line.size() >= word.size() &&
               line.compare(line.size() - word.size(), word.size(), word) == 0;
    }
    std::string LastLine() const { return Log->GetLine(Log->LineCount() - 1); }

    TLibraryState Library;
    std::unique_ptr<TCommThread> Thread;
    std::shared_ptr<TLogFile> Log;
};

const SimParameterInfo* WritableDword(const SimTypeFile& file) {
    for (const SimParameterInfo& info : file.parameters)
        if (info.readable && info.writable && info.type == SimDataType::Dword &&
            info.number < 0x6000)
            return &info;
    return nullptr;
}

enum class Line { Tcp, Pty };

std::unique_ptr<SimLink> Connect(Simulator& simulator, Line line) {
    return line == Line::Tcp ? SimLink::Tcp(simulator) : SimLink::Pty(simulator);
}

const char* NameOf(Line line) {
    return line == Line::Tcp ? "TCP" : "pty";
}

// Every kind of telegram, each checked against what the device holds.
void ExchangeEveryTelegramKind(Simulator& simulator, SimLink& link, Line line,
                               bool adapter = false) {
    SCOPED_TRACE(std::string(NameOf(line)) + (adapter ? " behind an adapter" : ""));
    TCommThread& thread = *link.Thread;
    EXPECT_EQ(thread.PcCommand(), 1);
    EXPECT_EQ(thread.MirrorMode(), adapter);
    EXPECT_TRUE(
        link.EndsWith(adapter ? " OK, PC-Adapter + Device found" : " OK, Only Device found"));

    ASSERT_TRUE(thread.ReadTelegram(0x8000, 0));
    EXPECT_EQ(link.Text(), "SimEncoder 100");
    ASSERT_TRUE(thread.ReadTelegram(0x8001, 0));
    EXPECT_EQ(link.Text(), "V1.00");
    ASSERT_TRUE(thread.ReadTelegram(0x8002, 0));
    EXPECT_EQ(link.Text(), "14.03.2024");
    ASSERT_TRUE(thread.ReadTelegram(0x8003, 0));
    EXPECT_EQ(link.Text(), "ZQ000001");
    ASSERT_TRUE(thread.ReadTelegram(0x8004, 0));
    EXPECT_EQ(link.Integer(4), 1234);
    ASSERT_TRUE(thread.ReadTelegram(0x8030, 0));
    EXPECT_EQ(link.Integer(4), 100200);
    ASSERT_TRUE(thread.ReadTelegram(0x8031, 0));
    EXPECT_EQ(link.Integer(2), 4711);

    const SimParameterInfo* parameter = WritableDword(simulator.device().typeFile());
    ASSERT_NE(parameter, nullptr);
    const int32_t value = 123456;
    ASSERT_TRUE(thread.WriteTelegram(parameter->number, reinterpret_cast<const uint8_t*>(&value), 0,
                                     true, 4));
    EXPECT_EQ(simulator.device().integerValue(parameter->number), value);
    ASSERT_TRUE(thread.ReadTelegram(parameter->number, 0));
    EXPECT_EQ(link.Integer(4), value);

    const int32_t camStart = -3600;
    ASSERT_TRUE(
        thread.WriteTelegram(0x6001, reinterpret_cast<const uint8_t*>(&camStart), 0x0100, true, 4));
    EXPECT_EQ(simulator.device().camValue(0x6001, 0x0100), camStart);
    ASSERT_TRUE(thread.ReadTelegram(0x6001, 0x0100));
    EXPECT_EQ(link.Integer(4), camStart);

    // The system telegrams of the firmware, memory and number writes.
    const uint32_t address = 0x100;
    ASSERT_TRUE(thread.WriteSystemTelegram(0x8040, reinterpret_cast<const uint8_t*>(&address), 4));
    ASSERT_TRUE(thread.ReadSystemTelegram(0x8008));
    EXPECT_EQ(link.Text(), "START");
    const uint32_t size = 31;
    ASSERT_TRUE(thread.WriteSystemTelegram(0x8041, reinterpret_cast<const uint8_t*>(&size), 4));
    std::vector<uint8_t> block(32);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(thread.WriteSystemTelegram(0x8042, block.data(), 32));
    EXPECT_EQ(simulator.device().readMemory(address, 32), block);
    const std::vector<uint8_t> info(32, 0x44);
    ASSERT_TRUE(thread.WriteSystemTelegram(0x8043, info.data(), 32));
    ASSERT_TRUE(thread.WriteSystemTelegram(0x8040, reinterpret_cast<const uint8_t*>(&address), 4));
    ASSERT_TRUE(thread.ReadSystemTelegram(0x8044));
    EXPECT_EQ(std::vector<uint8_t>(thread.DataArea(), thread.DataArea() + 32),
              std::vector<uint8_t>(block.rbegin(), block.rend())); // sent last byte first
    ASSERT_TRUE(thread.ReadSystemTelegram(0x8045));
    EXPECT_EQ(thread.DataArea()[31], 0x44);
    const int32_t article = 7654321;
    ASSERT_TRUE(thread.WriteSystemTelegram(0x8046, reinterpret_cast<const uint8_t*>(&article), 4));
    EXPECT_EQ(simulator.device().articleNumber(), article);
    const uint16_t serial = 815;
    ASSERT_TRUE(thread.WriteSystemTelegram(0x8047, reinterpret_cast<const uint8_t*>(&serial), 2));
    EXPECT_EQ(simulator.device().serialNumber(), serial);
    const uint8_t zqic[8] = {'Z', 'Q', '9', '8', '7', '6', '5', '4'};
    ASSERT_TRUE(thread.WriteSystemTelegram(0x8048, zqic, 8));
    ASSERT_TRUE(thread.ReadTelegram(0x8003, 0));
    EXPECT_EQ(link.Text(), "ZQ987654");
    ASSERT_TRUE(thread.ReadTelegram(0x8011, 0));
    EXPECT_EQ(link.Integer(2), 0);
    const uint8_t reset = 1;
    ASSERT_TRUE(thread.WriteTelegram(0x8060, &reset, 0, true, 1));
    EXPECT_EQ(simulator.device().resetCount(), 1);
    EXPECT_EQ(thread.MissingAnswerCountdown(), 5);
}

} // namespace

TEST(SimulatorLink, ExchangesEveryTelegramKindOverTcpAndAPseudoTerminal) {
    for (Line line : {Line::Tcp, Line::Pty}) {
        Simulator simulator(Encoder());
        auto link = Connect(simulator, line);
        ExchangeEveryTelegramKind(simulator, *link, line);
    }
    // Behind a PC adapter every request comes back as an echo before the answer.
    Simulator simulator(Encoder(), {}, {AdapterModel::Echo, 9600});
    auto link = SimLink::Pty(simulator);
    ExchangeEveryTelegramKind(simulator, *link, Line::Pty, true);
}

// Each fault of the device, on each line, with the outcome the protocol gives it: the result, the
// last word of the answer line, whether the answer counted as valid, and that the following
// telegram is not disturbed.
TEST(SimulatorLink, EachFaultOfTheDeviceHasItsOutcome) {
    struct Case {
        const char* Rule;
        uint16_t Number;
        bool Write;
        bool Result;
        const char* Word;
        int ValidAnswers; // answers with a right checksum among the faulty one and the next
    };
    const Case cases[] = {
        {"silence@0x8001", 0x8001, false, false, " CMD TimeOut ", 1},
        {"late:100@0x8001", 0x8001, false, true, " OK ", 2},
        {"badcrc@0x8001", 0x8001, false, false, " CRC Failed ", 1},
        {"wrongdev@0x8001", 0x8001, false, false, " PC-Adr. Failed ", 1},
        {"notff@0x8001", 0x8001, false, false, " Dev-Adr.Failed ", 1},
        {"wrongtype@0x8001", 0x8001, false, false, " RD-Cmd. Failed ", 1},
        {"wrongtype@0x8046", 0x8046, true, false, " WR-Cmd. Failed ", 1},
        {"timeout@0x8001", 0x8001, false, false, " CMD TimeOut ", 2},
        {"timeout@0x8046", 0x8046, true, false, " CMD TimeOut ", 2},
        {"shortn:1@0x8001", 0x8001, false, false, " CMD TimeOut ", 2},
        {"shortn:0@0x8001", 0x8001, false, false, " CMD TimeOut ", 2},
        {"overlong@0x8001", 0x8001, false, false, " CMD TimeOut ", 2},
        {"overlong:255@0x8001", 0x8001, false, false, " CMD TimeOut ", 2},
        {"overlong@0x8046", 0x8046, true, false, " CMD TimeOut ", 2},
        {"truncate:2@0x8001", 0x8001, false, false, " CRC Failed ", 1},
        {"truncate:9@0x8001", 0x8001, false, false, " CRC Failed ", 1},
        {"split:40@0x8001", 0x8001, false, true, " OK ", 2},
        {"zqiclen@0x8003", 0x8003, false, true, " no valid ZQIC ", 1},
        {"zqiclen:40@0x8003", 0x8003, false, true, " no valid ZQIC ", 1},
    };
    for (Line line : {Line::Tcp, Line::Pty}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(NameOf(line)) + " " + c.Rule);
            Simulator simulator(Encoder(), {}, {}, Plan(std::string(c.Rule) + "*1"));
            auto link = Connect(simulator, line);
            TCommThread& thread = *link->Thread;
            const int32_t article = 99;
            const bool result =
                c.Write ? thread.WriteSystemTelegram(c.Number,
                                                     reinterpret_cast<const uint8_t*>(&article), 4)
                        : thread.ReadTelegram(c.Number, 0);
            EXPECT_EQ(result, c.Result);
            EXPECT_TRUE(link->EndsWith(c.Word)) << link->LastLine();
            if (c.Number == 0x8003) {
                EXPECT_EQ(std::vector<uint8_t>(thread.DataArea(), thread.DataArea() + 8),
                          std::vector<uint8_t>(8, 0));
            }
            // Whatever the fault left on the line, the next answer is read as it is.
            ASSERT_TRUE(thread.ReadTelegram(0x8002, 0)) << link->LastLine();
            EXPECT_EQ(link->Text(), "14.03.2024");
            EXPECT_EQ(thread.ValidAnswerCount(), c.ValidAnswers);
        }
    }
}

TEST(SimulatorLink, AnAnswerLaterThanTheReadTimeOutIsAMissingAnswer) {
    for (Line line : {Line::Tcp, Line::Pty}) {
        SCOPED_TRACE(NameOf(line));
        Simulator simulator(Encoder(), {}, {}, Plan("late:700@0x8001*1"));
        auto link = Connect(simulator, line);
        link->Thread->CommState = csCycle;
        EXPECT_FALSE(link->Thread->ReadTelegram(0x8001, 0));
        EXPECT_TRUE(link->EndsWith(" CMD TimeOut "));
        EXPECT_EQ(link->Thread->MissingAnswerCountdown(), -1); // no answer yet on this link
    }
}

TEST(SimulatorLink, AResetDeviceIsSilentForItsTimeAndThenAnswersAgain) {
    for (Line line : {Line::Tcp, Line::Pty}) {
        SCOPED_TRACE(NameOf(line));
        Simulator simulator(Encoder(), {}, {}, Plan("resetsilence:400"));
        auto link = Connect(simulator, line);
        TCommThread& thread = *link->Thread;
        thread.CommState = csDeviceReset;
        const uint8_t reset = 1;
        ASSERT_TRUE(thread.WriteTelegram(0x8060, &reset, 0, true, 1));
        EXPECT_FALSE(thread.ReadTelegram(0x8001, 0));
        EXPECT_TRUE(link->EndsWith(" CMD TimeOut "));
        EXPECT_EQ(thread.MissingAnswerCountdown(), 4);
        bool answered = false;
        for (int attempt = 0; attempt < 3 && !answered; ++attempt)
            answered = thread.ReadTelegram(0x8001, 0);
        EXPECT_TRUE(answered);
        EXPECT_EQ(link->Text(), "V1.00");
    }
}

TEST(SimulatorOverTcp, RequestsAreAtLeastTheBusPauseApart) {
    Simulator simulator(Encoder());
    auto link = SimLink::Tcp(simulator);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(link->Thread->ReadTelegram(0x8001, 0));
    ASSERT_TRUE(simulator.waitForRequests(4, std::chrono::seconds(5)));
    const auto requests = simulator.requests();
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].receivedAt - requests[i - 1].receivedAt,
                  std::chrono::milliseconds(25));
}

TEST(SimulatorOverTcp, AConnectionClosedMidAnswerFailsTheTelegramAndThenEveryOther) {
    Simulator simulator(Encoder(), {}, {}, Plan("drop:6@0x8002"));
    auto link = SimLink::Tcp(simulator);
    TCommThread& thread = *link->Thread;
    thread.CommState = csCycle;
    ASSERT_TRUE(thread.ReadTelegram(0x8001, 0));
    EXPECT_FALSE(thread.ReadTelegram(0x8002, 0));
    EXPECT_TRUE(link->EndsWith(" CRC Failed "));
    EXPECT_EQ(thread.MissingAnswerCountdown(), 5); // a header came: that counts as an answer
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(thread.ReadTelegram(0x8001, 0));
    EXPECT_EQ(thread.CommState.load(), csCycle);
    EXPECT_FALSE(thread.ReadTelegram(0x8001, 0));
    EXPECT_EQ(thread.CommState.load(), csLinkLost);
}

TEST(SimulatorOverTcp, ASilentDeviceDoesNotHangTheLink) {
    Simulator simulator(Encoder(), {}, {}, Plan("silence"));
    auto link = SimLink::Tcp(simulator);
    TCommThread& thread = *link->Thread;
    thread.CommState = csCycle;
    // Without an answer header ever, missing answers never end the link; each read still ends.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(thread.ReadTelegram(0x8001, 0));
    EXPECT_EQ(thread.CommState.load(), csCycle);
    EXPECT_TRUE(link->EndsWith(" CMD TimeOut "));
}

TEST(SimulatorOverTcp, ADroppedConnectionEndsTheLinkAfterFiveMissingAnswers) {
    Simulator simulator(Encoder(), {}, {}, Plan("drop@0x8002"));
    auto link = SimLink::Tcp(simulator);
    TCommThread& thread = *link->Thread;
    thread.CommState = csCycle;
    link->Library.LinkReady = 1;
    ASSERT_TRUE(thread.ReadTelegram(0x8001, 0));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(thread.ReadTelegram(0x8002, 0));
        EXPECT_EQ(thread.CommState.load(), csCycle);
    }
    EXPECT_FALSE(thread.ReadTelegram(0x8002, 0));
    EXPECT_EQ(thread.CommState.load(), csLinkLost);
    EXPECT_EQ(link->Library.LinkReady.load(), 0);
    EXPECT_FALSE(thread.Transport()->Broken());
}

// A device that falls silent during a memory or device-block read: a block without its answer ends
// the read and the link at once, and the caller's buffer holds only the blocks that came, each in
// its own place.
TEST(SimulatorOverTcp, ASilentDeviceEndsAMemoryOrBlockReadWithinAFewPasses) {
    struct Case {
        const char* What;
        const char* Fault;
        int32_t Start; // the state the caller sets
        int32_t EndState;
        int BlocksStored;
    };
    const Case cases[] = {
        {"memory read, third block unanswered", "silence@0x8044#3", csFwReadStart, csClosed, 2},
        {"device-block read unanswered", "silence@0x8045", csBlockRead, csClosed, 0},
    };
    constexpr int kBlocks = 4;
    constexpr uint8_t kUntouched = 0xEE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Simulator simulator(Encoder(), {}, {}, Plan(c.Fault));
        Bytes held((kBlocks + 1) * 32);
        for (size_t i = 0; i < held.size(); ++i)
            held[i] = static_cast<uint8_t>(i + 1);
        simulator.device().writeMemory(0, held);
        auto link = SimLink::Tcp(simulator);
        TCommThread& thread = *link->Thread;
        ASSERT_EQ(thread.CommState.load(), csIdentify);
        thread.Pass();
        ASSERT_EQ(thread.CommState.load(), csReady);

        std::vector<uint8_t> buffer((kBlocks + 1) * 32, kUntouched);
        TLinkShared& shared = thread.Shared();
        shared.FwStartAddress = 0;
        shared.FwSizeValue = kBlocks * 32;
        shared.ReadBuffer = buffer.data();
        shared.ReadBufferSize = static_cast<int64_t>(buffer.size());
        thread.CommState = c.Start;
        // Far more passes than the rule needs; a read that never ends keeps its state.
        for (int pass = 0; pass < 12 && !thread.Terminated(); ++pass)
            thread.Pass();
        EXPECT_TRUE(thread.Terminated());
        EXPECT_EQ(thread.CommState.load(), csClosed);
        EXPECT_EQ(thread.EndState(), c.EndState);

        const size_t stored = static_cast<size_t>(c.BlocksStored) * 32;
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(stored)),
                  Bytes(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(stored)));
        EXPECT_EQ(Bytes(buffer.begin() + static_cast<std::ptrdiff_t>(stored), buffer.end()),
                  Bytes(buffer.size() - stored, kUntouched))
            << "no byte of a block that never came";
    }
}

// The start address of a memory read is sent again on every pass until the device takes it; the
// tenth unanswered start in a row ends the read and the link (state 0). A device that misses a few
// starts is still read whole, also when the caller stopped an earlier start half-way: each start
// the caller makes has its ten.
TEST(SimulatorLink, AMemoryReadStartIsSentAgainUntilTakenAndTheTenthUnansweredEndsTheLink) {
    struct Case {
        const char* What;
        const char* Fault;
        int StopAfter; // the caller stops the read after this many passes and starts it again; 0:
                       // no
        int Starts;    // start-address writes the device gets
        bool Read;     // the read completes; otherwise the link ends
    };
    const Case cases[] = {
        {"six starts unanswered, then answered", "silence@0x8040*6", 0, 7, true},
        {"nine starts unanswered, then answered", "silence@0x8040*9", 0, 10, true},
        {"the start never answered", "silence@0x8040", 0, 10, false},
        {"five unanswered, stopped, started again, nine more unanswered", "silence@0x8040*14", 5,
         15, true},
    };
    constexpr int kBlocks = 3;
    constexpr uint8_t kUntouched = 0xEE;
    for (Line line : {Line::Tcp, Line::Pty}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(NameOf(line)) + ", " + c.What);
            Simulator simulator(Encoder(), {}, {}, Plan(c.Fault));
            Bytes held((kBlocks + 1) * 32);
            for (size_t i = 0; i < held.size(); ++i)
                held[i] = static_cast<uint8_t>(0x80 + i);
            simulator.device().writeMemory(0x100, held);
            auto link = Connect(simulator, line);
            TCommThread& thread = *link->Thread;
            for (int pass = 0; pass < 4 && thread.CommState.load() != csReady; ++pass)
                thread.Pass();
            ASSERT_EQ(thread.CommState.load(), csReady);

            std::vector<uint8_t> buffer(held.size(), kUntouched);
            TLinkShared& shared = thread.Shared();
            shared.FwStartAddress = 0x100;
            shared.FwSizeValue = kBlocks * 32;
            shared.ReadBuffer = buffer.data();
            shared.ReadBufferSize = static_cast<int64_t>(buffer.size());
            thread.CommState = csFwReadStart;
            if (c.StopAfter > 0) {
                for (int pass = 0; pass < c.StopAfter; ++pass)
                    thread.Pass();
                ASSERT_EQ(thread.CommState.load(), csFwReadStart);
                thread.CommState = csReady;
                thread.Pass();
                thread.CommState = csFwReadStart;
            }
            // Far more passes than the read needs; a start sent for ever keeps its state.
            for (int pass = 0;
                 pass < 40 && !thread.Terminated() && thread.CommState.load() != csFwReadDone;
                 ++pass)
                thread.Pass();

            int starts = 0;
            for (const Request& request : simulator.requests())
                starts += !request.isProbe() && request.number == 0x8040;
            EXPECT_EQ(starts, c.Starts);
            if (c.Read) {
                EXPECT_EQ(thread.CommState.load(), csFwReadDone);
                EXPECT_FALSE(thread.Terminated());
                EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), held);
            } else {
                EXPECT_TRUE(thread.Terminated());
                EXPECT_EQ(thread.CommState.load(), csClosed);
                EXPECT_EQ(thread.EndState(), csClosed);
                EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), Bytes(buffer.size(), kUntouched));
            }
        }
    }
}

TEST(SimulatorOverTcp, ClosingEndsAReceiveThatWaitsForASilentDevice) {
    Simulator simulator(Encoder(), {}, {}, Plan("silence@0x8001"));
    auto link = SimLink::Tcp(simulator);
    bool result = true;
    std::thread reader([&] { result = link->Thread->ReadTelegram(0x8001, 0); });
    ASSERT_TRUE(simulator.waitForRequests(1, std::chrono::seconds(5)));
    link->Thread->InterruptTransport();
    reader.join();
    EXPECT_FALSE(result);
    EXPECT_TRUE(link->EndsWith(" CMD TimeOut "));
}

TEST(SimulatorOverTcp, NoListenerMeansNoLink) {
    uint16_t freePort;
    {
        Simulator probe(Encoder());
        freePort = probe.startTcp(0).value_or(1);
    }
    SimLink link("127.0.0.1:" + std::to_string(freePort), 10);
    EXPECT_EQ(link.Thread->CommState.load(), csClosed);
}

TEST(SimulatorOverPty, ProbesAndReads) {
    Simulator simulator(Encoder());
    auto link = SimLink::Pty(simulator);
    TCommThread& thread = *link->Thread;
    ASSERT_EQ(thread.CommState.load(), csLinkSearch);
    EXPECT_EQ(thread.PcCommand(), 1);
    EXPECT_FALSE(thread.MirrorMode());
    EXPECT_TRUE(link->EndsWith(" OK, Only Device found"));
    ASSERT_TRUE(thread.ReadTelegram(0x8002, 0));
    EXPECT_EQ(link->Text(), "14.03.2024");
    const SimParameterInfo* parameter = WritableDword(simulator.device().typeFile());
    ASSERT_NE(parameter, nullptr);
    const int32_t value = 77;
    ASSERT_TRUE(thread.WriteTelegram(parameter->number, reinterpret_cast<const uint8_t*>(&value), 0,
                                     true, 4));
    EXPECT_EQ(simulator.device().integerValue(parameter->number), value);
}

TEST(SimulatorOverPty, ProbeResults) {
    struct Case {
        const char* What;
        AdapterModel Adapter;
        uint8_t DeviceResult;
        int Baud;
        uint8_t Expected;
        bool Mirror;
        const char* Word;
    };
    const Case cases[] = {
        {"device alone", AdapterModel::None, 1, 9600, 1, false, " OK, Only Device found"},
        {"hash device", AdapterModel::None, 72, 9600, 72, false, " OK, Only Device found"},
        {"adapter and device", AdapterModel::Echo, 1, 9600, 1, true,
         " OK, PC-Adapter + Device found"},
        {"adapter only", AdapterModel::AdapterOnly, 1, 9600, 0, true, " PC-Adapter found"},
        {"wrong speed", AdapterModel::None, 1, 38400, 0, false, " No response "},
    };
    for (const Case& c : cases) {
        DeviceConfig config;
        config.probeResult = c.DeviceResult;
        Simulator simulator(Encoder(), config, {c.Adapter, 9600});
        auto link = SimLink::Pty(simulator, c.Baud);
        EXPECT_EQ(link->Thread->PcCommand(), c.Expected) << c.What;
        EXPECT_EQ(link->Thread->MirrorMode(), c.Mirror) << c.What;
        EXPECT_TRUE(link->EndsWith(c.Word)) << c.What << ": " << link->LastLine();
    }
}

TEST(SimulatorOverPty, MirrorModeReadsTheEchoFirst) {
    Simulator simulator(Encoder(), {}, {AdapterModel::Echo, 9600});
    auto link = SimLink::Pty(simulator);
    TCommThread& thread = *link->Thread;
    ASSERT_EQ(thread.PcCommand(), 1);
    ASSERT_TRUE(thread.MirrorMode());
    ASSERT_TRUE(thread.ReadTelegram(0x8001, 0));
    EXPECT_EQ(link->Text(), "V1.00");
    EXPECT_NE(link->Log->GetLine(link->Log->LineCount() - 2).find(" Mirror : FF01400280"),
              std::string::npos);
    const uint16_t serial = 815;
    ASSERT_TRUE(thread.WriteSystemTelegram(0x8047, reinterpret_cast<const uint8_t*>(&serial), 2));
    EXPECT_EQ(simulator.device().serialNumber(), 815);
}

TEST(SimulatorOverPty, SilenceEndsAtTheReadTimeOut) {
    Simulator simulator(Encoder(), {}, {}, Plan("silence@0x8001*1"));
    auto link = SimLink::Pty(simulator);
    TCommThread& thread = *link->Thread;
    EXPECT_FALSE(thread.ReadTelegram(0x8001, 0));
    EXPECT_TRUE(link->EndsWith(" CMD TimeOut "));
    EXPECT_TRUE(thread.ReadTelegram(0x8001, 0));
    EXPECT_EQ(link->Text(), "V1.00");
}

TEST(SimulatorOverPty, ZqicWithoutAValidAnswerIsEightZeroBytes) {
    Simulator simulator(Encoder(), {}, {}, Plan("silence@0x8003"));
    auto link = SimLink::Pty(simulator);
    EXPECT_TRUE(link->Thread->ReadTelegram(0x8003, 0));
    EXPECT_TRUE(link->EndsWith(" no valid ZQIC "));
    EXPECT_EQ(std::vector<uint8_t>(link->Thread->DataArea(), link->Thread->DataArea() + 8),
              std::vector<uint8_t>(8, 0));
}
