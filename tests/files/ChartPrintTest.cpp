// The graph print of what the graph mode shows: the main chart's curves, titles and axes.
#include "app/files/ChartReport.h"
#include "app/files/GraphMode.h"
#include "tests/files/GraphTestWindow.h"
#include "tests/files/PrintFixture.h"

#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

using ChartPrintTest = GraphWindowTest;

TEST_F(ChartPrintTest, PrintsTheMainChartsCurvesWithTheirPeak) {
    constexpr int32_t kSamples = 20000;
    Record({"Speed", "Position"}, kSamples, [](int k, int32_t i) {
        if (k == 1)
            return i == 12345 ? 5000 : int32_t(1000 * std::sin(i / 700.0));
        return i / 10;
    });
    Mode->GrafikButtonClick(1);
    ASSERT_TRUE(Mode->Chart1->isVisible());
    ASSERT_GT(Mode->HandedPoints(1), 0);

    printfixture::RecordingPreview preview;
    TQuickReport1 report(*Window);
    report.PrintChart();
    ASSERT_EQ(preview.Shown.size(), 1) << Dialogs.MessageTexts().join('|').toStdString();
    const TReportPage& page = preview.Shown[0].Pages.value(0);

    QList<TReportStep> curves;
    QStringList texts;
    for (const TReportStep& step : page.Steps) {
        if (step.StepKind == TReportStep::Kind::Curve)
            curves.append(step);
        texts.append(step.Text);
    }
    ASSERT_FALSE(curves.isEmpty());
    const TReportStep& red = curves.front();
    EXPECT_EQ(red.Colour, QColor(Qt::red));
    // The print reduces the full samples to its own columns, not the screen's.
    EXPECT_GT(red.Points.size(), 0);
    EXPECT_LT(red.Points.size(), kSamples / 4);
    EXPECT_TRUE(texts.contains(Mode->Series1->name()));
    EXPECT_TRUE(texts.contains(QStringLiteral("Speed")));
    // The peak reaches the same height in the print as on the chart's value axis.
    const auto frame = std::find_if(page.Steps.rbegin(), page.Steps.rend(), [](const auto& step) {
        return step.StepKind == TReportStep::Kind::Frame;
    });
    ASSERT_NE(frame, page.Steps.rend());
    const double top =
        std::min_element(red.Points.begin(), red.Points.end(), [](QPointF a, QPointF b) {
            return a.y() < b.y();
        })->y();
    const double axisMin = Mode->AxisY->min(), axisMax = Mode->AxisY->max();
    EXPECT_NEAR(
        top, frame->Rect.bottom() - (5000 - axisMin) / (axisMax - axisMin) * frame->Rect.height(),
        1.0);
}

} // namespace
