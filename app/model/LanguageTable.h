// The program's message table: every text shown to the user by number, in eight language slots.
#pragma once

#include <QString>
#include <QVariant>
#include <initializer_list>

// Number of message indexes in every language slot.
inline constexpr int kLanguageTextCount = 240;

// Language slot in use: 0 German (until SetLanguage is first called), 1 English, 2 Italian, 3 French,
// 4 Spanish, 5 and 6 without texts.
extern int CurrentLanguage;

// The text of message `index` in the current language; an index outside 0..239 gives an empty text.
QString LanguageText(int index);

// Selects the language from its three-letter code ("GER", "ENG", "ITA", "FRA", "ESP", "SWE", "SOU"),
// compared exactly; any other code selects German.
void SetLanguage(const QString& code);

// Fills the "%d" and "%u" placeholders of a message text with the caller's numbers, in order.
// Surplus arguments are ignored, missing ones leave their placeholder as it stands; the text is never
// handed to printf.
QString FormatText(const QString& text, std::initializer_list<qint64> args);
