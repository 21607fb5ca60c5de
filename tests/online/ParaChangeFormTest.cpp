// The changed-parameters dialog, built offscreen and driven through its handlers: captions by
// mode, the tree of changed parameters and cams with the range rules, the buttons, and the remote
// client's parameter setting.
#include "app/online/ParaChangeForm.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/online/ReadWriteAll.h"
#include "platform/Dialogs.h"
#include "tests/common/LinkedWindow.h"
#include "tests/online/TestCamRows.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

class DialogHost : public TReadWriteHost {
public:
    void ShowParameterState(std::uint8_t state) override { States.push_back(state); }
    void GoOffline() override { ++Offline; }
    std::uint8_t SessionMode() const override { return Session; }
    bool AutoProgMode() const override { return AutoProg; }
    bool ProgrammingAllowed() const override { return Programming; }
    void SetParaChangeMode(std::uint8_t mode) override { Modes.push_back(mode); }
    void ShowParaChangeDialog() override { ++DialogsShown; }

    std::vector<std::uint8_t> States;
    std::vector<std::uint8_t> Modes;
    int DialogsShown = 0;
    int Offline = 0;
    std::uint8_t Session = 1;
    bool AutoProg = false;
    bool Programming = true;
};

// A node as "text [icon]" with its children indented below it.
void Describe(const QTreeWidgetItem* node, int depth, QStringList& lines) {
    lines << QString(depth * 2, u' ') + node->text(0) +
                 QStringLiteral(" [%1]").arg(node->data(0, Qt::UserRole).toInt());
    for (int i = 0; i < node->childCount(); ++i)
        Describe(node->child(i), depth + 1, lines);
}

class ParaChangeFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguage(QStringLiteral("ENG"));
        CreateModelLists();
        ClearCamTable(); // cams of a type file loaded by an earlier test
        SetReadWriteHost(&Host);
        ParaChangeStatus = kParaChangeNone;
    }
    void TearDown() override {
        SetCamRows(nullptr);
        SetReadWriteHost(nullptr);
        FreeModelLists();
        SetLanguage(QStringLiteral("GER"));
    }

    TPrmItem& Add(const char* name, std::uint16_t number, std::uint8_t type, std::int64_t pc,
                  std::int64_t device, std::int32_t min = -1000000, std::int32_t max = 1000000) {
        auto* item = new TPrmItem;
        item->Name = QLatin1String(name);
        item->PrmNo = number;
        item->PrmDataType = type;
        item->AccessType = QStringLiteral("rw");
        item->Writable = 1;
        item->Min = min;
        item->Max = max;
        item->Changed = 1;
        StoreValue64(item->PcValue, static_cast<std::uint64_t>(pc));
        StoreValue64(item->DeviceValue, static_cast<std::uint64_t>(device));
        PrmList->Add(item);
        return *item;
    }
    QStringList Tree() const {
        QStringList lines;
        for (int i = 0; i < Form.TreeView1->topLevelItemCount(); ++i)
            Describe(Form.TreeView1->topLevelItem(i), 0, lines);
        return lines;
    }
    void Show(std::uint8_t mode) {
        Form.SetDisplayStatus(mode);
        Form.FormActivate();
    }

    DialogHost Host;
    ScriptedDialogs Dialogs;
    TParaChangeForm Form;
};

