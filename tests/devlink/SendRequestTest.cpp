#include "FakeLink.h"

#include "devlink/CommThread.h"
#include "devlink/LinkSettings.h"

#include <gtest/gtest.h>

#include <limits>

using EventList = std::vector<std::string>;

namespace {

constexpr int32_t kChar = 1000; // CharDelay of these cases
constexpr int32_t kCmd = 2000;  // CmdDelay of these cases

struct PacedLink {
    LinkEvents Events;
    FakeClock Clock{Events};
    TLibraryState Library;
    FakeTransport* Port = nullptr;
    std::unique_ptr<TCommThread> Thread;

    PacedLink(uint8_t code, int32_t osClass, int baud = 9600) {
        auto transport = std::make_unique<FakeTransport>(Events);
        Port = transport.get();
        Thread =
            std::make_unique<TCommThread>(MakeLinkSettings("COM1", code, kChar, kCmd, osClass, 1),
                                          Library, Clock, std::move(transport));
        Thread->SetBaudRate(baud);
        Events.Items.clear();
    }
    EventList Send(int count) {
        std::vector<uint8_t> frame(static_cast<size_t>(count), 0x55);
        EXPECT_TRUE(Thread->SendRequest(frame.data(), count));
        return Events.Items;
    }
};

std::string Wait(int64_t us) {
    return "wait " + std::to_string(us);
}
const std::string kSendDirection = "rts on dtr off";
const std::string kReceiveDirection = "rts off dtr on";

EventList Repeat(const EventList& group, int times) {
    EventList all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

EventList Join(std::initializer_list<EventList> parts) {
    EventList all;
    for (const EventList& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(SendRequest, ModernSystemsWriteTheFrameAtOnce) {
    struct Case {
        const char* What;
        uint8_t Code;
        int Count;
        int Baud;
        EventList Expected;
    };
    const Case cases[] = {
        {"plain, 7 bytes",
         3,
         7,
         9600,
         {kSendDirection, Wait(10000), "send 7", Wait(kCmd + 7 * kChar), kReceiveDirection}},
        {"search at 57600: longer pause before, no character time after",
         1,
         7,
         57600,
         {kSendDirection, Wait(30000), "send 7", Wait(kCmd), kReceiveDirection}},
        {"plain, long frame",
         3,
         40,
         9600,
         {kSendDirection, Wait(10000), "send 40", Wait(kCmd + 14000), kReceiveDirection}},
        {"plain, 32 bytes is not long yet",
         3,
         32,
         9600,
         {kSendDirection, Wait(10000), "send 32", Wait(kCmd + 32 * kChar), kReceiveDirection}},
        {"block write keeps the character time of long frames",
         4,
         40,
         9600,
         {kSendDirection, Wait(10000), "send 40", Wait(kCmd + 40 * kChar), kReceiveDirection}},
    };
    for (const Case& c : cases) {
        PacedLink link(c.Code, 6, c.Baud);
        EXPECT_EQ(link.Send(c.Count), c.Expected) << c.What;
    }
}

TEST(SendRequest, ByteWriteGroupsSpaceEveryCharacter) {
    const EventList spaced{"send 1", Wait(kChar * 3 / 2)};
    {
        PacedLink link(7, 6);
        EXPECT_EQ(link.Send(9), Join({{kSendDirection, Wait(10000)},
                                      Repeat(spaced, 9),
                                      {Wait(kCmd + 3 * kChar), kReceiveDirection}}));
    }
    {
        PacedLink link(6, 6); // half the frame's character time
        EXPECT_EQ(link.Send(8), Join({{kSendDirection, Wait(10000)},
                                      Repeat(spaced, 8),
                                      {Wait(kCmd + 4 * kChar), kReceiveDirection}}));
    }
    {
        PacedLink link(6, 6); // not a block writer: a long frame gets the fixed time, halved
        EXPECT_EQ(link.Send(40), Join({{kSendDirection, Wait(10000)},
                                       Repeat(spaced, 40),
                                       {Wait(kCmd + 7000), kReceiveDirection}}));
    }
    {
        PacedLink link(8, 6); // block writer: 40 character times, a third of them
        EXPECT_EQ(link.Send(39), Join({{kSendDirection, Wait(10000)},
                                       Repeat(spaced, 39),
                                       {Wait(kCmd + 13 * kChar), kReceiveDirection}}));
    }
}

TEST(SendRequest, AShortWriteIsCompletedByteByByte) {
    PacedLink link(3, 10);
    link.Port->LimitNextWrite(3);
    EXPECT_EQ(link.Send(7), Join({{kSendDirection, Wait(10000), "send 3"},
                                  Repeat({"send 1", Wait(1500)}, 4),
                                  {Wait(kCmd + 7 * kChar), kReceiveDirection}}));
    EXPECT_EQ(link.Port->Sent.size(), 7u);
}

TEST(SendRequest, OlderSystemsTransmitCharacterByCharacter) {
    {
        PacedLink link(3, 2); // one character at a time, each until the transmitter is empty
        EXPECT_EQ(link.Send(3), Join({{kSendDirection, Wait(10000)},
                                      Repeat({"send 1", "drain"}, 3),
                                      {Wait(2 * kCmd), kReceiveDirection}}));
    }
    {
        PacedLink link(3, 3); // NT spaces the characters itself
        EXPECT_EQ(link.Send(2), Join({{kSendDirection, Wait(10000)},
                                      Repeat({"send 1", Wait(kChar), "drain"}, 2),
                                      {Wait(2 * kCmd), kReceiveDirection}}));
    }
    {
        PacedLink link(3, 2); // a refused character is not waited for
        link.Port->RefuseSingleBytes(true);
        EXPECT_EQ(link.Send(2), Join({{kSendDirection, Wait(10000)},
                                      Repeat({"send 0"}, 2),
                                      {Wait(2 * kCmd), kReceiveDirection}}));
    }
    {
        PacedLink link(5, 2); // block write group
        EXPECT_EQ(link.Send(7), (EventList{kSendDirection, Wait(10000), "send 7",
                                           Wait(kCmd + 7 * kChar), kReceiveDirection}));
    }
    {
        PacedLink link(7, 1); // block write, a third of the character time
        EXPECT_EQ(link.Send(9), (EventList{kSendDirection, Wait(10000), "send 9",
                                           Wait(kCmd + 3 * kChar), kReceiveDirection}));
    }
}

TEST(SendRequest, OtherLinksPauseWithoutLines) {
    {
        PacedLink link(2, 6); // IrDA: the adapter needs no direction switching
        EXPECT_EQ(link.Send(7), (EventList{Wait(10000), "send 7", Wait(kCmd + 7 * kChar)}));
    }
    {
        PacedLink link(10, 6);
        EXPECT_EQ(link.Send(7), (EventList{Wait(25000), "send 7"}));
    }
    {
        PacedLink link(9, 6);
        EXPECT_EQ(link.Send(7), (EventList{Wait(25000), "send 7", Wait(3500)}));
    }
}

TEST(SendRequest, IrdaWakeUpSequence) {
    PacedLink link(2, 6);
    link.Thread->IrdaWakeUp();
    EXPECT_EQ(link.Events.Items,
              (EventList{"rts off dtr off", "baud 110", Wait(10000), "send 1", Wait(kCmd + kChar),
                         "sleep 100", "baud 9600", "rts on dtr on", "sleep 100", "rts on dtr off",
                         "sleep 1", "rts on dtr on"}));
    EXPECT_EQ(link.Port->Sent, std::vector<uint8_t>{0x00});
    EXPECT_EQ(link.Thread->BaudRate(), 9600);
}

TEST(LinkSettings, InterfaceCodesChooseTransportAndPacing) {
    struct Case {
        uint8_t Code;
        LinkKind Kind;
        bool Search, Block, Byte;
        int Divisor;
    };
    const Case cases[] = {
        {0, LinkKind::Serial, true, false, false, 1},
        {1, LinkKind::Serial, true, false, false, 1},
        {2, LinkKind::Irda, false, false, false, 1},
        {3, LinkKind::Serial, false, false, false, 1},
        {4, LinkKind::Serial, false, true, false, 1},
        {5, LinkKind::Serial, false, true, false, 1},
        {6, LinkKind::Serial, false, false, true, 2},
        {7, LinkKind::Serial, false, true, true, 3},
        {8, LinkKind::Serial, false, true, true, 3},
        {9, LinkKind::I2C, false, false, false, 1},
        {10, LinkKind::Tcp, false, false, false, 1},
        {11, LinkKind::UsbHid, false, false, false, 1},
        {12, LinkKind::Serial, true, false, false, 1},
        {255, LinkKind::Serial, true, false, false, 1},
    };
    for (const Case& c : cases) {
        const TLinkSettings link = MakeLinkSettings("COM1", c.Code, 1000, 1000, 10, 1);
        EXPECT_EQ(link.Kind, c.Kind) << int(c.Code);
        EXPECT_EQ(link.BaudSearch, c.Search) << int(c.Code);
        EXPECT_EQ(link.BlockWrite, c.Block) << int(c.Code);
        EXPECT_EQ(link.ByteWrite, c.Byte) << int(c.Code);
        EXPECT_EQ(link.ExtraWaitDivisor, c.Divisor) << int(c.Code);
    }
    // The older build has no USB-HID: code 11 is a searching serial link.
    const TLinkSettings older = MakeLinkSettings("0xA361", 11, 0, 25, 10, 1, kOlderBuild);
    EXPECT_EQ(older.Kind, LinkKind::Serial);
    EXPECT_TRUE(older.BaudSearch);
    EXPECT_EQ(older.CmdDelay, 1000);
}

TEST(LinkSettings, DelaysBelowHalfAMillisecondBecomeOne) {
    struct Case {
        uint8_t Code;
        int32_t CharIn, CmdIn, CharOut;
        int64_t CmdOut;
    };
    constexpr int32_t kLongest = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {3, 200, 0, 1000, 1000},
        {3, 499, 500, 1000, 500},
        {3, 2500, 800, 2500, 800},
        {11, 0, 25, 1000, 15000},
        {11, 0, 5, 1000, 0},
        {11, 0, 20, 1000, 10000},
        {11, 0, 10, 1000, 0},
        // The longest HID cycle in microseconds does not fit 32 bits.
        {11, 0, kLongest, 1000, (int64_t{kLongest} - 10) * 1000},
        {3, kLongest, kLongest, kLongest, kLongest},
    };
    for (const Case& c : cases) {
        const TLinkSettings link = MakeLinkSettings("", c.Code, c.CharIn, c.CmdIn, 10, 1);
        EXPECT_EQ(link.CharDelay, c.CharOut) << int(c.Code) << " " << c.CharIn;
        EXPECT_EQ(link.CmdDelay, c.CmdOut) << int(c.Code) << " " << c.CmdIn;
    }
}

TEST(MicroClock, AWaitLastsAtLeastItsTime) {
    for (int64_t us : {0, 150, 1500}) {
        const int64_t before = MicroClock();
        const int64_t waited = WaitMicroseconds(us);
        EXPECT_GE(waited, us);
        EXPECT_GE(MicroClock() - before, us);
    }
}
