// Where the program hands documents, folders, web addresses and outside programs to the desktop.
// Documents open with the desktop's handler for their kind; programs start directly with an
// argument list, never through a shell, so no text from a file can become a command.
#pragma once

#include <QString>
#include <QStringList>

class QUrl;

class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    // A document, folder (file URL) or web address; true when the desktop took it.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Starts `program` detached with `arguments` in `workingDirectory`; true when it started.
    virtual bool StartProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory) = 0;
};

// The result text of an open or a start that failed: "Error-No " and the system's error number
// (2 file not found, 5 access denied, 31 general failure).
QString LaunchErrorText(int errorNumber);

// The launcher in use: the desktop's unless a test installed its own.
DesktopLauncher& AppLauncher();
// Installs `launcher` (not owned; nullptr restores the desktop's).
void SetAppLauncher(DesktopLauncher* launcher);

class SystemLauncher : public DesktopLauncher {
public:
    bool OpenUrl(const QUrl& url) override;
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory) override;
};
