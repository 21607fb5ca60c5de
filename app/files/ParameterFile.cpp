#include "app/files/ParameterFile.h"

#include "app/files/ParameterReport.h"
#include "app/model/CamTable.h"
#include "app/model/LanguageTable.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/model/ValueCheck.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kMsgNoHashSection = 226;

// Sections and keys of the layout.
const QString kFileInfo = QStringLiteral("FileInfo");
const QString kDevice = QStringLiteral("Device");
const QString kComPort = QStringLiteral("COMPort");
const QString kComments = QStringLiteral("Comments");
const QString kOnlineInfo = QStringLiteral("OnlineInfo");
const QString kNumbers = QStringLiteral("R3_No");
const QString kZqic = QStringLiteral("ZQIC");
const QString kMemo = QStringLiteral("Memo");
const QString kGraficPrm = QStringLiteral("GraficPrm");
const QString kOptionFile = QStringLiteral("OptionFile");
const QString kNocken = QStringLiteral("Nocken");

constexpr QLatin1String kName("Name");
constexpr QLatin1String kValue("Value");
constexpr QLatin1String kMin("Min");
constexpr QLatin1String kMax("Max");
constexpr QLatin1String kSelect("Select");
constexpr QLatin1String kTyp("Typ");
constexpr QLatin1String kDisplay("Display");
constexpr QLatin1String kLength("Length");
constexpr QLatin1String kVisible("Visible");
constexpr QLatin1String kAccessType("AccessType");
constexpr QLatin1String kCycleTime("CycleTime");
constexpr QLatin1String kDefault("Default");
constexpr QLatin1String kEnabled("Enabled");
constexpr QLatin1String kScaler("Scaler");
constexpr QLatin1String kCurveNo("Curve-No");
constexpr QLatin1String kOperation("Operation");
constexpr QLatin1String kStart("Start");
constexpr QLatin1String kEnd("End");

// The largest `Select` the rows understand: list lengths up to 999, then the operation codes of
// computed parameters.
constexpr std::int32_t kMaxSelectCount = 1005;

QString Number(std::int64_t value) {
    return QString::number(value);
}

// The ini float text: fifteen significant digits (a widened float reads back to the same float),
// "," as decimal separator like every other value text of the program.
QString IniFloatText(double value) {
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', u',');
    return text;
}

QString ValueText(const TPrmItem& item, bool& legal) {
    legal = true;
    const TValueArea& area = item.PcValue;
    switch (item.PrmDataType) {
    case PrmType::Byte:
        return Number(ReadValue8(area));
    case PrmType::Word:
        return Number(ReadValue16(area));
    case PrmType::DWord:
    case PrmType::Long:
        return Number(static_cast<std::int32_t>(ReadValue32(area)));
    case PrmType::Char:
        return Number(static_cast<std::int8_t>(ReadValue8(area)));
    case PrmType::Short:
        return Number(static_cast<std::int16_t>(ReadValue16(area)));
    case PrmType::Large:
    case PrmType::Huge:
        return Number(static_cast<std::int64_t>(ReadValue64(area)));
    case PrmType::Float:
        return IniFloatText(static_cast<double>(ReadValueFloat(area)));
    case PrmType::String:
        return ReadValueText(area);
    default:
        legal = false;
        return {};
    }
}

bool IsParameterSection(const QString& name) {
    if (name.size() != 4)
        return false;
    for (const QChar ch : name)
        if (!ch.isDigit() && !(ch.toUpper() >= u'A' && ch.toUpper() <= u'F'))
            return false;
    return true;
}

bool IsCamSection(const QString& name) {
    if (!name.startsWith(kNocken, Qt::CaseInsensitive) || name.size() == kNocken.size())
        return false;
    for (qsizetype i = kNocken.size(); i < name.size(); ++i)
        if (!name[i].isDigit())
            return false;
    return true;
}

bool IsIntegerType(std::uint8_t type) {
    return type >= PrmType::Byte && type <= PrmType::Huge;
}

// Reads keys of one section and remembers the first one that is not a number.
class KeyReader {
public:
    KeyReader(const TPrmIni& ini, const QString& section)
        : Ini(ini), Section(section), Index(ini.Section(section)) {}

