// Cyclic read-write ("cx") rows with a list of entries, in the real window against the real
// device-link library and the simulated device of BrakeEncoder.ZQ: an entry picked from the list
// or typed, one set by the remote client, and one a parameter file gives, are each stored as the
// entry's value (never refused, never 0 for every entry) and the device then holds that value.
// While the row is edited its cyclic refresh keeps the user's choice.
#include "tests/common/HeldDeviceWindow.h"
#include "tests/common/RowEntry.h"

#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/online/ParaChangeForm.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using qntlsim::Bytes;

constexpr std::uint16_t kResolutionPrm = 0x0200;
constexpr std::uint16_t kPositionPrm = 0x0205;     // read every 50 ms
constexpr std::uint16_t kHoldingBrakePrm = 0x0209; // BYTE: released 0, applied 1
constexpr std::uint16_t kBrakeCheckPrm = 0x020A;   // WORD: never 0, at power-up 5, every hour 9

class CyclicListRowLinkTest : public HeldDeviceWindowTest {
protected:
    void SetUp() override {
        StartHeldDevice(QStringLiteral(QNTL_FIXTURE_DIR "/devices/BrakeEncoder.ZQ"),
                        QStringLiteral("BrakeEncoder.ZQ"));
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Device->device().setValue(kResolutionPrm, Le(2048, 4)));
        ASSERT_TRUE(Device->device().setValue(kHoldingBrakePrm, Le(0, 1)));
        ASSERT_TRUE(Device->device().setValue(kBrakeCheckPrm, Le(0, 2)));
    }

    // The window shown and online, the device's values read.
    void OpenOnline() {
        ASSERT_NO_FATAL_FAILURE(OpenShownWindow());
        GoOnlineAndReadAll();
    }

    // The window shown; the changed-parameters dialog, whenever it opens, is counted and answered
    // by taking the device's data or, with `StoreOnChange`, by storing the PC data.
    void OpenShownWindow() {
        OpenWindow();
        Window->show();
        QApplication::setActiveWindow(Window.get());
        AnswerModal(QStringLiteral("ParaChangeForm"), [this](QWidget* modal) {
            ++ChangeDialogs;
            const QString button =
                StoreOnChange ? QStringLiteral("TrashButton") : QStringLiteral("DoParaChange");
            modal->findChild<QPushButton*>(button)->click();
        });
    }

    // The row's page is the one shown.
    void ShowPageOf(TPrmCombo& row) {
        QWidget* page = row.ValueBox;
        while (page && Window->PageControl1->indexOf(page) < 0)
            page = page->parentWidget();
        ASSERT_NE(page, nullptr);
        Window->PageControl1->setCurrentWidget(page);
        row.ValueBox->setFocus();
    }

    // The user opens the row's list, walks to `entry` with the arrow keys and takes it.
    void PickEntry(TPrmCombo& row, const QString& entry) {
        ShowPageOf(row);
        QComboBox* box = row.ValueBox;
        const int index = box->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        box->showPopup();
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(RunUntil([list] { return list->isVisible(); }, 5));
        for (int step = 0; step < box->count() && list->currentIndex().row() != index; ++step)
            QTest::keyClick(list, list->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(list->currentIndex().row(), index);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_FALSE(list->isVisible());
    }

    // The user types the first letters of an entry into the row's closed list.
    void TypeEntry(TPrmCombo& row, const QString& letters) {
        ShowPageOf(row);
        QTest::keyClicks(row.ValueBox, letters);
    }

    // Reads of the position the device has answered so far.
    int PositionReads() const {
        const std::vector<qntlsim::Request> requests = Device->requests();
        return static_cast<int>(
            std::count_if(requests.begin(), requests.end(), [](const qntlsim::Request& request) {
                return request.number == kPositionPrm && request.isRead();
            }));
    }

    // The write asked for has run, with its read-back, and the device holds `value` for `number`.
    bool WrittenAndHeld(std::uint16_t number, const Bytes& value) const {
        return !Window->WriteAllRequest && !Window->ReadAllRequest &&
               Window->OnlineMachine().LinkStatus == LinkState::Cyclic &&
               DeviceValue(number) == value;
    }

    // Shows the row edited with `entry` through several cyclic ticks, while the device holds
    // another value.
    void ExpectKeptThroughCyclicReads(std::uint16_t number, const QString& entry) {
        const int reads = PositionReads();
        ASSERT_TRUE(RunUntil([&] { return PositionReads() >= reads + 4; }, 20));
        EXPECT_EQ(Row(number)->ValueBox->currentText(), entry) << "kept while edited";
        EXPECT_TRUE(Row(number)->FrameIsRed());
    }

    bool StoreOnChange = false; // the changed-parameters dialog stores the PC data
    int ChangeDialogs = 0;
};

