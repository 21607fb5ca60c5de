#include "app/files/GraphMode.h"

#include "app/files/BusyCursor.h"
#include "app/program/NamedControl.h"

#include "app/files/ChartReport.h"
#include "app/files/GrafProgFrm.h"
#include "app/files/GraficOption.h"
#include "app/files/GraphReduction.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/Named.h"
#include "app/program/StartSwitches.h"
#include "app/program/StartUp.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

const std::array<const char*, kSavedControlCount> kSavedControlNames = {
    "GrafikButton1",    "GrafikButton2",     "GrafikButton3",
    "GrafikButton4",    "GrafikButton5",     "ReadAllButton",
    "WriteAllButton",   "OnlineButton",      "Geraet1",
    "Senden1",          "Empfangen1",        "Graphic1",
    "FirmwareButton",   "OpenFileButton",    "Extra1",
    "Oeffnen1",         "RecentFiles",       "LogFile1",
    "LogFile2",         "DeviceListAct1",    "Betriebsanleitung1",
    "Steckerbelegung1", "DeviceReset1",      "Oeffnen1",
    "Speichern1",       "SaveFileButton",    "PrintButton",
    "Drucken1",         "Werkseinstellung1", "FehlerSpeicher1",
    "ZQICButton"};

namespace {

const QString kAutoUpdate = QStringLiteral("AutoUpdate");
const QString kStopUpdate = QStringLiteral("Stop Update");
const QString kNoValue = QStringLiteral("---------------------");
const QString kDashes = QStringLiteral("---");
// The widest texts a read-out holds: its start text, a 32-bit sample, the difference of two (as
// the chart's float) and the time across a full buffer at the longest sample time, in ms.
const QStringList kWidestReadouts = {kNoValue, QStringLiteral("-2147483648"),
                                     QStringLiteral("-4294967296"), QStringLiteral("-30000000000")};
// A double-click hits the curve within this many pixels of it.
constexpr double kHitPixels = 5.0;
// Room each axis label gets, in pixels.
constexpr double kLabelSpacingX = 90.0;
constexpr double kLabelSpacingY = 50.0;

QLabel* MarkLabel(QWidget* parent, const QPixmap& picture, QPoint at) {
    auto* label = new QLabel(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPixmap(picture);
    label->setGeometry(QRect(at, picture.size()));
    label->show();
    label->raise();
    return label;
}

// The chart with the mouse of the form: a rubber band zooms, the right button undoes the zoom and
// a double-click measures. A resize moves the plot area, whose change rebuilds the points.
class TChartView : public QChartView {
public:
    TChartView(QChart* chart, TGraphMode& mode) : QChartView(chart), Mode(mode) {
        setRubberBand(QChartView::RectangleRubberBand);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        QChartView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            event->accept();
            Mode.Chart1UndoZoom();
            return;
        }
        const AxisBounds before = Mode.TimeAxis();
        QChartView::mouseReleaseEvent(event);
        if (!(Mode.TimeAxis() == before))
            Mode.Chart1Zoom();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            Mode.Chart1DblClick(event->position());
        event->accept();
    }

private:
    TGraphMode& Mode;
};

// Double-clicks of a read-out label.
class TDblClickFilter : public QObject {
public:
    TDblClickFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), Action(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            Action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> Action;
};

} // namespace

TGraphMode::TGraphMode(TMain& window)
    : QObject(&window), Window(window), Graphics(window.Graphics) {
    setObjectName(QStringLiteral("GraphMode"));
    Graphics.SetGraphModeOffered(Window.Graphic1 && Window.Graphic1->isVisible());
    CreateControls();
    SetOptionsGraphics(this);
    Pages = Window.Pages;
    if (Pages)
        Pages->AddViews(this);
    qApp->installEventFilter(this);
}

TGraphMode::~TGraphMode() {
    if (InstalledOptionsGraphics() == this)
        SetOptionsGraphics(nullptr);
    if (Pages)
        Pages->RemoveViews(this);
}

