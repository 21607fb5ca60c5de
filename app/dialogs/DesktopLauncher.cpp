#include "app/dialogs/DesktopLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace {

DesktopLauncher* Installed = nullptr;

} // namespace

QString LaunchErrorText(int errorNumber) {
    return QStringLiteral("Error-No ") + QString::number(errorNumber);
}

DesktopLauncher& AppLauncher() {
    static SystemLauncher system;
    return Installed ? *Installed : system;
}

void SetAppLauncher(DesktopLauncher* launcher) {
    Installed = launcher;
}

bool SystemLauncher::OpenUrl(const QUrl& url) {
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool SystemLauncher::StartProgram(const QString& program, const QStringList& arguments,
                                  const QString& workingDirectory) {
    return QProcess::startDetached(program, arguments, workingDirectory);
}
