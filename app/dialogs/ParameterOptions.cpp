#include "app/dialogs/ParameterOptions.h"

#include "app/model/LanguageTable.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/model/ValueCheck.h"

namespace {

constexpr int kMsgType = 54;
constexpr int kMsgMin = 55;
constexpr int kMsgMax = 56;
constexpr int kMsgSelected = 59;
constexpr int kMsgActualValue = 60;
constexpr int kMsgNotValid = 129;

// Select counts: above this the parameter has no list (a computed one holds its operation code).
constexpr std::int32_t kLastSelectCount = 999;

const QString kReadOnly = QStringLiteral("ro");
const QString kCyclicRead = QStringLiteral("cr");

TOptionsGraphics* Graphics = nullptr;

// The PC value as the number the dialog compares and shows.
struct PcNumber {
    bool IsFloat = false;
    bool IsUnsigned = false;
    double Real = 0;
    std::int64_t Signed = 0;
    std::uint64_t Unsigned = 0;
};

PcNumber NumberOf(const TPrmItem& item) {
    PcNumber number;
    const TValueArea& area = item.PcValue;
    switch (item.PrmDataType) {
    case PrmType::Float:
        number.IsFloat = true;
        number.Real = ReadValueFloat(area);
        break;
    case PrmType::Huge:
        number.IsUnsigned = true;
        number.Unsigned = ReadValue64(area);
        break;
    case PrmType::Byte:
    case PrmType::Word:
    case PrmType::DWord:
        number.IsUnsigned = true;
        number.Unsigned = static_cast<std::uint64_t>(ReadIntegerValue(area, item.PrmDataType));
        break;
    default:
        number.Signed = ReadIntegerValue(area, item.PrmDataType);
        break;
    }
    return number;
}

QString NumberText(const PcNumber& number) {
    if (number.IsFloat)
        return FloatText(number.Real);
    return number.IsUnsigned ? QString::number(number.Unsigned) : QString::number(number.Signed);
}

// A select value equals the PC value when it names the same number ("," or "." before a
// fraction); integers are compared as integers, so that large values stay exact.
bool SelectValueEquals(const QString& entry, const PcNumber& number) {
    const QString text = entry.trimmed();
    bool whole = false;
    const qlonglong integer = text.toLongLong(&whole);
    if (whole && !number.IsFloat)
        return number.IsUnsigned
                   ? integer >= 0 && static_cast<std::uint64_t>(integer) == number.Unsigned
                   : integer == number.Signed;
    bool ok = false;
    const double real = QString(text).replace(u',', u'.').toDouble(&ok);
    if (!ok)
        return false;
    if (number.IsFloat)
        return real == number.Real;
    return number.IsUnsigned ? real == static_cast<double>(number.Unsigned)
                             : real == static_cast<double>(number.Signed);
}

bool HasCycleTime(const TPrmItem& item) {
    return item.CycleTime > 0;
}

} // namespace

TPrmItem* FindOptionsItem(const TPrmList* list, const QString& name) {
    if (!list)
        return nullptr;
    for (TPrmItem* item : *list)
        if (item->Name == name)
            return item;
    return nullptr;
}

TPrmItem* FindOptionsItem(const TPrmList* list, int line, const QString& name) {
    if (!list)
        return nullptr;
    int place = 0;
    for (TPrmItem* item : *list) {
        if (place++ == line) {
            if (item->Name == name)
                return item;
            break;
        }
    }
    return FindOptionsItem(list, name);
}

QString ParameterNumberText(std::uint16_t prmNo) {
    return QStringLiteral("Parameter - Nr : ") +
           QStringLiteral("%1").arg(prmNo, 4, 16, QChar(u'0')).toUpper();
}

QString TypeLabelText(const TPrmItem& item) {
    static const char* const kTypeNames[] = {" (BYTE)",  " (WORD)",  " (DWORD)", " (CHAR)",
                                             " (SHORT)", " (LONG)",  " (LARGE)", " (HUGE)",
                                             " (FLOAT)", " (STRING)"};
    const int code = item.PrmDataType;
    QString text = LanguageText(kMsgType) + QString::number(code);
    if (code >= PrmType::Byte && code <= PrmType::String)
        text += QLatin1String(kTypeNames[code - PrmType::Byte]);
    else
        text += QStringLiteral(" (unkown)");
    if (item.SelectCount == 0)
        text += u',' + QString(QLatin1Char(item.DisplayFormat));
    return text;
}

