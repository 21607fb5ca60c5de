// The parameter pages, and the widgets of the cam page.
#pragma once

#include "app/model/LinkedList.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

class QChartView;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineSeries;
class QListWidget;
class QPushButton;
class TPrmComboList;

// Page kinds.
inline constexpr std::uint8_t kCamPage = 1;
inline constexpr std::uint8_t kPlainPage = 2;

// The controls a cam page is made with (see TPrmTabList::AddTabSheet), and the list box the cam
// list makes on it; none on a plain page.
struct TCamPageControls {
    QPointer<QFrame> BluePanel;
    QPointer<QGroupBox> GroupBox;
    QPointer<QComboBox> NockenNumberList; // in GroupBox
    QPointer<QPushButton> UpdateButton;
    QPointer<QPushButton> NockenGrafButton;
    QPointer<QPushButton> EndButton;
    QPointer<QPushButton> StartButton;
    QPointer<QChartView> NockenChart;
    QPointer<QLineSeries> NockenSeries; // the one curve of NockenChart
    QPointer<QListWidget> ListBox;      // made by BuildCamList
};

class TPrmTabSheet {
public:
    // Creates the page's tab sheet with `owner` (the main window) as parent; the type-file reader
    // then places it on the page control.
    explicit TPrmTabSheet(QWidget* owner = nullptr);
    TPrmTabSheet(const TPrmTabSheet&) = delete;
    TPrmTabSheet& operator=(const TPrmTabSheet&) = delete;
    // Frees the tab sheet and with it every control on it, unless its owner has already done so.
    ~TPrmTabSheet();

    QPointer<QWidget> TabSheet;
    TPrmTabSheet* Next = nullptr;
    std::uint8_t Kind = 0; // kCamPage or kPlainPage
    TCamPageControls Cam;
};

class TPrmTabList : private TLinkedList<TPrmTabSheet> {
public:
    // The owner is not kept.
    explicit TPrmTabList(QObject* owner = nullptr);

    using TLinkedList<TPrmTabSheet>::Head;
    using TLinkedList<TPrmTabSheet>::IsEmpty;
    using TLinkedList<TPrmTabSheet>::Count;
    using TLinkedList<TPrmTabSheet>::Clear;
    using TLinkedList<TPrmTabSheet>::begin;
    using TLinkedList<TPrmTabSheet>::end;

    // Appends the page (taking ownership) with its kind; a page of any kind but kPlainPage gets
    // the cam-page widgets on `tabSheet`.
    void AddTabSheet(TPrmTabSheet* sheet, QWidget* tabSheet, std::uint8_t kind);
};

// Handlers of the cam-page widgets. The row-side ones receive the row list (`PrmComboList`, which
// may be none), the others belong to the main window. A handler not yet set makes its click do
// nothing. The widgets look the handlers up at each event, so they may be set at any time.
struct TCamPageHandlers {
    std::function<void(TPrmComboList*)> CamStartClick;   // "StartButton"
    std::function<void(TPrmComboList*)> CamEndClick;     // "EndButton"
    std::function<void(TPrmComboList*)> CamReadClick;    // read button of "GroupBox"
    std::function<void(TPrmComboList*)> CamWriteClick;   // write button of "GroupBox"
    std::function<void(TPrmComboList*)> CamNumberChange; // "NockenNumberList"
    std::function<void()> CamUpdateClick;                // "UpdateButton"
    std::function<void()> CamGraphClick;                 // "NockenGrafButton"
    std::function<void()> CamListDblClick;               // "ListBox" (built with the cam list)
};

extern TCamPageHandlers CamPageHandlers;
