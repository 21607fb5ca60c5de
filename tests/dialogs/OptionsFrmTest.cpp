// The parameter options dialog: the rules of its check boxes and buttons, the dialog opened from
// the menu over pages built from a small type file (what it shows, what it changes, when it refuses
// to close, what closing leaves on the rows), the registration of the changed parameters with the
// fake library, and a parameter made cyclic that moves on its page against the device simulator.
//
// With QNTL_SCREENSHOT_DIR set, the layout test also saves a picture of the dialog there.
#include "tests/common/StartupTestSupport.h"

#include "app/dialogs/OptionsFrm.h"
#include "app/dialogs/ParameterOptions.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/TypeFileReader.h"
#include "app/model/ValueArea.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/PageBuilder.h"
#include "app/program/Trace.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "tests/common/FakeLibrary.h"
#include "tests/common/ModalCloser.h"
#include "tests/fakelink/FakeLinkControl.h"
#include "tests/fakelink/FakeProgramDir.h"

#include "tests/common/SimulatedDevice.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kNoCyclic = QStringLiteral("Please select min. 1 Cyclic Prm !!");

// ---- The rules ----------------------------------------------------------------------------------

std::unique_ptr<TPrmItem> Item(std::uint8_t type, const char* access, std::int32_t cycleTime) {
    auto item = std::make_unique<TPrmItem>();
    item->PrmDataType = type;
    item->AccessType = QLatin1String(access);
    item->CycleTime = cycleTime;
    item->Cyclic = cycleTime > 0;
    item->Visible = 1;
    item->DisplayFormat = 'D';
    return item;
}

TEST(ParameterOptionsTest, BoxesFollowTheParameter) {
    struct Case {
        const char* Access;
        std::int32_t CycleTime;
        std::int32_t Visible;
        TOptionBoxes Expected;
    };
    // Visible, Grafic checked/enabled, Cyclic checked/enabled, ReadOnly checked/enabled.
    const Case cases[] = {
        {"rw", 0, 1, {true, false, false, false, true, false, true}},
        {"ro", 0, 0, {false, false, false, false, true, true, false}},
        {"cr", 100, 1, {true, false, true, true, false, false, true}},
        {"cx", kGraphCycleTime, 1, {true, true, true, true, false, false, true}},
        {"mathc", 0, 1, {true, false, false, false, true, false, true}},
    };
    for (const Case& c : cases) {
        auto item = Item(PrmType::Long, c.Access, c.CycleTime);
        item->Visible = c.Visible;
        const TOptionBoxes boxes = OptionBoxesFor(*item);
        const TOptionBoxes& e = c.Expected;
        SCOPED_TRACE(std::string(c.Access) + " " + std::to_string(c.CycleTime));
        EXPECT_EQ(boxes.VisibleChecked, e.VisibleChecked);
        EXPECT_EQ(boxes.GraficChecked, e.GraficChecked);
        EXPECT_EQ(boxes.GraficEnabled, e.GraficEnabled);
        EXPECT_EQ(boxes.CyclicChecked, e.CyclicChecked);
        EXPECT_EQ(boxes.CyclicEnabled, e.CyclicEnabled);
        EXPECT_EQ(boxes.ReadOnlyChecked, e.ReadOnlyChecked);
        EXPECT_EQ(boxes.ReadOnlyEnabled, e.ReadOnlyEnabled);
        EXPECT_EQ(item->CycleTime, c.CycleTime) << "showing changes nothing";
    }
}

TEST(ParameterOptionsTest, EachClickChangesOnlyWhatItsRuleAllows) {
    struct Case {
        const char* Action;
        const char* Access;
        std::int32_t CycleTime;
        bool Changed;
        const char* AccessAfter;
        std::int32_t CycleTimeAfter;
        bool CyclicAfter;
    };
    const Case cases[] = {
        {"cyclic", "rw", 0, true, "cr", 50, true},
        {"cyclic", "ro", 0, true, "cr", 50, true},
        {"cyclic", "cx", 200, false, "cx", 200, true},
        {"readonly", "cx", 200, true, "ro", 0, false},
        {"readonly", "rw", 0, false, "rw", 0, false},
        {"mark", "cr", 100, true, "cr", kGraphCycleTime, true},
        {"unmark", "cr", kGraphCycleTime, true, "cr", 50, true},
        {"mark", "rw", 0, false, "rw", 0, false},
    };
    for (const Case& c : cases) {
        auto item = Item(PrmType::Short, c.Access, c.CycleTime);
        const QString action = QLatin1String(c.Action);
        bool changed = false;
        if (action == QLatin1String("cyclic"))
            changed = MakeCyclic(*item);
        else if (action == QLatin1String("readonly"))
            changed = MakeReadOnly(*item);
        else
            changed = MarkForGraphic(*item, action == QLatin1String("mark"));
        SCOPED_TRACE(std::string(c.Action) + " on " + c.Access);
        EXPECT_EQ(changed, c.Changed);
        EXPECT_EQ(item->AccessType, QLatin1String(c.AccessAfter));
        EXPECT_EQ(item->CycleTime, c.CycleTimeAfter);
        EXPECT_EQ(item->Cyclic != 0, c.CyclicAfter);
    }
}

