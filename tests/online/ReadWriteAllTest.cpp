// Reading all, writing all and comparing against the fake device-link library with a scripted
// status, a recording window and a cam table of the test's own.
#include "app/online/ReadWriteAll.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/online/ParaChangeForm.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tests/common/FakeLibrary.h"
#include "tests/common/StartupTestSupport.h"
#include "tests/fakelink/FakeLinkControl.h"
#include "tests/fakelink/FakeProgramDir.h"
#include "tests/online/TestCamRows.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

class RecordingHost : public TReadWriteHost {
public:
    void ShowStatusText(const QString& text) override { Texts << text; }
    void ShowStatusProgress(int steps, bool clear) override { Progress.push_back({steps, clear}); }
    void ShowParameterState(std::uint8_t state) override { States.push_back(state); }
    void SetBusyCursor(bool busy) override { Cursor.push_back(busy); }
    QString DeviceSuffix() const override { return Suffix; }
    void PassStarted() override { ++Passes; }
    void GoOffline() override { ++Offline; }
    std::uint8_t SessionMode() const override { return Session; }
    void SetSessionMode(std::uint8_t mode) override { Session = mode; }
    void SetCycleReached(bool reached) override { CycleReached = reached; }
    bool AutoProgMode() const override { return AutoProg; }
    QString FirmwareText() const override { return Firmware; }
    bool FirmwareButtonOffered() const override { return FirmwareButton; }
    void SetParaChangeMode(std::uint8_t mode) override { DialogModes.push_back(mode); }
    void ShowParaChangeDialog() override {
        ++DialogsShown;
        ParaChangeStatus = Decision;
    }
    bool HashFileLoaded() const override { return HashFile; }
    void WriteProgInfoLog(bool hashedFile) override { Reports.push_back(hashedFile); }
    void CloseMainWindow() override { ++Closed; }

    QStringList Texts;
    std::vector<std::pair<int, bool>> Progress;
    std::vector<std::uint8_t> States;
    std::vector<bool> Cursor;
    QString Suffix;
    int Passes = 0;
    int Offline = 0;
    std::uint8_t Session = 1;
    bool CycleReached = true;
    bool AutoProg = false;
    QString Firmware = QStringLiteral("V1.20");
    bool FirmwareButton = false;
    std::vector<std::uint8_t> DialogModes;
    int DialogsShown = 0;
    std::uint8_t Decision = kParaChangeTaken;
    bool HashFile = false;
    std::vector<bool> Reports;
    int Closed = 0;
};

class ReadWriteAllTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.IsValid());
        ASSERT_TRUE(LoadFakeLibrary(Dir, Fake, "QNTLFAKE"));
        Fake.SetStatus(6);
        SetAppClock(&TestClock);
        SetReadWriteHost(&Host);
        SetLanguage(QStringLiteral("ENG"));
        CreateModelLists();
        ClearCamTable(); // cams of a type file loaded by an earlier test
        ParaChangeStatus = kParaChangeNone;
        Config = TConfiguration();
    }
    void TearDown() override {
        FreeModelLists();
        SetCamRows(nullptr);
        SetReadWriteHost(nullptr);
        SetAppClock(nullptr);
        DeviceLinkApi().Unload();
        SetLanguage(QStringLiteral("GER"));
        BrandIndex = 0;
        BrandFirmName.clear();
    }

    // An item in PrmList with a row in PrmComboList, registered with the library.
    TPrmItem& Add(std::uint16_t number, std::uint8_t type, const char* access = "rw") {
        auto* item = new TPrmItem;
        item->PrmNo = number;
        item->PrmDataType = type;
        item->AccessType = QLatin1String(access);
        item->Writable = item->AccessType.contains(u'w') ? 1 : 0;
        item->Name = QStringLiteral("P%1").arg(number, 4, 16);
        PrmList->Add(item);
        auto* row = new TPrmCombo;
        row->Item = item;
        PrmComboList->Add(row);
        DeviceLinkApi().DLLAddPrmItem(static_cast<int16_t>(number), type, 4, 0, 0);
        return *item;
    }
    template <typename Value> void DeviceHas(std::uint16_t number, Value value) {
        Fake.SetValue(number, &value, sizeof value);
    }
    void QueueStatuses(std::initializer_list<int32_t> statuses) {
        for (int32_t status : statuses)
            Fake.QueueStatus(status);
    }
    std::chrono::microseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(TestClock.Now() - Start);
    }
    std::vector<int> ProgressSteps() const {
        std::vector<int> steps;
        for (const auto& [step, clear] : Host.Progress) {
            if (!clear)
                steps.push_back(step);
        }
        return steps;
    }
    bool Called(const std::string& line) const {
        const auto lines = FakeCallLines(Fake.Calls());
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TFakeProgramDir Dir;
    TFakeLinkControl Fake;
    ManualClock TestClock;
    Clock::TimePoint Start = TestClock.Now();
    RecordingHost Host;
    ScriptedDialogs Dialogs;

    bool ReadAllRequest = false;
    bool WriteAllRequest = true;
    bool ConfirmDifferences = true;
    bool TakeDeviceValues = false;
    std::uint16_t UpdateResult = 0;
    std::uint8_t TickResult = 0;
    TReadWriteState State{ReadAllRequest,   WriteAllRequest, ConfirmDifferences,
                          TakeDeviceValues, UpdateResult,    TickResult};
};

// ---- The read-all wait ---------------------------------------------------------------------

