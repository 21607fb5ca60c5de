// The two bar displays of a parameter row: format "A" shows the value as a pointer under a
// nine-cell coloured bar, format "L" as a bar gauge.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>
#include <cstdint>

class QTabWidget;

// The bar picture of format "A": a 250 x 30 bitmap, cells in the upper half, pointer below.
inline constexpr int kBarBitmapWidth = 250;
inline constexpr int kBarBitmapHeight = 30;
// Rows draw the cells and place the pointer from this x.
inline constexpr int kBarOriginX = 7;
// The pointer's travel in pixels over the parameter's range.
inline constexpr int kBarPointerTravel = 234;

// The pointer's position 0..kBarPointerTravel for `value` between `min` and `max`: the full
// travel at or above `max`, 0 at or below `min`, otherwise proportional (truncated). The range is
// taken in 64 bits, so the widest 32-bit ranges do not overflow.
int BarPointerPosition(std::int64_t min, std::int64_t max, std::int64_t value);
// The pointer stands in the middle (green) cells.
bool BarPointerInMiddle(int position);

// Nine cells of 26 x 14 pixels from (x, y), red, red, yellow, lime, lime, lime, yellow, red, red,
// each with a black outline.
void DrawBarCells(QImage& bitmap, int x, int y);
// Clears the band below the cells (rows 15 to 29) with `background` and draws the pointer: a
// triangle with its tip at (x, y + 14) and its base from x - 8 to x + 8 at y + 22, lime when
// `inMiddle`, teal otherwise, outlined in black.
void DrawBarPointer(QImage& bitmap, int x, int y, bool inMiddle, const QColor& background);

// The image of a format "A" row with its bitmap. It starts with the cells at kBarOriginX and the
// pointer there in its outside colour.
class TBarImage : public QWidget {
    Q_OBJECT
public:
    // `background`: the main window's colour; an invalid colour takes the parent's window colour.
    explicit TBarImage(QWidget* parent = nullptr, const QColor& background = {});

    QImage& Bitmap() { return BarBitmap; }
    const QImage& Bitmap() const { return BarBitmap; }
    QColor Background() const { return BackgroundColor; }
    // Where the pointer's tip stands, and whether it is drawn in the middle colour.
    int PointerX() const { return PointerTipX; }
    bool PointerInMiddle() const { return PointerMiddle; }

    // Moves the pointer to `value` between `min` and `max` and shows the bitmap.
    void UpdatePointer(std::int64_t min, std::int64_t max, std::int64_t value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage BarBitmap;
    QColor BackgroundColor;
    int PointerTipX = kBarOriginX;
    bool PointerMiddle = false;
};

// The pointer of a bar row moves to `value`.
void UpdateBarPointer(TBarImage& image, std::int64_t min, std::int64_t max, std::int64_t value);

// A horizontal bar gauge: the part of the range up to the progress in the foreground colour, the
// rest in the background colour, the percentage written in the middle.
class TGauge : public QWidget {
    Q_OBJECT
public:
    explicit TGauge(QWidget* parent = nullptr);

    std::int32_t MinValue() const { return Minimum; }
    std::int32_t MaxValue() const { return Maximum; }
    std::int32_t Progress() const { return Current; }
    QColor ForeColor() const { return Foreground; }
    QColor BackColor() const { return BackgroundColor; }

    // The limits keep the progress inside them.
    void SetMinValue(std::int32_t value);
    void SetMaxValue(std::int32_t value);
    // Kept between the limits.
    void SetProgress(std::int32_t value);
    void SetForeColor(const QColor& color);
    void SetBackColor(const QColor& color);

    // The progress in percent of the range (0 when the range is empty), computed in 64 bits.
    int PercentDone() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t Minimum = 0;
    std::int32_t Maximum = 100;
    std::int32_t Current = 0;
    QColor Foreground = Qt::black;
    QColor BackgroundColor = Qt::white;
};

// The control name of the gauge of a parameter number: "Gauge" and the number in decimal.
QString GaugeName(int number);

// Searches `pages` in order, on each the controls placed directly on it, for the first gauge
// named GaugeName(number); its progress becomes the low 32 bits of `value` and it is repainted
// at once. No such gauge: nothing happens.
void SetGaugeByName(const QList<QWidget*>& pages, int number, std::int64_t value);
// The same over the pages of a page control.
void SetGaugeByName(const QTabWidget* pageControl, int number, std::int64_t value);
