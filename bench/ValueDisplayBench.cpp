// The single-value display's share of a cyclic tick: the work the online timer hands it for one new
// value (the user's choices taken over, the value read, minimum, maximum and difference followed
// against a limit that fails every other value, the labels repainted) and the joystick marker
// moved to a new live value, both on the main window shown offscreen. The counter
// "ratio_to_tick_period" is the median call divided by the 50 ms period of the timer; the aim is
// below 0.05.
#include "app/files/JoystickView.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "bench/OffscreenApplication.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr double kTickPeriodSeconds = 0.050;

// The main window with the joystick sensor's type file, shown offscreen, in a temporary program
// directory.
class JoystickWindow {
public:
    JoystickWindow() {
        EnsureOffscreenApplication();
        Previous = QDir::currentPath();
        QDir::setCurrent(ProgramDir.path());
        SetCommandLine({QStringLiteral("Quantrel")});
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.LanguageCode = QStringLiteral("ENG");
        QDir(ProgramDir.path()).mkpath(QStringLiteral("Server"));
        Config.DevicePath = ProgramDir.filePath(QStringLiteral("Server/"));
        Config.LocalDevicePath = Config.DevicePath;
        Config.FileCopyAtStartup = false;
        QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/devices/Joystick.ZQ"),
                    Config.DevicePath + QStringLiteral("Joystick.ZQ"));
        Window->CreateOnlineControls();
        Window->CreatePageControl();
        Window->RefreshDeviceList(true);
        Window->resize(760, 560);
        Window->show();
        Loaded = Window->LoadTypeFile(QStringLiteral("QJS 40 Joystick"));
        QApplication::processEvents();
    }
    ~JoystickWindow() {
        Window.reset();
        StartPrmFlags = 0;
        QDir::setCurrent(Previous);
    }

    TPrmCombo* Row(const QString& name) const {
        if (PrmComboList)
            for (TPrmCombo* row : *PrmComboList)
                if (row->Item && row->Item->Name == name)
                    return row;
        return nullptr;
    }

    QTemporaryDir ProgramDir;
    QString Previous;
    ScriptedDialogs Quiet;
    std::unique_ptr<TMain> Window;
    bool Loaded = false;
};

void Report(benchmark::State& state, std::vector<double>& calls) {
    std::sort(calls.begin(), calls.end());
    state.counters["ratio_to_tick_period"] = calls[calls.size() / 2] / kTickPeriodSeconds;
}

void BM_ValueDisplayUpdate(benchmark::State& state) {
    JoystickWindow shown;
    TPrmCombo* row = shown.Row(QStringLiteral("Angle"));
    if (!shown.Loaded || !row || !row->NameLabel) {
        state.SkipWithError("the joystick type file did not load");
        return;
    }
    TMain& window = *shown.Window;
    StartPrmFlags = kSwitchHex;
    window.OnlineActive = true;
    window.PageControl1->setCurrentWidget(row->NameLabel->parentWidget());
    window.OpenValueDisplay(row->NameLabel, row->Item);
    const auto choose = [&](const char* name) {
        if (auto* button = window.findChild<QRadioButton*>(QLatin1String(name)))
            button->click();
    };
    choose("DecimalButton");
    choose("DifferenzButton");
    if (auto* limit = window.findChild<QLineEdit*>(QStringLiteral("LimitEdit")))
        limit->setText(QStringLiteral("100"));
    std::vector<double> calls;
    int64_t value = 0;
    for (auto _ : state) {
        // Steps of 1 and 1000 by turns: every other value is a failure.
        value += (value % 2 == 0) ? 1 : 1000;
        const QString text = QString::number(value);
        const auto start = std::chrono::steady_clock::now();
        window.ValueDisplayTick(text);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        calls.push_back(seconds);
        QApplication::processEvents();
    }
    Report(state, calls);
    window.OnlineActive = false;
}
BENCHMARK(BM_ValueDisplayUpdate)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_JoystickMarker(benchmark::State& state) {
    JoystickWindow shown;
    TPrmCombo* row = shown.Row(QStringLiteral("Deflection"));
    if (!shown.Loaded || !row || !shown.Window->JoystickParametersComplete()) {
        state.SkipWithError("the joystick type file did not load");
        return;
    }
    TMain& window = *shown.Window;
    window.PageControl1->setCurrentWidget(row->NameLabel->parentWidget());
    window.SetJoystickHasY(true);
    std::vector<double> calls;
    int32_t x = 0;
    for (auto _ : state) {
        x = (x + 7) % 2048;
        const auto start = std::chrono::steady_clock::now();
        window.DrawJoystickMarker(x, 0x80);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        calls.push_back(seconds);
        QApplication::processEvents();
    }
    Report(state, calls);
}
BENCHMARK(BM_JoystickMarker)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The characteristic drawn for the page at the largest full scale the parameter holds: the cost
// follows the page's width, not the angle.
void BM_JoystickCurveFullScale(benchmark::State& state) {
    TJoystickParameters parameters;
    const uint16_t values[] = {4, static_cast<uint16_t>(state.range(0)), 0, 10, 1, 20, 40, 5};
    for (uint16_t n = 0; n < 8; ++n)
        parameters.Set(static_cast<uint16_t>(kJoystickFirstPrm + n), values[n]);
    const TJoystickGeometry geometry(parameters, 740, 460);
    std::vector<double> calls;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DrawJoystickCurveImage(geometry));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        calls.push_back(seconds);
    }
    Report(state, calls);
}
BENCHMARK(BM_JoystickCurveFullScale)
    ->Arg(90)
    ->Arg(65535)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

} // namespace
