#include "app/program/ElidedText.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <algorithm>

namespace {

// QLineEdit's own margins around its text.
constexpr int kLineEditHorizontalMargin = 2;
constexpr int kLineEditVerticalMargin = 1;

QString Elided(const QWidget& widget, const QString& text, int width) {
    return widget.fontMetrics().elidedText(text, Qt::ElideRight, std::max(width, 0));
}

// Draws a label's cut text and shows the whole text as hint when it is cut; plain labels and
// texts that fit are left to the label.
class LabelElider : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint && event->type() != QEvent::ToolTip)
            return false;
        auto* label = qobject_cast<QLabel*>(watched);
        if (!label || label->text() == ShownText(*label))
            return false;
        if (event->type() == QEvent::Paint) {
            QPainter painter(label);
            label->style()->drawItemText(&painter, label->contentsRect(), label->alignment(),
                                         label->palette(), label->isEnabled(), ShownText(*label),
                                         label->foregroundRole());
            return true;
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), label->text(), label);
        return true;
    }
};

class WholeTextHint : public QObject {
public:
    WholeTextHint(TElidingLineEdit* edit, QObject* parent) : QObject(parent), Edit(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !Edit || !Edit->TextCut())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), Edit->text(),
                           qobject_cast<QWidget*>(watched));
        return true;
    }

private:
    QPointer<TElidingLineEdit> Edit;
};

} // namespace

void ElideLongText(QLabel* label) {
    label->installEventFilter(new LabelElider(label));
    // The text decides the label's height only; the layout gives it its width.
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    label->setWordWrap(false);
}

QString ShownText(const QLabel& label) {
    if (label.textFormat() == Qt::RichText || label.text().isEmpty())
        return label.text();
    return Elided(label, label.text(), label.contentsRect().width());
}

QRect TElidingLineEdit::TextArea() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    area = area.marginsRemoved(textMargins());
    return area.adjusted(kLineEditHorizontalMargin, kLineEditVerticalMargin,
                         -kLineEditHorizontalMargin, -kLineEditVerticalMargin);
}

QString TElidingLineEdit::ShownText() const {
    if (hasFocus())
        return text();
    return Elided(*this, text(), TextArea().width());
}

bool TElidingLineEdit::TextCut() const {
    return Elided(*this, text(), TextArea().width()) != text();
}

void TElidingLineEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus() || !TextCut() || echoMode() != Normal) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(TextArea(), Qt::AlignLeft | Qt::AlignVCenter, ShownText());
}

void ShowWholeTextAsHint(QWidget* widget, TElidingLineEdit* edit) {
    if (widget && edit)
        widget->installEventFilter(new WholeTextHint(edit, widget));
}
