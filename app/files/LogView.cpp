#include "app/files/LogView.h"

#include <QPainter>

namespace {

// The list's font is 12 pixels high.
constexpr int kFontPixels = 12;
constexpr int kTextIndent = 5;
constexpr int kLayoutBatch = 2000;

} // namespace

TLogViewModel::TLogViewModel(TLogViewLines lines, QObject* parent)
    : QAbstractListModel(parent), Lines(std::move(lines)) {}

int TLogViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Lines.Count());
}

QVariant TLogViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Lines.Count() || role != Qt::DisplayRole)
        return {};
    return Lines.Line(index.row());
}

void TLogLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QString line = index.data(Qt::DisplayRole).toString();
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect,
                      selected ? option.palette.highlight() : option.palette.brush(QPalette::Base));
    QFont font = option.font;
    font.setBold(Search.Highlights(line));
    painter->setFont(font);
    painter->setPen(selected ? Qt::white : Qt::black);
    painter->drawText(option.rect.adjusted(kTextIndent, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
    painter->restore();
}

QSize TLogLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    (void)index;
    QFont font = option.font;
    font.setBold(true);
    return {option.rect.width(), QFontMetrics(font).height()};
}

TLogListView::TLogListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("ListLogFile"));
    setUniformItemSizes(true);
    // A long log is laid out a batch at a time while the event loop runs: the first rows show
    // at once.
    setLayoutMode(QListView::Batched);
    setBatchSize(kLayoutBatch);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont small = font();
    small.setPixelSize(kFontPixels);
    setFont(small);
    SetListColor(palette().color(QPalette::Button));
}

void TLogListView::SetListColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::Base, color);
    setPalette(colors);
    viewport()->update();
}
