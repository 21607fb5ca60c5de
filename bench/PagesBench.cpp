// Building the main window's pages and rows while a large device type file loads, against loading
// the same file into the model alone. The counter "ratio_to_model_load" is the load with pages
// and rows divided by the model-only load, both measured in this run; every load first frees what
// the one before built, as choosing the device again does.
#include "app/model/ModelLists.h"
#include "app/model/TypeFileReader.h"
#include "app/online/Configuration.h"
#include "app/online/Main.h"
#include "app/online/PageBuilder.h"
#include "app/online/StartSwitches.h"
#include "bench/LargeTypeFile.h"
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
#include <chrono>
#include <memory>
#include <vector>

namespace {

using bench::kParametersPerGroup;
using bench::SecondsPer;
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
        if (!QApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "quantrel_bench";
            static char* argv[] = {name, nullptr};
            // Lives to the end of the process, past every window.
            new QApplication(argc, argv);
        }
        QDir::setCurrent(ProgramDir.path());
        SetCommandLine({QStringLiteral("Quantrel")});
        Window = std::make_unique<TMain>();
        Window->CreatePageControl();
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

double ModelSeconds() {
    static const double seconds = [] {
        ModelOnly model;
        return SecondsPer([&model] { benchmark::DoNotOptimize(model.Load()); }, 11);
    }();
    return seconds;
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
    // widgets posted.
    auto load = [&] {
        loaded = reader.ReadFile(QStringLiteral("Large.ZQ"), {}) && loaded;
        scope.Window->RefreshRowsAfterLoad();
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
    state.counters["ratio_to_model_load"] = SecondsPer(load, 5) / ModelSeconds();
}

BENCHMARK(BM_PagesModelOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesAndRows)->Unit(benchmark::kMillisecond);

} // namespace