TEST(ParameterOptionsTest, AllReadOnlyTakesEveryAccessTypeWithAC) {
    TPrmList list;
    const char* const access[] = {"cr", "cx", "mathc", "mathv", "rw", "wo", "ro"};
    const std::int32_t cycles[] = {100, kGraphCycleTime, 0, 0, 0, 0, 0};
    for (int i = 0; i < 7; ++i)
        list.Add(Item(PrmType::Word, access[i], cycles[i]).release());
    MakeAllReadOnly(list);
    QStringList after;
    for (const TPrmItem* item : list) {
        after << item->AccessType;
        if (item->AccessType == QLatin1String("ro")) {
            EXPECT_EQ(item->CycleTime, 0);
            EXPECT_EQ(item->Cyclic, 0);
        }
    }
    EXPECT_EQ(after, (QStringList{"ro", "ro", "ro", "mathv", "rw", "wo", "ro"}));
}

TEST(ParameterOptionsTest, TypeLimitsAndActualValueTexts) {
    SetLanguage(QStringLiteral("ENG"));
    struct Case {
        std::uint8_t Type;
        char Format;
        std::int32_t SelectCount;
        std::function<void(TPrmItem&)> Fill;
        const char* TypeText;
        const char* ValueText;
    };
    const std::vector<Case> cases = {
        {PrmType::Char, 'D', 0, [](TPrmItem& i) { StoreValue8(i.PcValue, 0xFB); },
         "Type : 5 (CHAR),D", "Actual value : -5"},
        {PrmType::DWord, 'H', 0, [](TPrmItem& i) { StoreValue32(i.PcValue, 0xFFFFFFF0u); },
         "Type : 4 (DWORD),H", "Actual value : 4294967280"},
        {PrmType::Huge, 'D', 0, [](TPrmItem& i) { StoreValue64(i.PcValue, ~0ull); },
         "Type : 9 (HUGE),D", "Actual value : 18446744073709551615"},
        {PrmType::Float, '3', 1, [](TPrmItem& i) { StoreValueFloat(i.PcValue, 1.25f); },
         "Type : 10 (FLOAT)", "Actual value : 1,25"},
        {PrmType::String, 'D', 0, [](TPrmItem& i) { StoreValueText(i.PcValue, "QSE58"); },
         "Type : 11 (STRING),D", "Actual value : QSE58"},
        {PrmType::Byte, 'D', 3, [](TPrmItem& i) { StoreValue8(i.PcValue, 5); }, "Type : 2 (BYTE)",
         "Selected : five"},
        {PrmType::Byte, 'D', 3, [](TPrmItem& i) { StoreValue8(i.PcValue, 6); }, "Type : 2 (BYTE)",
         "parameter not valid !"},
        {PrmType::Float, '2', 1001, [](TPrmItem&) {}, "Type : 10 (FLOAT)", "Math"},
        {12, 'D', 0, [](TPrmItem&) {}, "Type : 12 (unkown),D", "Actual value : 0"},
    };
    for (const Case& c : cases) {
        TPrmItem item;
        item.PrmDataType = c.Type;
        item.DisplayFormat = c.Format;
        item.SelectCount = c.SelectCount;
        item.SelectTexts = {"zero", "five", "seven"};
        item.SelectValues = {"0", "5", "7"};
        c.Fill(item);
        EXPECT_EQ(TypeLabelText(item), QLatin1String(c.TypeText));
        EXPECT_EQ(ActualValueText(item), QString::fromUtf8(c.ValueText)) << c.TypeText;
    }

    TPrmItem bounds;
    bounds.PrmDataType = PrmType::DWord;
    bounds.Min = -2;
    bounds.Max = -1;
    EXPECT_EQ(MinLabelText(bounds), "Min-Value : 4294967294");
    EXPECT_EQ(MaxLabelText(bounds), "Max-Value : 4294967295");
    bounds.PrmDataType = PrmType::Long;
    EXPECT_EQ(MinLabelText(bounds), "Min-Value : -2");
    EXPECT_EQ(ParameterNumberText(0x20ab), "Parameter - Nr : 20AB");
}

TEST(ParameterOptionsTest, EachLineReachesItsOwnParameterAlsoWhenTwoShareAName) {
    TPrmList list;
    for (const char* name : {"Speed", "Position", "Speed"}) {
        auto item = Item(PrmType::Short, "cr", 100);
        item->Name = QLatin1String(name);
        list.Add(item.release());
    }
    TPrmItem* second = list.Head()->Next->Next;
    EXPECT_EQ(FindOptionsItem(&list, 2, "Speed"), second);
    EXPECT_EQ(FindOptionsItem(&list, 0, "Speed"), list.Head());
    EXPECT_EQ(FindOptionsItem(&list, 1, "Speed"), list.Head()) << "a line out of step: by name";
    EXPECT_EQ(FindOptionsItem(&list, 7, "Position"), list.Head()->Next);
    EXPECT_EQ(FindOptionsItem(&list, 0, "Angle"), nullptr);
}

