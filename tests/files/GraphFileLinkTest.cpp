// Graphic files on the whole road: the real window in graph mode, the real device-link library and
// the device simulator over TCP. Five moving parameters are recorded online, shown, saved from the
// chart through the save button as a ".GRF" and as a ".DAT", and the graphic file is opened in a
// fresh window, where every graph comes back with its name, number and samples. A recording whose
// slots are not in the parameter list's order and hold a dropped graphic reloads in its slots.
//
// With QNTL_SCREENSHOT_DIR set, the tests save pictures of the window there.
#include "app/files/GraficOption.h"
#include "app/files/GraphMode.h"
#include "app/files/ParameterFile.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/LoadDLL.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "tests/common/ProgramFolders.h"
#include "tests/common/StartupTestSupport.h"

#include "tests/common/SimulatedDevice.h"
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

const QString kDevice = QStringLiteral("QSE 58 Singleturn");

// Five cyclic parameters of the single-turn encoder, each moved by the simulator on every read.
// They are marked in another order than the parameter list's (0x0103 comes first there), as marks
// given in several visits of the options dialog are.
constexpr std::array<std::uint16_t, kGraphicSlotCount> kRecorded = {0x0208, 0x0206, 0x0103, 0x0207,
                                                                    0x0205};

TPrmItem* Item(std::uint16_t number) {
    for (TPrmItem* item : *PrmList)
        if (item->PrmNo == number)
            return item;
    return nullptr;
}

