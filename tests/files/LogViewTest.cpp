// The telegram log on the whole road: logging switched on, a link with the simulator, the log file
// written when the program goes offline, and the log view over the pages with its hidden expert
// mode, hints and search; filling the view cannot be disturbed.
#include "app/files/LogExplainer.h"
#include "app/files/LogFile.h"
#include "app/files/SearchComand.h"
#include "app/model/ModelLists.h"
#include "app/program/Named.h"
#include "app/program/NamedControl.h"
#include "app/program/OsInfo.h"
#include "tests/common/LinkedWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>

// Readable failure output; internal linkage, so other suites may print texts their own way.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

QListView* LogList(TMain& window) {
    return window.findChild<QListView*>(QStringLiteral("ListLogFile"));
}

void DoubleClick(QListView* list, int row) {
    emit list->doubleClicked(list->model()->index(row, 0));
}

bool Yellow(QListView* list) {
    return list->palette().color(QPalette::Base) == QColor(Qt::yellow);
}

QStringList FileLines(const QByteArray& bytes) {
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last line end
    return lines;
}

class LogViewLinkTest : public LinkedWindowTest {
protected:
    void SetUp() override {
        StartSimulator(QStringLiteral("SingleTurn.ZQ"));
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenWindow();
        // The first read takes the device's values: no dialog.
    }
};

