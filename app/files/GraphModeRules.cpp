#include "app/files/GraphModeRules.h"

#include "app/model/LanguageTable.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

AxisBounds ScaleValueBounds(AxisTrack& track, int64_t max, int64_t min, bool live) {
    if (live) {
        track.Max = std::max(track.Max, max);
        track.Min = std::min(track.Min, min);
    } else {
        track.Max = max;
        track.Min = min;
    }
    const int64_t dMax = track.Max / 10;
    const int64_t dMin = track.Min / 10;
    AxisBounds axis;
    if (track.Max >= 0 && track.Min >= 0) {
        axis.Max = track.Max + dMax;
        axis.Min = track.Min - dMin;
    } else if (track.Max < 0 && track.Min < 0) {
        axis.Min = track.Min + dMin;
        axis.Max = -(track.Max + dMax);
    } else {
        axis.Min = track.Min + dMin;
        axis.Max = track.Max + dMax;
    }
    if (!live) {
        if (track.Max == axis.Max)
            axis.Max += 10;
        if (track.Min == axis.Min)
            axis.Min -= 10;
    }
    return axis;
}

AxisBounds TimeAxisBounds(int32_t first, int32_t count) {
    const int64_t last = int64_t(count) - 1;
    if (last > first)
        return {first, last};
    return {int64_t(first) - 1, int64_t(first) + 1};
}

std::optional<AxisBounds> ShiftValueAxis(AxisBounds axis, bool next) {
    int64_t step = (axis.Max - axis.Min) / 10;
    if (step == 0)
        step = 10;
    if (next)
        step = -step;
    const AxisBounds moved{axis.Min + step, axis.Max + step};
    if (moved.Max > moved.Min)
        return moved;
    return std::nullopt;
}

namespace {

int64_t ZoomStep(AxisBounds axis) {
    // Absolute: an axis centred below zero must narrow on zoom in like any other.
    const int64_t step = std::abs(((axis.Min + axis.Max) / 2) / 100);
    return step == 0 ? 10 : step;
}

} // namespace

std::optional<AxisBounds> ZoomValueAxisIn(AxisBounds axis) {
    const int64_t step = ZoomStep(axis);
    if (axis.Max - step > axis.Min + step)
        return AxisBounds{axis.Min + step, axis.Max - step};
    return std::nullopt;
}

std::optional<AxisBounds> ZoomValueAxisOut(AxisBounds axis) {
    const int64_t step = ZoomStep(axis);
    if (axis.Max + step > axis.Min - step)
        return AxisBounds{axis.Min - step, axis.Max + step};
    return std::nullopt;
}

double TickStep(double low, double high, int wanted) {
    const double span = high - low;
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    const double raw = span / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10 * power;
}

double NiceTickInterval(double min, double max, int maxIntervals) {
    return std::max(1.0,
                    TickStep(std::min(min, max), std::max(min, max), std::max(maxIntervals, 1)));
}

namespace {

int32_t TruncatedToInt32(float value) {
    const double v = std::trunc(double(value));
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

void TrackExtremes(GraphExtreme& extreme, const GraphicBuffers& graphics, int n, int32_t first,
                   int32_t count) {
    for (int32_t i = first; i < count; ++i) {
        const float v = float(graphics.GraphicSample(n, i));
        if (double(v) > double(extreme.Max)) {
            extreme.Max = TruncatedToInt32(v);
            extreme.MaxIndex = i;
        }
        if (double(v) < double(extreme.Min)) {
            extreme.Min = TruncatedToInt32(v);
            extreme.MinIndex = i;
        }
    }
}

CurveStatistics CurveStatisticsOf(const GraphicBuffers& graphics, int n, int32_t first,
                                  int32_t count) {
    if (first >= count)
        return {};
    float lo = float(graphics.GraphicSample(n, first));
    float hi = lo;
    for (int32_t i = first + 1; i < count; ++i) {
        const float v = float(graphics.GraphicSample(n, i));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {double(lo), double(hi)};
}

QString ShortestValueText(double value) {
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

double CurveTwoValue(const GraphicBuffers& graphics, const CurveTwo& curve, int32_t index) {
    return CurveTwoValue(graphics.GraphicSample(curve.Graphic, index), double(curve.Factor),
                         curve.Additive);
}

QString CurveFactorText(float factor, int graphic, QChar decimalPoint) {
    QString text = graphic <= 2 ? QString::number(double(factor), 'f', 4)
                                : QString::number(double(factor), 'g', 4);
    text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

QString ChartTitleText(const QString& name, const CurveTwo& curve, const QString& curveTwoName,
                       QChar decimalPoint) {
    QString title = name + QLatin1Char(' ');
    if (curve.Enabled && curve.Graphic >= 1 && curve.Graphic <= kGraphicSlotCount)
        title += QStringLiteral("  +  ") + curveTwoName + QLatin1Char(' ') +
                 (curve.Additive ? QStringLiteral("(+") : QStringLiteral("(*")) +
                 CurveFactorText(curve.Factor, curve.Graphic, decimalPoint) + QLatin1Char(')');
    return title;
}

QString ChartTitleMarkup(const QString& title) {
    QString markup = title.toHtmlEscaped();
    markup.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    return markup;
}

QString SampleTimeAxisTitle(int32_t sampleTime) {
    const int64_t ms = int64_t(sampleTime) * kGraphTickMs;
    const QString head = LanguageText(kMsgTimeStep) + QLatin1Char(' ');
    if (ms < 1000)
        return head + QString::number(ms) + QStringLiteral("ms )");
    return head + QString::number(ms / 1000) + QLatin1Char(',') +
           QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0')) + QStringLiteral(" sec )");
}

int64_t MeasuredTimeMs(int64_t x1, int64_t x2, int32_t sampleTime) {
    return (x2 - x1) * int64_t(sampleTime) * kGraphTickMs;
}
