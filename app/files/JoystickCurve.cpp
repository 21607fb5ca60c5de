#include "app/files/JoystickCurve.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Characteristic code of 0x5004 -> mode.
constexpr std::array<std::pair<int, int>, 9> kModeTable = {
    {{4, 0}, {5, 1}, {6, 2}, {12, 3}, {13, 4}, {14, 5}, {0, 6}, {1, 7}, {2, 8}}};
// Switching pattern 0..8 -> bits 0-1 SW1 (1 up, 2 down), bits 2-3 SW2 (4 up, 8 down).
constexpr std::array<int, 9> kSwitchPatterns = {0, 1, 2, 4, 8, 6, 9, 5, 10};

constexpr int kSwitchStep = 10;
constexpr int kTextPixels = 11;

// The characteristic is sampled this many times per pixel column it spans.
constexpr int kSamplesPerColumn = 4;

double Power(double base, int exponent) {
    double result = 1;
    for (int n = 0; n < exponent; ++n)
        result *= base;
    return result;
}

QFont SmallFont() {
    QFont font;
    font.setPixelSize(kTextPixels);
    return font;
}

// Text with its top-left corner at (x, y); the axes' label offsets are measured from that corner.
void TextAt(QPainter& painter, double x, double y, const QString& text) {
    painter.drawText(QRectF(x, y, 200, kTextPixels + 6), Qt::AlignLeft | Qt::AlignTop, text);
}

class CurvePainter {
public:
    CurvePainter(const TJoystickGeometry& g, QImage& bitmap) : G(g), P(&bitmap) {
        P.setFont(SmallFont());
    }

    void AngleAxis() {
        const int group = G.Drawn.Group();
        P.setPen(Qt::black);
        P.drawLine(G.X0, G.Y0, G.X0 + G.L, G.Y0);
        const int n = (G.Hi - G.Lo) / 20;
        const int base = G.Lo / 20;
        // At a large full scale many ticks share a pixel column; one of them is drawn there.
        int lastColumn = -1;
        for (int q = 0; q <= n; ++q) {
            const double x = G.X0 + q * 20 * G.S;
            const int column = static_cast<int>(x);
            int label = 0;
            if (group == 2) {
                label = std::abs(20 * (q + base));
            } else {
                label = group == 0 ? 20 * (q + base) : 20 * (n - q + base);
                if (label < 0)
                    label += 360;
            }
            int d = q * G.S >= 100 ? 10 : 6;
            if (label >= 100)
                d += 4;
            if (label == 0) {
                TextAt(P, x + 3 - d, G.Y0 + 4, QStringLiteral("0"));
            } else if (column == lastColumn) {
                continue;
            } else if (n <= 16 || q % 2 == 1) {
                TextAt(P, x - d, G.Y0 + 4, QString::number(label));
            }
            P.drawLine(QPointF(x, G.Y0 - 4), QPointF(x, G.Y0 + 3));
            lastColumn = column;
        }
    }

    void CurrentAxis() {
        const int top = G.Y0 - (G.H - 100);
        P.setPen(Qt::black);
        P.drawLine(QPointF(G.Xz, G.Y0), QPointF(G.Xz, top));
        TextAt(P, G.Xz - 10, top - 20, QStringLiteral("mA"));
        for (int c = 0; c <= 20; c += 2) {
            const double y = G.Y0 - c * G.M;
            P.drawLine(QPointF(G.Xz - 4, y), QPointF(G.Xz + 3, y));
            if (c == 0)
                continue;
            int d = c < 10 ? 12 : 18;
            if (G.Drawn.Group() == 1)
                d = -6;
            TextAt(P, G.Xz - d, G.Y0 - 6 - c * G.M, QString::number(c));
        }
    }

    void LimitLine(int side) {
        P.setPen(Qt::blue);
        const double x = G.Xz + side * G.S * G.Drawn.FullScale;
        for (int y = 0; y < G.H - 6; y += 6)
            P.drawPoint(QPointF(x, y));
    }

