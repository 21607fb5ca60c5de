#include "app/files/JoystickView.h"
#include "app/program/Named.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QWidget>

namespace {

QPixmap DotPicture() {
    QPixmap picture(7, 7);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(Qt::green));
    painter.setBrush(QColor(Qt::green));
    painter.drawEllipse(0, 0, 6, 6);
    return picture;
}

QPixmap TrianglePicture() {
    QPixmap picture(7, 7);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygon({QPoint(7, 7), QPoint(3, 0), QPoint(0, 7)}));
    return picture;
}

QLabel* PictureLabel(QWidget* page, const char* name, const QPixmap& picture, const QRect& place) {
    auto* label = Named(new QLabel(page), name);
    label->setPixmap(picture);
    label->setGeometry(place);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

void Release(QPointer<QLabel>& control) {
    delete control.data();
    control = nullptr;
}

} // namespace

TJoystickView::TJoystickView(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("JoystickView"));
}

TJoystickView::~TJoystickView() {
    ReleaseMarker();
    Release(Frame);
}

void TJoystickView::SetJoystickSheet(QWidget* page) {
    Page = page;
    Parameters.Mask = 0;
}

void TJoystickView::SetJoystickParameter(uint16_t number, uint16_t value) {
    Parameters.Set(number, value);
}

void TJoystickView::ResetJoystickParameters() {
    Parameters.Mask = 0;
}

bool TJoystickView::JoystickParametersComplete() const {
    return Page && Parameters.Complete();
}

void TJoystickView::DrawJoystickCurve() {
    Release(Frame);
    if (!JoystickParametersComplete())
        return;
    QSize size = Page->size();
    // A page not shown yet has the size its page control gives every page.
    if (Page->parentWidget() && !Page->testAttribute(Qt::WA_Resized))
        size = Page->parentWidget()->size();
    const TJoystickGeometry geometry(Parameters, size.width(), size.height());
    const QImage picture = DrawJoystickCurveImage(geometry);
    if (picture.isNull()) {
        Drawing.reset();
        return;
    }
    Drawing = geometry;
    Frame = Named(new QLabel(Page), "JoystickCurve");
    Frame->setGeometry(TJoystickGeometry::kFrameLeft, TJoystickGeometry::kFrameTop,
                       geometry.FrameWidth(), geometry.FrameHeight());
    Frame->setPixmap(QPixmap::fromImage(picture));
    Frame->show();
    // Like a picture painted on the page: the rows' value boxes and buttons stay above it and can
    // be used, their texts lie beneath it.
    Frame->lower();
    for (QLabel* label : Page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label != Frame)
            label->lower();
    // The marker stays on top of a new picture.
    for (QLabel* control : {MarkerText.data(), Dot.data(), Line.data(), Triangle.data()})
        if (control)
            control->raise();
}

void TJoystickView::ReleaseMarker() {
    Release(MarkerText);
    Release(Dot);
    Release(Line);
    Release(Triangle);
}

void TJoystickView::DrawJoystickMarker(int32_t x, int32_t y) {
    if (!JoystickParametersComplete() || !Drawing)
        return;
    const TJoystickMarker marker = JoystickMarkerFor(*Drawing, x, y, JoystickHasY);
    ReleaseMarker();
    MarkerText = Named(new QLabel(marker.Text, Page), "JoystickReadOut");
    MarkerText->setGeometry(40, 4, 400, 16);
    MarkerText->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = MarkerText->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    MarkerText->setPalette(palette);
    QFont font = MarkerText->font();
    font.setPixelSize(12);
    MarkerText->setFont(font);
    Dot = PictureLabel(Page, "JoystickDot", DotPicture(), QRect(marker.DotX, marker.DotTop, 7, 7));
    QPixmap line(1, 42);
    line.fill(Qt::black);
    Line = PictureLabel(Page, "JoystickLine", line, QRect(marker.LineX, marker.LineTop, 1, 42));
    Triangle = PictureLabel(Page, "JoystickTriangle", TrianglePicture(),
                            QRect(marker.LineX - 3, marker.LineTop - 3, 7, 7));
    for (QLabel* control : {MarkerText.data(), Dot.data(), Line.data(), Triangle.data()}) {
        control->show();
        control->raise();
    }
}