void TGraphMode::CreateControls() {
    // The chart shares the central area with the page control; one of the two is shown.
    QWidget* pages = Window.centralWidget();
    if (pages)
        Window.takeCentralWidget();
    auto* area = Named(new QWidget(&Window), "GraphArea");
    auto* areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    if (pages)
        areaLayout->addWidget(pages, 1);
    GraphPanel = Named(new QWidget(area), "GraphPanel");
    areaLayout->addWidget(GraphPanel, 1);
    Window.setCentralWidget(area);

    Chart = new QChart;
    Chart->setBackgroundBrush(Qt::white);
    Chart->setAnimationOptions(QChart::NoAnimation);
    QFont titleFont = Chart->titleFont();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    Chart->setTitleFont(titleFont);
    Chart->setTitleBrush(Qt::black);
    Series1 = Named(new QLineSeries(Chart), "Series1");
    Series1->setColor(Qt::red);
    Series2 = Named(new QLineSeries(Chart), "Series2");
    Series2->setColor(Qt::blue);
    Series2->setPointsVisible(false);
    Chart->addSeries(Series1);
    Chart->addSeries(Series2);
    AxisX = Named(new QValueAxis(Chart), "BottomAxis");
    AxisX->setLabelFormat(QStringLiteral("%.0f"));
    AxisX->setTitleText(QStringLiteral("Zeit"));
    AxisY = Named(new QValueAxis(Chart), "LeftAxis");
    AxisY->setLabelFormat(QStringLiteral("%.0f"));
    Chart->addAxis(AxisX, Qt::AlignBottom);
    Chart->addAxis(AxisY, Qt::AlignLeft);
    for (QLineSeries* series : {Series1, Series2}) {
        series->attachAxis(AxisX);
        series->attachAxis(AxisY);
    }
    // Labels at round values, as many as the plot has room for, whatever range the axes get.
    for (QValueAxis* axis : {AxisX, AxisY}) {
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        axis->setTickInterval(NiceTickInterval(axis->min(), axis->max(), 1));
        connect(axis, &QValueAxis::rangeChanged, this,
                [this, axis](qreal min, qreal max) { SetTickInterval(axis, min, max); });
    }
    // The plot area moves with the labels' widths too: the columns follow it.
    connect(
        Chart, &QChart::plotAreaChanged, this, [this] { RebuildSeries(); }, Qt::QueuedConnection);
    Chart->legend()->setAlignment(Qt::AlignRight);
    for (QLegendMarker* marker : Chart->legend()->markers())
        connect(marker, &QLegendMarker::clicked, this, [this] { Chart1ClickLegend(); });

    Chart1 = Named(new TChartView(Chart, *this), "Chart1");
    Chart1->setRenderHint(QPainter::Antialiasing, false);
    Chart1->setFocusPolicy(Qt::StrongFocus);

    auto* side = new QWidget(GraphPanel);
    auto* sideLayout = new QVBoxLayout(side);
    auto readout = [this](QGroupBox* box, QGridLayout* grid, int row, const char* caption,
                          const char* name, const QString& initial) {
        grid->addWidget(new QLabel(QLatin1String(caption), box), row, 0);
        auto* value = Named(new QLabel(initial, box), name);
        // As wide as its widest value, so that no value is cut and the box keeps its size.
        int widest = 0;
        for (const QString& text : kWidestReadouts)
            widest = std::max(widest, value->fontMetrics().horizontalAdvance(text));
        value->setMinimumWidth(widest);
        value->installEventFilter(new TDblClickFilter(value, [this, name] {
            if (qstrcmp(name, "MaxValue") == 0)
                MaxValueDblClick();
            else
                MinValueDblClick();
        }));
        grid->addWidget(value, row, 1);
        return value;
    };
    GroupBox2 = Named(new QGroupBox(QStringLiteral("Statistics"), side), "GroupBox2");
    auto* stats = new QGridLayout(GroupBox2);
    MinValue = readout(GroupBox2, stats, 0, "Min.Value", "MinValue", kNoValue);
    MaxValue = readout(GroupBox2, stats, 1, "Max.Value", "MaxValue", kNoValue);
    DiffValue = readout(GroupBox2, stats, 2, "Difference", "DiffValue", kNoValue);
    GesamtCount = readout(GroupBox2, stats, 3, "Count Values", "GesamtCount", kNoValue);
    GroupBox3 = Named(new QGroupBox(QStringLiteral("Differences"), side), "GroupBox3");
    auto* diffs = new QGridLayout(GroupBox3);
    X1Point = readout(GroupBox3, diffs, 0, "X1", "X1Point", kDashes);
    Y1Point = readout(GroupBox3, diffs, 1, "Y1", "Y1Point", kDashes);
    X2Point = readout(GroupBox3, diffs, 2, "X2", "X2Point", kDashes);
    Y2Point = readout(GroupBox3, diffs, 3, "Y2", "Y2Point", kDashes);
    DiffX1X2 = readout(GroupBox3, diffs, 4, "X2-X1 (ms)", "DiffX1X2", kDashes);
    DiffY1Y2 = readout(GroupBox3, diffs, 5, "Y2-Y1", "DiffY1Y2", kDashes);
    GroupBox3->hide();
    sideLayout->addWidget(GroupBox2);
    sideLayout->addWidget(GroupBox3);
    sideLayout->addStretch();
    // The side panel takes the width its captions and read-outs need.
    side->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* panelLayout = new QHBoxLayout(GraphPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Chart1, 1);
    panelLayout->addWidget(side);

    // The small controls stand on the chart, in its top left corner.
    auto* onChart = new QWidget(Chart1);
    auto* onChartLayout = new QHBoxLayout(onChart);
    onChartLayout->setContentsMargins(4, 4, 4, 4);
    AutoUpdateButton = Named(new QPushButton(kAutoUpdate, onChart), "AutoUpdateButton");
    AutoUpdateButton->setAutoDefault(false);
    Edit1 = Named(new QLineEdit(onChart), "Edit1");
    Edit1->setFixedWidth(12);
    UpDown2 = Named(new QWidget(onChart), "UpDown2");
    auto* upDownLayout = new QVBoxLayout(UpDown2);
    upDownLayout->setContentsMargins(0, 0, 0, 0);
    upDownLayout->setSpacing(0);
    auto* up = Named(new QToolButton(UpDown2), "UpDown2Next");
    up->setArrowType(Qt::UpArrow);
    auto* down = Named(new QToolButton(UpDown2), "UpDown2Previous");
    down->setArrowType(Qt::DownArrow);
    upDownLayout->addWidget(up);
    upDownLayout->addWidget(down);
    IncButton = Named(new QToolButton(onChart), "IncButton");
    IncButton->setText(QStringLiteral("+"));
    DecButton = Named(new QToolButton(onChart), "DecButton");
    DecButton->setText(QStringLiteral("-"));
    for (QWidget* widget :
         {static_cast<QWidget*>(AutoUpdateButton), static_cast<QWidget*>(Edit1), UpDown2,
          static_cast<QWidget*>(IncButton), static_cast<QWidget*>(DecButton)})
        onChartLayout->addWidget(widget);
    onChartLayout->addStretch();
    onChart->adjustSize();
    onChart->move(0, 0);
    AutoUpdateButton->hide();
    UpDown2->hide();
    IncButton->hide();
    DecButton->hide();
    connect(AutoUpdateButton, &QPushButton::clicked, this, [this] { AutoUpdateButtonClick(); });
    connect(up, &QToolButton::clicked, this, [this] { UpDown2Click(true); });
    connect(down, &QToolButton::clicked, this, [this] { UpDown2Click(false); });
    connect(IncButton, &QToolButton::clicked, this, [this] { IncButtonClick(); });
    connect(DecButton, &QToolButton::clicked, this, [this] { DecButtonClick(); });

    Chart1->hide();
    GraphPanel->hide();

    // The graphic tool buttons join the toolbar's panel, before its closing stretch.
    for (int k = 0; k < kGraphicSlotCount; ++k) {
        auto* button = new QToolButton(Window.ToolPanel);
        button->setObjectName(QStringLiteral("GrafikButton%1").arg(k + 1));
        button->setText(QString::number(k + 1));
        button->setToolTip(QStringLiteral("Graphic%1").arg(k + 1));
        button->hide();
        Window.ToolRow->insertWidget(Window.ToolRow->count() - 1, button);
        connect(button, &QToolButton::clicked, this, [this, k] { GrafikButtonClick(k + 1); });
        GrafikButtons[k] = button;
    }
    if (Window.Graphic1) {
        // Disabled until a graphic exists.
        Window.Graphic1->setEnabled(Graphics.HasGraphics());
        connect(Window.Graphic1, &QAction::triggered, this, [this] { Graphic1Click(); });
        // The menu can be offered later (the about box's logo, the remote client): from then on
        // marked parameters are recorded.
        connect(Window.Graphic1, &QAction::visibleChanged, this,
                [this] { Graphics.SetGraphModeOffered(Window.Graphic1->isVisible()); });
    }

    Timer2 = Named(new QTimer(this), "Timer2");
    Timer2->setInterval(50);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

    GraficOption = new TGraficOption(&Window, Graphics);
    GrafProgFrm = new TGrafProgFrm(&Window);
    connect(GraficOption, &QObject::destroyed, [] { GraficOption = nullptr; });
    connect(GrafProgFrm, &QObject::destroyed, [] { GrafProgFrm = nullptr; });
}