TEST_F(ParaChangeFormTest, CaptionsAndPrefixesFollowTheMode) {
    Form.SetDisplayStatus(1);
    EXPECT_EQ(Form.Label1->text(), QStringLiteral("Device-Parameter changed !!"));
    EXPECT_EQ(Form.Label2->text(), QStringLiteral("List of changed parameters"));
    EXPECT_EQ(Form.GroupBox1->title(), LanguageText(149));
    EXPECT_EQ(Form.AbbruchButton->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(Form.TrashButton->text(), QStringLiteral("PC-data store to device"));
    EXPECT_EQ(Form.DoParaChange->text(), QStringLiteral("Write device-data to PC "));
    EXPECT_EQ(TParaChangeForm::PcLinePrefix, QStringLiteral("  PC : "));
    EXPECT_EQ(TParaChangeForm::DeviceLinePrefix, QStringLiteral("  Device : "));

    Form.SetDisplayStatus(2);
    EXPECT_EQ(Form.Label1->text(), QStringLiteral("Parameter changed !!"));
    EXPECT_EQ(Form.TrashButton->text(), QStringLiteral("Throw away new data"));
    EXPECT_EQ(Form.DoParaChange->text(), QStringLiteral("take new data "));
    EXPECT_EQ(TParaChangeForm::PcLinePrefix, QStringLiteral("  old : "));
    EXPECT_EQ(TParaChangeForm::DeviceLinePrefix, QStringLiteral("  new : "));

    // Other modes leave the mode's own captions as they were.
    Form.SetDisplayStatus(9);
    EXPECT_EQ(Form.Label1->text(), QStringLiteral("Parameter changed !!"));
    EXPECT_EQ(TParaChangeForm::PcLinePrefix, QStringLiteral("  old : "));
}

TEST_F(ParaChangeFormTest, ChangedParametersAreListedWithTheirTwoValues) {
    TPrmItem& text = Add("Name", 0x1001, PrmType::String, 0, 0);
    StoreValueText(text.PcValue, QStringLiteral("left"));
    StoreValueText(text.DeviceValue, QStringLiteral("right"));
    Add("Offset", 0x1002, PrmType::Char, 3, -5, -100, 100);
    Add("Unchanged", 0x1003, PrmType::Long, 1, 2).Changed = 0;
    Add("Gain", 0x1004, PrmType::Long, 7, 200, 0, 100);
    Add("Limit", 0x1005, PrmType::DWord, 1, 0xFFFFFFF0, 0, -1); // Max -1 is 0xFFFFFFFF unsigned
    Add("Count", 0x1006, PrmType::Huge, 1, -2, 0, -1);          // the whole unsigned range
    TPrmItem& real = Add("Scale", 0x1007, PrmType::Float, 0, 0, -2, 2);
    StoreValueFloat(real.PcValue, 1.5f);
    StoreValueFloat(real.DeviceValue, 2.5f);

    Show(1);

    EXPECT_EQ(Tree(), (QStringList{
                          "Parameter [21]",
                          "  Name [21]",
                          "      PC : left [21]",
                          "      Device : right [21]",
                          "  Offset [21]",
                          "      PC : 3 [21]",
                          "      Device : -5 [21]",
                          "  Gain [2]",
                          "      PC : 7 [2]",
                          "      Device : parameter not valid ! [2]",
                          "  Limit [21]",
                          "      PC : 1 [21]",
                          "      Device : 4294967280 [21]",
                          "  Count [21]",
                          "      PC : 1 [21]",
                          "      Device : 18446744073709551614 [21]",
                          "  Scale [2]",
                          "      PC : 1,5 [2]",
                          "      Device : parameter not valid ! [2]",
                      }));
    // A number out of range is marked, but only select lists and cams warn.
    EXPECT_TRUE(Dialogs.History.isEmpty());
    EXPECT_EQ(Host.States, std::vector<std::uint8_t>{3});

    // The prefixes hold for the next showing.
    Show(1);
    EXPECT_EQ(Tree()[2], QStringLiteral("      PC : left [21]"));
}

// A type file without `Min` or `Max` sets range flags, and the row then checks no limits: the
// dialog does not call such a device value invalid either. Where the flags are clear, the limits
// hold as before.
TEST_F(ParaChangeFormTest, TheDeviceValueIsCheckedAgainstLimitsOnlyWhereTheRowChecksThem) {
    struct Case {
        const char* Name;
        std::uint8_t Type;
        std::uint8_t RangeFlags;
        std::int32_t Min;
        std::int32_t Max;
        std::int64_t Device;
    };
    const Case cases[] = {
        {"Char without limits", PrmType::Char, kNoRangeCheck, 0, 0, 1},
        {"Byte without limits", PrmType::Byte, kNoRangeCheck, 0, 0, 1},
        {"Word without Min", PrmType::Word, kNoLowerBound, 0, 100, 500},
        {"Long without Max", PrmType::Long, kNoUpperBound, 10, 0, 5},
        {"Word within", PrmType::Word, 0, 10, 100, 100},
        {"Word above", PrmType::Word, 0, 10, 100, 101},
        {"Short below", PrmType::Short, 0, -5, 5, -6},
    };
    for (const Case& c : cases)
        Add(c.Name, 0x1001, c.Type, 0, c.Device, c.Min, c.Max).RangeFlags = c.RangeFlags;
    // A FLOAT is never range checked by its row (its type file sets every flag).
    TPrmItem& real = Add("Float without limits", 0x1002, PrmType::Float, 0, 0, 0, 0);
    real.RangeFlags = kNoRangeCheck;
    StoreValueFloat(real.DeviceValue, 3.14f);

    Show(1);

    EXPECT_EQ(Tree(), (QStringList{
                          "Parameter [21]",
                          "  Char without limits [21]",
                          "      PC : 0 [21]",
                          "      Device : 1 [21]",
                          "  Byte without limits [21]",
                          "      PC : 0 [21]",
                          "      Device : 1 [21]",
                          "  Word without Min [21]",
                          "      PC : 0 [21]",
                          "      Device : 500 [21]",
                          "  Long without Max [21]",
                          "      PC : 0 [21]",
                          "      Device : 5 [21]",
                          "  Word within [21]",
                          "      PC : 0 [21]",
                          "      Device : 100 [21]",
                          "  Word above [2]",
                          "      PC : 0 [2]",
                          "      Device : parameter not valid ! [2]",
                          "  Short below [2]",
                          "      PC : 0 [2]",
                          "      Device : parameter not valid ! [2]",
                          "  Float without limits [21]",
                          "      PC : 0 [21]",
                          "      Device : 3,14000010490417 [21]",
                      }));
}

// A float is the same on both sides when its bits are: a not-a-number, which never equals itself
// as a float, does not bring the dialog back after every read. Other bits compare as floats.
TEST_F(ParaChangeFormTest, AFloatWhoseBitsAgreeOnBothSidesBringsNoDialog) {
    struct Case {
        const char* What;
        std::uint32_t Pc;
        std::uint32_t Device;
        bool Differs;
    };
    const Case cases[] = {
        {"the same not-a-number", 0x7FC00000, 0x7FC00000, false},
        {"the same not-a-number with a payload", 0xFFC00123, 0xFFC00123, false},
        {"infinity", 0x7F800000, 0x7F800000, false},
        {"minus infinity", 0xFF800000, 0xFF800000, false},
        {"zero and minus zero", 0x00000000, 0x80000000, false},
        {"two different not-a-numbers", 0x7FC00000, 0x7FC00001, true},
        {"not-a-number and one", 0x7FC00000, 0x3F800000, true},
        {"infinity and minus infinity", 0x7F800000, 0xFF800000, true},
        {"one and one and a half", 0x3F800000, 0x3FC00000, true},
    };
    for (const Case& c : cases) {
        PrmList->Clear();
        TPrmItem& real = Add("Scale", 0x1001, PrmType::Float, 0, 0);
        real.Changed = 0;
        StoreValue32(real.PcValue, c.Pc);
        StoreValue32(real.DeviceValue, c.Device);
        Host.DialogsShown = 0;
        bool readAll = false, writeAll = false, confirm = true, take = false;
        std::uint16_t updateResult = 0;
        std::uint8_t tickResult = 0;
        TReadWriteState state{readAll, writeAll, confirm, take, updateResult, tickResult};

        EXPECT_EQ(CompareDeviceValues(1, state, Host), c.Differs) << c.What;

        EXPECT_EQ(Host.DialogsShown, c.Differs ? 1 : 0) << c.What;
        EXPECT_EQ(real.Changed, c.Differs ? 1 : 0) << c.What;
        EXPECT_EQ(ReadValue32(real.PcValue), c.Pc) << c.What << ": the user decides";
    }
}

TEST_F(ParaChangeFormTest, ASelectValueOutsideTheListIsNotValidAndWarns) {
    TPrmItem& mode = Add("Mode", 0x1001, PrmType::Word, 20, 25, 0, 100);
    mode.SelectCount = 3;
    mode.SelectTexts = QStringList{"off", "slow", "fast"};
    mode.SelectValues = QStringList{"10", "20", "30"};
    TPrmItem& dir = Add("Direction", 0x1002, PrmType::Word, 1, 0, 0, 1);
    dir.SelectCount = 2;
    dir.SelectTexts = QStringList{"cw", "ccw"};
    dir.SelectValues = QStringList{"0", "1"};

    Show(1);

    EXPECT_EQ(Tree(), (QStringList{
                          "Parameter [2]",
                          "  Mode [2]",
                          "      PC : slow [2]",
                          "      Device : parameter not valid ! [2]",
                          "  Direction [21]",
                          "      PC : ccw [21]",
                          "      Device : cw [21]",
                      }));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(131)});
}

