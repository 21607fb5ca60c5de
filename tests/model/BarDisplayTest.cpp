// The bar picture with its pointer (format "A") and the bar gauge (format "L").
#include "app/model/BarDisplay.h"

#include <QTabWidget>
#include <gtest/gtest.h>

#include <limits>

namespace {

const QColor kLime(0, 255, 0);
const QColor kTeal(0, 128, 128);
const QColor kBackground(212, 208, 200);

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

TEST(BarDisplay, PointerPositions) {
    const struct {
        std::int64_t min, max, value;
        int position;
    } cases[] = {
        {0, 234, 117, 117},
        {0, 234, 300, 234},
        {0, 234, -5, 0},
        {0, 234, 234, 234},
        {0, 234, 0, 0},
        {-100, 100, 0, 117},
        {0, 1000, 999, 233},
        {0, 3, 1, 78},
        {5, 5, 5, 234}, // an empty range: at or above the maximum
        // The widest 32-bit range would overflow in 32 bits.
        {kInt32Min, kInt32Max, 0, 117},
        {kInt32Min, kInt32Max, kInt32Max - 1, 233},
        {kInt32Min, kInt32Max, kInt32Min + 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BarPointerPosition(c.min, c.max, c.value), c.position)
            << c.min << ".." << c.max << " value " << c.value;

    EXPECT_FALSE(BarPointerInMiddle(111));
    EXPECT_TRUE(BarPointerInMiddle(112));
    EXPECT_TRUE(BarPointerInMiddle(122));
    EXPECT_FALSE(BarPointerInMiddle(123));
}

TEST(BarDisplay, TheBarStartsWithItsCellsAndThePointerOutside) {
    TBarImage image(nullptr, kBackground);
    const QImage& bitmap = image.Bitmap();
    ASSERT_EQ(bitmap.size(), QSize(250, 30));

    const QColor cells[] = {Qt::red,   Qt::red,    Qt::yellow, Qt::green, Qt::green,
                            Qt::green, Qt::yellow, Qt::red,    Qt::red};
    for (int k = 0; k < 9; ++k) {
        const int left = 7 + 26 * k;
        EXPECT_EQ(bitmap.pixelColor(left + 13, 7), cells[k]) << "cell " << k;
        // One-pixel black outline around each cell.
        EXPECT_EQ(bitmap.pixelColor(left, 7), QColor(Qt::black)) << "cell " << k;
        EXPECT_EQ(bitmap.pixelColor(left + 13, 0), QColor(Qt::black)) << "cell " << k;
        EXPECT_EQ(bitmap.pixelColor(left + 13, 14), QColor(Qt::black)) << "cell " << k;
    }
    EXPECT_EQ(bitmap.pixelColor(241, 7), QColor(Qt::black));
    EXPECT_EQ(bitmap.pixelColor(242, 7), kBackground);
    EXPECT_EQ(bitmap.pixelColor(3, 7), kBackground);

    EXPECT_EQ(image.PointerX(), 7);
    EXPECT_FALSE(image.PointerInMiddle());
    EXPECT_EQ(bitmap.pixelColor(7, 20), kTeal);
    EXPECT_EQ(bitmap.pixelColor(7, 22), QColor(Qt::black)); // the base line
    EXPECT_EQ(bitmap.pixelColor(7, 25), kBackground);
}

TEST(BarDisplay, ThePointerMovesToTheValue) {
    TBarImage image(nullptr, kBackground);
    const QImage& bitmap = image.Bitmap();

    UpdateBarPointer(image, 0, 234, 117);
    EXPECT_EQ(image.PointerX(), 124);
    EXPECT_TRUE(image.PointerInMiddle());
    EXPECT_EQ(bitmap.pixelColor(124, 20), kLime);
    EXPECT_EQ(bitmap.pixelColor(7, 20), kBackground); // the old pointer is gone
    EXPECT_EQ(bitmap.pixelColor(124 + 9, 22), kBackground);
    EXPECT_EQ(bitmap.pixelColor(124 + 5, 7), QColor(Qt::green)); // cells stay

    UpdateBarPointer(image, 0, 234, 300);
    EXPECT_EQ(image.PointerX(), 241);
    EXPECT_FALSE(image.PointerInMiddle());
    EXPECT_EQ(bitmap.pixelColor(241, 20), kTeal);
    EXPECT_EQ(bitmap.pixelColor(124, 20), kBackground);

    UpdateBarPointer(image, 0, 234, -5);
    EXPECT_EQ(image.PointerX(), 7);
    EXPECT_EQ(bitmap.pixelColor(7, 20), kTeal);

    // What is shown is the bitmap.
    const QImage shown = image.grab().toImage();
    EXPECT_EQ(shown.pixelColor(7, 20), kTeal);
    EXPECT_EQ(shown.pixelColor(7 + 26 * 4 + 13, 7), QColor(Qt::green));
}

TEST(BarDisplay, TheGaugeKeepsItsProgressInsideItsRange) {
    TGauge gauge;
    gauge.SetMinValue(-50);
    gauge.SetMaxValue(150);
    gauge.SetProgress(50);
    EXPECT_EQ(gauge.PercentDone(), 50);
    gauge.SetProgress(400);
    EXPECT_EQ(gauge.Progress(), 150);
    EXPECT_EQ(gauge.PercentDone(), 100);
    gauge.SetProgress(-400);
    EXPECT_EQ(gauge.Progress(), -50);
    EXPECT_EQ(gauge.PercentDone(), 0);

    // The widest 32-bit range.
    gauge.SetMinValue(std::numeric_limits<std::int32_t>::min());
    gauge.SetMaxValue(std::numeric_limits<std::int32_t>::max());
    gauge.SetProgress(0);
    EXPECT_EQ(gauge.PercentDone(), 50);
}

TEST(BarDisplay, TheGaugeFillsItsProgressInTheForegroundColour) {
    TGauge gauge;
    gauge.resize(240, 20);
    gauge.SetForeColor(Qt::blue);
    gauge.SetBackColor(Qt::white);
    gauge.SetMaxValue(100);
    gauge.SetProgress(25);
    const QImage shown = gauge.grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 3), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(200, 3), QColor(Qt::white));
}

