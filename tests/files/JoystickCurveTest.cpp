#include "app/files/JoystickCurve.h"

#include <QColor>
#include <QImage>
#include <array>
#include <gtest/gtest.h>

namespace {

// A page of 600 x 400: H 360, W 560, baseline 280, axis length 530, 13 pixels per mA.
constexpr int kPageWidth = 600;
constexpr int kPageHeight = 400;

struct Values {
    uint16_t Range = 20;
    uint16_t FullScale = 90;
    uint16_t BandStart = 0;
    uint16_t BandWidth = 0;
    uint16_t Code = 4; // mode 0: one-sided linear
    uint16_t Switch1 = 30;
    uint16_t Switch2 = 60;
    uint16_t Pattern = 0;
};

TJoystickParameters Parameters(const Values& v) {
    TJoystickParameters p;
    const uint16_t values[] = {v.Range, v.FullScale, v.BandStart, v.BandWidth,
                               v.Code,  v.Switch1,   v.Switch2,   v.Pattern};
    for (uint16_t n = 0; n < 8; ++n)
        p.Set(static_cast<uint16_t>(kJoystickFirstPrm + n), values[n]);
    return p;
}

TJoystickGeometry Geometry(const Values& v) {
    return TJoystickGeometry(Parameters(v), kPageWidth, kPageHeight);
}

// The frame holds the bitmap at (2, 2); probes name bitmap points.
QColor BitmapPixel(const QImage& frame, int x, int y) {
    return frame.pixelColor(x + 2, y + 2);
}

// Whether a pixel of `colour` lies within one pixel of the bitmap point.
bool ColourNear(const QImage& frame, int x, int y, Qt::GlobalColor colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (BitmapPixel(frame, x + dx, y + dy) == QColor(colour))
                return true;
    return false;
}

TEST(JoystickCurveTest, ParametersAreTakenOnlyFromTheirTables) {
    struct Case {
        uint16_t Number;
        uint16_t Value;
        bool Taken;
    };
    const Case cases[] = {
        {0x5000, 0, true},  {0x5000, 20, true}, {0x5000, 4, true},  {0x5000, 10, false},
        {0x5004, 4, true},  {0x5004, 2, true},  {0x5004, 14, true}, {0x5004, 3, false},
        {0x5004, 7, false}, {0x5007, 99, true}, {0x5008, 1, false}, {0x4FFF, 1, false},
    };
    for (const Case& c : cases) {
        TJoystickParameters p;
        p.Set(c.Number, c.Value);
        EXPECT_EQ(p.Mask != 0, c.Taken) << std::hex << c.Number << " = " << std::dec << c.Value;
    }
    TJoystickParameters p = Parameters({});
    EXPECT_TRUE(p.Complete());
    EXPECT_EQ(p.OutputRange, 1);
    p.Mask = 0;
    p.Set(0x5000, 4);
    EXPECT_EQ(p.OutputRange, 2);
    EXPECT_FALSE(p.Complete());

    // Characteristic code -> mode, and the switching patterns.
    const std::pair<uint16_t, int> modes[] = {{4, 0},  {5, 1}, {6, 2}, {12, 3}, {13, 4},
                                              {14, 5}, {0, 6}, {1, 7}, {2, 8}};
    for (const auto& [code, mode] : modes) {
        TJoystickParameters q;
        q.Set(0x5004, code);
        EXPECT_EQ(q.Mode, mode) << code;
    }
    EXPECT_EQ(JoystickSwitchSteps(5).Sw1, 10);
    EXPECT_EQ(JoystickSwitchSteps(5).Sw2, -10);
    EXPECT_EQ(JoystickSwitchSteps(8).Sw1, 10);
    EXPECT_EQ(JoystickSwitchSteps(8).Sw2, 10);
    EXPECT_EQ(JoystickSwitchSteps(9).Sw1, 0);
    EXPECT_EQ(JoystickSwitchSteps(9).Sw2, 0);
}

TEST(JoystickCurveTest, AxisRangeAndZeroFollowTheGroup) {
    const TJoystickGeometry one = Geometry({});
    EXPECT_EQ(one.H, 360);
    EXPECT_EQ(one.W, 560);
    EXPECT_EQ(one.Y0, 280);
    EXPECT_EQ(one.Lo, 0);
    EXPECT_EQ(one.Hi, 100); // 90 rounded up to the next multiple of 20
    EXPECT_DOUBLE_EQ(one.S, 5.3);
    EXPECT_DOUBLE_EQ(one.Xz, 17);
    EXPECT_DOUBLE_EQ(one.M, 13);

    Values left;
    left.Code = 12; // mode 3: drawn to the left
    EXPECT_DOUBLE_EQ(Geometry(left).Xz, 17 + 530);

    Values both;
    both.Code = 0; // mode 6: two-sided
    const TJoystickGeometry two = Geometry(both);
    EXPECT_EQ(two.Lo, -100);
    EXPECT_EQ(two.Hi, 100);
    EXPECT_DOUBLE_EQ(two.Xz, 17 + 265);

    Values exact;
    exact.FullScale = 80;
    EXPECT_EQ(Geometry(exact).Hi, 80);
}

TEST(JoystickCurveTest, CurrentAlongTheCharacteristic) {
    struct Case {
        const char* Name;
        Values V;
        double Angle;
        double Current;
    };
    Values range4;
    range4.Range = 4;
    Values band;
    band.BandStart = 20;
    band.BandWidth = 10; // k = 20 / 80
    Values quadratic;
    quadratic.Code = 1; // mode 7: two-sided quadratic; band from 0 in group 2
    quadratic.BandStart = 50;
    quadratic.BandWidth = 10;
    Values equal;
    equal.FullScale = 45;
    equal.BandWidth = 45; // full scale counts as 46: k = 20 / 1
    const Case cases[] = {
        {"linear middle", {}, 45, 10},
        {"linear end", {}, 90, 20},
        {"4..20 mA starts at 4", range4, 0, 4},
        {"4..20 mA middle", range4, 45, 12},
        {"before the band", band, 20, 5},
        {"inside the band", band, 25, 5},
        {"after the band goes on from the plateau", band, 50, 10},
        {"quadratic plateau from 0", quadratic, 5, 0},
        {"quadratic after the plateau", quadratic, 50, 20.0 * 1600 / 6400},
        {"band as wide as full scale: plateau", equal, 44, 0},
        {"band as wide as full scale: k = 20", equal, 45.5, 10},
        {"limited to 20 mA", equal, 47, 20},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Geometry(c.V).CurrentAt(c.Angle), c.Current, 1e-9) << c.Name;
}

TEST(JoystickCurveTest, PictureProbes) {
    const QImage frame = DrawJoystickCurveImage(Geometry({}));
    ASSERT_EQ(frame.size(), QSize(570, 360));
    // Black frame, yellow drawing area, white switch area.
    EXPECT_EQ(frame.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(BitmapPixel(frame, 300, 20), QColor(Qt::yellow));
    EXPECT_EQ(BitmapPixel(frame, 300, 320), QColor(Qt::white));
    // The angle axis on the baseline, the current axis at 0 degrees.
    EXPECT_EQ(BitmapPixel(frame, 400, 280), QColor(Qt::black));
    EXPECT_EQ(BitmapPixel(frame, 17, 100), QColor(Qt::black));
    // The linear curve: 10 mA at 45 degrees, 20 mA at 90.
    EXPECT_TRUE(ColourNear(frame, 17 + 238, 280 - 130, Qt::red));
    EXPECT_TRUE(ColourNear(frame, 17 + 477, 280 - 260, Qt::red));
    EXPECT_FALSE(ColourNear(frame, 17 + 238, 280 - 60, Qt::red));
    // The full-scale line: every sixth row at 90 degrees.
    EXPECT_EQ(BitmapPixel(frame, 17 + 477, 6), QColor(Qt::blue));
    EXPECT_NE(BitmapPixel(frame, 17 + 477, 9), QColor(Qt::blue));
    // No switching pattern: both traces run straight.
    EXPECT_EQ(BitmapPixel(frame, 100, 360 - 28), QColor(Qt::blue));
    EXPECT_EQ(BitmapPixel(frame, 400, 360 - 12), QColor(Qt::blue));
}

TEST(JoystickCurveTest, SwitchTracesStepAtTheirAngles) {
    Values v;
    v.Pattern = 5; // SW1 +10 (starts raised, falls), SW2 -10 (rises)
    const QImage frame = DrawJoystickCurveImage(Geometry(v));
    const int sw1 = 17 + 159; // 30 degrees
    const int sw2 = 17 + 318; // 60 degrees
    EXPECT_EQ(BitmapPixel(frame, sw1 - 20, 360 - 38), QColor(Qt::blue));
    EXPECT_EQ(BitmapPixel(frame, sw1 + 20, 360 - 28), QColor(Qt::blue));
    EXPECT_NE(BitmapPixel(frame, sw1 + 20, 360 - 38), QColor(Qt::blue));
    EXPECT_EQ(BitmapPixel(frame, sw1, 360 - 33), QColor(Qt::blue));
    EXPECT_EQ(BitmapPixel(frame, sw2 - 20, 360 - 12), QColor(Qt::blue));
    EXPECT_EQ(BitmapPixel(frame, sw2 + 20, 360 - 22), QColor(Qt::blue));

    // Two-sided: SW2 switches on the negative side, at -60 degrees.
    v.Code = 0;
    const TJoystickGeometry two = Geometry(v);
    const QImage mirrored = DrawJoystickCurveImage(two);
    const int left = static_cast<int>(two.Xz - two.S * 60);
    EXPECT_EQ(BitmapPixel(mirrored, left - 10, 360 - 12), QColor(Qt::blue));
    EXPECT_EQ(BitmapPixel(mirrored, left + 10, 360 - 22), QColor(Qt::blue));
}

TEST(JoystickCurveTest, TwoSidedQuadraticCurveIsFlatAroundZero) {
    Values v;
    v.Code = 1;
    v.BandWidth = 10;
    const TJoystickGeometry g = Geometry(v);
    const QImage frame = DrawJoystickCurveImage(g);
    for (const int side : {1, -1}) {
        // 5 degrees out: still on the baseline; 90 degrees out: at 20 mA.
        EXPECT_TRUE(ColourNear(frame, static_cast<int>(g.Xz + side * g.S * 5), 280, Qt::red))
            << side;
        EXPECT_TRUE(ColourNear(frame, static_cast<int>(g.Xz + side * g.S * 90), 20, Qt::red))
            << side;
    }
}

// The band covers the whole full scale: the curve stays on its plateau and rises to 20 mA in the
// one degree after it.
TEST(JoystickCurveTest, BandAsWideAsFullScaleRisesInTheDegreeAfterIt) {
    Values v;
    v.FullScale = 45;
    v.BandWidth = 45;
    const TJoystickGeometry g = Geometry(v);
    const QImage frame = DrawJoystickCurveImage(g);
    EXPECT_TRUE(ColourNear(frame, static_cast<int>(g.Xz + g.S * 30), g.Y0, Qt::red));
    EXPECT_TRUE(ColourNear(frame, static_cast<int>(g.Xz + g.S * 45.5), g.Y0 - 10 * 13, Qt::red));
    EXPECT_TRUE(ColourNear(frame, static_cast<int>(g.Xz + g.S * 46), g.Y0 - 20 * 13, Qt::red));
}

TEST(JoystickCurveTest, LargeOrZeroFullScaleAndSmallPagesDrawSafely) {
    Values large;
    large.FullScale = 65535;
    large.BandWidth = 65535;
    const QImage frame = DrawJoystickCurveImage(Geometry(large));
    EXPECT_EQ(frame.size(), QSize(570, 360));

    Values zero;
    zero.FullScale = 0;
    const QImage empty = DrawJoystickCurveImage(Geometry(zero));
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(BitmapPixel(empty, 17, 280), QColor(Qt::yellow)); // no axis

    EXPECT_TRUE(DrawJoystickCurveImage(TJoystickGeometry(Parameters({}), 60, 100)).isNull());
}

TEST(JoystickCurveTest, MarkerPlaceAndReadOut) {
    struct Case {
        const char* Name;
        Values V;
        int32_t X;
        int32_t Y;
        bool HasY;
        int Angle;
        const char* Text;
    };
    Values range4;
    range4.Range = 4;
    Values wide;
    wide.FullScale = 200;
    Values wideLeft = wide;
    wideLeft.Code = 5; // mode 1
    Values wideCubic = wide;
    wideCubic.Code = 6; // mode 2
    Values wideTwo = wide;
    wideTwo.Code = 0;
    const Case cases[] = {
        {"4..20 mA at 0", range4, 0, 0, true, 0, "X: 0(grd)  Y: 4(mA)"},
        {"4..20 mA at 255", range4, 0, 255, true, 0, "X: 0(grd)  Y: 20(mA)"},
        {"0..20 mA, tenths truncated", {}, 256, 100, true, 45, "X: 45(grd)  Y: 7.8(mA)"},
        {"without current", {}, 256, 100, false, 45, "X: 45(grd)"},
        // The marker stops at the end of the drawn axis; the read-out says the device's angle.
        {"limited upwards", {}, 1024, 0, false, 90, "X: 180(grd)"},
        {"mode 0 keeps 180", wide, 1024, 0, false, 180, "X: 180(grd)"},
        {"mode 1 keeps 180", wideLeft, 1024, 0, false, 180, "X: 180(grd)"},
        // Past the drawn axis to the other side: at its end, or at 0 for a one-sided curve.
        {"mode 2 turns back, one-sided", wideCubic, 1024, 0, false, 0, "X: 180(grd)"},
        {"two-sided turns back", wideTwo, 1536, 0, false, -90, "X: 270(grd)"},
        {"two-sided within the full scale", wideTwo, 1024, 0, false, -180, "X: 180(grd)"},
        {"two-sided limited downwards", {.Code = 0}, 1200, 0, false, -90, "X: 211(grd)"},
        // The byte above the current only says that there is one.
        {"bits above the current ignored", {}, 0, 0x1FF, true, 0, "X: 0(grd)  Y: 20(mA)"},
    };
    for (const Case& c : cases) {
        const TJoystickGeometry g = Geometry(c.V);
        const TJoystickMarker m = JoystickMarkerFor(g, c.X, c.Y, c.HasY);
        EXPECT_EQ(m.Angle, c.Angle) << c.Name;
        EXPECT_EQ(m.Text, QString::fromLatin1(c.Text)) << c.Name;
        // On the drawn axis, within the frame.
        EXPECT_GE(m.LineX, TJoystickGeometry::kFrameLeft + g.X0) << c.Name;
        EXPECT_LE(m.LineX, TJoystickGeometry::kFrameLeft + g.X0 + g.L + 4) << c.Name;
    }

    // Places on the page: the dot's centre over the curve point, the line under the axis.
    const TJoystickGeometry g = Geometry({});
    const TJoystickMarker m = JoystickMarkerFor(g, 256, 255, true);
    EXPECT_EQ(m.DotX, static_cast<int>(17 + 5.3 * 45 + 16));
    EXPECT_EQ(m.DotTop, 280 - 260 + 19);
    EXPECT_EQ(m.LineX, static_cast<int>(17 + 5.3 * 45 + 18));
    EXPECT_EQ(m.LineTop, 280 + 56);
    Values left;
    left.Code = 12;
    const TJoystickGeometry gl = Geometry(left);
    const TJoystickMarker ml = JoystickMarkerFor(gl, 256, 0, false);
    EXPECT_EQ(ml.LineX, static_cast<int>(gl.Xz - 5.3 * 45 + 19));
    EXPECT_EQ(ml.DotTop, 280 + 19);
}

// Every mode over a turn, full scale 90: the marker stays on the drawn axis (0..90 one-sided,
// -90..90 two-sided), while the read-out follows the device through the whole turn. Modes from 2
// on count the upper half turn as negative angles, which read out plus 360.
TEST(JoystickCurveTest, ReadOutSaysTheDevicesAngleWhileTheMarkerStaysOnTheAxis) {
    const int32_t xs[] = {256, 1024, 1200, 1536, 2047};
    using Texts = std::array<const char*, 5>;
    const Texts whole = {"X: 45(grd)", "X: 180(grd)", "X: 210(grd)", "X: 270(grd)", "X: 359(grd)"};
    const Texts signedHalf = {"X: 45(grd)", "X: 180(grd)", "X: 211(grd)", "X: 270(grd)",
                              "X: 0(grd)"};
    struct Row {
        uint16_t Code;
        std::array<int, 5> Marker;
        Texts Text;
    };
    const Row rows[] = {
        {4, {45, 90, 90, 90, 90}, whole},        // mode 0: one-sided to the right
        {5, {45, 90, 90, 90, 90}, whole},        // mode 1
        {6, {45, 0, 0, 0, 0}, signedHalf},       // mode 2
        {12, {45, 0, 0, 0, 0}, signedHalf},      // mode 3: drawn to the left
        {13, {45, 0, 0, 0, 0}, signedHalf},      // mode 4
        {14, {45, 0, 0, 0, 0}, signedHalf},      // mode 5
        {0, {45, -90, -90, -90, 0}, signedHalf}, // mode 6: two-sided
        {1, {45, -90, -90, -90, 0}, signedHalf}, // mode 7
        {2, {45, -90, -90, -90, 0}, signedHalf}, // mode 8
    };
    for (const Row& r : rows) {
        Values v;
        v.Code = r.Code;
        const TJoystickGeometry g = Geometry(v);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(::testing::Message() << "mode " << g.Drawn.Mode << ", x " << xs[i]);
            const TJoystickMarker m = JoystickMarkerFor(g, xs[i], 0, false);
            EXPECT_EQ(m.Angle, r.Marker[size_t(i)]);
            EXPECT_EQ(m.Text.toStdString(), r.Text[size_t(i)]);
            // The marker's line stands on the drawn axis.
            const double axisX = g.Drawn.Group() == 1 ? g.Xz - g.S * m.Angle : g.Xz + g.S * m.Angle;
            EXPECT_GE(axisX, g.X0);
            EXPECT_LE(axisX, g.X0 + g.L);
        }
    }
}

} // namespace
