// The communication thread's state loop against the device simulator over TCP: how a link ends,
// retries of identification, and the states the caller may write.
#include "devlink/CommThread.h"
#include "tests/devsim/Simulator.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

using namespace qntlsim;
using namespace std::chrono_literals;

namespace {

SimTypeFile Encoder() {
    auto file = SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ");
    EXPECT_TRUE(file.has_value());
    return file ? *file : SimTypeFile{};
}

FaultPlan Plan(const char* rule) {
    FaultPlan plan(3);
    std::string error;
    EXPECT_TRUE(plan.add(rule, &error)) << error;
    return plan;
}

// A running thread on a TCP link to the simulator.
struct RunningLink {
    explicit RunningLink(Simulator& simulator, const TBuildProfile& profile = kNewerBuild,
                         TLinkClock& clock = TLinkClock::Real()) {
        const auto port = simulator.startTcp(0);
        EXPECT_TRUE(port.has_value());
        const std::string address = "127.0.0.1:" + std::to_string(port.value_or(1));
        Thread = std::make_unique<TCommThread>(
            MakeLinkSettings(address.c_str(), 10, 0, 0, 10, 1, profile), Library, clock);
        Thread->UseShared(Shared);
        Thread->OpenTransport();
        Thread->Start();
    }
    ~RunningLink() {
        Thread->InterruptTransport();
        Thread->Terminate();
        Thread->WaitFor();
    }
    bool WaitFor(int state, std::chrono::milliseconds deadline = 15s) const {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            if (Thread->CommState.load() == state)
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    TLibraryState Library;
    TLinkShared Shared;
    std::unique_ptr<TCommThread> Thread;
};

} // namespace

TEST(CommThread, FiveMissingAnswersInCyclicReadingEndTheLinkAsLost) {
    Simulator simulator(Encoder(), {}, {}, Plan("silence@0x1000"));
    RunningLink link(simulator);
    ASSERT_TRUE(link.WaitFor(csReady));
    link.Shared.PrmList.Load()->AddItem(0x1000, 7, 1, 4, 0);
    link.Library.CopyFlag = 1;
    link.Thread->CommState = csCycle;
    ASSERT_TRUE(link.WaitFor(csClosed));
    EXPECT_EQ(link.Thread->EndState(), csLinkLost);
    EXPECT_EQ(link.Shared.FailedReads.load(), 5);
    EXPECT_EQ(link.Library.LinkReady.load(), 0);
    // The thread has ended by itself and discarded its lists.
    link.Thread->WaitFor();
    EXPECT_EQ(link.Shared.PrmList.Load(), nullptr);
}

TEST(CommThread, SixFailedReadsOfOneItemEndTheReadAllWithoutReachingTheCycle) {
    Simulator simulator(Encoder(), {}, {}, Plan("badcrc@0x2000"));
    RunningLink link(simulator);
    ASSERT_TRUE(link.WaitFor(csReady));
    link.Shared.PrmList.Load()->AddItem(0x2000, 4, 0, 4, 0);
    link.Thread->CommState = csReadList;
    ASSERT_TRUE(link.WaitFor(csClosed));
    EXPECT_EQ(link.Thread->EndState(), csClosed);
    int reads = 0;
    for (const Request& request : simulator.requests())
        reads += request.number == 0x2000;
    EXPECT_EQ(reads, 6);
}

TEST(CommThread, IdentificationThatFailsOnceSucceedsInTheNextPass) {
    Simulator simulator(Encoder(), {}, {}, Plan("badcrc@0x8001#1"));
    RunningLink link(simulator);
    ASSERT_TRUE(link.WaitFor(csReady));
    EXPECT_EQ(link.Library.LinkReady.load(), 1);
    EXPECT_EQ(link.Thread->GetText(TCommThread::Text::Version), "V1.00");
    EXPECT_EQ(simulator.requests().size(), 10u); // two passes of five items
}

TEST(CommThread, IdentificationTextsKeepAtMost32Characters) {
    DeviceConfig config;
    config.deviceId = std::string(40, 'D');
    Simulator simulator(Encoder(), config);
    RunningLink link(simulator);
    ASSERT_TRUE(link.WaitFor(csReady));
    EXPECT_EQ(link.Thread->GetText(TCommThread::Text::DeviceId), std::string(32, 'D'));
}

TEST(CommThread, AStateAboveTheBuildsLastIsReplacedByIdentification) {
    struct Case {
        const char* What;
        const TBuildProfile& Profile;
        int32_t State;
        uint16_t FirstNumber; // of the next pass
    };
    const Case cases[] = {
        {"newer, 30", kNewerBuild, 30, 0x8000},
        {"newer, 23", kNewerBuild, csWriteZqic, 0x8048},
        {"older, 23", kOlderBuild, csWriteZqic, 0x8000},
        {"older, 22", kOlderBuild, csDeviceReset, 0x8060},
    };
    for (const Case& c : cases) {
        Simulator simulator(Encoder());
        RunningLink link(simulator, c.Profile);
        ASSERT_TRUE(link.WaitFor(csReady)) << c.What;
        simulator.clearRequests();
        link.Thread->CommState = c.State;
        ASSERT_TRUE(simulator.waitForRequests(1, 5s)) << c.What;
        EXPECT_EQ(simulator.requests().front().number, c.FirstNumber) << c.What;
        if (c.FirstNumber == 0x8000) {
            EXPECT_TRUE(link.WaitFor(csReady)) << c.What;
        }
    }
}

// A clock whose calendar stands at one instant; its waits are real.
class FixedDateClock : public TLinkClock {
public:
    explicit FixedDateClock(std::time_t now) : m_Now(now) {}
    std::time_t WallClock() override { return m_Now; }

private:
    std::time_t m_Now;
};

TEST(CommThread, TheFirmwareInfoBlockIsDatedByTheLinksClock) {
    std::tm noon{};
    noon.tm_year = 2031 - 1900;
    noon.tm_mon = 1;
    noon.tm_mday = 5;
    noon.tm_hour = 12;
    const std::time_t when = timegm(&noon);
    FixedDateClock clock(when);
    Simulator simulator(Encoder());
    RunningLink link(simulator, kNewerBuild, clock);
    ASSERT_TRUE(link.WaitFor(csReady));
    const std::vector<uint8_t> image(32, 0x5A);
    link.Shared.FwImage = image.data();
    link.Shared.FwSizeValue = 31;
    link.Shared.FwWithInfo = 1;
    link.Thread->CommState = csFwStart;
    ASSERT_TRUE(link.WaitFor(csFwDone, 30s));
    const std::array<uint8_t, 32> block = simulator.device().firmwareInfo();
    // The local date of that instant: 5 February 2031 in most time zones.
    std::tm local{};
    localtime_r(&when, &local);
    char date[16];
    std::strftime(date, sizeof date, "%d.%m.%y", &local);
    EXPECT_EQ(std::string(block.begin() + 4, block.begin() + 12), date);
    EXPECT_EQ(std::string(date).substr(3), "02.31");
}

TEST(CommThread, TheFirmwareStatesWaitWhileLinkReadyIsCleared) {
    Simulator simulator(Encoder());
    RunningLink link(simulator);
    ASSERT_TRUE(link.WaitFor(csReady));
    link.Library.LinkReady = 0;
    simulator.clearRequests();
    link.Thread->CommState = csFwStart;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(link.Thread->CommState.load(), csFwStart);
    EXPECT_TRUE(simulator.requests().empty());
    link.Library.LinkReady = 1;
    EXPECT_TRUE(link.WaitFor(csFwSize) || link.WaitFor(csFwData) || link.WaitFor(csFwDone));
}
