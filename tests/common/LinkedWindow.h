// A main window bound to the real device-link library, configured for the device simulator over
// TCP, in a program directory of its own; for the tests that go online with the window.
#pragma once

#include "app/model/LanguageTable.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/LoadDLL.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"
#include "tests/common/ProgramFolders.h"
#include "tests/common/SimulatedDevice.h"
#include "tests/common/StartupTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class LinkedWindowTest : public ::testing::Test {
protected:
    LinkedWindowTest() : SavedConfigHome(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
    }
    ~LinkedWindowTest() override { qputenv("XDG_CONFIG_HOME", SavedConfigHome); }

    // Starts the simulator with the type file `typeFile` of the device fixtures and `options`,
    // over TCP or, with `overPty`, over a pseudo-terminal at 9600 Bd (only a serial link probes
    // the device, which tells a hash device), and puts the type file into the device directory.
    void StartSimulator(const QString& typeFile, const QStringList& options = {},
                        bool overPty = false) {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        const QString fixture = QStringLiteral(QNTL_FIXTURE_DIR "/devices/") + typeFile;
        OverPty = overPty;
        Port = Simulator.Start(QStringList{fixture} + SimulatorLinkArguments(overPty) + options);
        ASSERT_FALSE(Port.isEmpty()) << "the simulator named no link";
        QDir(Dir.Path()).mkpath("Server");
        QDir(Dir.Path()).mkpath("Data");
        ASSERT_TRUE(QFile::copy(fixture, Dir.File("Server/" + typeFile)));
    }

    void TearDown() override {
        CloseWindowAndLibrary(Window);
        Simulator.Stop();
    }

    // A window as the program creates it from `commandLine`, with the library bound and the
    // simulator configured.
    void OpenWindow(const QStringList& commandLine = {QStringLiteral("/opt/zq/Quantrel")}) {
        Window.reset();
        DeviceLinkApi().Unload();
        ResetStartupGlobals(commandLine);
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.LanguageCode = QStringLiteral("ENG");
        UseProgramFolders(Dir);
        Config.ProgramQuitAcknowledge = false;
        Config.LinkOption = SimulatorLinkOption(OverPty);
        Config.PortName = Port;
        ASSERT_TRUE(LoadLinkLibrary());
        Window->FormCreate();
        Window->RefreshDeviceList(true);
        Dialogs.History.clear();
    }

    static bool RunUntil(const std::function<bool()>& done, int seconds) {
        return RunEventsUntil(done, seconds);
    }

    // Calls `answer` whenever a modal dialog named `name` is open; `answer` must close it.
    void AnswerModal(const QString& name, std::function<void(QWidget*)> answer) {
        auto* timer = new QTimer(Window.get());
        QObject::connect(timer, &QTimer::timeout, [name, answer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == name)
                answer(modal);
        });
        timer->start(20);
    }

    // Goes online and waits for cyclic reading after the first read of all parameters.
    void GoOnlineAndReadAll() {
        Window->OnlineButtonClick();
        ASSERT_TRUE(Window->OnlineActive) << Dialogs.MessageTexts().join('|').toStdString();
        TOnlineMachine& machine = Window->OnlineMachine();
        ASSERT_TRUE(RunUntil(
            [&] { return machine.LinkStatus == LinkState::Cyclic && !Window->ReadAllRequest; }, 30))
            << "state " << machine.LinkStatus << " "
            << Dialogs.MessageTexts().join('|').toStdString();
    }

    QTemporaryDir ConfigHome;
    QByteArray SavedConfigHome;
    QString Port; // the TCP port, or the pseudo-terminal's path
    bool OverPty = false;
    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
};