// ---- The slots on the window --------------------------------------------------------------------

void TGraphMode::AddGraphic(const QString& name, std::uint16_t prmNo) {
    const int slot = Graphics.AddGraphic(name, prmNo);
    if (slot == 0)
        return;
    QToolButton* button = GrafikButtons[slot - 1];
    button->setToolTip(name);
    button->show();
    if (slot == 1 && Window.Graphic1)
        Window.Graphic1->setEnabled(true);
}

void TGraphMode::ClearGraphics() {
    Graphics.ClearGraphics(PrmList);
    for (QToolButton* button : GrafikButtons)
        button->hide();
    if (GraficOption)
        GraficOption->ResetCurveOptions();
    if (Window.Graphic1)
        Window.Graphic1->setEnabled(false);
    ResetGraphExtremes();
}

void TGraphMode::DropUnmarkedGraphics() {
    if (!PrmList)
        return;
    const unsigned dropped = Graphics.DropUnmarkedGraphics(*PrmList);
    for (int k = 0; k < kGraphicSlotCount; ++k)
        if (dropped & (1u << k))
            GrafikButtons[k]->hide();
}

bool TGraphMode::HasGraphics() const {
    return Graphics.HasGraphics();
}

void TGraphMode::RestoreGraphics(const std::array<GraphicSlotRecord, kGraphicSlotCount>& records) {
    Graphics.RestoreGraphics(records);
    // A dropped slot keeps its place, without a button.
    for (int k = 1; k <= kGraphicSlotCount; ++k) {
        QToolButton* button = GrafikButtons[k - 1];
        const QString name = Graphics.GraphicName(k);
        const bool shown = k <= Graphics.GraphicCount() && !name.isEmpty();
        if (shown)
            button->setToolTip(name);
        button->setVisible(shown);
    }
    if (Window.Graphic1)
        Window.Graphic1->setEnabled(Graphics.HasGraphics());
}