struct EntryCase {
    std::uint16_t Number;
    bool Typed; // typed into the closed list, else picked from the open list
    const char* Entry;
    const char* Typing;
    Bytes Held;
};

TEST_F(CyclicListRowLinkTest, EachEntryPickedOrTypedIsSentAndTheDeviceHoldsItsValue) {
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenOnline());
    EXPECT_EQ(Row(kHoldingBrakePrm)->ValueBox->currentText(), QStringLiteral("released"));
    EXPECT_EQ(Row(kBrakeCheckPrm)->ValueBox->currentText(), QStringLiteral("never"));

    const EntryCase cases[] = {
        {kBrakeCheckPrm, false, "every hour", "", Le(9, 2)},
        {kBrakeCheckPrm, false, "at power-up", "", Le(5, 2)},
        {kBrakeCheckPrm, true, "never", "n", Le(0, 2)},
        {kBrakeCheckPrm, true, "every hour", "ev", Le(9, 2)},
        {kHoldingBrakePrm, false, "applied", "", Le(1, 1)},
        {kHoldingBrakePrm, true, "released", "re", Le(0, 1)},
        {kHoldingBrakePrm, true, "applied", "ap", Le(1, 1)},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.Entry);
        TPrmCombo& row = *Row(c.Number);
        const QString entry = QString::fromUtf8(c.Entry);
        if (c.Typed)
            ASSERT_NO_FATAL_FAILURE(TypeEntry(row, QString::fromUtf8(c.Typing)));
        else
            ASSERT_NO_FATAL_FAILURE(PickEntry(row, entry));
        ASSERT_EQ(row.ValueBox->currentText(), entry);
        ASSERT_NE(DeviceValue(c.Number), c.Held) << "the device holds another entry";
        ASSERT_NO_FATAL_FAILURE(ExpectKeptThroughCyclicReads(c.Number, entry));

        Dialogs.History.clear();
        Window->WriteAllButton->click();
        EXPECT_EQ(Messages(), "") << "the entry passes the check";
        ASSERT_TRUE(RunUntil([&] { return WrittenAndHeld(c.Number, c.Held); }, 30)) << Messages();
        EXPECT_EQ(Window->UpdateResult, 0);
        EXPECT_EQ(row.ValueBox->currentText(), entry) << "read back";
        EXPECT_FALSE(row.FrameIsRed());
    }
    EXPECT_EQ(Hex(DeviceValue(kResolutionPrm)), Hex(Le(2048, 4))) << "nothing else written";
    EXPECT_EQ(ChangeDialogs, 0);
}

