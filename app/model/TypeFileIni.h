// A read-only view of a device type file with the lookup rules of IniFile (names compared without
// case, the first section and key of a name win, values trimmed with one pair of enclosing quotes
// dropped), indexed so that a file with thousands of parameter sections is read in linear time.
// IniFile searches line by line, which is right for the small files it writes but quadratic here.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <vector>

class TypeFileIni {
public:
    // Reads the file (Windows-1252, CRLF or LF). False when it does not exist or cannot be read.
    bool Load(const QString& path);
    // Takes the file's bytes as read from disk.
    void Parse(const QByteArray& bytes);

    bool SectionExists(const QString& section) const;
    // Section names in file order, each name once as first written.
    const QStringList& ReadSections() const { return SectionNames; }
    // Every "key=value" entry of the section in file order, duplicates included.
    QList<QPair<QString, QString>> ReadSectionValues(const QString& section) const;
    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    // As ReadString, but tells a missing key apart.
    bool Find(const QString& section, const QString& key, QString* value) const;

private:
    struct Section {
        QList<QPair<QString, QString>> Entries;
        // Lower-case key -> first entry of that key; built at the first lookup of a long section.
        mutable QHash<QString, int> KeyIndex;
        mutable bool Indexed = false;
    };
    const Section* FindSection(const QString& section) const;

    std::vector<Section> Sections;    // one per distinct name (the first of that name)
    QHash<QString, int> SectionIndex; // lower-case name -> index in Sections
    QStringList SectionNames;
};