std::vector<QPointF> TGraphMode::Curve1Points() const {
    std::vector<QPointF> points;
    if (ShownGraphic == 0 || ShownFirst >= ShownCount)
        return points;
    const TChartCurve curve =
        GraphicCurve(Graphics, ShownGraphic, ShownFirst, ShownCount - ShownFirst, QString());
    points.reserve(size_t(curve.Count));
    for (qint64 i = 0; i < curve.Count; ++i)
        points.push_back(curve.Point(i));
    return points;
}

QString TGraphMode::ChartTitle() const {
    return Title;
}

TChartPrintSource TGraphMode::ChartPrintSource() const {
    TChartPrintSource source;
    if (ShownGraphic == 0 || ShownFirst >= ShownCount)
        return source;
    const int32_t count = ShownCount - ShownFirst;
    source.Series1 = GraphicCurve(Graphics, ShownGraphic, ShownFirst, count, Series1->name());
    if (ShownCurveTwo.Enabled)
        source.Series2 = GraphicCurve2(Graphics, ShownCurveTwo.Graphic, ShownCurveTwo.Factor,
                                       ShownCurveTwo.Additive, ShownFirst, count, Series2->name());
    else
        source.Series2.Title = Series2->name();
    source.LeftMin = AxisY->min();
    source.LeftMax = AxisY->max();
    source.BottomMin = AxisX->min();
    source.BottomMax = AxisX->max();
    return source;
}

// ---- Showing the chart --------------------------------------------------------------------------

void TGraphMode::GrafikButtonClick(int n) {
    TraceStep(QStringLiteral("Press GraficButton %1").arg(n));
    ShowGraph(n);
}

void TGraphMode::Graphic1Click() {
    if (!Graphics.HasGraphics()) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgActivateGraphic), Ok);
        return;
    }
    if (GraficOption)
        GraficOption->exec();
}

bool TGraphMode::PagesVisible() const {
    if (Window.PageControl1)
        return !Window.PageControl1->isHidden();
    return GraphPanel->isHidden();
}

bool TGraphMode::LiveUpdateRuns() const {
    return AutoUpdateButton->text() == kStopUpdate;
}

void TGraphMode::ShowGraph(int n) {
    // 1.
    AutoUpdateButton->setVisible(Window.OnlineActive);
    // 2.
    if (Graphics.GraphicSampleCount() == 0) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgStartCommunication), Ok);
        return;
    }
    // 3.
    RemoveCursorMarks();
    LiveChartMode = false;
    {
        const BusyCursor busy;
        GroupBox2->show();
        GroupBox3->hide();
        if (PagesVisible()) {
            // 4.
            Timer2->stop();
            AutoUpdateButton->setText(kAutoUpdate);
            if (!(StartPrmFlags & kSwitchHex)) {
                AutoUpdateButton->hide();
                GroupBox2->hide();
            }
            if (Window.PageControl1)
                Window.PageControl1->hide();
            GraphPanel->show();
            Chart1->show();
            Series1->clear();
            Series2->clear();
            SaveAndDisableControls();
            if (!Window.OnlineActive) {
                if (Window.PrintButton)
                    Window.PrintButton->setEnabled(PrinterAvailable);
                if (Window.Drucken1)
                    Window.Drucken1->setEnabled(PrinterAvailable);
                if (Window.SaveFileButton)
                    Window.SaveFileButton->setEnabled(true);
                if (Window.Speichern1)
                    Window.Speichern1->setEnabled(true);
            }
            ChartStartIndex = Graphics.GraphicSampleCount();
            PlotGraph(n, 0);
        } else {
            // 5.
            Timer2->stop();
            RestoreControls();
            Chart1->hide();
            GraphPanel->hide();
            if (Window.PageControl1)
                Window.PageControl1->show();
        }
    }
    // 6.
    const CurveStatistics stats = CurveStatisticsOf(Graphics, n, ShownFirst, ShownCount);
    MinValue->setText(ShortestValueText(stats.Min));
    MaxValue->setText(ShortestValueText(stats.Max));
    DiffValue->setText(ShortestValueText(stats.Max - stats.Min));
    GesamtCount->setText(QString::number(ChartStartIndex));
    // 7.
    if (n >= 1 && n <= kGraphicSlotCount) {
        MaxPointIndex = Extremes[n - 1].MaxIndex;
        MinPointIndex = Extremes[n - 1].MinIndex;
    }
    if (MaxPointIndex > 0)
        --MaxPointIndex;
    if (MinPointIndex > 0)
        --MinPointIndex;
}

