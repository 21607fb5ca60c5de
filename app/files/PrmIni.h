// An ini text held in memory with the semantics of the platform's IniFile (names compared without
// case, first match wins, values as written, sections in file order, Windows-1252 on disk, CRLF
// written, LF read), but with its sections indexed: a parameter file has one section per
// parameter, and a lookup that walked every line would make a 2,000-parameter file quadratic.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TPrmIni {
public:
    TPrmIni() = default;

    // Replaces the contents with the parsed bytes.
    void Parse(const QByteArray& bytes);
    // The text as written to disk: every line with CRLF, in Windows-1252.
    QByteArray ToBytes() const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // Section names in file order (each once).
    QStringList Sections() const;
    // The value of the first matching key of the first matching section.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;

    // Replaces the value of an existing key, or appends the key to the section (a missing section
    // is appended to the file).
    void WriteString(const QString& section, const QString& key, const QString& value);
    // Every section of that name.
    void EraseSection(const QString& section);

private:
    struct Entry {
        QString Key;   // trimmed; empty for a line that is no entry
        QString Value; // trimmed, one pair of enclosing quotes removed
        QString Text;  // the line as read or written
    };
    struct Section {
        QString Name; // empty for the lines before the first header
        QString HeaderText;
        bool HasHeader = false;
        bool Erased = false;
        QList<Entry> Lines;
    };

    static QString Folded(const QString& name) { return name.toLower(); }
    int FindSection(const QString& section) const;
    const Entry* FindEntry(const QString& section, const QString& key) const;
    void AddSection(Section section);

    QList<Section> Parts;
    // First section of each folded name.
    QHash<QString, int> Index;
};
