#include "app/files/PrmIni.h"

#include "platform/CodePage.h"

namespace {

bool IsAscii(QByteArrayView bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

QString Decode(QByteArrayView bytes) {
    return IsAscii(bytes) ? QString::fromLatin1(bytes) : DecodeCp1252(bytes);
}

bool IsAscii(const QString& text) {
    for (const QChar ch : text)
        if (ch.unicode() >= 0x80)
            return false;
    return true;
}

void AppendEncoded(QByteArray& out, const QString& text) {
    if (IsAscii(text))
        out.append(text.toLatin1());
    else
        out.append(EncodeCp1252(text));
}

} // namespace

void TPrmIni::Parse(const QByteArray& bytes) {
    Parts.clear();
    Index.clear();
    Section current;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        const QString text = Decode(QByteArrayView(bytes).sliced(start, stop - start));
        start = end + 1;
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith(u'[')) {
            AddSection(std::move(current));
            current = Section();
            const qsizetype close = trimmed.indexOf(u']');
            current.Name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
            current.HeaderText = text;
            current.HasHeader = true;
            continue;
        }
        Entry entry;
        entry.Text = text;
        const qsizetype equals = trimmed.indexOf(u'=');
        if (!trimmed.startsWith(u';') && equals > 0) {
            entry.Key = trimmed.left(equals).trimmed();
            QString value = trimmed.mid(equals + 1).trimmed();
            // The profile functions drop one pair of enclosing quotes.
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            entry.Value = value;
        }
        current.Lines.append(std::move(entry));
    }
    AddSection(std::move(current));
}

void TPrmIni::AddSection(Section section) {
    if (!section.HasHeader && section.Lines.isEmpty())
        return;
    if (section.HasHeader) {
        const QString folded = Folded(section.Name);
        if (!Index.contains(folded))
            Index.insert(folded, static_cast<int>(Parts.size()));
    }
    Parts.append(std::move(section));
}

QByteArray TPrmIni::ToBytes() const {
    QByteArray out;
    for (const Section& section : Parts) {
        if (section.Erased)
            continue;
        if (section.HasHeader) {
            AppendEncoded(out, section.HeaderText);
            out.append("\r\n");
        }
        for (const Entry& line : section.Lines) {
            AppendEncoded(out, line.Text);
            out.append("\r\n");
        }
    }
    return out;
}

int TPrmIni::FindSection(const QString& section) const {
    return Index.value(Folded(section), -1);
}

const TPrmIni::Entry* TPrmIni::FindEntry(const QString& section, const QString& key) const {
    const int at = FindSection(section);
    if (at < 0)
        return nullptr;
    for (const Entry& entry : Parts[at].Lines)
        if (!entry.Key.isEmpty() && entry.Key.compare(key, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

bool TPrmIni::SectionExists(const QString& section) const {
    return FindSection(section) >= 0;
}

bool TPrmIni::ValueExists(const QString& section, const QString& key) const {
    return FindEntry(section, key) != nullptr;
}

QStringList TPrmIni::Sections() const {
    QStringList names;
    for (const Section& section : Parts)
        if (section.HasHeader && !section.Erased &&
            FindSection(section.Name) == &section - &Parts[0])
            names.append(section.Name);
    return names;
}

std::optional<QString> TPrmIni::Value(const QString& section, const QString& key) const {
    const Entry* entry = FindEntry(section, key);
    if (!entry)
        return std::nullopt;
    return entry->Value;
}

QString TPrmIni::ReadString(const QString& section, const QString& key,
                            const QString& fallback) const {
    const Entry* entry = FindEntry(section, key);
    return entry ? entry->Value : fallback;
}

void TPrmIni::WriteString(const QString& section, const QString& key, const QString& value) {
    Entry entry;
    entry.Key = key;
    entry.Value = value;
    entry.Text = key + u'=' + value;
    const int at = FindSection(section);
    if (at < 0) {
        Section added;
        added.Name = section;
        added.HeaderText = u'[' + section + u']';
        added.HasHeader = true;
        added.Lines.append(std::move(entry));
        AddSection(std::move(added));
        return;
    }
    QList<Entry>& lines = Parts[at].Lines;
    qsizetype insertAt = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].Key.isEmpty())
            continue;
        if (lines[i].Key.compare(key, Qt::CaseInsensitive) == 0) {
            if (lines[i].Value == value)
                return;
            entry.Key = lines[i].Key;
            entry.Text = entry.Key + u'=' + value;
            lines[i] = std::move(entry);
            return;
        }
        insertAt = i + 1;
    }
    // After the last entry of the section, before trailing blank lines and comments.
    lines.insert(insertAt, std::move(entry));
}

void TPrmIni::EraseSection(const QString& section) {
    const QString folded = Folded(section);
    if (!Index.contains(folded))
        return;
    for (Section& part : Parts)
        if (part.HasHeader && !part.Erased && Folded(part.Name) == folded)
            part.Erased = true;
    Index.remove(folded);
}
