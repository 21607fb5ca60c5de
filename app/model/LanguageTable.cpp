#include "app/model/LanguageTable.h"

int CurrentLanguage = 0;

QString LanguageText(int) { return {}; }

void SetLanguage(const QString&) {}

QString FormatText(const QString& text, std::initializer_list<qint64>) { return text; }
