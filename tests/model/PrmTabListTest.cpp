// The parameter pages and the cam-page widgets that AddTabSheet builds.
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"

#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <vector>

namespace {

class CamPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguage(QStringLiteral("ENG"));
        CamPageHandlers = {};
    }
    void TearDown() override { CamPageHandlers = {}; }

    QWidget* AddPage(std::uint8_t kind) {
        auto* sheet = new TPrmTabSheet;
        pages.AddTabSheet(sheet, sheet->TabSheet, kind);
        return sheet->TabSheet;
    }

    TPrmTabList pages;
};

TEST_F(CamPageTest, PagesKeepOrderAndKind) {
    AddPage(kPlainPage);
    AddPage(kCamPage);
    AddPage(kPlainPage);
    std::vector<int> kinds;
    for (TPrmTabSheet* sheet : pages)
        kinds.push_back(sheet->Kind);
    EXPECT_EQ(kinds, (std::vector<int>{2, 1, 2}));
}

TEST_F(CamPageTest, PlainPageGetsNoWidgets) {
    QWidget* page = AddPage(kPlainPage);
    EXPECT_TRUE(page->findChildren<QObject*>().isEmpty());
}

struct Placed {
    const char* name;
    QRect place;
    bool shown;
};

TEST_F(CamPageTest, CamPageGetsItsNamedWidgetsInPlace) {
    QWidget* page = AddPage(kCamPage);
    const Placed table[] = {
        {"BluePanel", {60, 100, 500, 100}, false},
        {"GroupBox", {460, 6, 150, 60}, true},
        {"NockenNumberList", {86, 28, 56, 12}, true},
        {"UpdateButton", {460, 100, 100, 40}, true},
        {"NockenGrafButton", {460, 160, 100, 40}, true},
        {"EndButton", {430, 280, 100, 40}, false},
        {"StartButton", {80, 280, 100, 40}, false},
        {"NockenChart", {20, 10, 580, 130}, false},
    };
    for (const Placed& p : table) {
        auto* widget = page->findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(widget, nullptr) << p.name;
        EXPECT_EQ(widget->geometry(), p.place) << p.name;
        EXPECT_EQ(!widget->isHidden(), p.shown) << p.name;
    }
    auto* groupBox = page->findChild<QGroupBox*>(QStringLiteral("GroupBox"));
    EXPECT_EQ(groupBox->title(), QStringLiteral("Cam update"));
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("NockenNumberList"))->parent(), groupBox);
    auto* numberList = groupBox->findChild<QComboBox*>(QStringLiteral("NockenNumberList"));
    EXPECT_FALSE(numberList->isEditable());
    EXPECT_EQ(numberList->count(), 0);
}

TEST_F(CamPageTest, CamButtonsCarryCaptionsAndHints) {
    QWidget* page = AddPage(kCamPage);
    struct Caption {
        const char* name;
        const char* text;
        QString hint;
    };
    const Caption table[] = {
        {"UpdateButton", "OK", QStringLiteral("Cam update")},
        {"NockenGrafButton", "Graph", QStringLiteral("Nocken Graphic")},
        {"EndButton", "End", QStringLiteral("Nocken-End")},
        {"StartButton", "Start", QStringLiteral("Nocken-Start")},
    };
    for (const Caption& c : table) {
        auto* button = page->findChild<QPushButton*>(QString::fromLatin1(c.name));
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(button->toolTip(), c.hint) << c.name;
        EXPECT_EQ(button->font().pointSize(), 12);
        EXPECT_TRUE(button->font().bold());
    }

    // The read and write buttons of the group box have no names.
    auto* groupBox = page->findChild<QGroupBox*>(QStringLiteral("GroupBox"));
    const auto buttons = groupBox->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->geometry(), QRect(10, 24, 28, 28));
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("actual Cam read"));
    EXPECT_EQ(buttons[1]->geometry(), QRect(48, 24, 28, 28));
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("actual Cam write"));

    QStringList labels;
    for (QLabel* label : page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        labels << QStringLiteral("%1@%2,%3").arg(label->text()).arg(label->x()).arg(label->y());
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Cam-Start@80,220"), QStringLiteral("Cam-End@440,220")}));
}

