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

constexpr int kParameters = 2000;
constexpr int kParametersPerGroup = 100;

// The same mix as the type-file benchmark's file: every data type and display form, selection
// lists, cyclic, write-only and computed rows, help texts, send and invert buttons.
QByteArray GeneratePagesTypeFile(int parameters) {
    static const char* const types[] = {"BYTE", "WORD",   "DWORD,H", "CHAR",    "SHORT",
                                        "LONG", "LONG,A", "SHORT,L", "FLOAT,2", "STRING"};
    static const char* const access[] = {"rw", "ro", "cr,100", "cx,250", "wo", "rw", "mathc"};
    static const char* const units[] = {"mm", "steps", "SendeButton", "rpm", "Invertieren"};
    const int groups = (parameters + kParametersPerGroup - 1) / kParametersPerGroup;
    QStringList lines = {"[Encoder]", "Name=Pages benchmark", "Bitmap=", "[FileInfo]",
                         "Date=01.06.2024"};
    for (int g = 1; g <= groups; ++g)
        lines << QStringLiteral("[Group%1]").arg(g)
              << QStringLiteral("Parameter=%1")
                     .arg(
                         std::min(kParametersPerGroup, parameters - (g - 1) * kParametersPerGroup));
    lines << "[PrmTextENG]";
    for (int n = 0; n < parameters; ++n) {
        const int g = n / kParametersPerGroup + 1;
        const int p = n % kParametersPerGroup;
        if (p == 0)
            lines << QStringLiteral("%1=Group %1%2").arg(g).arg(g == 2 ? ",N" : "");
        lines << QStringLiteral("%1.%2=Parameter %3,%4").arg(g).arg(p).arg(n).arg(units[n % 5]);
        if (n % 10 == 3)
            for (int s = 0; s < 4; ++s)
                lines << QStringLiteral("%1.%2.%3=Choice %3").arg(g).arg(p).arg(s);
    }
    for (int n = 0; n < parameters; ++n) {
        const int g = n / kParametersPerGroup + 1;
        const int p = n % kParametersPerGroup;
        const QString section = QStringLiteral("%1.%2").arg(g).arg(p);
        lines << "[" + section + "]"
              << QStringLiteral("PrmNo=0x%1").arg(n + 0x100, 4, 16, QChar('0'))
              << QStringLiteral("AccessType=%1").arg(access[n % 7])
              << QStringLiteral("Visible=%1").arg(n % 13 ? "1" : "0") << "Min=0"
              << QStringLiteral("Max=%1").arg(n % 7 == 6 ? "F:0,5" : "1000") << "Default=1"
              << QStringLiteral("Select=%1")
                     .arg(n % 10 == 3   ? 4
                          : n % 10 == 7 ? 1
                                        : 0)
              << QStringLiteral("Type=%1").arg(types[n % 10]);
        if (n % 10 == 9)
            lines << "Length=64";
        if (n % 10 == 3)
            for (int s = 0; s < 4; ++s)
                lines << QStringLiteral("[%1.%2]").arg(section).arg(s)
                      << QStringLiteral("Value=%1").arg(s * 10);
    }
    for (int n = 0; n < parameters; n += 3) {
        const QString section =
            QStringLiteral("%1.%2").arg(n / kParametersPerGroup + 1).arg(n % kParametersPerGroup);
        lines << QStringLiteral("[HelpTextENG.%1]").arg(section) << "1=What this parameter sets."
              << "2=Its unit and range.";
    }
    return EncodeCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The generated file in a folder of its own.
struct LargeFile {
    QTemporaryDir Folder;

    LargeFile() {
        QFile file(Folder.filePath(QStringLiteral("Large.ZQ")));
        if (file.open(QIODevice::WriteOnly))
            file.write(GeneratePagesTypeFile(kParameters));
    }
};

LargeFile& File() {
    static LargeFile file;
    return file;
}

TTypeFileContext Context() {
    TTypeFileContext context;
    context.TypeFileFolder = File().Folder.path();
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

double SecondsPer(auto&& work, int rounds) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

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