void SaveScreenshot(QWidget& window, const char* name) {
    const QByteArray folder = qgetenv("QNTL_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
}

// Everything a graphic file carries of the recording.
struct RecordingCopy {
    int32_t Count = 0;
    int32_t Samples = 0;
    std::array<QString, kGraphicSlotCount> Names;
    std::array<int32_t, kGraphicSlotCount> Numbers{};
    std::array<std::vector<int32_t>, kGraphicSlotCount> Values;
    std::array<GraphicCurveOption, kGraphicSlotCount> Curves;

    static RecordingCopy Of(const GraphicBuffers& graphics) {
        RecordingCopy copy;
        copy.Count = graphics.GraphicCount();
        copy.Samples = graphics.GraphicSampleCount();
        for (int k = 1; k <= kGraphicSlotCount; ++k) {
            copy.Names[k - 1] = graphics.GraphicName(k);
            copy.Numbers[k - 1] = graphics.GraphicPrmNo(k);
            for (int32_t i = 0; i < copy.Samples; ++i)
                copy.Values[k - 1].push_back(graphics.GraphicSample(k, i));
            GraphicCurveOption& curve = copy.Curves[k - 1];
            curve.curve2Enabled = GraficOption->Curve2Enabled(k);
            curve.curve2Name = GraficOption->Curve2Name(k);
            curve.curve2Graphic = GraficOption->Curve2Graphic(k);
            curve.scaleFactor = GraficOption->ScaleFactor(k);
            curve.additive = GraficOption->Additive(k);
        }
        return copy;
    }
};

void ExpectSameRecording(const RecordingCopy& loaded, const RecordingCopy& saved) {
    ASSERT_EQ(loaded.Count, saved.Count);
    ASSERT_EQ(loaded.Samples, saved.Samples);
    for (int k = 0; k < kGraphicSlotCount; ++k) {
        EXPECT_EQ(loaded.Names[k], saved.Names[k]) << "graphic " << k + 1;
        EXPECT_EQ(loaded.Numbers[k], saved.Numbers[k]) << "graphic " << k + 1;
        EXPECT_EQ(loaded.Values[k], saved.Values[k]) << "graphic " << k + 1;
        EXPECT_EQ(loaded.Curves[k].curve2Enabled, saved.Curves[k].curve2Enabled) << k + 1;
        EXPECT_EQ(loaded.Curves[k].curve2Name, saved.Curves[k].curve2Name) << k + 1;
        EXPECT_EQ(loaded.Curves[k].curve2Graphic, saved.Curves[k].curve2Graphic) << k + 1;
        EXPECT_EQ(loaded.Curves[k].scaleFactor, saved.Curves[k].scaleFactor) << k + 1;
        EXPECT_EQ(loaded.Curves[k].additive, saved.Curves[k].additive) << k + 1;
    }
}

class GraphFileTest : public ::testing::Test {
protected:
    GraphFileTest() : SavedConfigHome(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
    }
    void SetUp() override {
        QDir(Dir.Path()).mkpath("Server");
        QDir(Dir.Path()).mkpath("Data");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                                Dir.File("Server/SingleTurn.ZQ")));
        // The device pictures the general page shows.
        ASSERT_TRUE(QFile::link(QStringLiteral(QNTL_FIXTURE_DIR "/bmp"), Dir.File("Bmp")));
    }
    void TearDown() override {
        CloseWindowAndLibrary(Window);
        Simulator.Stop();
        qputenv("XDG_CONFIG_HOME", SavedConfigHome);
    }

    // A window as the program creates it with the start switches "graf" and "hex"; with
    // `linked` the library is bound and the simulator configured.
    void OpenWindow(bool linked) {
        CloseWindowAndLibrary(Window);
        ResetStartupGlobals(
            {QStringLiteral("/opt/zq/Quantrel"), QStringLiteral("graf"), QStringLiteral("hex")});
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.LanguageCode = QStringLiteral("ENG");
        UseProgramFolders(Dir);
        Config.ProgramQuitAcknowledge = false;
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = Port;
        if (linked) {
            ASSERT_TRUE(LoadLinkLibrary());
        }
        Window->FormCreate();
        Window->RefreshDeviceList(true);
        // A sample on every tick of the online timer.
        Config.GraphSampleTime = 1;
        Window->resize(1200, 800);
        Window->show();
        Mode = Window->GraphMode;
        ASSERT_NE(Mode, nullptr);
        ASSERT_TRUE(Window->Graphic1->isVisible()) << "graph mode offered";
        // Any dialog this test does not expect is counted and closed, so that nothing waits.
        auto* closer = new QTimer(Window.get());
        QObject::connect(closer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++UnexpectedModals;
                modal->close();
            }
        });
        closer->start(100);
        Dialogs.History.clear();
    }

    void ChooseDevice() {
        const int index = Window->ComboBox1->findText(kDevice);
        ASSERT_GE(index, 0);
        Window->ComboBox1->setCurrentIndex(index);
        ASSERT_TRUE(Window->TypeFileLoaded);
    }

    // The options dialog's graph mark, as its closing hands it on.
    void MarkForGraph(std::uint16_t prmNo) {
        TPrmItem* item = Item(prmNo);
        ASSERT_NE(item, nullptr);
        item->CycleTime = kGraphCycleTime;
        item->Cyclic = 1;
        Mode->AddGraphic(item->Name, prmNo);
    }

    // Saves through the save button into `file`, answering the save dialog.
    void SaveAs(const QString& file) {
        Dialogs.AnswerFile(file);
        Window->SaveFileButtonClick();
        ASSERT_TRUE(QFileInfo::exists(file)) << Dialogs.MessageTexts().join('|').toStdString();
    }

    // Opens `file` through the open button in a fresh window without a link.
    void OpenInFreshWindow(const QString& file) {
        OpenWindow(false);
        Dialogs.AnswerFile(file);
        Window->OpenFileButtonClick();
        ASSERT_TRUE(Window->TypeFileLoaded) << Dialogs.MessageTexts().join('|').toStdString();
    }

    static QList<QByteArray> ValueLines(const QString& file) {
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const qsizetype header = bytes.indexOf("[GraficValues]\r\n");
        if (header < 0)
            return {};
        QList<QByteArray> lines = bytes.mid(header + 16).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QTemporaryDir ConfigHome;
    QByteArray SavedConfigHome;
    QString Port;
    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
    TGraphMode* Mode = nullptr;
    int UnexpectedModals = 0;
};

