// The online state machine without a window: the link option table, the stall rule, the
// identification against scripted identification texts, cyclic values into the items, the tone of
// 0x5500 and the ends of transfers, driven tick by tick against a fake device-link library.
#include "app/online/OnlineState.h"
#include "app/files/GraphicBuffers.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/TypeFileReader.h"
#include "app/online/DeviceLinkApi.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/StartSwitches.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tests/fakelink/FakeLinkControl.h"
#include "tests/fakelink/FakeProgramDir.h"

#include <QStringList>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- Pure rules ---------------------------------------------------------------------------------

TEST(OnlineRules, LinkOptionGivesInterfaceCode) {
    struct Case {
        const char* Option;
        bool AutoSearch;
        bool Delayed;
        uint8_t Code;
    };
    const Case cases[] = {
        {"AUTO", true, false, 1},
        {"AUTO", false, false, 3},
        {"AUTO", true, true, 1},
        {"IRDA(ACTiSYS)", false, true, 2},
        {"9600 Baud", false, false, 3},
        {"9600 Baud", false, true, 6},
        {"USB", false, false, 4},
        {"USB", false, true, 7},
        {"ZQ USB-Adapter", false, false, 5},
        {"ZQ USB-Adapter", false, true, 8},
        {"ZQ I2C-Bus", false, true, 9},
        {"ZQ TCP/IP", false, true, 10},
        {"USB-HID", false, false, 11},
        {"usb", false, false, 3},
        {"9600", false, true, 3},
        {"", false, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InterfaceCodeFor(QString::fromLatin1(c.Option), c.AutoSearch, c.Delayed), c.Code)
            << c.Option << " delayed " << c.Delayed;
}

TEST(OnlineRules, DeviceNumberAcceptsOnlyOneToNine) {
    EXPECT_EQ(ParseDeviceNumber(""), std::optional<uint8_t>(1));
    EXPECT_EQ(ParseDeviceNumber(" 7 "), std::optional<uint8_t>(7));
    EXPECT_EQ(ParseDeviceNumber("9"), std::optional<uint8_t>(9));
    for (const char* refused : {"0", "10", "257", "-1", "x", "3a", "0x3"})
        EXPECT_FALSE(ParseDeviceNumber(QString::fromLatin1(refused))) << refused;
}

TEST(OnlineRules, OnlineClockTextGainsHoursAfterAnHour) {
    int32_t seconds = -1;
    EXPECT_EQ(OnlineClockText(59'999, seconds), "0:59");
    EXPECT_EQ(seconds, 59);
    EXPECT_EQ(OnlineClockText(60'000, seconds), "1:00");
    EXPECT_EQ(OnlineClockText(425'000, seconds), "7:05");
    EXPECT_EQ(OnlineClockText(3'600'000, seconds), "1:00:00");
    EXPECT_EQ(OnlineClockText(4'025'000, seconds), "1:07:05");
    EXPECT_EQ(seconds, 4025);
}

TEST(OnlineRules, EveryCycleTimeAboveZeroRegistersCyclic) {
    EXPECT_EQ(CycleFlagFor(0), 0);
    for (int32_t cycle : {1, 100, 256, 512, 99999})
        EXPECT_EQ(CycleFlagFor(cycle), kCyclicFlag) << cycle;
}

TEST(OnlineRules, GraphSampleByType) {
    struct Case {
        uint8_t Type;
        uint64_t Bits;
        std::optional<int32_t> Sample;
    };
    const Case cases[] = {
        {PrmType::Byte, 0xFF, 255},
        {PrmType::Word, 0xFFFF, 65535},
        {PrmType::Char, 0xFF, -1},
        {PrmType::Short, 0x8000, -32768},
        {PrmType::DWord, 0xFFFFFFFF, -1},
        {PrmType::Long, 0x7FFFFFFF, 0x7FFFFFFF},
        {PrmType::Large, 0x1'0000'0005ull, 5},
        {PrmType::Huge, 0xFFFF'FFFF'8000'0000ull, INT32_MIN},
        {PrmType::String, 0x41, std::nullopt},
        {0, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        TPrmItem item;
        item.PrmDataType = c.Type;
        StoreValue64(item.PcValue, c.Bits);
        EXPECT_EQ(GraphSampleValue(item), c.Sample) << int(c.Type);
    }
    TPrmItem real;
    real.PrmDataType = PrmType::Float;
    StoreValueFloat(real.PcValue, -2.75f);
    EXPECT_EQ(GraphSampleValue(real), std::optional<int32_t>(-2));
    StoreValueFloat(real.PcValue, 1e20f);
    EXPECT_EQ(GraphSampleValue(real), std::optional<int32_t>(INT32_MAX));
}

TEST(OnlineRules, StallRuleEndsALinkAfter31EqualTicks) {
    TStallRule rule;
    EXPECT_EQ(rule.Apply(6 + (5 << 8), 6), 6 + (5 << 8)); // new progress
    for (int tick = 1; tick <= 30; ++tick)
        EXPECT_EQ(rule.Apply(6 + (5 << 8), 6) & 0xFF, 6) << tick;
    EXPECT_EQ(rule.Apply(6 + (5 << 8), 6), LinkState::Lost);
    EXPECT_EQ(rule.Apply(6 + (5 << 8), 7), 6 + (5 << 8)) << "7 is above 6: no more counting";
    EXPECT_EQ(rule.Apply(6 + (5 << 8), 6), LinkState::Lost) << "further equal ticks stay lost";
    EXPECT_EQ(rule.Apply(6 + (6 << 8), 6), 6 + (6 << 8)) << "a new answer resets";
    EXPECT_EQ(rule.StallTicks, 0);
}

TEST(OnlineRules, StallRuleWaitsDuringLinkSearchAndTransfers) {
    for (int32_t last : {1, 8, 11, 15, 22}) {
        TStallRule rule;
        for (int tick = 0; tick < 100; ++tick)
            ASSERT_EQ(rule.Apply(last, last), last) << "last " << last;
    }
}

TEST(OnlineRules, ToneOncePerChangeAndCapped) {
    TBeepRule beep;
    EXPECT_FALSE(beep.Next(0));
    const auto tone = beep.Next((1000u << 16) | 100u);
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->FrequencyHz, 1000);
    EXPECT_EQ(tone->DurationMs, 100);
    EXPECT_FALSE(beep.Next((1000u << 16) | 100u));
    EXPECT_FALSE(beep.Next(0));
    const auto longTone = beep.Next((440u << 16) | 60000u);
    ASSERT_TRUE(longTone);
    EXPECT_EQ(longTone->DurationMs, kMaxToneMs);
}

TEST(OnlineRules, MakerNameByBrand) {
    const QString text = QStringLiteral("Please consult Fa.Zequent !!");
    EXPECT_EQ(ReplaceMakerName(text, 0, "Other"), text);
    EXPECT_EQ(ReplaceMakerName(text, 2, "Acme GmbH"), "Please consult Acme GmbH !!");
    EXPECT_EQ(ReplaceMakerName(text, 5, "Acme GmbH"), "Please consult  !!");
}

// ---- The machine against the fake library
// ---------------------------------------------------------

// Calls other than the status poll, in order.
std::vector<std::string> WithoutPolls(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line != "DLLGetStatus()")
            kept.push_back(line);
    return kept;
}

struct RecordingWindow : TOnlineWindow {
    QStringList Events;
    QString Panel0;
    QString DeviceLabel;
    QString Choice;
    bool LoadResult = true;
    int RefreshCount = 0;

    void SetStatusText(int panel, const QString& text) override {
        if (panel == 0)
            Panel0 = text;
    }
    void ShowOnlineState(uint8_t state) override { Events << QStringLiteral("state%1").arg(state); }
    void GoOffline() override { Events << "GoOffline"; }
    void ClearDeviceLabels() override { Events << "ClearDeviceLabels"; }
    void ShowFirmware(const QString& text) override { Events << "Firmware " + text; }
    void ShowFirmwareDate(const QString& text) override { Events << "Date " + text; }
    void ShowBaudrate(const QString& text) override { Events << "Baud " + text; }
    QString DeviceLabelText() const override { return DeviceLabel; }
    void SetDeviceLabel(const QString& text) override {
        DeviceLabel = text;
        Events << "DeviceLabel " + text;
    }
    void ShowArticleNumber(const QString& text) override { Events << "Article " + text; }
    void ShowSerialNumber(const QString& text) override { Events << "Serial " + text; }
    void ShowZQIC(const QString& text) override { Events << "ZQIC " + text; }
    void DisableDeviceChoice() override { Events << "DisableChoice"; }
    QString DeviceChoiceText() const override { return Choice; }
    void SetDeviceChoiceText(const QString& text) override { Choice = text; }
    void SetDeviceChoiceIndex(int index) override {
        Events << QStringLiteral("Index%1").arg(index);
    }
    bool LoadTypeFile(const QString& name) override {
        Events << "LoadTypeFile " + name;
        return LoadResult;
    }
    void RefreshRow(TPrmCombo&) override { ++RefreshCount; }
};

struct RecordingHooks : TOnlineHooks {
    QList<std::pair<int, int>> Tones;
    QList<std::pair<int32_t, uint16_t>> Samples;
    QList<uint16_t> Cams;
    bool LogIn = false;
    int LogIns = 0;
    int32_t Firmware = 0;
    bool HasGraphs = false;

    void Beep(int frequency, int duration) override { Tones.append({frequency, duration}); }
    bool HasGraphics() const override { return HasGraphs; }
    void StoreGraphicSample(int32_t value, uint16_t number) override {
        Samples.append({value, number});
    }
    QList<uint16_t> UsedCamIndexes() const override { return Cams; }
    bool HashLogIn() override {
        ++LogIns;
        return LogIn;
    }
    int32_t FirmwareState() const override { return Firmware; }
};

class OnlineMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.IsValid());
        ASSERT_TRUE(Dir.CopyFake("QNTLSTATE"));
        ASSERT_TRUE(Api.Load(Dir.LibraryPath("QNTLSTATE"), "QNTLSTATE").Ok());
        ASSERT_TRUE(Fake.Bind(Api.LibraryHandle()));
        Fake.Reset();
        SetAppClock(&Clock);
        SetLanguage(QStringLiteral("ENG"));
        FreeModelLists();
        CreateModelLists();
        // The settings the machine reads, as after a start without a configuration file.
        Config = TConfiguration();
        TypeFileSettings = TTypeFileSettings();
        BrandIndex = 0;
        BrandFirmName.clear();
        StartPrmFlags = 0;
        AddDevice("QSE 58 Singleturn");
        AddDevice("QME 58 Multiturn");
        Machine = std::make_unique<TOnlineMachine>(
            Api,
            TOnlineFlags{Busy, CycleReached, TypeFileLoaded, TakeDeviceValues, ConfirmDifferences,
                         HashDevice, HashProgrammingAllowed, ReadAllRequest, WriteAllRequest,
                         CamWriteRequest, PendingCamWrite, SessionMode},
            Window);
        Machine->SetHooks(&Hooks);
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = QStringLiteral("127.0.0.1");
        Fake.SetIdentification("DLLGetDeviceID", "QSE 58 Singleturn");
        Fake.SetIdentification("DLLGetDeviceVersion", "V2.10");
        Fake.SetIdentification("DLLGetDeviceDate", "12.03.2025");
        Fake.SetIdentification("DLLGetBaudrate", "TCP/IP");
        Fake.SetIdentification("DLLGetDeviceArticleNo", "32113874");
        Fake.SetIdentification("DLLGetDeviceSerialNo", "1234");
        Fake.SetIdentification("DLLReadZQIC", "EB123456");
    }
    void TearDown() override {
        Machine.reset();
        FreeModelLists();
        SetAppClock(nullptr);
    }

    void AddDevice(const char* name) {
        auto* device = new TDeviceFile;
        device->DeviceName = QString::fromLatin1(name);
        device->FileName = device->DeviceName + ".ZQ";
        DeviceList->Add(device);
    }
    TPrmItem* AddItem(uint16_t number, uint8_t type, int32_t cycle, const char* access = "rw") {
        auto* item = new TPrmItem;
        item->PrmNo = number;
        item->PrmDataType = type;
        item->Length = PrmTypeLength(type);
        item->CycleTime = cycle;
        item->AccessType = QString::fromLatin1(access);
        PrmList->Add(item);
        auto* row = new TPrmCombo;
        row->Item = item;
        PrmComboList->Add(row);
        return item;
    }
    // Ticks with the given statuses, one per tick.
    void Ticks(std::initializer_list<int32_t> statuses) {
        for (int32_t status : statuses) {
            Fake.SetStatus(status);
            Machine->Tick();
        }
    }
    std::vector<std::string> Calls() const { return WithoutPolls(FakeCallLines(Fake.Calls())); }

    TFakeProgramDir Dir;
    TDeviceLinkApi Api;
    TFakeLinkControl Fake;
    ManualClock Clock;
    ScriptedDialogs Dialogs;
    RecordingWindow Window;
    RecordingHooks Hooks;
    bool Busy = false, CycleReached = false, TypeFileLoaded = false, TakeDeviceValues = false,
         ConfirmDifferences = false, HashDevice = false, HashProgrammingAllowed = false,
         ReadAllRequest = false, WriteAllRequest = false;
    int32_t CamWriteRequest = 0, PendingCamWrite = 0;
    uint8_t SessionMode = 0;
    std::unique_ptr<TOnlineMachine> Machine;
};

TEST_F(OnlineMachineTest, IdentificationRunsItsStepsInOrderAndStartsCyclicReading) {
    AddItem(0x1000, PrmType::Word, 100);
    AddItem(0x1001, PrmType::Long, 0);
    AddItem(0x1002, PrmType::Byte, 256); // low byte 0: still cyclic
    AddItem(0x1003, PrmType::Long, 0, "mathc");
    AddItem(0x6001, PrmType::Long, 100);
    AddItem(0x1004, PrmType::String, 0)->Changed = 1;
    Hooks.Cams = {0x0102};
    TypeFileSettings.ReadDiagMemoryEnabled = true;
    Window.Choice = QStringLiteral("QSE 58 Singleturn");
    Fake.SetResult("DLLReadBuildNumber", 815);
    TypeFileSettings.ReadBuildNumberEnabled = true;
    Machine->BuildNumberAskedAtOpen = true;
    Ticks({1, 2});
    Fake.ClearCalls();
    const auto before = Clock.Now();
    Ticks({3});

    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "DLLGetDeviceVersion()",
                           "DLLGetDeviceDate()",
                           "DLLGetBaudrate()",
                           "DLLGetHashDevice()",
                           "DLLGetDeviceArticleNo()",
                           "DLLGetDeviceSerialNo()",
                           "DLLReadZQIC()",
                           "DLLReadBuildNumber()",
                           "DLLGetDeviceID()",
                           "DLLAddPrmItem(4096,3,2,1,0)",
                           "DLLAddPrmItem(4097,7,4,0,0)",
                           "DLLAddPrmItem(4098,2,1,1,0)",
                           "DLLAddPrmItem(4100,11,101,0,1)",
                           "DLLAddPrmItem(-32656,3,2,0,0)",
                           "DLLAddNockenItem(24577,258,0)",
                           "DLLAddNockenItem(24578,258,0)",
                           "DLLStartCycle()",
                       }));
    EXPECT_EQ(Clock.Now() - before, std::chrono::milliseconds(200)) << "two pauses of 100 ms";
    EXPECT_EQ(Window.Events.mid(Window.Events.indexOf("Firmware V2.10")),
              (QStringList{"Firmware V2.10", "Date 12.03.2025", "Baud TCP/IP", "Article 32113874",
                           "Serial 1234", "ZQIC EB123456", "Firmware V2.10 Build:815",
                           "DeviceLabel QSE 58 Singleturn", "DisableChoice", "Index0",
                           "LoadTypeFile QSE 58 Singleturn"}));
    EXPECT_TRUE(TypeFileLoaded);
    EXPECT_FALSE(TakeDeviceValues) << "the combo box already showed the device";
    EXPECT_TRUE(Dialogs.History.isEmpty());

    Ticks({6});
    EXPECT_EQ(Window.Panel0, "Read cyclic");
    EXPECT_EQ(SessionMode, Session::Cyclic);
    EXPECT_TRUE(CycleReached);
}

TEST_F(OnlineMachineTest, ChangeOfDeviceInTheComboBoxTakesDeviceValues) {
    Window.Choice = QStringLiteral("QME 58 Multiturn");
    TypeFileLoaded = true;
    Ticks({1, 3});
    EXPECT_EQ(Window.Choice, "QSE 58 Singleturn");
    EXPECT_TRUE(TakeDeviceValues);
    EXPECT_TRUE(Window.Events.contains("LoadTypeFile QSE 58 Singleturn"));
}

TEST_F(OnlineMachineTest, FailedIdentificationsGoOfflineWithTheirMessages) {
    struct Case {
        const char* Id;
        int Brand;
        const char* Language;
        QString Shown;
    };
    SetLanguage(QStringLiteral("ENG"));
    const QString missing = LanguageText(95);
    SetLanguage(QStringLiteral("ITA"));
    const QString missingIta = LanguageText(95);
    SetLanguage(QStringLiteral("ENG"));
    const Case cases[] = {
        {"", 0, "ENG", QStringLiteral("Device not identified !")},
        {"XYZ 99", 0, "ENG", missing + "XYZ 99.ZQ"},
        {"XYZ 99", 2, "ENG", QString(missing).replace("Fa.Zequent", "Firm Two") + "XYZ 99.ZQ"},
        {"XYZ 99", 5, "ITA", QStringLiteral("Prego conttattare il fornitore !!")},
        {"XYZ 99", 5, "ENG", QStringLiteral("Please contact the supplier !!")},
        {"XYZ 99", 5, "FRA", QString()},
    };
    for (const Case& c : cases) {
        SetLanguage(QString::fromLatin1(c.Language));
        Fake.SetIdentification("DLLGetDeviceID", c.Id);
        BrandIndex = c.Brand;
        BrandFirmName = QStringLiteral("Firm Two");
        Config.LanguageCode = QString::fromLatin1(c.Language);
        Dialogs.History.clear();
        Window.Events.clear();
        TypeFileLoaded = true;
        Machine->LastLinkStatus = 1;
        Ticks({3});
        ASSERT_EQ(Dialogs.History.size(), 1) << c.Id;
        if (!c.Shown.isEmpty())
            EXPECT_EQ(Dialogs.History[0].Text, c.Shown) << c.Id << " brand " << c.Brand;
        else
            EXPECT_FALSE(Dialogs.History[0].Text.contains("Zequent")) << "maker removed";
        EXPECT_EQ(Dialogs.History[0].Kind, DialogKind::Error);
        EXPECT_TRUE(Window.Events.contains("GoOffline"));
        EXPECT_EQ(Window.Panel0, LanguageText(96));
        EXPECT_EQ(SessionMode, Session::Stopped);
        EXPECT_FALSE(TypeFileLoaded);
    }
    EXPECT_EQ(FakeCallLines(Fake.Calls()).back(), "DLLGetDeviceID()") << "nothing registered";
}

TEST_F(OnlineMachineTest, HashDeviceNeedsTheLogIn) {
    Fake.SetResult("DLLGetHashDevice", 1);
    Window.Choice = QStringLiteral("QSE 58 Singleturn");
    TypeFileLoaded = true;
    Ticks({1, 3});
    EXPECT_EQ(Hooks.LogIns, 1);
    EXPECT_TRUE(Window.Events.contains("GoOffline"));
    EXPECT_EQ(Window.Panel0, LanguageText(227));
    EXPECT_FALSE(Window.Events.contains("Article 32113874"));

    Hooks.LogIn = true;
    Window.Events.clear();
    Ticks({1, 3, 6});
    EXPECT_TRUE(HashProgrammingAllowed);
    EXPECT_EQ(Window.Panel0, "Read cyclic (Hash-Device)");
    Ticks({1, 3});
    EXPECT_EQ(Hooks.LogIns, 2) << "asked once per program run";
}

TEST_F(OnlineMachineTest, OtherDeviceAfterALostLinkStartsAFreshIdentification) {
    Window.Choice = QStringLiteral("QSE 58 Singleturn");
    TypeFileLoaded = true;
    Ticks({1, 3, 6, 6});
    ASSERT_TRUE(CycleReached);
    Fake.SetIdentification("DLLGetDeviceID", "QME 58 Multiturn");
    Fake.ClearCalls();
    Ticks({1, 3});
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(16)});
    EXPECT_FALSE(CycleReached);
    EXPECT_TRUE(TakeDeviceValues);
    EXPECT_EQ(Machine->LastLinkStatus, LinkState::Search);
    EXPECT_EQ(Window.DeviceLabel, "QSE 58 Singleturn") << "kept while the cycle was reached";
    for (const std::string& line : Calls())
        EXPECT_NE(line.rfind("DLLAddPrmItem", 0), 0u) << line;

    Ticks({3});
    EXPECT_EQ(Window.DeviceLabel, "QME 58 Multiturn");
    EXPECT_EQ(Window.Choice, "QME 58 Multiturn");
    EXPECT_EQ(Calls().back(), "DLLStartCycle()");
}

