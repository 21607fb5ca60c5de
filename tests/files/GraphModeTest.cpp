// Graph mode: the value axis, the zoom steps, the texts and the measurement as rules, then the
// chart in the main window offscreen: switching between pages and chart with every control given
// back, the statistics and the reduction over a full buffer, zoom and undo, the two-point
// measurement, the arrow keys, the hidden axis buttons and the live view's coalesced redraw.
//
// With QNTL_SCREENSHOT_DIR set, the chart tests save pictures of the window there.
#include "GraphTestWindow.h"

#include "app/files/ChartReport.h"
#include "app/files/GraficOption.h"
#include "app/files/GraphModeRules.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/StartUp.h"
#include "tests/common/ModalCloser.h"
#include "tests/common/SimulatedDevice.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>

#include <cmath>
#include <limits>

namespace {

// ---- Rules --------------------------------------------------------------------------------------

TEST(GraphModeRulesTest, ValueAxisScaling) {
    struct Case {
        int64_t Max;
        int64_t Min;
        bool Live;
        AxisBounds Expected;
    };
    const Case cases[] = {
        {5, 5, false, {-5, 15}},         // a flat curve gets ten either side
        {-50, -100, false, {-110, 55}},  // all negative: the top mirrored above zero
        {300, -120, false, {-132, 330}}, // across zero
        {1000, 200, false, {180, 1100}}, // all positive
        {0, 0, false, {-10, 10}},
        {5, 5, true, {0, 5}}, // live: no room added, the range widened from where it stood
        {2147483647, -2147483648LL, false, {-2362232012LL, 2362232011LL}}, // 64 bits wide
    };
    for (const Case& c : cases) {
        AxisTrack track;
        EXPECT_EQ(ScaleValueBounds(track, c.Max, c.Min, c.Live), c.Expected)
            << c.Max << " " << c.Min << (c.Live ? " live" : "");
    }
}

TEST(GraphModeRulesTest, LiveScalingOnlyWidens) {
    AxisTrack track{100, 0};
    EXPECT_EQ(ScaleValueBounds(track, 50, 20, true), (AxisBounds{0, 110}));
    EXPECT_EQ(ScaleValueBounds(track, 200, -30, true), (AxisBounds{-33, 220}));
    EXPECT_EQ(ScaleValueBounds(track, 50, 20, false), (AxisBounds{18, 55})) << "static follows";
}

TEST(GraphModeRulesTest, HiddenAxisButtonSteps) {
    // Up-down: a tenth of the range, 10 when that is 0; "next" moves down.
    EXPECT_EQ(ShiftValueAxis({0, 100}, false), (AxisBounds{10, 110}));
    EXPECT_EQ(ShiftValueAxis({0, 100}, true), (AxisBounds{-10, 90}));
    EXPECT_EQ(ShiftValueAxis({5, 9}, false), (AxisBounds{15, 19}));
    struct Case {
        AxisBounds Axis;
        std::optional<AxisBounds> In;
        std::optional<AxisBounds> Out;
    };
    const Case cases[] = {
        {{0, 2000}, AxisBounds{10, 1990}, AxisBounds{-10, 2010}},
        // Centred below zero the step is taken by its size: zooming in narrows.
        {{-3000, -1000}, AxisBounds{-2980, -1020}, AxisBounds{-3020, -980}},
        {{-50, 50}, AxisBounds{-40, 40}, AxisBounds{-60, 60}}, // centre 0: step 10
        {{0, 15}, std::nullopt, AxisBounds{-10, 25}},          // too narrow to zoom in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Axis.Min << ".." << c.Axis.Max);
        EXPECT_EQ(ZoomValueAxisIn(c.Axis), c.In);
        EXPECT_EQ(ZoomValueAxisOut(c.Axis), c.Out);
    }
}

TEST(GraphModeRulesTest, TimeAxisTitleAndChartTitle) {
    SetLanguage(QStringLiteral("ENG"));
    const QString head = LanguageText(kMsgTimeStep);
    EXPECT_EQ(SampleTimeAxisTitle(20), head + " 1,000 sec )");
    EXPECT_EQ(SampleTimeAxisTitle(3), head + " 150ms )");
    EXPECT_EQ(SampleTimeAxisTitle(21), head + " 1,050 sec )");
    EXPECT_EQ(SampleTimeAxisTitle(1200), head + " 60,000 sec )");

    const CurveTwo fromTwo{true, 2, 1.0f, false};
    EXPECT_EQ(ChartTitleText("Speed", fromTwo, "Position", '.'), "Speed   +  Position (*1.0000)");
    const CurveTwo fromThree{true, 3, 1.0f, false};
    EXPECT_EQ(ChartTitleText("Speed", fromThree, "Torque", '.'), "Speed   +  Torque (*1)");
    const CurveTwo added{true, 4, 2.5f, true};
    EXPECT_EQ(ChartTitleText("Speed", added, "Torque", ','), "Speed   +  Torque (+2,5)");
    EXPECT_EQ(ChartTitleText("Speed", CurveTwo{}, "", '.'), "Speed ");
    EXPECT_EQ(ChartTitleText("Speed", CurveTwo{true, 0, 1.0f, false}, "", '.'), "Speed ")
        << "a second curve without a graphic is not drawn";
}

TEST(GraphModeRulesTest, TimeAxisHasARangeForEveryGraph) {
    struct Case {
        int32_t First;
        int32_t Count;
        AxisBounds Expected;
    };
    const Case cases[] = {
        {1, 300, {1, 299}},     // samples 1..299
        {1, 3, {1, 2}},         // two points
        {1, 2, {0, 2}},         // one point: one sample either side
        {1, 1, {0, 2}},         // none
        {240, 241, {239, 241}}, // one point of a live view
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeAxisBounds(c.First, c.Count), c.Expected) << c.First << " " << c.Count;
}

TEST(GraphModeRulesTest, TitleMarkupKeepsBlanksAndShowsMarkupLiterally) {
    EXPECT_EQ(ChartTitleMarkup("Speed   +  Position (*1.0000)"),
              "Speed&nbsp;&nbsp;&nbsp;+&nbsp;&nbsp;Position&nbsp;(*1.0000)");
    EXPECT_EQ(ChartTitleMarkup("<b>A&B</b>"), "&lt;b&gt;A&amp;B&lt;/b&gt;");
}

TEST(GraphModeRulesTest, MeasuredTimeDoesNotOverflow) {
    EXPECT_EQ(MeasuredTimeMs(5, 15, 2), 1000);
    EXPECT_EQ(MeasuredTimeMs(15, 5, 2), -1000);
    // The whole buffer at the longest sample time: 30,000,000,000 ms.
    EXPECT_EQ(MeasuredTimeMs(0, 500000, 1200), 30000000000LL);
}

TEST(GraphModeRulesTest, AxisLabelsSitAtRoundDistances) {
    const struct {
        double Min, Max;
        int Intervals;
        double Expected;
    } cases[] = {
        {6042, 40689, 10, 5000}, {-2750, 2750, 12, 500},     {1, 1158, 9, 200},
        {1, 500000, 10, 50000},  {-132, 330, 10, 50},        {300, 303, 10, 1},
        {0, 0, 10, 1},           {-2147483648.0, 0, 0, 5e9}, {5, -5, 4, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NiceTickInterval(c.Min, c.Max, c.Intervals), c.Expected)
            << c.Min << ".." << c.Max << " in " << c.Intervals;
}

TEST(GraphModeRulesTest, ExtremesAndStatisticsReadEverySample) {
    ScriptedDialogs dialogs;
    GraphicBuffers graphics;
    graphics.SetGraphModeOffered(true);
    graphics.AddGraphic("A", 1);
    for (int32_t i = 0; i < 1000; ++i) {
        graphics.StoreGraphicSample(i == 700 ? -90 : (i == 333 ? 4000 : i % 17), 1);
        graphics.NextGraphicSample(Config.GraphSampleTime);
    }
    GraphExtreme extreme;
    TrackExtremes(extreme, graphics, 1, 1, 1000);
    EXPECT_EQ(extreme.Max, 4000);
    EXPECT_EQ(extreme.MaxIndex, 333);
    EXPECT_EQ(extreme.Min, -90);
    EXPECT_EQ(extreme.MinIndex, 700);
    // The running extremes hold across plots until reset.
    TrackExtremes(extreme, graphics, 1, 900, 1000);
    EXPECT_EQ(extreme.Max, 4000);
    const CurveStatistics stats = CurveStatisticsOf(graphics, 1, 1, 1000);
    EXPECT_EQ(stats.Min, -90);
    EXPECT_EQ(stats.Max, 4000);
    EXPECT_EQ(CurveStatisticsOf(graphics, 1, 5, 5).Max, 0) << "no samples";
    EXPECT_EQ(ShortestValueText(16777217.0f), "16777216") << "as the chart's float";
    EXPECT_EQ(ShortestValueText(-2147483648.0), "-2147483648");
}

// ---- The chart in the window --------------------------------------------------------------------

void SaveScreenshot(QWidget& window, const char* name) {
    const QByteArray dir = qgetenv("QNTL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QApplication::processEvents();
    window.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
}

class GraphModeTest : public GraphWindowTest {
protected:
    // Lets the chart lay itself out at its size before anything is measured on it.
    void Settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    QString Text(QLabel* label) const { return label->text(); }
};

TEST_F(GraphModeTest, WithoutSamplesThePagesStay) {
    Record({"Speed"}, 0, [](int, int32_t) { return 0; });
    Mode->GrafikButtonClick(1);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(kMsgStartCommunication)});
    EXPECT_FALSE(Mode->Chart1->isVisible());
    EXPECT_TRUE(Window->PageControl1->isVisible());
}

TEST_F(GraphModeTest, GraphicMenuWithoutGraphicsTellsToActivateOne) {
    Window->Graphic1->setEnabled(true);
    Window->Graphic1->trigger();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(kMsgActivateGraphic)});
}

