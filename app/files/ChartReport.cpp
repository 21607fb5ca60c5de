#include "app/files/ChartReport.h"

#include "app/files/GraphMode.h"
#include "app/files/GraphModeRules.h"
#include "app/files/GraphReduction.h"
#include "app/files/GraphicBuffers.h"
#include "app/model/LanguageTable.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"

#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QPlainTextEdit>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMsgNoGraphicValues = 113;
constexpr int kMsgDate = 27;
constexpr int kMsgProject = 25;
constexpr int kMsgOwner = 26;
constexpr int kMsgComment = 78;

constexpr double kPoint = kReportUnitsPerPoint;
constexpr double kNameSize = 14 * kPoint;
constexpr double kTextSize = 10 * kPoint;
constexpr double kAxisSize = 8 * kPoint;

constexpr double kLeft = 150;
constexpr double kRight = kA4Width - 150;
constexpr double kTop = 150;
constexpr double kLineHeight = 50;
// The plot, inside room for the axes' value labels.
constexpr double kPlotLeft = kLeft + 180;
constexpr double kPlotRight = kRight - 40;
constexpr double kPlotHeight = 1500;

const QColor kGrid(0xD0, 0xD0, 0xD0);

QString TickText(double value, double step) {
    const int decimals = step >= 1 ? 0 : std::min(6, int(std::ceil(-std::log10(step))));
    return QLocale().toString(value, 'f', decimals);
}

// An axis range that can be drawn: a single value is widened by one either side.
void Widen(double& low, double& high) {
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = 0;
        high = 1;
    }
    if (high < low)
        std::swap(low, high);
    if (high == low) {
        low -= 1;
        high += 1;
    }
}

} // namespace

TChartCurve GraphicCurve(const GraphicBuffers& buffers, int slot, std::int32_t first,
                         std::int32_t count, const QString& title) {
    return {title, std::max<qint64>(0, count), [&buffers, slot, first](qint64 index) {
                const auto i = static_cast<std::int32_t>(first + index);
                return QPointF(i, static_cast<float>(buffers.GraphicSample(slot, i)));
            }};
}

TChartCurve GraphicCurve2(const GraphicBuffers& buffers, int slot, double factor, bool additive,
                          std::int32_t first, std::int32_t count, const QString& title) {
    return {title, std::max<qint64>(0, count),
            [&buffers, slot, factor, additive, first](qint64 index) {
                const auto i = static_cast<std::int32_t>(first + index);
                return QPointF(i, CurveTwoValue(buffers.GraphicSample(slot, i), factor, additive));
            }};
}

QPolygonF ChartPrintPoints(const TChartCurve& curve, qint64 count, double xMin, double xMax,
                           int columns) {
    QPolygonF points;
    if (count <= 0 || !curve.Point)
        return points;
    qint64 first = 0;
    while (first < count && curve.Point(first).x() < xMin)
        ++first;
    qint64 last = count - 1;
    while (last >= first && curve.Point(last).x() > xMax)
        --last;
    if (last < first)
        return points;
    const QList<QPointF> reduced =
        ReduceToColumns(first, last, columns, [&curve](int64_t i) { return curve.Point(i).y(); });
    points.reserve(reduced.size());
    // The reduction names the points by their index.
    for (const QPointF& at : reduced)
        points.append(curve.Point(qint64(at.x())));
    return points;
}

TChartPrintSource MainChartSource(const TMain& window) {
    // The print reads the full samples of the shown graph, not the columns the screen draws.
    return window.GraphMode ? window.GraphMode->ChartPrintSource() : TChartPrintSource();
}

