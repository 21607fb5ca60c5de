#include "app/files/RecentFiles.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString ValueName(int index) {
    return QStringLiteral("MRU%1").arg(index + 1);
}

// Registry failures are not reported: a value that cannot be written is lost.
void Store(IniFile& ini) {
    QDir().mkpath(QFileInfo(ini.FileName()).absolutePath());
    ini.UpdateFile();
}

} // namespace

QString RegistryFileName() {
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + QStringLiteral("/Zequent/Quantrel.ini");
}

TRecentFiles::TRecentFiles(const QString& registryFile) : File(registryFile) {
    for (int i = 0; i < kRecentFileCount; ++i)
        Entries.append(QString());
}

void TRecentFiles::Read() {
    if (!Allowed)
        return;
    IniFile ini(File);
    const QString section = QLatin1String(kRecentFilesSection);
    if (ini.ReadOk() && !ini.SectionExists(section)) {
        for (int i = 0; i < kRecentFileCount; ++i)
            ini.WriteString(section, ValueName(i), QString());
        Store(ini);
    }
    for (int i = 0; i < kRecentFileCount; ++i)
        Entries[i] = ini.ReadString(section, ValueName(i), QString());
}

void TRecentFiles::Write() const {
    if (!Allowed)
        return;
    IniFile ini(File);
    if (!ini.ReadOk())
        return;
    for (int i = 0; i < kRecentFileCount; ++i)
        ini.WriteString(QLatin1String(kRecentFilesSection), ValueName(i), Entries[i]);
    Store(ini);
}

void TRecentFiles::Add(const QString& name) {
    if (!Allowed)
        return;
    Entries.insert(0, name);
    while (Entries.size() > kRecentFileCount)
        Entries.removeLast();
}

bool TRecentFiles::IsListed(const QString& name) const {
    return !Allowed || Entries.contains(name);
}

void TRecentFiles::Clear() {
    IniFile ini(File);
    if (ini.ReadOk()) {
        ini.EraseSection(QLatin1String(kRecentFilesSection));
        ini.UpdateFile();
    }
    for (QString& entry : Entries)
        entry.clear();
}