TEST_F(ReadWriteAllTest, ReadAllWaitGrowsTheBarOnePixelPerPollUntilCyclic) {
    Host.Suffix = QStringLiteral(" (Hash-Device)");
    // The first poll, then three polls per step (closed?, lost?, cyclic?); five steps in all. The
    // count of valid answers in the high bytes is no state.
    for (int i = 0; i < 3 * 5; ++i)
        Fake.QueueStatus(4 + 256 * i);
    Fake.QueueStatus(6);

    EXPECT_EQ(ReadAllWait(Host), 6);

    EXPECT_EQ(ProgressSteps(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Host.Progress.front(), std::make_pair(kStatusProgressMax, true));
    EXPECT_EQ(Host.Progress.back(), std::make_pair(kStatusProgressMax, true));
    EXPECT_EQ(Elapsed(), 50ms);
    EXPECT_EQ(Host.Texts, (QStringList{LanguageText(13), LanguageText(15) + " (Hash-Device)"}));
    EXPECT_EQ(Host.Cursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(Host.Passes, 1);
    EXPECT_EQ(FakeCallLines(Fake.Calls()).front(), "DLLUpdateList()");
}

TEST_F(ReadWriteAllTest, ReadAllWaitEndsEarlyOnAClosedOrLostLink) {
    struct Case {
        std::vector<int32_t> Statuses;
        std::uint8_t Result;
        size_t Steps;
    };
    const Case cases[] = {
        {{4, 0}, 0, 1},    // closed, seen by the second poll of a step
        {{4, 4, 7}, 7, 1}, // lost, seen by the third
        {{4, 4, 4, 4, 0}, 0, 2},
        {{6}, 6, 0}, // the library was done before the first poll
    };
    for (const Case& c : cases) {
        Host.Progress.clear();
        for (int32_t status : c.Statuses)
            Fake.QueueStatus(status);
        EXPECT_EQ(ReadAllWait(Host), c.Result);
        EXPECT_EQ(ProgressSteps().size(), c.Steps);
    }
}

TEST_F(ReadWriteAllTest, ReadAllWaitEndsWhenTheLinkIsReplacedOrSwitchedToAnotherStep) {
    // A new link that searches (1) or identifies (3), a block read (21) or its end (16): the list
    // read the wait was waiting for never ends in 6. Should the wait go on, the library would
    // report 6 thirty polls later.
    for (const int32_t other : {1, 3, 21, 16}) {
        SCOPED_TRACE(other);
        Host.Progress.clear();
        Fake.SetStatus(6);
        Fake.QueueStatus(4);
        for (int i = 0; i < 30; ++i)
            Fake.QueueStatus(other);
        Fake.QueueStatus(6);
        EXPECT_EQ(ReadAllWait(Host), other);
        EXPECT_EQ(ProgressSteps().size(), 1u);
        EXPECT_EQ(Host.Cursor.back(), false);
    }
}

TEST_F(ReadWriteAllTest, ReadAllWaitBarStaysFullAfter230Polls) {
    for (int i = 0; i < 3 * 300; ++i)
        Fake.QueueStatus(4);
    Fake.QueueStatus(6);
    ReadAllWait(Host);
    const std::vector<int> steps = ProgressSteps();
    ASSERT_EQ(steps.size(), 300u);
    EXPECT_EQ(steps[229], 230);
    EXPECT_EQ(steps.back(), 230);
    EXPECT_EQ(Elapsed(), 3000ms);
}

// ---- Values by data type ------------------------------------------------------------------

TEST_F(ReadWriteAllTest, EveryDataTypeIsReadIntoTheDeviceValueAndWrittenFromThePcValue) {
    TPrmItem& b = Add(0x1001, PrmType::Byte);
    TPrmItem& w = Add(0x1002, PrmType::Word);
    TPrmItem& dw = Add(0x1003, PrmType::DWord);
    TPrmItem& c = Add(0x1004, PrmType::Char);
    TPrmItem& s = Add(0x1005, PrmType::Short);
    TPrmItem& l = Add(0x1006, PrmType::Long);
    TPrmItem& large = Add(0x1007, PrmType::Large);
    TPrmItem& huge = Add(0x1008, PrmType::Huge);
    TPrmItem& f = Add(0x1009, PrmType::Float);
    TPrmItem& text = Add(0x100A, PrmType::String);
    DeviceHas<std::uint8_t>(0x1001, 200);
    DeviceHas<std::uint16_t>(0x1002, 60000);
    DeviceHas<std::uint32_t>(0x1003, 4000000000u);
    DeviceHas<std::int8_t>(0x1004, -5);
    DeviceHas<std::int16_t>(0x1005, -30000);
    DeviceHas<std::int32_t>(0x1006, -2000000000);
    DeviceHas<std::int64_t>(0x1007, -9000000000000);
    DeviceHas<std::uint64_t>(0x1008, 0xF000000000000001ull);
    DeviceHas<float>(0x1009, 1.5f);
    Fake.SetValue(0x100A, "abc", 4);

    for (TPrmItem* item : *PrmList) {
        item->DeviceValue.fill(0xEE);
        ASSERT_TRUE(ReadsWithReadAll(*item));
        ReadDeviceValue(*item);
    }
    EXPECT_EQ(ReadValue8(b.DeviceValue), 200);
    EXPECT_EQ(ReadValue16(w.DeviceValue), 60000);
    EXPECT_EQ(ReadValue32(dw.DeviceValue), 4000000000u);
    EXPECT_EQ(static_cast<std::int8_t>(ReadValue8(c.DeviceValue)), -5);
    EXPECT_EQ(static_cast<std::int16_t>(ReadValue16(s.DeviceValue)), -30000);
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(l.DeviceValue)), -2000000000);
    EXPECT_EQ(static_cast<std::int64_t>(ReadValue64(large.DeviceValue)), -9000000000000);
    EXPECT_EQ(ReadValue64(huge.DeviceValue), 0xF000000000000001ull);
    EXPECT_EQ(ReadValueFloat(f.DeviceValue), 1.5f);
    EXPECT_EQ(ReadValueText(text.DeviceValue), QStringLiteral("abc"));

    // The same values go back as PC values of edited rows.
    for (TPrmItem* item : *PrmList) {
        CopyValueByType(item->PrmDataType, item->DeviceValue, item->PcValue);
        item->Changed = 1;
    }
    Fake.Reset();
    Fake.SetStatus(6);
    for (TPrmItem* item : *PrmList)
        DeviceLinkApi().DLLAddPrmItem(static_cast<int16_t>(item->PrmNo), item->PrmDataType, 4, 0,
                                      0);
    Fake.ClearCalls();
    Fake.QueueStatus(6);
    ASSERT_TRUE(WriteAllPass(State, PrmComboList, Host));
    for (const char* line :
         {"DLLWriteUChar(4097,200,1)", "DLLWriteUShort(4098,60000,1)",
          "DLLWriteULong(4099,4000000000,1)", "DLLWriteChar(4100,-5,1)",
          "DLLWriteShort(4101,-30000,1)", "DLLWriteLong(4102,-2000000000,1)",
          "DLLWrite64Bit(4103,-9000000000000,1)", "DLLWrite64BitHuge(4104,-1152921504606846975,1)",
          "DLLWriteFloat(4105,1.500000,1)", "DLLWriteString(4106,abc,1)"})
        EXPECT_TRUE(Called(line)) << line;
    std::uint32_t written = 0;
    Fake.GetValue(0x1003, &written, sizeof written);
    EXPECT_EQ(written, 4000000000u);
}

