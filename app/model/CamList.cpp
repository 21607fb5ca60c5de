#include "app/model/CamList.h"

#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"

#include <QChartView>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <initializer_list>

TCamGraphPoint CamGraphPoints[kCamTableRows];

namespace {

constexpr int kMessageDoubleClickHint = 156;
constexpr QRect kListBoxPlace(20, 100, 420, 100);

const TPrmItem* FindItem(std::uint16_t number) {
    if (!PrmList)
        return nullptr;
    for (const TPrmItem* item : *PrmList)
        if (item->PrmNo == number)
            return item;
    return nullptr;
}

// A control of a cam row on the cam page, by the name the row gives it.
QWidget* RowControl(QWidget* page, const char* name) {
    return page->findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

void SetShown(QWidget* widget, bool shown) {
    if (widget)
        widget->setVisible(shown);
}

} // namespace

void ClearCamTable() {
    for (TCamRow& row : CamTable)
        row.Used = 0;
}

TCamListLines FillCamTable(const QString& camName, std::int32_t camCount, const QString& trackName,
                           std::int32_t trackCount) {
    CamCount = camCount;
    TrackCount = trackCount;
    TCamListLines lines;
    int j = 0;
    for (std::int32_t t = 0; t < trackCount && j < kCamTableRows; ++t) {
        for (std::int32_t c = 0; c < camCount && j < kCamTableRows; ++c, ++j) {
            TCamRow& row = CamTable[j];
            row.Used = 1;
            row.CamNumber = c;
            row.TrackNumber = t;
            row.Start = 0;
            row.End = 0;
            row.Changed = 1;
            lines.ListBox << trackName + QLatin1Char(' ') + QString::number(t + 1) +
                                 QStringLiteral(", ") + camName + QStringLiteral("  ") +
                                 QString::number(c + 1);
            lines.NumberList << QString::number(t + 1) + QLatin1Char(',') + QString::number(c + 1);
        }
    }
    return lines;
}

int UsedCamRows() {
    int count = 0;
    while (count < kCamTableRows && CamTable[count].Used)
        ++count;
    return count;
}

QList<std::uint16_t> UsedCamIndexes() {
    QList<std::uint16_t> indexes;
    const int count = UsedCamRows();
    for (int i = 0; i < count; ++i)
        indexes << CamIndex(CamTable[i]);
    return indexes;
}

std::optional<int> FindCamRow(int cam, int track) {
    const int count = UsedCamRows();
    for (int i = 0; i < count; ++i)
        if (CamTable[i].CamNumber == cam && CamTable[i].TrackNumber == track)
            return i;
    return std::nullopt;
}

std::optional<int> CamUpdateRow(int cam, int track) {
    const std::int64_t index = std::int64_t{track} * CamCount + cam;
    if (index < 0 || index >= kCamTableRows)
        return std::nullopt;
    const TCamRow& row = CamTable[index];
    if (!row.Used || row.CamNumber != cam || row.TrackNumber != track)
        return std::nullopt;
    return static_cast<int>(index);
}

bool CheckCamRange(int kind, int row) {
    if (kind < 1 || kind > 3)
        return true;
    if (row < 0 || row >= kCamTableRows)
        return false;
    const auto within = [](std::uint16_t number, std::int32_t value) {
        const TPrmItem* item = FindItem(number);
        return !item || (item->Min <= value && value <= item->Max);
    };
    const TCamRow& cam = CamTable[row];
    const bool startValid = within(kCamStartPrm, cam.DeviceStart);
    const bool endValid = within(kCamEndPrm, cam.DeviceEnd);
    if (kind == 1)
        return startValid;
    if (kind == 2)
        return endValid;
    return startValid && endValid;
}

int CollectTrackCams(std::int32_t track) {
    int count = 0;
    const int used = UsedCamRows();
    for (int i = 0; i < used; ++i) {
        const TCamRow& row = CamTable[i];
        if (row.TrackNumber != track || (row.Start == 0 && row.End == 0))
            continue;
        CamGraphPoints[count++] = {row.Start, row.End};
    }
    return count;
}

TCamChart CamChartOfTrack(std::int32_t track, double lo, double hi) {
    const double margin = (hi - lo) * 0.1;
    TCamChart chart;
    chart.From = lo - margin;
    chart.To = hi + margin;
    chart.Points << TCamChartPoint{lo - margin, 1} << TCamChartPoint{lo, 1};
    const int count = CollectTrackCams(track);
    for (int i = 0; i < count; ++i) {
        const double start = CamGraphPoints[i].Start;
        const double end = CamGraphPoints[i].End;
        chart.Points << TCamChartPoint{start, 1} << TCamChartPoint{start, 2}
                     << TCamChartPoint{end, 2} << TCamChartPoint{end, 1};
    }
    chart.Points << TCamChartPoint{hi, 1};
    return chart;
}

namespace {

TPrmTabSheet* CamSheet() {
    if (!PrmTabList)
        return nullptr;
    for (TPrmTabSheet* sheet : *PrmTabList)
        if (sheet->Kind == kCamPage)
            return sheet;
    return nullptr;
}

} // namespace

QWidget* CamPage() {
    const TPrmTabSheet* sheet = CamSheet();
    return sheet ? sheet->TabSheet : nullptr;
}

TCamPageControls* CamPageControls() {
    TPrmTabSheet* sheet = CamSheet();
    return sheet && sheet->TabSheet ? &sheet->Cam : nullptr;
}

void BuildCamList() {
    ClearCamTable();
    if (!PrmComboList || !PrmTabList || PrmTabList->IsEmpty())
        return;
    const TPrmItem* camItem = nullptr;
    const TPrmItem* trackItem = nullptr;
    for (const TPrmCombo* row : *PrmComboList) {
        if (!row->Item)
            continue;
        if (row->Item->PrmNo == kCamNumberPrm)
            camItem = row->Item;
        else if (row->Item->PrmNo == kCamTrackPrm)
            trackItem = row->Item;
    }
    if (!camItem || !trackItem)
        return;
    CamCount = camItem->SelectCount;
    TrackCount = trackItem->SelectCount;

    TPrmTabSheet* sheet = CamSheet();
    if (!sheet || !sheet->TabSheet)
        return;
    QWidget* page = sheet->TabSheet;
    TCamPageControls* cam = &sheet->Cam;
    QGroupBox* groupBox = cam->GroupBox;
    if (!groupBox)
        return;

    // A list of an earlier build on the same page gives way to the new one.
    delete cam->ListBox.data();
    auto* listBox = new QListWidget(page);
    cam->ListBox = listBox;
    listBox->setObjectName(QStringLiteral("ListBox"));
    listBox->setGeometry(kListBoxPlace);
    QPalette palette = listBox->palette();
    palette.setColor(QPalette::Base, Qt::yellow);
    listBox->setPalette(palette);
    listBox->setToolTip(LanguageText(kMessageDoubleClickHint));
    QObject::connect(listBox, &QListWidget::itemDoubleClicked, listBox, [] {
        if (const auto handler = CamPageHandlers.CamListDblClick)
            handler();
    });

    const TCamListLines lines = FillCamTable(camItem->Name, CamCount, trackItem->Name, TrackCount);
    listBox->addItems(lines.ListBox);
    listBox->show();

    if (QComboBox* numberList = cam->NockenNumberList) {
        const QSignalBlocker quiet(numberList);
        numberList->clear();
        numberList->addItems(lines.NumberList);
        numberList->setCurrentIndex(0);
    }
}

void ShowCamControls(bool editing) {
    const TPrmTabSheet* sheet = CamSheet();
    if (!sheet || !sheet->TabSheet)
        return;
    QWidget* page = sheet->TabSheet;
    const TCamPageControls* cam = &sheet->Cam;
    for (QWidget* control : std::initializer_list<QWidget*>{cam->GroupBox, cam->StartButton,
                                                            cam->EndButton, cam->BluePanel})
        SetShown(control, editing);
    for (const char* name : kCamEditingRowControls)
        SetShown(RowControl(page, name), editing);
    for (QWidget* control :
         std::initializer_list<QWidget*>{cam->ListBox, cam->UpdateButton, cam->NockenGrafButton})
        SetShown(control, !editing);
    SetShown(cam->NockenChart, false);
    for (const char* name : kCamChoiceRowBoxes)
        if (QWidget* box = RowControl(page, name))
            box->setEnabled(editing);
    if (!PrmComboList)
        return;
    for (TPrmCombo* row : *PrmComboList) {
        if (!row->Item || (row->Item->PrmNo != kCamNumberPrm && row->Item->PrmNo != kCamTrackPrm))
            continue;
        for (QWidget* control : {static_cast<QWidget*>(row->ValueBox.data()),
                                 static_cast<QWidget*>(row->Frame.data())})
            if (control && control->parentWidget())
                control->show();
    }
}