    // The polyline of the characteristic: its angles step through every pixel column it covers,
    // with the corners of the dead band taken exactly.
    void Characteristic(int side) {
        const TJoystickParameters& p = G.Drawn;
        const double b = p.OutputRange == 2 ? 4.0 : 0.0;
        const double t = std::trunc(G.S * 100) * side;
        // A dead band as wide as the full scale leaves one more degree for the rise to 20 mA.
        const double fullScale = p.FullScale + (p.FullScale == p.BandWidth ? 1 : 0);
        const double columns = std::abs(t) * fullScale * 0.01;
        const auto steps = static_cast<int>(std::clamp(std::ceil(columns * kSamplesPerColumn), 1.0,
                                                       double(kSamplesPerColumn) * 8192));
        std::vector<double> angles;
        angles.reserve(static_cast<size_t>(steps) + 3);
        for (int k = 0; k < steps; ++k)
            angles.push_back(fullScale * k / steps);
        for (const double edge : {double(p.BandStart), double(p.BandStart) + p.BandWidth})
            if (edge > 0 && edge < fullScale)
                angles.push_back(edge);
        angles.push_back(fullScale);
        std::sort(angles.begin(), angles.end());

        QPolygonF line;
        line.reserve(static_cast<qsizetype>(angles.size()) + 1);
        line << QPointF(G.Xz, G.Y0 - b * G.M);
        for (const double a : angles)
            line << QPointF(std::trunc(t * a * 0.01 + G.Xz),
                            std::trunc(G.Y0 - G.CurrentAt(a) * G.M));
        P.setPen(Qt::red);
        P.drawPolyline(line);
    }

    void SwitchLine(int output, int side) {
        const TSwitchSteps steps = JoystickSwitchSteps(G.Drawn.SwitchCode);
        const int step = output == 1 ? steps.Sw1 : steps.Sw2;
        int y = output == 1 ? G.H - 28 : G.H - 12;
        if (step > 0)
            y -= step;
        double switchX = 0;
        if (output == 1)
            switchX = G.Xz + side * G.S * G.Drawn.Switch1;
        else if (G.Drawn.Group() == 2)
            // The copy holds 360 - switch2: the switching point lies on the other side of zero.
            switchX = G.Xz + side * G.S * (G.Drawn.Switch2 - 360);
        else
            switchX = G.Xz + side * G.S * G.Drawn.Switch2;
        const double start = side > 0 ? 2 : G.W + 2;
        const double end = start + side * G.W;

        P.setPen(Qt::blue);
        const bool beforeStart = side > 0 ? switchX <= start : switchX >= start;
        const bool pastEnd = side > 0 ? switchX > end : switchX < end;
        if (step == 0 || pastEnd) {
            P.drawLine(QPointF(start, y), QPointF(end, y));
        } else if (beforeStart) {
            P.drawLine(QPointF(start, y + step), QPointF(end, y + step));
        } else {
            const double x = std::trunc(switchX);
            P.drawLine(QPointF(start, y), QPointF(x, y));
            P.drawLine(QPointF(x, y), QPointF(x, y + step));
            P.drawLine(QPointF(x, y + step), QPointF(end, y + step));
        }
        if (output == 2 && G.Drawn.Group() != 2 && G.Drawn.Switch2 > G.Drawn.FullScale &&
            step != 0) {
            // The switching point lies beyond the drawn range: an arrow head points outward.
            P.drawLine(QPointF(start, y), QPointF(start + side * 5, y - 5));
            P.drawLine(QPointF(start, y), QPointF(start + side * 5, y + 5));
            const double textX = side > 0 ? start + 8 : start - 35;
            TextAt(P, textX, y - 6 - kTextPixels - 2, QStringLiteral("SW2"));
        }
    }

private:
    const TJoystickGeometry& G;
    QPainter P;
};

} // namespace

