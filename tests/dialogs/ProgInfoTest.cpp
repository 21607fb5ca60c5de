// The about box offscreen: versions and library texts, the brand row without maker, the hidden
// logo clicks, and the telegram statistics with their line-performance rule.
#include "app/dialogs/ProgInfo.h"
#include "app/dialogs/Global.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Brands.h"
#include "app/program/Main.h"
#include "app/program/ProgramVersion.h"
#include "platform/Dialogs.h"
#include "tests/common/StartupTestSupport.h"
#include "tests/fakelink/FakeProgramDir.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct RateCase {
    uint32_t Good;
    uint32_t Failed;
    int32_t Seconds;
    const char* Average;
    const char* Performance;
};

TEST(TelegramRates, AverageIsTruncatedAndRatedGoodOkOrLow) {
    const RateCase cases[] = {
        {150, 40, 10, "19", "OK"},
        {200, 0, 10, "20", "OK"},
        {210, 0, 10, "21", "Good"},
        {180, 0, 10, "18", "Low"},
        {209, 0, 10, "20", "OK"},
        {199, 0, 10, "19", "OK"},
        {189, 0, 10, "18", "Low"},
        {0, 0, 1, "0", "Low"},
        {5, 5, 0, "---", "---"},
        {5, 5, -3, "---", "---"},
        // The sum is taken in unsigned 32 bits, as the counters are.
        {0xFFFFFFFFu, 1, 1, "0", "Low"},
    };
    for (const RateCase& c : cases) {
        const TTelegramRates rates = TelegramRates(c.Good, c.Failed, c.Seconds);
        EXPECT_EQ(rates.Average, QLatin1String(c.Average)) << c.Good << "+" << c.Failed;
        EXPECT_EQ(rates.Performance, QLatin1String(c.Performance)) << c.Good << "+" << c.Failed;
    }
}

class ProgInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        Window = std::make_unique<TMain>();
        Main = Window.get();
        Config.ProgramDir = Dir.Path();
        // The settings dialog holds the brand logos.
        Settings = std::make_unique<TGlobal>();
        Global = Settings.get();
        Box = std::make_unique<TProgInfo>();
    }
    void TearDown() override {
        Box.reset();
        Settings.reset();
        Window.reset();
        DllLoaded = false;
        LoadLibraryError = 0;
    }

    void ClickLogo(int times) {
        for (int i = 0; i < times; ++i) {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(Box->Image1, &release);
        }
    }
    bool TitleBlue() const {
        return Box->Label1->palette().color(QPalette::WindowText) == QColor(Qt::blue);
    }

    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
    std::unique_ptr<TGlobal> Settings;
    std::unique_ptr<TProgInfo> Box;
};

TEST_F(ProgInfoTest, ShowsVersionBuildMakerAndNoLibrary) {
    LoadLibraryError = 126;
    Box->show();
    EXPECT_EQ(Box->Label1->text(), "Program Information (126)");
    EXPECT_EQ(Box->Label3->text(), ProgVersion + " (" + BuildText + " )");
    EXPECT_EQ(Box->Label6->text(), "Fa." + BrandFirmName);
    EXPECT_EQ(Box->DLL_Label->text(), "n/a");
    EXPECT_EQ(Box->Label8->text(), "n/a");
    EXPECT_EQ(Box->Label9->text(), BuildStampText());
    // "(Sep  5 2019,14:03:27)": the month, the day padded to two, the year, then the time.
    EXPECT_TRUE(QRegularExpression(R"(^\([A-Z][a-z]{2} [ 1-3]\d \d{4},\d\d:\d\d:\d\d\)$)")
                    .match(Box->Label9->text())
                    .hasMatch())
        << Box->Label9->text().toStdString();
    EXPECT_FALSE(TitleBlue());
    Box->close();
}

