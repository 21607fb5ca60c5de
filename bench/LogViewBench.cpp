// The log view's work on a log of 100,000 telegram lines, as ratios to reading the file's bytes in
// the same run (each step reads the file again): "prepare_ratio" for finding the view's lines
// (what opening the view costs besides the list, which decodes only the rows it paints),
// "decode_all_ratio" for also decoding every line (what a search through the whole log touches),
// "explain_ratio" for decoding and explaining every line. "open_view_ratio": opening the log view
// of the main window on that file (reading, the progress moved on in batches of lines with the
// event loop run between them, the first rows painted), as a ratio to reading the file; the aim is
// at most 10.
#include "app/files/LogExplainer.h"
#include "app/files/LogFile.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "bench/OffscreenApplication.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kLines = 100000;

// A log as a long cyclic read writes it: requests, answers, identification results, and now and
// then a failed answer or a long answer that the file splits.
QByteArray MakeLog() {
    TLogFileContent content;
    content.LibraryLines.reserve(kLines);
    content.LibraryLines = {" LogFile Quantrel.log", " Start  : 12/17/26  09:46:15",
                            QByteArray(100, '-'), QByteArray(100, '-')};
    char line[160];
    for (int i = 0; content.LibraryLines.size() < kLines; ++i) {
        const int ms = i * 7;
        const int h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, f = ms % 1000;
        switch (i % 8) {
        case 0:
        case 2:
        case 4:
            std::snprintf(line, sizeof line, "%02d:%02d:%02d.%03d  =  PC-Cmd : FF0140022000F0 OK ",
                          h, m, s, f);
            break;
        case 1:
        case 3:
            std::snprintf(line, sizeof line,
                          "%02d:%02d:%02d.%03d  =  Device : 01FF4006200000%02X000080 OK ", h, m, s,
                          f, i % 256);
            break;
        case 5:
            std::snprintf(line, sizeof line,
                          "%02d:%02d:%02d.%03d  =  Device : 01FF400620000010000081 CRC Failed ", h,
                          m, s, f);
            break;
        case 6:
            std::snprintf(line, sizeof line,
                          "%02d:%02d:%02d.%03d  =  Device : "
                          "01FF40222004456E636F64657220DC3B3100DC456E636F64657220DC3B3100DC456E636F"
                          "64657220DC3B3100DC OK ",
                          h, m, s, f);
            break;
        default:
            std::snprintf(line, sizeof line, " Found Device-ID = SimEncoder 100");
            break;
        }
        content.LibraryLines.append(QByteArray(line));
    }
    content.SerialText = "4711";
    content.ArticleText = "100200";
    return BuildLogFile(content);
}

void BM_LogViewAgainstReadingTheFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kLogFileName);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(MakeLog()) < 0) {
            state.SkipWithError("cannot write the log");
            return;
        }
    }
    using Clock = std::chrono::steady_clock;
    auto read = [&path] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    double readNs = 0, prepareNs = 0, decodeNs = 0, explainNs = 0;
    qsizetype lines = 0, hints = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QByteArray bytes = read();
        benchmark::DoNotOptimize(bytes.data());
        const auto afterRead = Clock::now();
        const TLogViewLines prepared(read());
        benchmark::DoNotOptimize(prepared.Count());
        const auto afterPrepare = Clock::now();
        const TLogViewLines decoded(read());
        qsizetype characters = 0;
        for (qsizetype i = 0; i < decoded.Count(); ++i)
            characters += decoded.Line(i).size();
        benchmark::DoNotOptimize(characters);
        const auto afterDecode = Clock::now();
        const TLogViewLines view(read());
        hints = 0;
        for (qsizetype i = 0; i < view.Count(); ++i)
            hints += ExplainLogLine(view.Line(i)).isEmpty() ? 0 : 1;
        benchmark::DoNotOptimize(hints);
        const auto end = Clock::now();
        readNs += std::chrono::duration<double, std::nano>(afterRead - start).count();
        prepareNs += std::chrono::duration<double, std::nano>(afterPrepare - afterRead).count();
        decodeNs += std::chrono::duration<double, std::nano>(afterDecode - afterPrepare).count();
        explainNs += std::chrono::duration<double, std::nano>(end - afterDecode).count();
        lines = view.Count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["hints"] = static_cast<double>(hints);
    state.counters["read_ms"] = readNs / runs / 1e6;
    state.counters["prepare_ms"] = prepareNs / runs / 1e6;
    state.counters["decode_all_ms"] = decodeNs / runs / 1e6;
    state.counters["explain_ms"] = explainNs / runs / 1e6;
    state.counters["prepare_ratio"] = readNs > 0 ? prepareNs / readNs : 0;
    state.counters["decode_all_ratio"] = readNs > 0 ? decodeNs / readNs : 0;
    state.counters["explain_ratio"] = readNs > 0 ? explainNs / readNs : 0;
}
BENCHMARK(BM_LogViewAgainstReadingTheFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The log view of an offscreen main window, opened on a log of kLines lines and closed again.
void BM_OpenLogViewAgainstReadingTheFile(benchmark::State& state) {
    EnsureOffscreenApplication();
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString path = dir.filePath(kLogFileName);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(MakeLog()) < 0) {
            state.SkipWithError("cannot write the log");
            return;
        }
    }
    ScriptedDialogs quiet;
    SetCommandLine({QStringLiteral("Quantrel")});
    auto window = std::make_unique<TMain>();
    Config.ProgramDir = dir.path() + QLatin1Char('/');
    window->FormCreate();
    window->resize(800, 600);
    window->show();
    QApplication::processEvents();
    quiet.History.clear();

    using Clock = std::chrono::steady_clock;
    double readNs = 0, openNs = 0;
    int rows = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            benchmark::DoNotOptimize(bytes.data());
        }
        const auto afterRead = Clock::now();
        window->LogFile2Click();
        auto* list = window->findChild<QListView*>(QStringLiteral("ListLogFile"));
        list->repaint();
        const auto end = Clock::now();
        rows = list->model()->rowCount();
        window->LogFile2Click();
        readNs += std::chrono::duration<double, std::nano>(afterRead - start).count();
        openNs += std::chrono::duration<double, std::nano>(end - afterRead).count();
    }
    if (!quiet.History.isEmpty())
        state.SkipWithError(quiet.MessageTexts().join(u'|').toStdString().c_str());
    const double runs = static_cast<double>(state.iterations());
    state.counters["rows"] = rows;
    state.counters["read_ms"] = readNs / runs / 1e6;
    state.counters["open_view_ms"] = openNs / runs / 1e6;
    state.counters["open_view_ratio"] = readNs > 0 ? openNs / readNs : 0;
    window.reset();
    QDir::setCurrent(previous);
}
BENCHMARK(BM_OpenLogViewAgainstReadingTheFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
