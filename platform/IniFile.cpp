#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/NumberText.h"

#include <QFile>

namespace {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(const QString& path) : Path(path) {
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        Readable = false;
        return;
    }
    const QByteArray bytes = file.readAll();
    const QString text = DecodeCp1252(bytes);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        Lines.append(ParseLine(line));
        start = end + 1;
    }
}

IniFile::Line IniFile::ParseLine(const QString& text) {
    Line line;
    line.Text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        line.LineKind = Line::Header;
        line.Section = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
        return line;
    }
    if (trimmed.isEmpty() || trimmed.startsWith(u';'))
        return line;
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals <= 0)
        return line;
    line.LineKind = Line::Entry;
    line.Key = trimmed.left(equals).trimmed();
    QString value = trimmed.mid(equals + 1).trimmed();
    // The profile functions drop one pair of enclosing quotes.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    line.Value = value;
    return line;
}

int IniFile::FindSection(const QString& section) const {
    for (int i = 0; i < Lines.size(); ++i)
        if (Lines[i].LineKind == Line::Header && SameName(Lines[i].Section, section))
            return i;
    return -1;
}

int IniFile::SectionEnd(int header) const {
    int i = header + 1;
    while (i < Lines.size() && Lines[i].LineKind != Line::Header)
        ++i;
    return i;
}

int IniFile::FindKey(int header, const QString& key) const {
    if (header < 0)
        return -1;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (Lines[i].LineKind == Line::Entry && SameName(Lines[i].Key, key))
            return i;
    return -1;
}

bool IniFile::SectionExists(const QString& section) const {
    return FindSection(section) >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    return FindKey(FindSection(section), key) >= 0;
}

QStringList IniFile::ReadSections() const {
    QStringList names;
    for (const Line& line : Lines) {
        if (line.LineKind != Line::Header)
            continue;
        bool known = false;
        for (const QString& name : names)
            known = known || SameName(name, line.Section);
        if (!known)
            names.append(line.Section);
    }
    return names;
}

QStringList IniFile::ReadSection(const QString& section) const {
    QStringList keys;
    for (const auto& entry : ReadSectionValues(section))
        keys.append(entry.first);
    return keys;
}

QList<QPair<QString, QString>> IniFile::ReadSectionValues(const QString& section) const {
    QList<QPair<QString, QString>> entries;
    const int header = FindSection(section);
    if (header < 0)
        return entries;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (Lines[i].LineKind == Line::Entry)
            entries.append({Lines[i].Key, Lines[i].Value});
    return entries;
}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& fallback) const {
    const int index = FindKey(FindSection(section), key);
    return index < 0 ? fallback : Lines[index].Value;
}

std::optional<int64_t> IniFile::ReadNumber(const QString& section, const QString& key,
                                           bool* isNumber) const {
    const int index = FindKey(FindSection(section), key);
    if (isNumber)
        *isNumber = false;
    if (index < 0)
        return std::nullopt;
    const auto parsed = ParseInt64(Lines[index].Value);
    if (!parsed.ok())
        return std::nullopt;
    if (isNumber)
        *isNumber = true;
    return parsed.Value;
}

int32_t IniFile::ReadInteger(const QString& section, const QString& key, int32_t fallback) const {
    const int index = FindKey(FindSection(section), key);
    if (index < 0)
        return fallback;
    return StrToIntDef(Lines[index].Value, fallback);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double fallback) const {
    const int index = FindKey(FindSection(section), key);
    if (index < 0)
        return fallback;
    const auto parsed = ParseReal(Lines[index].Value);
    return parsed.ok() ? parsed.Value : fallback;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    Line entry;
    entry.LineKind = Line::Entry;
    entry.Key = key;
    entry.Value = value;
    entry.Text = key + u'=' + value;
    int header = FindSection(section);
    if (header < 0) {
        Line head;
        head.LineKind = Line::Header;
        head.Section = section;
        head.Text = u'[' + section + u']';
        Lines.append(head);
        Lines.append(entry);
        Dirty = true;
        return;
    }
    const int existing = FindKey(header, key);
    if (existing >= 0) {
        if (Lines[existing].Value == value)
            return;
        entry.Key = Lines[existing].Key;
        entry.Text = entry.Key + u'=' + value;
        Lines[existing] = entry;
        Dirty = true;
        return;
    }
    // After the last entry of the section, before trailing blank lines and comments.
    int insertAt = header + 1;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (Lines[i].LineKind == Line::Entry)
            insertAt = i + 1;
    Lines.insert(insertAt, entry);
    Dirty = true;
}

void IniFile::WriteInteger(const QString& section, const QString& key, int64_t value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::EraseSection(const QString& section) {
    // Every section of that name goes, as the profile functions erase them all.
    for (int header = FindSection(section); header >= 0; header = FindSection(section)) {
        Lines.remove(header, SectionEnd(header) - header);
        Dirty = true;
    }
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    const int index = FindKey(FindSection(section), key);
    if (index < 0)
        return;
    Lines.removeAt(index);
    Dirty = true;
}

bool IniFile::UpdateFile(QString* error) {
    if (!Dirty)
        return true;
    QString text;
    for (const Line& line : Lines) {
        text += line.Text;
        text += QStringLiteral("\r\n");
    }
    if (!WriteFileAtomically(Path, EncodeCp1252(text), error))
        return false;
    Dirty = false;
    return true;
}
