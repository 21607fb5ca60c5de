// Fuzz target of the device type file reader: any bytes as a type file must load or be refused
// without a crash, a hang or an exception. Built for libFuzzer with clang; with other compilers
// the same entry is driven by a small main that replays the files named on its command line.
#include "app/model/LanguageTable.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/PrmTabList.h"
#include "app/model/TextLists.h"
#include "app/model/TypeFileIni.h"
#include "app/model/TypeFileReader.h"
#include "platform/Dialogs.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScriptedDialogs* quiet = [] {
        SetLanguage(QStringLiteral("ENG"));
        return new ScriptedDialogs;
    }();
    static TTypeFileContext context = [] {
        TTypeFileContext c;
        c.ProgramDir = QStringLiteral("/nonexistent/");
        c.TypeFileFolder = QStringLiteral("/nonexistent/");
        c.LanguageCode = QStringLiteral("ENG");
        return c;
    }();
    static TTypeFileSettings settings;
    static TPrmList parameters;
    static TPrmComboList rows;
    static TPrmTabList pages;
    static TErrorTextList errors;
    static TInfoTextList infos;
    static TypeFileSink sink;

    quiet->History.clear();
    context.Locked = size % 2 == 1;
    TypeFileIni ini;
    ini.Parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TTypeFileReader reader(context, settings, {&parameters, &rows, &pages, &errors, &infos}, sink);
    reader.ReadParsed(ini, QStringLiteral("Fuzz.ZQ"), {});
    return 0;
}
