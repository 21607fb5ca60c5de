// The status bar's two owner-drawn panels: the parameter state with the progress bar (panel 1)
// and the online state with the online clock (panel 2). Each is painted into an image of its own,
// which its label shows; the last state drawn is kept so that 0xFF draws it again.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>

class QLabel;

// Given to the drawing operations: draw the last state again.
inline constexpr uint8_t kRedrawLastState = 0xFF;

class TStatusPanels {
public:
    static constexpr int kParameterPanelWidth = 240;
    // Room for a clock of hours, the state text and its picture side by side.
    static constexpr int kOnlinePanelWidth = 130;
    static constexpr int kPanelHeight = 20;
    static constexpr int kProgressX = 4;

    // The labels of panels 1 and 2 (either may be none); panel 2 gets the width it needs.
    TStatusPanels(QLabel* parameterPanel, QLabel* onlinePanel);

    // state 0: "Offline!", any other: "Online!"; 0xFF: the last state. State 0 also wipes the
    // clock.
    void ShowOnlineState(uint8_t state);
    // Draws the parameter state and returns the `ParameterState` it leaves: the state itself for
    // 0, 1, 3, 4, 5 and 6, `current` for any other (drawn blank); 0xFF draws the last state again.
    uint8_t ShowParameterState(uint8_t state, uint8_t current);
    // A bar of `steps` pixels filled blue, or wiped (one pixel more) with `clear`.
    void ShowStatusProgress(int steps, bool clear);
    void ShowOnlineClock(const QString& clockText);

    uint8_t LastOnlineState = 0;
    uint8_t LastParameterState = 0;
    // What is drawn now, for the window's hints and for tests.
    QString OnlineText;
    QString ClockText;
    QString ParameterText;
    QColor ParameterColour;
    const QImage& ParameterImage() const { return ParameterCanvas; }
    const QImage& OnlineImage() const { return OnlineCanvas; }
    QColor WindowColour() const;

private:
    void DrawOnline();
    void DrawParameter(int iconIndex);
    void Publish();

    QLabel* ParameterLabel;
    QLabel* OnlineLabel;
    QImage ParameterCanvas;
    QImage OnlineCanvas;
};