TEST_F(OnlineMachineTest, StalledCyclicLinkGoesOffline) {
    Window.Choice = QStringLiteral("QSE 58 Singleturn");
    TypeFileLoaded = true;
    Ticks({1, 3});
    Fake.SetStatus(6 + (40 << 8));
    for (int tick = 0; tick < 31; ++tick) {
        Machine->Tick();
        ASSERT_FALSE(Window.Events.contains("GoOffline")) << tick;
    }
    Machine->Tick();
    EXPECT_TRUE(Window.Events.contains("GoOffline"));
    EXPECT_EQ(Window.Panel0, "Communication interrupted");
    EXPECT_EQ(SessionMode, Session::Stopped);
}

TEST_F(OnlineMachineTest, LinkSearchShowsGrowingDots) {
    Ticks({1});
    EXPECT_EQ(Window.Panel0, LanguageText(201) + " (127.0.0.1) ");
    for (int tick = 0; tick < 8; ++tick)
        Ticks({1});
    EXPECT_EQ(Window.Panel0, LanguageText(201) + " (127.0.0.1) ..");
    Config.LinkOption = QStringLiteral("USB");
    Ticks({1});
    EXPECT_EQ(Window.Panel0, LanguageText(10) + " (127.0.0.1,USB) ..");
    EXPECT_TRUE(Window.Events.contains("ClearDeviceLabels"));
}