TEST_F(GraphModeTest, TheButtonsFollowTheRecordingSlots) {
    Record({"Speed", "Position"}, 0, [](int, int32_t) { return 0; });
    EXPECT_FALSE(Mode->GrafikButtons[0]->isHidden());
    EXPECT_EQ(Mode->GrafikButtons[1]->toolTip(), "Position");
    EXPECT_TRUE(Mode->GrafikButtons[2]->isHidden());
    EXPECT_TRUE(Window->Graphic1->isEnabled());
    Mode->ClearGraphics();
    for (QToolButton* button : Mode->GrafikButtons)
        EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(Window->Graphic1->isEnabled());
    EXPECT_FALSE(Window->Graphics.HasGraphics());
}

TEST_F(GraphModeTest, GraphicsAreAddedOnlyWhileTheGraphicMenuIsOffered) {
    // The menu hidden, then offered later (the about box's logo clicks or the remote client).
    Window->Graphic1->setVisible(false);
    Mode->AddGraphic("Speed", 0x100);
    EXPECT_FALSE(Window->Graphics.HasGraphics());
    EXPECT_TRUE(Mode->GrafikButtons[0]->isHidden());
    Window->Graphic1->setVisible(true);
    Mode->AddGraphic("Speed", 0x100);
    EXPECT_EQ(Window->Graphics.GraphicCount(), 1);
    EXPECT_FALSE(Mode->GrafikButtons[0]->isHidden());
}