TEST_F(ReadWriteAllTest, OnlyEditedParametersOfAKnownTypeBelowTheCamNumbersAreWritten) {
    TPrmItem& edited = Add(0x1001, PrmType::Word);
    TPrmItem& untouched = Add(0x1002, PrmType::Word);
    TPrmItem& cam = Add(0x6001, PrmType::Long);
    TPrmItem& unknown = Add(0x1003, 12);
    edited.Changed = 1;
    cam.Changed = 1;
    unknown.Changed = 1;
    StoreValue16(edited.PcValue, 77);
    Fake.ClearCalls();
    Fake.QueueStatus(6);

    WriteAllPass(State, PrmComboList, Host);

    std::vector<std::string> writes;
    for (const std::string& line : FakeCallLines(Fake.Calls())) {
        if (line.rfind("DLLWrite", 0) == 0)
            writes.push_back(line);
    }
    EXPECT_EQ(writes, (std::vector<std::string>{"DLLWriteUShort(4097,77,1)"}));
    for (const TPrmItem* item : {&edited, &untouched, &cam, &unknown})
        EXPECT_EQ(item->Changed, 0);
}

TEST_F(ReadWriteAllTest, ReadAllReadsEveryRowButEditedCxCamNumbersAndUnknownTypes) {
    struct Case {
        const char* Access;
        std::uint16_t Number;
        std::uint8_t Type;
        std::uint8_t Changed;
        bool Read;
    };
    const Case cases[] = {
        {"rw", 0x1000, PrmType::Long, 1, true},
        {"ro", 0x1000, PrmType::Long, 0, true},
        {"cx", 0x1000, PrmType::Long, 0, true},
        {"cx", 0x1000, PrmType::Long, 1, false},
        {"cr", 0x1000, PrmType::Long, 1, true},
        {"rw", 0x5FFF, PrmType::Long, 0, true},
        {"rw", 0x6000, PrmType::Long, 0, false},
        {"ro", 0x8001, PrmType::Long, 0, false},
        {"rw", 0x1000, 1, 0, false},
        {"rw", 0x1000, 12, 0, false},
        {"rw", 0x1000, PrmType::String, 0, true},
    };
    for (const Case& c : cases) {
        TPrmItem item;
        item.AccessType = QLatin1String(c.Access);
        item.PrmNo = c.Number;
        item.PrmDataType = c.Type;
        item.Changed = c.Changed;
        EXPECT_EQ(ReadsWithReadAll(item), c.Read) << c.Access << " " << c.Number;
    }
}

TEST_F(ReadWriteAllTest, ValuesAreComparedByTheWidthOfTheirType) {
    TPrmItem item;
    const auto differ = [&item](std::uint8_t type, auto pc, auto device) {
        item.PrmDataType = type;
        item.PcValue.fill(0x11);
        item.DeviceValue.fill(0x22); // bytes past the value are not part of it
        std::memcpy(item.PcValue.data(), &pc, sizeof pc);
        std::memcpy(item.DeviceValue.data(), &device, sizeof device);
        return ValuesDiffer(item);
    };
    EXPECT_FALSE(differ(PrmType::Byte, std::uint8_t{7}, std::uint8_t{7}));
    EXPECT_TRUE(differ(PrmType::Char, std::int8_t{-1}, std::int8_t{1}));
    EXPECT_FALSE(differ(PrmType::Short, std::int16_t{-2}, std::int16_t{-2}));
    EXPECT_TRUE(differ(PrmType::Long, std::int32_t{1 << 20}, std::int32_t{1 << 21}));
    EXPECT_FALSE(differ(PrmType::Huge, std::uint64_t{1} << 60, std::uint64_t{1} << 60));
    EXPECT_TRUE(differ(PrmType::Large, std::int64_t{1} << 40, std::int64_t{1} << 41));
    EXPECT_FALSE(differ(PrmType::Float, 0.0f, -0.0f));
    EXPECT_TRUE(differ(PrmType::Float, 1.5f, 1.25f));
    EXPECT_FALSE(differ(12, std::int32_t{1}, std::int32_t{2}));
    EXPECT_FALSE(differ(PrmType::String, std::array<char, 4>{'a', 'b', 0, 'x'},
                        std::array<char, 4>{'a', 'b', 0, 'y'}));
    EXPECT_TRUE(
        differ(PrmType::String, std::array<char, 3>{'a', 'b', 0}, std::array<char, 3>{'a', 0, 0}));

    // A copy takes the value's bytes and nothing beyond them.
    item.PcValue.fill(0x11);
    item.DeviceValue.fill(0x22);
    CopyValueByType(PrmType::Word, item.DeviceValue, item.PcValue);
    EXPECT_EQ(item.PcValue[1], 0x22);
    EXPECT_EQ(item.PcValue[2], 0x11);
}

// ---- The write-all pass and its results ---------------------------------------------------

struct WriteCase {
    const char* Name;
    std::vector<int32_t> Statuses; // after DLLUpdateDevice(1)
    int SaveResult;
    bool Continues;
    std::uint16_t UpdateResult;
    std::uint8_t TickResult;
    std::vector<std::uint8_t> States;
    int Offline;
    bool WriteAllRequest;
    QString Message;
};

