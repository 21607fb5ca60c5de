#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

QString ToLocalSeparators(const QString& path) {
    QString local = path;
    local.replace(u'\\', u'/');
    return local;
}

QString MakeValidFileName(const QString& name) {
    QString valid = name;
    for (const QChar bad : {u'"', u'?', u'/', u':', u'*', u'<', u'>', u'|'})
        valid.replace(bad, u'_');
    return valid;
}

QString JoinPath(const QString& base, const QString& relative) {
    const QString tail = ToLocalSeparators(relative);
    if (base.isEmpty())
        return tail;
    if (tail.isEmpty())
        return base;
    QString head = ToLocalSeparators(base);
    while (head.size() > 1 && head.endsWith(u'/'))
        head.chop(1);
    return head + u'/' + (tail.startsWith(u'/') ? tail.mid(1) : tail);
}

QString FindPathNoCase(const QString& base, const QString& relative) {
    QString current = base.isEmpty() ? QStringLiteral(".") : ToLocalSeparators(base);
    const QStringList parts = ToLocalSeparators(relative).split(u'/', Qt::SkipEmptyParts);
    bool searching = true;
    for (const QString& part : parts) {
        QString chosen = part;
        if (searching) {
            const QString exact = JoinPath(current, part);
            if (!QFileInfo::exists(exact)) {
                searching = false;
                const QStringList entries = QDir(current).entryList(
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                for (const QString& entry : entries) {
                    if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                        chosen = entry;
                        searching = true;
                        break;
                    }
                }
            }
        }
        current = JoinPath(current, chosen);
    }
    return current;
}