void TGraphMode::PlotGraph(int n, int32_t first) {
    if (n < 1 || n > kGraphicSlotCount)
        return;
    // 1.
    if (first == 0)
        first = 1;
    const int32_t count = Graphics.GraphicSampleCount();
    // 2. The chart is handed a reduction; the extremes and statistics read every sample.
    TrackExtremes(Extremes[n - 1], Graphics, n, first, count);
    ShownGraphic = n;
    ShownFirst = first;
    ShownCount = count;
    // 3. (the title's font and colour are set once, with the chart)
    GrafikButtons[n - 1]->setEnabled(true);
    // 4.
    Series1->setName(Graphics.GraphicName(n));
    Series2->setName(QStringLiteral(" "));
    // 5.
    ShownCurveTwo = CurveTwo();
    QString curveTwoName;
    if (GraficOption && GraficOption->Curve2Enabled(n)) {
        const int k = GraficOption->Curve2Graphic(n);
        if (k >= 1 && k <= kGraphicSlotCount) {
            ShownCurveTwo = {true, k, GraficOption->ScaleFactor(n), GraficOption->Additive(n)};
            curveTwoName = Graphics.GraphicName(k);
            Series2->setName(curveTwoName);
        }
    }
    // A legend line without a second curve would only show an empty colour.
    for (QLegendMarker* marker : Chart->legend()->markers(Series2))
        marker->setVisible(ShownCurveTwo.Enabled);
    // 6.
    Title = ChartTitleText(Graphics.GraphicName(n), ShownCurveTwo, curveTwoName,
                           QLocale().decimalPoint().at(0));
    Chart->setTitle(ChartTitleMarkup(Title));
    // 7.
    AxisX->setTitleText(SampleTimeAxisTitle(RecordedSampleTime()));
    SetAxisRange(AxisX, TimeAxisBounds(first, count));
    SetSeriesPoints();
    Chart1AfterDraw();
    // 8.
    ScaleValueAxis();
}

void TGraphMode::SetAxisRange(QValueAxis* axis, AxisBounds bounds) {
    // The labels' distance first: the chart lays out the labels of the new range with the distance
    // it has, which for a far wider range than the last would be a great many.
    SetTickInterval(axis, double(bounds.Min), double(bounds.Max));
    axis->setRange(double(bounds.Min), double(bounds.Max));
}

void TGraphMode::SetTickInterval(QValueAxis* axis, double min, double max) {
    const QRectF plot = Chart->plotArea();
    const double room =
        axis == AxisX ? plot.width() / kLabelSpacingX : plot.height() / kLabelSpacingY;
    axis->setTickInterval(NiceTickInterval(min, max, int(room)));
}

AxisBounds TGraphMode::ValueAxis() const {
    return {int64_t(std::trunc(AxisY->min())), int64_t(std::trunc(AxisY->max()))};
}

AxisBounds TGraphMode::TimeAxis() const {
    return {int64_t(std::trunc(AxisX->min())), int64_t(std::trunc(AxisX->max()))};
}

float TGraphMode::Curve1Value(int64_t x) const {
    return float(Graphics.GraphicSample(ShownGraphic, int32_t(x)));
}

void TGraphMode::SetSeriesPoints() {
    const int64_t last = int64_t(ShownCount) - 1;
    if (ShownGraphic == 0 || last < ShownFirst) {
        Series1->clear();
        Series2->clear();
        return;
    }
    const int64_t lo = std::max<int64_t>(ShownFirst, int64_t(std::floor(AxisX->min())) - 1);
    const int64_t hi = std::min<int64_t>(last, int64_t(std::ceil(AxisX->max())) + 1);
    const int columns = std::max(int(Chart->plotArea().width()), 100);
    Series1->replace(
        ReduceToColumns(lo, hi, columns, [this](int64_t i) { return Curve1Value(i); }));
    if (ShownCurveTwo.Enabled)
        Series2->replace(ReduceToColumns(lo, hi, columns, [this](int64_t i) {
            return CurveTwoValue(Graphics, ShownCurveTwo, int32_t(i));
        }));
    else
        Series2->clear();
}