TEST_F(ReadWriteAllTest, WriteAllResultsDecideHowTheTickGoesOn) {
    ErrorTextList->Add(new TErrorTextItem);
    ErrorTextList->Head()->Number = 5;
    ErrorTextList->Head()->Text = QStringLiteral("Value locked");
    InfoTextList->Add(new TInfoTextItem);
    InfoTextList->Head()->Number = 1000;
    InfoTextList->Head()->Text = QStringLiteral("Device restarts");
    const WriteCase cases[] = {
        {"saved", {5, 5, 6}, 0, true, 0, 3, {5}, 0, true, {}},
        {"device error",
         {5, 6},
         5,
         true,
         5,
         1,
         {6},
         0,
         true,
         LanguageText(123) + "5\nValue locked"},
        {"device information", {5, 6}, 1000, false, 1000, 0, {6, 100}, 1, false, "Device restarts"},
        {"link lost", {5, 5, 7}, 0, false, 0, 1, {6}, 0, true, LanguageText(17)},
        {"link closed", {5, 0}, 0, false, 0, 1, {6}, 0, true, LanguageText(17)},
    };
    TPrmItem& item = Add(0x1001, PrmType::Long);
    QWidget page;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Host = RecordingHost();
        Dialogs.History.clear();
        Fake.SetResult("DLLUpdateDevice", c.SaveResult);
        Fake.SetStatus(c.Statuses.back());
        for (int32_t status : c.Statuses)
            Fake.QueueStatus(status);
        // An edited row with its red frame.
        auto* frame = new QFrame(&page);
        PrmComboList->Head()->Frame = frame;
        PrmComboList->Head()->MarkEdited();
        Host.States.clear();
        ReadAllRequest = false;
        WriteAllRequest = true;
        UpdateResult = 77;

        EXPECT_EQ(WriteAllPass(State, PrmComboList, Host), c.Continues);

        EXPECT_EQ(UpdateResult, c.UpdateResult);
        EXPECT_EQ(TickResult, c.TickResult);
        EXPECT_EQ(Host.States, c.States);
        EXPECT_EQ(Host.Offline, c.Offline);
        EXPECT_TRUE(ReadAllRequest);
        EXPECT_EQ(WriteAllRequest, c.WriteAllRequest);
        EXPECT_EQ(item.Changed, 0);
        EXPECT_FALSE(PrmComboList->Head()->FrameIsRed());
        EXPECT_EQ(Dialogs.MessageTexts(),
                  c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
        EXPECT_EQ(ProgressSteps().size(), c.Statuses.size());
        EXPECT_EQ(Host.Texts, (QStringList{LanguageText(14), LanguageText(15)}));
        delete frame;
    }
}

TEST_F(ReadWriteAllTest, WriteAllFailsWhenTheLinkIsReplacedOrSwitchedToAnotherStep) {
    TPrmItem& item = Add(0x1001, PrmType::Long);
    QWidget page;
    auto* frame = new QFrame(&page);
    PrmComboList->Head()->Frame = frame;
    for (const int32_t other : {1, 3, 21}) {
        SCOPED_TRACE(other);
        Host = RecordingHost();
        Dialogs.History.clear();
        Fake.SetResult("DLLUpdateDevice", 0);
        // Should the wait go on, the library would report a saved write thirty polls later.
        Fake.SetStatus(6);
        Fake.QueueStatus(5);
        for (int i = 0; i < 30; ++i)
            Fake.QueueStatus(other);
        Fake.QueueStatus(6);
        PrmComboList->Head()->MarkEdited();
        ReadAllRequest = false;
        WriteAllRequest = true;

        EXPECT_FALSE(WriteAllPass(State, PrmComboList, Host));

        EXPECT_EQ(ProgressSteps().size(), 2u);
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(17)});
        EXPECT_EQ(Host.States, std::vector<std::uint8_t>{6});
        EXPECT_EQ(Host.Offline, 0) << "the next tick serves the link in the state it is in";
        EXPECT_TRUE(ReadAllRequest);
        EXPECT_FALSE(WriteAllRequest) << "nothing is written again on that link unasked";
        EXPECT_EQ(item.Changed, 0);
        EXPECT_FALSE(PrmComboList->Head()->FrameIsRed());
    }
    delete frame;
}