TEST_F(LogViewLinkTest, GoingOfflineWritesTheLogThatTheViewExplainsLineByLine) {
    Window->LogFile1Click();
    ASSERT_TRUE(Window->LogFile1->isChecked());
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(205)});
    GoOnlineAndReadAll();
    ASSERT_TRUE(RunUntil([&] { return Window->OnlineMachine().GoodTelegrams > 3; }, 20));
    Window->OnlineButtonClick();
    ASSERT_FALSE(Window->OnlineActive);

    const QStringList lines = FileLines(Dir.Read(kLogFileName));
    ASSERT_FALSE(lines.isEmpty()) << "no log file written";
    EXPECT_EQ(lines.front(), " LogFile Quantrel.log");
    const qsizetype end = lines.indexOf(QString());
    ASSERT_GT(end, 0);
    EXPECT_TRUE(lines.mid(0, end).filter("PC-Cmd : FF0140").size() > 3);
    EXPECT_EQ(Window->SerLabel->text(), "4711");
    const QStringList link = lines.mid(end + 1);
    ASSERT_EQ(link.size(), 7) << link.join('|').toStdString();
    EXPECT_EQ(link.mid(0, 5),
              (QStringList{"Serial-No : 4711", "Art-No : " + Window->ArtLabel->text(),
                           "ZQIC : " + Window->ZQICValue->text(), "OP-System : " + OsVersionText,
                           "COM-Port : " + Port + "   Option : ZQ TCP/IP"}));
    // The counters are taken from the open link: once it is closed the library has none.
    ASSERT_TRUE(link[5].startsWith("Valid telegrams : "));
    EXPECT_GT(link[5].mid(18).toInt(), 0) << link[5].toStdString();
    EXPECT_EQ(link[6], "Failed telegrams : 0");

    // The view shows the file over the pages, with the controls that must not act disabled.
    Window->resize(900, 650);
    Window->show();
    QApplication::processEvents();
    Dialogs.History.clear();
    Window->LogFile2Click();
    QListView* list = LogList(*Window);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Window->LogFile2->isChecked());
    EXPECT_TRUE(!list->isHidden());
    EXPECT_TRUE(Window->PageControl1->isHidden());
    // In the pages' place, not over the menu or the tool bar.
    QWidget* pages = Window->PageControl1;
    EXPECT_EQ(QRect(list->mapTo(Window.get(), QPoint(0, 0)), list->size()),
              QRect(pages->mapTo(Window.get(), QPoint(0, 0)), pages->size()));
    EXPECT_FALSE(Window->OpenFileButton->isEnabled());
    EXPECT_FALSE(Window->OnlineButton->isEnabled());
    EXPECT_FALSE(Window->LogFile1->isEnabled());
    EXPECT_TRUE(Window->LogFile2->isEnabled());
    EXPECT_EQ(Window->StatusPanels[1]->text(), "Quantrel.log");
    const std::optional<TLogViewLines> view = ReadLogViewLines(Dir.File(kLogFileName));
    ASSERT_EQ(list->model()->rowCount(), view->Count());
    EXPECT_TRUE(Dialogs.History.isEmpty());

    // Ten double-clicks on the first line show nothing, nor do other lines explain yet.
    const int request = static_cast<int>(view->ToStringList().indexOf(
        QRegularExpression(QStringLiteral(".*PC-Cmd : FF0140028000.. OK.*"))));
    ASSERT_GT(request, 0);
    for (int i = 0; i < 10; ++i)
        DoubleClick(list, 0);
    DoubleClick(list, request);
    EXPECT_FALSE(Yellow(list));
    EXPECT_TRUE(Window->SearchButton->isHidden());
    EXPECT_FALSE(Window->Timer3->isActive());
    EXPECT_TRUE(list->toolTip().isEmpty());
    EXPECT_FALSE(Window->LogExpertMode);
    // The eleventh unlocks the expert mode.
    DoubleClick(list, 0);
    EXPECT_TRUE(Yellow(list));
    EXPECT_FALSE(Window->SearchButton->isHidden());
    EXPECT_FALSE(Window->SearchNextButton->isHidden());
    EXPECT_TRUE(Window->LogExpertMode);

    // Now every telegram line explains itself; a line without "OK" has no hint.
    int explained = 0;
    for (int row = 1; row < view->Count(); ++row) {
        DoubleClick(list, row);
        const QString line = view->Line(row);
        EXPECT_EQ(list->toolTip(), ExplainLogLine(line, PrmList)) << line.toStdString();
        if (!list->toolTip().isEmpty())
            ++explained;
    }
    EXPECT_GT(explained, 6);
    DoubleClick(list, request);
    EXPECT_TRUE(list->toolTip().startsWith("PC-Cmd : Read\nCmd-Length = 0\nPrm-No = 8000 ( "
                                           "Device-ID )"))
        << list->toolTip().toStdString();
    EXPECT_TRUE(Window->Timer3->isActive());
    EXPECT_TRUE(RunUntil([&] { return !Window->Timer3->isActive(); }, 10));
    emit list->clicked(list->model()->index(request, 0));
    EXPECT_TRUE(list->toolTip().isEmpty()) << "a click hides the hint";

    // Closing gives the controls back as they were.
    Window->LogFile2Click();
    EXPECT_FALSE(Window->LogFile2->isChecked());
    EXPECT_TRUE(list->isHidden());
    EXPECT_FALSE(Window->PageControl1->isHidden());
    EXPECT_TRUE(Window->OpenFileButton->isEnabled());
    EXPECT_TRUE(Window->OnlineButton->isEnabled());
    EXPECT_TRUE(Window->LogFile1->isEnabled());
    EXPECT_TRUE(Window->SearchButton->isHidden());
    EXPECT_EQ(Window->StatusPanels[1]->text(), "LogFile Ready");

    // In the expert mode the log also carries the settings and the start-up trace.
    GoOnlineAndReadAll();
    Window->OnlineButtonClick();
    const QStringList expert = FileLines(Dir.Read(kLogFileName));
    const qsizetype settings = expert.indexOf("***************** Settings **********");
    const qsizetype timing =
        expert.indexOf("***************** Program-Timing at startup **********");
    ASSERT_GT(settings, 0);
    ASSERT_GT(timing, settings);
    EXPECT_EQ(expert.mid(settings - 2, 2), (QStringList{" ", " "}));
    EXPECT_GT(expert.mid(timing).filter("Press Button ONLINE").size(), 0);
    EXPECT_EQ(expert.back(), " ");
}

