// The cam page of a cam device: offscreen with its list, update button, chart and the controls for
// editing, then the real library against the device simulator: the device's cams read at going
// online, edited on the page, written and saved, reviewed in the changed-parameters dialog, and
// read back over a new link.
//
// With QNTL_SCREENSHOT_DIR set, the link test also saves pictures of the cam page there.
#include "tests/common/StartupTestSupport.h"

#include "app/model/CamList.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/ValueArea.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/online/ParaChangeForm.h"
#include "app/online/ReadWriteAll.h"
#include "app/program/LoadDLL.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"

#include "tests/common/ProgramFolders.h"
#include "tests/common/SimulatedDevice.h"
#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineSeries>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kCamDevice = QStringLiteral("QCS 24 Cam Switch");
const QString kCamTypeFile = QStringLiteral(QNTL_FIXTURE_DIR "/devices/CamSwitch.ZQ");

// The device's cam index: cam number * 256 + track number.
QString CamPreset(int number, int cam, int track, int value) {
    return QStringLiteral("0x%1:%2=%3").arg(number, 0, 16).arg(cam * 256 + track).arg(value);
}

// What the window and its cam page offer the tests of both fixtures.
class CamWindow {
public:
    template <class T> T* PageControl(const char* name) const {
        QWidget* page = CamPage();
        return page ? page->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    TPrmCombo* Row(std::uint16_t number) const {
        return PrmComboList ? PrmComboList->FindByPrmNo(number) : nullptr;
    }
    QString BoxText(std::uint16_t number) const {
        const TPrmCombo* row = Row(number);
        return row && row->ValueBox ? row->ValueBox->currentText() : QString();
    }
    void Type(std::uint16_t number, const QString& text) const {
        TPrmCombo* row = Row(number);
        ASSERT_NE(row, nullptr);
        row->ValueBox->setEditText(text);
    }
    void PickCam(const QString& entry) const {
        auto* numbers = PageControl<QComboBox>("NockenNumberList");
        ASSERT_NE(numbers, nullptr);
        const int index = numbers->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        numbers->setCurrentIndex(index);
    }
    static QStringList Lines(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; list && i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    // With QNTL_SCREENSHOT_DIR set: a picture of the window on its cam page. The first one shows
    // the window, which starts on its general page; the cam page then becomes the active page
    // again, as the user would choose it.
    static void Screenshot(TMain& window, const QString& name) {
        const QString shots = qEnvironmentVariable("QNTL_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        if (!window.isVisible()) {
            window.resize(760, 520);
            window.show();
            QApplication::processEvents();
        }
        window.PageControl1->setCurrentWidget(CamPage());
        QApplication::processEvents();
        window.grab().save(QStringLiteral("%1/%2.png").arg(shots, name));
    }
    static const TCamRow& Cam(int cam, int track) {
        static const TCamRow none;
        const auto row = FindCamRow(cam, track);
        EXPECT_TRUE(row.has_value()) << "cam " << cam << " track " << track;
        return row ? CamTable[*row] : none;
    }
};

// ---- The cam page offline ---------------------------------------------------------------------

class CamPageTest : public ::testing::Test, public CamWindow {
protected:
    void SetUp() override {
        ClearCamTable();
        CreateWindowWithTypeFile(Window, Dir, kCamTypeFile);
        ASSERT_TRUE(Window->LoadTypeFile(kCamDevice));
        // The user looks at the cam page.
        Window->PageControl1->setCurrentWidget(CamPage());
        Dialogs.History.clear();
    }
    void TearDown() override {
        Window.reset();
        ClearCamTable();
    }

    void Click(const char* name) {
        auto* button = PageControl<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
};

TEST_F(CamPageTest, TheLoadListsEveryCamAndADoubleClickShowsIt) {
    EXPECT_EQ(UsedCamRows(), 8);
    EXPECT_EQ(CamCount, 4);
    EXPECT_EQ(TrackCount, 2);
    auto* list = PageControl<QListWidget>("ListBox");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Lines(list), (QStringList{"Track 1, Cam  1", "Track 1, Cam  2", "Track 1, Cam  3",
                                        "Track 1, Cam  4", "Track 2, Cam  1", "Track 2, Cam  2",
                                        "Track 2, Cam  3", "Track 2, Cam  4"}));
    EXPECT_EQ(PageControl<QComboBox>("NockenNumberList")->count(), 8);

    CamTable[5].Start = 100;
    CamTable[5].End = 900;
    list->setCurrentRow(5);
    emit list->itemDoubleClicked(list->item(5));
    EXPECT_EQ(BoxText(kCamStartPrm), "100");
    EXPECT_EQ(BoxText(kCamEndPrm), "900");
    EXPECT_EQ(ReadValue8(Row(kCamNumberPrm)->Item->PcValue), 1);
    EXPECT_EQ(ReadValue8(Row(kCamTrackPrm)->Item->PcValue), 1);
    EXPECT_EQ(Row(kCamNumberPrm)->ValueBox->currentIndex(), 1);
    EXPECT_EQ(Row(kCamTrackPrm)->ValueBox->currentIndex(), 1);

    // Without a selected line nothing changes.
    CamTable[5].Start = 333;
    list->clearSelection();
    Window->CamListDblClick();
    EXPECT_EQ(BoxText(kCamStartPrm), "100");
}

TEST_F(CamPageTest, UpdateStoresOnlyIntoTheRowOfTheSelectedCam) {
    auto* list = PageControl<QListWidget>("ListBox");
    list->setCurrentRow(5); // track 2, cam 2
    Window->CamListDblClick();
    Type(kCamStartPrm, QStringLiteral("150"));
    Type(kCamEndPrm, QStringLiteral("850"));
    for (TCamRow& row : CamTable)
        row.Changed = 0;
    Click("UpdateButton");
    EXPECT_EQ(CamTable[5].Start, 150);
    EXPECT_EQ(CamTable[5].End, 850);
    EXPECT_EQ(CamTable[5].Changed, 0) << "the write button marks cams for writing";
    EXPECT_TRUE(Dialogs.History.isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();

    // A cam number or track that no row holds stores nothing: cam 6 of track 1 would be the row
    // of track 2, cam 2; track 256 far beyond the table.
    const auto before = [] {
        QList<QPair<int, int>> ends;
        for (const TCamRow& row : CamTable)
            ends << qMakePair(row.Start, row.End);
        return ends;
    };
    const auto table = before();
    struct Case {
        int Cam, Track;
    };
    for (const Case c : {Case{5, 0}, Case{0, 2}, Case{255, 255}}) {
        StoreValue8(Row(kCamNumberPrm)->Item->PcValue, static_cast<std::uint8_t>(c.Cam));
        StoreValue8(Row(kCamTrackPrm)->Item->PcValue, static_cast<std::uint8_t>(c.Track));
        Type(kCamStartPrm, QStringLiteral("1"));
        Type(kCamEndPrm, QStringLiteral("2"));
        Click("UpdateButton");
        EXPECT_EQ(before(), table) << c.Cam << "/" << c.Track;
    }
    EXPECT_TRUE(Dialogs.History.isEmpty());

    // A value the check refuses, or no number at all, stores nothing and says so once.
    Window->CamListDblClick();
    for (const char* text : {"9000", "abc"}) {
        SCOPED_TRACE(text);
        Dialogs.History.clear();
        Type(kCamStartPrm, QString::fromLatin1(text));
        Type(kCamEndPrm, QStringLiteral("860"));
        Click("UpdateButton");
        EXPECT_EQ(Dialogs.History.size(), 1);
        EXPECT_EQ(CamTable[5].Start, 150);
        EXPECT_EQ(CamTable[5].End, 850) << "the end is not reached";
    }
}

TEST_F(CamPageTest, GraphButtonSwapsTheListForTheChartOfTheSelectedTrack) {
    CamTable[4] = {1, 0, 1, 100, 900, 0, 0, 0, 0};   // track 2, cam 1
    CamTable[6] = {1, 2, 1, 2000, 3000, 0, 0, 0, 0}; // track 2, cam 3
    CamTable[0] = {1, 0, 0, 5, 6, 0, 0, 0, 0};       // track 1: not drawn
    StoreValue8(Row(kCamTrackPrm)->Item->PcValue, 1);

    auto* list = PageControl<QListWidget>("ListBox");
    auto* chart = PageControl<QChartView>("NockenChart");
    ASSERT_NE(chart, nullptr);
    Screenshot(*Window, QStringLiteral("cam-page-offline"));
    Click("NockenGrafButton");
    EXPECT_TRUE(list->isHidden());
    EXPECT_FALSE(chart->isHidden());
    EXPECT_TRUE(PageControl<QWidget>("UpdateButton")->isHidden());
    EXPECT_TRUE(Row(kCamNumberPrm)->ValueBox->isHidden());
    EXPECT_TRUE(Row(kCamTrackPrm)->Frame->isHidden());
    EXPECT_EQ(chart->chart()->title(), "Track 2");
    auto* series = qobject_cast<QLineSeries*>(chart->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->color(), QColor(Qt::red));
    EXPECT_EQ(series->points(), (QList<QPointF>{{-819.1, 1},
                                                {0, 1},
                                                {100, 1},
                                                {100, 2},
                                                {900, 2},
                                                {900, 1},
                                                {2000, 1},
                                                {2000, 2},
                                                {3000, 2},
                                                {3000, 1},
                                                {8191, 1}}));
    auto* axis = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_DOUBLE_EQ(axis->min(), -819.1);
    EXPECT_DOUBLE_EQ(axis->max(), 9010.1);
    Screenshot(*Window, QStringLiteral("cam-page-chart"));

    Click("NockenGrafButton");
    EXPECT_FALSE(list->isHidden());
    EXPECT_TRUE(chart->isHidden());
    EXPECT_FALSE(PageControl<QWidget>("UpdateButton")->isHidden());
    EXPECT_FALSE(Row(kCamNumberPrm)->ValueBox->isHidden());
}

TEST_F(CamPageTest, TheCamPageShowsItsEditingControlsWhileReadingIsPossible) {
    QWidget* page = CamPage();
    ASSERT_NE(page, nullptr);
    CamTable[0].Start = 100;
    CamTable[0].End = 900;
    // Going online enables the read-all button and lets the cam page take its state.
    Window->ReadAllButton->setEnabled(true);
    Window->SetCamPageButtons(true, false);
    Window->PageControl1->setCurrentIndex(0);
    Window->PageControl1->setCurrentWidget(page);
    for (const char* name : {"StartButton", "EndButton", "GroupBox", "ComboBoxName", "BluePanel"})
        EXPECT_FALSE(PageControl<QWidget>(name)->isHidden()) << name;
    EXPECT_TRUE(PageControl<QWidget>("ListBox")->isHidden());
    // The cam picked in the group box's list is shown from the table.
    EXPECT_EQ(PageControl<QComboBox>("NockenNumberList")->currentText(), "1,1");
    EXPECT_EQ(BoxText(kCamStartPrm), "100");
    EXPECT_EQ(BoxText(kCamEndPrm), "900");
    // The Start button takes the live position.
    TPrmCombo* position = Row(kCamPositionPrm);
    StoreValue32(position->Item->PcValue, 4321);
    RefreshRow(*position, false, true);
    ASSERT_EQ(position->ValueBox->currentText(), "4321");
    Click("StartButton");
    EXPECT_EQ(BoxText(kCamStartPrm), "4321");

    Window->PageControl1->setCurrentIndex(0);
    Window->ReadAllButton->setEnabled(false);
    Window->SetCamPageButtons(true, false);
    Window->PageControl1->setCurrentWidget(page);
    EXPECT_TRUE(PageControl<QWidget>("StartButton")->isHidden());
    EXPECT_FALSE(PageControl<QWidget>("ListBox")->isHidden());
}

// ---- The cams against the simulated device ------------------------------------------------------

class CamLinkTest : public ::testing::Test, public CamWindow {
protected:
    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        // Track 1, cam 1 and track 2, cam 2 hold values; the other cams are 0.
        QStringList cams;
        for (const QString& cam : {CamPreset(0x6001, 0, 0, 10), CamPreset(0x6002, 0, 0, 20),
                                   CamPreset(0x6001, 1, 1, 100), CamPreset(0x6002, 1, 1, 900)})
            cams << QStringLiteral("--cam") << cam;
        const QString port = Simulator.StartOverTcp(kCamTypeFile, cams);
        ASSERT_FALSE(port.isEmpty()) << Simulator.Process.readAllStandardError().toStdString();

        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        ClearCamTable();
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.LanguageCode = QStringLiteral("ENG");
        ASSERT_NO_FATAL_FAILURE(ListTypeFile(*Window, Dir, kCamTypeFile));
        ASSERT_TRUE(LoadLinkLibrary());
        Window->CreateOnlineControls();
        Window->CreatePageControl();
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = port;
        Dialogs.History.clear();
    }
    void TearDown() override {
        CloseWindowAndLibrary(Window);
        ClearCamTable();
        Simulator.Stop();
    }

    template <class Condition> bool TickUntil(Condition done, int seconds) {
        return ::TickUntil(*Window, done, seconds, true);
    }

    // Online, identified, the type file loaded and the first read-all done.
    void GoOnline() { GoOnlineUntilCyclic(*Window, Dialogs, 20); }

    void ShowCamPage() {
        QWidget* page = CamPage();
        ASSERT_NE(page, nullptr);
        Window->PageControl1->setCurrentWidget(page);
    }

    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
};

TEST_F(CamLinkTest, DeviceCamsAreReadEditedWrittenAndKeptByTheDevice) {
    GoOnline();
    EXPECT_EQ(UsedCamRows(), 8);
    EXPECT_EQ(Cam(1, 1).DeviceStart, 100);
    EXPECT_EQ(Cam(1, 1).DeviceEnd, 900);
    // No parameter file governs the PC: the device's cams are the PC's without a question.
    EXPECT_EQ(Cam(1, 1).Start, 100);
    EXPECT_EQ(Cam(1, 1).End, 900);
    EXPECT_EQ(Cam(0, 0).Start, 10);
    EXPECT_EQ(Cam(3, 1).End, 0);
    EXPECT_EQ(Cam(1, 1).Changed, 0);
    EXPECT_FALSE(Dialogs.MessageTexts().contains(LanguageText(39) + LanguageText(152)));

    ShowCamPage();
    Screenshot(*Window, QStringLiteral("cam-page-online"));
    EXPECT_FALSE(PageControl<QWidget>("StartButton")->isHidden());
    EXPECT_FALSE(PageControl<QWidget>("ComboBoxName")->isHidden());
    EXPECT_EQ(BoxText(kCamStartPrm), "10");
    EXPECT_EQ(BoxText(kCamEndPrm), "20");
    PickCam(QStringLiteral("2,2"));
    EXPECT_EQ(BoxText(kCamStartPrm), "100");
    EXPECT_EQ(BoxText(kCamEndPrm), "900");
    Screenshot(*Window, QStringLiteral("cam-page-cam-2-2"));

    // Edited and sent with the group box's write button.
    Type(kCamStartPrm, QStringLiteral("150"));
    Type(kCamEndPrm, QStringLiteral("850"));
    QAbstractButton* write = nullptr;
    for (QAbstractButton* button :
         PageControl<QGroupBox>("GroupBox")->findChildren<QAbstractButton*>())
        if (button->toolTip() == LanguageText(155))
            write = button;
    ASSERT_NE(write, nullptr);
    Dialogs.History.clear();
    write->click();
    EXPECT_EQ(Window->CamWriteRequest, 8);
    ASSERT_TRUE(TickUntil(
        [&] {
            return Window->CamWriteRequest == 0 && Window->PendingCamWrite == 0 &&
                   !Window->WriteAllRequest && Cam(1, 1).DeviceStart == 150;
        },
        20));
    EXPECT_EQ(Window->UpdateResult, 0);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(171)}) << "saved";
    EXPECT_EQ(Cam(1, 1).DeviceEnd, 850);
    EXPECT_EQ(Cam(1, 1).Changed, 0);
    EXPECT_EQ(Cam(0, 0).DeviceStart, 10) << "other cams are left alone";

