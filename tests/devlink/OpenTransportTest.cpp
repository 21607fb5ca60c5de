// Opening a link: which transport a link gets and how a failed opening ends it.
#include "devlink/CommThread.h"
#include "devlink/I2CBus.h"
#include "devlink/UsbHid.h"
#include "platform/posix/I2cBoard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Sets or removes the bus variable for one test and restores it afterwards.
class BusVariable {
public:
    explicit BusVariable(const char* value) {
        const char* old = std::getenv(i2cboard::kBusVariable);
        m_Had = old != nullptr;
        if (old)
            m_Old = old;
        if (value)
            setenv(i2cboard::kBusVariable, value, 1);
        else
            unsetenv(i2cboard::kBusVariable);
        i2cboard::Shutdown();
    }
    ~BusVariable() {
        if (m_Had)
            setenv(i2cboard::kBusVariable, m_Old.c_str(), 1);
        else
            unsetenv(i2cboard::kBusVariable);
        i2cboard::Shutdown();
    }

private:
    bool m_Had = false;
    std::string m_Old;
};

} // namespace

TEST(OpenTransport, WithoutABusTheI2CLinkEndsWithItsMessage) {
    BusVariable none(nullptr);
    TI2CBus bus;
    EXPECT_EQ(bus.OpenBus(), TI2CBus::kLibraryFailed);

    TLibraryState library;
    TLinkShared shared;
    TCommThread thread(MakeLinkSettings("", 9, 0, 0, 10, 1), library);
    thread.UseShared(shared);
    ::testing::internal::CaptureStderr();
    thread.OpenTransport();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "CgosLibInitialize() failed!\n");
    EXPECT_EQ(thread.CommState.load(), csClosed);
    // The thread ends at once; its log keeps the message for the program, also with logging off.
    thread.Start();
    thread.WaitFor();
    ASSERT_NE(shared.Log.Load(), nullptr);
    EXPECT_EQ(shared.Log.Load()->GetLine(0), "CgosLibInitialize() failed!");
}

TEST(OpenTransport, ABusDeviceThatCannotBeOpenedFailsTheBoard) {
    BusVariable missing("/nonexistent/i2c-9");
    TI2CBus bus;
    EXPECT_EQ(bus.OpenBus(), TI2CBus::kBoardFailed);
    EXPECT_FALSE(bus.IsOpen());
    uint8_t answer[7];
    EXPECT_FALSE(bus.ReadBytes(0x31, answer, 7));
}

TEST(OpenTransport, ABusDeviceGivesTheBoardOnePrimaryBus) {
    // Any openable file stands in for the bus device; transfers then fail at the device itself.
    const std::string path = ::testing::TempDir() + "/i2c-standin";
    close(open(path.c_str(), O_CREAT | O_WRONLY, 0600));
    {
        BusVariable bus(path.c_str());
        TI2CBus i2c;
        i2c.SetBoardName(TI2CBus::kBoardName);
        EXPECT_TRUE(i2c.IsOpen());
        uint32_t handle = 0;
        ASSERT_TRUE(i2cboard::OpenBoardByName("E852", &handle));
        EXPECT_EQ(i2cboard::BusCount(handle), 1u);
        EXPECT_TRUE(i2cboard::BusAvailable(handle, 0));
        EXPECT_FALSE(i2cboard::BusAvailable(handle, 1));
        EXPECT_EQ(i2cboard::BusType(handle, 0), i2cboard::kPrimaryBus);
        const uint8_t request[] = {0xFF, 0x01, 0x40, 0x02, 0x80, 0x00, 0x00};
        EXPECT_FALSE(i2c.WriteBytes(0x30, request, 7)); // not an i2c-dev: no slave address
    }
    unlink(path.c_str());
}

TEST(OpenTransport, AMissingSerialPortEndsTheLinkAtOnce) {
    TLibraryState library;
    TCommThread thread(MakeLinkSettings("/dev/no-such-tty", 3, 0, 0, 10, 1), library);
    thread.OpenTransport();
    EXPECT_EQ(thread.CommState.load(), csClosed);
}

TEST(OpenTransport, UsbHidProductIds) {
    const std::pair<const char*, int> cases[] = {
        {"0xA362", 0xA362}, {"0xA367", 0xA367}, {"", 0xA361}, {"COM3", 0xA361}, {"0xa362", 0xA361},
    };
    for (const auto& [port, productId] : cases)
        EXPECT_EQ(TUSB_HID_Form::ProductIdOf(port), productId) << port;
}

TEST(OpenTransport, AMissingUsbHidDeviceEndsTheLink) {
    TLibraryState library;
    // No device of this maker with an unused product id is attached to a test machine.
    TCommThread thread(MakeLinkSettings("0xA36F", 11, 0, 20, 10, 1), library);
    thread.OpenTransport();
    EXPECT_EQ(thread.CommState.load(), csClosed);
    ASSERT_TRUE(library.HidForm);
    EXPECT_FALSE(library.HidForm->Found());
    uint8_t answer[4];
    EXPECT_EQ(library.HidForm->Read(answer, 4, 0), 0);
}
