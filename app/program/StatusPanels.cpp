#include "app/program/StatusPanels.h"

#include "app/model/ImageList.h"
#include "app/model/LanguageTable.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace {

constexpr int kMsgParameterListOk = 35;
constexpr int kMsgParameterListOld = 36;
constexpr int kMsgParameterChanged = 37;

constexpr int kImageOnline = 19;
constexpr int kImageOffline = 20;
constexpr int kImageListOk = 21;
constexpr int kImageListChanged = 22;

// Places inside the panels: the icon square and the text of panel 1; clock, text and icon of
// panel 2.
constexpr int kIconX = 10;
constexpr int kIconY = 3;
constexpr int kIconSize = 15;
constexpr int kParameterTextX = 30;
constexpr int kClockX = 3;
constexpr int kOnlineTextX = 58;
constexpr int kOnlineIconX = 110;
constexpr int kProgressTop = 4;
constexpr int kProgressBottom = 18;

QColor ButtonFace() {
    return QApplication::palette().color(QPalette::Button);
}

// The image list's picture, or a plain mark where the list has none.
void DrawIcon(QPainter& painter, int index, int x, int y) {
    const QIcon icon = ImageListIcon(index);
    if (!icon.isNull()) {
        painter.drawPixmap(x, y, icon.pixmap(kIconSize, kIconSize));
        return;
    }
    QColor colour;
    switch (index) {
    case kImageOnline:
    case kImageListOk:
        colour = QColor(0, 160, 0);
        break;
    case kImageListChanged:
        colour = Qt::red;
        break;
    default:
        colour = Qt::darkGray;
        break;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(x + 2, y + 2, kIconSize - 4, kIconSize - 4);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

QImage NewCanvas(int width, const QColor& colour) {
    QImage image(width, TStatusPanels::kPanelHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

TStatusPanels::TStatusPanels(QLabel* parameterPanel, QLabel* onlinePanel)
    : ParameterLabel(parameterPanel), OnlineLabel(onlinePanel),
      ParameterCanvas(NewCanvas(kParameterPanelWidth, WindowColour())),
      OnlineCanvas(NewCanvas(kOnlinePanelWidth, WindowColour())) {
    ParameterColour = Qt::black;
    if (OnlineLabel)
        OnlineLabel->setFixedWidth(kOnlinePanelWidth);
}

QColor TStatusPanels::WindowColour() const {
    return QApplication::palette().color(QPalette::Window);
}

void TStatusPanels::ShowOnlineState(uint8_t state) {
    if (state == kRedrawLastState)
        state = LastOnlineState;
    else
        LastOnlineState = state;
    OnlineText = state != 0 ? QStringLiteral("Online!") : QStringLiteral("Offline!");
    if (state == 0)
        ClockText.clear();
    DrawOnline();
    Publish();
}

void TStatusPanels::ShowOnlineClock(const QString& clockText) {
    ClockText = clockText;
    DrawOnline();
    Publish();
}

void TStatusPanels::DrawOnline() {
    OnlineCanvas.fill(WindowColour());
    QPainter painter(&OnlineCanvas);
    painter.setPen(Qt::black);
    const int baseline = kPanelHeight - 5;
    painter.drawText(kClockX, baseline, ClockText);
    painter.drawText(kOnlineTextX, baseline, OnlineText);
    DrawIcon(painter, LastOnlineState != 0 ? kImageOnline : kImageOffline, kOnlineIconX, 3);
}

uint8_t TStatusPanels::ShowParameterState(uint8_t state, uint8_t current) {
    if (state == kRedrawLastState)
        state = LastParameterState;
    else
        LastParameterState = state;
    int icon = -1;
    uint8_t result = current;
    ParameterColour = Qt::black;
    switch (state) {
    case 0:
        result = 0;
        ParameterText.clear();
        break;
    case 1:
    case 4:
    case 5:
        result = state;
        icon = kImageListOk;
        ParameterText = LanguageText(kMsgParameterListOk);
        break;
    case 3:
        result = 3;
        icon = kImageListChanged;
        ParameterColour = Qt::red;
        ParameterText = LanguageText(kMsgParameterChanged);
        break;
    case 6:
        result = 6;
        icon = kImageListChanged;
        ParameterColour = Qt::red;
        ParameterText = LanguageText(kMsgParameterListOld);
        break;
    default:
        ParameterText.clear();
        break;
    }
    DrawParameter(icon);
    Publish();
    return result;
}

void TStatusPanels::DrawParameter(int iconIndex) {
    QPainter painter(&ParameterCanvas);
    // The icon square and the text line; the progress bar below them keeps its pixels.
    painter.fillRect(kIconX, kIconY, kIconSize, kIconSize, ButtonFace());
    painter.fillRect(kParameterTextX, 0, kParameterPanelWidth - kParameterTextX, kPanelHeight,
                     WindowColour());
    if (iconIndex >= 0)
        DrawIcon(painter, iconIndex, kIconX, kIconY);
    painter.setPen(ParameterColour);
    painter.drawText(kParameterTextX, kPanelHeight - 5, ParameterText);
}

void TStatusPanels::ShowStatusProgress(int steps, bool clear) {
    QPainter painter(&ParameterCanvas);
    if (clear)
        painter.fillRect(QRect(QPoint(kProgressX, kProgressTop),
                               QPoint(kProgressX + 1 + steps, kProgressBottom)),
                         WindowColour());
    else
        painter.fillRect(
            QRect(QPoint(kProgressX, kProgressTop), QPoint(kProgressX + steps, kProgressBottom)),
            Qt::blue);
    painter.end();
    Publish();
}

void TStatusPanels::Publish() {
    if (ParameterLabel)
        ParameterLabel->setPixmap(QPixmap::fromImage(ParameterCanvas));
    if (OnlineLabel)
        OnlineLabel->setPixmap(QPixmap::fromImage(OnlineCanvas));
}
