// Building the main window's pages and rows while a large device type file loads, against loading
// the same file into the model alone. The counter "ratio_to_model_load" is the load with pages
// and rows divided by the model-only load, both measured in this run; every load first frees what
// the one before built, as choosing the device again does. The window is on the screen, as in the
// program, and each load ends with the user looking at the first parameter page once.
#include "app/model/ModelLists.h"
#include "app/model/TypeFileReader.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/PageBuilder.h"
#include "app/program/StartSwitches.h"
#include "bench/LargeTypeFile.h"
#include "bench/OffscreenApplication.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using bench::kParametersPerGroup;
constexpr int kParameters = bench::kLargeFileParameters;

TTypeFileContext Context() {
    TTypeFileContext context;
    context.TypeFileFolder = bench::LargeTypeFile::Instance().Folder.path();
    context.ZQICReadingEnable = true;
    return context;
}

// An offscreen main window with its pages, in a program directory of its own while it lives.
struct WindowScope {
    QTemporaryDir ProgramDir;
    QString Previous = QDir::currentPath();
    ScriptedDialogs Quiet;
    std::unique_ptr<TMain> Window;

    WindowScope() {
        EnsureOffscreenApplication();
        QDir::setCurrent(ProgramDir.path());
        SetCommandLine({QStringLiteral("Quantrel")});
        Window = std::make_unique<TMain>();
        Window->CreatePageControl();
        Window->resize(800, 600);
        Window->show();
        QCoreApplication::sendPostedEvents();
        Config.LanguageCode = QStringLiteral("ENG");
        // What the start-up had to say about the empty program directory does not count.
        Quiet.History.clear();
    }
    ~WindowScope() {
        Window.reset();
        QDir::setCurrent(Previous);
    }
    WindowScope(const WindowScope&) = delete;
    WindowScope& operator=(const WindowScope&) = delete;
};

// The model alone: the reader with lists of its own and no pages.
struct ModelOnly {
    TypeFileSink Sink;
    TTypeFileSettings Settings;
    TPrmList Parameters;
    TPrmComboList Rows;
    TPrmTabList Pages;
    TErrorTextList Errors;
    TInfoTextList Infos;
    TTypeFileContext ReaderContext = Context();
    TTypeFileReader Reader{
        ReaderContext, Settings, {&Parameters, &Rows, &Pages, &Errors, &Infos}, Sink};

    bool Load() { return Reader.ReadFile(QStringLiteral("Large.ZQ"), {}); }
};

// The processor time of this thread: the loads run on it alone, and other work on the machine
// slows the two loads of a ratio unevenly in wall time.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The median processor time of `pages` divided by that of `model`, the two taken in turns.
double RatioOfMedians(auto&& pages, auto&& model, int rounds) {
    std::vector<double> pageTimes;
    std::vector<double> modelTimes;
    for (int i = 0; i < rounds; ++i) {
        double start = ThreadSeconds();
        model();
        modelTimes.push_back(ThreadSeconds() - start);
        start = ThreadSeconds();
        pages();
        pageTimes.push_back(ThreadSeconds() - start);
    }
    const auto median = [](std::vector<double>& times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    return median(pageTimes) / median(modelTimes);
}

void BM_PagesModelOnly(benchmark::State& state) {
    ModelOnly model;
    for (auto _ : state)
        benchmark::DoNotOptimize(model.Load());
    state.counters["parameters"] = model.Parameters.Count();
}

void BM_PagesAndRows(benchmark::State& state) {
    WindowScope scope;
    const TTypeFileContext context = Context();
    TTypeFileReader reader(context, TypeFileSettings, TTypeFileModel::Program(),
                           *scope.Window->Pages);
    bool loaded = true;
    // The program goes back to its event loop after a load, which delivers what the new
    // widgets posted; the user then opens the first parameter page, which is laid out and
    // drawn, and goes back to the general page to choose the next device.
    QTabWidget* pages = scope.Window->PageControl1;
    auto load = [&] {
        loaded = reader.ReadFile(QStringLiteral("Large.ZQ"), {}) && loaded;
        scope.Window->RefreshRowsAfterLoad();
        QCoreApplication::sendPostedEvents();
        pages->setCurrentIndex(1);
        QCoreApplication::sendPostedEvents();
        loaded = pages->currentWidget()->isVisible() && loaded;
        pages->setCurrentIndex(0);
        QCoreApplication::sendPostedEvents();
    };
    for (auto _ : state)
        load();
    if (!loaded || PrmComboList->Count() != kParameters ||
        scope.Window->PageControl1->count() != kParameters / kParametersPerGroup + 1 ||
        !scope.Quiet.History.isEmpty()) {
        state.SkipWithError("the generated file did not build its pages cleanly");
        return;
    }
    state.counters["rows"] = PrmComboList->Count();
    ModelOnly model;
    state.counters["ratio_to_model_load"] = RatioOfMedians(
        load, [&model] { benchmark::DoNotOptimize(model.Load()); }, 7);
}

BENCHMARK(BM_PagesModelOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesAndRows)->Unit(benchmark::kMillisecond);

} // namespace