TEST_F(ParaChangeFormTest, ChangedCamsHangUnderTheirTrackInTheCamList) {
    Add("Cam", 0x6003, PrmType::Word, 0, 0).Changed = 0;
    Add("Track", 0x6004, PrmType::Word, 0, 0).Changed = 0;
    TestCams cams;
    cams.Rows = {
        {1, 0, 0, 10, 20, 10, 20, false, false}, {1, 1, 0, 30, 40, 31, 40, true, false},
        {1, 0, 1, 50, 60, 50, 66, true, false},  {1, 1, 1, 70, 80, 71, 81, true, false},
        {1, 2, 2, 90, 95, 90, 95, false, false},
    };
    cams.OutOfRange = {{2, 3}};
    SetCamRows(&cams);

    Show(1);

    EXPECT_EQ(Tree(), (QStringList{
                          "Parameter [21]",
                          "CamList [2]",
                          "  Track1 [21]",
                          "    Cam2 [21]",
                          "      Cam-Start    PC : 30  Device : 31 [21]",
                          "  Track2 [21]",
                          "    Cam1 [21]",
                          "      Cam-End    PC : 60  Device : 66 [21]",
                          "    Cam2 [2]",
                          "      Cam-Start    PC : 70  Device : 71 [21]",
                          "      Cam-End    PC : 80  Device : parameter not valid ! [2]",
                      }));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(131)});
    for (const TCamRow& row : cams.Rows)
        EXPECT_EQ(row.Listed != 0, row.TrackNumber <= 1);

    // Nothing changed: no cam branch.
    for (TCamRow& row : cams.Rows)
        row.Changed = false;
    Dialogs.History.clear();
    Show(1);
    EXPECT_EQ(Tree(), QStringList{"Parameter [21]"});
}

