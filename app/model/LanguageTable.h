// The program's message table: every text shown to the user by number, in eight language slots.
#pragma once

#include <QString>
#include <QVariant>
#include <initializer_list>

// Number of message indexes in every language slot.
inline constexpr int kLanguageTextCount = 240;

// Messages 0..231 carry texts; 232..239 are empty in every language.
inline constexpr int kMessageCount = 232;

// Slots 0..4 (German, English, Italian, French, Spanish) hold texts; slots 5..7 are empty.
inline constexpr int kTextLanguageCount = 5;

// Language slot in use: 0 German (until SetLanguage is first called), 1 English, 2 Italian, 3
// French, 4 Spanish, 5 and 6 without texts.
extern int CurrentLanguage;

// The slot whose texts the current language reads: the language's own, German for a number outside
// 0..6; -1 for the languages without texts.
int TextSlot();

// The text of message `index` in the current language; an index outside 0..239 gives an empty text.
// A language number outside 0..6 reads the German texts.
QString LanguageText(int index);

// Selects the language from its three-letter code ("GER", "ENG", "ITA", "FRA", "ESP", "SWE",
// "SOU"), compared exactly; any other code selects German.
void SetLanguage(const QString& code);

// Fills the "%d" and "%u" placeholders of a message text with the caller's numbers, in order.
// Surplus arguments are ignored, missing ones leave their placeholder as it stands; the text is
// never handed to printf. "%u" shows a negative number as the unsigned 32-bit value of the same
// bits, as the device's unsigned parameters arrive as signed 32-bit numbers.
QString FormatText(const QString& text, std::initializer_list<qint64> args);

namespace language_table_detail {
// The stored UTF-8 text of message `index` in text slot `slot` (0..4); empty outside the table.
const char8_t* StoredText(int slot, int index);
} // namespace language_table_detail