void TGraphMode::UpdateTicks() {
    for (QValueAxis* axis : {AxisX, AxisY})
        SetTickInterval(axis, axis->min(), axis->max());
}

void TGraphMode::RebuildSeries() {
    UpdateTicks();
    if (!Chart1->isVisible() || ShownGraphic == 0)
        return;
    SetSeriesPoints();
    if (CursorLine)
        DrawCursorMarks();
}

int64_t TGraphMode::HandedPoints(int curve) const {
    return curve == 2 ? Series2->count() : Series1->count();
}

void TGraphMode::ScaleValueAxis() {
    const bool live = LiveUpdateRuns();
    double max = 0;
    double min = 0;
    if (ShownFirst < ShownCount) {
        const CurveStatistics one =
            CurveStatisticsOf(Graphics, ShownGraphic, ShownFirst, ShownCount);
        max = one.Max;
        min = one.Min;
        if (ShownCurveTwo.Enabled)
            for (int32_t i = ShownFirst; i < ShownCount; ++i) {
                const double v = CurveTwoValue(Graphics, ShownCurveTwo, i);
                max = std::max(max, v);
                min = std::min(min, v);
            }
    }
    auto truncated = [](double v) { return int64_t(std::clamp(std::trunc(v), -9.2e18, 9.2e18)); };
    SetAxisRange(AxisY, ScaleValueBounds(Track, truncated(max), truncated(min), live));
}

// ---- Controls saved while the chart is shown ----------------------------------------------------

void TGraphMode::SaveAndDisableControls() {
    Window.SaveAndDisableControls();
}

void TGraphMode::RestoreControls() {
    Window.RestoreControls();
}

// ---- Live view ----------------------------------------------------------------------------------

void TGraphMode::AutoUpdateButtonClick() {
    if (LiveUpdateRuns()) {
        AutoUpdateButton->setText(kAutoUpdate);
        Timer2->stop();
        Edit1->setFocus();
        return;
    }
    LiveChartMode = true;
    GraphCursor = 1;
    RemoveCursorMarks();
    AutoUpdateButton->setText(kStopUpdate);
    Timer2->start();
}

void TGraphMode::LiveChartStep() {
    if (!ChartTick)
        return;
    ChartTick = false;
    if (!Chart1->isVisible())
        return;
    const int32_t n = Graphics.GraphicSampleCount();
    const int32_t first = n > kLiveChartSamples ? n - kLiveChartSamples : n - ChartStartIndex;
    if (first <= 0)
        return;
    for (int k = 1; k <= kGraphicSlotCount; ++k)
        if (GrafikButtons[k - 1]->isEnabled())
            PlotGraph(k, first);
}

// ---- Marks --------------------------------------------------------------------------------------

QPointF TGraphMode::PointPosition(int64_t x) const {
    const QPointF inChart =
        Chart->mapToPosition(QPointF(double(x), double(Curve1Value(x))), Series1);
    return Chart1->mapFromScene(Chart->mapToScene(inChart));
}

void TGraphMode::PlacePointMark(int32_t position) {
    delete PointMark;
    if (ShownGraphic == 0)
        return;
    const QPoint centre = PointPosition(SampleAtPosition(position)).toPoint();
    QPixmap picture(7, 7);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::green));
    painter.drawEllipse(QRectF(0, 0, 7, 7));
    painter.end();
    PointMark = MarkLabel(Chart1->viewport(), picture, centre - QPoint(3, 3));
    PointMark->setObjectName(QStringLiteral("PointMark"));
}

void TGraphMode::MaxValueDblClick() {
    PlacePointMark(MaxPointIndex);
}
void TGraphMode::MinValueDblClick() {
    PlacePointMark(MinPointIndex);
}

void TGraphMode::Chart1Zoom() {
    delete PointMark;
    SetSeriesPoints();
    if (CursorLine)
        DrawCursorMarks();
}

void TGraphMode::Chart1UndoZoom() {
    delete PointMark;
    if (ShownGraphic != 0) {
        SetAxisRange(AxisX, TimeAxisBounds(ShownFirst, ShownCount));
        SetSeriesPoints();
        ScaleValueAxis();
    }
    DrawCursorMarks();
}

void TGraphMode::Chart1AfterDraw() {
    delete PointMark;
}

int64_t TGraphMode::CursorSample() const {
    return LiveChartMode ? SampleAtPosition(GraphCursor) : GraphCursor;
}