TEST_F(ParaChangeFormTest, TakingTheDeviceDataCopiesItAndClearsTheMarks) {
    TPrmItem& item = Add("Gain", 0x1001, PrmType::Long, 7, 9);
    TestCams cams;
    cams.Rows = {{1, 0, 0, 10, 20, 11, 20, true, false}};
    SetCamRows(&cams);
    Show(1);
    Host.States.clear();

    Form.DoParaChangeClick();

    EXPECT_EQ(ReadValue32(item.PcValue), 9u);
    EXPECT_EQ(cams.Rows[0].Start, 11);
    EXPECT_EQ(item.Changed, 0);
    EXPECT_EQ(ParaChangeStatus, kParaChangeTaken);
    EXPECT_EQ(TParaChangeForm::GetStatus(), kParaChangeTaken);
    EXPECT_EQ(Host.States, std::vector<std::uint8_t>{4});
    EXPECT_EQ(Form.result(), QDialog::Accepted);
}

TEST_F(ParaChangeFormTest, StoringThePcDataKeepsTheMarksForTheWrite) {
    TPrmItem& item = Add("Gain", 0x1001, PrmType::Long, 7, 9);
    Show(1);

    Form.TrashButtonClick();

    EXPECT_EQ(ReadValue32(item.DeviceValue), 7u);
    EXPECT_EQ(ReadValue32(item.PcValue), 7u);
    EXPECT_EQ(item.Changed, 1);
    EXPECT_EQ(ParaChangeStatus, kParaChangeWrite);
}

TEST_F(ParaChangeFormTest, CancelGoesOfflineOnlyWhileCyclicValuesAreShown) {
    Add("Gain", 0x1001, PrmType::Long, 7, 9);
    ParaChangeStatus = kParaChangeTaken;
    for (std::uint8_t session : {1, 2, 5}) {
        Host.Offline = 0;
        Host.Session = session;
        Show(1);
        Form.AbbruchButtonClick();
        EXPECT_EQ(Host.Offline, session == 1 ? 1 : 0);
        EXPECT_EQ(Form.result(), QDialog::Rejected);
    }
    // The decision before stays.
    EXPECT_EQ(ParaChangeStatus, kParaChangeTaken);
}

TEST_F(ParaChangeFormTest, InAutoProgOnlyStoringThePcDataClosesTheDialog) {
    Add("Gain", 0x1001, PrmType::Long, 7, 9);
    Host.AutoProg = true;
    Show(1);
    EXPECT_FALSE(Form.DoParaChange->isEnabled());
    EXPECT_FALSE(Form.AbbruchButton->isEnabled());
    EXPECT_TRUE(Form.TrashButton->isEnabled());

    Form.setResult(-1);
    Form.reject(); // Escape or the window's close
    EXPECT_EQ(Form.result(), -1);
    EXPECT_EQ(Host.Offline, 0);

    Host.AutoProg = false;
    Show(1);
    EXPECT_TRUE(Form.DoParaChange->isEnabled());
    EXPECT_TRUE(Form.AbbruchButton->isEnabled());
}

