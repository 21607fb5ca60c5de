// Graph mode: one recorded graphic shown as a chart in the main window in place of the parameter
// pages, with its statistics, zoom, the two-point measurement, cursor marks and, while online,
// a live view of the last samples. The samples stay in the window's GraphicBuffers; the chart is
// handed a min/max-per-pixel-column reduction of them, rebuilt on zoom and resize. The live view
// is redrawn only on the online timer's tick after Timer2 marked one, never once per sample.
#pragma once

#include "app/dialogs/ParameterOptions.h"
#include "app/files/GraphModeRules.h"
#include "app/program/PageBuilder.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TMain;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QWidget;

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

// "Please start communication first !", "Please activate graphic-parameter at first !"
inline constexpr int kMsgStartCommunication = 18;
inline constexpr int kMsgActivateGraphic = 109;
// How many samples the live view shows.
inline constexpr int32_t kLiveChartSamples = 100;
// The controls that graph mode disables while the chart is shown, in the order their states are
// saved and given back.
inline constexpr int kSavedControlCount = 31;
extern const std::array<const char*, kSavedControlCount> kSavedControlNames;

struct GraphPoint {
    int64_t X = 0;
    int64_t Y = 0;
};

class TGraphMode : public QObject, public TPageViews, public TOptionsGraphics {
public:
    explicit TGraphMode(TMain& window);
    ~TGraphMode() override;

    // Tool buttons and the Graphic menu.
    void GrafikButtonClick(int n);
    void Graphic1Click();

    void ShowGraph(int n);
    void PlotGraph(int n, int32_t first);
    void ScaleValueAxis();
    void SaveAndDisableControls();
    void RestoreControls();
    void ResetGraphExtremes() { Extremes = GraphExtremes(); }

    void AutoUpdateButtonClick();
    void Timer2Timer() { ChartTick = true; }
    void MaxValueDblClick();
    void MinValueDblClick();
    void Chart1Zoom();
    void Chart1UndoZoom();
    void Chart1AfterDraw();
    // A double-click at `at` (Chart1's viewport coordinates).
    void Chart1DblClick(QPointF at);
    void Chart1ClickLegend();
    void UpDown2Click(bool next);
    void IncButtonClick();
    void DecButtonClick();
    // True when the key was taken.
    bool FormKeyDown(int key);
    void DrawCursorMarks();
    void RemoveCursorMarks();

    // The online timer's graph steps.
    void LiveChartStep();

    // TOptionsGraphics and TPageViews: the recording's slots mirrored on the window.
    void AddGraphic(const QString& name, std::uint16_t prmNo) override;
    void ClearGraphics() override;
    void DropUnmarkedGraphics() override;
    bool HasGraphics() const override;
    // A graphic file's slots, each in the place the file recorded it; the tool buttons follow.
    void RestoreGraphics(const std::array<GraphicSlotRecord, kGraphicSlotCount>& records);

    // The points the chart shows as curve 1, every sample of them (the ASCII export writes them),
    // and the chart's title as plain text.
    std::vector<QPointF> Curve1Points() const;
    QString ChartTitle() const;
    // What the graph print copies: the shown curves from the recording and the axes' ranges.
    struct TChartPrintSource ChartPrintSource() const;

    // Where the point of sample `x` of curve 1 is drawn, in Chart1's viewport coordinates.
    QPointF PointPosition(int64_t x) const;
    // The shown range and the bounds of the axes.
    int32_t PlotFirst() const { return ShownFirst; }
    int32_t PlotCount() const { return ShownCount; }
    AxisBounds ValueAxis() const;
    AxisBounds TimeAxis() const;
    // The points the chart was handed for curve 1 and curve 2.
    int64_t HandedPoints(int curve) const;
    // Rebuilds the reduction for the visible time range and the plot's width.
    void RebuildSeries();
    // The axes' label distances for their ranges and the plot's size.
    void UpdateTicks();

    // Controls, named as the form names them.
    QWidget* GraphPanel = nullptr;
    QChartView* Chart1 = nullptr;
    QChart* Chart = nullptr;
    QLineSeries* Series1 = nullptr;
    QLineSeries* Series2 = nullptr;
    QValueAxis* AxisX = nullptr;
    QValueAxis* AxisY = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* MinValue = nullptr;
    QLabel* MaxValue = nullptr;
    QLabel* DiffValue = nullptr;
    QLabel* GesamtCount = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* X1Point = nullptr;
    QLabel* Y1Point = nullptr;
    QLabel* X2Point = nullptr;
    QLabel* Y2Point = nullptr;
    QLabel* DiffX1X2 = nullptr;
    QLabel* DiffY1Y2 = nullptr;
    QPushButton* AutoUpdateButton = nullptr;
    QLineEdit* Edit1 = nullptr;
    QWidget* UpDown2 = nullptr;
    QToolButton* IncButton = nullptr;
    QToolButton* DecButton = nullptr;
    std::array<QToolButton*, kGraphicSlotCount> GrafikButtons{};
    QTimer* Timer2 = nullptr;

    // State, as graph mode keeps it.
    int32_t ChartStartIndex = 0;
    bool ChartTick = false;
    bool LiveChartMode = false;
    GraphExtremes Extremes;
    int32_t MaxPointIndex = 0;
    int32_t MinPointIndex = 0;
    AxisTrack Track;
    int64_t GraphCursor = 0;
    int32_t DifferenceClickCount = 0;
    GraphPoint DifferencePoint1;
    GraphPoint DifferencePoint2;
    GraphPoint KeyReferencePoint;
    int32_t LegendClickCount = 0;
    QPointer<QLabel> PointMark;
    QPointer<QLabel> CursorLine;
    QPointer<QLabel> CursorTriangle;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    bool LiveUpdateRuns() const;
    bool PagesVisible() const;
    void SetAxisRange(QValueAxis* axis, AxisBounds bounds);
    void SetTickInterval(QValueAxis* axis, double min, double max);
    // The sample that series position `p` holds, and the sample the cursor designates.
    int64_t SampleAtPosition(int64_t p) const { return int64_t(ShownFirst) + p; }
    int64_t CursorSample() const;
    // The time between two samples of the recording in 50 ms steps, as they were taken: the
    // configured sample time may have changed since.
    int32_t RecordedSampleTime() const;
    float Curve1Value(int64_t x) const;
    void PlacePointMark(int32_t position);
    void SetSeriesPoints();

    TMain& Window;
    GraphicBuffers& Graphics;
    QPointer<TPageBuilder> Pages;
    int ShownGraphic = 0;
    int32_t ShownFirst = 1;
    int32_t ShownCount = 0;
    CurveTwo ShownCurveTwo;
    QString Title;
};
