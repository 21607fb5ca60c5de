#include "app/model/BarDisplay.h"

#include <QPainter>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kCellCount = 9;
constexpr int kCellWidth = 26;
constexpr int kCellHeight = 14;
constexpr int kPointerBandTop = 15;
constexpr int kPointerHeight = 8; // tip to base
constexpr int kMiddleFirst = 112;
constexpr int kMiddleLast = 122;

const QColor kCellColors[kCellCount] = {Qt::red,   Qt::red,    Qt::yellow, Qt::green, Qt::green,
                                        Qt::green, Qt::yellow, Qt::red,    Qt::red};
const QColor kMiddleColor = Qt::green;            // lime
const QColor kOutsideColor = QColor(0, 128, 128); // teal

// Black or white, whichever contrasts more with `background` (relative luminance as the
// accessibility guidelines define it: black wins above about 0.18).
QColor ReadableTextOn(const QColor& background) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(background.redF()) +
                             0.7152 * linear(background.greenF()) +
                             0.0722 * linear(background.blueF());
    const double onBlack = (luminance + 0.05) / 0.05;
    const double onWhite = 1.05 / (luminance + 0.05);
    return onBlack >= onWhite ? QColor(Qt::black) : QColor(Qt::white);
}

void SetPixel(QImage& bitmap, int x, int y, const QColor& color) {
    if (bitmap.rect().contains(x, y))
        bitmap.setPixelColor(x, y, color);
}

void FillRect(QImage& bitmap, const QRect& rect, const QColor& color) {
    const QRect clipped = rect.intersected(bitmap.rect());
    if (clipped.isEmpty())
        return;
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(clipped, color);
}

} // namespace

int BarPointerPosition(std::int64_t min, std::int64_t max, std::int64_t value) {
    if (value >= max)
        return kBarPointerTravel;
    if (value <= min)
        return 0;
    // min < value < max here, so both differences are positive and fit 64 bits unsigned.
    const auto offset =
        static_cast<double>(static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(min));
    const auto span =
        static_cast<double>(static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min));
    const double position = offset * (kBarPointerTravel / span);
    return std::clamp(static_cast<int>(std::trunc(position)), 0, kBarPointerTravel);
}

bool BarPointerInMiddle(int position) {
    return position >= kMiddleFirst && position <= kMiddleLast;
}

void DrawBarCells(QImage& bitmap, int x, int y) {
    for (int k = 0; k < kCellCount; ++k) {
        const int left = x + kCellWidth * k;
        const int right = left + kCellWidth;
        FillRect(bitmap, QRect(QPoint(left, y), QPoint(right - 1, y + kCellHeight - 1)),
                 kCellColors[k]);
        for (int column = left; column <= right; ++column) {
            SetPixel(bitmap, column, y, Qt::black);
            SetPixel(bitmap, column, y + kCellHeight, Qt::black);
        }
        for (int row = y; row <= y + kCellHeight; ++row) {
            SetPixel(bitmap, left, row, Qt::black);
            SetPixel(bitmap, right, row, Qt::black);
        }
    }
}

void DrawBarPointer(QImage& bitmap, int x, int y, bool inMiddle, const QColor& background) {
    FillRect(bitmap, QRect(0, kPointerBandTop, kBarBitmapWidth, kBarBitmapHeight - kPointerBandTop),
             background);
    const QColor fill = inMiddle ? kMiddleColor : kOutsideColor;
    for (int step = 0; step <= kPointerHeight; ++step) {
        for (int dx = -step; dx <= step; ++dx) {
            const bool edge = dx == -step || dx == step || step == kPointerHeight;
            SetPixel(bitmap, x + dx, y + kCellHeight + step, edge ? QColor(Qt::black) : fill);
        }
    }
}

