// Helpers of the start-up tests: a temporary program directory that is the current directory while
// it lives, and a clean slate of the start-up globals.
#pragma once

#include "app/program/Configuration.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class ProgramDirScope {
public:
    ProgramDirScope() : Previous(QDir::currentPath()) { QDir::setCurrent(Dir.path()); }
    ~ProgramDirScope() { QDir::setCurrent(Previous); }
    ProgramDirScope(const ProgramDirScope&) = delete;
    ProgramDirScope& operator=(const ProgramDirScope&) = delete;

    // The program directory as the program writes it, with a trailing "/".
    QString Path() const { return QDir(Dir.path()).canonicalPath() + QLatin1Char('/'); }
    QString File(const QString& name) const { return Path() + name; }

    void Write(const QString& name, const QByteArray& bytes) const {
        QFile file(File(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    QByteArray Read(const QString& name) const {
        QFile file(File(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString Previous;
    QTemporaryDir Dir;
};

inline void ResetStartupGlobals(const QStringList& commandLine) {
    SetCommandLine(commandLine);
    RemoteEnableFlags = 0;
    StartPrmFile.clear();
    StartGrfFile.clear();
    Config = TConfiguration();
    StartTrace();
}
