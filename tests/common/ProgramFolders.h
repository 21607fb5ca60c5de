// The folders of a temporary program directory as the program's tests lay them out, and the device
// list built from a type file put into them. For test programs that link the program's libraries.
#pragma once

#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "tests/common/StartupTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

// Config's folders in `dir` as the program lays them out: the type files in "Server/", the
// parameter files in "Data/", the local copies in "Devices/"; no copying of the type files at
// start-up. The folders themselves are made by the caller, where it puts files into them.
inline void UseProgramFolders(const ProgramDirScope& dir) {
    Config.ProgramDir = dir.Path();
    Config.DataPath = dir.File("Data/");
    Config.DevicePath = dir.File("Server/");
    Config.LocalDevicePath = dir.File("Devices/");
    Config.FileCopyAtStartup = false;
}

// The device folder "Server/" of `dir` holds the type file `typeFile` (a path) alone, the local
// copies go to "Devices/", and `window`'s device list is read from it. Fails the test (fatally)
// where the copy fails.
inline void ListTypeFile(TMain& window, const ProgramDirScope& dir, const QString& typeFile) {
    QDir(dir.Path()).mkpath(QStringLiteral("Server"));
    Config.DevicePath = dir.File("Server/");
    Config.LocalDevicePath = dir.File("Devices/");
    Config.FileCopyAtStartup = false;
    ASSERT_TRUE(QFile::copy(typeFile, Config.DevicePath + QFileInfo(typeFile).fileName()));
    window.RefreshDeviceList(true);
}