TEST(ParameterOptionsTest, ApplyGivesTheFirstRowOfANumberTheItemsOptions) {
    TPrmList list;
    TPrmComboList rows;
    auto* made = Item(PrmType::Long, "cr", 50).release();
    made->PrmNo = 0x10;
    made->Cyclic = 0; // the dialog changed the cycle time only
    auto* closed = Item(PrmType::Long, "ro", 0).release();
    closed->PrmNo = 0x11;
    closed->Cyclic = 1;
    auto* rowless = Item(PrmType::Long, "rw", 0).release();
    rowless->PrmNo = 0x12;
    list.Add(made);
    list.Add(closed);
    list.Add(rowless);
    // The row of 0x10 shows an item of its own (an older copy); a second row of the number stays.
    TPrmItem shown;
    shown.PrmNo = 0x10;
    shown.AccessType = QStringLiteral("rw");
    TPrmItem second;
    second.PrmNo = 0x10;
    second.AccessType = QStringLiteral("rw");
    for (TPrmItem* item : {&shown, &second, closed}) {
        auto* row = new TPrmCombo;
        row->Item = item;
        rows.Add(row);
    }

    const TAppliedOptions applied = ApplyOptionsToItems(list, &rows);
    EXPECT_TRUE(applied.AnyCyclic);
    ASSERT_EQ(applied.Rows.size(), 2);
    EXPECT_EQ(applied.Rows[0].Row->Item, &shown);
    EXPECT_TRUE(applied.Rows[0].Cyclic);
    EXPECT_FALSE(applied.Rows[0].ReadOnly);
    EXPECT_EQ(shown.AccessType, "cr");
    EXPECT_EQ(shown.CycleTime, 50);
    EXPECT_EQ(second.AccessType, "rw");
    EXPECT_EQ(made->Cyclic, 1);
    EXPECT_FALSE(applied.Rows[1].Cyclic);
    EXPECT_TRUE(applied.Rows[1].ReadOnly);
    EXPECT_EQ(closed->Cyclic, 0);

    MakeReadOnly(*made);
    EXPECT_FALSE(ApplyOptionsToItems(list, &rows).AnyCyclic);
    rowless->CycleTime = 100;
    EXPECT_TRUE(ApplyOptionsToItems(list, &rows).AnyCyclic) << "an item without a row counts";
}

// ---- The dialog over real pages -----------------------------------------------------------------

const QString kDevice = QStringLiteral("Opt Device");

// A type file: "Main" with a cyclic speed (with help), a writable preset, a select list, a
// read-only serial and a second cyclic value; "Service" with one send-button row.
QByteArray OptionsTypeFile() {
    const QStringList lines = {
        "[Encoder]",
        "Name=" + kDevice,
        "[FileInfo]",
        "Date=01.02.2024",
        "[Group1]",
        "Parameter=5",
        "[Group2]",
        "Parameter=1",
        "[PrmTextENG]",
        "1=Main",
        "1.0=Speed,rpm",
        "1.1=Preset,steps",
        "1.2=Mode",
        "1.2.0=slow",
        "1.2.1=normal",
        "1.2.2=fast",
        "1.3=Serial",
        "1.4=Temperature,C",
        "2=Service",
        "2.0=Store,SendeButton",
        "[HelpTextENG.1.0]",
        "1=Speed of the shaft",
        "[1.0]",
        "PrmNo=0x1000",
        "AccessType=cr,100",
        "Min=-3000",
        "Max=3000",
        "Default=0",
        "Select=0",
        "Type=SHORT",
        "[1.1]",
        "PrmNo=0x1001",
        "AccessType=rw",
        "Min=-100",
        "Max=100",
        "Default=7",
        "Select=0",
        "Type=LONG",
        "[1.2]",
        "PrmNo=0x1002",
        "AccessType=rw",
        "Min=",
        "Max=",
        "Default=1",
        "Select=3",
        "Type=BYTE",
        "[1.2.0]",
        "Value=0",
        "[1.2.1]",
        "Value=1",
        "[1.2.2]",
        "Value=2",
        "[1.3]",
        "PrmNo=0x1003",
        "AccessType=ro",
        "Min=",
        "Max=",
        "Default=0",
        "Select=0",
        "Type=DWORD,H",
        "[1.4]",
        "PrmNo=0x1004",
        "AccessType=cr,1000",
        "Min=-40",
        "Max=120",
        "Default=0",
        "Select=0",
        "Type=CHAR",
        "[2.0]",
        "PrmNo=0x2000",
        "AccessType=rw",
        "Min=0",
        "Max=1",
        "Default=0",
        "Select=0",
        "Type=BYTE",
    };
    return EncodeCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

class RecordingViews : public TPageViews {
public:
    void OpenValueDisplay(TPrmCombo& row) override { ValueDisplays.append(row.Item->Name); }
    QStringList ValueDisplays;
};

class RecordingGraphics : public TOptionsGraphics {
public:
    void AddGraphic(const QString& name, std::uint16_t prmNo) override {
        Calls << QStringLiteral("add %1 %2").arg(name).arg(prmNo, 0, 16);
    }
    void ClearGraphics() override {
        Calls << QStringLiteral("clear");
        if (PrmList)
            UnmarkGraphicParameters(*PrmList);
    }
    void DropUnmarkedGraphics() override { Calls << QStringLiteral("drop"); }
    bool HasGraphics() const override { return true; }
    QStringList Calls;
};

class OptionsFrmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.LanguageCode = QStringLiteral("ENG");
        QDir(Dir.Path()).mkpath("Server");
        QDir(Dir.Path()).mkpath("Devices");
        Config.ProgramDir = Dir.Path();
        Config.DevicePath = Dir.File("Server/");
        Config.LocalDevicePath = Dir.File("Devices/");
        Config.FileCopyAtStartup = false;
        Dir.Write("Server/OptDevice.ZQ", OptionsTypeFile());
        Window->CreatePageControl();
        Window->Pages->AddViews(&Views);
        Window->RefreshDeviceList(true);
        StartPrmFlags = kSwitchHex;
        Choose(kDevice);
        Dialogs.History.clear();
    }
    void TearDown() override {
        SetOptionsGraphics(nullptr);
        Window.reset();
    }

    void Choose(const QString& device) {
        const int index = Window->ComboBox1->findText(device);
        ASSERT_GE(index, 0) << device.toStdString();
        {
            const QSignalBlocker quiet(Window->ComboBox1);
            Window->ComboBox1->setCurrentIndex(-1);
        }
        Window->ComboBox1->setCurrentIndex(index);
        ASSERT_TRUE(Window->TypeFileLoaded) << Dialogs.MessageTexts().join('|').toStdString();
    }

    // Opens the dialog from the menu and runs `steps` while it is shown; the steps close it. A
    // dialog the steps leave open is a failure, and is ended so that the test goes on.
    void WithDialog(const std::function<void(TOptionsFrm&)>& steps) {
        bool ran = false;
        QTimer::singleShot(0, Window.get(), [&] {
            ran = true;
            ASSERT_NE(OptionsFrm, nullptr);
            steps(*OptionsFrm);
            if (OptionsFrm->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                OptionsFrm->QDialog::done(QDialog::Rejected);
            }
        });
        Window->Optionen1->trigger();
        EXPECT_TRUE(ran) << "the dialog was not shown";
    }

    static void Select(TOptionsFrm& form, const QString& name) {
        const auto lines = form.ListBox1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(lines.size(), 1) << name.toStdString();
        form.ListBox1->setCurrentItem(lines.first());
    }

    TPrmItem* Item(const QString& name) const { return FindOptionsItem(PrmList, name); }
    TPrmCombo* Row(const QString& name) const {
        const TPrmItem* item = Item(name);
        return item ? PrmComboList->FindByPrmNo(item->PrmNo) : nullptr;
    }
    void DoubleClick(const QString& name) const {
        QLabel* label = Row(name)->NameLabel;
        const QPoint at(2, 2);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, label->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &twice);
    }

    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    RecordingViews Views;
    std::unique_ptr<TMain> Window;
};

