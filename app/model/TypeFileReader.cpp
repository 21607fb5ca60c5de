#include "app/model/TypeFileReader.h"

#include "app/model/DeviceList.h"
#include "app/model/IniText.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/TypeFileIni.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

TTypeFileSettings TypeFileSettings;

namespace {

// Message numbers of the message table.
constexpr int kMsgFileNotFound = 0;
constexpr int kMsgParameterCountInFile = 1;
constexpr int kMsgCycleTimeWrong = 2;
constexpr int kMsgAccessTypeInvalid = 3;
constexpr int kMsgGroupNotCorrect = 112;
constexpr int kMsgUnknownType = 120;
constexpr int kMsgDeviceFileNotValid = 128;
constexpr int kMsgBitmapNotFound = 151;
constexpr int kMsgNoCyclicParameter = 168;

const QString kInvalidDate = QStringLiteral("01.01.1900");

void ShowMessage(DialogKind kind, const QString& text) {
    AppDialogs().Message(kind, text, Ok);
}

// The platform's integer conversion, which also takes a bare "x" before hexadecimal digits.
template <typename T> NumberResult<T> ParseLenient(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) {
        QString prefixed = text;
        prefixed.insert(i, u'0');
        return ParseLenient<T>(prefixed);
    }
    if constexpr (sizeof(T) == 4)
        return ParseInt32(text);
    else
        return ParseInt64(text);
}

std::int32_t Lenient32(const QString& text, std::int32_t fallback = 0) {
    const auto parsed = ParseLenient<std::int32_t>(text);
    return parsed.ok() ? parsed.Value : fallback;
}

// A 32-bit unsigned quantity: "4294967295" and "-1" both mean all bits set.
std::optional<std::uint32_t> ParseDoubleWord(const QString& text) {
    const auto parsed = ParseLenient<std::int64_t>(text);
    if (!parsed.ok() || parsed.Value < std::numeric_limits<std::int32_t>::min() ||
        parsed.Value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(parsed.Value);
}

// Min and Max at the width of the parameter's type; the fields themselves hold 32 bits.
std::int32_t ReadBound(const QString& text, std::uint8_t type) {
    if (type == PrmType::DWord)
        return static_cast<std::int32_t>(ParseDoubleWord(text).value_or(0));
    if (type == PrmType::Large || type == PrmType::Huge) {
        const auto parsed = ParseLenient<std::int64_t>(text);
        if (!parsed.ok())
            return 0;
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(parsed.Value, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()));
    }
    return Lenient32(text);
}

