// The graph-mode chart over five full graphics (500,001 samples each), offscreen. The counters are
// ratios of times measured in this run (medians):
//   ratio_full_to_reduced  handing Qt Charts every sample of the five graphics and drawing them,
//                          against our min/max-per-column reduction drawn the same way (aim: 10 or
//                          more)
//   ratio_to_tick          one zoom step (time axis narrowed, reduction rebuilt, chart drawn)
//                          against the 50 ms tick of the online timer (aim: under 0.5)
#include "app/files/GraphMode.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "bench/LargeTypeFile.h"
#include "bench/OffscreenApplication.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QValueAxis>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using bench::SecondsPer;

constexpr double kTickSeconds = 0.050;

// An offscreen main window offering graph mode, with five full graphics recorded.
struct GraphScope {
    QTemporaryDir ProgramDir;
    QString Previous = QDir::currentPath();
    ScriptedDialogs Quiet;
    std::unique_ptr<TMain> Window;
    TGraphMode* Mode = nullptr;

    GraphScope() {
        EnsureOffscreenApplication();
        QDir::setCurrent(ProgramDir.path());
        SetCommandLine({QStringLiteral("Quantrel"), QStringLiteral("graf")});
        Config = TConfiguration();
        Window = std::make_unique<TMain>();
        Window->CreatePageControl();
        Window->CreateGraphMode();
        Mode = Window->GraphMode;
        Window->resize(1280, 800);
        Window->show();
        for (int k = 1; k <= kGraphicSlotCount; ++k)
            Mode->AddGraphic(QStringLiteral("Graphic %1").arg(k), uint16_t(0x1000 + k));
        GraphicBuffers& graphics = Window->Graphics;
        for (int32_t i = 0; i <= kGraphicLastIndex; ++i) {
            // A slow wave with noise: every column holds a different minimum and maximum.
            const double wave = std::sin(i / 20000.0);
            for (int k = 1; k <= kGraphicSlotCount; ++k)
                graphics.SetGraphicSample(k, i,
                                          int32_t(10000 * k * wave) + int32_t((i * 7919L) % 997));
            graphics.NextGraphicSample(Config.GraphSampleTime);
        }
        Mode->ShowGraph(1);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        Quiet.History.clear();
    }
    ~GraphScope() {
        Window.reset();
        QDir::setCurrent(Previous);
    }
    GraphScope(const GraphScope&) = delete;
    GraphScope& operator=(const GraphScope&) = delete;

    // Draws the chart as the screen would.
    void Draw() const { benchmark::DoNotOptimize(Mode->Chart1->grab()); }
};

void BM_GraphShowFiveFullGraphics(benchmark::State& state) {
    GraphScope scope;
    TGraphMode& mode = *scope.Mode;
    const GraphicBuffers& graphics = scope.Window->Graphics;
    auto reduced = [&] {
        for (int k = 1; k <= kGraphicSlotCount; ++k) {
            mode.PlotGraph(k, 0);
            scope.Draw();
        }
    };
    // The same titles and axes, with every sample handed to the series.
    auto full = [&] {
        for (int k = 1; k <= kGraphicSlotCount; ++k) {
            QList<QPointF> points;
            points.reserve(graphics.GraphicSampleCount());
            for (int32_t i = 1; i < graphics.GraphicSampleCount(); ++i)
                points.append(QPointF(i, float(graphics.GraphicSample(k, i))));
            mode.Series1->replace(points);
            scope.Draw();
        }
    };
    for (auto _ : state)
        reduced();
    const double ours = SecondsPer(reduced, 5);
    const double baseline = SecondsPer(full, 3);
    reduced();
    if (!scope.Quiet.History.isEmpty() || mode.HandedPoints(1) == 0) {
        state.SkipWithError("the chart was not shown");
        return;
    }
    state.counters["handed_points_per_curve"] = double(mode.HandedPoints(1));
    state.counters["ratio_full_to_reduced"] = baseline / ours;
}

void BM_GraphZoomRedraw(benchmark::State& state) {
    GraphScope scope;
    TGraphMode& mode = *scope.Mode;
    mode.PlotGraph(1, 0);
    int step = 0;
    // Zooms alternately into a tenth of the buffer, into a hundredth, and back to everything.
    auto zoom = [&] {
        switch (step++ % 3) {
        case 0:
            mode.AxisX->setRange(200000, 250000);
            mode.Chart1Zoom();
            break;
        case 1:
            mode.AxisX->setRange(220000, 225000);
            mode.Chart1Zoom();
            break;
        default:
            mode.Chart1UndoZoom();
        }
        scope.Draw();
    };
    for (auto _ : state)
        zoom();
    const double ours = SecondsPer(zoom, 15);
    state.counters["ratio_to_tick"] = ours / kTickSeconds;
}

BENCHMARK(BM_GraphShowFiveFullGraphics)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GraphZoomRedraw)->Unit(benchmark::kMillisecond);

} // namespace
