// Writing and reading a full graphic file (five graphics of 500,000 samples) against plain file I/O
// of the same bytes. The counters are the median time of ours divided by the baseline's, both
// measured in this run; the aim is at most 5.
//   ratio_to_plain_write   the block appended to the saved ini sections (read the file, append,
//                          replace it atomically with its data flushed to the disk) against writing
//                          the finished bytes to the file
//   ratio_to_synced_write  the same against writing the finished bytes and flushing them to the
//   disk ratio_to_plain_read    the values read into the buffers against reading the file's bytes
#include "app/files/GraphicBuffers.h"
#include "app/files/GraphicValueFile.h"
#include "bench/LargeTypeFile.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

using bench::SecondsPer;

const QByteArray kIniSections = "[FileInfo]\r\nFileType=Quantrel Data File\r\n"
                                "[Device]\r\nDeviceType=Benchmark encoder\r\n"
                                "[GraficPrm]\r\nGPNr1=4097\r\nGPName1=Position\r\n";

// Five recorded graphics with values of the sizes an encoder gives: positions, speeds, small
// counters, wide values and a flat line.
struct FullGraphicFile {
    FullGraphicFile() {
        Graphics.SetGraphModeOffered(true);
        for (int n = 1; n <= kGraphicSlotCount; ++n)
            Graphics.AddGraphic(QStringLiteral("Graphic %1").arg(n), 0x1000 + n);
        for (int32_t i = 0; i < kGraphicLastIndex; ++i) {
            Graphics.SetGraphicSample1(i, i * 37 % 4096);
            Graphics.SetGraphicSample2(i, static_cast<int32_t>(int64_t{i} * 7919 % 20001) - 10000);
            Graphics.SetGraphicSample3(i, i % 17);
            Graphics.SetGraphicSample4(
                i, static_cast<int32_t>(int64_t{i} * 104729 % 2000000000 - 1000000000));
            Graphics.SetGraphicSample5(i, 0);
            Graphics.NextGraphicSample(20);
        }
        Path = Folder.filePath(QStringLiteral("full.GRF"));
        ResetFile();
        WriteGraphicValues(Path, Graphics);
        QFile file(Path);
        file.open(QIODevice::ReadOnly);
        Bytes = file.readAll();
    }
    void ResetFile() const { WriteBytes(Path, kIniSections, false); }
    static bool WriteBytes(const QString& path, const QByteArray& bytes, bool synced) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        if (synced)
            fsync(file.handle());
        return written;
    }
    static const FullGraphicFile& Instance() {
        static const FullGraphicFile file;
        return file;
    }

    QTemporaryDir Folder;
    QString Path;
    GraphicBuffers Graphics;
    QByteArray Bytes;
};

void BM_GraphicFileWrite(benchmark::State& state) {
    const FullGraphicFile& full = FullGraphicFile::Instance();
    ScriptedDialogs quiet;
    bool written = true;
    auto write = [&] {
        full.ResetFile();
        written = WriteGraphicValues(full.Path, full.Graphics) && written;
    };
    for (auto _ : state)
        write();
    const QString plainPath = full.Folder.filePath(QStringLiteral("plain.GRF"));
    const double ours = SecondsPer(write, 9);
    const double plain =
        SecondsPer([&] { FullGraphicFile::WriteBytes(plainPath, full.Bytes, false); }, 9);
    const double synced =
        SecondsPer([&] { FullGraphicFile::WriteBytes(plainPath, full.Bytes, true); }, 9);
    if (!written || !quiet.History.isEmpty()) {
        state.SkipWithError("the graphic file was not written");
        return;
    }
    state.counters["megabytes"] = static_cast<double>(full.Bytes.size()) / 1e6;
    state.counters["ratio_to_plain_write"] = ours / plain;
    state.counters["ratio_to_synced_write"] = ours / synced;
}

void BM_GraphicFileRead(benchmark::State& state) {
    const FullGraphicFile& full = FullGraphicFile::Instance();
    ScriptedDialogs quiet;
    GraphicBuffers graphics;
    graphics.SetGraphModeOffered(true);
    for (int n = 1; n <= kGraphicSlotCount; ++n)
        graphics.AddGraphic(full.Graphics.GraphicName(n), full.Graphics.GraphicPrmNo(n));
    int32_t samples = 0;
    auto read = [&] { samples = ReadGraphicValues(full.Path, graphics, 20).Samples; };
    for (auto _ : state)
        read();
    const double ours = SecondsPer(read, 9);
    const double plain = SecondsPer(
        [&] {
            QFile file(full.Path);
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(file.readAll());
        },
        9);
    if (samples != kGraphicLastIndex ||
        graphics.GraphicSample4(samples - 1) != full.Graphics.GraphicSample4(samples - 1)) {
        state.SkipWithError("the graphic file did not read back");
        return;
    }
    state.counters["ratio_to_plain_read"] = ours / plain;
}

BENCHMARK(BM_GraphicFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphicFileRead)->Unit(benchmark::kMillisecond);

} // namespace
