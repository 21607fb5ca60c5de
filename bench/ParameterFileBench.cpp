// Saving and loading a parameter file of 2,000 parameters, each against plain file I/O of the same
// bytes, measured in this run. Counters: "ratio_to_plain_write" (the save, backup and durable
// replacement included, against writing the bytes with QFile), "ratio_to_plain_write_fsync"
// (against the same plain write followed by a flush to the disk, as the save's replacement needs)
// and "ratio_to_plain_read" (the load's check, reading and applying, against reading the bytes);
// "ratio_to_line_read" puts the load against reading the file as text lines (decoded and split,
// the least a reader of any text file does), as the type-file benchmark measures its load.
// The aim is at most 5.
#include "app/files/ParameterFile.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/PrmTabList.h"
#include "app/model/TextLists.h"
#include "app/model/TypeFileReader.h"
#include "bench/LargeTypeFile.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

using bench::SecondsPer;

// The large type file's model, loaded once, with a PC value in every parameter.
struct LargeModel {
    TPrmList Parameters;
    TPrmComboList Rows;
    TPrmTabList Pages;
    TErrorTextList Errors;
    TInfoTextList Infos;
    bool Loaded = false;

    LargeModel() {
        ScriptedDialogs quiet;
        TypeFileSink sink;
        TTypeFileContext context;
        context.TypeFileFolder = bench::LargeTypeFile::Instance().Folder.path();
        TTypeFileSettings settings;
        TTypeFileReader reader(context, settings, {&Parameters, &Rows, &Pages, &Errors, &Infos},
                               sink);
        Loaded = reader.ReadFile(QStringLiteral("Large.ZQ"), {});
        int n = 0;
        for (TPrmItem* item : Parameters) {
            if (item->PrmDataType == PrmType::String)
                StoreValueText(item->PcValue, QStringLiteral("Text of parameter %1").arg(n));
            else
                StoreValue32(item->PcValue, static_cast<std::uint32_t>(n * 7919));
            ++n;
        }
    }
    static LargeModel& Instance() {
        static LargeModel model;
        return model;
    }
};

struct Files {
    QTemporaryDir Folder;
    QString Saved = Folder.filePath(QStringLiteral("Large.PRM"));
    QString Plain = Folder.filePath(QStringLiteral("Plain.PRM"));
    QByteArray Bytes;

    static Files& Instance() {
        static Files files;
        return files;
    }
};

TParameterFileTexts Texts() {
    TParameterFileTexts texts;
    texts.FileName = QStringLiteral("Large.PRM");
    texts.DeviceType = QStringLiteral("Benchmark encoder");
    texts.Project = QStringLiteral("Benchmark");
    texts.Memo = {QStringLiteral("first"), QStringLiteral("second")};
    return texts;
}

bool Save() {
    static TParameterFileBlocks blocks;
    // A backup is made on every save: the one of the previous round is dropped first.
    QFile::remove(Files::Instance().Folder.filePath(QStringLiteral("Large.BAK")));
    return SaveParameterFile(Files::Instance().Saved, Texts(), LargeModel::Instance().Parameters,
                             TParameterFileKind::Parameters, blocks)
        .Written;
}

bool PlainWrite(bool durable) {
    QFile file(Files::Instance().Plain);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const bool written = file.write(Files::Instance().Bytes) == Files::Instance().Bytes.size();
    if (durable) {
        file.flush();
        fsync(file.handle());
    }
    return written;
}

bool Load() {
    static TParameterFileBlocks blocks;
    TPrmIni ini;
    if (!ReadParameterIni(Files::Instance().Saved, ini) || CheckParameterFile(ini))
        return false;
    const TParameterFileTexts texts = ReadParameterTexts(ini, true);
    QList<TFileParameter> parameters;
    if (ReadFileParameters(ini, LargeModel::Instance().Parameters, parameters))
        return false;
    const TApplyResult applied = ApplyFileParameters(parameters, blocks);
    ReadCamRows(ini);
    return !applied.Missing && texts.Memo.size() == 2;
}

qsizetype PlainRead() {
    QFile file(Files::Instance().Plain);
    return file.open(QIODevice::ReadOnly) ? file.readAll().size() : 0;
}

qsizetype PlainLineRead() {
    QFile file(Files::Instance().Plain);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return DecodeCp1252(file.readAll()).split(QStringLiteral("\r\n")).size();
}

bool Prepare(benchmark::State& state) {
    if (!LargeModel::Instance().Loaded ||
        LargeModel::Instance().Parameters.Count() != bench::kLargeFileParameters || !Save()) {
        state.SkipWithError("the generated model could not be saved");
        return false;
    }
    QFile saved(Files::Instance().Saved);
    if (!saved.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the saved file cannot be read");
        return false;
    }
    Files::Instance().Bytes = saved.readAll();
    return PlainWrite(false);
}

void BM_ParameterFileSave(benchmark::State& state) {
    if (!Prepare(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(Save());
    const double save = SecondsPer(Save, 11);
    state.counters["bytes"] = static_cast<double>(Files::Instance().Bytes.size());
    state.counters["ratio_to_plain_write"] = save / SecondsPer([] { PlainWrite(false); }, 31);
    state.counters["ratio_to_plain_write_fsync"] = save / SecondsPer([] { PlainWrite(true); }, 11);
}

void BM_ParameterFileLoad(benchmark::State& state) {
    if (!Prepare(state))
        return;
    if (!Load()) {
        state.SkipWithError("the saved file did not load cleanly");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Load());
    const double load = SecondsPer(Load, 11);
    state.counters["ratio_to_plain_read"] =
        load / SecondsPer([] { benchmark::DoNotOptimize(PlainRead()); }, 31);
    state.counters["ratio_to_line_read"] =
        load / SecondsPer([] { benchmark::DoNotOptimize(PlainLineRead()); }, 31);
}

BENCHMARK(BM_ParameterFileSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParameterFileLoad)->Unit(benchmark::kMillisecond);

} // namespace
