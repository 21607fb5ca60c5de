#include "app/program/ProgramVersion.h"

#include "platform/NumberText.h"

QString ProgVersion;
QString BuildText;
QString AvailableVersion;

QString ProgramVersionFromFileVersion(const QString& fileVersion) {
    QString text = fileVersion;
    text.remove(3, 1);
    return QStringLiteral("V") + text.left(4);
}

QString BuildNumberFromFileVersion(const QString& fileVersion) {
    if (fileVersion == QLatin1String("No Data"))
        return QString();
    const QString build = fileVersion.mid(6);
    const NumberResult<int32_t> number = ParseInt32(build);
    if (number.ok() && number.Value < 100)
        return QStringLiteral("0") + build;
    return build;
}