TEST_F(GraphFileTest, FiveMovingParametersRecordedOnlineSaveAndLoadBackIdentical) {
    if (!SimulatorAndLibraryBuilt())
        GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
    Port = Simulator.StartOverTcp(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                                  {"--gen", "0x0103=counter", "--gen", "0x0205=ramp:0,100000,137",
                                   "--gen", "0x0206=sine:2500,40", "--gen", "0x0207=ramp:0,4095,31",
                                   "--gen", "0x0208=sine:3000,60"});
    ASSERT_FALSE(Port.isEmpty()) << "the simulator named no port";
    OpenWindow(true);
    ChooseDevice();
    for (const std::uint16_t prmNo : kRecorded)
        MarkForGraph(prmNo);
    GraphicBuffers& graphics = Window->Graphics;
    ASSERT_EQ(graphics.GraphicCount(), kGraphicSlotCount);
    // Curve 2 of graphic 1: graphic 3 scaled, as the options form's "Kurve 2" sets it.
    GraficOption->SetCurveOption(0, true, 3, 0.5f, graphics.GraphicName(3), false);

    // Online with the window's own timers, until every graph has moved for a while.
    Window->OnlineButtonClick();
    ASSERT_TRUE(Window->OnlineActive) << Dialogs.MessageTexts().join('|').toStdString();
    auto distinct = [&](int k) {
        QSet<int32_t> values;
        for (int32_t i = 1; i < graphics.GraphicSampleCount(); ++i)
            values.insert(graphics.GraphicSample(k, i));
        return values.size();
    };
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            if (graphics.GraphicSampleCount() < 150)
                return false;
            for (int k = 1; k <= kGraphicSlotCount; ++k)
                if (distinct(k) < 10)
                    return false;
            return true;
        },
        60))
        << "samples: " << graphics.GraphicSampleCount() << " "
        << Dialogs.MessageTexts().join('|').toStdString();
    Window->OnlineButtonClick();
    ASSERT_FALSE(Window->OnlineActive);

    // The chart of graphic 1 with its second curve; the save of the graph view is a graphic file.
    Window->GrafikButtonClick(1);
    ASSERT_TRUE(Mode->Chart1->isVisible());
    const QString shownMin = Mode->MinValue->text();
    const QString shownMax = Mode->MaxValue->text();
    const QString title = Mode->ChartTitle();
    SaveScreenshot(*Window, "graph-file-recorded.png");
    const RecordingCopy saved = RecordingCopy::Of(graphics);
    const QString file = Dir.File("Data/Recording.GRF");
    Dialogs.History.clear();
    SaveAs(file);
    ASSERT_FALSE(Dialogs.History.isEmpty());
    EXPECT_EQ(Dialogs.History.first().Call, "SaveFileName");
    const QString defaultName = QFileInfo(Dialogs.History.first().Text).fileName();
    EXPECT_EQ(defaultName,
              MakeValidFileName(title.trimmed() + QLatin1Char('_') + DateForFileName()) + ".GRF")
        << "the default name comes from the chart's title";

    // The file: the selection in its slots, each graphic parameter's curve options, and one
    // values line per sample.
    const IniFile ini(file);
    for (int k = 1; k <= kGraphicSlotCount; ++k) {
        EXPECT_EQ(ini.ReadInteger("GraficPrm", QStringLiteral("GPNr%1").arg(k), 0),
                  kRecorded[k - 1]);
        EXPECT_EQ(ini.ReadString("GraficPrm", QStringLiteral("GPName%1").arg(k), ""),
                  Item(kRecorded[k - 1])->Name);
    }
    const QList<QByteArray> lines = ValueLines(file);
    ASSERT_EQ(lines.size(), saved.Samples);
    EXPECT_EQ(lines[7], "7=" + QByteArray::number(saved.Values[0][7]) + ',' +
                            QByteArray::number(saved.Values[1][7]) + ',' +
                            QByteArray::number(saved.Values[2][7]) + ',' +
                            QByteArray::number(saved.Values[3][7]) + ',' +
                            QByteArray::number(saved.Values[4][7]) + ",\r");

    // The ASCII export of the chart's curve: every sample it shows, from sample 1.
    const QString ascii = Dir.File("Data/Recording.DAT");
    SaveAs(ascii);
    QFile asciiFile(ascii);
    ASSERT_TRUE(asciiFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> points = asciiFile.readAll().split('\n');
    ASSERT_EQ(points.size(), saved.Samples); // the last split part is empty
    EXPECT_EQ(points[0], "1 , " + QByteArray::number(saved.Values[0][1]) + '\r');
    EXPECT_EQ(points[saved.Samples - 2], QByteArray::number(saved.Samples - 1) + " , " +
                                             QByteArray::number(saved.Values[0].back()) + '\r');

    // Opened in a fresh window: the same graphs, buttons and chart.
    OpenInFreshWindow(file);
    ExpectSameRecording(RecordingCopy::Of(Window->Graphics), saved);
    for (int k = 1; k <= kGraphicSlotCount; ++k) {
        EXPECT_FALSE(Mode->GrafikButtons[k - 1]->isHidden()) << k;
        EXPECT_EQ(Mode->GrafikButtons[k - 1]->toolTip(), saved.Names[k - 1]);
        EXPECT_EQ(Item(kRecorded[k - 1])->CycleTime, kGraphCycleTime);
    }
    EXPECT_TRUE(Window->Graphic1->isEnabled());
    Window->GrafikButtonClick(1);
    ASSERT_TRUE(Mode->Chart1->isVisible());
    EXPECT_EQ(Mode->ChartTitle(), title);
    EXPECT_EQ(Mode->MinValue->text(), shownMin);
    EXPECT_EQ(Mode->MaxValue->text(), shownMax);
    EXPECT_EQ(Mode->GesamtCount->text(), QString::number(saved.Samples));
    SaveScreenshot(*Window, "graph-file-loaded.png");
    EXPECT_EQ(UnexpectedModals, 0);
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
}

