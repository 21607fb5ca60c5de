// The waits for reading all and writing all keep the window painted: against a simulated device
// whose answers come late, the status bar is seen, from inside the wait, to say what is
// going on and to grow its progress bar, while the online timer does not run a second tick.
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/program/StatusPanels.h"
#include "tests/common/LinkedWindow.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <vector>

namespace {

constexpr std::uint16_t kPreset = 0x0202;

// The width of the blue bar the parameter panel shows.
int BarWidth(const QLabel& panel) {
    const QImage image = panel.pixmap().toImage();
    const int y = image.height() / 2;
    int width = 0;
    for (int x = TStatusPanels::kProgressX; x < image.width(); ++x) {
        if (image.pixelColor(x, y) != QColor(Qt::blue))
            break;
        ++width;
    }
    return width;
}

// What the status bar showed whenever it was painted while the online timer's tick ran.
class TPaintSampler : public QObject {
public:
    explicit TPaintSampler(TMain& window) : Window(window) {
        for (QLabel* panel : {window.StatusPanels[0], window.StatusPanels[1]})
            panel->installEventFilter(this);
    }

    struct Sample {
        QString Text;
        int Bar = 0;
        int32_t LinkStatus = 0;
    };
    // The bar widths painted, in order, while panel 0 said `text`.
    std::vector<int> Bars(const QString& text) const {
        std::vector<int> bars;
        for (const Sample& sample : Samples)
            if (sample.Text == text)
                bars.push_back(sample.Bar);
        return bars;
    }

    std::vector<Sample> Samples;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && Window.Timer1Busy)
            Samples.push_back({Window.StatusPanels[0]->text(), BarWidth(*Window.StatusPanels[1]),
                               Window.OnlineMachine().LinkStatus});
        return QObject::eventFilter(watched, event);
    }

private:
    TMain& Window;
};

// A bar seen growing: at least three different widths, never shrinking.
::testing::AssertionResult Grows(const std::vector<int>& bars) {
    std::vector<int> distinct;
    for (int bar : bars) {
        if (!distinct.empty() && bar < distinct.back())
            return ::testing::AssertionFailure()
                   << "the bar shrank from " << distinct.back() << " to " << bar;
        if (distinct.empty() || bar != distinct.back())
            distinct.push_back(bar);
    }
    if (distinct.size() < 3)
        return ::testing::AssertionFailure()
               << bars.size() << " paints with " << distinct.size() << " widths";
    return ::testing::AssertionSuccess();
}

class ReadWriteProgressTest : public LinkedWindowTest {};

TEST_F(ReadWriteProgressTest, SlowReadAllAndWriteAllShowTheirMessageAndAGrowingBar) {
    // Ten parameters that are read only by the reads of all answer 80 ms late: such a read takes
    // about a second; the identification and the cyclic reads keep their pace.
    QStringList faults;
    for (const char* number : {"0x0100", "0x0105", "0x0107", "0x0108", "0x0200", "0x0201", "0x0202",
                               "0x0203", "0x0204", "0x0209"})
        faults << QStringLiteral("--fault") << QStringLiteral("late:80@") + QLatin1String(number);
    StartSimulator(QStringLiteral("SingleTurn.ZQ"), faults);
    if (IsSkipped() || HasFatalFailure())
        return;
    OpenWindow();
    Window->show();
    TPaintSampler sampler(*Window);

    GoOnlineAndReadAll();
    EXPECT_TRUE(Grows(sampler.Bars(LanguageText(13))))
        << "read-all: " << sampler.Samples.size() << " paints during ticks";
    for (const auto& sample : sampler.Samples)
        ASSERT_EQ(sample.LinkStatus, LinkState::Cyclic) << "a second tick ran inside the wait";
    EXPECT_EQ(Window->StatusPanels[0]->text(), LanguageText(15));
    EXPECT_EQ(BarWidth(*Window->StatusPanels[1]), 0) << "the bar is wiped after the wait";

    // Written: the library writes, saves and reads everything back.
    sampler.Samples.clear();
    TPrmCombo* row = PrmComboList->FindByPrmNo(kPreset);
    ASSERT_TRUE(row && row->ValueBox && row->ValueBox->lineEdit());
    row->ValueBox->lineEdit()->selectAll();
    for (const QChar ch : QStringLiteral("4711")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(row->ValueBox->lineEdit(), &press);
    }
    Window->WriteAllButtonClick();
    ASSERT_TRUE(Window->WriteAllRequest);
    ASSERT_TRUE(RunUntil(
        [&] {
            return !Window->WriteAllRequest && !Window->ReadAllRequest &&
                   ReadValue32(row->Item->DeviceValue) == 4711u;
        },
        60))
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_TRUE(Grows(sampler.Bars(LanguageText(14))))
        << "write-all: " << sampler.Samples.size() << " paints during ticks";
    for (const auto& sample : sampler.Samples)
        ASSERT_EQ(sample.LinkStatus, LinkState::Cyclic) << "a second tick ran inside the wait";
    EXPECT_EQ(BarWidth(*Window->StatusPanels[1]), 0);
    EXPECT_TRUE(Window->OnlineActive);
}

} // namespace
