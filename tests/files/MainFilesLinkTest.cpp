// Parameter files on the whole road: the real window, the real device-link library and the device
// simulator over TCP. A device's parameters are saved, changed, loaded back and written to the
// device; "autoprog" with a file programs the device and closes the window.
#include "app/files/ParameterFile.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/online/Configuration.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/LoadDLL.h"
#include "app/online/Main.h"
#include "app/online/OnlineState.h"
#include "platform/Dialogs.h"
#include "tests/online/StartupTestSupport.h"

#include "tests/common/SimulatedDevice.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kDevice = QStringLiteral("QSE 58 Singleturn");
constexpr std::uint16_t kPreset = 0x0202;

TPrmItem* Item(std::uint16_t number) {
    for (TPrmItem* item : *PrmList)
        if (item->PrmNo == number)
            return item;
    return nullptr;
}

class MainFilesLinkTest : public ::testing::Test {
protected:
    MainFilesLinkTest() : SavedConfigHome(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
    }
    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        Port = Simulator.Start({QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                                QStringLiteral("--tcp"), QStringLiteral("0")});
        ASSERT_FALSE(Port.isEmpty()) << "the simulator named no port";
        QDir(Dir.Path()).mkpath("Server");
        QDir(Dir.Path()).mkpath("Data");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                                Dir.File("Server/SingleTurn.ZQ")));
    }
    void TearDown() override {
        CloseWindowAndLibrary(Window);
        Simulator.Stop();
        qputenv("XDG_CONFIG_HOME", SavedConfigHome);
    }

    // A window as the program creates it, with the library bound and the simulator configured.
    void OpenWindow(const QStringList& commandLine) {
        Window.reset();
        DeviceLinkApi().Unload();
        ResetStartupGlobals(commandLine);
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.LanguageCode = QStringLiteral("ENG");
        Config.ProgramDir = Dir.Path();
        Config.DataPath = Dir.File("Data/");
        Config.DevicePath = Dir.File("Server/");
        Config.LocalDevicePath = Dir.File("Devices/");
        Config.FileCopyAtStartup = false;
        Config.ProgramQuitAcknowledge = false;
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = Port;
        ASSERT_TRUE(DeviceLinkApi().Load(LinkLibraryPath(), QStringLiteral("QNTLDLL")).Ok());
        DllLoaded = true;
        Window->FormCreate();
        Window->RefreshDeviceList(true);
    }

    static bool RunUntil(const std::function<bool()>& done, int seconds) {
        return RunEventsUntil(done, seconds);
    }

    // The changed-parameters dialog, whenever it opens, is answered with "store the PC data".
    void StorePcDataWhenAsked() {
        auto* timer = new QTimer(Window.get());
        QObject::connect(timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QLatin1String("ParaChangeForm"))
                return;
            ++DialogsAnswered;
            modal->findChild<QPushButton*>(QStringLiteral("TrashButton"))->click();
        });
        timer->start(20);
    }

    void GoOnlineAndReadAll() {
        Window->OnlineButtonClick();
        ASSERT_TRUE(Window->OnlineActive) << Dialogs.MessageTexts().join('|').toStdString();
        TOnlineMachine& machine = Window->OnlineMachine();
        ASSERT_TRUE(RunUntil(
            [&] { return machine.LinkStatus == LinkState::Cyclic && !Window->ReadAllRequest; }, 30))
            << "state " << machine.LinkStatus;
    }

    QTemporaryDir ConfigHome;
    QByteArray SavedConfigHome;
    QString Port;
    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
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
