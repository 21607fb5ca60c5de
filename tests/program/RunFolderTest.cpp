// The device folder that `./build.sh run` gives the program: the simulated device must go online
// with one press of the Online button, so no device name may have two type files to choose from.
#include "app/model/DeviceListBuilder.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QString kRunDevices = QStringLiteral(QNTL_FIXTURE_DIR "/rundevices/");

TEST(RunFolder, TheRunCommandListsTheRunDeviceFolder) {
    QFile script(QStringLiteral(QNTL_FIXTURE_DIR "/../../build.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_TRUE(script.readAll().contains("device_dir=\"$root/tests/fixtures/rundevices/\""));
}

TEST(RunFolder, EveryDeviceHasOneTypeFileAndTheSimulatedOneIsThere) {
    const QStringList files = ListTypeFiles(kRunDevices);
    ASSERT_FALSE(files.isEmpty());
    QStringList names;
    for (const QString& file : files) {
        QString name;
        QString bitmap;
        ReadDeviceEntry(kRunDevices + file, &name, &bitmap);
        EXPECT_FALSE(names.contains(name)) << "two type files of " << name.toStdString();
        names.append(name);
    }
    // The device the run command's simulator answers as.
    EXPECT_TRUE(names.contains(QStringLiteral("QSE 58 Singleturn")))
        << names.join('|').toStdString();
}

} // namespace