int32_t TGraphMode::RecordedSampleTime() const {
    // A recording without a sample is never shown; the configured time stands in for it.
    return Graphics.SampleTime() > 0 ? Graphics.SampleTime() : Config.GraphSampleTime;
}

void TGraphMode::RemoveCursorMarks() {
    delete CursorLine;
    delete CursorTriangle;
}

void TGraphMode::DrawCursorMarks() {
    RemoveCursorMarks();
    if (LiveUpdateRuns() || ShownGraphic == 0)
        return;
    const int x = int(PointPosition(CursorSample()).x());
    const QRectF plot = Chart1->mapFromScene(Chart->mapToScene(Chart->plotArea())).boundingRect();
    const int height = std::max(int(plot.height()) - 5, 1);
    QPixmap line(1, height);
    line.fill(Qt::black);
    CursorLine = MarkLabel(Chart1->viewport(), line, QPoint(x, int(plot.top()) + 2));
    CursorLine->setObjectName(QStringLiteral("CursorLine"));
    QPixmap triangle(7, 7);
    triangle.fill(Qt::transparent);
    QPainter painter(&triangle);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    const QPoint outline[] = {{7, 7}, {3, 0}, {0, 7}};
    painter.drawPolygon(outline, 3);
    painter.end();
    CursorTriangle =
        MarkLabel(Chart1->viewport(), triangle, QPoint(x - 3, int(plot.bottom()) - 5 - 3));
    CursorTriangle->setObjectName(QStringLiteral("CursorTriangle"));
}

// ---- Measurement --------------------------------------------------------------------------------

void TGraphMode::Chart1DblClick(QPointF at) {
    if (ShownGraphic == 0 || ShownFirst >= ShownCount)
        return;
    const QPointF inChart = Chart->mapFromScene(Chart1->mapToScene(at.toPoint()));
    if (!Chart->plotArea().contains(inChart))
        return;
    const QPointF value = Chart->mapToValue(inChart, Series1);
    const QRectF plot = Chart->plotArea();
    const double xPerPixel = (AxisX->max() - AxisX->min()) / std::max(plot.width(), 1.0);
    const double yPerPixel = (AxisY->max() - AxisY->min()) / std::max(plot.height(), 1.0);
    const double half = std::max(xPerPixel * kHitPixels, 0.5);
    const int64_t lo = std::max<int64_t>(ShownFirst, int64_t(std::floor(value.x() - half)));
    const int64_t hi =
        std::min<int64_t>(int64_t(ShownCount) - 1, int64_t(std::ceil(value.x() + half)));
    const std::optional<int64_t> hit = NearestSample(lo, hi, value.y(), yPerPixel * kHitPixels,
                                                     [this](int64_t i) { return Curve1Value(i); });
    if (!hit)
        return;
    const GraphPoint p{*hit, int64_t(std::trunc(double(Curve1Value(*hit))))};
    // 1.
    GraphCursor = LiveChartMode ? *hit - ShownFirst : p.X;
    DrawCursorMarks();
    if (DifferenceClickCount == 0) {
        // 2.
        DifferencePoint1 = p;
        X1Point->setText(QString::number(p.X));
        Y1Point->setText(QString::number(p.Y));
        for (QLabel* label : {X2Point, Y2Point, DiffX1X2, DiffY1Y2})
            label->setText(kDashes);
        DifferenceClickCount = 1;
        GroupBox2->hide();
        GroupBox3->show();
    } else {
        // 3.
        DifferencePoint2 = p;
        X2Point->setText(QString::number(p.X));
        Y2Point->setText(QString::number(p.Y));
        DiffX1X2->setText(QString::number(
            MeasuredTimeMs(DifferencePoint1.X, DifferencePoint2.X, RecordedSampleTime())));
        DiffY1Y2->setText(QString::number(DifferencePoint2.Y - DifferencePoint1.Y));
        DifferenceClickCount = 0;
    }
}

