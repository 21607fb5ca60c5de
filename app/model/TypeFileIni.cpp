#include "app/model/TypeFileIni.h"

#include "platform/CodePage.h"

#include <QFile>

namespace {

// Below this many entries a section is searched entry by entry.
constexpr int kIndexedSectionSize = 12;

QString Folded(const QString& name) {
    return name.toLower();
}

} // namespace

bool TypeFileIni::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Parse(file.readAll());
    return true;
}

void TypeFileIni::Parse(const QByteArray& bytes) {
    Sections.clear();
    SectionIndex.clear();
    SectionNames.clear();
    const QString text = DecodeCp1252(bytes);
    Section* current = nullptr;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QString line = QStringView(text).mid(start, end - start).trimmed().toString();
        start = end + 1;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            const QString folded = Folded(name);
            if (SectionIndex.contains(folded)) {
                // A repeated section is hidden behind the first of its name.
                current = nullptr;
                continue;
            }
            SectionIndex.insert(folded, static_cast<int>(Sections.size()));
            SectionNames.append(name);
            Sections.emplace_back();
            current = &Sections.back();
            continue;
        }
        if (!current || line.isEmpty() || line.startsWith(u';'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        current->Entries.append({line.left(equals).trimmed(), value});
    }
}

const TypeFileIni::Section* TypeFileIni::FindSection(const QString& section) const {
    const auto found = SectionIndex.constFind(Folded(section));
    return found == SectionIndex.constEnd() ? nullptr : &Sections[static_cast<size_t>(*found)];
}

bool TypeFileIni::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

QList<QPair<QString, QString>> TypeFileIni::ReadSectionValues(const QString& section) const {
    const Section* found = FindSection(section);
    return found ? found->Entries : QList<QPair<QString, QString>>();
}

bool TypeFileIni::Find(const QString& section, const QString& key, QString* value) const {
    const Section* found = FindSection(section);
    if (!found)
        return false;
    const auto& entries = found->Entries;
    if (entries.size() < kIndexedSectionSize) {
        for (const auto& entry : entries) {
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
                *value = entry.second;
                return true;
            }
        }
        return false;
    }
    if (!found->Indexed) {
        found->KeyIndex.reserve(entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            const QString folded = Folded(entries[i].first);
            if (!found->KeyIndex.contains(folded))
                found->KeyIndex.insert(folded, i);
        }
        found->Indexed = true;
    }
    const auto index = found->KeyIndex.constFind(Folded(key));
    if (index == found->KeyIndex.constEnd())
        return false;
    *value = entries[*index].second;
    return true;
}

QString TypeFileIni::ReadString(const QString& section, const QString& key,
                                const QString& fallback) const {
    QString value;
    return Find(section, key, &value) ? value : fallback;
}
