// The cam table built from the cam rows of a real cam page: rows and list lines, the 200-row limit,
// what a load without cams leaves, the range check, the guard of the update button's row, the
// points of the cam chart, the controls shown while editing, and the rows' handlers reading and
// writing the program's table.
#include "app/model/CamList.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/ValueArea.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QListWidget>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class CamTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguage(QStringLiteral("ENG"));
        CreateModelLists();
        ClearCamTable();
        CamPageHandlers = {};
        InstallCamRowHandlers();
    }
    void TearDown() override {
        FreeModelLists();
        ClearCamTable();
        CamPageHandlers = {};
    }

    QWidget* AddPage(std::uint8_t kind) {
        auto* sheet = new TPrmTabSheet(&Window);
        Pages->addTab(sheet->TabSheet, QStringLiteral("Cams"));
        PrmTabList->AddTabSheet(sheet, sheet->TabSheet, kind);
        return sheet->TabSheet;
    }

    // A cam-page row as the type-file reader builds it.
    TPrmCombo* AddRow(QWidget* page, std::uint16_t prmNo, const QString& name, int selectCount = 0,
                      std::int32_t min = 0, std::int32_t max = 0) {
        auto* item = new TPrmItem;
        item->PrmNo = prmNo;
        item->Name = name;
        item->AccessType = QStringLiteral("rw");
        item->PrmDataType = selectCount > 0 ? PrmType::Byte : PrmType::Long;
        item->Length = PrmTypeLength(item->PrmDataType);
        item->DisplayFormat = 'D';
        item->Min = min;
        item->Max = max;
        item->Visible = 1;
        item->Readable = 1;
        item->Writable = 1;
        item->SelectCount = selectCount;
        for (int s = 0; s < selectCount; ++s) {
            item->SelectTexts << QString::number(s + 1);
            item->SelectValues << QString::number(s);
        }
        PrmList->Add(item);
        auto* row = new TPrmCombo(20, page, item, kCamPage, 20 + 30 * PrmComboList->Count());
        PrmComboList->Add(row);
        return row;
    }

    // The five rows of a cam page with `cams` cams on each of `tracks` tracks.
    QWidget* CamPageWith(int cams, int tracks) {
        QWidget* page = AddPage(kCamPage);
        AddRow(page, kCamPositionPrm, QStringLiteral("Position"));
        AddRow(page, kCamStartPrm, QStringLiteral("Cam start"), 0, 0, 4095);
        AddRow(page, kCamEndPrm, QStringLiteral("Cam end"), 0, 10, 5000);
        AddRow(page, kCamNumberPrm, QStringLiteral("Nocken"), cams);
        AddRow(page, kCamTrackPrm, QStringLiteral("Bahn"), tracks);
        return page;
    }

    static QStringList Lines(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }

    static QStringList Lines(const QComboBox* box) {
        QStringList lines;
        for (int i = 0; i < box->count(); ++i)
            lines << box->itemText(i);
        return lines;
    }

    QWidget Window;
    QTabWidget* Pages = new QTabWidget(&Window);
    ScriptedDialogs Dialogs;
};