TEST_F(OptionsFrmTest, MenuListsEveryParameterAndShowsTheFirstOnesData) {
    ASSERT_EQ(Window->Optionen1->text(), "&Optionen");
    Window->ApplyLanguageTexts();
    EXPECT_EQ(Window->Optionen1->text(), LanguageText(148));
    WithDialog([&](TOptionsFrm& form) {
        QStringList names;
        for (int i = 0; i < form.ListBox1->count(); ++i)
            names << form.ListBox1->item(i)->text();
        EXPECT_EQ(names,
                  (QStringList{"Speed", "Preset", "Mode", "Serial", "Temperature", "Store"}));
        EXPECT_EQ(form.windowTitle(), "Option");
        EXPECT_EQ(form.ListBox1->currentRow(), 0);
        EXPECT_EQ(form.Label1->text(), "Parameter - Nr : 1000");
        EXPECT_TRUE(form.OptionsPanel->isVisible());
        EXPECT_TRUE(form.CheckBoxCyclic->isChecked());
        EXPECT_FALSE(form.CheckBoxCyclic->isEnabled());
        // Until the next selection the data labels show their captions only.
        EXPECT_EQ(form.LenLabel->text(), LanguageText(53));
        EXPECT_FALSE(form.PrmGroupBox->isVisible());
        EXPECT_EQ(form.CheckBoxVisible->text(), LanguageText(92));
        EXPECT_EQ(form.NoGrafButton->text(), LanguageText(124));

        Select(form, "Mode");
        form.CheckBox1->click();
        EXPECT_TRUE(form.PrmGroupBox->isVisible());
        EXPECT_EQ(form.PrmGroupBox->title(), "Mode");
        EXPECT_EQ(form.Label1->text(), "Parameter - Nr : 1002");
        EXPECT_EQ(form.TypLabel->text(), "Type : 2 (BYTE)");
        EXPECT_EQ(form.LenLabel->text(), "Length : 1");
        EXPECT_EQ(form.AccessLabel->text(), "Access-type : rw");
        EXPECT_EQ(form.SelectLabel->text(), "Selection : 3");
        EXPECT_EQ(form.ActValueLabel->text(), "Selected : normal");
        Select(form, "Serial");
        EXPECT_EQ(form.TypLabel->text(), "Type : 4 (DWORD),H");
        EXPECT_TRUE(form.CheckBoxReadOnly->isChecked());
        EXPECT_FALSE(form.CheckBoxReadOnly->isEnabled());
        form.Button2->click();
    });
    EXPECT_TRUE(Dialogs.History.isEmpty());
    const QStringList trace = TraceList();
    const auto created = std::find_if(trace.begin(), trace.end(), [](const QString& line) {
        return line.endsWith(QLatin1String("= Create OptionsForm"));
    });
    ASSERT_NE(created, trace.end());
    EXPECT_TRUE(std::next(created) != trace.end() &&
                std::next(created)->endsWith(QLatin1String("= Show Options-Form")));
}