TEST_F(CamPageTest, ChartHasFixedAxesAndTheCamSeries) {
    QWidget* page = AddPage(kCamPage);
    auto* view = page->findChild<QChartView*>(QStringLiteral("NockenChart"));
    ASSERT_NE(view, nullptr);
    QChart* chart = view->chart();
    EXPECT_FALSE(chart->legend()->isVisible());
    ASSERT_EQ(chart->series().size(), 1);
    auto* series = qobject_cast<QLineSeries*>(chart->series().first());
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->objectName(), QStringLiteral("NockenSeries"));

    const auto left = chart->axes(Qt::Vertical);
    ASSERT_EQ(left.size(), 1);
    auto* leftAxis = qobject_cast<QValueAxis*>(left.first());
    ASSERT_NE(leftAxis, nullptr);
    EXPECT_EQ(leftAxis->min(), 0.0);
    EXPECT_EQ(leftAxis->max(), 3.0);
    EXPECT_FALSE(leftAxis->labelsVisible());
    EXPECT_FALSE(leftAxis->isGridLineVisible());
    const auto bottom = chart->axes(Qt::Horizontal);
    ASSERT_EQ(bottom.size(), 1);
    EXPECT_FALSE(bottom.first()->isGridLineVisible());
    EXPECT_EQ(series->attachedAxes().size(), 2);
}

TEST_F(CamPageTest, ClicksWithoutHandlersDoNothing) {
    QWidget* page = AddPage(kCamPage);
    for (QPushButton* button : page->findChildren<QPushButton*>())
        button->click();
    auto* numberList = page->findChild<QComboBox*>(QStringLiteral("NockenNumberList"));
    numberList->addItems({QStringLiteral("1,1"), QStringLiteral("1,2")});
    numberList->setCurrentIndex(1);
    SUCCEED();
}

TEST_F(CamPageTest, EventsReachTheirHandlers) {
    CreateModelLists();
    QWidget* page = AddPage(kCamPage);
    QStringList calls;
    auto row = [&calls](const char* name) {
        return [&calls, name](TPrmComboList* rows) {
            EXPECT_EQ(rows, PrmComboList);
            calls << QString::fromLatin1(name);
        };
    };
    CamPageHandlers.CamStartClick = row("start");
    CamPageHandlers.CamEndClick = row("end");
    CamPageHandlers.CamReadClick = row("read");
    CamPageHandlers.CamWriteClick = row("write");
    CamPageHandlers.CamNumberChange = row("number");
    CamPageHandlers.CamUpdateClick = [&calls] { calls << QStringLiteral("update"); };
    CamPageHandlers.CamGraphClick = [&calls] { calls << QStringLiteral("graph"); };

    for (const char* name : {"StartButton", "EndButton", "UpdateButton", "NockenGrafButton"})
        page->findChild<QPushButton*>(QString::fromLatin1(name))->click();
    const auto groupButtons =
        page->findChild<QGroupBox*>(QStringLiteral("GroupBox"))->findChildren<QPushButton*>();
    groupButtons[0]->click();
    groupButtons[1]->click();
    auto* numberList = page->findChild<QComboBox*>(QStringLiteral("NockenNumberList"));
    {
        // Filling the list from the program fires nothing.
        const QSignalBlocker blocker(numberList);
        numberList->addItems({QStringLiteral("1,1"), QStringLiteral("1,2")});
    }
    numberList->setCurrentIndex(1);

    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("start"), QStringLiteral("end"), QStringLiteral("update"),
                           QStringLiteral("graph"), QStringLiteral("read"), QStringLiteral("write"),
                           QStringLiteral("number")}));
    pages.Clear();
    FreeModelLists();
}

} // namespace