    std::int32_t Int32(QLatin1String key, std::int32_t fallback) {
        if (!Ini.ValueInto(Index, key, Text))
            return fallback;
        const auto parsed = ParseInt32(Text);
        if (!parsed.ok())
            return Fail(key, fallback);
        return parsed.Value;
    }
    std::int64_t Int64(QLatin1String key, std::int64_t fallback) {
        if (!Ini.ValueInto(Index, key, Text))
            return fallback;
        const auto parsed = ParseInt64(Text);
        if (!parsed.ok())
            return Fail(key, fallback);
        return parsed.Value;
    }
    double Real(QLatin1String key, double fallback) {
        if (!Ini.ValueInto(Index, key, Text))
            return fallback;
        const auto parsed = ParseReal(Text);
        if (!parsed.ok())
            return Fail(key, fallback);
        return parsed.Value;
    }
    // The value text fits a value of `type`.
    void CheckValue(const QString& text, std::uint8_t type) {
        if (IsIntegerType(type) && !ParseInt64(text).ok())
            Fail(kValue, 0);
        else if (type == PrmType::Float && !ParseReal(text).ok())
            Fail(kValue, 0);
    }
    QString String(QLatin1String key, const QString& fallback) const {
        return Ini.Value(Index, key).value_or(fallback);
    }
    bool Has(QLatin1String key) const { return Ini.ValueExists(Index, key); }

    std::optional<TKeyFault> Fault;

private:
    template <class T> T Fail(QLatin1String key, T fallback) {
        if (!Fault)
            Fault = TKeyFault{Section, key};
        return fallback;
    }

    const TPrmIni& Ini;
    QString Section;
    int Index;
    QString Text;
};

TCurveOption ReadCurve(KeyReader& keys) {
    TCurveOption curve;
    curve.Enabled = keys.Int32(kEnabled, 0) != 0;
    curve.CurveNo = keys.Int32(kCurveNo, 0);
    curve.Scaler = keys.Real(kScaler, 1.0);
    curve.Name = keys.String(kName, QString());
    curve.Additive = keys.Int32(kOperation, 0) != 0;
    return curve;
}

bool IsNumberType(std::uint8_t type) {
    return IsIntegerType(type) || type == PrmType::Float;
}

// A row the user edits and the write sends: its file number passes the check of a typed one,
// limits included. Cyclic read-only, computed and special rows (the cam page's) are not edited
// there.
bool NumberIsEditable(const TPrmItem& item) {
    return item.Writable && item.AccessType != QLatin1String("cr") && !item.IsComputed() &&
           !item.IsSpecialNumber();
}

void StoreFileValue(TPrmItem& item, const QString& text) {
    TValueArea& area = item.DeviceValue;
    switch (item.PrmDataType) {
    case PrmType::Byte:
    case PrmType::Char:
        StoreValue8(area, static_cast<std::uint8_t>(StrToInt64Def(text, 0)));
        break;
    case PrmType::Word:
    case PrmType::Short:
        StoreValue16(area, static_cast<std::uint16_t>(StrToInt64Def(text, 0)));
        break;
    case PrmType::DWord:
    case PrmType::Long:
        StoreValue32(area, static_cast<std::uint32_t>(StrToInt64Def(text, 0)));
        break;
    case PrmType::Large:
    case PrmType::Huge:
        StoreValue64(area, static_cast<std::uint64_t>(StrToInt64Def(text, 0)));
        break;
    case PrmType::Float: {
        const auto parsed = ParseReal(text);
        StoreValueFloat(area, static_cast<float>(parsed.ok() ? parsed.Value : 0.0));
        break;
    }
    case PrmType::String:
        StoreValueText(area, text, kValueTextMax);
        break;
    default:
        break;
    }
}