// A number (0 false, others true) or the words true and false in any case.
bool BooleanText(const QString& text, bool fallback) {
    const auto parsed = ParseLenient<std::int32_t>(text);
    if (parsed.ok())
        return parsed.Value != 0;
    if (text.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

// The ini class's boolean: an integer, 0 false, others true; any other text gives the fallback.
bool IniBool(const TypeFileIni& ini, const QString& section, const QString& key, bool fallback) {
    QString text;
    if (!ini.Find(section, key, &text))
        return fallback;
    const auto parsed = ParseLenient<std::int32_t>(text);
    return parsed.ok() ? parsed.Value != 0 : fallback;
}

// The number of an information line: the digits of its key before the first ".".
std::int32_t InfoLineNumber(const QString& key) {
    const qsizetype dot = key.indexOf(u'.');
    return dot < 0 ? 0 : Lenient32(key.left(dot));
}

// The file's issue date, which makes it a type file: [FileInfo] Date, neither missing, blank nor
// 01.01.1900. Nothing when the file has none.
std::optional<QString> IssueDate(const TypeFileIni& ini) {
    if (!ini.SectionExists(QStringLiteral("FileInfo")))
        return std::nullopt;
    const QString date =
        ini.ReadString(QStringLiteral("FileInfo"), QStringLiteral("Date"), kInvalidDate);
    // A blank date is as missing as no date at all.
    if (date == kInvalidDate || date.trimmed().isEmpty())
        return std::nullopt;
    return date;
}

// The candidate a load takes: the first, or with two or more the one `choose` picks (anything out
// of range picks the first).
int ChosenCandidate(const QList<TTypeFileCandidate>& candidates,
                    const TTypeFileReader::Chooser& choose) {
    if (candidates.size() < 2 || !choose)
        return 0;
    const int chosen = choose(candidates);
    return chosen < 0 || chosen >= candidates.size() ? 0 : chosen;
}

bool IsRangeFreeFormat(const QString& format) {
    static const QString letters = QStringLiteral("BTGALIM");
    return format.size() == 1 && letters.contains(format[0]);
}

} // namespace

TTypeFileModel TTypeFileModel::Program() {
    return {PrmList, PrmComboList, PrmTabList, ErrorTextList, InfoTextList};
}

QList<TTypeFileCandidate> CollectTypeFileCandidates(const TDeviceList& devices,
                                                    const QString& deviceName) {
    QList<TTypeFileCandidate> candidates;
    for (const TDeviceFile* device : devices) {
        if (candidates.size() >= kMaxTypeFileCandidates)
            break;
        if (device->DeviceName == deviceName)
            candidates.append({device->FileName, device->BitmapName});
    }
    return candidates;
}

// One reading of one file. Every fault that refuses the file is reported where it is found and
// turns into a false result up the calls.
class TTypeFileReader::Pass {
public:
    Pass(TTypeFileReader& reader, const TypeFileIni& ini)
        : Reader(reader), Context(reader.Context), Settings(reader.Settings), Sink(reader.Sink),
          Ini(ini), PrmText(QStringLiteral("PrmText") + Context.LanguageCode),
          ErrorText(QStringLiteral("ErrorText") + Context.LanguageCode),
          InfoText(QStringLiteral("InfoText") + Context.LanguageCode),
          HelpText(QStringLiteral("HelpText") + Context.LanguageCode) {}

    bool Run(const QString& fileName, const QString& bitmapName);

private:
    QString Read(const QString& section, const QString& key, const QString& fallback = {}) const {
        return Ini.ReadString(section, key, fallback);
    }
    QString ReadCut(const QString& section, const QString& key,
                    const QString& fallback = {}) const {
        return CutIniComment(Ini.ReadString(section, key, fallback));
    }
    // Reports a number that does not convert; the caller refuses the file.
    bool RefuseNumber(const QString& section, const QString& key, const QString& text) const {
        ShowMessage(DialogKind::Error,
                    QStringLiteral("\"%1\" is not a valid number.\nSection [%2], key %3")
                        .arg(text, section, key));
        return false;
    }

    void ShowPicture(const QString& bitmapName);
    QString ManualFile(const QString& key) const;
    bool CheckFileInfo(const QString& fileName);
    void ReadErrorTexts();
    void ReadInfoTexts();
    bool ReadGroups();
    bool ReadParameter(int group, int index, const QString& section, TPrmItem& item);
    void ReadAccessType(const QString& text, int group, int index, TPrmItem& item);
    bool ReadDefault(const QString& section, TPrmItem& item);
    void ReadSelection(const QString& section, TPrmItem& item);
    bool ReadFirmware();
    void ReadOptions();

    TTypeFileReader& Reader;
    const TTypeFileContext& Context;
    TTypeFileSettings& Settings;
    TypeFileSink& Sink;
    const TypeFileIni& Ini;
    const QString PrmText;
    const QString ErrorText;
    const QString InfoText;
    const QString HelpText;
};

TTypeFileReader::TTypeFileReader(const TTypeFileContext& context, TTypeFileSettings& settings,
                                 const TTypeFileModel& model, TypeFileSink& sink)
    : Context(context), Settings(settings), Model(model), Sink(sink) {}

void TTypeFileReader::BeginLoad() {
    Sink.Trace(QStringLiteral("Start Load TypeFile"));
    CyclicSeen = false;
    Settings.HelpButtonCount = 0;
    Sink.HideInfoAndFirmwareButtons();
}

bool TTypeFileReader::LoadDevice(const TDeviceList& devices, const QString& deviceName,
                                 const Chooser& choose) {
    BeginLoad();
    const QList<TTypeFileCandidate> candidates = CollectTypeFileCandidates(devices, deviceName);
    Sink.Trace(QStringLiteral("SearchID in List ready"));
    if (candidates.isEmpty()) {
        ShowMessage(DialogKind::Error, LanguageText(kMsgFileNotFound));
        return false;
    }
    const TTypeFileCandidate& chosen = candidates[ChosenCandidate(candidates, choose)];
    return ReadFile(chosen.FileName, chosen.BitmapName);
}

TTypeFileChoice TTypeFileReader::ChooseFile(const TDeviceList& devices, const QString& deviceName,
                                            const Chooser& choose) const {
    TTypeFileChoice choice;
    const QList<TTypeFileCandidate> candidates = CollectTypeFileCandidates(devices, deviceName);
    if (candidates.isEmpty()) {
        ShowMessage(DialogKind::Error, LanguageText(kMsgFileNotFound));
        return choice;
    }
    choice.Index = ChosenCandidate(candidates, choose);
    choice.Candidate = candidates[choice.Index];
    choice.Path = FindPathNoCase(Context.TypeFileFolder, choice.Candidate.FileName);
    auto ini = std::make_shared<TypeFileIni>();
    if (!QFileInfo(choice.Path).isFile() || !ini->Load(choice.Path)) {
        ShowMessage(DialogKind::Error,
                    LanguageText(kMsgFileNotFound) + QLatin1Char('\n') + choice.Path);
        return choice;
    }
    if (!IssueDate(*ini)) {
        ShowMessage(DialogKind::Error, LanguageText(kMsgDeviceFileNotValid));
        return choice;
    }
    choice.Contents = std::move(ini);
    return choice;
}

bool TTypeFileReader::LoadChosen(const TTypeFileChoice& choice) {
    BeginLoad();
    Sink.Trace(QStringLiteral("SearchID in List ready"));
    if (!choice.Loads())
        return false;
    Settings.TypeFileName = choice.Path;
    return ReadParsed(*choice.Contents, choice.Candidate.FileName, choice.Candidate.BitmapName);
}

bool TTypeFileReader::ReadFile(const QString& fileName, const QString& bitmapName) {
    const QString path = FindPathNoCase(Context.TypeFileFolder, fileName);
    Settings.TypeFileName = path;
    TypeFileIni ini;
    // The message names the file the list entry points at.
    if (!QFileInfo(path).isFile() || !ini.Load(path)) {
        ShowMessage(DialogKind::Error, LanguageText(kMsgFileNotFound) + QLatin1Char('\n') + path);
        return false;
    }
    return ReadParsed(ini, fileName, bitmapName);
}

bool TTypeFileReader::ReadParsed(const TypeFileIni& ini, const QString& fileName,
                                 const QString& bitmapName) {
    CyclicSeen = false;
    Settings.HelpButtonCount = 0;
    Pass pass(*this, ini);
    if (pass.Run(fileName, bitmapName))
        return true;
    EmptyModel();
    return false;
}

void TTypeFileReader::EmptyModel() {
    Sink.ClearGraphics();
    // Rows before the pages that hold their controls, and before the items they show.
    if (Model.Rows)
        Model.Rows->Clear();
    if (Model.Pages)
        Model.Pages->Clear();
    if (Model.Parameters)
        Model.Parameters->Clear();
    if (Model.ErrorTexts)
        Model.ErrorTexts->Clear();
    if (Model.InfoTexts)
        Model.InfoTexts->Clear();
    Sink.CloseValueDisplay();
    Sink.ResetJoystickParameters();
}

bool TTypeFileReader::Pass::Run(const QString& fileName, const QString& bitmapName) {
    Sink.Trace(QStringLiteral("Start new Ini-File for Reading"));
    ShowPicture(bitmapName);
    Sink.Trace(QStringLiteral("Bmp reading ready"));
    Reader.EmptyModel();
    Sink.Trace(QStringLiteral("Start Reading Sections"));
    Settings.DataBaseName = Read(QStringLiteral("DataBase"), QStringLiteral("Name"));
    Settings.DataBaseOption = Read(QStringLiteral("DataBase"), QStringLiteral("Option"));
    Settings.DeviceManualFile.clear();
    Settings.PinAssignmentFile.clear();
    if (Ini.SectionExists(QStringLiteral("DeviceManuals"))) {
        Settings.DeviceManualFile = ManualFile(QStringLiteral("OpManual"));
        Settings.PinAssignmentFile = ManualFile(QStringLiteral("PinAssignment"));
    }
    Sink.ShowManualMenus(Settings);
    if (!CheckFileInfo(fileName))
        return false;
    ReadErrorTexts();
    ReadInfoTexts();
    Sink.Trace(QStringLiteral("Start reading Prm-Sections"));
    if (!ReadGroups())
        return false;
    if (!ReadFirmware())
        return false;
    Sink.SetupParameterFileDialog();
    Sink.ShowHelpButtons(Settings);
    ReadOptions();
    Sink.ShowDeviceCommands(Settings);
    Sink.ShowParameterStateLoaded();
    Sink.ShowFirmwareButtonForTables();
    if (Reader.CyclicSeen) {
        Sink.EnableOnlineFunctions();
    } else {
        ShowMessage(DialogKind::Error, LanguageText(kMsgNoCyclicParameter));
        Sink.DisableOnlineFunctions();
    }
    Sink.BuildCamList();
    Sink.DrawJoystickCurve();
    Sink.ShowTypeFileHint(Settings.TypeFileName);
    Sink.Trace(QStringLiteral("Start Check Prms visible"));
    if (Context.ShowAllParameters) {
        for (TPrmItem* item : *Reader.Model.Parameters)
            item->Visible = 1;
        Sink.ShowSendButtons();
    }
    Sink.Trace(QStringLiteral("Start Check empty sheets"));
    Sink.HideEmptySheets();
    Sink.Trace(QStringLiteral("Load TypeFile Ready"));
    return true;
}

void TTypeFileReader::Pass::ShowPicture(const QString& bitmapName) {
    if (bitmapName.isEmpty()) {
        Sink.ShowDevicePicture({});
        return;
    }
    const QString path = FindPathNoCase(Context.BmpPath, bitmapName);
    if (QFileInfo(path).isFile()) {
        Sink.ShowDevicePicture(path);
        return;
    }
    ShowMessage(DialogKind::Error, LanguageText(kMsgBitmapNotFound));
    Sink.ShowDevicePicture({});
}

QString TTypeFileReader::Pass::ManualFile(const QString& key) const {
    const QString name = Read(QStringLiteral("DeviceManuals"), key + Context.LanguageCode);
    if (name.isEmpty())
        return {};
    const QString path = FindPathNoCase(Context.ProgramDir, QStringLiteral("OpManuals/") + name);
    return QFileInfo(path).isFile() ? name : QString();
}

bool TTypeFileReader::Pass::CheckFileInfo(const QString& fileName) {
    const std::optional<QString> date = IssueDate(Ini);
    if (!date) {
        Sink.ShowFileDate({});
        ShowMessage(DialogKind::Error, LanguageText(kMsgDeviceFileNotValid));
        return false;
    }
    Sink.ShowFileDate(*date);
    Settings.TypeFileBaseName = fileName;
    return true;
}

void TTypeFileReader::Pass::ReadErrorTexts() {
    TErrorTextList* list = Reader.Model.ErrorTexts;
    if (!list)
        return;
    for (const auto& [key, value] : Ini.ReadSectionValues(ErrorText)) {
        const std::int32_t number = Lenient32(key);
        if (number == 0)
            continue;
        auto* item = new TErrorTextItem;
        item->Number = number;
        item->Text = value;
        list->Add(item);
    }
}

void TTypeFileReader::Pass::ReadInfoTexts() {
    TInfoTextList* list = Reader.Model.InfoTexts;
    if (!list)
        return;
    const auto lines = Ini.ReadSectionValues(InfoText);
    qsizetype i = 0;
    while (i < lines.size()) {
        // Consecutive lines whose keys carry the same number form one text.
        const std::int32_t number = InfoLineNumber(lines[i].first);
        QString text;
        for (; i < lines.size() && InfoLineNumber(lines[i].first) == number; ++i)
            text += lines[i].second + u'\n';
        if (number == 0)
            continue;
        auto* item = new TInfoTextItem;
        item->Number = number;
        item->Text = text;
        list->Add(item);
    }
}

bool TTypeFileReader::Pass::ReadGroups() {
    for (const QString& sectionName : Ini.ReadSections()) {
        const qsizetype at = sectionName.indexOf(QStringLiteral("Group"));
        if (at < 0)
            continue;
        const int group = Lenient32(QString(sectionName).remove(at, 5));
        QString caption = ReadCut(PrmText, QString::number(group), QStringLiteral("???"));
        std::uint8_t kind = kPlainPage;
        if (caption.contains(QStringLiteral(",N"))) {
            caption.chop(2);
            kind = kCamPage;
        }
        Sink.AddGroupPage(caption, kind);
        const QString countText =
            ReadCut(sectionName, QStringLiteral("Parameter"), QStringLiteral("0"));
        const auto count = ParseLenient<std::int32_t>(countText);
        if (!count.ok())
            return RefuseNumber(sectionName, QStringLiteral("Parameter"), countText);
        for (int index = 0; index < count.Value; ++index) {
            const QString section = QStringLiteral("%1.%2").arg(group).arg(index);
            if (!Ini.SectionExists(section)) {
                ShowMessage(DialogKind::Error,
                            LanguageText(kMsgParameterCountInFile) + Settings.TypeFileName +
                                FormatText(LanguageText(kMsgGroupNotCorrect), {group}));
                break;
            }
            auto item = std::make_unique<TPrmItem>();
            if (!ReadParameter(group, index, section, *item))
                return false;
            TPrmItem* added = item.release();
            Reader.Model.Parameters->Add(added);
            Sink.AddParameterRow(added, index);
            added->Changed = 0;
        }
    }
    return true;
}

bool TTypeFileReader::Pass::ReadParameter(int group, int index, const QString& section,
                                          TPrmItem& item) {
    item.PrmNo = static_cast<std::uint16_t>(Lenient32(ReadCut(section, QStringLiteral("PrmNo"))));
    const QString nameText = ReadCut(PrmText, section, QStringLiteral("???"));
    const qsizetype comma = nameText.indexOf(u',');
    item.Name = comma < 0 ? nameText : nameText.left(comma);
    item.Unit = comma < 0 ? QString() : nameText.mid(comma + 1);

    const QString access = ReadCut(section, QStringLiteral("AccessType"));
    ReadAccessType(access, group, index, item);
    item.Visible = BooleanText(ReadCut(section, QStringLiteral("Visible")), true) ? 1 : 0;

    // The type decides the width at which the bounds and the default are read, so it is looked
    // at first; its message comes in its place below.
    QString typeText = ReadCut(section, QStringLiteral("Type")).toUpper();
    const qsizetype unsignedMark = typeText.indexOf(QStringLiteral("(U)"));
    if (unsignedMark >= 0) {
        item.Unsigned = 1;
        typeText.truncate(unsignedMark);
    }
    const qsizetype typeComma = typeText.indexOf(u',');
    const QString typeKey = typeComma < 0 ? typeText : typeText.left(typeComma);
    std::uint8_t type = PrmTypeCode(typeKey);
    const bool knownType = type != 0;
    if (!knownType)
        type = PrmType::Long;

    const QString minText = ReadCut(section, QStringLiteral("Min"));
    const QString maxText = ReadCut(section, QStringLiteral("Max"));
    item.RangeFlags =
        (minText.isEmpty() ? kNoLowerBound : 0) | (maxText.isEmpty() ? kNoUpperBound : 0);
    item.Min = ReadBound(minText, type);
    if (access.contains(QStringLiteral("math")) && maxText.contains(QStringLiteral("F:"))) {
        const QString factorText = maxText.mid(2);
        const auto factor = ParseReal(factorText);
        if (!factor.ok())
            return RefuseNumber(section, QStringLiteral("Max"), maxText);
        item.Factor = factor.Value;
        item.HasFactor = 1;
        item.Max = 0;
    } else {
        item.Max = ReadBound(maxText, type);
    }
    item.PrmDataType = type;
    if (!ReadDefault(section, item))
        return false;
    item.DefaultArea = item.PcValue;
    ReadSelection(section, item);

    if (!knownType)
        ShowMessage(DialogKind::Error, FormatText(LanguageText(kMsgUnknownType), {group, index}));
    item.Length = PrmTypeLength(type);
    item.DisplayFormat = 'D';
    if (typeComma >= 0) {
        const QString format = typeText.mid(typeComma + 1);
        if (format == u"H") {
            item.DisplayFormat = 'H';
        } else if (IsRangeFreeFormat(format)) {
            item.DisplayFormat = static_cast<char>(format[0].unicode());
            item.RangeFlags = kNoLowerBound;
        } else if (!format.isEmpty() && format[0] >= u'0' && format[0] <= u'9') {
            item.DisplayFormat = static_cast<char>(format[0].unicode());
        }
    }
    if (!PrmTypeHasRangeCheck(type))
        item.RangeFlags = kNoRangeCheck;
    if (type == PrmType::String) {
        const QString lengthText = ReadCut(section, QStringLiteral("Length")).toUpper();
        if (!lengthText.isEmpty()) {
            const auto length = ParseLenient<std::int32_t>(lengthText);
            if (!length.ok())
                return RefuseNumber(section, QStringLiteral("Length"), lengthText);
            if (length.Value < 1 || length.Value > kMaxStringLength) {
                ShowMessage(DialogKind::Error,
                            QStringLiteral("String length %1 is outside 1..%2.\nSection [%3], "
                                           "key Length")
                                .arg(QString::number(length.Value),
                                     QString::number(kMaxStringLength), section));
                return false;
            }
            item.Length = static_cast<std::uint16_t>(length.Value);
        }
    }

    const QString helpSection = HelpText + u'.' + section;
    QStringList help;
    for (int line = 1;; ++line) {
        const QString text = Read(helpSection, QString::number(line));
        if (text.isEmpty())
            break;
        help.append(text);
    }
    item.HelpText = help.join(u'\n');
    return true;
}

void TTypeFileReader::Pass::ReadAccessType(const QString& text, int group, int index,
                                           TPrmItem& item) {
    auto set = [&item](const QString& type, int readable, int writable, int cyclic) {
        item.AccessType = type;
        item.Readable = static_cast<std::uint8_t>(readable);
        item.Writable = static_cast<std::uint8_t>(writable);
        item.Cyclic = static_cast<std::uint8_t>(cyclic);
    };
    const QString readOnly = QStringLiteral("ro");
    auto invalid = [&]() {
        set({}, 1, 0, 1);
        ShowMessage(DialogKind::Error,
                    FormatText(LanguageText(kMsgAccessTypeInvalid), {group, index}));
    };
    if (text.contains(u"mathv")) {
        set(QStringLiteral("mathv"), 0, 0, 0);
    } else if (text.contains(u"mathc")) {
        set(QStringLiteral("mathc"), 0, 0, 0);
    } else if (text.contains(u"ro")) {
        set(readOnly, 1, 0, 0);
    } else if (text.contains(u"wo")) {
        // A hash device whose programming is not allowed shows its writable values read-only
        // and reads none of them.
        Context.Locked ? set(readOnly, 0, 0, 0) : set(QStringLiteral("wo"), 0, 1, 0);
    } else if (text.contains(u"rw")) {
        Context.Locked ? set(readOnly, 0, 0, 0) : set(QStringLiteral("rw"), 1, 1, 0);
    } else if (text.contains(u'c')) {
        Reader.CyclicSeen = true;
        const qsizetype comma = text.indexOf(u',');
        if (comma >= 0) {
            item.CycleTime = Lenient32(text.mid(comma + 1));
        } else {
            item.CycleTime = kDefaultCycleTime;
            ShowMessage(DialogKind::Warning,
                        FormatText(LanguageText(kMsgCycleTimeWrong), {group, index}));
        }
        if (text.contains(u"cr"))
            set(QStringLiteral("cr"), 1, 0, 1);
        else if (text.contains(u"cx"))
            Context.Locked ? set(readOnly, 0, 0, 0) : set(QStringLiteral("cx"), 1, 1, 1);
        else
            invalid();
    } else {
        invalid();
    }
}

bool TTypeFileReader::Pass::ReadDefault(const QString& section, TPrmItem& item) {
    if (item.PrmDataType == PrmType::String) {
        // The text as written, comment and all; a missing default is an empty text.
        const QString text = Read(section, QStringLiteral("Default"));
        item.Default = Lenient32(CutIniComment(text));
        StoreValueText(item.PcValue, text, kMaxStringLength);
        return true;
    }
    const QString text = ReadCut(section, QStringLiteral("Default"), QStringLiteral("0"));
    switch (item.PrmDataType) {
    case PrmType::DWord: {
        const std::uint32_t value = ParseDoubleWord(text).value_or(0);
        item.Default = static_cast<std::int32_t>(value);
        StoreValue32(item.PcValue, value);
        StoreValue32(item.DeviceValue, value);
        return true;
    }
    case PrmType::Large:
    case PrmType::Huge: {
        const auto parsed = ParseLenient<std::int64_t>(text);
        item.Default = parsed.ok() ? parsed.Value : 0;
        StoreValue64(item.PcValue, static_cast<std::uint64_t>(item.Default));
        StoreValue64(item.DeviceValue, static_cast<std::uint64_t>(item.Default));
        return true;
    }
    case PrmType::Float: {
        const auto parsed = ParseReal(text);
        if (!parsed.ok())
            return RefuseNumber(section, QStringLiteral("Default"), text);
        item.Default = Lenient32(text);
        StoreValueFloat(item.PcValue, static_cast<float>(parsed.Value));
        StoreValueFloat(item.DeviceValue, static_cast<float>(parsed.Value));
        return true;
    }
    default:
        break;
    }
    const std::int32_t value = Lenient32(text);
    item.Default = value;
    switch (PrmTypeLength(item.PrmDataType)) {
    case 1:
        StoreValue8(item.PcValue, static_cast<std::uint8_t>(value));
        StoreValue8(item.DeviceValue, static_cast<std::uint8_t>(value));
        break;
    case 2:
        StoreValue16(item.PcValue, static_cast<std::uint16_t>(value));
        StoreValue16(item.DeviceValue, static_cast<std::uint16_t>(value));
        break;
    default:
        StoreValue32(item.PcValue, static_cast<std::uint32_t>(value));
        StoreValue32(item.DeviceValue, static_cast<std::uint32_t>(value));
        break;
    }
    return true;
}

void TTypeFileReader::Pass::ReadSelection(const QString& section, TPrmItem& item) {
    item.SelectCount = Lenient32(ReadCut(section, QStringLiteral("Select")));
    item.SelectTexts.clear();
    item.SelectValues.clear();
    if (item.SelectCount == 1) {
        const std::int64_t entries = std::int64_t{item.Max} - item.Min + 1;
        if (entries < 1 || entries > kMaxSelectEntries)
            return;
        for (std::int64_t value = item.Min; value <= item.Max; ++value) {
            const QString text = QString::number(value);
            item.SelectTexts.append(text);
            item.SelectValues.append(text);
        }
        return;
    }
    if (item.SelectCount < 2 || item.SelectCount > kMaxSelectEntries)
        return;
    for (int entry = 0; entry < item.SelectCount; ++entry) {
        const QString key = section + u'.' + QString::number(entry);
        item.SelectTexts.append(ReadCut(PrmText, key));
        item.SelectValues.append(ReadCut(key, QStringLiteral("Value")));
    }
}

bool TTypeFileReader::Pass::ReadFirmware() {
    Sink.Trace(QStringLiteral("Start reading FW-Sections"));
    // While a firmware image is held in memory its data stay as they are.
    if (Settings.FirmwareLoadState != kFirmwareImageHeld) {
        Settings.FirmwareLoadState = 0;
        Settings.FirmFileName.clear();
        Settings.FirmFilePath.clear();
        Settings.FirmwareStartAddress = 0;
        Settings.FirmwareCheckSum = 0;
        Settings.SecurityCopyOn = true;
        Sink.ShowFirmwareFileNotLoaded();
        const QString section = QStringLiteral("FirmwareUpdate");
        if (Ini.SectionExists(section)) {
            Settings.SecurityCopyOn =
                IniBool(Ini, section, QStringLiteral("SecurityCopyEnabled"), true);
            const QString file = Read(section, QStringLiteral("FirmFile"));
            if (!file.isEmpty()) {
                Settings.FirmFileName = file;
                Settings.FirmwareLoadState |= kFirmFileGiven;
                Settings.FirmFilePath = FindPathNoCase(Context.TypeFileFolder, file);
            }
            const QString start = Read(section, QStringLiteral("StartAdresse"));
            if (!start.isEmpty()) {
                const auto address = ParseDoubleWord(start);
                if (!address)
                    return RefuseNumber(section, QStringLiteral("StartAdresse"), start);
                Settings.FirmwareStartAddress = *address;
                Settings.FirmwareLoadState |= kStartAddressGiven;
                Sink.ShowFirmwareStartAddress(*address);
            }
            const QString checkSum = Read(section, QStringLiteral("CheckSum"));
            if (!checkSum.isEmpty()) {
                const auto sum = ParseDoubleWord(checkSum);
                if (!sum)
                    return RefuseNumber(section, QStringLiteral("CheckSum"), checkSum);
                Settings.FirmwareCheckSum = *sum;
                Settings.FirmwareLoadState |= kCheckSumGiven;
            }
            constexpr std::uint8_t complete = kFirmFileGiven | kStartAddressGiven | kCheckSumGiven;
            if (Settings.FirmwareLoadState == complete)
                Sink.OfferFirmwareImage(Settings);
        }
    }
    Sink.Trace(QStringLiteral("End reading FW-Sections"));
    return true;
}

void TTypeFileReader::Pass::ReadOptions() {
    const QString enabled = QStringLiteral("Enabled");
    Settings.DeviceResetEnabled = IniBool(Ini, QStringLiteral("DeviceReset"), enabled, false);
    Settings.SetDefaultValuesEnabled =
        IniBool(Ini, QStringLiteral("SetDefaultValues"), enabled, false);
    Settings.ReadDiagMemoryEnabled = IniBool(Ini, QStringLiteral("ReadDiagMemory"), enabled, false);
    Settings.ReadZQICEnabled =
        Context.ZQICReadingEnable && IniBool(Ini, QStringLiteral("ReadZQIC"), enabled, false);
    Settings.ReadBuildNumberEnabled = IniBool(Ini, QStringLiteral("BuildNumber"), enabled, false);
}