TEST_F(ReadWriteAllTest, WriteAllStopsTheCycleWritesCamsAndPollsEvery50Ms) {
    TestCams cams;
    cams.Rows = {{1, 1, 0, 100, 200, 100, 200, false, false},
                 {1, 2, 1, 300, 400, 0, 0, true, false}};
    SetCamRows(&cams);
    DeviceLinkApi().DLLAddNockenItem(0x6001, 2 * 256 + 1, 0);
    DeviceLinkApi().DLLAddNockenItem(0x6002, 2 * 256 + 1, 0);
    Fake.ClearCalls();
    for (int32_t status : {5, 5, 5, 6})
        Fake.QueueStatus(status);

    ASSERT_TRUE(WriteAllPass(State, PrmComboList, Host));

    const auto lines = FakeCallLines(Fake.Calls());
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "DLLStopCycle()");
    EXPECT_EQ(lines[1], "DLLWriteNocken(24577,300,1,513)");
    EXPECT_EQ(lines[2], "DLLWriteNocken(24578,400,1,513)");
    EXPECT_EQ(lines[3], "DLLUpdateDevice(1)");
    EXPECT_EQ(lines.back(), "DLLUpdateDevice(0)");
    EXPECT_EQ(Fake.GetCam(0x6001, 513), 300);
    EXPECT_EQ(Elapsed(), 100ms + 4 * 50ms);
    EXPECT_EQ(ProgressSteps(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ReadWriteAllTest, UpdateResultDecodingTable) {
    const std::pair<std::uint16_t, TUpdateOutcome> cases[] = {
        {0, TUpdateOutcome::Saved},
        {1, TUpdateOutcome::DeviceError},
        {999, TUpdateOutcome::DeviceError},
        {1000, TUpdateOutcome::DeviceInformation},
        {9998, TUpdateOutcome::DeviceInformation},
        {9999, TUpdateOutcome::LinkFailed},
        {10000, TUpdateOutcome::DeviceInformation},
        {65535, TUpdateOutcome::DeviceInformation},
    };
    for (const auto& [result, outcome] : cases)
        EXPECT_EQ(DecodeUpdateResult(result), outcome) << result;
    // Without a text of its own the device's number is named unknown.
    EXPECT_EQ(DeviceErrorMessage(12), LanguageText(123) + "12\n" + LanguageText(122));
}

// ---- Comparing --------------------------------------------------------------------------------

TEST_F(ReadWriteAllTest, DeviceDecidesReadOnlyUnsignedAndCommandValuesSilently) {
    TPrmItem& readOnly = Add(0x1001, PrmType::Long, "ro");
    TPrmItem& unsignedValue = Add(0x1002, PrmType::Long);
    unsignedValue.Unsigned = 1;
    unsignedValue.Changed = 1;
    TPrmItem& command = Add(0x1003, PrmType::Word);
    command.Unit = QStringLiteral("SendeButton");
    TPrmItem& invert = Add(0x1004, PrmType::Byte);
    invert.Unit = QStringLiteral("Invertieren");
    TPrmItem& program = Add(0x5008, PrmType::Long);
    TPrmItem& other = Add(0x1005, PrmType::Long, "cx");
    for (TPrmItem* item : *PrmList) {
        StoreValue32(item->PcValue, 1);
        StoreValue32(item->DeviceValue, 2);
    }

    const TDifferences differences = MarkDifferences(*PrmList, nullptr);

    EXPECT_FALSE(differences.Parameters);
    EXPECT_FALSE(differences.Cams);
    for (const TPrmItem* taken : {&readOnly, &unsignedValue, &command, &invert})
        EXPECT_EQ(ReadValue32(taken->PcValue), 2u) << taken->PrmNo;
    EXPECT_EQ(unsignedValue.Changed, 0);
    EXPECT_EQ(command.Changed, 0);
    for (const TPrmItem* left : {&program, &other}) {
        EXPECT_EQ(ReadValue32(left->PcValue), 1u) << left->PrmNo;
        EXPECT_EQ(left->Changed, 0);
    }
}

TEST_F(ReadWriteAllTest, OnlyAReadOnlyDifferenceShowsNoDialogAndLeavesTheListOk) {
    TPrmItem& readOnly = Add(0x1001, PrmType::Long, "ro");
    TPrmItem& same = Add(0x1002, PrmType::Long);
    StoreValue32(readOnly.DeviceValue, 9);
    StoreValue32(same.PcValue, 3);
    StoreValue32(same.DeviceValue, 3);

    FinishReadAll(State, Host);

    EXPECT_EQ(Host.DialogsShown, 0);
    EXPECT_EQ(ReadValue32(readOnly.PcValue), 9u);
    EXPECT_EQ(TickResult, kTickCompareSilent);
    EXPECT_EQ(Host.States, (std::vector<std::uint8_t>{5}));
    EXPECT_FALSE(WriteAllRequest);
}

TEST_F(ReadWriteAllTest, WritableDifferencesOpenTheDialogUnlessNoParameterFileGoverns) {
    struct Case {
        const char* Name;
        bool Take;
        bool Confirm;
        bool AutoProg;
        bool Shown;
        std::uint32_t PcAfter;
        std::uint8_t Status;
        std::vector<std::uint8_t> States;
    };
    const Case cases[] = {
        {"take device values", true, true, false, false, 2, kParaChangeNone, {5}},
        {"confirm", false, true, false, true, 1, kParaChangeNone, {5}},
        {"copy with status 3", false, false, false, false, 2, kParaChangeTaken, {4, 5}},
        {"autoprog forces the dialog", false, false, true, true, 1, kParaChangeNone, {5}},
    };
    TPrmItem& item = Add(0x1001, PrmType::Long);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Host = RecordingHost();
        Host.Decision = kParaChangeNone;
        Host.AutoProg = c.AutoProg;
        ParaChangeStatus = kParaChangeNone;
        TakeDeviceValues = c.Take;
        ConfirmDifferences = c.Confirm;
        item.Changed = 0;
        StoreValue32(item.PcValue, 1);
        StoreValue32(item.DeviceValue, 2);

        EXPECT_EQ(CompareDeviceValues(1, State, Host), c.Shown);

        EXPECT_EQ(Host.DialogsShown, c.Shown ? 1 : 0);
        EXPECT_EQ(ReadValue32(item.PcValue), c.PcAfter);
        EXPECT_EQ(item.Changed, c.Take ? 0 : 1);
        EXPECT_FALSE(TakeDeviceValues);
        EXPECT_EQ(ParaChangeStatus, c.Status);
        EXPECT_EQ(Host.States, c.States);
        EXPECT_EQ(Host.DialogModes,
                  c.Take ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>{1});
        EXPECT_EQ(ConfirmDifferences, c.Confirm || c.AutoProg);
    }
}

TEST_F(ReadWriteAllTest, ChangedCamsAreReadBackComparedAndTakenWithTheDeviceValues) {
    TestCams cams;
    cams.Rows = {{1, 0, 0, 10, 20, 0, 0, true, false}, {1, 1, 0, 30, 40, 0, 0, false, false}};
    SetCamRows(&cams);
    for (int index : {0, 256}) {
        DeviceLinkApi().DLLAddNockenItem(0x6001, static_cast<int16_t>(index), 0);
        DeviceLinkApi().DLLAddNockenItem(0x6002, static_cast<int16_t>(index), 0);
    }
    Fake.SetCam(0x6001, 0, 10);
    Fake.SetCam(0x6002, 0, 20);
    Fake.SetCam(0x6001, 256, 33);
    Fake.SetCam(0x6002, 256, 40);

    Host.Decision = kParaChangeNone;
    FinishReadAll(State, Host);

    EXPECT_EQ(cams.Rows[1].DeviceStart, 33);
    EXPECT_EQ(cams.Rows[1].DeviceEnd, 40);
    EXPECT_FALSE(cams.Rows[0].Changed);
    EXPECT_TRUE(cams.Rows[1].Changed);
    EXPECT_EQ(Host.DialogsShown, 1);

    // Without a parameter file the device's cams become the PC's.
    TakeDeviceValues = true;
    Host = RecordingHost();
    FinishReadAll(State, Host);
    EXPECT_EQ(Host.DialogsShown, 0);
    EXPECT_EQ(cams.Rows[1].Start, 33);
    EXPECT_FALSE(cams.Rows[1].Changed);
}