TEST_F(GraphModeTest, TheOnlineTimersStoresStopAtTheFullBuffer) {
    Record({"Speed"}, 3, [](int, int32_t i) { return i + 1; });
    TOnlineHooks& hooks = Window->OnlineMachine().Hooks();
    hooks.StoreGraphicSample(40, 0x100);
    EXPECT_EQ(Window->Graphics.GraphicSample1(3), 40);
    while (hooks.GraphicSampleCount() < kGraphicLastIndex)
        hooks.NextGraphicSample();
    // The online timer reports the full buffer before it stores that tick's values.
    ASSERT_FALSE(hooks.GraphBufferFullShown());
    hooks.SetGraphBufferFullShown();
    hooks.StoreGraphicSample(41, 0x100);
    hooks.StoreGraphicSample(42, 0x100);
    EXPECT_EQ(Window->Graphics.GraphicSample1(kGraphicLastIndex), 0) << "nothing past the end";
    EXPECT_TRUE(Window->Graphics.GraphBufferFullShown());
    hooks.ResetGraphicSamples();
    EXPECT_FALSE(hooks.GraphBufferFullShown());
    hooks.StoreGraphicSample(43, 0x100);
    EXPECT_EQ(Window->Graphics.GraphicSample1(0), 43) << "a new recording starts at 0";
}

TEST_F(GraphModeTest, ShowingTheChartDisablesControlsAndPressingAgainGivesThemBack) {
    Record({"Speed", "Position"}, 50, [](int k, int32_t i) { return k * i; });
    // A pattern of states that must come back as it was.
    Window->ReadAllButton->setEnabled(true);
    Window->WriteAllButton->setEnabled(false);
    Window->Extra1->menuAction()->setEnabled(true);
    Window->ZQICButton->setEnabled(true);
    Window->ZQICValue->setText(QStringLiteral("---"));
    std::vector<bool> before;
    auto states = [&] {
        std::vector<bool> s;
        for (const char* name : kSavedControlNames) {
            if (auto* action = Window->findChild<QAction*>(QLatin1String(name)))
                s.push_back(action->isEnabled());
            else if (auto* menu = Window->findChild<QMenu*>(QLatin1String(name)))
                s.push_back(menu->menuAction()->isEnabled());
            else if (auto* widget = Window->findChild<QWidget*>(QLatin1String(name)))
                s.push_back(widget->isEnabled());
            else
                s.push_back(false);
        }
        return s;
    };
    before = states();

    Mode->GrafikButtonClick(2);
    EXPECT_TRUE(Mode->Chart1->isVisible());
    EXPECT_FALSE(Window->PageControl1->isVisible());
    EXPECT_TRUE(Mode->GrafikButtons[1]->isEnabled()) << "the shown graphic's button switches back";
    EXPECT_FALSE(Mode->GrafikButtons[0]->isEnabled());
    EXPECT_FALSE(Window->ReadAllButton->isEnabled());
    EXPECT_FALSE(Window->Extra1->menuAction()->isEnabled());
    EXPECT_FALSE(Mode->AutoUpdateButton->isVisible()) << "offline";
    EXPECT_TRUE(Mode->GroupBox2->isHidden()) << "statistics only with the service switch";
    EXPECT_EQ(Mode->ChartTitle(), "Position ");
    EXPECT_EQ(Text(Mode->MaxValue), "98");
    EXPECT_EQ(Text(Mode->MinValue), "2");
    EXPECT_EQ(Text(Mode->DiffValue), "96");
    EXPECT_EQ(Text(Mode->GesamtCount), "50");
    EXPECT_EQ(Mode->MaxPointIndex, 48) << "sample 49 is series position 48";
    EXPECT_EQ(Mode->MinPointIndex, 0);

    Mode->GrafikButtonClick(2);
    EXPECT_FALSE(Mode->Chart1->isVisible());
    EXPECT_TRUE(Window->PageControl1->isVisible());
    std::vector<bool> after = states();
    // The ZQIC button follows its label instead: "---" leaves it disabled.
    const auto zqic = std::find_if(kSavedControlNames.begin(), kSavedControlNames.end(),
                                   [](const char* n) { return qstrcmp(n, "ZQICButton") == 0; }) -
                      kSavedControlNames.begin();
    EXPECT_FALSE(after[size_t(zqic)]);
    after[size_t(zqic)] = before[size_t(zqic)];
    EXPECT_EQ(after, before);
}