// The file's value (now in the device value) differs from the PC value, compared by the width of
// the type; STRING values are not compared.
bool FileValueDiffers(const TPrmItem& item) {
    const TValueArea& file = item.DeviceValue;
    const TValueArea& pc = item.PcValue;
    switch (item.PrmDataType) {
    case PrmType::Byte:
    case PrmType::Char:
        return ReadValue8(file) != ReadValue8(pc);
    case PrmType::Word:
    case PrmType::Short:
        return ReadValue16(file) != ReadValue16(pc);
    case PrmType::DWord:
    case PrmType::Long:
        return ReadValue32(file) != ReadValue32(pc);
    case PrmType::Large:
    case PrmType::Huge:
        return ReadValue64(file) != ReadValue64(pc);
    case PrmType::Float: // by its bits, so that a NaN read back equals itself
        return ReadValue32(file) != ReadValue32(pc);
    default:
        return false;
    }
}

void CopyFileValueToPc(TPrmItem& item) {
    switch (item.PrmDataType) {
    case PrmType::Byte:
    case PrmType::Char:
        StoreValue8(item.PcValue, ReadValue8(item.DeviceValue));
        break;
    case PrmType::Word:
    case PrmType::Short:
        StoreValue16(item.PcValue, ReadValue16(item.DeviceValue));
        break;
    case PrmType::DWord:
    case PrmType::Long:
        StoreValue32(item.PcValue, ReadValue32(item.DeviceValue));
        break;
    case PrmType::Large:
    case PrmType::Huge:
        StoreValue64(item.PcValue, ReadValue64(item.DeviceValue));
        break;
    case PrmType::Float:
        StoreValueFloat(item.PcValue, ReadValueFloat(item.DeviceValue));
        break;
    case PrmType::String:
        StoreValueText(item.PcValue, ReadValueText(item.DeviceValue), kValueTextMax);
        break;
    default:
        break;
    }
}

