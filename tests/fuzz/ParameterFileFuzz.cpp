// Fuzz target of the parameter-file reader: any bytes as a parameter file must be checked, read
// into a model of every data type and written again without a crash, a hang or an exception.
// Built for libFuzzer with clang; ParameterFileReplay.cpp drives the same entry elsewhere.
#include "app/files/ParameterFile.h"
#include "app/model/CamTable.h"
#include "app/model/PrmList.h"
#include "platform/Dialogs.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

void FillModel(TPrmList& items) {
    items.Clear();
    const std::uint8_t types[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::uint16_t number = 0x0100;
    for (const std::uint8_t type : types) {
        auto* item = new TPrmItem;
        item->PrmNo = number++;
        item->Name = QStringLiteral("P%1").arg(type);
        item->PrmDataType = type;
        item->AccessType = QStringLiteral("rw");
        item->Length = type == PrmType::String ? 32 : PrmTypeLength(type);
        item->DisplayFormat = 'D';
        items.Add(item);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScriptedDialogs* quiet = new ScriptedDialogs;
    static TPrmList items;
    static TParameterFileBlocks blocks;
    quiet->History.clear();
    FillModel(items);
    for (int row = 0; row < kCamTableRows; ++row)
        CamTable[row] = TCamRow{static_cast<std::uint8_t>(row < 3), row, 0, 0, 0};

    TPrmIni ini;
    ini.Parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const bool accepted = !CheckParameterFile(ini);
    const TParameterFileTexts texts = ReadParameterTexts(ini, size % 2 == 0);
    QList<TFileParameter> parameters;
    if (accepted && !ReadFileParameters(ini, items, parameters)) {
        ApplyFileParameters(parameters, blocks);
        ReadCamRows(ini);
        ReadGraphicSelection(ini, blocks);
    }
    // Whatever was read is written back into the same text and read once more.
    WriteParameterSections(ini, texts, items, TParameterFileKind::Graphic, blocks);
    TPrmIni again;
    again.Parse(ini.ToBytes());
    (void)CheckParameterFile(again);
    return 0;
}