TEST_F(ReadWriteAllTest, StoringThePcDataRaisesTheWriteForTheNextTick) {
    TPrmItem& item = Add(0x1001, PrmType::Long);
    StoreValue32(item.PcValue, 1);
    Fake.SetValue(0x1001, "\x02\0\0\0", 4);
    ReadDeviceValue(item);
    Host.Decision = kParaChangeWrite;
    WriteAllRequest = false;

    FinishReadAll(State, Host);

    EXPECT_EQ(Host.DialogsShown, 1);
    EXPECT_TRUE(WriteAllRequest);
    EXPECT_EQ(ParaChangeStatus, kParaChangeNone);
    EXPECT_EQ(TickResult, 0);
    // The next pass writes exactly the differing parameter.
    EXPECT_EQ(item.Changed, 1);
}

TEST_F(ReadWriteAllTest, ABootLoaderDeviceIsNotComparedAndGoesOfflineWithoutFirmwareButton) {
    TPrmItem& item = Add(0x1001, PrmType::Long);
    StoreValue32(item.DeviceValue, 2);
    Host.Firmware = QStringLiteral("Boot");
    BrandIndex = 2;
    BrandFirmName = QStringLiteral("Acme");

    FinishReadAll(State, Host);

    EXPECT_EQ(Dialogs.MessageTexts(), (QStringList{LanguageText(132) + LanguageText(133),
                                                   QStringLiteral("Please consult Acme !!")}));
    EXPECT_EQ(Host.Offline, 1);
    EXPECT_EQ(Host.Session, 2);
    EXPECT_FALSE(Host.CycleReached);
    EXPECT_EQ(Host.Texts.back(), LanguageText(133));
    EXPECT_EQ(Host.DialogModes.size(), 0u);
    EXPECT_EQ(item.Changed, 0);

    // With the firmware button the user can update it: no offline, still no comparison.
    Host = RecordingHost();
    Host.Firmware = QStringLiteral("Boot");
    Host.FirmwareButton = true;
    Dialogs.History.clear();
    FinishReadAll(State, Host);
    EXPECT_EQ(Dialogs.MessageTexts().size(), 1);
    EXPECT_EQ(Host.Offline, 0);
    EXPECT_EQ(item.Changed, 0);
}

// ---- One whole tick: write, read back, compare, end message ---------------------------------

class WholeTickTest : public ReadWriteAllTest {
protected:
    // The cyclic tick's read-and-write part as the timer runs it.
    void Tick() {
        TickResult = 0;
        if (WriteAllRequest && !WriteAllPass(State, PrmComboList, Host))
            return;
        if (ReadAllRequest) {
            for (TPrmItem* item : *PrmList) {
                if (ReadsWithReadAll(*item))
                    ReadDeviceValue(*item);
            }
            FinishReadAll(State, Host);
        }
        EndOfReadWriteTick(State, Host);
        ReadAllRequest = false;
    }
};

TEST_F(WholeTickTest, ASavedWriteIsReportedInTheTickOfItsReadBack) {
    TPrmItem& item = Add(0x1001, PrmType::Long);
    StoreValue32(item.PcValue, 42);
    item.Changed = 1;
    Host.HashFile = true;
    for (int32_t status : {5, 6})
        Fake.QueueStatus(status);

    Tick();

    EXPECT_EQ(ReadValue32(item.DeviceValue), 42u);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(171)});
    EXPECT_EQ(Host.Reports, std::vector<bool>{true});
    EXPECT_EQ(TickResult, 0);
    EXPECT_EQ(Host.Closed, 0);
    EXPECT_EQ(Host.States.back(), 5);
}

TEST_F(WholeTickTest, OnlyASavedWriteWritesTheProgrammingReport) {
    struct Case {
        std::vector<int32_t> Statuses;
        int SaveResult;
        bool Acknowledge;
        QStringList Messages;
        size_t Reports;
    };
    const Case cases[] = {
        {{5, 6}, 0, false, {}, 1},
        {{5, 6}, 5, true, {LanguageText(123) + "5\n" + LanguageText(122)}, 0},
        {{5, 7}, 0, true, {LanguageText(17)}, 0}, // a save without answer is no success
    };
    TPrmItem& item = Add(0x1001, PrmType::Long);
    for (const Case& c : cases) {
        Host = RecordingHost();
        Dialogs.History.clear();
        Config.ParamWriteAcknowledge = c.Acknowledge;
        Fake.SetResult("DLLUpdateDevice", c.SaveResult);
        Fake.SetStatus(c.Statuses.back());
        for (int32_t status : c.Statuses)
            Fake.QueueStatus(status);
        StoreValue32(item.PcValue, 42);
        item.Changed = 1;
        WriteAllRequest = true;

        Tick();

        EXPECT_EQ(Dialogs.MessageTexts(), c.Messages);
        EXPECT_EQ(Host.Reports.size(), c.Reports);
    }
}

TEST_F(WholeTickTest, AutoProgWithIdenticalDataEndsTheProgramWithoutTheQuitQuestion) {
    TPrmItem& item = Add(0x1001, PrmType::Long);
    DeviceHas<std::int32_t>(0x1001, 5);
    StoreValue32(item.PcValue, 5);
    Host.AutoProg = true;
    ReadAllRequest = true;
    WriteAllRequest = false;

    Tick();

    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{QStringLiteral("All Parameter identical")});
    EXPECT_FALSE(Config.ProgramQuitAcknowledge);
    EXPECT_EQ(Host.Closed, 1);
}

TEST_F(WholeTickTest, AutoProgWithDifferencesAsksTheUserAndWritesAndClosesAfterwards) {
    TPrmItem& item = Add(0x1001, PrmType::Long);
    DeviceHas<std::int32_t>(0x1001, 5);
    StoreValue32(item.PcValue, 6);
    Host.AutoProg = true;
    Host.Decision = kParaChangeWrite;
    ReadAllRequest = true;
    WriteAllRequest = false;

    Tick();
    EXPECT_EQ(Host.DialogsShown, 1);
    EXPECT_TRUE(WriteAllRequest);
    EXPECT_EQ(Host.Closed, 0);

    for (int32_t status : {5, 6})
        Fake.QueueStatus(status);
    Host.Decision = kParaChangeNone;
    Tick();
    std::int32_t written = 0;
    Fake.GetValue(0x1001, &written, sizeof written);
    EXPECT_EQ(written, 6);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(171)});
    EXPECT_EQ(Host.Closed, 1);
}

