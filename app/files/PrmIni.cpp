#include "app/files/PrmIni.h"

#include "platform/CodePage.h"

namespace {

// The blanks QString::trimmed removes, in their Windows-1252 bytes.
bool IsBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == ' ' || (byte >= '\t' && byte <= '\r') || byte == 0xA0;
}

bool IsAscii(QByteArrayView bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool SameKey(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Appends the Windows-1252 form of `text`.
void AppendEncoded(QByteArray& out, const QString& text) {
    for (const QChar ch : text)
        if (ch.unicode() >= 0x80) {
            out.append(EncodeCp1252(text));
            return;
        }
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* bytes = out.data() + at;
    for (const QChar ch : text)
        *bytes++ = static_cast<char>(ch.unicode());
}

void DecodeInto(QByteArrayView bytes, QString& text) {
    if (!IsAscii(bytes)) {
        text = DecodeCp1252(bytes);
        return;
    }
    text.resize(bytes.size());
    QChar* out = text.data();
    for (const char c : bytes)
        *out++ = QLatin1Char(c);
}

} // namespace

QByteArray TPrmIni::Folded(QByteArrayView name) {
    QByteArray folded(name.data(), name.size());
    for (char& c : folded)
        c = Lower(c);
    return folded;
}

QByteArray TPrmIni::Encoded(const QString& text) {
    for (const QChar ch : text)
        if (ch.unicode() >= 0x80)
            return EncodeCp1252(text);
    return text.toLatin1();
}

void TPrmIni::Parse(const QByteArray& bytes) {
    Store = bytes;
    Parts.clear();
    Index.clear();
    LastIndex = -1;
    LastName.clear();
    Part current;
    const char* data = Store.constData();
    qsizetype start = 0;
    while (start < Store.size()) {
        qsizetype end = Store.indexOf('\n', start);
        if (end < 0)
            end = Store.size();
        Line line;
        line.Start = start;
        line.Length = static_cast<int>(end - start);
        if (line.Length > 0 && data[end - 1] == '\r')
            --line.Length;
        start = end + 1;
        int first = 0;
        int last = line.Length;
        const char* text = data + line.Start;
        while (first < last && IsBlank(text[first]))
            ++first;
        while (last > first && IsBlank(text[last - 1]))
            --last;
        if (first < last && text[first] == '[') {
            AddPart(std::move(current));
            current = Part();
            current.Header = line;
            current.HasHeader = true;
            int nameStart = first + 1;
            int nameEnd = last;
            for (int i = nameStart; i < last; ++i)
                if (text[i] == ']') {
                    nameEnd = i;
                    break;
                }
            while (nameStart < nameEnd && IsBlank(text[nameStart]))
                ++nameStart;
            while (nameEnd > nameStart && IsBlank(text[nameEnd - 1]))
                --nameEnd;
            current.NameStart = nameStart;
            current.NameLength = nameEnd - nameStart;
            continue;
        }
        int equals = -1;
        if (first < last && text[first] != ';')
            for (int i = first; i < last; ++i)
                if (text[i] == '=') {
                    equals = i;
                    break;
                }
        if (equals > first) {
            int keyEnd = equals;
            while (keyEnd > first && IsBlank(text[keyEnd - 1]))
                --keyEnd;
            int valueStart = equals + 1;
            while (valueStart < last && IsBlank(text[valueStart]))
                ++valueStart;
            int valueEnd = last;
            // The profile functions drop one pair of enclosing quotes.
            if (valueEnd - valueStart >= 2 &&
                (text[valueStart] == '"' || text[valueStart] == '\'') &&
                text[valueEnd - 1] == text[valueStart]) {
                ++valueStart;
                --valueEnd;
            }
            line.KeyStart = first;
            line.KeyLength = keyEnd - first;
            line.ValueStart = valueStart;
            line.ValueLength = valueEnd - valueStart;
        }
        current.Lines.append(line);
    }
    AddPart(std::move(current));
}

void TPrmIni::AddPart(Part part) {
    if (!part.HasHeader && part.Lines.isEmpty())
        return;
    if (part.HasHeader) {
        const QByteArray folded = Folded(
            QByteArrayView(Store).sliced(part.Header.Start + part.NameStart, part.NameLength));
        Index[folded].append(static_cast<int>(Parts.size()));
    }
    Parts.append(std::move(part));
}

QByteArray TPrmIni::ToBytes() const {
    QByteArray out;
    out.reserve(Store.size() + 2 * Store.count('\n') + 1024);
    for (const Part& part : Parts) {
        if (part.Erased)
            continue;
        if (part.HasHeader) {
            out.append(Bytes(part.Header));
            out.append("\r\n", 2);
        }
        for (const Line& line : part.Lines) {
            out.append(Bytes(line));
            out.append("\r\n", 2);
        }
    }
    return out;
}

int TPrmIni::Section(const QString& section) const {
    if (LastIndex >= 0 && section == LastName)
        return LastIndex;
    const auto found = Index.constFind(Folded(Encoded(section)));
    const int index = found == Index.constEnd() ? -1 : found->first();
    if (index >= 0) {
        LastName = section;
        LastIndex = index;
    }
    return index;
}

QStringList TPrmIni::Sections() const {
    QStringList names;
    for (qsizetype i = 0; i < Parts.size(); ++i) {
        const Part& part = Parts[i];
        if (!part.HasHeader || part.Erased)
            continue;
        const QByteArrayView name =
            QByteArrayView(Store).sliced(part.Header.Start + part.NameStart, part.NameLength);
        if (Index.value(Folded(name)).value(0, -1) == i) {
            QString text;
            DecodeInto(name, text);
            names.append(text);
        }
    }
    return names;
}

const TPrmIni::Line* TPrmIni::Find(int section, QByteArrayView key) const {
    if (section < 0 || section >= Parts.size())
        return nullptr;
    for (const Line& line : Parts[section].Lines)
        if (line.KeyLength > 0 && SameKey(Key(line), key))
            return &line;
    return nullptr;
}

std::optional<QString> TPrmIni::Value(int section, QLatin1String key) const {
    QString text;
    if (!ValueInto(section, key, text))
        return std::nullopt;
    return text;
}

bool TPrmIni::ValueExists(int section, QLatin1String key) const {
    return Find(section, QByteArrayView(key.data(), key.size())) != nullptr;
}

bool TPrmIni::ValueInto(int section, QLatin1String key, QString& text) const {
    const Line* line = Find(section, QByteArrayView(key.data(), key.size()));
    if (!line)
        return false;
    DecodeInto(ValueBytes(*line), text);
    return true;
}

void TPrmIni::WriteString(const QString& section, QLatin1String key, const QString& value) {
    WriteBytes(section, QByteArrayView(key.data(), key.size()), value);
}

void TPrmIni::WriteString(const QString& section, const QString& key, const QString& value) {
    WriteBytes(section, Encoded(key), value);
}

void TPrmIni::WriteBytes(const QString& section, QByteArrayView key, const QString& value) {
    int at = Section(section);
    if (at < 0) {
        Part part;
        part.Header.Start = Store.size();
        Store.append('[');
        AppendEncoded(Store, section);
        Store.append(']');
        part.Header.Length = static_cast<int>(Store.size() - part.Header.Start);
        part.HasHeader = true;
        part.NameStart = 1;
        part.NameLength = part.Header.Length - 2;
        at = static_cast<int>(Parts.size());
        AddPart(std::move(part));
        LastName = section;
        LastIndex = at;
    }
    QList<Line>& lines = Parts[at].Lines;
    qsizetype insertAt = 0;
    qsizetype replace = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].KeyLength == 0)
            continue;
        if (SameKey(Key(lines[i]), key)) {
            replace = i;
            break;
        }
        insertAt = i + 1;
    }
    // A replaced key keeps its spelling.
    const QByteArray keyBytes = replace >= 0 ? Key(lines[replace]).toByteArray() : QByteArray();
    Line line;
    line.Start = Store.size();
    Store.append(replace >= 0 ? QByteArrayView(keyBytes) : key);
    Store.append('=');
    line.KeyLength = static_cast<int>(Store.size() - line.Start - 1);
    line.ValueStart = line.KeyLength + 1;
    AppendEncoded(Store, value);
    line.Length = static_cast<int>(Store.size() - line.Start);
    line.ValueLength = line.Length - line.ValueStart;
    if (replace >= 0) {
        if (ValueBytes(lines[replace]) == ValueBytes(line)) {
            Store.truncate(line.Start);
            return;
        }
        lines[replace] = line;
    } else {
        // After the last entry of the section, before trailing blank lines and comments.
        lines.insert(insertAt, line);
    }
}

void TPrmIni::EraseSection(const QString& section) {
    const auto found = Index.constFind(Folded(Encoded(section)));
    if (found == Index.constEnd())
        return;
    for (const int part : *found)
        Parts[part].Erased = true;
    Index.erase(found);
    LastIndex = -1;
    LastName.clear();
}