TEST_F(ProgInfoTest, ShowsTheBoundLibrarysNameAndVersion) {
    TFakeProgramDir fakes;
    ASSERT_TRUE(fakes.IsValid());
    ASSERT_TRUE(DeviceLinkApi().Load(fakes.LibraryPath("QNTLFAKE"), "QNTLFAKE").Ok());
    DllLoaded = true;
    Box->show();
    EXPECT_EQ(Box->DLL_Label->text(), QString::fromLatin1(DeviceLinkApi().DLLGetName()));
    EXPECT_EQ(Box->Label8->text(), QString::fromLatin1(DeviceLinkApi().DLLGetVersion()));
    EXPECT_NE(Box->DLL_Label->text(), "n/a");
    Box->close();
    DeviceLinkApi().Unload();
}

TEST_F(ProgInfoTest, BrandRowFiveHidesMakerLibraryNameAndBuildStamp) {
    SelectBrand(QStringLiteral("/opt/pr/Prontel"));
    ASSERT_EQ(BrandIndex, 5);
    Box->show();
    for (QLabel* label : {Box->Label6, Box->Label4, Box->DLL_Label, Box->Label9})
        EXPECT_TRUE(label->isHidden()) << label->objectName().toStdString();
    EXPECT_FALSE(Box->Label3->isHidden());
    Box->close();
}

TEST_F(ProgInfoTest, FifthLogoClickShowsTheGraphMenuForTheRestOfTheRun) {
    Window->Graphic1->setVisible(false);
    Box->show();
    ClickLogo(4);
    EXPECT_FALSE(Window->Graphic1->isVisible());
    EXPECT_FALSE(TitleBlue());
    ClickLogo(1);
    EXPECT_TRUE(Window->Graphic1->isVisible());
    EXPECT_TRUE(TitleBlue());
    Box->close();
    // The next showing starts counting again, with the title blue at once.
    Box->show();
    EXPECT_EQ(Box->ClickCount, 0);
    EXPECT_TRUE(TitleBlue());
    Box->close();
}

TEST_F(ProgInfoTest, NinthClickShowsTheStatisticsOnlyWhileOnline) {
    TOnlineMachine& machine = Window->OnlineMachine();
    machine.GoodTelegrams = 150;
    machine.FailedTelegrams = 40;
    machine.OnlineSeconds = 10;
    Box->show();
    ClickLogo(9);
    EXPECT_TRUE(Box->Label1->text().startsWith("Program Information"));
    Box->close();

    Window->OnlineActive = true;
    Box->show();
    ClickLogo(8);
    EXPECT_TRUE(Box->Label1->text().startsWith("Program Information"));
    ClickLogo(1);
    EXPECT_EQ(Box->Label1->text(), "Telegram - Statistics");
    const std::pair<QLabel*, const char*> shown[] = {
        {Box->Label2, "Good Telegrams"},
        {Box->Label3, "150"},
        {Box->Label4, "Failed Telegrams"},
        {Box->DLL_Label, "40"},
        {Box->Label7, "Online-Time"},
        {Box->Label8, "10 (in sec)"},
        {Box->Label10, "Average Telegrams/sec"},
        {Box->UserLabel, "19"},
        {Box->Label11, "Line-Performance"},
        {Box->Label12, "OK"},
    };
    for (const auto& [label, text] : shown)
        EXPECT_EQ(label->text(), QLatin1String(text)) << label->objectName().toStdString();
    if (const QByteArray folder = qgetenv("QNTL_SCREENSHOT_DIR"); !folder.isEmpty())
        Box->grab().save(QString::fromLocal8Bit(folder) + "/ProgInfoStatistics.png");
    Box->close();
    // A new showing is the normal view again.
    Box->show();
    EXPECT_EQ(Box->Label2->text(), "Program version");
    EXPECT_TRUE(Box->UserLabel->text().isEmpty());
    if (const QByteArray folder = qgetenv("QNTL_SCREENSHOT_DIR"); !folder.isEmpty())
        Box->grab().save(QString::fromLocal8Bit(folder) + "/ProgInfo.png");
    Box->close();
    Window->OnlineActive = false;
}

} // namespace
