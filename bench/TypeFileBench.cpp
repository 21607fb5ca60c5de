// Loading a large device type file into the model, against merely reading the same file and
// splitting it into lines. The counter "ratio_to_line_split" is the load's time per file divided
// by the baseline's, both measured in this run; the aim is at most 5.
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/PrmTabList.h"
#include "app/model/TextLists.h"
#include "app/model/TypeFileReader.h"
#include "bench/LargeTypeFile.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using bench::SecondsPer;

const QString& LargeFilePath() {
    return bench::LargeTypeFile::Instance().Path;
}

// The baseline: the file read from disk, decoded and split into lines.
qsizetype ReadAndSplit(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QString text = DecodeCp1252(file.readAll());
    return text.split(QStringLiteral("\r\n")).size();
}

double BaselineSeconds() {
    static const double seconds =
        SecondsPer([] { benchmark::DoNotOptimize(ReadAndSplit(LargeFilePath())); }, 31);
    return seconds;
}

void BM_TypeFileReadAndSplitLines(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAndSplit(LargeFilePath()));
}

void BM_TypeFileLoadIntoModel(benchmark::State& state) {
    ScriptedDialogs quiet;
    TypeFileSink sink;
    TTypeFileContext context;
    context.TypeFileFolder = bench::LargeTypeFile::Instance().Folder.path();
    context.ZQICReadingEnable = true;
    TTypeFileSettings settings;
    TPrmList parameters;
    TPrmComboList rows;
    TPrmTabList pages;
    TErrorTextList errors;
    TInfoTextList infos;
    TTypeFileReader reader(context, settings, {&parameters, &rows, &pages, &errors, &infos}, sink);
    bool loaded = true;
    auto load = [&] { loaded = reader.ReadFile(QStringLiteral("Large.ZQ"), {}) && loaded; };
    for (auto _ : state)
        load();
    if (!loaded || parameters.Count() != bench::kLargeFileParameters || !quiet.History.isEmpty()) {
        state.SkipWithError("the generated file did not load cleanly");
        return;
    }
    state.counters["parameters"] = parameters.Count();
    state.counters["ratio_to_line_split"] = SecondsPer(load, 11) / BaselineSeconds();
}

BENCHMARK(BM_TypeFileReadAndSplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeFileLoadIntoModel)->Unit(benchmark::kMillisecond);

} // namespace