    // A new link reads what the device kept.
    Window->GoOffline();
    ASSERT_FALSE(Window->OnlineActive);
    for (TCamRow& row : CamTable)
        row.DeviceStart = row.DeviceEnd = -1;
    GoOnline();
    EXPECT_EQ(Cam(1, 1).DeviceStart, 150);
    EXPECT_EQ(Cam(1, 1).DeviceEnd, 850);
    EXPECT_EQ(Cam(0, 0).DeviceEnd, 20);
    EXPECT_TRUE(Dialogs.MessageTexts().endsWith(LanguageText(171)));
}

TEST_F(CamLinkTest, ADifferingCamIsReviewedAndThePcValueStoredInTheDevice) {
    GoOnline();
    // As after a parameter file: the PC holds other cams than the device.
    TCamRow& cam = CamTable[*FindCamRow(0, 0)];
    cam.Start = 11;
    Window->ConfirmDifferences = true;

    // The dialog's tree, then its button that stores the PC data in the device.
    QStringList tree;
    bool shown = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TParaChangeForm*>(QApplication::activeModalWidget());
        if (!form || shown)
            return;
        shown = true;
        for (QTreeWidgetItemIterator it(form->TreeView1); *it; ++it)
            tree << (*it)->text(0).trimmed();
        form->TrashButton->click();
    });
    answer.start(20);
    Window->ReadAllButtonClick();
    ASSERT_TRUE(TickUntil([&] { return shown && !Window->ReadAllRequest; }, 20));
    EXPECT_TRUE(tree.contains(LanguageText(157))) << tree.join('|').toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("Track1")));
    EXPECT_TRUE(tree.contains(QStringLiteral("Cam1")));
    EXPECT_TRUE(tree.contains(LanguageText(152) + QStringLiteral("    PC : 11  Device : 10")))
        << tree.join('|').toStdString();

    // The decision writes on the next ticks; the device then holds the PC's start.
    ASSERT_TRUE(TickUntil([&] { return cam.DeviceStart == 11 && !Window->WriteAllRequest; }, 20));
    EXPECT_EQ(Window->UpdateResult, 0);
    Window->GoOffline();
    for (TCamRow& row : CamTable)
        row.DeviceStart = row.DeviceEnd = -1;
    GoOnline();
    EXPECT_EQ(Cam(0, 0).DeviceStart, 11);
    EXPECT_EQ(Cam(0, 0).DeviceEnd, 20);
}

} // namespace
