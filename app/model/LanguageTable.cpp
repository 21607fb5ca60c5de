#include "app/model/LanguageTable.h"

#include <array>
#include <utility>

int CurrentLanguage = 0;

int TextSlot() {
    if (CurrentLanguage == 5 || CurrentLanguage == 6)
        return -1;
    return CurrentLanguage >= 0 && CurrentLanguage < kTextLanguageCount ? CurrentLanguage : 0;
}

QString LanguageText(int index) {
    const int slot = TextSlot();
    if (index < 0 || index >= kLanguageTextCount || slot < 0)
        return {};
    return QString::fromUtf8(language_table_detail::StoredText(slot, index));
}

void SetLanguage(const QString& code) {
    static constexpr std::array<std::pair<const char16_t*, int>, 7> kCodes = {{
        {u"GER", 0},
        {u"ENG", 1},
        {u"ITA", 2},
        {u"FRA", 3},
        {u"ESP", 4},
        {u"SWE", 5},
        {u"SOU", 6},
    }};
    int language = 0;
    for (const auto& [name, number] : kCodes) {
        if (code == QStringView(name))
            language = number;
    }
    CurrentLanguage = language;
}

QString FormatText(const QString& text, std::initializer_list<qint64> args) {
    QString result;
    result.reserve(text.size() + 16);
    const qint64* next = args.begin();
    for (qsizetype pos = 0; pos < text.size(); ++pos) {
        const QChar current = text.at(pos);
        if (current == u'%' && pos + 1 < text.size() && next != args.end()) {
            const QChar kind = text.at(pos + 1);
            if (kind == u'd') {
                result += QString::number(*next++);
                ++pos;
                continue;
            }
            if (kind == u'u') {
                const qint64 value = *next++;
                result += value < 0 ? QString::number(static_cast<quint32>(value))
                                    : QString::number(value);
                ++pos;
                continue;
            }
        }
        result += current;
    }
    return result;
}