TEST_F(LogViewLinkTest, WithLoggingOffGoingOfflineWritesNoLog) {
    Window->LogFile1Click();
    Window->LogFile1Click();
    EXPECT_FALSE(Window->LogFile1->isChecked());
    EXPECT_EQ(Dialogs.MessageTexts(), (QStringList{LanguageText(205), LanguageText(206)}));
    GoOnlineAndReadAll();
    Window->OnlineButtonClick();
    EXPECT_FALSE(QFileInfo::exists(Dir.File(kLogFileName)));
}

// The view of a log the test writes, in a window without a library.
class LogViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.ProgramDir = Dir.Path();
        Window->FormCreate();
        Window->resize(800, 600);
        Dialogs.History.clear();
    }

    void WriteLog(const QStringList& lines) {
        Dir.Write(kLogFileName, lines.join("\r\n").toLatin1() + "\r\n");
    }

    void OpenAndUnlock() {
        Window->LogFile2Click();
        QListView* list = LogList(*Window);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < 11; ++i)
            DoubleClick(list, 0);
        ASSERT_TRUE(Window->LogExpertMode);
    }

    // The search form, when it opens, gets `fill` and then "Start Search".
    void SearchWith(const std::function<void(TSearchComand&)>& fill) {
        QTimer::singleShot(0, Window.get(), [fill] {
            auto* form = qobject_cast<TSearchComand*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            fill(*form);
            form->Button1->click();
        });
        Window->SearchButtonClick();
    }

    int CurrentRow() { return LogList(*Window)->currentIndex().row(); }

    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
};

TEST_F(LogViewTest, SearchFindsTelegramsOfACommandThenFailuresInTurn) {
    WriteLog({" LogFile Quantrel.log", "00:00:00.045  =  PC-Cmd : FF014002800070 OK ",
              "00:00:00.046  =  Device : 01FF4004800041420A OK ",
              "00:00:00.091  =  PC-Cmd : FF014002803010 OK ",
              "00:00:00.150  =  PC-Cmd : FF014002800070 No response ",
              "00:00:00.190  =  PC-Cmd : FF012006010200000012 OK ",
              "00:00:00.200  =  PC-Cmd : FF014002800070 OK "});
    OpenAndUnlock();

    SearchWith([](TSearchComand& form) {
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findText("PRM_GERAETEID"));
        EXPECT_EQ(form.Edit1->text(), "0x8000");
        form.CheckBox2->click();
        form.CheckBox1->click();
        EXPECT_FALSE(form.CheckBox2->isChecked()) << "the two uses exclude each other";
    });
    EXPECT_EQ(SearchComand->SearchKey.Key, "FF0140xx8000");
    EXPECT_EQ(CurrentRow(), 1);
    Window->SearchNextButtonClick();
    EXPECT_EQ(CurrentRow(), 4);
    Window->SearchNextButtonClick();
    EXPECT_EQ(CurrentRow(), 6);
    EXPECT_TRUE(Dialogs.History.isEmpty());
    Window->SearchNextButtonClick();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"No more searching results  found!!"});
    EXPECT_EQ(CurrentRow(), 6);

    // A new search starts from the top again: the write request, then lines without " OK".
    SearchWith([](TSearchComand& form) {
        form.RadioButton4->setChecked(true);
        form.Edit1->setText("0x0102");
    });
    EXPECT_EQ(CurrentRow(), 5);
    SearchWith([](TSearchComand& form) {
        form.CheckBox2->click();
        form.ComboBox2->setCurrentIndex(form.ComboBox2->findText("No OK"));
    });
    EXPECT_EQ(CurrentRow(), 4);
    Window->SearchNextButtonClick();
    EXPECT_EQ(CurrentRow(), 7) << "the closing row of dashes";
}

TEST_F(LogViewTest, AMissingLogIsReportedAndTheViewStaysClosed) {
    Window->LogFile2Click();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(180)});
    EXPECT_FALSE(Window->LogFile2->isChecked());
    EXPECT_FALSE(Window->PageControl1->isHidden());
    EXPECT_TRUE(Window->OpenFileButton->isEnabled());
}

