// Text helpers for values of the device type file.
#pragma once

#include <QString>

// The text before its first ";", with trailing blanks and control characters removed; leading
// blanks stay. A text without ";" is only right-trimmed.
QString CutIniComment(const QString& text);