TEST_F(OnlineMachineTest, CyclicValuesReachTheItemsAndTheGraphGetsThePreviousValue) {
    TPrmItem* speed = AddItem(0x1000, PrmType::Short, 100);
    TPrmItem* graph = AddItem(0x1001, PrmType::Long, kGraphCycleTime);
    TPrmItem* text = AddItem(0x1002, PrmType::String, 100);
    TPrmItem* still = AddItem(0x1003, PrmType::Long, 0);
    TPrmItem* edited = AddItem(0x1004, PrmType::Long, 100, "cx");
    AddItem(0x5500, PrmType::DWord, 100);
    edited->Changed = 1;
    StoreValue32(graph->PcValue, 17);
    Window.Choice = QStringLiteral("QSE 58 Singleturn");
    TypeFileLoaded = true;
    Ticks({1, 3});

    const int16_t speedValue = -1234;
    const int32_t graphValue = 99;
    const char textValue[] = "Hello";
    const int32_t stillValue = 5;
    const uint32_t tone = (1000u << 16) | 100u;
    Fake.SetValue(0x1000, &speedValue, sizeof speedValue);
    Fake.SetValue(0x1001, &graphValue, sizeof graphValue);
    Fake.SetValue(0x1002, textValue, sizeof textValue);
    Fake.SetValue(0x1003, &stillValue, sizeof stillValue);
    Fake.SetValue(0x1004, &stillValue, sizeof stillValue);
    Fake.SetValue(0x5500, &tone, sizeof tone);
    Fake.SetTelegrams(70, 2);
    Window.RefreshCount = 0;
    Ticks({6 + (1 << 8)});

    EXPECT_EQ(static_cast<int16_t>(ReadValue16(speed->PcValue)), -1234);
    EXPECT_EQ(ReadValue32(graph->PcValue), 99u);
    EXPECT_EQ(ReadValueText(text->PcValue), "Hello");
    EXPECT_EQ(ReadValue32(still->PcValue), 0u) << "no cycle time, no read-all";
    EXPECT_EQ(ReadValue32(edited->PcValue), 0u) << "an edited cx row keeps its value";
    EXPECT_EQ(Hooks.Samples, (QList<std::pair<int32_t, uint16_t>>{{17, 0x1001}}));
    EXPECT_EQ(Hooks.Tones, (QList<std::pair<int, int>>{{1000, 100}}));
    EXPECT_EQ(Window.RefreshCount, 5) << "every row with a cycle time";
    EXPECT_EQ(Machine->GoodTelegrams, 70u);
    EXPECT_EQ(Machine->FailedTelegrams, 2u);
    EXPECT_EQ(ReadValue32(still->DeviceValue), 0u);

    Ticks({6 + (2 << 8)});
    EXPECT_EQ(Hooks.Tones.size(), 1) << "the same value sounds nothing";
    ReadAllRequest = true;
    Ticks({6 + (3 << 8)});
    EXPECT_EQ(ReadValue32(still->DeviceValue), 5u) << "the read-all reads every row";
    EXPECT_FALSE(ReadAllRequest);
}