TEST_F(OptionsFrmTest, RemoteButtonOpensTheRemoteFormInServiceModeWithRemoteOn) {
    // The remote-control window as start-up makes it; its server stays off.
    Window->CreateRemoteForm(0);
    QDialog* remote = Window->RemoteWindow();
    ASSERT_NE(remote, nullptr);
    struct Case {
        std::uint16_t Switches;
        std::int32_t RemoteState;
        bool Offered;
    };
    for (const Case c :
         {Case{kSwitchHex, 1, true}, Case{kSwitchHex, 0, false}, Case{0, 1, false}}) {
        StartPrmFlags = c.Switches;
        Config.RemoteState = c.RemoteState;
        bool remoteShown = false;
        WithDialog([&](TOptionsFrm& form) {
            EXPECT_EQ(form.RemoteButton->isVisible(), c.Offered) << c.Switches << c.RemoteState;
            if (c.Offered) {
                QTimer::singleShot(0, remote, [&] {
                    remoteShown = remote->isVisible();
                    remote->reject();
                });
                form.RemoteButton->click();
                EXPECT_TRUE(remoteShown);
            }
            form.close();
        });
    }
}

TEST_F(OptionsFrmTest, WithoutParametersTheMenuAsksToStartCommunication) {
    Window->ComboBox1->setCurrentText(QString());
    Window->ComboBox1Change();
    ASSERT_TRUE(PrmList->IsEmpty());
    Window->Optionen1->trigger();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(18)});
    EXPECT_EQ(OptionsFrm, nullptr) << "no dialog was made for nothing";
}

TEST_F(OptionsFrmTest, WithoutTheServiceSwitchTheDataAreShownAndClosingIsNeverRefused) {
    StartPrmFlags = 0;
    // A device without any cyclic parameter.
    MakeAllReadOnly(*PrmList);
    WithDialog([&](TOptionsFrm& form) {
        EXPECT_FALSE(form.OptionsPanel->isVisible());
        EXPECT_FALSE(form.Button2->isVisible());
        Select(form, "Preset");
        form.CheckBox1->click();
        EXPECT_EQ(form.ActValueLabel->text(), "Actual value : 7");
        EXPECT_EQ(form.MinLabel->text(), "Min-Value : -100");
        form.close();
    });
    EXPECT_TRUE(Dialogs.History.isEmpty());
    EXPECT_FALSE(OptionsFrm->isVisible());
}

TEST_F(OptionsFrmTest, LeavingNoCyclicParameterKeepsTheDialogOpenUntilOneIsMadeCyclic) {
    WithDialog([&](TOptionsFrm& form) {
        Select(form, "Speed");
        form.CheckBoxReadOnly->click();
        Select(form, "Temperature");
        form.CheckBoxReadOnly->click();
        EXPECT_EQ(Item("Speed")->AccessType, "ro");
        EXPECT_EQ(Item("Temperature")->CycleTime, 0);
        form.Button2->click();
        EXPECT_TRUE(form.isVisible());
        form.close();
        EXPECT_TRUE(form.isVisible()) << "the window's close is held too";
        EXPECT_EQ(Dialogs.MessageTexts(), (QStringList{kNoCyclic, kNoCyclic}));
        EXPECT_EQ(Dialogs.History.front().Kind, DialogKind::Error);

        Select(form, "Preset");
        EXPECT_FALSE(form.CheckBoxGrafic->isEnabled());
        form.CheckBoxCyclic->click();
        EXPECT_TRUE(form.CheckBoxGrafic->isEnabled());
        EXPECT_EQ(Item("Preset")->CycleTime, 50);
        EXPECT_EQ(Item("Preset")->AccessType, "cr");
        form.Button2->click();
    });
    EXPECT_EQ(Dialogs.History.size(), 2);

    // The newly cyclic row offers the big display; the rows made read-only lost it.
    EXPECT_EQ(Row("Preset")->NameLabel->toolTip(), LanguageText(114));
    EXPECT_EQ(Row("Speed")->NameLabel->toolTip(), QString());
    EXPECT_FALSE(Row("Speed")->ValueBox->isEnabled());
    EXPECT_TRUE(Row("Preset")->ValueBox->isEnabled());
    DoubleClick("Speed");
    DoubleClick("Preset");
    DoubleClick("Preset");
    EXPECT_EQ(Views.ValueDisplays, (QStringList{"Preset", "Preset"}));
    EXPECT_EQ(Item("Speed")->Cyclic, 0);
    EXPECT_EQ(Item("Preset")->Cyclic, 1);
}

TEST_F(OptionsFrmTest, OfTwoParametersWithOneNameTheSecondLineChangesTheSecond) {
    TPrmItem* temperature = Item("Temperature");
    temperature->Name = QStringLiteral("Speed");
    WithDialog([&](TOptionsFrm& form) {
        form.ListBox1->setCurrentRow(4);
        EXPECT_EQ(form.Label1->text(), "Parameter - Nr : 1004");
        form.CheckBoxReadOnly->click();
        form.Button2->click();
    });
    EXPECT_EQ(temperature->AccessType, "ro");
    EXPECT_EQ(Item("Speed")->AccessType, "cr");
    EXPECT_EQ(Item("Speed")->PrmNo, 0x1000);
}

TEST_F(OptionsFrmTest, AllReadOnlyLeavesNothingCyclic) {
    WithDialog([&](TOptionsFrm& form) {
        form.AllReadOnlyButton->click();
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"No cycle-Prms !"});
        EXPECT_FALSE(form.ApplyOptionsToRows());
        Select(form, "Speed");
        EXPECT_TRUE(form.CheckBoxReadOnly->isChecked());
        form.CheckBoxCyclic->click();
        form.Button2->click();
    });
    EXPECT_EQ(Item("Speed")->AccessType, "cr");
    EXPECT_EQ(Item("Temperature")->AccessType, "ro");
}

