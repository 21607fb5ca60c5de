// Ini files by the Windows profile-file rules, which the program's ini files follow: section and
// key names compared without case, the first match wins, values as written (an inline ";" is part
// of the value), sections and keys kept in file order. The file is read once; changes stay in
// memory until `UpdateFile`, which replaces the file atomically. Windows-1252 on disk, CRLF
// written, LF read.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class IniFile {
public:
    // Reads `path` if it exists; a missing file is an empty ini file.
    explicit IniFile(const QString& path);

    const QString& FileName() const { return Path; }
    // False when the file existed but could not be read.
    bool ReadOk() const { return Readable; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // Section names in file order (each name once, as first written).
    QStringList ReadSections() const;
    // Key names of the section in file order.
    QStringList ReadSection(const QString& section) const;
    // Every "key=value" entry of the section in file order, duplicates included.
    QList<QPair<QString, QString>> ReadSectionValues(const QString& section) const;

    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    // Decimal, "0x" or "$" hexadecimal; a missing key or a text that is not a number gives
    // `fallback`.
    int32_t ReadInteger(const QString& section, const QString& key, int32_t fallback) const;
    // The number, or nothing when the key is missing; `isNumber` tells a present key whose text is
    // not a number apart.
    std::optional<int64_t> ReadNumber(const QString& section, const QString& key,
                                      bool* isNumber = nullptr) const;
    // "0" is false, any other number is true; other texts give `fallback`.
    bool ReadBool(const QString& section, const QString& key, bool fallback) const;
    // "," or "." as decimal separator.
    double ReadFloat(const QString& section, const QString& key, double fallback) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int64_t value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    bool Modified() const { return Dirty; }
    // Writes the file if anything changed: a temporary file beside it, then a rename, so the old
    // file stays whole when writing fails. On failure returns false and, when given, sets `error`.
    bool UpdateFile(QString* error = nullptr);

private:
    struct Line {
        QString Text;    // the line as read or written, without line end
        QString Section; // for a section header: its name
        QString Key;     // for an entry: its key (trimmed)
        QString Value;   // for an entry: its value (trimmed, quotes removed)
        enum Kind { Other, Header, Entry } LineKind = Other;
    };

    int FindSection(const QString& section) const;
    // End of the section starting at header `header` (index of the next header or of the end).
    int SectionEnd(int header) const;
    int FindKey(int header, const QString& key) const;
    static Line ParseLine(const QString& text);

    QString Path;
    QList<Line> Lines;
    bool Readable = true;
    bool Dirty = false;
};
