// The real window and the real device-link library against a simulated device held in the test
// (not a child process), so that a test sets what the device holds before and reads back what
// reached it. For test programs that link the simulator library (qntl_devsim).
#pragma once

#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "tests/common/LinkedWindow.h"
#include "tests/devsim/Simulator.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// `value` in `count` bytes, least significant first, as the device holds it.
inline qntlsim::Bytes Le(std::uint64_t value, int count) {
    qntlsim::Bytes bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

// The bytes in hexadecimal, for messages; "none" for a value the device does not have.
inline std::string Hex(const std::optional<qntlsim::Bytes>& bytes) {
    if (!bytes)
        return "none";
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : *bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
        text += ' ';
    }
    return text;
}

class HeldDeviceWindowTest : public LinkedWindowTest {
protected:
    // The simulated device of the type file at `typeFile` (a path), over TCP on a free port, and
    // the type file in the program's device folder as `fileName`.
    void StartHeldDevice(const QString& typeFile, const QString& fileName) {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "QNTLDLL.so is not built";
        std::string error;
        auto loaded = qntlsim::SimTypeFile::load(QFile::encodeName(typeFile).toStdString(), &error);
        ASSERT_TRUE(loaded) << error;
        Device = std::make_unique<qntlsim::Simulator>(std::move(*loaded));
        const auto port = Device->startTcp(0, &error);
        ASSERT_TRUE(port) << error;
        Port = QStringLiteral("127.0.0.1:%1").arg(*port);
        QDir(Dir.Path()).mkpath("Server");
        QDir(Dir.Path()).mkpath("Data");
        QFile::remove(Dir.File("Server/" + fileName));
        ASSERT_TRUE(QFile::copy(typeFile, Dir.File("Server/" + fileName)));
    }

    void TearDown() override {
        LinkedWindowTest::TearDown();
        Device.reset();
    }

    // What the device holds for `number`; none for a number it does not have.
    std::optional<qntlsim::Bytes> DeviceValue(std::uint16_t number) const {
        return Device->device().value(number);
    }

    static TPrmCombo* Row(std::uint16_t number) {
        return PrmComboList ? PrmComboList->FindByPrmNo(number) : nullptr;
    }

    // The messages shown since the history was last cleared, one per line.
    std::string Messages() const { return Dialogs.MessageTexts().join(u'|').toStdString(); }

    std::unique_ptr<qntlsim::Simulator> Device;
};