TEST_F(GraphModeTest, AFullBufferIsHandedToTheChartReducedWithItsPeaks) {
    // Five full graphics: saw teeth, with one spike in graphic 1.
    Record({"G1", "G2", "G3", "G4", "G5"}, 500000, [](int k, int32_t i) {
        if (k == 1 && i == 123457)
            return 900000;
        return k * (i % 2000 - 1000);
    });
    Window->Graphics.NextGraphicSample(Config.GraphSampleTime); // stays at the last index
    EXPECT_EQ(Window->Graphics.GraphicSampleCount(), kGraphicLastIndex);
    Mode->GrafikButtonClick(1);
    Settle();
    Mode->RebuildSeries();
    const int width = int(Mode->Chart->plotArea().width());
    EXPECT_GT(width, 100);
    EXPECT_LE(Mode->HandedPoints(1), 2 * std::max(width, 100) + 2);
    EXPECT_TRUE(Mode->Series1->points().contains(QPointF(123457, 900000)))
        << "the spike survives the reduction";
    const AxisBounds axis = Mode->ValueAxis();
    EXPECT_EQ(axis.Max, 990000) << "scaled from the full samples";
    EXPECT_EQ(axis.Min, -1100);
    SaveScreenshot(*Window, "graph-full-buffer.png");

    // Zoom into 1,000 samples around the spike: the reduction is rebuilt for that range.
    Mode->AxisX->setRange(123000, 124000);
    Mode->Chart1Zoom();
    const QList<QPointF> zoomed = Mode->Series1->points();
    ASSERT_FALSE(zoomed.isEmpty());
    EXPECT_GE(zoomed.front().x(), 122999);
    EXPECT_LE(zoomed.back().x(), 124001);
    EXPECT_TRUE(zoomed.contains(QPointF(123457, 900000)));
    EXPECT_EQ(zoomed.size(), 1003) << "few enough samples pass whole";

    Mode->Chart1UndoZoom();
    // The labels of the new range move the plot's edges; the columns follow once laid out.
    Settle();
    EXPECT_EQ(Mode->TimeAxis(), (AxisBounds{1, 499999}));
    EXPECT_LE(Mode->HandedPoints(1), 2 * std::max(width, 100) + 2);

    // A wider window gets more columns once the chart has laid itself out again.
    const int64_t narrow = Mode->HandedPoints(1);
    Window->resize(1600, 700);
    QElapsedTimer waited;
    waited.start();
    while (Mode->HandedPoints(1) == narrow && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const int wider = int(Mode->Chart->plotArea().width());
    EXPECT_GT(wider, width);
    EXPECT_GT(Mode->HandedPoints(1), narrow);
    EXPECT_LE(Mode->HandedPoints(1), 2 * wider + 2);
}

TEST_F(GraphModeTest, TwoDoubleClicksMeasureTimeAndValueBetweenPoints) {
    Config.GraphSampleTime = 2;
    Record({"Ramp"}, 41, [](int, int32_t i) { return 3 * i; });
    Mode->GrafikButtonClick(1);
    Settle();
    Mode->Chart1DblClick(Mode->PointPosition(10));
    EXPECT_EQ(Mode->DifferenceClickCount, 1);
    EXPECT_TRUE(Mode->GroupBox3->isVisibleTo(Window.get()));
    EXPECT_FALSE(Mode->GroupBox2->isVisibleTo(Window.get()));
    EXPECT_EQ(Text(Mode->X1Point), "10");
    EXPECT_EQ(Text(Mode->Y1Point), "30");
    EXPECT_EQ(Text(Mode->DiffX1X2), "---");
    EXPECT_FALSE(Mode->CursorLine.isNull());

    // Beside the curve: ignored.
    Mode->Chart1DblClick(Mode->PointPosition(25) + QPointF(0, -60));
    EXPECT_EQ(Mode->DifferenceClickCount, 1);

    Mode->Chart1DblClick(Mode->PointPosition(20));
    EXPECT_EQ(Mode->DifferenceClickCount, 0);
    EXPECT_EQ(Text(Mode->X2Point), "20");
    EXPECT_EQ(Text(Mode->DiffX1X2), "1000");
    EXPECT_EQ(Text(Mode->DiffY1Y2), "30");
    SaveScreenshot(*Window, "graph-measurement.png");

    // The arrow keys move the cursor and measure from the last key position.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(Window.get(), &right);
    EXPECT_EQ(Mode->GraphCursor, 21);
    EXPECT_EQ(Text(Mode->X1Point), "21");
    EXPECT_EQ(Text(Mode->Y1Point), "63");
    EXPECT_EQ(Text(Mode->X2Point), "---");
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(Window.get(), &left);
    QApplication::sendEvent(Window.get(), &left);
    EXPECT_EQ(Text(Mode->X1Point), "19");
    EXPECT_EQ(Text(Mode->DiffY1Y2), "-3");
    EXPECT_EQ(Text(Mode->DiffX1X2), "-100");
}

// Values recorded every second and shown after the sample time was set to 50 ms: the time axis
// and the measurement go by the step the values were taken at.
TEST_F(GraphModeTest, TheTimeAxisNamesTheStepTheValuesWereRecordedAt) {
    Config.GraphSampleTime = 20;
    Record({"Ramp"}, 41, [](int, int32_t i) { return 3 * i; });
    // The options form, as the Graphic menu shows it, takes the new sample time.
    ASSERT_NE(GraficOption, nullptr);
    GraficOption->show();
    GraficOption->EditGrafSampleTime->setText("1");
    GraficOption->Button2->click();
    ASSERT_EQ(Config.GraphSampleTime, 1);

    Mode->GrafikButtonClick(1);
    Settle();
    EXPECT_EQ(Mode->AxisX->titleText(), LanguageText(kMsgTimeStep) + " 1,000 sec )");
    Mode->Chart1DblClick(Mode->PointPosition(10));
    Mode->Chart1DblClick(Mode->PointPosition(20));
    EXPECT_EQ(Text(Mode->DiffX1X2), "10000");
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(Window.get(), &right);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(Window.get(), &left);
    EXPECT_EQ(Text(Mode->DiffX1X2), "-1000");

    // Back to the pages and to the chart again: still the recorded step.
    Mode->GrafikButtonClick(1);
    Mode->GrafikButtonClick(1);
    EXPECT_EQ(Mode->AxisX->titleText(), LanguageText(kMsgTimeStep) + " 1,000 sec )");
    // A new recording, as going online starts one, takes the sample time in force.
    Mode->GrafikButtonClick(1);
    Window->OnlineMachine().Hooks().ResetGraphicSamples();
    Record({}, 5, [](int, int32_t) { return 0; });
    Mode->GrafikButtonClick(1);
    EXPECT_EQ(Mode->AxisX->titleText(), LanguageText(kMsgTimeStep) + " 50ms )");
}

TEST_F(GraphModeTest, PointMarksSitOnTheExtremesAndGoOnZoom) {
    Record({"Wave"}, 200, [](int, int32_t i) { return i == 150 ? 500 : (i == 60 ? -500 : 0); });
    Mode->GrafikButtonClick(1);
    Settle();
    Mode->MaxValueDblClick();
    ASSERT_FALSE(Mode->PointMark.isNull());
    const QPoint centre = Mode->PointMark->geometry().topLeft() + QPoint(3, 3);
    const QPointF expected = Mode->PointPosition(150);
    EXPECT_LE(std::abs(centre.x() - expected.x()), 1.0);
    EXPECT_LE(std::abs(centre.y() - expected.y()), 1.0);
    Mode->MinValueDblClick();
    const QPointF low = Mode->PointPosition(60);
    EXPECT_LE(std::abs(Mode->PointMark->geometry().center().y() - low.y()), 1.0);
    Mode->AxisX->setRange(50, 100);
    Mode->Chart1Zoom();
    EXPECT_TRUE(Mode->PointMark.isNull());
}

TEST_F(GraphModeTest, SixLegendClicksRevealTheAxisButtons) {
    Record({"Low"}, 100, [](int, int32_t i) { return -2000 - i; });
    Mode->GrafikButtonClick(1);
    for (int i = 0; i < 5; ++i)
        Mode->Chart1ClickLegend();
    EXPECT_TRUE(Mode->IncButton->isHidden());
    Mode->Chart1ClickLegend();
    EXPECT_FALSE(Mode->IncButton->isHidden());
    EXPECT_FALSE(Mode->UpDown2->isHidden());
    const AxisBounds axis = Mode->ValueAxis();
    Mode->IncButton->click();
    const AxisBounds zoomed = Mode->ValueAxis();
    EXPECT_LT(zoomed.Max - zoomed.Min, axis.Max - axis.Min) << "zoom in narrows below zero too";
    Mode->DecButton->click();
    EXPECT_EQ(Mode->ValueAxis(), axis);
    Mode->UpDown2Click(true);
    EXPECT_LT(Mode->ValueAxis().Max, axis.Max);
}

TEST_F(GraphModeTest, LiveViewRedrawsOnlyOnTheTickAfterTimer2) {
    StartPrmFlags |= kSwitchHex;
    Window->OnlineActive = true;
    Record({"Live"}, 300, [](int, int32_t i) { return i; });
    Mode->GrafikButtonClick(1);
    EXPECT_TRUE(Mode->AutoUpdateButton->isVisible());
    Mode->AutoUpdateButtonClick();
    EXPECT_EQ(Mode->AutoUpdateButton->text(), "Stop Update");
    EXPECT_TRUE(Mode->LiveChartMode);
    // New samples arrive; without a Timer2 mark the online tick does not redraw.
    GraphicBuffers& graphics = Window->Graphics;
    for (int32_t i = 300; i < 340; ++i) {
        graphics.StoreGraphicSample(i, 0x100);
        graphics.NextGraphicSample(Config.GraphSampleTime);
    }
    Window->OnlineMachine().Hooks().LiveChartStep();
    EXPECT_EQ(Mode->PlotFirst(), 1);
    // Timer2 marks; the next tick shows the last 100 samples.
    QElapsedTimer waited;
    waited.start();
    while (!Mode->ChartTick && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(Mode->ChartTick);
    Window->OnlineMachine().Hooks().LiveChartStep();
    EXPECT_FALSE(Mode->ChartTick);
    EXPECT_EQ(Mode->PlotFirst(), 240);
    EXPECT_EQ(Mode->HandedPoints(1), 100);
    EXPECT_EQ(Mode->Series1->points().back(), QPointF(339, 339));
    Mode->AutoUpdateButtonClick();
    EXPECT_EQ(Mode->AutoUpdateButton->text(), "AutoUpdate");
    Window->OnlineActive = false;
    StartPrmFlags &= ~kSwitchHex;
}

TEST_F(GraphModeTest, SecondCurveComesFromTheChosenGraphic) {
    Record({"Speed", "Position", "Torque"}, 20, [](int k, int32_t i) { return k * 100 + i; });
    GraficOption->SetCurveOption(0, true, 2, 0.5f, "Position", false);
    Mode->GrafikButtonClick(1);
    EXPECT_EQ(Mode->ChartTitle(), "Speed   +  Position (*" +
                                      CurveFactorText(0.5f, 2, QLocale().decimalPoint().at(0)) +
                                      ")");
    const QList<QPointF> two = Mode->Series2->points();
    ASSERT_EQ(two.size(), 19);
    EXPECT_EQ(two[0], QPointF(1, 100.5));
    EXPECT_EQ(Mode->Series2->name(), "Position");
    EXPECT_GE(Mode->ValueAxis().Max, 119) << "both curves scale the axis";
    // Clearing the graphics resets the curve options.
    Mode->GrafikButtonClick(1);
    Mode->ClearGraphics();
    EXPECT_FALSE(GraficOption->Curve2Enabled(1));
}

TEST_F(GraphModeTest, TheGraphPrintCopiesEverySampleOfTheShownCurves) {
    Record({"Speed", "Position"}, 3000, [](int k, int32_t i) { return k == 1 ? i % 700 : -i; });
    GraficOption->SetCurveOption(0, true, 2, 2.0f, "Position", true);
    Window->CreateReportForms();
    ASSERT_NE(Window->QuickReport1, nullptr);
    Mode->GrafikButtonClick(1);
    ASSERT_TRUE(Window->QuickReport1->ChartSource) << "the print reads the chart's curves";
    const TChartPrintSource source = Window->QuickReport1->ChartSource();
    EXPECT_EQ(source.Series1.Title, "Speed");
    ASSERT_EQ(source.Series1.Count, 2999) << "the samples, not the reduction the chart was handed";
    EXPECT_LT(Mode->HandedPoints(1), 2999);
    EXPECT_EQ(source.Series1.Point(0), QPointF(1, 1));
    EXPECT_EQ(source.Series1.Point(2998), QPointF(2999, 2999 % 700));
    EXPECT_EQ(source.Series2.Title, "Position");
    ASSERT_EQ(source.Series2.Count, 2999);
    EXPECT_EQ(source.Series2.Point(9), QPointF(10, -8));
    EXPECT_EQ(source.LeftMax, Mode->ValueAxis().Max);
    EXPECT_EQ(source.BottomMin, 1);
}

// The text the chart draws as its title, read from the title's own text item (the one in the
// title's font).
QString RenderedTitle(QChart& chart) {
    QList<QGraphicsItem*> items = chart.childItems();
    while (!items.isEmpty()) {
        QGraphicsItem* item = items.takeFirst();
        auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
        if (text && text->font() == chart.titleFont()) {
            // The document's raw text keeps non-breaking blanks apart from ordinary ones.
            QString plain = text->document()->toRawText();
            plain.replace(QChar::Nbsp, QLatin1Char(' '));
            return plain;
        }
        items += item->childItems();
    }
    return QStringLiteral("(no title)");
}

TEST_F(GraphModeTest, ChartTitleKeepsEveryBlank) {
    Record({"Speed", "Position", "<b>A&B</b>"}, 20, [](int k, int32_t i) { return k * 100 + i; });
    GraficOption->SetCurveOption(0, true, 2, 1.0f, "Position", false);
    Mode->GrafikButtonClick(1);
    Settle();
    const QString expected =
        "Speed   +  Position (*" + CurveFactorText(1.0f, 2, QLocale().decimalPoint().at(0)) + ")";
    EXPECT_EQ(Mode->ChartTitle(), expected);
    EXPECT_EQ(RenderedTitle(*Mode->Chart).toStdString(), expected.toStdString());
    Mode->GrafikButtonClick(1);

    // A name that looks like markup is shown as it is.
    Mode->GrafikButtonClick(3);
    Settle();
    EXPECT_EQ(Mode->ChartTitle(), "<b>A&B</b> ");
    EXPECT_EQ(RenderedTitle(*Mode->Chart).toStdString(), "<b>A&B</b> ");
}

TEST_F(GraphModeTest, OnePointGraphGetsATimeRangeAroundItsPoint) {
    Record({"Speed"}, 300, [](int, int32_t i) { return i; });
    Mode->GrafikButtonClick(1);
    Settle();
    const AxisBounds many = Mode->TimeAxis();
    EXPECT_EQ(many, (AxisBounds{1, 299}));
    Mode->GrafikButtonClick(1);

    // A new recording of two samples: the chart starts at sample 1, so it shows one point.
    GraphicBuffers& graphics = Window->Graphics;
    graphics.ResetGraphicSamples();
    for (const int32_t value : {7, 42}) {
        graphics.StoreGraphicSample(value, 0x100);
        graphics.NextGraphicSample(Config.GraphSampleTime);
    }
    Mode->GrafikButtonClick(1);
    Settle();
    ASSERT_EQ(Mode->Series1->count(), 1);
    const AxisBounds one = Mode->TimeAxis();
    EXPECT_NE(one, many);
    EXPECT_LT(one.Min, 1);
    EXPECT_GT(one.Max, 1);
    // The point lies inside the plot.
    const QPointF point = Mode->PointPosition(1);
    const QRectF plot =
        Mode->Chart1->mapFromScene(Mode->Chart->mapToScene(Mode->Chart->plotArea())).boundingRect();
    EXPECT_TRUE(plot.contains(point)) << point.x() << "," << point.y();

    Mode->Chart1UndoZoom();
    EXPECT_EQ(Mode->TimeAxis(), one) << "undoing a zoom gives the same range back";
}

TEST_F(GraphModeTest, StatisticsAndDifferencesShowTheirWidestValuesWhole) {
    StartPrmFlags |= kSwitchHex;
    Config.GraphSampleTime = 1200;
    Record({"Wide"}, 4, [](int, int32_t i) {
        return i == 1 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    });
    Mode->GrafikButtonClick(1);
    Settle();
    ASSERT_TRUE(Mode->GroupBox2->isVisible());
    EXPECT_EQ(Text(Mode->MinValue), "-2147483648");
    auto fits = [](QGroupBox* box) {
        for (QLabel* label : box->findChildren<QLabel*>()) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
        }
    };
    fits(Mode->GroupBox2);
    SaveScreenshot(*Window, "graph-wide-statistics.png");

    // The differences share the place: the value step across the full 32-bit range.
    Mode->Chart1DblClick(Mode->PointPosition(1));
    Mode->Chart1DblClick(Mode->PointPosition(2));
    Settle();
    ASSERT_TRUE(Mode->GroupBox3->isVisible());
    EXPECT_EQ(Text(Mode->DiffY1Y2), "4294967296");
    fits(Mode->GroupBox3);
    // The time across a full buffer at the longest sample time fits without a new layout.
    Mode->DiffX1X2->setText(QString::number(MeasuredTimeMs(500000, 0, 1200)));
    fits(Mode->GroupBox3);
    StartPrmFlags &= ~kSwitchHex;
}

// ---- Recording online against the simulator ----------------------------------------------------

class GraphOnlineTest : public GraphWindowTest {
protected:
    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        // Steps per revolution ramps, the preset swings as a sine, with every read of the device.
        const QString port = Simulator.StartOverTcp(
            QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
            {"--gen", "0x0200=ramp:0,5000,50", "--gen", "0x0202=sine:1000,40"});
        ASSERT_FALSE(port.isEmpty()) << "the simulator named no port";

        GraphWindowTest::SetUp();
        StartPrmFlags |= kSwitchHex;
        Config.LanguageCode = QStringLiteral("ENG");
        QDir(Dir.path()).mkpath("Server");
        Config.ProgramDir = Dir.path() + QLatin1Char('/');
        Config.DevicePath = Config.ProgramDir + "Server/";
        Config.LocalDevicePath = Config.ProgramDir + "Devices/";
        Config.FileCopyAtStartup = false;
        ASSERT_TRUE(QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                                Config.DevicePath + "SingleTurn.ZQ"));
        Window->RefreshDeviceList(true);
        const int index = Window->ComboBox1->findText(QStringLiteral("QSE 58 Singleturn"));
        ASSERT_GE(index, 0);
        Window->ComboBox1->setCurrentIndex(index);
        ASSERT_TRUE(Window->TypeFileLoaded);
        ASSERT_TRUE(LoadLinkLibrary());
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = port;
        Dialogs.History.clear();
    }
    void TearDown() override {
        if (Window && Window->OnlineActive)
            Window->GoOffline();
        GraphWindowTest::TearDown();
        if (DllLoaded) {
            DeviceLinkApi().Unload();
            DllLoaded = false;
        }
        Simulator.Stop();
        StartPrmFlags &= ~kSwitchHex;
    }

    // The options dialog's graph mark, as its closing hands it on.
    void MarkForGraph(uint16_t prmNo) {
        for (TPrmItem* item : *PrmList)
            if (item->PrmNo == prmNo) {
                item->CycleTime = kGraphCycleTime;
                item->Cyclic = true;
                Mode->AddGraphic(item->Name, prmNo);
            }
    }

    // Runs the online timer every 50 ms, with the window's events, until `done` holds.
    template <class Condition> bool TickUntil(Condition done, int seconds) {
        return ::TickUntil(*Window, done, seconds, true);
    }

    TSimulatorProcess Simulator;
};

