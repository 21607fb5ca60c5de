// Program tests against the real device-link library and the device simulator: the simulator as a
// child process on a link of its own, the online timer ticked by hand, and the window taken offline
// and the library unloaded after a test. For test programs that link the program's libraries.
#pragma once

#include "app/model/LanguageTable.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/online/ParaChangeForm.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"
#include "tests/common/StartupTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

inline QString SimulatorProgram() {
    return QStringLiteral(QNTL_BINARY_DIR "/qntlsim");
}
inline QString LinkLibraryPath() {
    return QStringLiteral(QNTL_BINARY_DIR "/DLLs/QNTLDLL.so");
}
inline bool SimulatorAndLibraryBuilt() {
    return QFileInfo::exists(SimulatorProgram()) && QFileInfo::exists(LinkLibraryPath());
}

// Binds the real device-link library as the program's library (`DllLoaded` set).
inline ::testing::AssertionResult LoadLinkLibrary() {
    const TBindResult bound = DeviceLinkApi().Load(LinkLibraryPath(), QStringLiteral("QNTLDLL"));
    if (!bound.Ok())
        return ::testing::AssertionFailure()
               << "QNTLDLL is not bound: " << bound.Result << " " << bound.LoaderError.toStdString()
               << bound.MissingName.toStdString();
    DllLoaded = true;
    return ::testing::AssertionSuccess();
}

// A fresh main window in English whose device folder (in `dir`) holds the fixture type file
// `typeFile`, with the online controls and the page control created and the device list read.
inline void CreateWindowWithTypeFile(std::unique_ptr<TMain>& window, ProgramDirScope& dir,
                                     const QString& typeFile) {
    ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
    window = std::make_unique<TMain>();
    SetLanguage(QStringLiteral("ENG"));
    Config.LanguageCode = QStringLiteral("ENG");
    QDir(dir.Path()).mkpath(QStringLiteral("Server"));
    Config.ProgramDir = dir.Path();
    Config.DevicePath = dir.File("Server/");
    Config.LocalDevicePath = dir.File("Server/");
    Config.FileCopyAtStartup = false;
    QFile::copy(typeFile, Config.DevicePath + QFileInfo(typeFile).fileName());
    window->CreateOnlineControls();
    window->CreatePageControl();
    window->RefreshDeviceList(true);
}

// The simulator's link arguments: a pseudo-terminal at 9600 Bd (`overPty`) or TCP on a free port;
// and the program's link option that reaches it.
inline QStringList SimulatorLinkArguments(bool overPty) {
    return overPty ? QStringList{QStringLiteral("--pty"), QStringLiteral("--baud"),
                                 QStringLiteral("9600")}
                   : QStringList{QStringLiteral("--tcp"), QStringLiteral("0")};
}
inline QString SimulatorLinkOption(bool overPty) {
    return overPty ? QStringLiteral("9600 Baud") : QStringLiteral("ZQ TCP/IP");
}

// The simulator as a child process, ended with its owner.
class TSimulatorProcess {
public:
    ~TSimulatorProcess() { Stop(); }

    // Starts the simulator with `arguments` (type file first, then "--tcp 0" or "--pty" and the
    // rest) and returns the link it names: "127.0.0.1:<port>" for TCP, the terminal's path for a
    // pseudo-terminal; empty when it names none within 10 s.
    QString Start(const QStringList& arguments) {
        Process.start(SimulatorProgram(), arguments);
        if (!Process.waitForStarted(10000))
            return {};
        while (Process.waitForReadyRead(10000)) {
            while (Process.canReadLine()) {
                const QString line = QString::fromLatin1(Process.readLine()).trimmed();
                if (line.startsWith(QLatin1String("TCP port: ")))
                    return QStringLiteral("127.0.0.1:") + line.mid(10);
                if (line.startsWith(QLatin1String("PTY: ")))
                    return line.mid(5);
            }
        }
        return {};
    }

    // Starts the simulator with `typeFile` over TCP on a free port, `options` after the link's.
    QString StartOverTcp(const QString& typeFile, const QStringList& options = {}) {
        return Start(QStringList{typeFile} + SimulatorLinkArguments(false) + options);
    }

    void Stop() {
        if (Process.state() == QProcess::NotRunning)
            return;
        Process.kill();
        Process.waitForFinished(5000);
    }

    QProcess Process;
};

// Runs the online timer every 50 ms (processing the window's events between ticks when
// `processEvents`) until `done` holds or `seconds` passed; false on the time-out.
template <class Condition>
bool TickUntil(TMain& window, Condition done, int seconds, bool processEvents = false) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        window.Timer1Timer();
        if (processEvents)
            QApplication::processEvents();
        QThread::msleep(50);
    }
    return true;
}

// Goes online and runs the online timer (the window's events processed) until the device is read
// cyclically after the first read of all parameters; fails the test, naming the state and the
// messages shown, where that takes longer than `seconds`.
inline void GoOnlineUntilCyclic(TMain& window, const ScriptedDialogs& dialogs, int seconds) {
    window.OnlineButtonClick();
    ASSERT_TRUE(window.OnlineActive);
    TOnlineMachine& machine = window.OnlineMachine();
    ASSERT_TRUE(TickUntil(
        window, [&] { return machine.LinkStatus == LinkState::Cyclic && !window.ReadAllRequest; },
        seconds, true))
        << "state " << machine.LinkStatus << ", " << dialogs.MessageTexts().join('|').toStdString();
}

// Lets the window's own timers run (events processed) until `done` holds; false after `seconds`.
template <class Condition> bool RunEventsUntil(Condition done, int seconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// After a test: the window offline and freed, the library unloaded.
inline void CloseWindowAndLibrary(std::unique_ptr<TMain>& window) {
    if (window && window->OnlineActive)
        window->GoOffline();
    window.reset();
    // Without a main window (`Main` not set) the changed-parameters dialog has no owner to free it.
    if (ParaChangeForm && !ParaChangeForm->parent()) {
        delete ParaChangeForm;
        ParaChangeForm = nullptr;
    }
    DeviceLinkApi().Unload();
    DllLoaded = false;
}