// ---- Labels, ZQIC, brands, factory settings ----------------------------------------------------

TEST(DeviceLabels, ArticleAndSerialNumberTexts) {
    EXPECT_EQ(ArticleNumberText(QStringLiteral("32113874")), QStringLiteral("490-01234"));
    EXPECT_EQ(ArticleNumberText(QStringLiteral("65536")), QStringLiteral("1-00000"));
    EXPECT_EQ(ArticleNumberText(QStringLiteral("-2")), QStringLiteral("65535-65534"));
    for (const char* hidden : {"0", "-1", "", "abc"})
        EXPECT_FALSE(ArticleNumberText(QLatin1String(hidden))) << hidden;

    EXPECT_EQ(SerialNumberText(QStringLiteral("12")), QStringLiteral("0012"));
    EXPECT_EQ(SerialNumberText(QStringLiteral("54321")), QStringLiteral("54321"));
    for (const char* hidden : {"0", "65535", "", "x1"})
        EXPECT_FALSE(SerialNumberText(QLatin1String(hidden))) << hidden;
}

TEST(DeviceLabels, ZQICTextIsTwoCapitalsAndSixDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"EB123456", "EB123456"},
        {"EB1234567890", "EB123456"},
        {"eB123456", "---"},
        {"E1123456", "---"},
        {"EB12345", "---"},
        {"EB12A456", "---"},
        {"", "---"},
        {"ZQ000000xyz", "ZQ000000"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CheckZQICText(QLatin1String(text)), QLatin1String(expected)) << text;
}

TEST(FactorySettings, RowsGetTheirDefaultsAndOnlyEditableOnesAreMarked) {
    SetLanguage(QStringLiteral("ENG"));
    const auto item = [](const char* access, int selectCount, QStringList values = {},
                         const char* unit = "", std::uint8_t type = PrmType::Long) {
        auto made = std::make_unique<TPrmItem>();
        made->Name = QStringLiteral("Offset");
        made->AccessType = QLatin1String(access);
        made->Writable = made->AccessType.contains(u'w') || made->AccessType == u"cx" ? 1 : 0;
        made->PrmDataType = type;
        made->SelectCount = selectCount;
        made->SelectValues = values;
        made->Unit = QLatin1String(unit);
        return made;
    };
    const QStringList fiveValues{"0", "1", "2", "3", "4"};

    auto setting = FactorySetting(*item("rw", 5, fiveValues), 2);
    EXPECT_EQ(setting.Action, TFactorySetting::SelectIndex);
    EXPECT_TRUE(setting.MarkEdited);
    EXPECT_FALSE(setting.Refusal);
    setting = FactorySetting(*item("cx", 2, {"0", "1"}, "", PrmType::Byte), 1);
    EXPECT_EQ(setting.Action, TFactorySetting::SelectIndex) << "a cyclic list row is set back";
    EXPECT_TRUE(setting.MarkEdited);

    setting = FactorySetting(*item("rw", 0), -1234);
    EXPECT_EQ(setting.Action, TFactorySetting::Text);
    EXPECT_TRUE(setting.MarkEdited);

    std::vector<std::unique_ptr<TPrmItem>> left;
    left.push_back(item("rw", 1000));
    left.push_back(item("ro", 0));
    left.push_back(item("rw", 0, {}, "SendeButton"));
    left.push_back(item("rw", 0, {}, "Invertieren"));
    for (const auto& unchanged : left) {
        setting = FactorySetting(*unchanged, 3);
        EXPECT_EQ(setting.Action, TFactorySetting::Leave);
        EXPECT_FALSE(setting.MarkEdited);
    }

    // A default the type cannot hold refuses the command, naming the row; rows that are left
    // alone are not checked.
    setting = FactorySetting(*item("rw", 0, {}, "", PrmType::Char), 200);
    EXPECT_EQ(setting.Action, TFactorySetting::Leave);
    EXPECT_FALSE(setting.MarkEdited);
    EXPECT_EQ(setting.Refusal.value_or(QString()), LanguageText(39) + QStringLiteral("Offset\n") +
                                                       FormatText(LanguageText(40), {-128, 127}));
    setting = FactorySetting(*item("cx", 2, {"0", "1"}, "", PrmType::Short), -40000);
    EXPECT_EQ(setting.Refusal.value_or(QString()),
              LanguageText(39) + QStringLiteral("Offset\n") +
                  FormatText(LanguageText(38), {-32768, 32767}));
    EXPECT_FALSE(FactorySetting(*item("ro", 0, {}, "", PrmType::Char), 200).Refusal);
}

// ---- The main window's side ---------------------------------------------------------------------

class MainReadWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Fakes.IsValid());
        ASSERT_TRUE(Fakes.CopyFake("QNTLRW"));
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        SetAppClock(&TestClock);
        Window = std::make_unique<TMain>();
        Main = Window.get();
        SetLanguage(QStringLiteral("ENG"));
        ASSERT_TRUE(LoadFakeLibrary(Fakes, Fake, "QNTLRW"));
        DllLoaded = true;
        Window->CreateOnlineControls();
        Window->InstallReadWriteAll();
        ClearCamTable();
        Dialogs.History.clear();
    }
    void TearDown() override {
        Window.reset();
        EXPECT_EQ(ParaChangeForm, nullptr); // went with the window
        Main = nullptr;
        DeviceLinkApi().Unload();
        DllLoaded = false;
        SetAppClock(nullptr);
    }

    // A row with its controls on a page of the test.
    TPrmCombo& AddRow(std::uint16_t number, std::int32_t min, std::int32_t max) {
        auto* item = new TPrmItem;
        item->PrmNo = number;
        item->PrmDataType = PrmType::Long;
        item->AccessType = QStringLiteral("rw");
        item->Writable = 1;
        item->Visible = 1;
        item->Min = min;
        item->Max = max;
        item->Name = QStringLiteral("Value %1").arg(number);
        PrmList->Add(item);
        auto* row = new TPrmCombo(0, &Page, item, 2, 30 * PrmComboList->Count());
        PrmComboList->Add(row);
        DeviceLinkApi().DLLAddPrmItem(static_cast<int16_t>(number), PrmType::Long, 4, 1, 0);
        return *row;
    }

    TFakeProgramDir Fakes;
    ProgramDirScope Dir;
    ManualClock TestClock;
    ScriptedDialogs Dialogs;
    TFakeLinkControl Fake;
    std::unique_ptr<TMain> Window;
    QWidget Page;
};