// Hooks that record into a real recording store, as the window's do.
struct RecordingStoreHooks : RecordingHooks {
    explicit RecordingStoreHooks(GraphicBuffers& graphics) : Graphics(graphics) {}
    bool HasGraphics() const override { return Graphics.HasGraphics(); }
    int64_t GraphicSampleCount() const override { return Graphics.GraphicSampleCount(); }
    void StoreGraphicSample(int32_t value, uint16_t prmNo) override {
        Graphics.StoreGraphicSample(value, prmNo);
    }
    void NextGraphicSample() override { Graphics.NextGraphicSample(Config.GraphSampleTime); }
    void ResetGraphicSamples() override { Graphics.ResetGraphicSamples(); }
    bool GraphBufferFullShown() const override { return Graphics.GraphBufferFullShown(); }
    void SetGraphBufferFullShown() override { Graphics.SetGraphBufferFullShown(); }
    GraphicBuffers& Graphics;
};

TEST_F(OnlineMachineTest, AFullBufferIsReportedAgainAfterTheRecordingRestarts) {
    TPrmItem* graph = AddItem(0x1001, PrmType::Long, kGraphCycleTime);
    GraphicBuffers graphics;
    graphics.SetGraphModeOffered(true);
    graphics.AddGraphic(QStringLiteral("Speed"), 0x1001);
    RecordingStoreHooks hooks(graphics);
    Machine->SetHooks(&hooks);
    Window.Choice = QStringLiteral("QSE 58 Singleturn");
    TypeFileLoaded = true;
    Ticks({1, 3});
    Dialogs.History.clear();
    auto fill = [&] {
        while (graphics.GraphicSampleCount() < kGraphicSampleLimit)
            graphics.NextGraphicSample(Config.GraphSampleTime);
    };
    int32_t status = 6;
    auto tickWith = [&](int32_t value) {
        StoreValue32(graph->PcValue, uint32_t(value));
        status += 1 << 8;
        Ticks({status});
    };

    fill();
    tickWith(41);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(101)});
    EXPECT_TRUE(graphics.GraphBufferFullShown()) << "the store keeps the flag";
    EXPECT_EQ(graphics.GraphicSample1(kGraphicLastIndex), 0)
        << "the full buffer is reported before the tick's values are stored";
    tickWith(42);
    EXPECT_EQ(Dialogs.MessageTexts().size(), 1) << "reported once";

    // Going online again restarts the recording; filled again, it is reported again.
    hooks.ResetGraphicSamples();
    EXPECT_FALSE(graphics.GraphBufferFullShown());
    tickWith(43);
    EXPECT_EQ(graphics.GraphicSample1(0), 43);
    fill();
    tickWith(44);
    EXPECT_EQ(Dialogs.MessageTexts(), (QStringList{LanguageText(101), LanguageText(101)}));
    EXPECT_EQ(graphics.GraphicSample1(kGraphicLastIndex), 0);
    Machine->SetHooks(&Hooks);
}