TEST_F(LogViewTest, FillingCannotBeDisturbedAndClosingMeanwhileIsSafe) {
    QStringList lines{" LogFile Quantrel.log"};
    for (int i = 0; i < 60000; ++i)
        lines.append(QStringLiteral("00:00:%1.000  =  PC-Cmd : FF014002800070 OK ").arg(i % 60));
    WriteLog(lines);
    Window->OpenFileButton->setEnabled(true);
    Window->PageControl1->show();

    bool disabledDuringFill = false;
    bool progressShown = false;
    QTimer::singleShot(0, Window.get(), [&] {
        QListView* list = LogList(*Window);
        ASSERT_NE(list, nullptr);
        disabledDuringFill = !Window->OpenFileButton->isEnabled() && !list->isEnabled();
        // The progress form of long transfers shows how far the view has filled.
        auto* progress = Window->findChild<QDialog*>(QStringLiteral("GrafProgFrm"));
        progressShown = progress && progress->isVisible() &&
                        progress->windowTitle() == "Display LogFile" &&
                        progress->findChild<QLabel*>("Label1")->text() == "Please wait ..." &&
                        progress->findChild<QProgressBar*>("ProgressBar1")->value() > 0;
        Window->LogListDblClick(0); // not counted while filling
        Window->LogFile2Click();
    });
    Window->LogFile2Click();
    EXPECT_TRUE(disabledDuringFill);
    EXPECT_TRUE(progressShown) << "still filling";
    for (const QDialog* progress : Window->findChildren<QDialog*>(QStringLiteral("GrafProgFrm")))
        EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(Window->LogUnlockCount, 0);
    EXPECT_FALSE(Window->LogFile2->isChecked()) << "closed once the fill stopped";
    EXPECT_TRUE(LogList(*Window)->isHidden());
    EXPECT_FALSE(Window->PageControl1->isHidden());
    EXPECT_TRUE(Window->OpenFileButton->isEnabled());

    // Opened again, the view fills completely; the first line and the closing rule included.
    Window->LogFile2Click();
    QListView* list = LogList(*Window);
    EXPECT_EQ(list->model()->rowCount(), lines.size() + 1);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), lines.front());
    EXPECT_EQ(list->model()->index(lines.size(), 0).data().toString(), QString(100, '-'));
}

} // namespace

// The log view finds the controls it disables in one walk: a menu item before a menu before a
// widget, and of two widgets of one name the one nearer the window. A dialog the window owns is
// not the window's: its controls of the same names are passed over, even where it comes first.
TEST(FindControlsTest, FindsTheWindowsOwnControlOfEachName) {
    QWidget window;
    auto* dialog = new QDialog(&window);
    Named(new QAction(dialog), "Menu");
    Named(new QWidget(dialog), "Inner");
    Named(new QWidget(dialog), "InDialogOnly");
    auto* item = Named(new QAction(&window), "Both");
    Named(new QWidget(&window), "Both");
    auto* menu = Named(new QMenu(&window), "Menu");
    Named(new QWidget(menu), "Menu");
    auto* inMenu = Named(new QAction(menu), "InMenu");
    auto* outer = new QWidget(&window);
    auto* deep = Named(new QWidget(outer), "Twice");
    auto* near = Named(new QWidget(&window), "Twice");
    auto* inner = Named(new QWidget(deep), "Inner");
    const char* const names[] = {"Both", "Menu",  "Twice",        "Inner",
                                 "None", "Twice", "InDialogOnly", "InMenu"};

    const std::vector<NamedControl> controls = FindControls(window, names);
    ASSERT_EQ(controls.size(), std::size(names));
    EXPECT_EQ(controls[0].Action, item);
    EXPECT_EQ(controls[1].Action, menu->menuAction());
    EXPECT_EQ(controls[2].Widget, near);
    EXPECT_EQ(controls[3].Widget, inner);
    EXPECT_FALSE(controls[4].Exists());
    EXPECT_EQ(controls[5].Widget, near);
    EXPECT_FALSE(controls[6].Exists());
    EXPECT_EQ(controls[7].Action, inMenu);
    EXPECT_EQ(FindControl(window, "Twice").Widget, near);
}
