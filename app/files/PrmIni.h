// An ini text held in memory with the semantics of the platform's IniFile (names compared without
// case, first match wins, values as written, sections in file order, Windows-1252 on disk, CRLF
// written, LF read), built for files of thousands of sections: a parameter file has one section
// per parameter. The text stays in its Windows-1252 bytes, lines are kept as places in one
// buffer, sections are found through an index, and a value becomes a QString only when asked for.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TPrmIni {
public:
    TPrmIni() = default;

    // Replaces the contents with the parsed bytes.
    void Parse(const QByteArray& bytes);
    // The text as written to disk: every line with CRLF.
    QByteArray ToBytes() const;

    // The section's number for the lookups below, -1 when there is none.
    int Section(const QString& section) const;
    bool SectionExists(const QString& section) const { return Section(section) >= 0; }
    // Section names in file order (each once).
    QStringList Sections() const;

    // The value of the first matching key of section number `section`.
    std::optional<QString> Value(int section, QLatin1String key) const;
    bool ValueExists(int section, QLatin1String key) const;
    // The value into `text` (its buffer reused); false when there is no such key.
    bool ValueInto(int section, QLatin1String key, QString& text) const;

    std::optional<QString> Value(const QString& section, QLatin1String key) const {
        return Value(Section(section), key);
    }
    bool ValueExists(const QString& section, QLatin1String key) const {
        return ValueExists(Section(section), key);
    }
    QString ReadString(const QString& section, QLatin1String key, const QString& fallback) const {
        return Value(Section(section), key).value_or(fallback);
    }

    // Replaces the value of an existing key, or appends the key to the section (a missing section
    // is appended to the file).
    void WriteString(const QString& section, QLatin1String key, const QString& value);
    void WriteString(const QString& section, const QString& key, const QString& value);
    // Every section of that name.
    void EraseSection(const QString& section);

private:
    // A line is a place in `Store`; an entry also knows its key and value there.
    struct Line {
        qsizetype Start = 0;
        int Length = 0;
        int KeyLength = 0; // 0: no entry; the key starts at KeyStart
        int KeyStart = 0;  // relative to Start
        int ValueStart = 0;
        int ValueLength = 0;
    };
    struct Part {
        Line Header;
        int NameStart = 0; // relative to the header's start
        int NameLength = 0;
        bool HasHeader = false;
        bool Erased = false;
        QList<Line> Lines;
    };

    static QByteArray Folded(QByteArrayView name);
    static QByteArray Encoded(const QString& text);
    QByteArrayView Bytes(const Line& line) const {
        return QByteArrayView(Store).sliced(line.Start, line.Length);
    }
    QByteArrayView Key(const Line& line) const {
        return QByteArrayView(Store).sliced(line.Start + line.KeyStart, line.KeyLength);
    }
    QByteArrayView ValueBytes(const Line& line) const {
        return QByteArrayView(Store).sliced(line.Start + line.ValueStart, line.ValueLength);
    }
    const Line* Find(int section, QByteArrayView key) const;
    void AddPart(Part part);
    void WriteBytes(const QString& section, QByteArrayView key, const QString& value);

    QByteArray Store;
    QList<Part> Parts;
    QHash<QByteArray, QList<int>> Index; // the parts of each folded name, the first one first
    // The section asked for last: writers and readers ask for one section many times in a row.
    mutable QString LastName;
    mutable int LastIndex = -1;
};
