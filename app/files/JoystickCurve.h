// The characteristic of a joystick-like sensor without widgets: the eight parameters 0x5000 to
// 0x5007 as the type file and the device give them, the picture drawn from them, and the place
// and read-out of the live marker. The picture is computed per pixel column, so its cost follows
// the width of the page, never the full-scale angle.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

inline constexpr uint16_t kJoystickFirstPrm = 0x5000;
inline constexpr uint16_t kJoystickLastPrm = 0x5007;
inline constexpr uint8_t kJoystickAllParameters = 0xFF;

struct TJoystickParameters {
    uint8_t Mask = 0;        // bit n: parameter 0x5000 + n was taken
    int32_t OutputRange = 0; // 0 and 1: 0..20 mA, 2: 4..20 mA
    int32_t FullScale = 0;   // degrees at 20 mA
    int32_t BandStart = 0;   // dead band, degrees
    int32_t BandWidth = 0;
    int32_t Mode = 0; // 0..8: group = Mode / 3, shape = Mode % 3
    int32_t Switch1 = 0;
    int32_t Switch2 = 0;
    int32_t SwitchCode = 0;

    // Takes one parameter; an output range other than 0, 20, 4, a characteristic code outside
    // the mode table and numbers outside 0x5000..0x5007 are not taken.
    void Set(uint16_t number, uint16_t value);
    bool Complete() const { return Mask == kJoystickAllParameters; }
    int32_t Group() const { return Mode / 3; }
    int32_t Shape() const { return Mode % 3; }
};

// The two outputs' steps in pixels from the switching pattern: negative up, positive down, 0 none.
struct TSwitchSteps {
    int32_t Sw1 = 0;
    int32_t Sw2 = 0;
};
TSwitchSteps JoystickSwitchSteps(int32_t switchCode);

// Where things lie for a page of the given size; all coordinates are those of the drawing bitmap
// except the frame's place, which is on the page.
struct TJoystickGeometry {
    TJoystickGeometry(const TJoystickParameters& parameters, int pageWidth, int pageHeight);

    TJoystickParameters Drawn; // the copy drawn: group 2 counts bandStart 0, switch2 360 - it
    int H = 0;
    int W = 0;
    int X0 = 17;
    int Y0 = 0;
    int L = 0;
    int Lo = 0;
    int Hi = 0;
    double S = 0;  // pixels per degree
    double Xz = 0; // x of the angle 0
    double M = 0;  // pixels per mA

    // Large enough to hold the axes.
    bool Drawable() const { return W > 40 && H > 110; }
    // The frame's place on the page and the bitmap's place in the frame.
    static constexpr int kFrameLeft = 17;
    static constexpr int kFrameTop = 20;
    static constexpr int kBitmapInFrame = 2;
    int FrameWidth() const { return W + 10; }
    int FrameHeight() const { return H; }

    // The characteristic's current in mA at `angle` degrees (dead band, shape, 20 mA limit).
    double CurrentAt(double angle) const;
};

// The frame image: black, with the drawing bitmap at (2, 2). Null when the page is too small.
QImage DrawJoystickCurveImage(const TJoystickGeometry& geometry);

// The live marker for a raw angle (0..2047 per turn) and a raw current (bits 16..23 of the live
// value, 0..255), in page coordinates.
struct TJoystickMarker {
    QString Text;
    int DotX = 0;
    int DotTop = 0;
    int LineX = 0;
    int LineTop = 0;
    int Angle = 0;        // degrees, limited to the drawn axis: where the marker stands
    int DeviceAngle = 0;  // degrees as the device gives them, 0..359: what the read-out says
    int32_t TenthsMa = 0; // the current truncated to 0.1 mA
};
TJoystickMarker JoystickMarkerFor(const TJoystickGeometry& geometry, int32_t x, int32_t y,
                                  bool hasY);