bool TGraphMode::FormKeyDown(int key) {
    if (!Chart1->isVisible() || (key != Qt::Key_Left && key != Qt::Key_Right) || LiveUpdateRuns() ||
        ShownGraphic == 0 || ShownFirst >= ShownCount)
        return false;
    // 1.
    if (LiveChartMode) {
        const int64_t points = int64_t(ShownCount) - ShownFirst;
        if (key == Qt::Key_Left && GraphCursor > 1)
            --GraphCursor;
        else if (key == Qt::Key_Right && GraphCursor < points - 1)
            ++GraphCursor;
    } else {
        const AxisBounds axis = TimeAxis();
        GraphCursor = std::clamp(GraphCursor, axis.Min, std::max(axis.Min, axis.Max));
        if (key == Qt::Key_Left && GraphCursor > axis.Min)
            --GraphCursor;
        else if (key == Qt::Key_Right && GraphCursor < axis.Max - 1)
            ++GraphCursor;
        // The cursor names a sample that the chart holds.
        GraphCursor = std::clamp<int64_t>(GraphCursor, ShownFirst, int64_t(ShownCount) - 1);
    }
    // 2.
    DrawCursorMarks();
    const int64_t sample = std::clamp<int64_t>(CursorSample(), ShownFirst, int64_t(ShownCount) - 1);
    const GraphPoint p{sample, int64_t(std::trunc(double(Curve1Value(sample))))};
    Y1Point->setText(QString::number(p.Y));
    X1Point->setText(QString::number(p.X));
    // 3.
    if (DiffY1Y2->text().contains(QStringLiteral("--"))) {
        KeyReferencePoint = p;
        DiffY1Y2->setText(QStringLiteral("0"));
    } else {
        DiffY1Y2->setText(QString::number(p.Y - KeyReferencePoint.Y));
        DiffX1X2->setText(
            QString::number(MeasuredTimeMs(KeyReferencePoint.X, p.X, RecordedSampleTime())));
        KeyReferencePoint = p;
    }
    // 4.
    GroupBox2->hide();
    GroupBox3->show();
    DifferenceClickCount = 0;
    X2Point->setText(kDashes);
    Y2Point->setText(kDashes);
    return true;
}

bool TGraphMode::eventFilter(QObject* watched, QEvent* event) {
    // The form previews every key of its window.
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == &Window &&
            FormKeyDown(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---- Hidden axis controls -----------------------------------------------------------------------

void TGraphMode::Chart1ClickLegend() {
    if (++LegendClickCount >= 6) {
        IncButton->show();
        DecButton->show();
        UpDown2->show();
    }
}

void TGraphMode::UpDown2Click(bool next) {
    if (const auto moved = ShiftValueAxis(ValueAxis(), next))
        SetAxisRange(AxisY, *moved);
}

void TGraphMode::IncButtonClick() {
    if (const auto zoomed = ZoomValueAxisIn(ValueAxis()))
        SetAxisRange(AxisY, *zoomed);
}

void TGraphMode::DecButtonClick() {
    if (const auto zoomed = ZoomValueAxisOut(ValueAxis()))
        SetAxisRange(AxisY, *zoomed);
}

// ---- The main window's members ------------------------------------------------------------------

void TMain::CreateGraphMode() {
    if (!GraphMode)
        GraphMode = new TGraphMode(*this);
}

void TMain::GrafikButtonClick(int n) {
    GraphMode->GrafikButtonClick(n);
}
void TMain::Graphic1Click() {
    GraphMode->Graphic1Click();
}
void TMain::ShowGraph(int n) {
    GraphMode->ShowGraph(n);
}
void TMain::PlotGraph(int n, int32_t first) {
    GraphMode->PlotGraph(n, first);
}
void TMain::ScaleValueAxis() {
    GraphMode->ScaleValueAxis();
}

// The saved states live with the window, so that the views which borrow the two operations work
// also where graph mode was never built.
class TSavedControls : public QObject {
public:
    explicit TSavedControls(QObject* window) : QObject(window) {
        setObjectName(QStringLiteral("SavedControls"));
    }
    // The controls as found when saved, and their states then.
    std::array<NamedControl, kSavedControlCount> Controls;
    std::array<bool, kSavedControlCount> Enabled{};
};

namespace {

TSavedControls& SavedControlsOf(TMain& window) {
    if (!window.SavedControls)
        window.SavedControls = new TSavedControls(&window);
    return *window.SavedControls;
}

} // namespace

void TMain::SaveAndDisableControls() {
    TSavedControls& saved = SavedControlsOf(*this);
    const std::vector<NamedControl> found = FindControls(*this, kSavedControlNames);
    for (int i = 0; i < kSavedControlCount; ++i) {
        saved.Controls[i] = found[i];
        saved.Enabled[i] = saved.Controls[i].Enabled();
    }
    for (const NamedControl& control : saved.Controls)
        control.SetEnabled(false);
}

void TMain::RestoreControls() {
    const TSavedControls& saved = SavedControlsOf(*this);
    for (int i = 0; i < kSavedControlCount; ++i) {
        // A control not there when the states were saved may have come since.
        const NamedControl control = saved.Controls[i].Exists()
                                         ? saved.Controls[i]
                                         : FindControl(*this, kSavedControlNames[i]);
        if (qstrcmp(kSavedControlNames[i], "ZQICButton") == 0)
            control.SetEnabled(ZQICValue->text() != kDashes);
        else
            control.SetEnabled(saved.Enabled[i]);
    }
}
void TMain::ResetGraphExtremes() {
    if (GraphMode)
        GraphMode->ResetGraphExtremes();
}
