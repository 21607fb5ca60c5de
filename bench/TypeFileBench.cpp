// Loading a large device type file into the model, against merely reading the same file and
// splitting it into lines. The counter "ratio_to_line_split" is the load's time per file divided
// by the baseline's, both measured in this run; the aim is at most 5.
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/PrmTabList.h"
#include "app/model/TextLists.h"
#include "app/model/TypeFileReader.h"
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

constexpr int kParameters = 2000;
constexpr int kParametersPerGroup = 100;

// A type file in the maker's style: every data type, selection lists, cyclic and computed rows,
// help texts in two languages.
QByteArray GenerateLargeTypeFile(int parameters) {
    static const char* const types[] = {"BYTE", "WORD",  "DWORD,H", "CHAR",    "SHORT",
                                        "LONG", "LARGE", "HUGE",    "FLOAT,2", "STRING"};
    static const char* const access[] = {"rw", "ro", "cr,100", "cx,250", "wo", "rw", "mathc"};
    const int groups = (parameters + kParametersPerGroup - 1) / kParametersPerGroup;
    QStringList lines = {"[Encoder]",       "Name=Benchmark encoder ; generated",
                         "Bitmap=",         "[FileInfo]",
                         "Date=01.06.2024", "[ErrorTextENG]"};
    for (int e = 1; e <= 50; ++e)
        lines << QStringLiteral("%1=Error text number %1").arg(e);
    lines << "[InfoTextENG]";
    for (int i = 1; i <= 50; ++i)
        lines << QStringLiteral("%1.1=First line of %1").arg(i)
              << QStringLiteral("%1.2=Second line").arg(i);
    for (int g = 1; g <= groups; ++g)
        lines << QStringLiteral("[Group%1]").arg(g)
              << QStringLiteral("Parameter=%1")
                     .arg(
                         std::min(kParametersPerGroup, parameters - (g - 1) * kParametersPerGroup));
    for (const char* language : {"ENG", "GER"}) {
        lines << QStringLiteral("[PrmText%1]").arg(language);
        for (int n = 0; n < parameters; ++n) {
            const int g = n / kParametersPerGroup + 1;
            const int p = n % kParametersPerGroup;
            if (p == 0)
                lines << QStringLiteral("%1=Group %1 %2").arg(g).arg(language);
            lines
                << QStringLiteral("%1.%2=Parameter %3,mm ; %4").arg(g).arg(p).arg(n).arg(language);
            if (n % 10 == 3)
                for (int s = 0; s < 4; ++s)
                    lines << QStringLiteral("%1.%2.%3=Choice %3").arg(g).arg(p).arg(s);
        }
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
        for (const char* language : {"ENG", "GER"})
            lines << QStringLiteral("[HelpText%1.%2]").arg(language, section)
                  << "1=What this parameter sets."
                  << "2=Its unit and range."
                  << "3=Its default.";
    }
    lines << "[FirmwareUpdate]"
          << "SecurityCopyEnabled=1"
          << "FirmFile=bench.bin"
          << "StartAdresse=4096"
          << "CheckSum=0x1234"
          << "[ReadZQIC]"
          << "Enabled=1";
    return EncodeCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

struct LargeFile {
    QTemporaryDir Folder;
    QString Path;

    LargeFile() {
        Path = Folder.filePath(QStringLiteral("Large.ZQ"));
        QFile file(Path);
        if (file.open(QIODevice::WriteOnly))
            file.write(GenerateLargeTypeFile(kParameters));
    }
};

LargeFile& File() {
    static LargeFile file;
    return file;
}

// The baseline: the file read from disk, decoded and split into lines.
qsizetype ReadAndSplit(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QString text = DecodeCp1252(file.readAll());
    return text.split(QStringLiteral("\r\n")).size();
}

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

double BaselineSeconds() {
    static const double seconds =
        SecondsPer([] { benchmark::DoNotOptimize(ReadAndSplit(File().Path)); }, 31);
    return seconds;
}

void BM_TypeFileReadAndSplitLines(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAndSplit(File().Path));
}

void BM_TypeFileLoadIntoModel(benchmark::State& state) {
    ScriptedDialogs quiet;
    TypeFileSink sink;
    TTypeFileContext context;
    context.TypeFileFolder = File().Folder.path();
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
    if (!loaded || parameters.Count() != kParameters || !quiet.History.isEmpty()) {
        state.SkipWithError("the generated file did not load cleanly");
        return;
    }
    state.counters["parameters"] = parameters.Count();
    state.counters["ratio_to_line_split"] = SecondsPer(load, 11) / BaselineSeconds();
}

BENCHMARK(BM_TypeFileReadAndSplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeFileLoadIntoModel)->Unit(benchmark::kMillisecond);

} // namespace
