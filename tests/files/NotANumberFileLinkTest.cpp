// Parameter files that give a writable FLOAT row not-a-number or infinity, opened through the real
// window's open command and written through the real device-link library to the device simulator:
// the value is refused at opening as a typed one is (message 39 with the parameter, the row red
// and showing the file's value), the PC value stays as it was, and nothing sends it: not the save,
// not the send button, not the changed-parameters dialog's "store the PC data". Corrected, the
// row is written with the file's other values, and the device and the PC then agree.
#include "tests/common/ParameterFileLink.h"

#include "app/model/LanguageTable.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The type file's values but for two: the preset (4711) and the scaling factor (a writable FLOAT
// without limits, shown with 3 decimals) at "nan".
const QString kFile = QStringLiteral(QNTL_FIXTURE_DIR "/prm/NotANumberScaling.prm");
constexpr std::uint16_t kScalingPrm = 0x0204;
constexpr std::uint16_t kPresetPrm = 0x0202;
constexpr std::int32_t kFilePreset = 4711;
constexpr float kTypeFileScaling = 1.25f;

TPrmItem& Item(std::uint16_t number) {
    return FileLinkItem(number);
}

class NotANumberFileLinkTest : public ParameterFileLinkTest {
protected:
    void SetUp() override {
        StartSimulator(QStringLiteral("SingleTurn.ZQ"));
        ProvidePicture(QStringLiteral("QSE58.bmp"));
    }

    static QString Refusal() { return LanguageText(39) + Item(kScalingPrm).Name; }

    // The fixture with the scaling factor's value written as `value`, in the data folder.
    QString FileWithScaling(const QString& value) {
        QFile source(kFile);
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        const QByteArray fixtureValue = "Name=Scaling factor\r\nValue=nan\r\n";
        EXPECT_EQ(bytes.count(fixtureValue), 1);
        bytes.replace(fixtureValue, "Name=Scaling factor\r\nValue=" + value.toLatin1() + "\r\n");
        const QString path = Dir.File(QStringLiteral("Data/Scaling_%1.prm").arg(value));
        QFile target(path);
        EXPECT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(bytes);
        return path;
    }

    // The file's value was refused at opening, shown in the red row and taken nowhere, while the
    // file's other values are loaded.
    void ExpectRefusedAtOpening(const QString& shown) {
        EXPECT_EQ(Messages(), Refusal().toStdString());
        ExpectKeptForCorrection(kScalingPrm, shown);
        EXPECT_EQ(ReadValueFloat(Item(kScalingPrm).PcValue), kTypeFileScaling) << "not taken";
        EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(Item(kPresetPrm).PcValue)), kFilePreset)
            << "the file's other values are loaded";
    }
};

TEST_F(NotANumberFileLinkTest, EachNonFiniteFormIsRefusedAtOpeningAndBySave) {
    OpenShownWindow();
    const struct {
        const char* Value;
        const char* Shown;
    } cases[] = {{"NaN", "NAN"}, {"nan", "NAN"}, {"inf", "INF"}, {"-inf", "-INF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        OpenFile(FileWithScaling(QString::fromLatin1(c.Value)));
        ExpectRefusedAtOpening(QString::fromLatin1(c.Shown));
        ExpectSaveRefused(Refusal());
    }
}

TEST_F(NotANumberFileLinkTest, NeverReachesTheDeviceAndIsWrittenOnceCorrected) {
    OpenShownWindow();
    OpenFile(kFile);
    ExpectRefusedAtOpening(QStringLiteral("NAN"));

    // Going online, the user stores the PC data: refused with the same message, nothing sent.
    ExpectStoringThePcDataRefused(Refusal());
    ExpectKeptForCorrection(kScalingPrm, QStringLiteral("NAN"));
    EXPECT_FALSE(std::isnan(ReadValueFloat(Item(kScalingPrm).DeviceValue)));
    ExpectSendRefused(Refusal());

    // Corrected, the value goes out with the file's other values and is read back as written;
    // the device and the PC then agree, and the changed-parameters dialog does not come back.
    SendCorrected(kScalingPrm, QStringLiteral("2,5"),
                  [] { return ReadValueFloat(Item(kScalingPrm).DeviceValue) == 2.5f; });
    EXPECT_EQ(ReadValueFloat(Item(kScalingPrm).PcValue), 2.5f);
    EXPECT_EQ(static_cast<std::int32_t>(ReadValue32(Item(kPresetPrm).DeviceValue)), kFilePreset);
    ExpectDeviceAgrees();
    EXPECT_EQ(ReadValueFloat(Item(kScalingPrm).DeviceValue), 2.5f);
}

} // namespace
