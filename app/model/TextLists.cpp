#include "app/model/TextLists.h"

#include "app/model/LanguageTable.h"

namespace {

constexpr int kUnknownText = 122;
constexpr int kMessageNoText = 200;

template <class List> const QString* FindText(const List& list, std::int32_t number) {
    for (const auto* item : list) {
        if (item->Number == number)
            return &item->Text;
    }
    return nullptr;
}

} // namespace

QString TErrorTextList::GetText(std::int32_t number) const {
    if (const QString* text = FindText(*this, number))
        return *text;
    return LanguageText(kUnknownText);
}

QString TInfoTextList::GetText(std::int32_t number) const {
    if (const QString* text = FindText(*this, number))
        return *text;
    return LanguageText(kMessageNoText) + QStringLiteral("  ") + QString::number(number) +
           LanguageText(kUnknownText);
}