TEST_F(MainReadWriteTest, ArticleAndSerialLabelsShowOnlyRealNumbers) {
    Window->ShowArticleNumber(QStringLiteral("32113874"));
    EXPECT_EQ(Window->ArtLabel->text(), QStringLiteral("490-01234"));
    EXPECT_FALSE(Window->ArtLabel->isHidden());
    Window->ShowArticleNumber(QStringLiteral("-1"));
    EXPECT_TRUE(Window->ArtLabel->isHidden());

    Window->ShowSerialNumber(QStringLiteral("815"));
    EXPECT_EQ(Window->SerLabel->text(), QStringLiteral("0815"));
    EXPECT_FALSE(Window->SerLabel->isHidden());
    Window->ShowSerialNumber(QStringLiteral("65535"));
    EXPECT_TRUE(Window->SerLabel->isHidden());
}

TEST_F(MainReadWriteTest, SendIsRefusedWhileAnEditedRowFailsItsCheck) {
    TPrmCombo& row = AddRow(0x1001, 0, 100);
    row.ValueBox->setEditText(QStringLiteral("500"));
    row.MarkEdited();
    Window->WriteAllRequest = false;
    Window->ConfirmDifferences = false;

    Window->WriteAllButtonClick();
    EXPECT_FALSE(Window->WriteAllRequest);
    EXPECT_EQ(Dialogs.MessageTexts().size(), 1);

    row.ValueBox->setEditText(QStringLiteral("50"));
    Window->WriteAllButtonClick();
    EXPECT_TRUE(Window->WriteAllRequest);
    EXPECT_TRUE(Window->ConfirmDifferences);
    EXPECT_EQ(ReadValue32(row.Item->PcValue), 50u);

    Window->ReadAllRequest = false;
    Window->ConfirmDifferences = false;
    ASSERT_NE(Window->Empfangen1, nullptr);
    Window->Empfangen1->setEnabled(true); // as going online does
    Window->Empfangen1->trigger();
    EXPECT_TRUE(Window->ReadAllRequest);
    EXPECT_TRUE(Window->ConfirmDifferences);
}

TEST_F(MainReadWriteTest, FactorySettingsMarkTheEditableRowsAndRequestTheSend) {
    TPrmCombo& plain = AddRow(0x1001, -100, 100);
    StoreValue32(plain.Item->DefaultArea, static_cast<std::uint32_t>(-7));
    TPrmCombo& command = AddRow(0x1002, 0, 1);
    command.Item->Unit = QStringLiteral("SendeButton");
    Dialogs.AnswerMessage(No);
    Window->Werkseinstellung1Click();
    EXPECT_FALSE(plain.FrameIsRed());
    EXPECT_FALSE(Window->WriteAllRequest);

    Dialogs.AnswerMessage(Yes);
    Window->Werkseinstellung1Click();
    EXPECT_EQ(Dialogs.MessageTexts().back(), LanguageText(204));
    EXPECT_TRUE(plain.FrameIsRed());
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(plain.Item->PcValue)), -7);
    EXPECT_FALSE(command.FrameIsRed());
    EXPECT_EQ(command.Item->Changed, 0);
    EXPECT_TRUE(Window->WriteAllRequest);
}

TEST_F(MainReadWriteTest, NoTimerOrPostedCallOfTheProgramRunsInsideTheWaits) {
    TPrmCombo& row = AddRow(0x1001, 0, 1000);
    Window->OnlineActive = true;
    Window->show();
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "write-all" : "read-all");
        Window->ReadAllRequest = !write;
        Window->WriteAllRequest = write;
        if (write) {
            StoreValue32(row.Item->PcValue, 12);
            row.Item->Changed = 1;
        }
        // The tick's own poll, then the list read or write for three polls of the wait.
        Fake.SetStatus(6);
        Fake.QueueStatus(6);
        for (int i = 0; i < 9; ++i)
            Fake.QueueStatus(write ? 5 : 4);
        Fake.QueueStatus(6);
        bool timer = false;
        bool posted = false;
        int insideTick = 0;
        QTimer::singleShot(0, Window.get(), [&] {
            timer = true;
            insideTick += Window->Timer1Busy;
        });
        QMetaObject::invokeMethod(
            Window.get(),
            [&] {
                posted = true;
                insideTick += Window->Timer1Busy;
            },
            Qt::QueuedConnection);

        Window->Timer1Timer();

        EXPECT_FALSE(timer);
        EXPECT_FALSE(posted);
        EXPECT_FALSE(Window->ReadAllRequest || Window->WriteAllRequest) << "the pass was done";
        for (int i = 0; i < 3 && !(timer && posted); ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(timer && posted) << "what waited runs after the pass";
        EXPECT_EQ(insideTick, 0);
    }
}

TEST_F(MainReadWriteTest, TheOnlineTimerWritesSavesReadsBackAndReportsInOneTick) {
    TPrmCombo& row = AddRow(0x1001, 0, 1000);
    StoreValue32(row.Item->PcValue, 321);
    row.Item->Changed = 1;
    Window->OnlineActive = true;
    Window->WriteAllRequest = true;
    Window->ReadAllRequest = false;
    // The tick's own poll sees cyclic reading; the write's polls see the write and its end.
    for (int32_t status : {6, 5, 5, 6})
        Fake.QueueStatus(status);

    Window->Timer1Timer();

    std::int32_t written = 0;
    Fake.GetValue(0x1001, &written, sizeof written);
    EXPECT_EQ(written, 321);
    EXPECT_EQ(ReadValue32(row.Item->DeviceValue), 321u);
    EXPECT_TRUE(Dialogs.MessageTexts().contains(LanguageText(171)));
    EXPECT_FALSE(Window->WriteAllRequest);
    EXPECT_FALSE(Window->ReadAllRequest);
    EXPECT_EQ(Window->UpdateResult, 0);
    EXPECT_EQ(Window->ParameterState, 5);
}

} // namespace