QString MinLabelText(const TPrmItem& item) {
    if (item.PrmDataType == PrmType::DWord)
        return LanguageText(kMsgMin) + QString::number(static_cast<std::uint32_t>(item.Min));
    return LanguageText(kMsgMin) + QString::number(item.Min);
}

QString MaxLabelText(const TPrmItem& item) {
    if (item.PrmDataType == PrmType::DWord)
        return LanguageText(kMsgMax) + QString::number(static_cast<std::uint32_t>(item.Max));
    return LanguageText(kMsgMax) + QString::number(item.Max);
}

QString ActualValueText(const TPrmItem& item) {
    if (item.SelectCount > kLastSelectCount)
        return QStringLiteral("Math");
    if (item.PrmDataType == PrmType::String)
        return LanguageText(kMsgActualValue) + ReadValueText(item.PcValue);
    const PcNumber number = NumberOf(item);
    if (item.SelectCount == 0 || item.SelectCount == 1)
        return LanguageText(kMsgActualValue) + NumberText(number);
    const qsizetype entries = std::min(item.SelectTexts.size(), item.SelectValues.size());
    for (qsizetype i = 0; i < entries; ++i)
        if (SelectValueEquals(item.SelectValues[i], number))
            return LanguageText(kMsgSelected) + item.SelectTexts[i];
    return LanguageText(kMsgNotValid);
}

TOptionBoxes OptionBoxesFor(const TPrmItem& item) {
    TOptionBoxes boxes;
    boxes.VisibleChecked = item.Visible != 0;
    const bool cyclic = item.CycleTime >= 1;
    boxes.GraficEnabled = cyclic;
    boxes.CyclicChecked = cyclic;
    boxes.CyclicEnabled = !cyclic;
    const bool readOnly = item.AccessType == kReadOnly;
    boxes.ReadOnlyChecked = readOnly;
    boxes.ReadOnlyEnabled = !readOnly;
    boxes.GraficChecked = item.CycleTime == kGraphCycleTime;
    return boxes;
}

bool MarkForGraphic(TPrmItem& item, bool marked) {
    if (!HasCycleTime(item))
        return false;
    item.CycleTime = marked ? kGraphCycleTime : kOptionsCycleTime;
    return true;
}

bool MakeReadOnly(TPrmItem& item) {
    if (!HasCycleTime(item))
        return false;
    item.CycleTime = 0;
    item.Cyclic = 0;
    item.AccessType = kReadOnly;
    return true;
}

bool MakeCyclic(TPrmItem& item) {
    if (item.CycleTime != 0)
        return false;
    item.CycleTime = kOptionsCycleTime;
    item.Cyclic = 1;
    item.AccessType = kCyclicRead;
    return true;
}

void MakeAllReadOnly(TPrmList& list) {
    for (TPrmItem* item : list) {
        if (!item->AccessType.contains(u'c'))
            continue;
        item->AccessType = kReadOnly;
        item->CycleTime = 0;
        item->Cyclic = 0;
    }
}

void MakeAllVisible(TPrmList& list) {
    for (TPrmItem* item : list)
        item->Visible = 1;
}

void UnmarkGraphicParameters(TPrmList& list) {
    for (TPrmItem* item : list)
        if (item->CycleTime == kGraphCycleTime)
            item->CycleTime = kClearedGraphCycleTime;
}

bool AnyGraphicParameter(const TPrmList& list) {
    for (const TPrmItem* item : list)
        if (item->CycleTime == kGraphCycleTime)
            return true;
    return false;
}

TAppliedOptions ApplyOptionsToItems(TPrmList& list, const TPrmComboList* rows) {
    TAppliedOptions applied;
    for (TPrmItem* item : list) {
        if (HasCycleTime(*item))
            applied.AnyCyclic = true;
        TPrmCombo* row = rows ? rows->FindByPrmNo(item->PrmNo) : nullptr;
        if (!row || !row->Item)
            continue;
        row->Item->AccessType = item->AccessType;
        row->Item->CycleTime = item->CycleTime;
        const bool cyclic = item->CycleTime >= 1;
        item->Cyclic = cyclic ? 1 : 0;
        applied.Rows.append({row, cyclic, item->AccessType == kReadOnly});
    }
    return applied;
}

TOptionsGraphics* InstalledOptionsGraphics() {
    return Graphics;
}

void SetOptionsGraphics(TOptionsGraphics* graphics) {
    Graphics = graphics;
}
