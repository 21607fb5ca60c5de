// The graph print ("Graphic-Print"): a title block and the main chart's two curves, curve 1 red
// and curve 2 blue, on an A4 page. A curve of half a million samples is printed as the minimum
// and maximum of each column of the printed plot, so the print shows every peak and stays small.
#pragma once

#include "app/files/ReportFile.h"

#include <QDateTime>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class GraphicBuffers;
class TMain;

// One series of the main chart: `Count` points, point i given by `Point`.
struct TChartCurve {
    QString Title;
    qint64 Count = 0;
    std::function<QPointF(qint64 index)> Point;
};

// What the graph mode shows: both series and the axes' ranges.
struct TChartPrintSource {
    TChartCurve Series1;
    TChartCurve Series2;
    double LeftMin = 0, LeftMax = 0;
    double BottomMin = 0, BottomMax = 0;
};

// Samples first .. first + count - 1 of graphic `slot` as points (index, value).
TChartCurve GraphicCurve(const GraphicBuffers& buffers, int slot, std::int32_t first,
                         std::int32_t count, const QString& title);
// The second curve of a graphic: samples of graphic `slot` plus `factor` (additive) or times it.
TChartCurve GraphicCurve2(const GraphicBuffers& buffers, int slot, double factor, bool additive,
                          std::int32_t first, std::int32_t count, const QString& title);

// The points of `curve` (its first `count` points, in x order) with an x in [xMin, xMax], for a
// plot of `columns` columns: the chart's own min/max-per-column reduction over those points.
QPolygonF ChartPrintPoints(const TChartCurve& curve, qint64 count, double xMin, double xMax,
                           int columns);

// What the graph mode's chart shows now: every sample of its two curves, not the reduction the
// chart was handed, and its axes' ranges.
TChartPrintSource MainChartSource(const TMain& window);

struct TChartTitle {
    QString Name; // title 1 + "  " + title 2
    QString Date, Project, Owner;
    QString CommentCaption;
    QStringList CommentLines;
};

TPreparedReport LayoutChartPrint(const TChartTitle& title, const TChartPrintSource& source);

class TQuickReport1 {
public:
    explicit TQuickReport1(TMain& window);

    // Prints the main chart: message 113 when it has no point, otherwise the preview.
    void PrintChart();

    // The chart to print: the main chart as the graph mode shows it.
    std::function<TChartPrintSource()> ChartSource;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    TPreparedReport Prepared;

private:
    TMain& Window;
};
