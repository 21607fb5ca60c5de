// A program folder of a test's own with the fake device-link libraries in its "DLLs" folder:
// QNTLFAKE.so, QNTLFAKE30x.so, qntlfake.so (copies of the built fakes), QNTLJUNK.so (a text file,
// not a library), and further copies of the full fake under names the test chooses. Each copy is a
// library of its own to the loader, with its own scripted state.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#ifndef QNTL_BINARY_DIR
#error "the program's test suites define QNTL_BINARY_DIR"
#endif

class TFakeProgramDir {
public:
    TFakeProgramDir() {
        QDir(Folder.path()).mkdir(QStringLiteral("DLLs"));
        Valid = Folder.isValid();
        for (const char* name : {"QNTLFAKE", "QNTLFAKE30x", "qntlfake"})
            Valid = Copy(QString::fromLatin1(name), QString::fromLatin1(name)) && Valid;
        QFile junk(LibraryPath(QStringLiteral("QNTLJUNK")));
        Valid =
            junk.open(QIODevice::WriteOnly) && junk.write("not a shared library\n") > 0 && Valid;
    }

    // All copies were made.
    bool IsValid() const { return Valid; }
    // The folder, with a trailing "/", as the program's `ProgramDir`.
    QString ProgramDir() const { return Folder.path() + QLatin1Char('/'); }
    QString LibraryPath(const QString& name) const {
        return Folder.path() + QStringLiteral("/DLLs/") + name + QStringLiteral(".so");
    }
    // Another copy of the full fake, as DLLs/<name>.so.
    bool CopyFake(const QString& name) { return Copy(QStringLiteral("QNTLFAKE"), name); }

private:
    bool Copy(const QString& built, const QString& name) {
        const QString source =
            QStringLiteral(QNTL_BINARY_DIR "/DLLs/") + built + QStringLiteral(".so");
        return QFile::copy(source, LibraryPath(name));
    }

    QTemporaryDir Folder;
    bool Valid = false;
};