void TJoystickParameters::Set(uint16_t number, uint16_t value) {
    if (number < kJoystickFirstPrm || number > kJoystickLastPrm)
        return;
    const int bit = number - kJoystickFirstPrm;
    switch (number) {
    case 0x5000:
        if (value == 0)
            OutputRange = 0;
        else if (value == 20)
            OutputRange = 1;
        else if (value == 4)
            OutputRange = 2;
        else
            return;
        break;
    case 0x5001:
        FullScale = value;
        break;
    case 0x5002:
        BandStart = value;
        break;
    case 0x5003:
        BandWidth = value;
        break;
    case 0x5004: {
        const auto found = std::find_if(kModeTable.begin(), kModeTable.end(),
                                        [&](const auto& entry) { return entry.first == value; });
        if (found == kModeTable.end())
            return;
        Mode = found->second;
        break;
    }
    case 0x5005:
        Switch1 = value;
        break;
    case 0x5006:
        Switch2 = value;
        break;
    default:
        SwitchCode = value;
        break;
    }
    Mask = static_cast<uint8_t>(Mask | (1u << bit));
}

TSwitchSteps JoystickSwitchSteps(int32_t switchCode) {
    const int bits = switchCode >= 0 && switchCode < int(kSwitchPatterns.size())
                         ? kSwitchPatterns[switchCode]
                         : 0;
    TSwitchSteps steps;
    if (bits & 1)
        steps.Sw1 = -kSwitchStep;
    else if (bits & 2)
        steps.Sw1 = kSwitchStep;
    if (bits & 4)
        steps.Sw2 = -kSwitchStep;
    else if (bits & 8)
        steps.Sw2 = kSwitchStep;
    return steps;
}

TJoystickGeometry::TJoystickGeometry(const TJoystickParameters& parameters, int pageWidth,
                                     int pageHeight)
    : Drawn(parameters), H(pageHeight - 40), W(pageWidth - 40) {
    if (Drawn.Group() == 2) {
        Drawn.BandStart = 0;
        Drawn.Switch2 = 360 - Drawn.Switch2;
    }
    Y0 = H - 80;
    L = W - 30;
    Hi = (Drawn.FullScale + 19) / 20 * 20;
    Lo = Drawn.Group() == 2 ? -Hi : 0;
    S = Hi > Lo ? double(L) / (Hi - Lo) : 0;
    M = (H - 100) * 0.05;
    // The angle 0 lies where the axis writes its label 0.
    const int n = (Hi - Lo) / 20;
    int zeroQ = 0;
    if (Drawn.Group() == 1)
        zeroQ = n;
    else if (Drawn.Group() == 2)
        zeroQ = n / 2;
    Xz = X0 + zeroQ * 20 * S;
}

double TJoystickGeometry::CurrentAt(double angle) const {
    const TJoystickParameters& p = Drawn;
    const double b = p.OutputRange == 2 ? 4.0 : 0.0;
    const int power = p.Shape() + 1;
    double fullScale = p.FullScale;
    if (p.FullScale == p.BandWidth)
        fullScale += 1;
    const double k = (20 - b) / Power(fullScale - p.BandWidth, power);
    const double bandStart = p.BandStart;
    const double bandEnd = bandStart + p.BandWidth;
    double current = 0;
    if (angle > bandStart && angle < bandEnd) {
        current = k * Power(bandStart, power) + b;
    } else {
        // Past the band the curve goes on from the plateau's level.
        const double offset = p.BandWidth > 0 && angle >= bandEnd ? p.BandWidth : 0;
        current = k * Power(angle - offset, power) + b;
    }
    return std::min(current, 20.0);
}

