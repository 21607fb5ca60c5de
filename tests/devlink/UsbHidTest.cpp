// The USB-HID link against scripted devices of the fake hidapi: report lengths from the device,
// frames that do not fit a report, a device that goes away, and the HID object's life.
#include "FakeHidapi.h"

#include "devlink/CommThread.h"
#include "devlink/UsbHid.h"
#include "tests/devsim/SimDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

qntlsim::SimTypeFile Encoder() {
    auto file = qntlsim::SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ");
    EXPECT_TRUE(file.has_value());
    return file ? *file : qntlsim::SimTypeFile{};
}

// A frame of the given length as the link sends it (only the header matters to the fake).
fakehid::Bytes Frame(int length) {
    fakehid::Bytes frame(static_cast<size_t>(length), 0);
    frame[0] = 0xFF;
    frame[1] = 1;
    frame[2] = 0x40;
    frame[3] = static_cast<uint8_t>(length - 5);
    return frame;
}

template <class Predicate> bool Eventually(Predicate done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class UsbHid : public ::testing::Test {
protected:
    void SetUp() override { fakehid::Reset(); }
    void TearDown() override {
        if (m_Thread) {
            m_Thread->InterruptTransport();
            m_Thread->Terminate();
            m_Thread->WaitFor();
        }
        fakehid::Reset();
    }

    // The simulated encoder as a HID device with these report data lengths (0: no descriptor).
    void AttachEncoder(int inputBytes, int outputBytes) {
        fakehid::Device device;
        if (inputBytes > 0)
            device.Descriptor = fakehid::Descriptor(inputBytes, outputBytes);
        device.Answer = [this](const fakehid::Bytes& frame) {
            const auto request = qntlsim::decodeRequest(frame);
            if (!request || (request->number == 0x8011 && m_SilentSave))
                return fakehid::Bytes{};
            return m_Device.handle(*request).bytes;
        };
        fakehid::Attach(device);
    }
    bool Open() {
        m_Thread =
            std::make_unique<TCommThread>(MakeLinkSettings("0xA361", 11, 0, 10, 10, 1), m_Library);
        m_Thread->UseShared(m_Shared);
        m_Thread->OpenTransport();
        m_Thread->Start();
        return m_Thread->CommState.load() != csClosed;
    }
    bool WaitFor(int32_t state) {
        return Eventually([&] { return m_Thread->CommState.load() == state; });
    }

    qntlsim::SimDevice m_Device{Encoder()};
    fakehid::Bytes m_Held; // a late answer, sent with the reports of the next frame
    bool m_SilentSave = false;
    TLibraryState m_Library;
    TLinkShared m_Shared;
    std::unique_ptr<TCommThread> m_Thread;
};

} // namespace

TEST_F(UsbHid, ReportLengthsComeFromTheDevice) {
    struct Case {
        int InputBytes, OutputBytes; // 0: the device gives no descriptor
        int Input, Output;
    };
    for (const Case& c :
         {Case{32, 32, 33, 33}, Case{64, 64, 65, 65}, Case{40, 24, 41, 25}, Case{0, 0, 65, 65}}) {
        fakehid::Reset();
        AttachEncoder(c.InputBytes, c.OutputBytes);
        m_Thread.reset();
        ASSERT_TRUE(Open()) << c.InputBytes;
        ASSERT_TRUE(WaitFor(csReady)) << c.InputBytes;
        EXPECT_EQ(m_Thread->GetText(TCommThread::Text::DeviceId), "SimEncoder 100");
        const TUSB_HID_Form::ReportLengths lengths = m_Library.HidForm->Lengths();
        EXPECT_EQ(lengths.Input, c.Input) << c.InputBytes;
        EXPECT_EQ(lengths.Output, c.Output) << c.InputBytes;
        for (const fakehid::Bytes& report : fakehid::WrittenReports()) {
            ASSERT_EQ(report.size(), static_cast<size_t>(c.Output)) << c.InputBytes;
            EXPECT_EQ(std::string(report.begin() + 1, report.begin() + 5), "QNTL");
        }
        m_Thread->Terminate();
        m_Thread->WaitFor();
    }
}

