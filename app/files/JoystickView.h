// The joystick characteristic on its page: the picture drawn from the parameters 0x5000 to
// 0x5007 and the live marker with its read-out, moved by the cyclic value 0x5008. The geometry
// and the drawing are JoystickCurve's; this class owns the page's controls.
#pragma once

#include "app/files/JoystickCurve.h"

#include <QObject>
#include <QPointer>
#include <optional>

class QLabel;
class QWidget;

class TJoystickView : public QObject {
public:
    explicit TJoystickView(QObject* parent);
    ~TJoystickView() override;

    // The page that holds parameter 0x5000; the parameters taken so far are forgotten.
    void SetJoystickSheet(QWidget* page);
    void SetJoystickParameter(uint16_t number, uint16_t value);
    void ResetJoystickParameters();
    bool JoystickParametersComplete() const;
    // The picture, from the page's size; nothing when the parameters are incomplete.
    void DrawJoystickCurve();
    // The marker for a raw angle (0..2047 per turn) and the raw current (its low byte counts).
    void DrawJoystickMarker(int32_t x, int32_t y);
    // Whether the read-out includes the current.
    bool JoystickHasY = false;

    TJoystickParameters Parameters;
    QPointer<QWidget> Page;
    // The geometry of the picture drawn last.
    std::optional<TJoystickGeometry> Drawing;
    QPointer<QLabel> Frame;
    QPointer<QLabel> MarkerText;
    QPointer<QLabel> Dot;
    QPointer<QLabel> Line;
    QPointer<QLabel> Triangle;

private:
    void ReleaseMarker();
};