TEST_F(OptionsFrmTest, GraphMarksFollowTheBoxAndReachTheRecordingOnClosing) {
    // A type file that allows no graphics offers no marks.
    Window->Graphic1->setVisible(false);
    WithDialog([&](TOptionsFrm& form) {
        EXPECT_FALSE(form.CheckBoxGrafic->isVisibleTo(&form));
        EXPECT_FALSE(form.NoGrafButton->isVisibleTo(&form));
        form.Button2->click();
    });

    Window->Graphic1->setVisible(true);
    WithDialog([&](TOptionsFrm& form) {
        EXPECT_TRUE(form.CheckBoxGrafic->isVisible());
        Select(form, "Speed");
        EXPECT_TRUE(form.CheckBoxGrafic->isEnabled());
        EXPECT_FALSE(form.CheckBoxGrafic->isChecked());
        form.CheckBoxGrafic->click();
        EXPECT_EQ(Item("Speed")->CycleTime, kGraphCycleTime);
        form.CheckBoxGrafic->click();
        EXPECT_EQ(Item("Speed")->CycleTime, 50);
        form.CheckBoxGrafic->click();
        // Showing an unmarked cyclic parameter after a marked one leaves its cycle time alone.
        Select(form, "Temperature");
        EXPECT_FALSE(form.CheckBoxGrafic->isChecked());
        EXPECT_EQ(Item("Temperature")->CycleTime, 1000);
        Select(form, "Speed");
        EXPECT_TRUE(form.CheckBoxGrafic->isChecked());
        // "No graphics" without a recording forgets the marks.
        form.NoGrafButton->click();
        EXPECT_EQ(Item("Speed")->CycleTime, 150);
        EXPECT_FALSE(Window->Graphic1->isEnabled());
        EXPECT_FALSE(form.CheckBoxGrafic->isChecked()) << "the box shows the mark gone";

        form.CheckBoxGrafic->click();
        Select(form, "Temperature");
        form.CheckBoxGrafic->click();
        EXPECT_EQ(Item("Temperature")->CycleTime, kGraphCycleTime);
        RecordingGraphics recording;
        SetOptionsGraphics(&recording);
        form.Button2->click();
        EXPECT_EQ(recording.Calls, (QStringList{"add Speed 1000", "add Temperature 1004", "drop"}));
        EXPECT_TRUE(Window->Graphic1->isEnabled());
        SetOptionsGraphics(nullptr);
    });

    RecordingGraphics recording;
    SetOptionsGraphics(&recording);
    WithDialog([&](TOptionsFrm& form) {
        Select(form, "Speed");
        form.CheckBoxGrafic->click();
        Select(form, "Temperature");
        form.CheckBoxGrafic->click();
        form.Button2->click();
    });
    EXPECT_EQ(recording.Calls, (QStringList{"clear", "drop"})) << "no mark left: cleared";
}

TEST_F(OptionsFrmTest, VisibilityReachesRowsHelpButtonsAndPages) {
    QTabWidget* pages = Window->PageControl1;
    QWidget* service = PrmTabList->Head()->Next->TabSheet;
    QToolButton* help = Row("Speed")->HelpButton;
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isEnabled());
    WithDialog([&](TOptionsFrm& form) {
        Select(form, "Store");
        EXPECT_TRUE(form.CheckBoxVisible->isChecked());
        form.CheckBoxVisible->click();
        EXPECT_EQ(Item("Store")->Visible, 0);
        Select(form, "Speed");
        form.CheckBoxVisible->click();
        form.Button2->click();
    });
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(service))) << "nothing left on the page";
    EXPECT_TRUE(Row("Store")->SendButton->isHidden());
    EXPECT_TRUE(Row("Speed")->NameLabel->isHidden());
    EXPECT_FALSE(help->isEnabled());
    EXPECT_TRUE(help->isHidden());

    WithDialog([&](TOptionsFrm& form) {
        form.AllVisibleButton->click();
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(61)});
        EXPECT_FALSE(Row("Store")->SendButton->isHidden());
        form.Button2->click();
    });
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(service)));
    EXPECT_FALSE(Row("Speed")->NameLabel->isHidden());
    EXPECT_TRUE(help->isEnabled());
    // Enabled again, it shows only while the permanent help is on.
    EXPECT_TRUE(help->isHidden());
}

TEST_F(OptionsFrmTest, OriginalLoadsTheTypeFileAgain) {
    WithDialog([&](TOptionsFrm& form) {
        Select(form, "Speed");
        form.CheckBoxReadOnly->click();
        Select(form, "Preset");
        form.CheckBoxCyclic->click();
        // The device box was left in the middle of typing.
        Window->ComboBox1Tag = 2;
        form.Button1->click();
        EXPECT_EQ(Item("Speed")->AccessType, "cr");
        EXPECT_EQ(Item("Speed")->CycleTime, 100);
        EXPECT_EQ(Item("Preset")->AccessType, "rw");
        EXPECT_FALSE(form.CheckBoxCyclic->isChecked()) << "the boxes show the file's options";
        EXPECT_TRUE(form.CheckBoxCyclic->isEnabled());
        form.Button2->click();
    });
    EXPECT_EQ(Row("Speed")->NameLabel->toolTip(), LanguageText(114));
}