TEST_F(UsbHid, ReportDescriptorsWithNumberedReports) {
    // Report 1: 10 input bytes; report 2: 20 input bytes and 3 output bytes, inside push and pop.
    const uint8_t descriptor[] = {
        0x06, 0x00, 0xFF, 0xA1, 0x01, 0x75, 0x08,             // vendor page, 8-bit fields
        0x85, 0x01, 0x95, 0x0A, 0x09, 0x01, 0x81, 0x02,       // id 1, 10 inputs
        0xA4, 0x85, 0x02, 0x95, 0x14, 0x09, 0x01, 0x81, 0x02, // push, id 2, 20 inputs
        0x75, 0x01, 0x95, 0x18, 0x91, 0x02, 0xB4,             // 24 output bits, pop
        0xFE, 0x01, 0x00, 0x00,                               // a long item is skipped
        0x95, 0x02, 0x81, 0x02, 0xC0,                         // id 1 again: 2 more inputs
    };
    const auto lengths = TUSB_HID_Form::ParseReportDescriptor(descriptor, sizeof descriptor);
    EXPECT_EQ(lengths.Input, 21);
    EXPECT_EQ(lengths.Output, 4);
    // A cut descriptor is read as far as it goes; a cut item counts no more.
    EXPECT_EQ(TUSB_HID_Form::ParseReportDescriptor(descriptor, 14).Input, 0);
    EXPECT_EQ(TUSB_HID_Form::ParseReportDescriptor(descriptor, 15).Input, 11);
}

TEST_F(UsbHid, AFrameTheOutputReportCannotCarryIsRefusedAndTheDeviceStays) {
    struct Case {
        int ReportBytes;
        int Longest; // frame bytes one output report carries
    };
    for (const Case& c : {Case{64, 60}, Case{32, 28}}) {
        fakehid::Reset();
        AttachEncoder(c.ReportBytes, c.ReportBytes);
        TUSB_HID_Form hid;
        ASSERT_TRUE(hid.FindTheHID(0xA361, 0x0403));
        EXPECT_EQ(hid.FrameRoom(), c.Longest);
        EXPECT_FALSE(hid.HidSend(Frame(c.Longest + 1).data(), c.Longest + 1)) << c.ReportBytes;
        EXPECT_TRUE(fakehid::WrittenReports().empty()) << c.ReportBytes;
        EXPECT_TRUE(hid.Found()) << c.ReportBytes;
        EXPECT_FALSE(hid.TimedOut()) << c.ReportBytes;
        uint8_t answer[4];
        EXPECT_EQ(hid.Read(answer, 4, 300), 0); // nothing went out, nothing is taken
        // The longest frame that fits goes out whole in one report of the device's length.
        EXPECT_TRUE(hid.HidSend(Frame(c.Longest).data(), c.Longest)) << c.ReportBytes;
        ASSERT_EQ(fakehid::WrittenReports().size(), 1u);
        const fakehid::Bytes report = fakehid::WrittenReports()[0];
        EXPECT_EQ(report.size(), static_cast<size_t>(c.ReportBytes + 1));
        EXPECT_EQ(fakehid::Bytes(report.begin() + 5, report.begin() + 5 + c.Longest),
                  Frame(c.Longest));
    }
}

TEST_F(UsbHid, AnAnswerIsNeverTakenBeyondTheInputReport) {
    fakehid::Device device;
    device.Descriptor = fakehid::Descriptor(16, 16);
    device.Answer = [](const fakehid::Bytes&) { return fakehid::Bytes(40, 0xAB); };
    fakehid::Attach(device);
    TUSB_HID_Form hid;
    ASSERT_TRUE(hid.FindTheHID(0xA361, 0x0403));
    ASSERT_TRUE(hid.HidSend(Frame(7).data(), 7));
    std::vector<uint8_t> destination(300, 0xEE);
    // The answer's rest starts at offset 4: only what the 16 data bytes hold is there.
    EXPECT_EQ(hid.HidReceive(destination.data(), 255, 4), 12);
    EXPECT_EQ(destination[11], 0xAB);
    EXPECT_EQ(destination[12], 0xEE);
    EXPECT_EQ(hid.HidReceive(destination.data(), 10, 20), 0);
    EXPECT_EQ(hid.HidReceive(destination.data(), 10, -1), 0);
}

TEST_F(UsbHid, AFailedWriteLosesTheDeviceAndTheLinkFindsItAgain) {
    AttachEncoder(64, 64);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitFor(csReady));
    m_Shared.PrmList.Load()->AddItem(0x1000, 7, 1, 4, 0);
    m_Library.CopyFlag = 1;
    m_Thread->CommState = csCycle;
    ASSERT_TRUE(Eventually([&] { return m_Shared.GoodReads.load() >= 2; }));
    fakehid::FailWrites(1);
    ASSERT_TRUE(Eventually([] { return fakehid::Opens() >= 2; }));
    const int32_t before = m_Shared.GoodReads.load();
    EXPECT_TRUE(Eventually([&] { return m_Shared.GoodReads.load() >= before + 3; }));
    EXPECT_EQ(m_Thread->CommState.load(), csCycle);
    EXPECT_TRUE(m_Library.HidForm->Found());
}

