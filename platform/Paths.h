// Paths written the Windows way ("Devices\", "DLLs\"), joined with "/" here, and file names that
// come from files (type files, bitmaps, manuals) looked up without regard to case.
#pragma once

#include <QString>

// Joins `base` and a relative path that may use "\" separators; the result uses "/" only.
QString JoinPath(const QString& base, const QString& relative);

// `relative` below `base`, each component matched without case against what exists. Components that
// do not exist keep the spelling given, so the result also names a file still to be created.
QString FindPathNoCase(const QString& base, const QString& relative);

// Windows-style path text turned into a local one: "\" becomes "/".
QString ToLocalSeparators(const QString& path);

// A default file name made from outside texts (device names, titles, serial numbers): every
// double quote, question mark, slash, colon, asterisk, less-than, greater-than and vertical bar
// replaced by "_" (the backslash stays).
QString MakeValidFileName(const QString& name);