// A backup beside the file, sharing its contents: a hard link where the file system has them,
// else a copy. The file itself stays where it is until the new content replaces it. A file that
// is a symbolic link is saved through to its target, so the backup shares the target's contents.
bool MakeBackup(const QString& fileName, const QString& backup) {
    if (::linkat(AT_FDCWD, QFile::encodeName(fileName).constData(), AT_FDCWD,
                 QFile::encodeName(backup).constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    return errno != EEXIST && QFile::copy(fileName, backup);
}

} // namespace

// ---- Default hooks
// -------------------------------------------------------------------------------

TCurveOption TParameterFileBlocks::CurveOption(int record) const {
    (void)record;
    return {};
}
void TParameterFileBlocks::SetCurveOption(int index, const TCurveOption& option) {
    (void)index;
    (void)option;
}
QString TParameterFileBlocks::GraphicName(int n) const {
    (void)n;
    return {};
}
std::int32_t TParameterFileBlocks::GraphicPrmNo(int n) const {
    (void)n;
    return 0;
}
void TParameterFileBlocks::SetGraphicSelection(int n, const QString& name, std::int32_t prmNo) {
    (void)n;
    (void)name;
    (void)prmNo;
}
void TParameterFileBlocks::AddGraphic(const QString& name, std::uint16_t prmNo) {
    (void)name;
    (void)prmNo;
}
void TParameterFileBlocks::WriteGraphicValues(const QString& fileName) {
    (void)fileName;
}
void TParameterFileBlocks::ReadGraphicValues(const QString& fileName) {
    (void)fileName;
}
void TParameterFileBlocks::WriteDiagMemory(const QString& fileName) {
    (void)fileName;
}
void TParameterFileBlocks::ExportGraphAscii(const QString& fileName) {
    (void)fileName;
}
bool TParameterFileBlocks::DiagMemoryWindowActive() const {
    return false;
}
QString TParameterFileBlocks::ChartTitle() const {
    return {};
}
void TParameterFileBlocks::PreviewSavedReport(const QString& fileName) {
    ::PreviewSavedReport(fileName);
}
void TParameterFileBlocks::ApplyOptionsToRows() {}
bool TParameterFileBlocks::CheckParameterFileHash(const QString& fileName, bool hashDevice) {
    (void)fileName;
    if (!hashDevice)
        return true;
    AppDialogs().Message(DialogKind::Error, LanguageText(kMsgNoHashSection), Ok);
    return false;
}

// ---- Names
// ---------------------------------------------------------------------------------------

QString ParameterSectionName(std::uint16_t prmNo) {
    return QStringLiteral("%1").arg(prmNo, 4, 16, QLatin1Char('0')).toUpper();
}

QString CamSectionName(int row) {
    return kNocken + QString::number(row);
}

bool HasExtension(const QString& fileName, const QString& extension) {
    return fileName.size() >= 3 && extension.size() == 3 &&
           fileName.right(3).compare(extension, Qt::CaseInsensitive) == 0;
}

QString BackupFileName(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString folder = fileName.left(fileName.size() - name.size());
    return folder + stem + QStringLiteral(".BAK");
}

void RenameToBackup(const QString& fileName) {
    const QString backup = BackupFileName(fileName);
    if (QFileInfo::exists(backup))
        return;
    QFile::rename(fileName, backup);
}

// ---- Writing
// -------------------------------------------------------------------------------------

void WriteParameterSections(TPrmIni& ini, const TParameterFileTexts& texts, const TPrmList& items,
                            TParameterFileKind kind, const TParameterFileBlocks& blocks,
                            QList<const TPrmItem*>* illegalTypes) {
    ini.EraseSection(QLatin1String(PrmFile::kHashSection));
    if (kind == TParameterFileKind::DiagMemory)
        ini.EraseSection(QLatin1String(PrmFile::kDiagMemorySection));
    if (kind == TParameterFileKind::Graphic)
        ini.EraseSection(QLatin1String(PrmFile::kGraphicValuesSection));

    ini.WriteString(kFileInfo, QLatin1String("FileType"), QLatin1String(PrmFile::kFileType));
    ini.WriteString(kFileInfo, QLatin1String("Warning"), QLatin1String(PrmFile::kWarning));
    ini.WriteString(kFileInfo, QLatin1String("Filename"), texts.FileName);
    ini.WriteString(kDevice, QLatin1String("DeviceType"), texts.DeviceType);
    ini.WriteString(kComPort, QLatin1String("Port"), texts.Port);
    ini.WriteString(kComments, QLatin1String("Project"), texts.Project);
    ini.WriteString(kComments, QLatin1String("Owner"), texts.Owner);
    ini.WriteString(kOnlineInfo, QLatin1String("Device"), texts.Device);
    ini.WriteString(kOnlineInfo, QLatin1String("Firmware"), texts.Firmware);
    ini.WriteString(kOnlineInfo, QLatin1String("Datum"), texts.Datum);
    if (texts.NumbersShown) {
        ini.WriteString(kNumbers, QLatin1String("ArtNo"), texts.ArtNo);
        ini.WriteString(kNumbers, QLatin1String("SerNo"), texts.SerNo);
    }
    ini.WriteString(kZqic, QLatin1String("IdentCode"), texts.IdentCode);
    ini.EraseSection(kMemo);
    for (qsizetype line = 0; line < texts.Memo.size(); ++line)
        ini.WriteString(kMemo, QString::number(line), texts.Memo[line]);

    int curveRecord = 0;
    for (const TPrmItem* item : items) {
        const QString section = ParameterSectionName(item->PrmNo);
        ini.EraseSection(section);
        ini.WriteString(section, kName, item->Name);
        bool legal = true;
        const QString value = ValueText(*item, legal);
        if (legal)
            ini.WriteString(section, kValue, value);
        else if (illegalTypes)
            illegalTypes->append(item);
        ini.WriteString(section, kMin, Number(item->Min));
        ini.WriteString(section, kMax, Number(item->Max));
        ini.WriteString(section, kSelect, Number(item->SelectCount));
        ini.WriteString(section, kTyp, Number(item->PrmDataType));
        ini.WriteString(section, kDisplay, Number(static_cast<unsigned char>(item->DisplayFormat)));
        ini.WriteString(section, kLength, Number(item->Length));
        ini.WriteString(section, kVisible, Number(item->Visible));
        ini.WriteString(section, kAccessType, item->AccessType);
        ini.WriteString(section, kCycleTime, Number(item->CycleTime));
        ini.WriteString(section, kDefault, Number(item->Default));
        if (item->CycleTime == kGraphCycleTime) {
            const TCurveOption curve = blocks.CurveOption(++curveRecord);
            ini.WriteString(section, kEnabled,
                            curve.Enabled ? QStringLiteral("1") : QStringLiteral("0"));
            ini.WriteString(section, kScaler, IniFloatText(curve.Scaler));
            ini.WriteString(section, kCurveNo, Number(curve.CurveNo));
            ini.WriteString(section, kOperation,
                            curve.Additive ? QStringLiteral("1") : QStringLiteral("0"));
            // Replaces the parameter's name: a graphic parameter's section names its curve 2.
            ini.WriteString(section, kName, curve.Name);
        }
    }

    if (kind == TParameterFileKind::Graphic) {
        for (int n = 1; n <= PrmFile::kCurveRecords; ++n) {
            ini.WriteString(kGraficPrm, QStringLiteral("GPNr%1").arg(n),
                            Number(blocks.GraphicPrmNo(n)));
            ini.WriteString(kGraficPrm, QStringLiteral("GPName%1").arg(n), blocks.GraphicName(n));
        }
    }

    for (int row = 0; row < kCamTableRows && CamTable[row].Used; ++row) {
        ini.WriteString(CamSectionName(row), kStart, Number(CamTable[row].Start));
        ini.WriteString(CamSectionName(row), kEnd, Number(CamTable[row].End));
    }
}

TSaveResult SaveParameterFile(const QString& fileName, const TParameterFileTexts& texts,
                              const TPrmList& items, TParameterFileKind kind,
                              const TParameterFileBlocks& blocks) {
    TSaveResult result;
    const bool exists = QFileInfo::exists(fileName);
    const QString backup = BackupFileName(fileName);
    // Where a backup exists already the file cannot become one: it is rewritten key by key.
    const bool rewrite = exists && QFileInfo::exists(backup);
    TPrmIni ini;
    if (rewrite && !ReadParameterIni(fileName, ini)) {
        result.Error = QStringLiteral("Cannot read ") + fileName;
        return result;
    }
    WriteParameterSections(ini, texts, items, kind, blocks, &result.IllegalTypes);
    const QByteArray bytes = ini.ToBytes();
    const bool backupMade = exists && !rewrite && MakeBackup(fileName, backup);
    if (!WriteFileAtomically(fileName, bytes, &result.Error)) {
        if (backupMade)
            QFile::remove(backup);
        return result;
    }
    result.Written = true;
    return result;
}

// ---- Reading
// -------------------------------------------------------------------------------------

bool ReadParameterIni(const QString& fileName, TPrmIni& ini) {
    QFile file(fileName);
    if (!file.exists()) {
        ini.Parse({});
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ini.Parse(file.readAll());
    return true;
}

std::optional<TKeyFault> CheckParameterFile(const TPrmIni& ini) {
    for (const QString& section : ini.Sections()) {
        KeyReader keys(ini, section);
        if (IsParameterSection(section)) {
            for (const QLatin1String key :
                 {kMin, kMax, kSelect, kTyp, kDisplay, kLength, kVisible, kCycleTime})
                keys.Int32(key, 0);
            keys.Int64(kDefault, 0);
            const std::int32_t type = keys.Int32(kTyp, 0);
            if (const auto value = ini.Value(section, kValue);
                value && type >= PrmType::Byte && type <= PrmType::String)
                keys.CheckValue(*value, static_cast<std::uint8_t>(type));
            if (keys.Int32(kCycleTime, 0) == kGraphCycleTime)
                ReadCurve(keys);
        } else if (IsCamSection(section)) {
            keys.Int32(kStart, 0);
            keys.Int32(kEnd, 0);
        } else if (section.compare(kGraficPrm, Qt::CaseInsensitive) == 0) {
            for (int n = 1; n <= PrmFile::kCurveRecords; ++n) {
                const QByteArray number = "GPNr" + QByteArray::number(n);
                keys.Int32(QLatin1String(number), 0);
            }
        }
        if (keys.Fault)
            return keys.Fault;
    }
    return std::nullopt;
}

TParameterFileTexts ReadParameterTexts(const TPrmIni& ini, bool interactive) {
    TParameterFileTexts texts;
    texts.DeviceType = ini.ReadString(kDevice, QLatin1String("DeviceType"), QString());
    texts.Project = ini.ReadString(kComments, QLatin1String("Project"), QString());
    texts.Owner = ini.ReadString(kComments, QLatin1String("Owner"), QString());
    if (interactive) {
        const QString none = QStringLiteral("---");
        texts.Device = ini.ReadString(kOnlineInfo, QLatin1String("Device"), none);
        texts.Firmware = ini.ReadString(kOnlineInfo, QLatin1String("Firmware"), none);
        texts.Datum = ini.ReadString(kOnlineInfo, QLatin1String("Datum"), none);
        texts.ArtNo = ini.ReadString(kNumbers, QLatin1String("ArtNo"), none);
        texts.SerNo = ini.ReadString(kNumbers, QLatin1String("SerNo"), none);
        texts.NumbersShown = texts.ArtNo != none && texts.SerNo != none;
        texts.IdentCode = ini.ReadString(kZqic, QLatin1String("IdentCode"), none);
    }
    // An empty line is a line of the memo; only a missing key ends it.
    for (int line = 0;; ++line) {
        const QByteArray key = QByteArray::number(line);
        const auto text = ini.Value(kMemo, QLatin1String(key));
        if (!text)
            break;
        texts.Memo.append(*text);
    }
    return texts;
}

std::optional<TKeyFault> ReadFileParameters(const TPrmIni& ini, TPrmList& items,
                                            QList<TFileParameter>& parameters) {
    parameters.clear();
    for (TPrmItem* item : items) {
        TFileParameter p;
        p.Item = item;
        const QString section = ParameterSectionName(item->PrmNo);
        p.HasSection = ini.SectionExists(section);
        if (!p.HasSection) {
            p.Incomplete = true;
            parameters.append(p);
            continue;
        }
        KeyReader keys(ini, section);
        // A key the section lacks leaves the item's value of it and marks the section incomplete.
        const auto present = [&](QLatin1String key) {
            if (keys.Has(key))
                return true;
            p.Incomplete = true;
            return false;
        };
        const auto number = [&](QLatin1String key) -> std::optional<std::int32_t> {
            if (!present(key))
                return std::nullopt;
            return keys.Int32(key, 0);
        };
        p.Min = number(kMin);
        p.Max = number(kMax);
        if (const auto select = number(kSelect);
            select && *select >= 0 && *select <= kMaxSelectCount)
            p.SelectCount = *select;
        if (const auto type = number(kTyp);
            type && *type >= PrmType::Byte && *type <= PrmType::String)
            p.DataType = static_cast<std::uint8_t>(*type);
        const std::uint8_t resulting = p.DataType.value_or(item->PrmDataType);
        if (const auto display = number(kDisplay))
            p.DisplayFormat = static_cast<char>(*display);
        if (const auto length = number(kLength);
            length && (resulting == PrmType::String ? (*length >= 1 && *length <= kValueTextMax)
                                                    : *length == PrmTypeLength(resulting)))
            p.Length = static_cast<std::uint16_t>(*length);
        p.Visible = number(kVisible);
        if (present(kAccessType))
            p.AccessType = keys.String(kAccessType, QString());
        p.CycleTime = number(kCycleTime);
        if (resulting != PrmType::String && present(kDefault))
            p.Default = keys.Int64(kDefault, 0);
        if (p.CycleTime.value_or(item->CycleTime) == kGraphCycleTime)
            p.Curve = ReadCurve(keys);
        // A type without a value text has no Value key; any other type has one.
        const bool valueWritten = resulting >= PrmType::Byte && resulting <= PrmType::String;
        if (keys.Has(kValue)) {
            p.ValueText = keys.String(kValue, QString());
            keys.CheckValue(*p.ValueText, resulting);
        } else if (valueWritten) {
            p.Incomplete = true;
        }
        if (keys.Fault)
            return keys.Fault;
        parameters.append(p);
    }
    return std::nullopt;
}

TApplyResult ApplyFileParameters(const QList<TFileParameter>& parameters,
                                 TParameterFileBlocks& blocks) {
    TApplyResult result;
    int graphic = 0;
    for (const TFileParameter& p : parameters) {
        TPrmItem& item = *p.Item;
        if (p.Incomplete) {
            result.MissingParameterList += item.Name + QStringLiteral(" (Prm-No = ") +
                                           ParameterSectionName(item.PrmNo) + QStringLiteral(")\n");
            result.Missing = true;
        }
        // What the file does not describe stays as the type file gave it.
        if (!p.HasSection)
            continue;
        if (p.Min)
            item.Min = *p.Min;
        if (p.Max)
            item.Max = *p.Max;
        if (p.SelectCount)
            item.SelectCount = *p.SelectCount;
        if (p.DataType)
            item.PrmDataType = *p.DataType;
        if (p.DisplayFormat)
            item.DisplayFormat = *p.DisplayFormat;
        if (p.Length)
            item.Length = *p.Length;
        if (p.Visible)
            item.Visible = *p.Visible;
        if (p.AccessType)
            item.AccessType = *p.AccessType;
        if (p.CycleTime) {
            item.CycleTime = *p.CycleTime;
            item.Cyclic = item.CycleTime > 0 ? 1 : 0;
        }
        if (item.PrmDataType == PrmType::String)
            item.Default = 0;
        else if (p.Default)
            item.Default = *p.Default;
        if (item.CycleTime == kGraphCycleTime) {
            blocks.AddGraphic(item.Name, item.PrmNo);
            blocks.SetCurveOption(graphic++, p.Curve);
        }
        if (!p.ValueText)
            continue;
        if (IsNumberType(item.PrmDataType)) {
            const bool editable = NumberIsEditable(item);
            if (FileNumberRefusal(item, *p.ValueText, editable)) {
                result.RefusedNumbers.append({&item, *p.ValueText, editable});
                continue;
            }
        }
        StoreFileValue(item, *p.ValueText);
        if (FileValueDiffers(item) && item.AccessType == QLatin1String("rw")) {
            item.Changed = 1;
            result.Differs = true;
        }
    }
    // When the file governs, all its values become the PC values.
    if (result.Differs) {
        for (const TFileParameter& p : parameters) {
            if (!p.HasSection || !p.ValueText)
                continue;
            if (std::any_of(result.RefusedNumbers.cbegin(), result.RefusedNumbers.cend(),
                            [&p](const TApplyResult::TRefusedNumber& refused) {
                                return refused.Item == p.Item;
                            }))
                continue;
            CopyFileValueToPc(*p.Item);
            if (p.Item->PrmDataType == PrmType::String && p.Item->Writable)
                result.TakenTexts.append(p.Item);
        }
    }
    return result;
}

void ReadCamRows(const TPrmIni& ini) {
    for (int row = 0; row < kCamTableRows && CamTable[row].Used; ++row) {
        KeyReader keys(ini, CamSectionName(row));
        CamTable[row].Start = keys.Int32(kStart, 0);
        CamTable[row].End = keys.Int32(kEnd, 0);
    }
}

void ReadGraphicSelection(const TPrmIni& ini, TParameterFileBlocks& blocks) {
    KeyReader keys(ini, kGraficPrm);
    QString names[PrmFile::kCurveRecords];
    std::int32_t numbers[PrmFile::kCurveRecords] = {};
    for (int n = 1; n <= PrmFile::kCurveRecords; ++n) {
        const QByteArray name = "GPName" + QByteArray::number(n);
        const QByteArray number = "GPNr" + QByteArray::number(n);
        names[n - 1] = keys.String(QLatin1String(name), QString());
        numbers[n - 1] = keys.Int32(QLatin1String(number), 0);
        blocks.SetGraphicSelection(n, names[n - 1], numbers[n - 1]);
    }
    for (int n = 0; n < PrmFile::kCurveRecords; ++n)
        if (!names[n].isEmpty())
            blocks.AddGraphic(names[n], static_cast<std::uint16_t>(numbers[n]));
}

// ---- The program's configuration ---------------------------------------------------------------

QString ReadOptionFileName(const QString& configFile, const QString& deviceName) {
    return IniFile(configFile).ReadString(kOptionFile, deviceName, QString());
}

bool WriteOptionFileName(const QString& configFile, const QString& deviceName,
                         const QString& fileName) {
    IniFile ini(configFile);
    if (!ini.ReadOk())
        return false;
    ini.WriteString(kOptionFile, deviceName, fileName);
    return ini.UpdateFile();
}