TEST_F(OnlineMachineTest, CamWriteRequestBecomesAWriteOneTickLater) {
    Window.Choice = QStringLiteral("QSE 58 Singleturn");
    TypeFileLoaded = true;
    struct Ops : TReadWriteAllOps {
        int Writes = 0;
        bool WriteAllPass() override {
            ++Writes;
            return true;
        }
    } ops;
    Machine->SetReadWriteAll(&ops);
    Ticks({1, 3, 6});
    CamWriteRequest = 8;
    Ticks({6 + (1 << 8)});
    EXPECT_EQ(PendingCamWrite, 8);
    EXPECT_EQ(ops.Writes, 0);
    Ticks({6 + (2 << 8)});
    EXPECT_EQ(ops.Writes, 1);
    EXPECT_EQ(PendingCamWrite, 0);
    EXPECT_FALSE(WriteAllRequest);

    CamWriteRequest = 8;
    Ticks({6 + (3 << 8)});
    Machine->ClearWriteRequests();
    Ticks({6 + (4 << 8)});
    EXPECT_EQ(ops.Writes, 1) << "a cleared request writes nothing to the next device";
    Machine->SetReadWriteAll(nullptr);
}

TEST_F(OnlineMachineTest, MemoryReadEndWithoutFirmwareStepReturnsToCyclic) {
    Window.Choice = QStringLiteral("QSE 58 Singleturn");
    TypeFileLoaded = true;
    Ticks({1, 3, 6});
    for (int32_t firmware : {0, 5}) {
        Hooks.Firmware = firmware;
        Fake.ClearCalls();
        Ticks({15, 16});
        EXPECT_FALSE(Window.Events.contains("GoOffline"));
        const auto calls = Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "DLLStopCycle()"), calls.end());
        EXPECT_EQ(calls.back(), "DLLStartCycle()");
        Ticks({6});
    }
}