TEST_F(GraphFileTest, ASlotDroppedBeforeTheSaveKeepsItsPlaceAndTheOthersTheirSamples) {
    OpenWindow(false);
    ChooseDevice();
    // Slots: 0x0207, 0x0205 (dropped before the save), 0x0103; the list has 0x0103 first.
    for (const std::uint16_t prmNo : {0x0207, 0x0205, 0x0103})
        MarkForGraph(prmNo);
    GraphicBuffers& graphics = Window->Graphics;
    for (int32_t i = 0; i < 300; ++i) {
        graphics.StoreGraphicSample(7000 + i, 0x0207);
        graphics.StoreGraphicSample(5000 - i, 0x0205);
        graphics.StoreGraphicSample(i * i, 0x0103);
        graphics.NextGraphicSample(Config.GraphSampleTime);
    }
    Item(0x0205)->CycleTime = 50;
    Mode->DropUnmarkedGraphics();
    ASSERT_EQ(graphics.GraphicCount(), 3);
    ASSERT_TRUE(Mode->GrafikButtons[1]->isHidden());
    Window->GrafikButtonClick(3);
    const RecordingCopy saved = RecordingCopy::Of(graphics);
    const QString file = Dir.File("Data/Dropped.GRF");
    SaveAs(file);

    OpenInFreshWindow(file);
    const GraphicBuffers& loaded = Window->Graphics;
    ExpectSameRecording(RecordingCopy::Of(loaded), saved);
    EXPECT_EQ(loaded.GraphicPrmNo(1), 0x0207);
    EXPECT_EQ(loaded.GraphicSample1(299), 7299);
    EXPECT_EQ(loaded.GraphicPrmNo(3), 0x0103);
    EXPECT_EQ(loaded.GraphicSample3(299), 299 * 299);
    // The dropped slot has no button; the others show theirs.
    EXPECT_FALSE(Mode->GrafikButtons[0]->isHidden());
    EXPECT_TRUE(Mode->GrafikButtons[1]->isHidden());
    EXPECT_FALSE(Mode->GrafikButtons[2]->isHidden());
    EXPECT_EQ(Item(0x0205)->CycleTime, 50);
    EXPECT_EQ(UnexpectedModals, 0);
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
}