TEST_F(GraphOnlineTest, MovingValuesAreRecordedAndShownLive) {
    MarkForGraph(0x0200);
    MarkForGraph(0x0202);
    ASSERT_EQ(Window->Graphics.GraphicCount(), 2);
    const TModalCloser modalWindows;

    Window->OnlineButtonClick();
    // The test runs the online timer's ticks itself, between the window's events.
    Window->Timer1->stop();
    TOnlineMachine& machine = Window->OnlineMachine();
    ASSERT_TRUE(TickUntil([&] { return machine.LinkStatus == LinkState::Cyclic; }, 20))
        << Dialogs.MessageTexts().join('|').toStdString();
    const GraphicBuffers& graphics = Window->Graphics;
    auto distinct = [&](int k) {
        QSet<int32_t> values;
        for (int32_t i = 1; i < graphics.GraphicSampleCount(); ++i)
            values.insert(graphics.GraphicSample(k, i));
        return values.size();
    };
    // The library reads the device's cyclic values at the link's pace; every tick stores the
    // last value read.
    ASSERT_TRUE(TickUntil(
        [&] { return graphics.GraphicSampleCount() >= 60 && distinct(1) >= 4 && distinct(2) >= 4; },
        30))
        << "samples: " << graphics.GraphicSampleCount();

    // The ramp climbs in steps of 50 and the sine swings within its amplitude: the recording
    // follows the device as it moves, sample by sample.
    const int32_t count = graphics.GraphicSampleCount();
    for (int32_t i = 2; i < count - 1; ++i) {
        const int32_t r = graphics.GraphicSample1(i);
        EXPECT_EQ(r % 50, 0) << i;
        EXPECT_TRUE(r >= graphics.GraphicSample1(i - 1) || r == 0) << "the ramp climbs at " << i;
        EXPECT_LE(std::abs(graphics.GraphicSample2(i)), 1000) << i;
    }

    // The chart of the ramp, then its live view: the next tick after Timer2 shows the last 100.
    Mode->GrafikButtonClick(1);
    ASSERT_TRUE(Mode->Chart1->isVisible());
    EXPECT_TRUE(Mode->AutoUpdateButton->isVisible());
    const int32_t shownAt = Mode->ChartStartIndex;
    Mode->AutoUpdateButtonClick();
    ASSERT_TRUE(TickUntil([&] { return graphics.GraphicSampleCount() >= shownAt + 110; }, 30));
    // Once Timer2 has marked, the next tick redraws from the samples recorded before it.
    QElapsedTimer waited;
    waited.start();
    while (!Mode->ChartTick && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(Mode->ChartTick);
    const int32_t before = graphics.GraphicSampleCount();
    Window->Timer1Timer();
    EXPECT_FALSE(Mode->ChartTick);
    EXPECT_EQ(Mode->PlotFirst(), before - kLiveChartSamples);
    EXPECT_EQ(Mode->HandedPoints(1), kLiveChartSamples);
    const AxisBounds axis = Mode->ValueAxis();
    const CurveStatistics shown =
        CurveStatisticsOf(graphics, 1, Mode->PlotFirst(), Mode->PlotCount());
    EXPECT_LE(axis.Min, shown.Min) << "the live axis holds what it shows";
    EXPECT_GE(axis.Max, shown.Max);
    SaveScreenshot(*Window, "graph-live-recording.png");
    Mode->AutoUpdateButtonClick();
    Mode->GrafikButtonClick(2);
    Mode->GrafikButtonClick(2);
    SaveScreenshot(*Window, "graph-recorded-sine.png");
    EXPECT_EQ(modalWindows.Count(), 0);
}

// A recording taken every 100 ms keeps that step on its time axis after the sample time was set
// to 50 ms offline.
TEST_F(GraphOnlineTest, ARecordingKeepsItsStepWhenTheSampleTimeChangesAfterwards) {
    Config.GraphSampleTime = 2;
    MarkForGraph(0x0200);
    const TModalCloser modalWindows;
    Window->OnlineButtonClick();
    Window->Timer1->stop();
    TOnlineMachine& machine = Window->OnlineMachine();
    ASSERT_TRUE(TickUntil([&] { return machine.LinkStatus == LinkState::Cyclic; }, 20))
        << Dialogs.MessageTexts().join('|').toStdString();
    const GraphicBuffers& graphics = Window->Graphics;
    ASSERT_TRUE(TickUntil([&] { return graphics.GraphicSampleCount() >= 10; }, 30))
        << "samples: " << graphics.GraphicSampleCount();
    Window->OnlineButtonClick();
    ASSERT_FALSE(Window->OnlineActive);

    ASSERT_NE(GraficOption, nullptr);
    GraficOption->show();
    GraficOption->EditGrafSampleTime->setText("1");
    GraficOption->Button2->click();
    ASSERT_EQ(Config.GraphSampleTime, 1);
    Mode->GrafikButtonClick(1);
    ASSERT_TRUE(Mode->Chart1->isVisible());
    EXPECT_EQ(Mode->AxisX->titleText(), LanguageText(kMsgTimeStep) + " 100ms )");
    EXPECT_EQ(modalWindows.Count(), 0);
}

} // namespace
