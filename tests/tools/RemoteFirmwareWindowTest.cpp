// The firmware window as the remote client drives it: the real window behind the adapter.
#include "app/tools/RemoteFirmwareWindow.h"
#include "app/model/LanguageTable.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "app/tools/FirmUpdForm.h"
#include "platform/Dialogs.h"
#include "tests/common/StartupTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class RemoteFirmwareWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        StartPrmFlags = 0;
        Window = std::make_unique<TMain>();
        ::Main = Window.get();
        SetLanguage(QStringLiteral("ENG"));
        Form = std::make_unique<TFirmUpdForm>();
        FirmUpdForm = Form.get();
        Window->show();
    }
    void TearDown() override {
        Form.reset();
        FirmUpdForm = nullptr;
        Window.reset();
        ::Main = nullptr;
    }

    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
    std::unique_ptr<TFirmUpdForm> Form;
    TFirmUpdRemoteWindow Adapter;
};

TEST_F(RemoteFirmwareWindowTest, TheClientsRangeReplacesAReadShownBefore) {
    // A read done before: its button shows the blocks instead of reading.
    Form->ReadFWButton->setText(QStringLiteral("Show Firmware-Blocks hexadecimal"));
    Form->ReadFWButton->setEnabled(false);
    Adapter.SetReadRange(0x100, 0x12345);
    EXPECT_EQ(Form->StartReadAdr->text(), "0x0100");
    EXPECT_EQ(Form->ReadLength->text(), "0x12345");
    EXPECT_EQ(Form->ReadFWButton->text(), "Start Read Firmware-Blocks");
    EXPECT_TRUE(Form->ReadFWButton->isEnabled());
    EXPECT_FALSE(Adapter.TransferRunning());
    // Before any transfer the position is the bar's start, as the client reads it.
    EXPECT_EQ(Adapter.Progress(), 0);
}

TEST_F(RemoteFirmwareWindowTest, TheWindowWaitsWhileAnotherBoxIsShown) {
    EXPECT_TRUE(Adapter.CanOpenNow());
    QDialog box;
    box.setModal(true);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Adapter.CanOpenNow());
    box.hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Adapter.CanOpenNow());
}

TEST_F(RemoteFirmwareWindowTest, OpensModallyInRemoteModeWithTheMainWindowHidden) {
    bool remote = false;
    bool mainHidden = false;
    bool free = false;
    QTimer::singleShot(0, [&] {
        remote = Form->isVisible() && Form->IsRemoteMode();
        mainHidden = !Window->isVisible();
        // The window's own modal loop does not keep it from taking the next client's request.
        free = Adapter.CanOpenNow();
        // Opened again while shown: it stays open, in remote mode.
        EXPECT_TRUE(Adapter.OpenRemote());
        EXPECT_TRUE(Form->isVisible());
        static_cast<QDialog*>(Form.get())->reject();
    });
    EXPECT_TRUE(Adapter.OpenRemote());
    EXPECT_TRUE(remote);
    EXPECT_TRUE(mainHidden);
    EXPECT_TRUE(free);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Form->IsRemoteMode()) << "closing ends remote mode";
    EXPECT_TRUE(Window->isVisible());
}

// The client's starts run only in the shown window (the client's own, or the user's, which the
// client then takes over); a window not shown starts nothing and shows nothing.
TEST_F(RemoteFirmwareWindowTest, AWindowNotShownStartsNothing) {
    Window->RemoteActions(); // the program's remote side, as the remote form creates it
    Dialogs.History.clear(); // what the main window's creation told
    EXPECT_FALSE(Adapter.IsShown());
    Adapter.StartWrite();
    Adapter.StartRead();
    EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
    EXPECT_FALSE(Form->IsRemoteMode());
    EXPECT_TRUE(Dialogs.History.isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();

    // Shown, the window is the client's from its start on: a refused write (no image) asks
    // nobody.
    Form->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Adapter.IsShown());
    Adapter.StartWrite();
    EXPECT_TRUE(Form->IsRemoteMode());
    EXPECT_TRUE(Unattended());
    EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
    EXPECT_TRUE(Dialogs.History.isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
    static_cast<QDialog*>(Form.get())->reject();
    EXPECT_FALSE(Form->IsRemoteMode());
    EXPECT_FALSE(Unattended()) << "the person at the PC is asked again";
}

TEST_F(RemoteFirmwareWindowTest, WithoutAWindowNothingStarts) {
    Form.reset();
    FirmUpdForm = nullptr;
    EXPECT_FALSE(Adapter.OpenRemote());
    EXPECT_FALSE(Adapter.TransferRunning());
    EXPECT_EQ(Adapter.Progress(), 0);
    Adapter.StartWrite();
    Adapter.StartRead();
    Adapter.SetReadRange(0, 16);
}

} // namespace