// "Original" loads the loaded device's type file again, also when the device box shows another
// text the user did not confirm: an unknown name begun, or another listed device.
TEST_F(OptionsFrmTest, OriginalLoadsTheLoadedDeviceNotWhatTheBoxShows) {
    // Another device whose Speed is writable.
    QByteArray other = OptionsTypeFile();
    other.replace("Name=" + kDevice.toLatin1(), "Name=Other Device");
    other.replace("AccessType=cr,100", "AccessType=rw");
    Dir.Write("Server/Other.ZQ", other);
    Window->RefreshDeviceList(true);
    ASSERT_GE(Window->ComboBox1->findText(QStringLiteral("Other Device")), 0);
    for (const QString& typed : {QStringLiteral("Opt D"), QStringLiteral("Other Device")}) {
        SCOPED_TRACE(typed.toStdString());
        Choose(kDevice);
        WithDialog([&](TOptionsFrm& form) {
            Select(form, "Speed");
            form.CheckBoxReadOnly->click();
            // The box holds a text the user typed and has not confirmed.
            {
                const QSignalBlocker quiet(Window->ComboBox1);
                Window->ComboBox1->setEditText(typed);
            }
            Window->ComboBox1Tag = 2;
            form.Button1->click();
            EXPECT_EQ(Window->LoadedDeviceName(), kDevice);
            EXPECT_EQ(Window->ComboBox1->currentText(), kDevice);
            EXPECT_TRUE(Window->TypeFileLoaded);
            ASSERT_NE(Item("Speed"), nullptr);
            EXPECT_EQ(Item("Speed")->AccessType, "cr");
            EXPECT_EQ(Item("Speed")->CycleTime, 100);
            form.Button2->click();
        });
    }
}

TEST_F(OptionsFrmTest, ALockedHashDeviceOffersNoOptions) {
    Window->HashDevice = true;
    Window->HashProgrammingAllowed = false;
    MakeAllReadOnly(*PrmList);
    WithDialog([&](TOptionsFrm& form) {
        EXPECT_FALSE(form.OptionsPanel->isVisible());
        form.close();
    });
    EXPECT_TRUE(Dialogs.History.isEmpty());
    Window->HashProgrammingAllowed = true;
    WithDialog([&](TOptionsFrm& form) {
        EXPECT_TRUE(form.OptionsPanel->isVisible());
        Select(form, "Speed");
        form.CheckBoxCyclic->click();
        form.close();
    });
}

TEST_F(OptionsFrmTest, LooksLikeAFinishedForm) {
    Window->Graphic1->setVisible(true);
    WithDialog([&](TOptionsFrm& form) {
        Select(form, "Mode");
        form.CheckBox1->click();
        QApplication::processEvents();
        const QRect inside = form.rect();
        for (QWidget* control : form.findChildren<QWidget*>()) {
            if (!control->isVisible() || control->objectName().isEmpty())
                continue;
            const QRect place(control->mapTo(&form, QPoint(0, 0)), control->size());
            EXPECT_TRUE(inside.contains(place)) << control->objectName().toStdString();
            // Captions are not cut.
            if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control)) {
                EXPECT_GE(control->width(), control->minimumSizeHint().width())
                    << control->objectName().toStdString();
            }
        }
        const QString shots = qEnvironmentVariable("QNTL_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            form.grab().save(shots + QStringLiteral("/options.png"));
        form.Button2->click();
    });
}

// ---- Registration with the library
// ---------------------------------------------------------------

class OptionsRegistrationTest : public OptionsFrmTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Fakes.IsValid());
        ASSERT_TRUE(Fakes.CopyFake("QNTLOPT"));
        OptionsFrmTest::SetUp();
        SetAppClock(&Clock);
        ASSERT_TRUE(LoadFakeLibrary(Fakes, Fake, "QNTLOPT"));
        DllLoaded = true;
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = QStringLiteral("127.0.0.1:4000");
        Fake.SetIdentification("DLLGetDeviceID", kDevice.toLatin1().constData());
    }
    void TearDown() override {
        if (Window && Window->OnlineActive)
            Window->GoOffline();
        OptionsFrmTest::TearDown();
        DeviceLinkApi().Unload();
        DllLoaded = false;
        SetAppClock(nullptr);
    }
    void Tick(std::int32_t status) {
        Fake.SetStatus(status);
        Fake.QueueStatus(status);
        Fake.QueueStatus(status);
        Window->Timer1Timer();
    }
    void SetValue(std::uint16_t number, std::int32_t value) {
        Fake.SetValue(number, &value, sizeof value);
    }

    TFakeProgramDir Fakes;
    ManualClock Clock;
    TFakeLinkControl Fake;
};