TEST_F(CamTableTest, TwoTracksOfThreeCamsFillRowsAndBothLists) {
    QWidget* page = CamPageWith(3, 2);
    CamTable[1].DeviceStart = 77; // device values of an earlier read stay
    CamTable[1].DeviceEnd = 88;
    CamTable[1].Start = 5;
    BuildCamList();

    EXPECT_EQ(CamCount, 3);
    EXPECT_EQ(TrackCount, 2);
    auto* list = page->findChild<QListWidget*>(QStringLiteral("ListBox"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Lines(list),
              (QStringList{"Bahn 1, Nocken  1", "Bahn 1, Nocken  2", "Bahn 1, Nocken  3",
                           "Bahn 2, Nocken  1", "Bahn 2, Nocken  2", "Bahn 2, Nocken  3"}));
    EXPECT_EQ(list->geometry(), QRect(20, 100, 420, 100));
    EXPECT_EQ(list->toolTip(), LanguageText(156));
    auto* numbers = page->findChild<QComboBox*>(QStringLiteral("NockenNumberList"));
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(Lines(numbers), (QStringList{"1,1", "1,2", "1,3", "2,1", "2,2", "2,3"}));
    EXPECT_EQ(numbers->currentIndex(), 0);

    const int tracks[] = {0, 0, 0, 1, 1, 1};
    const int cams[] = {0, 1, 2, 0, 1, 2};
    for (int j = 0; j < 6; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(CamTable[j].Used, 1);
        EXPECT_EQ(CamTable[j].TrackNumber, tracks[j]);
        EXPECT_EQ(CamTable[j].CamNumber, cams[j]);
        EXPECT_EQ(CamTable[j].Start, 0);
        EXPECT_EQ(CamTable[j].End, 0);
        EXPECT_EQ(CamTable[j].Changed, 1);
    }
    EXPECT_EQ(CamTable[6].Used, 0);
    EXPECT_EQ(CamTable[1].DeviceStart, 77);
    EXPECT_EQ(CamTable[1].DeviceEnd, 88);
    EXPECT_EQ(UsedCamIndexes(),
              (QList<std::uint16_t>{0x0000, 0x0100, 0x0200, 0x0001, 0x0101, 0x0201}));

    // A double-click on a line reaches the main window's handler.
    int clicks = 0;
    CamPageHandlers.CamListDblClick = [&clicks] { ++clicks; };
    emit list->itemDoubleClicked(list->item(2));
    EXPECT_EQ(clicks, 1);
}

TEST_F(CamTableTest, MoreThan200CamsKeepTheFirst200InTrackOrder) {
    const TCamListLines lines =
        FillCamTable(QStringLiteral("Cam"), 16, QStringLiteral("Track"), 13);
    EXPECT_EQ(lines.ListBox.size(), 200);
    EXPECT_EQ(lines.NumberList.size(), 200);
    EXPECT_EQ(lines.ListBox.last(), "Track 13, Cam  8");
    EXPECT_EQ(lines.NumberList.last(), "13,8");
    EXPECT_EQ(UsedCamRows(), 200);
    EXPECT_EQ(CamTable[199].TrackNumber, 12);
    EXPECT_EQ(CamTable[199].CamNumber, 7);
    EXPECT_EQ(CamCount, 16);
    EXPECT_EQ(TrackCount, 13);

    // A later, smaller list leaves none of the earlier rows in use.
    QWidget* page = CamPageWith(2, 1);
    BuildCamList();
    EXPECT_EQ(UsedCamRows(), 2);
    EXPECT_EQ(page->findChild<QListWidget*>(QStringLiteral("ListBox"))->count(), 2);
}

TEST_F(CamTableTest, AFileWithoutCamRowsOrCamPageLeavesTheTableEmpty) {
    // No cam-number row: counts of the last file with both rows stay.
    FillCamTable(QStringLiteral("Cam"), 4, QStringLiteral("Track"), 2);
    QWidget* page = AddPage(kCamPage);
    AddRow(page, kCamTrackPrm, QStringLiteral("Bahn"), 3);
    BuildCamList();
    EXPECT_EQ(UsedCamRows(), 0);
    EXPECT_EQ(CamCount, 4);
    EXPECT_EQ(TrackCount, 2);
    EXPECT_EQ(page->findChild<QListWidget*>(QStringLiteral("ListBox")), nullptr);

    // Both rows, but only on a plain page.
    FreeModelLists();
    CreateModelLists();
    FillCamTable(QStringLiteral("Cam"), 4, QStringLiteral("Track"), 2);
    QWidget* plain = AddPage(kPlainPage);
    AddRow(plain, kCamNumberPrm, QStringLiteral("Nocken"), 3);
    AddRow(plain, kCamTrackPrm, QStringLiteral("Bahn"), 2);
    BuildCamList();
    EXPECT_EQ(UsedCamRows(), 0);
    EXPECT_TRUE(UsedCamIndexes().isEmpty());
}

TEST_F(CamTableTest, RangeCheckUsesTheStartAndEndParametersSigned) {
    CamPageWith(2, 1); // start 0..4095, end 10..5000
    BuildCamList();
    struct Case {
        std::int32_t DeviceStart, DeviceEnd;
        int Kind;
        bool Expected;
    };
    const Case cases[] = {
        {0, 10, 1, true},     {0, 10, 2, true},      {0, 10, 3, true},     {4095, 5000, 3, true},
        {-1, 10, 1, false},   {-1, 10, 2, true},     {4096, 10, 3, false}, {100, 9, 2, false},
        {100, 5001, 1, true}, {100, 5001, 3, false}, {-5, 9999, 0, true},  {-5, 9999, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.DeviceStart << "/" << c.DeviceEnd << " kind " << c.Kind);
        CamTable[1].DeviceStart = c.DeviceStart;
        CamTable[1].DeviceEnd = c.DeviceEnd;
        EXPECT_EQ(CheckCamRange(c.Kind, 1), c.Expected);
    }
    // The PC values play no part.
    CamTable[1] = {1, 1, 0, -100, 99999, 50, 60, 1, 0};
    EXPECT_TRUE(CheckCamRange(3, 1));
    // Rows outside the table are no cams.
    EXPECT_FALSE(CheckCamRange(3, -1));
    EXPECT_FALSE(CheckCamRange(1, kCamTableRows));

    // Without an end parameter only the start is bounded.
    FreeModelLists();
    CreateModelLists();
    QWidget* page = AddPage(kCamPage);
    AddRow(page, kCamStartPrm, QStringLiteral("Cam start"), 0, 0, 100);
    CamTable[1].DeviceStart = 50;
    CamTable[1].DeviceEnd = -7;
    EXPECT_TRUE(CheckCamRange(3, 1));
    CamTable[1].DeviceStart = 101;
    EXPECT_FALSE(CheckCamRange(3, 1));
}

TEST_F(CamTableTest, UpdateRowMustHoldTheVeryCamAndTrack) {
    FillCamTable(QStringLiteral("Cam"), 3, QStringLiteral("Track"), 2);
    EXPECT_EQ(CamUpdateRow(0, 0), 0);
    EXPECT_EQ(CamUpdateRow(2, 1), 5);
    // Cam 4 of track 0 would be row 4, which holds cam 1 of track 1.
    EXPECT_EQ(CamUpdateRow(4, 0), std::nullopt);
    // Track 2 would be row 6, which is not in use.
    EXPECT_EQ(CamUpdateRow(0, 2), std::nullopt);
    // Far beyond the table.
    EXPECT_EQ(CamUpdateRow(255, 255), std::nullopt);
    EXPECT_EQ(CamUpdateRow(-1, 0), std::nullopt);

    EXPECT_EQ(FindCamRow(2, 1), 5);
    EXPECT_EQ(FindCamRow(3, 1), std::nullopt);
    // The search stops at the first free row.
    CamTable[2].Used = 0;
    EXPECT_EQ(FindCamRow(2, 1), std::nullopt);
}

TEST_F(CamTableTest, ChartOfATrackStepsUpForEachSetCam) {
    FillCamTable(QStringLiteral("Cam"), 3, QStringLiteral("Track"), 2);
    CamTable[0].Start = 100; // track 0
    CamTable[0].End = 900;
    CamTable[2].Start = 0; // only the end set: still drawn
    CamTable[2].End = 1200;
    CamTable[4].Start = 50; // track 1
    CamTable[4].End = 60;
    EXPECT_EQ(CollectTrackCams(0), 2);
    EXPECT_EQ(CamGraphPoints[0].Start, 100);
    EXPECT_EQ(CamGraphPoints[0].End, 900);
    EXPECT_EQ(CamGraphPoints[1].Start, 0);
    EXPECT_EQ(CamGraphPoints[1].End, 1200);

    const TCamChart chart = CamChartOfTrack(1, 0, 2000);
    EXPECT_DOUBLE_EQ(chart.From, -200);
    EXPECT_DOUBLE_EQ(chart.To, 2200);
    QList<QPointF> points;
    for (const TCamChartPoint& point : chart.Points)
        points << QPointF(point.X, point.Y);
    EXPECT_EQ(points,
              (QList<QPointF>{{-200, 1}, {0, 1}, {50, 1}, {50, 2}, {60, 2}, {60, 1}, {2000, 1}}));

    // A track without set cams is a flat line.
    for (TCamRow& row : CamTable)
        row.Start = row.End = 0;
    const TCamChart flat = CamChartOfTrack(0, 1000, 2000);
    EXPECT_EQ(flat.Points.size(), 3);
    for (const TCamChartPoint& point : flat.Points)
        EXPECT_EQ(point.Y, 1);
    EXPECT_DOUBLE_EQ(flat.Points.first().X, 900);
    EXPECT_DOUBLE_EQ(flat.Points.last().X, 2000);
}

TEST_F(CamTableTest, EditingShowsTheEditControlsAndHidesTheList) {
    QWidget* page = CamPageWith(3, 2);
    BuildCamList();
    const auto control = [page](const char* name) {
        QWidget* widget = page->findChild<QWidget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    };
    const char* editControls[] = {"GroupBox",  "StartButton",  "EndButton",
                                  "BluePanel", "ComboBoxName", "ComboBoxLabel"};
    const char* listControls[] = {"ListBox", "UpdateButton", "NockenGrafButton"};
    for (const bool editing : {true, false, true}) {
        SCOPED_TRACE(editing);
        control("NockenChart")->show();
        ShowCamControls(editing);
        for (const char* name : editControls)
            EXPECT_EQ(!control(name)->isHidden(), editing) << name;
        for (const char* name : listControls)
            EXPECT_EQ(!control(name)->isHidden(), !editing) << name;
        EXPECT_TRUE(control("NockenChart")->isHidden());
        EXPECT_EQ(control("ComboBoxBahn")->isEnabled(), editing);
        EXPECT_EQ(control("ComboBoxNumber")->isEnabled(), editing);
        EXPECT_FALSE(control("ComboBoxBahn")->isHidden());
        EXPECT_FALSE(control("ComboBoxNumber")->isHidden());
    }
    // The buttons say what they do.
    for (const char* name : {"StartButton", "EndButton", "UpdateButton", "NockenGrafButton"})
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(control(name))->text().isEmpty()) << name;
    for (QAbstractButton* button : control("GroupBox")->findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();
}

// The rows' handlers work on the program's table without a host of their own.
TEST_F(CamTableTest, RowHandlersReadAndWriteTheProgramsTable) {
    QWidget* page = CamPageWith(4, 2);
    BuildCamList();
    const TPrmCombo* start = PrmComboList->FindByPrmNo(kCamStartPrm);
    const TPrmCombo* end = PrmComboList->FindByPrmNo(kCamEndPrm);
    const int row = *FindCamRow(1, 1); // track 2, cam 2
    CamTable[row].Start = 100;
    CamTable[row].End = 900;
    CamTable[row].Changed = 0;

    auto* numbers = page->findChild<QComboBox*>(QStringLiteral("NockenNumberList"));
    numbers->setCurrentIndex(numbers->findText(QStringLiteral("2,2")));
    EXPECT_EQ(start->ValueBox->currentText(), "100");
    EXPECT_EQ(end->ValueBox->currentText(), "900");

    start->ValueBox->setEditText(QStringLiteral("150"));
    end->ValueBox->setEditText(QStringLiteral("850"));
    CamWriteClick(PrmComboList);
    EXPECT_EQ(CamTable[row].Start, 150);
    EXPECT_EQ(CamTable[row].End, 850);
    EXPECT_EQ(CamTable[row].Changed, 1);
    EXPECT_TRUE(Dialogs.History.isEmpty());
}

} // namespace