QImage DrawJoystickCurveImage(const TJoystickGeometry& g) {
    if (!g.Drawable())
        return {};
    QImage frame(g.FrameWidth(), g.FrameHeight(), QImage::Format_RGB32);
    frame.fill(Qt::black);
    QImage bitmap(g.W + 6, g.H - 4, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    {
        QPainter fill(&bitmap);
        fill.fillRect(QRect(QPoint(1, 1), QPoint(g.W + 7, g.H - 51)), Qt::yellow);
        fill.fillRect(QRect(QPoint(1, g.H - 50), QPoint(g.W + 7, g.H - 3)), Qt::white);
    }
    if (g.Drawn.FullScale > 0) {
        CurvePainter draw(g, bitmap);
        switch (g.Drawn.Group()) {
        case 0:
            draw.AngleAxis();
            draw.CurrentAxis();
            draw.Characteristic(1);
            draw.LimitLine(1);
            draw.SwitchLine(1, 1);
            draw.SwitchLine(2, 1);
            break;
        case 1:
            draw.AngleAxis();
            draw.CurrentAxis();
            draw.Characteristic(-1);
            draw.LimitLine(-1);
            draw.SwitchLine(1, -1);
            draw.SwitchLine(2, -1);
            break;
        default:
            draw.AngleAxis();
            draw.CurrentAxis();
            draw.Characteristic(1);
            draw.Characteristic(-1);
            draw.LimitLine(1);
            draw.LimitLine(-1);
            draw.SwitchLine(1, 1);
            draw.SwitchLine(2, 1);
            break;
        }
    }
    QPainter(&frame).drawImage(TJoystickGeometry::kBitmapInFrame, TJoystickGeometry::kBitmapInFrame,
                               bitmap);
    return frame;
}

TJoystickMarker JoystickMarkerFor(const TJoystickGeometry& g, int32_t x, int32_t y, bool hasY) {
    TJoystickMarker marker;
    const TJoystickParameters& p = g.Drawn;
    if (p.Mode >= 2 && x >= 1024)
        x -= 2048;
    const int deg = x * 360 / 2048;
    // The marker stays on the drawn axis: a deflection past the full scale, to either side, is
    // shown at its end, one to the undrawn side of a one-sided curve at 0. The read-out says the
    // device's angle as it is, within one turn (a negative one plus 360).
    const int lowest = p.Group() == 2 ? -p.FullScale : 0;
    marker.Angle = std::clamp(deg, lowest, p.FullScale);
    marker.DeviceAngle = deg < 0 ? deg + 360 : deg;
    // The current is the byte in bits 16..23 of the live value; the byte above it only says
    // whether the device sends a current at all.
    const int32_t raw = y & 0xFF;
    const int32_t scaled = p.OutputRange == 2 ? (raw * 4) / 5 + 51 : raw;
    const double current = scaled * 20.0 / 255.0;
    marker.TenthsMa = scaled * 200 / 255;

    marker.DotTop = static_cast<int>(std::trunc(g.Y0 - current * g.M + 19));
    marker.LineTop = g.Y0 + 56;
    if (p.Group() == 1) {
        marker.LineX = static_cast<int>(std::trunc(g.Xz - g.S * marker.Angle + 19));
        marker.DotX = static_cast<int>(std::trunc(g.Xz - g.S * marker.Angle + 16));
    } else {
        marker.LineX = static_cast<int>(std::trunc(g.Xz + g.S * marker.Angle + 18));
        marker.DotX = static_cast<int>(std::trunc(g.Xz + g.S * marker.Angle + 16));
    }
    marker.Text =
        QStringLiteral("X: ") + QString::number(marker.DeviceAngle) + QStringLiteral("(grd)");
    if (hasY) {
        QString currentText = QString::number(marker.TenthsMa / 10);
        if (marker.TenthsMa % 10 != 0)
            currentText += u'.' + QString::number(marker.TenthsMa % 10);
        marker.Text += QStringLiteral("  Y: ") + currentText + QStringLiteral("(mA)");
    }
    return marker;
}