TEST_F(ParaChangeFormTest, PlusExpandsEveryNodeAndMinusCollapsesTheTopNodes) {
    Add("Gain", 0x1001, PrmType::Long, 7, 9);
    TestCams cams;
    cams.Rows = {{1, 0, 0, 10, 20, 11, 20, true, false}};
    SetCamRows(&cams);
    Show(1);

    Form.Button1Click();
    QTreeWidgetItem* root = Form.TreeView1->topLevelItem(0);
    QTreeWidgetItem* camList = Form.TreeView1->topLevelItem(1);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(root->child(0)->isExpanded());
    EXPECT_TRUE(camList->child(0)->child(0)->isExpanded());

    Form.Button2Click();
    EXPECT_FALSE(root->isExpanded());
    EXPECT_FALSE(camList->isExpanded());
}

// ---- The remote client's parameter setting -------------------------------------------------

class RemoteSetTest : public ParaChangeFormTest {
protected:
    TPrmCombo& Row(std::uint16_t number, int selectCount, std::uint8_t writable = 1) {
        auto* item = new TPrmItem;
        item->PrmNo = number;
        item->PrmDataType = PrmType::Long;
        item->AccessType = writable ? QStringLiteral("rw") : QStringLiteral("ro");
        item->Writable = writable;
        item->SelectCount = selectCount;
        // Limits that any test value passes, as the row's check has them.
        item->Min = -1000000;
        item->Max = 1000000;
        item->DisplayFormat = 'D';
        PrmList->Add(item);
        auto* row = new TPrmCombo;
        row->Item = item;
        row->ValueBox = new QComboBox(&Page);
        row->ValueBox->setEditable(selectCount == 0);
        for (int i = 0; i < selectCount; ++i)
            row->ValueBox->addItem(QStringLiteral("entry %1").arg(i));
        PrmComboList->Add(row);
        return *row;
    }
    QWidget Page;
};

TEST_F(RemoteSetTest, TheFirstRowOfTheNumberTakesTheValueAsIfEdited) {
    TPrmCombo& numeric = Row(0x1001, 0);
    TPrmCombo& second = Row(0x1001, 0);
    TPrmCombo& select = Row(0x1002, 3);
    int changes = 0;
    QObject::connect(select.ValueBox, &QComboBox::currentIndexChanged, [&changes] { ++changes; });

    EXPECT_TRUE(TParaChangeForm::SetParameterFromRemote(0x1001, -42));
    EXPECT_EQ(numeric.ValueBox->currentText(), QStringLiteral("-42"));
    EXPECT_EQ(numeric.Item->Changed, 1);
    EXPECT_EQ(second.Item->Changed, 0);

    EXPECT_TRUE(TParaChangeForm::SetParameterFromRemote(0x1002, 2));
    EXPECT_EQ(select.ValueBox->currentIndex(), 2);
    EXPECT_EQ(select.Item->Changed, 1);
    EXPECT_EQ(changes, 0); // the row's own change handler ran, not the box's signal

    EXPECT_FALSE(TParaChangeForm::SetParameterFromRemote(0x1003, 1));
}

TEST_F(RemoteSetTest, RefusesReadOnlyRowsBadIndexesAndLockedHashDevices) {
    TPrmCombo& readOnly = Row(0x1001, 0, 0);
    TPrmCombo& select = Row(0x1002, 3);
    select.ValueBox->setCurrentIndex(1);

    EXPECT_FALSE(TParaChangeForm::SetParameterFromRemote(0x1001, 5));
    EXPECT_NE(readOnly.ValueBox->currentText(), QStringLiteral("5"));
    EXPECT_FALSE(TParaChangeForm::SetParameterFromRemote(0x1002, 3));
    EXPECT_FALSE(TParaChangeForm::SetParameterFromRemote(0x1002, -1));
    EXPECT_EQ(select.ValueBox->currentIndex(), 1);
    EXPECT_EQ(select.Item->Changed, 0);

    Host.Programming = false;
    EXPECT_FALSE(TParaChangeForm::SetParameterFromRemote(0x1002, 0));
    EXPECT_EQ(select.Item->Changed, 0);
}