TEST_F(OnlineMachineTest, LostLinkWithTheFirmwareWindowActiveClosesTheWindow) {
    struct FirmwareHooks : RecordingHooks {
        bool Active = true;
        int Failures = 0;
        bool FirmwareWindowActive() const override { return Active; }
        void FirmwareWindowLinkFailure() override { ++Failures; }
    } hooks;
    Machine->SetHooks(&hooks);
    Ticks({1, 11, 7});
    EXPECT_EQ(hooks.Failures, 1);
    EXPECT_FALSE(Window.Events.contains("GoOffline"));
    EXPECT_EQ(Window.Panel0, "Communication interrupted");
    Machine->SetHooks(nullptr);
}

TEST_F(OnlineMachineTest, EndsOfArticleSerialAndZqicWrites) {
    struct Labels : RecordingWindow {
        QString ArticleText() const override { return QStringLiteral("490-01234"); }
        QString SerialText() const override { return QStringLiteral("0042"); }
        QString ZQICShown() const override { return QStringLiteral("EB123456"); }
    } window;
    struct SerialHooks : RecordingHooks {
        int32_t SerialNumberToWrite() const override { return 42; }
    } hooks;
    TOnlineMachine machine(Api,
                           TOnlineFlags{Busy, CycleReached, TypeFileLoaded, TakeDeviceValues,
                                        ConfirmDifferences, HashDevice, HashProgrammingAllowed,
                                        ReadAllRequest, WriteAllRequest, CamWriteRequest,
                                        PendingCamWrite, SessionMode},
                           window);
    machine.SetHooks(&hooks);
    for (int32_t status : {17, 18, 19, 20, 23, 24}) {
        Fake.SetStatus(status);
        machine.Tick();
    }
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLWriteSerialNo(42)"));
    EXPECT_EQ(Dialogs.MessageTexts(),
              (QStringList{"R3-No set ready !!\nArt-No = 490-01234\nSer-No = 0042",
                           "ZQIC-No set ready !!\nZQIC-No = EB123456"}));
    EXPECT_TRUE(window.Events.contains("ZQIC EB123456"));
    EXPECT_TRUE(window.Events.contains("Article 32113874"));
}