class GaugePages : public ::testing::Test {
protected:
    GaugePages() {
        for (int i = 0; i < 2; ++i)
            pages.append(new QWidget(&tabs));
        // A gauge of the same name inside a panel is not placed directly on the page.
        auto* panel = new QWidget(pages[0]);
        nested = new TGauge(panel);
        nested->setObjectName(GaugeName(4660));
        nested->SetMaxValue(1000);
        target = new TGauge(pages[1]);
        target->setObjectName(GaugeName(4660));
        target->SetMaxValue(1000);
        other = new TGauge(pages[1]);
        other->setObjectName(GaugeName(466));
        other->SetMaxValue(1000);
        for (QWidget* page : pages)
            tabs.addTab(page, QStringLiteral("page"));
    }

    QTabWidget tabs;
    QList<QWidget*> pages;
    TGauge* nested = nullptr;
    TGauge* target = nullptr;
    TGauge* other = nullptr;
};

TEST_F(GaugePages, TheFirstGaugeOfTheNumberOnAPageTakesTheLow32Bits) {
    EXPECT_EQ(GaugeName(4660), u"Gauge4660");
    SetGaugeByName(pages, 4660, (std::int64_t{1} << 32) + 321);
    EXPECT_EQ(target->Progress(), 321);
    EXPECT_EQ(nested->Progress(), 0);
    EXPECT_EQ(other->Progress(), 0);

    SetGaugeByName(&tabs, 466, 77);
    EXPECT_EQ(other->Progress(), 77);
    EXPECT_EQ(target->Progress(), 321);
}

TEST_F(GaugePages, ANumberWithoutGaugeChangesNothing) {
    SetGaugeByName(pages, 4661, 500);
    SetGaugeByName(static_cast<QTabWidget*>(nullptr), 4660, 500);
    EXPECT_EQ(target->Progress(), 0);
    EXPECT_EQ(nested->Progress(), 0);
    EXPECT_EQ(other->Progress(), 0);
}

} // namespace