// A value outside the row's limits is refused by the row's own check before it lands: the row
// keeps its value and is neither marked edited nor written, and a row the user edited keeps its
// edit.
TEST_F(RemoteSetTest, AValueTheRowsCheckRefusesLeavesTheRowAsItWas) {
    TPrmCombo& limited = Row(0x0309, 0);
    limited.Item->Min = 0;
    limited.Item->Max = 100;
    limited.Item->DisplayFormat = 'D';
    StoreValue64(limited.Item->PcValue, 7);
    limited.ValueBox->setEditText(QStringLiteral("7"));
    TPrmCombo& edited = Row(0x0310, 0);
    edited.ValueBox->setEditText(QStringLiteral("12"));
    edited.MarkEdited();

    EXPECT_FALSE(TParaChangeForm::SetParameterFromRemote(0x0309, 99999));
    ASSERT_EQ(Dialogs.MessageTexts().size(), 1);
    EXPECT_TRUE(
        Dialogs.MessageTexts().front().startsWith(QStringLiteral("InputValue > MaxValue !")))
        << Dialogs.MessageTexts().front().toStdString();
    EXPECT_EQ(limited.ValueBox->currentText(), QStringLiteral("7"));
    EXPECT_EQ(ReadIntegerValue(limited.Item->PcValue, PrmType::Long), 7);
    EXPECT_EQ(limited.Item->Changed, 0);
    EXPECT_FALSE(limited.FrameIsRed());
    EXPECT_EQ(edited.ValueBox->currentText(), QStringLiteral("12"));
    EXPECT_EQ(edited.Item->Changed, 1);

    // Within the limits the value lands, marked to be written.
    Dialogs.History.clear();
    EXPECT_TRUE(TParaChangeForm::SetParameterFromRemote(0x0309, 100));
    EXPECT_TRUE(Dialogs.History.isEmpty());
    EXPECT_EQ(limited.ValueBox->currentText(), QStringLiteral("100"));
    EXPECT_EQ(limited.Item->Changed, 1);
}

// ---- A store refused for a red row, in the real window against the simulator ----------------

// The device's type file with a parameter file whose device label is longer than the parameter
// holds: the label's row is red from the opening on, and every write refuses while it stands.
class RefusedStoreTest : public LinkedWindowTest {
protected:
    void SetUp() override {
        StartSimulator(QStringLiteral("SingleTurn.ZQ"));
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir(Dir.Path()).mkpath("Bmp");
        QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/bmp/QSE58.bmp"), Dir.File("Bmp/QSE58.bmp"));
        OpenWindow();
        Window->show();
    }
};

// "PC-data store to device" refused for the red row: nothing was written, so the status bar shows
// the parameters changed, not "Parameter-list ok".
TEST_F(RefusedStoreTest, TheStatusShowsTheParametersChangedAfterTheStoreWasRefused) {
    if (IsSkipped() || HasFatalFailure())
        return;
    constexpr std::uint16_t kLabel = 0x0100;
    Dialogs.AnswerFile(QStringLiteral(QNTL_FIXTURE_DIR "/prm/OverlongLabel.prm"));
    Window->OpenFileButton->click();
    TPrmCombo* row = PrmComboList->FindByPrmNo(kLabel);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->FrameIsRed()) << Dialogs.MessageTexts().join('|').toStdString();
    const QString refusal = Dialogs.MessageTexts().value(0);

    int stored = 0;
    AnswerModal(QStringLiteral("ParaChangeForm"), [&stored](QWidget* form) {
        ++stored;
        form->findChild<QPushButton*>(QStringLiteral("TrashButton"))->click();
    });
    Dialogs.History.clear();
    GoOnlineAndReadAll();
    ASSERT_TRUE(RunUntil(
        [&] {
            return stored == 1 && Dialogs.MessageTexts().contains(refusal) &&
                   !Window->WriteAllRequest && !Window->Timer1Busy;
        },
        30))
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_TRUE(row->FrameIsRed());
    EXPECT_EQ(Window->ParameterState, 3);
    // Some cyclic reads later it still does.
    const std::uint32_t good = Window->OnlineMachine().GoodTelegrams;
    ASSERT_TRUE(RunUntil([&] { return Window->OnlineMachine().GoodTelegrams > good + 5; }, 30));
    EXPECT_EQ(Window->ParameterState, 3);
    EXPECT_EQ(stored, 1);
}

} // namespace