TBarImage::TBarImage(QWidget* parent, const QColor& background)
    : QWidget(parent),
      BackgroundColor(background.isValid() ? background : palette().color(QPalette::Window)) {
    setFixedSize(kBarBitmapWidth, kBarBitmapHeight);
    // Every bar starts as the same picture: it is drawn once per background colour and shared
    // until its pointer moves.
    static QImage resting;
    if (resting.isNull() || resting.pixel(0, kBarBitmapHeight - 1) != BackgroundColor.rgb()) {
        resting = QImage(kBarBitmapWidth, kBarBitmapHeight, QImage::Format_RGB32);
        resting.fill(BackgroundColor);
        DrawBarCells(resting, kBarOriginX, 0);
        DrawBarPointer(resting, kBarOriginX, 0, false, BackgroundColor);
    }
    BarBitmap = resting;
}

void TBarImage::UpdatePointer(std::int64_t min, std::int64_t max, std::int64_t value) {
    const int position = BarPointerPosition(min, max, value);
    const int tipX = position + kBarOriginX;
    const bool middle = BarPointerInMiddle(position);
    // Cyclic values come every tick: a pointer that stays where it is (at first: at the start
    // in its outside colour, as the resting picture shows it) is not drawn again.
    if (tipX == PointerTipX && middle == PointerMiddle)
        return;
    PointerTipX = tipX;
    PointerMiddle = middle;
    DrawBarPointer(BarBitmap, PointerTipX, 0, PointerMiddle, BackgroundColor);
    update();
}

void TBarImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, BarBitmap);
}

void UpdateBarPointer(TBarImage& image, std::int64_t min, std::int64_t max, std::int64_t value) {
    image.UpdatePointer(min, max, value);
}

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

void TGauge::SetMinValue(std::int32_t value) {
    Minimum = value;
    Maximum = std::max(Maximum, Minimum);
    Current = std::clamp(Current, Minimum, Maximum);
    update();
}

void TGauge::SetMaxValue(std::int32_t value) {
    Maximum = value;
    Minimum = std::min(Minimum, Maximum);
    Current = std::clamp(Current, Minimum, Maximum);
    update();
}

void TGauge::SetProgress(std::int32_t value) {
    Current = std::clamp(value, Minimum, Maximum);
    update();
}

void TGauge::SetForeColor(const QColor& color) {
    Foreground = color;
    update();
}

void TGauge::SetBackColor(const QColor& color) {
    BackgroundColor = color;
    update();
}

int TGauge::PercentDone() const {
    const std::int64_t span = std::int64_t{Maximum} - Minimum;
    if (span <= 0)
        return 0;
    return static_cast<int>((std::int64_t{Current} - Minimum) * 100 / span);
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(inner, BackgroundColor);
    const std::int64_t span = std::int64_t{Maximum} - Minimum;
    const int filled =
        span > 0 ? static_cast<int>((std::int64_t{Current} - Minimum) * inner.width() / span) : 0;
    painter.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), Foreground);
    // The percentage is written in the colour that reads best on the part of the bar under it:
    // white over a dark fill, black over a light one.
    const QString text = QStringLiteral("%1%").arg(PercentDone());
    painter.setClipRect(QRect(inner.left(), inner.top(), filled, inner.height()));
    painter.setPen(ReadableTextOn(Foreground));
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.setClipRect(
        QRect(inner.left() + filled, inner.top(), inner.width() - filled, inner.height()));
    painter.setPen(ReadableTextOn(BackgroundColor));
    painter.drawText(inner, Qt::AlignCenter, text);
}

QString GaugeName(int number) {
    return QStringLiteral("Gauge") + QString::number(number);
}

void SetGaugeByName(const QList<QWidget*>& pages, int number, std::int64_t value) {
    const QString name = GaugeName(number);
    for (QWidget* page : pages) {
        if (!page)
            continue;
        if (auto* gauge = page->findChild<TGauge*>(name, Qt::FindDirectChildrenOnly)) {
            gauge->SetProgress(static_cast<std::int32_t>(value));
            gauge->repaint();
            return;
        }
    }
}

void SetGaugeByName(const QTabWidget* pageControl, int number, std::int64_t value) {
    if (!pageControl)
        return;
    QList<QWidget*> pages;
    for (int i = 0; i < pageControl->count(); ++i)
        pages.append(pageControl->widget(i));
    SetGaugeByName(pages, number, value);
}