TPreparedReport LayoutChartPrint(const TChartTitle& title, const TChartPrintSource& source) {
    TPreparedReport report;
    report.Title = QStringLiteral("Graphic-Print");
    TReportBuilder out(report);
    out.NewPage();
    double y = kTop;
    // First-page header.
    const QString caption = QStringLiteral("Graphic-Print : ");
    const double captionWidth = TReportBuilder::TextWidth(caption, kNameSize, true) + 10;
    out.Text(QRectF(kLeft, y, captionWidth, 90), caption, kNameSize, true);
    out.Text(QRectF(kLeft + captionWidth, y, kRight - kLeft - captionWidth, 90),
             TReportBuilder::Elided(title.Name, kNameSize, true, kRight - kLeft - captionWidth),
             kNameSize, true);
    y += 100;
    out.Line({kLeft, y}, {kRight, y}, 4);
    y += 30;
    for (const QString& line : {title.Date, title.Project, title.Owner}) {
        out.Text(QRectF(kLeft, y, kRight - kLeft, kLineHeight), line, kTextSize);
        y += kLineHeight;
    }
    y += 20;
    out.Text(QRectF(kLeft, y, kRight - kLeft, kLineHeight), title.CommentCaption, kTextSize, true);
    y += kLineHeight;
    qsizetype lines = std::min<qsizetype>(6, title.CommentLines.size());
    while (lines > 0 && title.CommentLines[lines - 1].isEmpty())
        --lines;
    for (qsizetype line = 0; line < lines; ++line) {
        out.Text(QRectF(kLeft + 40, y, kRight - kLeft - 40, kLineHeight), title.CommentLines[line],
                 kTextSize);
        y += kLineHeight;
    }
    y += 60;

    // The chart.
    double xMin = source.BottomMin, xMax = source.BottomMax;
    double yMin = source.LeftMin, yMax = source.LeftMax;
    Widen(xMin, xMax);
    Widen(yMin, yMax);
    const QRectF plot(kPlotLeft, y, kPlotRight - kPlotLeft, kPlotHeight);
    const auto toX = [&](double x) {
        return plot.left() + (x - xMin) / (xMax - xMin) * plot.width();
    };
    const auto toY = [&](double v) {
        return plot.bottom() - (v - yMin) / (yMax - yMin) * plot.height();
    };
    const double yStep = TickStep(yMin, yMax, 8);
    for (double v = std::ceil(yMin / yStep) * yStep; v <= yMax + yStep * 1e-9; v += yStep) {
        const double at = toY(v);
        out.Line({plot.left(), at}, {plot.right(), at}, 1, kGrid);
        out.Line({plot.left() - 12, at}, {plot.left(), at}, 2);
        out.Text(QRectF(kLeft, at - 25, plot.left() - kLeft - 20, 50), TickText(v, yStep),
                 kAxisSize, false, Qt::AlignRight | Qt::AlignVCenter);
    }
    const double xStep = TickStep(xMin, xMax, 8);
    for (double x = std::ceil(xMin / xStep) * xStep; x <= xMax + xStep * 1e-9; x += xStep) {
        const double at = toX(x);
        out.Line({at, plot.top()}, {at, plot.bottom()}, 1, kGrid);
        out.Line({at, plot.bottom()}, {at, plot.bottom() + 12}, 2);
        out.Text(QRectF(at - 150, plot.bottom() + 15, 300, 50), TickText(x, xStep), kAxisSize,
                 false, Qt::AlignHCenter | Qt::AlignTop);
    }
    // One column per tenth of a millimetre of the plot: finer than any printer draws a line.
    const int columns = int(plot.width());
    const qint64 count1 = source.Series1.Count;
    // Both curves cover the same samples; each is reduced on its own, so their point counts may
    // differ by a few.
    const qint64 count2 = source.Series2.Count;
    const auto curve = [&](const TChartCurve& series, qint64 count, const QColor& colour) {
        QPolygonF points = ChartPrintPoints(series, count, xMin, xMax, columns);
        for (QPointF& point : points)
            point = QPointF(toX(point.x()), toY(point.y()));
        out.Curve(points, plot, 3, colour);
    };
    curve(source.Series1, count1, Qt::red);
    curve(source.Series2, count2, Qt::blue);
    out.Frame(plot, 3);

    // The legend: the series titles under the plot.
    double legend = plot.bottom() + 90;
    for (const auto& [series, colour] : {std::pair{&source.Series1, QColor(Qt::red)},
                                         std::pair{&source.Series2, QColor(Qt::blue)}}) {
        if (series->Title.trimmed().isEmpty() || (series == &source.Series2 && count2 == 0))
            continue;
        out.Line({plot.left(), legend + 25}, {plot.left() + 80, legend + 25}, 6, colour);
        out.Text(QRectF(plot.left() + 100, legend, plot.width() - 100, kLineHeight), series->Title,
                 kTextSize);
        legend += kLineHeight;
    }
    return report;
}

TQuickReport1::TQuickReport1(TMain& window)
    : ChartSource([owner = &window] { return MainChartSource(*owner); }), Window(window) {}

void TQuickReport1::PrintChart() {
    // 1. to 3.
    const TChartPrintSource source = ChartSource ? ChartSource() : TChartPrintSource();
    // 4.
    if (source.Series1.Count <= 0) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgNoGraphicValues), Ok);
        return;
    }
    // 5.
    TChartTitle title;
    title.Date = LanguageText(kMsgDate) + QLocale().toString(Now().date(), QLocale::ShortFormat);
    title.Project = LanguageText(kMsgProject) +
                    (Window.EditProjectText ? Window.EditProjectText->text() : QString());
    title.Owner =
        LanguageText(kMsgOwner) + (Window.EditOwnerText ? Window.EditOwnerText->text() : QString());
    title.Name = source.Series1.Title + "  " + source.Series2.Title;
    title.CommentCaption = LanguageText(kMsgComment) + " :";
    if (Window.Memo1 && !Window.Memo1->toPlainText().isEmpty())
        title.CommentLines = Window.Memo1->toPlainText().split(QLatin1Char('\n'));
    // 6.
    Prepared = LayoutChartPrint(title, source);
    ReportPreview().Show(Prepared);
}