TEST_F(UsbHid, ALinkOfAnotherKindDiscardsTheHidObject) {
    struct Case {
        const char* Port;
        uint8_t Code;
        bool Kept;
    };
    for (const Case& c :
         {Case{"127.0.0.1:1", 10, false}, Case{"/nonexistent/tty", 3, false}, Case{"", 9, true}}) {
        TLibraryState library;
        library.HidForm = std::make_shared<TUSB_HID_Form>();
        TCommThread thread(MakeLinkSettings(c.Port, c.Code, 0, 0, 10, 1), library);
        ::testing::internal::CaptureStderr(); // the I2C link without a board reports it there
        thread.OpenTransport();
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(library.HidForm != nullptr, c.Kept) << int(c.Code);
    }
}

TEST_F(UsbHid, ClosingEndsTheSaveWaitAtOnce) {
    m_SilentSave = true;
    AttachEncoder(64, 64);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitFor(csReady));
    const uint8_t one = 1;
    auto list = m_Shared.PrmList.Load();
    list->AddItem(0x2001, 2, 0, 1, 0);
    list->SetValue(0x2001, &one, 1);
    m_Thread->CommState = csWriteList;
    auto savesSent = [] {
        for (const fakehid::Bytes& report : fakehid::WrittenReports())
            if (report[9] == 0x80 && report[10] == 0x11)
                return true;
        return false;
    };
    ASSERT_TRUE(Eventually(savesSent));
    auto closing = std::async(std::launch::async, [this] {
        m_Thread->InterruptTransport();
        m_Thread->Terminate();
        m_Thread->WaitFor();
    });
    // The device would keep the link waiting twelve seconds for its answer.
    EXPECT_EQ(closing.wait_for(3s), std::future_status::ready);
    closing.wait();
    EXPECT_EQ(m_Thread->CommState.load(), csClosed);
    EXPECT_FALSE(m_Library.HidForm->TimedOut()); // closing is no lost device
}

// A HID device whose input reports bring late and unasked answers: the link drops the reports it
// did not ask for and those left over from before each request, so every value stays its own.
TEST_F(UsbHid, LateAndUnaskedReportsNeverPutAValueOnAnotherParameter) {
    const std::pair<uint16_t, fakehid::Bytes> own[] = {{0x1000, {0x11, 0x11, 0, 0}},
                                                       {0x1001, {0x22, 0x02}},
                                                       {0x1002, {0x33}},
                                                       {0x1003, {0x44, 4}}};
    for (const auto& [number, value] : own)
        ASSERT_TRUE(m_Device.setValue(number, value));
    qntlsim::FaultPlan faults;
    for (const char* rule : {"strayfirst@0x1001", "stray@0x1002", "late:400@0x1003#2"})
        ASSERT_TRUE(faults.add(rule));
    m_Device.setFaults(faults);
    fakehid::Device device;
    device.Descriptor = fakehid::Descriptor(64, 64);
    // The reports after one frame: an answer held back as late comes before the next answer.
    device.Reports = [this](const fakehid::Bytes& frame) {
        std::vector<fakehid::Bytes> reports;
        const auto request = qntlsim::decodeRequest(frame);
        if (!request)
            return reports;
        reports.push_back(std::move(m_Held));
        m_Held.clear();
        qntlsim::Reply reply = m_Device.handle(*request);
        reports.push_back(reply.strayBefore);
        if (reply.delay.count() > 0)
            m_Held = reply.bytes;
        else
            reports.push_back(reply.bytes);
        reports.push_back(reply.strayAfter);
        return reports;
    };
    fakehid::Attach(device);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitFor(csReady));
    auto list = m_Shared.PrmList.Load();
    list->AddItem(0x1000, 7, 1, 4, 0);
    list->AddItem(0x1001, 6, 1, 2, 0);
    list->AddItem(0x1002, 5, 1, 1, 0);
    list->AddItem(0x1003, 3, 1, 2, 0);
    m_Library.CopyFlag = 1;
    m_Thread->CommState = csCycle;
    // The late answer is the second read of 0x1003, in the second pass; three more passes follow.
    ASSERT_TRUE(Eventually([&] { return m_Shared.GoodReads.load() >= 20; }));
    EXPECT_EQ(m_Thread->CommState.load(), csCycle);
    EXPECT_EQ(m_Shared.FailedReads.load(), 1); // the read whose answer came late
    for (const auto& [number, value] : own) {
        uint8_t held[512] = {};
        ASSERT_TRUE(list->GetValue(static_cast<int16_t>(number), held));
        EXPECT_EQ(fakehid::Bytes(held, held + value.size()), value) << std::hex << number;
    }
    EXPECT_GE(m_Thread->StrayInputs(), 3);
}