TEST_F(OnlineMachineTest, FirmwareDownloadEndStartsAFreshIdentification) {
    struct ToolHooks : RecordingHooks {
        int Tools = 0;
        int Done = 0;
        void StartProgramTool() override { ++Tools; }
        void FirmwareWriteDone() override { ++Done; }
    } hooks;
    Machine->SetHooks(&hooks);
    for (bool dbe : {false, true}) {
        StartPrmFlags = dbe ? kSwitchDbe : 0;
        CycleReached = true;
        TypeFileLoaded = true;
        TakeDeviceValues = false;
        Ticks({9, 11, 13});
        EXPECT_EQ(Window.Panel0, "Firmware-Download ready !!");
        EXPECT_FALSE(CycleReached);
        EXPECT_FALSE(TypeFileLoaded);
        EXPECT_TRUE(TakeDeviceValues);
        EXPECT_EQ(hooks.Tools, dbe ? 1 : 0) << "the program tool only with \"dbe\"";
    }
    EXPECT_EQ(hooks.Done, 2);
    EXPECT_EQ(Dialogs.MessageTexts(),
              (QStringList{"Firmware-Download ready !!", "Firmware-Download ready !!"}));
    Machine->SetHooks(nullptr);
}

// A box of the tick lets the user or the remote client take the link offline and open a new one
// (going online requests its first read of all): the tick leaves the rest of its work, which
// belonged to the link that is gone, and the new link's requests stay.
TEST_F(OnlineMachineTest, ATickWhoseLinkWentInABoxLeavesTheNewLinksRequests) {
    Window.Choice = QStringLiteral("QSE 58 Singleturn");
    TypeFileLoaded = true;
    const auto newLink = [&] {
        Machine->ClearWriteRequests(); // offline
        Machine->ClearWriteRequests(); // online again
        ReadAllRequest = true;
    };
    struct Ops : TReadWriteAllOps {
        std::function<void()> InBox;
        int After = 0;
        int Ends = 0;
        void AfterReadAll() override {
            ++After;
            if (const auto box = std::exchange(InBox, nullptr))
                box();
        }
        void EndOfTick() override {
            ++Ends;
            if (const auto box = std::exchange(InBox, nullptr))
                box();
        }
    } ops;
    Machine->SetReadWriteAll(&ops);
    Ticks({1, 3, 6});
    ASSERT_EQ(ops.Ends, 1);

    // The changed-parameters dialog after a read of all.
    ReadAllRequest = true;
    ops.InBox = newLink;
    Ticks({6 + (1 << 8)});
    EXPECT_EQ(ops.After, 1);
    EXPECT_EQ(ops.Ends, 1) << "the end of the tick belonged to the old link";
    EXPECT_TRUE(ReadAllRequest);

    // The message at the end of a write.
    ReadAllRequest = false;
    ops.InBox = newLink;
    Ticks({6 + (2 << 8)});
    EXPECT_EQ(ops.Ends, 2);
    EXPECT_TRUE(ReadAllRequest);
    Machine->SetReadWriteAll(nullptr);

    // The hash device's log-in form: a refused log-in does not close the new link.
    struct LogInHooks : RecordingHooks {
        std::function<void()> InBox;
        bool HashLogIn() override {
            InBox();
            return false;
        }
    } hooks;
    hooks.InBox = newLink;
    Machine->SetHooks(&hooks);
    Fake.SetResult("DLLGetHashDevice", 1);
    CycleReached = false;
    Window.Events.clear();
    Fake.ClearCalls();
    Ticks({1, 3});
    EXPECT_FALSE(Window.Events.contains("GoOffline"));
    EXPECT_FALSE(FakeCalled(Fake.Calls(), "DLLAddPrmItem"));
    EXPECT_FALSE(FakeCalled(Fake.Calls(), "DLLStartCycle"));
    Machine->SetHooks(&Hooks);
}