TEST_F(OptionsRegistrationTest, TheLibraryReadsCyclicallyWhatTheDialogLeftCyclic) {
    WithDialog([&](TOptionsFrm& form) {
        Select(form, "Speed");
        form.CheckBoxReadOnly->click();
        Select(form, "Preset");
        form.CheckBoxCyclic->click();
        Select(form, "Temperature");
        form.CheckBoxGrafic->click();
        form.Button2->click();
    });
    ASSERT_FALSE(Window->Optionen1->isEnabled() && Window->OnlineActive);

    Window->OnlineButtonClick();
    EXPECT_FALSE(Window->Optionen1->isEnabled()) << "no options while online";
    Tick(1);
    Tick(2);
    Fake.ClearCalls();
    Tick(3);
    std::vector<std::string> registered;
    for (const std::string& call : FakeCallLines(Fake.Calls()))
        if (call.rfind("DLLAddPrmItem", 0) == 0)
            registered.push_back(call);
    EXPECT_EQ(registered, (std::vector<std::string>{
                              "DLLAddPrmItem(4096,6,2,0,0)", // Speed, read-only now
                              "DLLAddPrmItem(4097,7,4,1,0)", // Preset, cyclic now
                              "DLLAddPrmItem(4098,2,1,0,0)",
                              "DLLAddPrmItem(4099,4,4,0,0)",
                              "DLLAddPrmItem(4100,5,1,1,0)", // Temperature, marked
                              "DLLAddPrmItem(8192,2,1,0,0)",
                          }));

    SetValue(0x1000, 11);
    SetValue(0x1001, 21);
    Tick(6 + (1 << 8));
    ASSERT_FALSE(Window->ReadAllRequest);
    EXPECT_EQ(ReadValue16(Item("Speed")->DeviceValue), 11u) << "the read-all reads every value";
    SetValue(0x1000, 12);
    SetValue(0x1001, 22);
    Tick(6 + (2 << 8));
    EXPECT_EQ(ReadValue32(Item("Preset")->PcValue), 22u) << "read on every tick";
    EXPECT_NE(ReadValue16(Item("Speed")->PcValue), 12u) << "no longer read cyclically";
    EXPECT_EQ(Row("Preset")->ValueBox->currentText(), "22");
}

// ---- Against the device simulator ---------------------------------------------------------------

class OptionsSimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        // Preset and offset count up with every read of the device.
        const QString port =
            Simulator.StartOverTcp(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                                   {"--gen", "0x0202=counter", "--gen", "0x0203=counter"});
        ASSERT_FALSE(port.isEmpty()) << "the simulator named no port";

        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.LanguageCode = QStringLiteral("ENG");
        QDir(Dir.Path()).mkpath("Server");
        Config.ProgramDir = Dir.Path();
        Config.DevicePath = Dir.File("Server/");
        Config.LocalDevicePath = Dir.File("Devices/");
        Config.FileCopyAtStartup = false;
        ASSERT_TRUE(QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                                Config.DevicePath + "SingleTurn.ZQ"));
        Window->CreatePageControl();
        Window->RefreshDeviceList(true);
        ASSERT_TRUE(LoadLinkLibrary());
        Window->CreateOnlineControls();
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = port;
        StartPrmFlags = kSwitchHex;
    }
    void TearDown() override {
        CloseWindowAndLibrary(Window);
        Simulator.Stop();
    }

    template <class Condition> bool TickUntil(Condition done, int seconds) {
        return ::TickUntil(*Window, done, seconds);
    }

    static QString RowText(const char* name) {
        const TPrmItem* item = FindOptionsItem(PrmList, QLatin1String(name));
        const TPrmCombo* row = item ? PrmComboList->FindByPrmNo(item->PrmNo) : nullptr;
        return row && row->ValueBox ? row->ValueBox->currentText() : QStringLiteral("(no row)");
    }

    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
};

TEST_F(OptionsSimulatorTest, AParameterMadeCyclicMovesOnItsPage) {
    const int index = Window->ComboBox1->findText(QStringLiteral("QSE 58 Singleturn"));
    ASSERT_GE(index, 0);
    Window->ComboBox1->setCurrentIndex(index);
    ASSERT_TRUE(Window->TypeFileLoaded);
    bool shown = false;
    QTimer::singleShot(0, Window.get(), [&] {
        shown = true;
        QListWidget* list = OptionsFrm->ListBox1;
        list->setCurrentItem(list->findItems(QStringLiteral("Preset value"), Qt::MatchExactly)[0]);
        OptionsFrm->CheckBoxCyclic->click();
        OptionsFrm->Button2->click();
        if (OptionsFrm->isVisible())
            OptionsFrm->QDialog::done(QDialog::Rejected);
    });
    Window->Optionen1->trigger();
    ASSERT_TRUE(shown);
    ASSERT_EQ(FindOptionsItem(PrmList, QStringLiteral("Preset value"))->CycleTime, 50);

    // A modal window the test does not expect is closed again, and counted.
    const TModalCloser modalWindows;
    Window->OnlineButtonClick();
    TOnlineMachine& machine = Window->OnlineMachine();
    ASSERT_TRUE(TickUntil([&] { return machine.LinkStatus == LinkState::Cyclic; }, 20))
        << Dialogs.MessageTexts().join('|').toStdString();
    ASSERT_TRUE(TickUntil([&] { return !Window->ReadAllRequest; }, 10));
    const QString offset = RowText("Offset");
    QStringList seen{RowText("Preset value")};
    ASSERT_TRUE(TickUntil(
        [&] {
            if (seen.back() != RowText("Preset value"))
                seen << RowText("Preset value");
            return seen.size() >= 3;
        },
        10))
        << "the preset stayed at " << seen.join(',').toStdString();
    bool ok = false;
    EXPECT_LT(seen[0].toInt(&ok), seen[2].toInt()) << "it counts up";
    EXPECT_TRUE(ok);
    EXPECT_EQ(RowText("Offset"), offset) << "a parameter left as it was is read only at read-all";
    EXPECT_EQ(modalWindows.Count(), 0);
}

} // namespace