// A graph recorded every second, saved, and opened where samples are taken every 50 ms: the
// chart still names the step of one second, and a save of the opened graph keeps it.
TEST_F(GraphFileTest, AGraphicFileKeepsTheStepItsValuesWereRecordedAt) {
    OpenWindow(false);
    ChooseDevice();
    MarkForGraph(0x0207);
    Config.GraphSampleTime = 20;
    GraphicBuffers& graphics = Window->Graphics;
    for (int32_t i = 0; i < 50; ++i) {
        graphics.StoreGraphicSample(10 * i, 0x0207);
        graphics.NextGraphicSample(Config.GraphSampleTime);
    }
    const QString oneSecond = LanguageText(kMsgTimeStep) + " 1,000 sec )";
    Window->GrafikButtonClick(1);
    ASSERT_TRUE(Mode->Chart1->isVisible());
    ASSERT_EQ(Mode->AxisX->titleText(), oneSecond);
    const QString file = Dir.File("Data/EverySecond.GRF");
    SaveAs(file);

    OpenInFreshWindow(file);
    ASSERT_EQ(Config.GraphSampleTime, 1);
    ASSERT_EQ(Window->Graphics.GraphicSampleCount(), 50);
    Window->GrafikButtonClick(1);
    ASSERT_TRUE(Mode->Chart1->isVisible());
    EXPECT_EQ(Mode->AxisX->titleText(), oneSecond);

    const QString again = Dir.File("Data/SavedAgain.GRF");
    SaveAs(again);
    EXPECT_EQ(IniFile(again).ReadInteger("GrafikSampleTime", "SampleTime", 0), 20);
    EXPECT_EQ(UnexpectedModals, 0);
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
}

TEST_F(GraphFileTest, AnOpenWithoutAFileKeepsTheRecordingAndItsMarks) {
    OpenWindow(false);
    ChooseDevice();
    MarkForGraph(0x0207);
    Window->Graphics.StoreGraphicSample(42, 0x0207);
    Window->Graphics.NextGraphicSample(Config.GraphSampleTime);
    // The open dialog cancelled, then the automatic load at identification without a file.
    Dialogs.AnswerFile(QString());
    Window->OpenFileButtonClick();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(108)});
    EXPECT_FALSE(Window->LoadParameterFile(false, false, false));
    ASSERT_EQ(Window->Graphics.GraphicCount(), 1);
    EXPECT_EQ(Window->Graphics.GraphicSampleCount(), 1);
    EXPECT_EQ(Window->Graphics.GraphicSample1(0), 42);
    EXPECT_EQ(Item(0x0207)->CycleTime, kGraphCycleTime);
    EXPECT_FALSE(Mode->GrafikButtons[0]->isHidden());
}

TEST_F(GraphFileTest, AParameterFileLoadKeepsTheGraphicMarksWithoutValues) {
    // The parameter view saves a ".PRM": its marked parameters become graphics again when loaded,
    // in list order, without samples and without a values block in the file.
    OpenWindow(false);
    ChooseDevice();
    for (const std::uint16_t prmNo : {0x0207, 0x0103})
        MarkForGraph(prmNo);
    Window->Graphics.StoreGraphicSample(5, 0x0207);
    Window->Graphics.NextGraphicSample(Config.GraphSampleTime);
    const QString file = Dir.File("Data/Marks.PRM");
    SaveAs(file);
    EXPECT_TRUE(ValueLines(file).isEmpty());
    EXPECT_FALSE(IniFile(file).SectionExists("GraficPrm"));

    OpenInFreshWindow(file);
    const GraphicBuffers& loaded = Window->Graphics;
    ASSERT_EQ(loaded.GraphicCount(), 2);
    EXPECT_EQ(loaded.GraphicPrmNo(1), 0x0103);
    EXPECT_EQ(loaded.GraphicPrmNo(2), 0x0207);
    EXPECT_EQ(loaded.GraphicSampleCount(), 0);
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
}

} // namespace