// The read of all parameters was ended by another link or another step of the library: nothing
// is read or compared, the link is not taken offline, and the next tick serves the link in the
// state it is in; the read of all stays requested.
TEST_F(OnlineMachineTest, AReadAllEndedUnderItByAnotherStepEndsTheTickOnly) {
    Window.Choice = QStringLiteral("QSE 58 Singleturn");
    TypeFileLoaded = true;
    struct Ops : TReadWriteAllOps {
        int32_t Ended = LinkState::Cyclic;
        int After = 0;
        int32_t ReadAllWait() override { return std::exchange(Ended, LinkState::Cyclic); }
        void AfterReadAll() override { ++After; }
    } ops;
    Machine->SetReadWriteAll(&ops);
    Ticks({1, 3, 6});
    for (const int32_t other : {1, 3, 21}) {
        SCOPED_TRACE(other);
        Window.Events.clear();
        ReadAllRequest = true;
        WriteAllRequest = true;
        ops.Ended = other;
        ops.After = 0;
        Ticks({6 + (other << 8)});
        EXPECT_EQ(ops.After, 0);
        EXPECT_TRUE(ReadAllRequest);
        EXPECT_FALSE(WriteAllRequest);
        EXPECT_FALSE(Window.Events.contains("GoOffline"));
        EXPECT_EQ(Machine->LastLinkStatus, LinkState::Cyclic);
    }
    Machine->SetReadWriteAll(nullptr);
}

TEST_F(OnlineMachineTest, BusyTimerReturnsAtOnce) {
    Busy = true;
    Fake.ClearCalls();
    Ticks({1});
    EXPECT_STREQ(Fake.Calls(), "");
    EXPECT_EQ(Machine->LastLinkStatus, 0);
    Busy = false;
}

} // namespace
