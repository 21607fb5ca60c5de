// Parameter files on the whole road: the real window, the real device-link library and the device
// simulator over TCP. A device's parameters are saved, changed, loaded back and written to the
// device; "autoprog" with a file programs the device and closes the window.
#include "tests/common/LinkedWindow.h"

#include "app/files/ParameterFile.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const QString kDevice = QStringLiteral("QSE 58 Singleturn");
constexpr std::uint16_t kPreset = 0x0202;

TPrmItem* Item(std::uint16_t number) {
    for (TPrmItem* item : *PrmList)
        if (item->PrmNo == number)
            return item;
    return nullptr;
}

class MainFilesLinkTest : public LinkedWindowTest {
protected:
    void SetUp() override { StartSimulator(QStringLiteral("SingleTurn.ZQ")); }

    // The changed-parameters dialog, whenever it opens, is answered with "store the PC data".
    void StorePcDataWhenAsked() {
        AnswerModal(QStringLiteral("ParaChangeForm"), [this](QWidget* modal) {
            ++DialogsAnswered;
            modal->findChild<QPushButton*>(QStringLiteral("TrashButton"))->click();
        });
    }

    int DialogsAnswered = 0;
};

TEST_F(MainFilesLinkTest, SavedChangedLoadedBackAndWrittenToTheDevice) {
    OpenWindow({QStringLiteral("/opt/zq/Quantrel")});
    StorePcDataWhenAsked();
    // The first read takes the device's values.
    GoOnlineAndReadAll();
    EXPECT_FALSE(Window->DeviceFromFile) << "online, a file of another device asks first";
    const std::uint32_t original = ReadValue32(Item(kPreset)->PcValue);
    Window->OnlineButtonClick();
    ASSERT_FALSE(Window->OnlineActive);

    // Saved with a new preset, changed again, then the file loaded back.
    StoreValue32(Item(kPreset)->PcValue, original + 4711);
    const QString file = Dir.File("Data/Device.PRM");
    Dialogs.AnswerFile(file);
    Window->SaveFileButtonClick();
    ASSERT_TRUE(QFileInfo::exists(file)) << Dialogs.MessageTexts().join('|').toStdString();
    StoreValue32(Item(kPreset)->PcValue, 1);
    Dialogs.AnswerFile(file);
    Window->OpenFileButtonClick();
    ASSERT_EQ(ReadValue32(Item(kPreset)->PcValue), original + 4711);

    // Online again: the device differs from the file, the user stores the PC data.
    Dialogs.History.clear();
    GoOnlineAndReadAll();
    ASSERT_TRUE(RunUntil([&] { return DialogsAnswered > 0; }, 20));
    ASSERT_TRUE(RunUntil(
        [&] {
            return !Window->WriteAllRequest && Window->TickResult == 0 &&
                   ReadValue32(Item(kPreset)->DeviceValue) == original + 4711;
        },
        30))
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_EQ(Window->UpdateResult, 0);
    EXPECT_TRUE(Dialogs.MessageTexts().contains(LanguageText(171)));
}

TEST_F(MainFilesLinkTest, AutoprogLoadsTheFileProgramsTheDeviceAndCloses) {
    // The file: the type file's values with a new preset.
    OpenWindow({QStringLiteral("/opt/zq/Quantrel")});
    Window->ComboBox1->setCurrentIndex(Window->ComboBox1->findText(kDevice));
    ASSERT_TRUE(Window->TypeFileLoaded);
    StoreValue32(Item(kPreset)->PcValue, 31337);
    Dialogs.AnswerFile(Dir.File("Data/Prog.prm"));
    Window->SaveFileButtonClick();
    ASSERT_TRUE(QFileInfo::exists(Dir.File("Data/Prog.prm")));

    OpenWindow({QStringLiteral("/opt/zq/Quantrel"), QStringLiteral("autoprog"),
                QStringLiteral("Prog.prm")});
    ASSERT_TRUE(Window->AutoProgMode);
    StorePcDataWhenAsked();
    Dialogs.History.clear();
    Window->show();
    Window->FormActivate();
    EXPECT_EQ(ReadValue32(Item(kPreset)->PcValue), 31337u) << "loaded at the first activation";
    EXPECT_TRUE(Window->Timer4->isActive());
    ASSERT_TRUE(RunUntil([&] { return !Window->isVisible(); }, 60))
        << "online " << Window->OnlineActive << ", "
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_EQ(DialogsAnswered, 1);
    EXPECT_EQ(Window->UpdateResult, 0);
    EXPECT_EQ(ReadValue32(Item(kPreset)->DeviceValue), 31337u) << "read back from the device";
    EXPECT_FALSE(Window->OnlineActive) << "closing ends the link";
}

} // namespace
