// The program's own version texts.
#pragma once

#include <QString>

// The program's file version, four dot-separated fields.
inline constexpr const char* kProgramFileVersion = "5.1.7.46";

// "V" + major + "." + minor and release written together: "5.1.7.46" gives "V5.17".
QString ProgramVersionFromFileVersion(const QString& fileVersion);
// The fourth field, with a leading "0" below 100: "5.1.7.46" gives "046". "No Data" gives "".
QString BuildNumberFromFileVersion(const QString& fileVersion);

// Shown in the caption, the about box and the log; set at start-up.
extern QString ProgVersion;
extern QString BuildText;
// The version the maker publishes; empty unless `CheckProgVersion` found one.
extern QString AvailableVersion;
