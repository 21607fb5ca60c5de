// The rules of graph mode that need no widget: the value axis, the zoom steps of the hidden axis
// buttons, the running extremes, the statistics, the measurement and the chart's texts.
#pragma once

#include "app/files/GraphicBuffers.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// "Time (step = "
inline constexpr int kMsgTimeStep = 125;
// The bottom axis counts sample steps; the time between two samples is this many ms per step.
inline constexpr int32_t kGraphTickMs = 50;

struct AxisBounds {
    int64_t Min = 0;
    int64_t Max = 0;
    friend bool operator==(const AxisBounds&, const AxisBounds&) = default;
};

// The range the value axis is scaled to: while live it only widens.
struct AxisTrack {
    int64_t Max = 0;
    int64_t Min = 0;
};

// The left axis for curves whose largest and smallest values are `max` and `min`: a tenth of the
// tracked range added on either side (an axis whose values are all negative ends as far above
// zero as its top lies below it), and, when not live, ten more where a bound would touch a curve.
AxisBounds ScaleValueBounds(AxisTrack& track, int64_t max, int64_t min, bool live);

// The bottom axis for the samples `first`..`count - 1`: from the first to the last; a graph of at
// most one point gets one sample either side of `first`, since an axis needs a range to show it.
AxisBounds TimeAxisBounds(int32_t first, int32_t count);

// The hidden axis buttons. Each returns the new bounds, or nothing when the axis stays.
// The up-down moves both bounds by a tenth of the range (10 at least); `next` moves them down.
std::optional<AxisBounds> ShiftValueAxis(AxisBounds axis, bool next);
// Zoom in and out by a hundredth of the axis centre's distance from zero (10 at least).
std::optional<AxisBounds> ZoomValueAxisIn(AxisBounds axis);
std::optional<AxisBounds> ZoomValueAxisOut(AxisBounds axis);

// About `wanted` steps of 1, 2 or 5 times a power of ten over [low, high]; 1 for an empty range.
double TickStep(double low, double high, int wanted);
// The distance of an axis' labels: the step above, at least 1 (the values are whole numbers),
// with at most `maxIntervals` of them between `min` and `max` in either order.
double NiceTickInterval(double min, double max, int maxIntervals);

// The running maximum and minimum of one graphic and the sample index of each.
struct GraphExtreme {
    int32_t Max = INT32_MIN;
    int32_t MaxIndex = 0;
    int32_t Min = INT32_MAX;
    int32_t MinIndex = 0;
};
using GraphExtremes = std::array<GraphExtreme, kGraphicSlotCount>;

// Takes samples `first`..`count - 1` of graphic `n` into its extremes; a value counts as the
// 32-bit float the chart draws.
void TrackExtremes(GraphExtreme& extreme, const GraphicBuffers& graphics, int n, int32_t first,
                   int32_t count);

// Smallest and largest value (as 32-bit floats) of samples `first`..`count - 1`; 0 and 0 when
// there is none.
struct CurveStatistics {
    double Min = 0;
    double Max = 0;
};
CurveStatistics CurveStatisticsOf(const GraphicBuffers& graphics, int n, int32_t first,
                                  int32_t count);

// A value as its shortest decimal text, without exponent.
QString ShortestValueText(double value);

// The second curve of a graphic, as its options give it.
struct CurveTwo {
    bool Enabled = false;
    int Graphic = 0; // 1..5
    float Factor = 1.0f;
    bool Additive = false;
};
// A sample of the second curve's graphic as the second curve shows it: plus the factor when
// additive, times it otherwise, in double precision.
inline double CurveTwoValue(double sample, double factor, bool additive) {
    return additive ? sample + factor : sample * factor;
}
// Sample `index` of the second curve.
double CurveTwoValue(const GraphicBuffers& graphics, const CurveTwo& curve, int32_t index);

// The factor as the title shows it: four decimals for graphics 1 and 2, four significant digits
// for graphics 3 to 5, with `decimalPoint`.
QString CurveFactorText(float factor, int graphic, QChar decimalPoint);
// The chart title: the graphic's name, and with a second curve "  +  ", its name and the factor.
QString ChartTitleText(const QString& name, const CurveTwo& curve, const QString& curveTwoName,
                       QChar decimalPoint);
// The chart's title as the chart takes it: the chart renders its title as rich text, so the plain
// title is escaped and every blank kept (names may hold several, and "<" or "&").
QString ChartTitleMarkup(const QString& title);
// The bottom axis title for a sample time of `sampleTime` steps of 50 ms.
QString SampleTimeAxisTitle(int32_t sampleTime);

// The time in ms between samples `x1` and `x2`, in 64 bits: half a million samples at the longest
// sample time do not fit 32.
int64_t MeasuredTimeMs(int64_t x1, int64_t x2, int32_t sampleTime);
