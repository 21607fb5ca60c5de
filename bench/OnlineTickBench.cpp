// One tick of the online timer during cyclic reading of the 2,000-parameter device: the main window
// with its pages online through the real library to the device simulator over TCP. The counter
// "ratio_to_tick_period" is the median tick divided by the 50 ms period of the timer; the aim is
// below 0.1.
#include "app/model/ModelLists.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "bench/LargeTypeFile.h"
#include "bench/OffscreenApplication.h"
#include "platform/Dialogs.h"
#include "tests/devsim/Simulator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr double kTickPeriodSeconds = 0.050;

void BM_OnlineTickCyclic2000(benchmark::State& state) {
    const QString library = QStringLiteral(QNTL_BINARY_DIR "/DLLs/QNTLDLL.so");
    const QString typeFile = bench::LargeTypeFile::Instance().Path;
    auto simulated = qntlsim::SimTypeFile::load(typeFile.toStdString());
    if (!QFile::exists(library) || !simulated) {
        state.SkipWithError("QNTLDLL.so or the simulated type file is missing");
        return;
    }
    qntlsim::Simulator simulator(*simulated);
    const auto port = simulator.startTcp(0);
    if (!port) {
        state.SkipWithError("no TCP port");
        return;
    }
    EnsureOffscreenApplication();
    QTemporaryDir programDir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(programDir.path());
    ScriptedDialogs quiet;
    {
        SetCommandLine({QStringLiteral("Quantrel")});
        auto window = std::make_unique<TMain>();
        window->CreatePageControl();
        window->CreateOnlineControls();
        Config.LanguageCode = QStringLiteral("ENG");
        QDir(programDir.path()).mkpath(QStringLiteral("Server"));
        Config.DevicePath = programDir.filePath(QStringLiteral("Server/"));
        Config.FileCopyAtStartup = false;
        QFile::copy(typeFile, Config.DevicePath + QStringLiteral("Large.ZQ"));
        window->RefreshDeviceList(true);
        DeviceLinkApi().Load(library, QStringLiteral("QNTLDLL"));
        DllLoaded = true;
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = QStringLiteral("127.0.0.1:%1").arg(*port);
        window->OnlineButtonClick();
        // The first read-all of 2,000 parameters is a pass of its own; the ticks measured here
        // are the cyclic ones.
        window->ReadAllRequest = false;
        TOnlineMachine& machine = window->OnlineMachine();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (machine.LinkStatus != LinkState::Cyclic &&
               std::chrono::steady_clock::now() < deadline) {
            window->ReadAllRequest = false;
            window->Timer1Timer();
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (machine.LinkStatus != LinkState::Cyclic || !PrmComboList ||
            PrmComboList->Count() < bench::kLargeFileParameters / 2) {
            state.SkipWithError("the device did not reach cyclic reading with its rows");
        } else {
            std::vector<double> ticks;
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                window->Timer1Timer();
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                state.SetIterationTime(seconds);
                ticks.push_back(seconds);
                // Between ticks the window repaints, as the event loop lets it, and the ticks keep
                // the timer's pace, so the link's answers keep coming.
                QApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            std::sort(ticks.begin(), ticks.end());
            state.counters["rows"] = PrmComboList->Count();
            state.counters["ratio_to_tick_period"] = ticks[ticks.size() / 2] / kTickPeriodSeconds;
            state.counters["still_online"] = window->OnlineActive ? 1 : 0;
        }
        window->GoOffline();
        window.reset();
        DeviceLinkApi().Unload();
        DllLoaded = false;
    }
    QDir::setCurrent(previous);
}
BENCHMARK(BM_OnlineTickCyclic2000)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
