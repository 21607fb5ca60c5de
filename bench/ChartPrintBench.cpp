// The graph print of two full recordings (500,001 samples each): laid out with the per-column
// reduction, and printed into a PDF file, against the simplest baseline, one pass that reads every
// sample of both curves once. The counters "ratio_to_sample_pass" are the layout's and the PDF's
// times divided by that pass, measured in this run; "pdf_bytes" is the size of the PDF.
#include "app/files/ChartReport.h"
#include "app/files/GraphicBuffers.h"
#include "bench/LargeTypeFile.h"
#include "bench/OffscreenApplication.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using bench::SecondsPer;

struct Recording {
    GraphicBuffers Buffers;
    TChartPrintSource Source;

    Recording() {
        EnsureOffscreenApplication();
        Buffers.SetGraphModeOffered(true);
        Buffers.AddGraphic(QStringLiteral("Speed"), 0x1001);
        Buffers.AddGraphic(QStringLiteral("Position"), 0x1000);
        for (int32_t i = 0; i < kGraphicBufferLength; ++i) {
            Buffers.SetGraphicSample1(i, int32_t(2000 * std::sin(i / 2000.0)));
            Buffers.SetGraphicSample2(i, i / 250);
        }
        Source.Series1 = GraphicCurve(Buffers, 1, 0, kGraphicBufferLength, "Speed");
        Source.Series2 = GraphicCurve2(Buffers, 2, 1.0, false, 0, kGraphicBufferLength, "Position");
        Source.LeftMin = -2500;
        Source.LeftMax = 2500;
        Source.BottomMax = kGraphicLastIndex;
    }

    double SamplePass() const {
        double sum = 0;
        for (qint64 i = 0; i < Source.Series1.Count; ++i)
            sum += Source.Series1.Point(i).y() + Source.Series2.Point(i).y();
        return sum;
    }

    static Recording& Instance() {
        static Recording recording;
        return recording;
    }
};

double SamplePassSeconds() {
    static const double seconds =
        SecondsPer([] { benchmark::DoNotOptimize(Recording::Instance().SamplePass()); }, 11);
    return seconds;
}

void BM_ChartPrintLayout(benchmark::State& state) {
    const Recording& recording = Recording::Instance();
    const auto layout = [&recording] {
        benchmark::DoNotOptimize(LayoutChartPrint(TChartTitle(), recording.Source));
    };
    for (auto _ : state)
        layout();
    state.counters["ratio_to_sample_pass"] = SecondsPer(layout, 5) / SamplePassSeconds();
}

void BM_ChartPrintPdf(benchmark::State& state) {
    const Recording& recording = Recording::Instance();
    QTemporaryDir folder;
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("chart.pdf"));
    bool printed = true;
    const auto print = [&] {
        printed =
            PrintReportToPdf(LayoutChartPrint(TChartTitle(), recording.Source), pdf) && printed;
    };
    for (auto _ : state)
        print();
    if (!printed) {
        state.SkipWithError("the PDF could not be written");
        return;
    }
    state.counters["ratio_to_sample_pass"] = SecondsPer(print, 3) / SamplePassSeconds();
    state.counters["pdf_bytes"] = double(QFileInfo(pdf).size());
}

BENCHMARK(BM_ChartPrintLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPrintPdf)->Unit(benchmark::kMillisecond);

} // namespace
