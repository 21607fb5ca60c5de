// The log view's list: a model that serves the lines of "Quantrel.log", and the delegate that draws
// each line (bold where the search key matches, white on the selection). The lines are decoded only
// when a row is painted or searched.
#pragma once

#include "app/files/LogExplainer.h"
#include "app/files/LogFile.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

class TLogViewModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TLogViewModel(TLogViewLines lines, QObject* parent = nullptr);

    const TLogViewLines& AllLines() const { return Lines; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    TLogViewLines Lines;
};

// Draws a line: the list's colour (the selection colour with white text when selected), black
// text at five pixels from the left, bold when `Search` highlights it.
class TLogLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TLogLineDelegate(const TLogSearch& search, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), Search(search) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TLogSearch& Search;
};

// The list "ListLogFile": all rows the height of its font, so that a long log scrolls without
// measuring every line.
class TLogListView : public QListView {
    Q_OBJECT
public:
    explicit TLogListView(QWidget* parent = nullptr);
    // The list's colour: the button face, yellow once the expert mode is unlocked.
    void SetListColor(const QColor& color);
};

// The controls the log view disables while it is open; graph mode's graphic buttons as well, those
// that are shown.
inline constexpr const char* kDisabledWhileViewing[] = {
    "OpenFileButton",   "SaveFileButton", "OnlineButton",
    "PrintButton",      "Graphic1",       "Optionen1",
    "Global1",          "LogFile1",       "DeviceListAct1",
    "Oeffnen1",         "Speichern1",     "Drucken1",
    "Online1",          "RecentFiles",    "Betriebsanleitung1",
    "Steckerbelegung1", "DeviceReset1",   "FehlerSpeicher1",
    "Werkseinstellung1"};