// The remote client's parameter change names the entry by its place; what is written is the
// entry's value, again and again.
TEST_F(CyclicListRowLinkTest, ARemoteChangeWritesTheEntrysValue) {
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenOnline());
    const struct {
        std::uint16_t Number;
        std::int32_t Place;
        Bytes Held;
    } changes[] = {
        {kBrakeCheckPrm, 2, Le(9, 2)},
        {kBrakeCheckPrm, 1, Le(5, 2)},
        {kHoldingBrakePrm, 1, Le(1, 1)},
        {kHoldingBrakePrm, 0, Le(0, 1)},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Place);
        Dialogs.History.clear();
        // As the remote server runs the command: the row set, then the send.
        ASSERT_TRUE(TParaChangeForm::SetParameterFromRemote(change.Number, change.Place));
        Window->WriteAllButtonClick();
        EXPECT_EQ(Messages(), "");
        ASSERT_TRUE(RunUntil([&] { return WrittenAndHeld(change.Number, change.Held); }, 30))
            << Messages();
        EXPECT_EQ(Window->UpdateResult, 0);
    }
}

// A parameter file keeps the entry the user chose: the save writes its value (not refused), a
// later load shows that entry, and, confirmed in its row (a cyclic row otherwise shows what the
// device holds), it goes out with the file's other values when the PC data are stored.
TEST_F(CyclicListRowLinkTest, AFilesEntryIsSavedLoadedAndWritten) {
    if (IsSkipped() || HasFatalFailure())
        return;
    // The device's values read, then offline, where files are saved.
    ASSERT_NO_FATAL_FAILURE(OpenOnline());
    Window->OnlineButtonClick();
    ASSERT_FALSE(Window->OnlineActive);
    ASSERT_NO_FATAL_FAILURE(PickEntry(*Row(kBrakeCheckPrm), QStringLiteral("every hour")));
    TypeIntoRow(*Row(kResolutionPrm), QStringLiteral("1024"));
    Dialogs.History.clear();
    const QString file = Dir.File("Data/Brake.prm");
    Dialogs.AnswerFile(file);
    Window->SaveFileButton->click();
    EXPECT_EQ(Messages(), "") << "the save checks the edited rows and passes them";
    ASSERT_TRUE(QFileInfo::exists(file));
    {
        const IniFile saved(file);
        EXPECT_EQ(saved.ReadString(QStringLiteral("020A"), QStringLiteral("Value"), {}),
                  QStringLiteral("9"));
        EXPECT_EQ(saved.ReadString(QStringLiteral("0200"), QStringLiteral("Value"), {}),
                  QStringLiteral("1024"));
    }
    EXPECT_EQ(Hex(DeviceValue(kBrakeCheckPrm)), Hex(Le(0, 2))) << "saved, not sent";

    // A new start opens the file: the type file's defaults give way to the file's values.
    CloseWindowAndLibrary(Window);
    ASSERT_NO_FATAL_FAILURE(OpenShownWindow());
    Dialogs.History.clear();
    Dialogs.AnswerFile(file);
    Window->OpenFileButton->click();
    EXPECT_EQ(Messages(), "");
    ASSERT_NE(Row(kBrakeCheckPrm), nullptr);
    EXPECT_EQ(Row(kBrakeCheckPrm)->ValueBox->currentText(), QStringLiteral("every hour"));
    ASSERT_NO_FATAL_FAILURE(PickEntry(*Row(kBrakeCheckPrm), QStringLiteral("every hour")));
    EXPECT_TRUE(Row(kBrakeCheckPrm)->FrameIsRed());

    // Online, the device differs from the file and the user stores the PC data.
    StoreOnChange = true;
    ASSERT_NO_FATAL_FAILURE(GoOnlineAndReadAll());
    ASSERT_TRUE(RunUntil(
        [&] {
            return ChangeDialogs == 1 && WrittenAndHeld(kResolutionPrm, Le(1024, 4)) &&
                   DeviceValue(kBrakeCheckPrm) == Le(9, 2);
        },
        30))
        << Messages();
    EXPECT_EQ(Window->UpdateResult, 0);
    EXPECT_EQ(Messages().find(LanguageText(39).toStdString()), std::string::npos) << Messages();
    EXPECT_EQ(Row(kBrakeCheckPrm)->ValueBox->currentText(), QStringLiteral("every hour"));
    EXPECT_FALSE(Row(kBrakeCheckPrm)->FrameIsRed());
}

} // namespace
