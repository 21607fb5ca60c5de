// The main window's handlers of the cam page: the list of cams, the update button and the cam
// chart. The table rules live in CamList; these members read the page's controls and show.
#include "app/model/CamList.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/model/PrmTabList.h"
#include "app/model/ValueArea.h"
#include "app/model/ValueCheck.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QValueAxis>

namespace {

constexpr int kMessageInvalidValue = 39;
constexpr int kMessageCamStart = 152;
constexpr int kMessageCamEnd = 153;

// Value box and frame of a row, when the row was placed on a page.
void ShowRowBox(TPrmCombo& row, bool shown) {
    for (QWidget* control :
         {static_cast<QWidget*>(row.ValueBox.data()), static_cast<QWidget*>(row.Frame.data())})
        if (control && control->parentWidget())
            control->setVisible(shown);
}

// The update button's check of the start or end row; stores into `target` when there is one.
// False when the handler stops here (the check or this function has shown its message).
bool UpdateCamEnd(TPrmCombo& row, int nameMessage, std::int32_t* target) {
    const int result = ValidateRowValue(row);
    if (result == kValueRefused)
        return false;
    const auto value =
        ParseInt32(row.ValueBox ? QStringView(row.ValueBox->currentText()).trimmed() : u"");
    if (result == kValueNotChecked || !value.ok()) {
        AppDialogs().Message(DialogKind::Error,
                             LanguageText(kMessageInvalidValue) + LanguageText(nameMessage), Ok);
        return false;
    }
    if (target)
        *target = value.Value;
    RefreshRow(row, true, false);
    return true;
}

} // namespace

void TMain::BuildCamList() {
    const QPointer<TMain> window(this);
    CamPageHandlers.CamUpdateClick = [window] {
        if (window)
            window->CamUpdateClick();
    };
    CamPageHandlers.CamGraphClick = [window] {
        if (window)
            window->CamGraphClick();
    };
    CamPageHandlers.CamListDblClick = [window] {
        if (window)
            window->CamListDblClick();
    };

    ::BuildCamList();
    // The page shows its editing or its list controls whenever it becomes the active page: see
    // PageControl1Change.
}

void TMain::CamListDblClick() {
    const TCamPageControls* page = CamPageControls();
    QListWidget* list = page ? page->ListBox.data() : nullptr;
    if (!list || !PrmComboList)
        return;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    const int i = list->row(selected.first());
    if (i < 0 || i >= kCamTableRows || !CamTable[i].Used)
        return;
    const TCamRow& cam = CamTable[i];
    for (TPrmCombo* row : *PrmComboList) {
        if (!row->Item)
            continue;
        switch (row->Item->PrmNo) {
        case kCamNumberPrm:
            StoreValue8(row->Item->PcValue, static_cast<std::uint8_t>(cam.CamNumber));
            RefreshRow(*row, false, true);
            break;
        case kCamTrackPrm:
            StoreValue8(row->Item->PcValue, static_cast<std::uint8_t>(cam.TrackNumber));
            RefreshRow(*row, false, true);
            break;
        case kCamStartPrm:
            StoreValue32(row->Item->PcValue, static_cast<std::uint32_t>(cam.Start));
            RefreshRow(*row, true, true);
            break;
        case kCamEndPrm:
            StoreValue32(row->Item->PcValue, static_cast<std::uint32_t>(cam.End));
            RefreshRow(*row, true, true);
            break;
        default:
            break;
        }
    }
}

void TMain::CamUpdateClick() {
    if (!PrmComboList)
        return;
    const TPrmCombo* numberRow = PrmComboList->FindByPrmNo(kCamNumberPrm);
    const TPrmCombo* trackRow = PrmComboList->FindByPrmNo(kCamTrackPrm);
    // Only a used row that holds this very cam takes the values; a cam number or track beyond
    // the counts of the list would otherwise land on another cam's row or outside the table.
    std::optional<int> tableRow;
    if (numberRow && numberRow->Item && trackRow && trackRow->Item)
        tableRow =
            CamUpdateRow(ReadValue8(numberRow->Item->PcValue), ReadValue8(trackRow->Item->PcValue));
    TCamRow* cam = tableRow ? &CamTable[*tableRow] : nullptr;

    for (TPrmCombo* row : *PrmComboList) {
        if (!row->Item)
            continue;
        switch (row->Item->PrmNo) {
        case kCamNumberPrm:
        case kCamTrackPrm:
            RefreshRow(*row, true, false);
            break;
        case kCamStartPrm:
            if (!UpdateCamEnd(*row, kMessageCamStart, cam ? &cam->Start : nullptr))
                return;
            break;
        case kCamEndPrm:
            if (!UpdateCamEnd(*row, kMessageCamEnd, cam ? &cam->End : nullptr))
                return;
            break;
        default:
            break;
        }
    }
}

void TMain::CamGraphClick() {
    const TCamPageControls* cam = CamPageControls();
    if (!cam)
        return;
    QListWidget* list = cam->ListBox;
    QChartView* chartView = cam->NockenChart;
    bool listShown = chartView ? !chartView->isHidden() : true;
    if (list) {
        list->setVisible(list->isHidden());
        listShown = !list->isHidden();
    }

    std::int32_t track = 0;
    QString trackName;
    double lo = 0;
    double hi = 0;
    if (PrmComboList) {
        for (TPrmCombo* row : *PrmComboList) {
            if (!row->Item)
                continue;
            switch (row->Item->PrmNo) {
            case kCamNumberPrm:
                ShowRowBox(*row, listShown);
                break;
            case kCamTrackPrm:
                track = ReadValue8(row->Item->PcValue);
                trackName = row->Item->Name;
                ShowRowBox(*row, listShown);
                break;
            case kCamStartPrm:
                lo = row->Item->Min;
                hi = row->Item->Max;
                break;
            default:
                break;
            }
        }
    }

    if (cam->UpdateButton)
        cam->UpdateButton->setVisible(listShown);
    if (!chartView || !chartView->chart())
        return;
    chartView->setVisible(!listShown);
    // Over the name labels of the rows behind it.
    chartView->raise();
    QChart* chart = chartView->chart();
    chart->setTitle(trackName + QLatin1Char(' ') + QString::number(track + 1));
    const TCamChart graph = CamChartOfTrack(track, lo, hi);
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal))
        axis->setRange(graph.From, graph.To);
    if (QLineSeries* line = cam->NockenSeries) {
        QList<QPointF> points;
        points.reserve(graph.Points.size());
        for (const TCamChartPoint& point : graph.Points)
            points << QPointF(point.X, point.Y);
        line->setColor(Qt::red);
        line->replace(points);
    }
}
