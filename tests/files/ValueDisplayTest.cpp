// The single-value display and the joystick view: offscreen on the main window with the joystick
// sensor's type file (opening, the value and its options, the failure list, the page change,
// closing), then the real library against the device simulator: the display follows a moving
// value while the library reads nothing else, and the joystick marker follows the live value.
//
// With QNTL_SCREENSHOT_DIR set, the tests also save pictures of both views there.
#include "tests/common/StartupTestSupport.h"

#include "app/dialogs/OptionsFrm.h"
#include "app/files/JoystickView.h"
#include "app/files/ValueDisplay.h"
#include "app/model/CamList.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/LoadDLL.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"
#include "tests/common/FakeLibrary.h"
#include "tests/fakelink/FakeLinkControl.h"
#include "tests/fakelink/FakeProgramDir.h"

#include "tests/common/SimulatedDevice.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kJoystickDevice = QStringLiteral("QJS 40 Joystick");
const QString kJoystickTypeFile = QStringLiteral(QNTL_FIXTURE_DIR "/devices/Joystick.ZQ");
const QString kSingleTurnTypeFile = QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ");
constexpr int kMsgStartCommunication = 18;

void Screenshot(QWidget& window, const QString& name) {
    const QString shots = qEnvironmentVariable("QNTL_SCREENSHOT_DIR");
    if (shots.isEmpty())
        return;
    QApplication::processEvents();
    window.grab().save(QStringLiteral("%1/%2.png").arg(shots, name));
}

// The window with the joystick sensor's type file loaded, shown offscreen.
class DisplayWindow {
public:
    void CreateWindow(ProgramDirScope& dir, const QString& typeFile = kJoystickTypeFile) {
        CreateWindowWithTypeFile(Window, dir, typeFile);
        Window->resize(760, 560);
        Window->show();
        QApplication::processEvents();
    }

    TPrmCombo* Row(const QString& name) const {
        if (PrmComboList)
            for (TPrmCombo* row : *PrmComboList)
                if (row->Item && row->Item->Name == name)
                    return row;
        return nullptr;
    }
    TPrmCombo* RowOfNumber(uint16_t number) const {
        if (PrmComboList)
            for (TPrmCombo* row : *PrmComboList)
                if (row->Item && row->Item->PrmNo == number)
                    return row;
        return nullptr;
    }
    // The user double-clicks where `shown` is on the screen: the widget under that point gets the
    // press, release, double-click and release.
    void DoubleClickWhereShown(QWidget* shown) const {
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->isVisible());
        const QPoint point = shown->mapTo(Window.get(), shown->rect().center());
        QWidget* target = Window->childAt(point);
        ASSERT_EQ(target, shown) << "covered by "
                                 << (target ? target->metaObject()->className() : "nothing");
        const QPointF local = target->mapFrom(Window.get(), point);
        const QPointF global = target->mapToGlobal(local);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
        QApplication::processEvents();
    }
    // The user double-clicks the row's name.
    void DoubleClickName(const QString& name) const {
        TPrmCombo* row = Row(name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        ASSERT_NE(row->NameLabel, nullptr);
        QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row->NameLabel, &press);
    }
    template <class T> T* Control(const char* name) const {
        return Window->findChild<T*>(QLatin1String(name));
    }
    QWidget* PageOf(const QString& name) const {
        TPrmCombo* row = Row(name);
        return row && row->NameLabel ? row->NameLabel->parentWidget() : nullptr;
    }

    std::unique_ptr<TMain> Window;
};

// ---- The display and the view on the window -----------------------------------------------------

class ValueDisplayTest : public ::testing::Test, public DisplayWindow {
protected:
    void SetUp() override {
        CreateWindow(Dir);
        ASSERT_TRUE(Window->LoadTypeFile(kJoystickDevice));
        Dialogs.History.clear();
    }
    void TearDown() override {
        Window.reset();
        StartPrmFlags = 0;
    }

    // Opens the display on the row's page as the user would, with the link marked open.
    void Open(const QString& name) {
        Window->OnlineActive = true;
        Window->PageControl1->setCurrentWidget(PageOf(name));
        DoubleClickName(name);
    }
    // The online timer's tick for the row: the value stored and shown in the row, then the row's
    // text handed to the display.
    void Feed(const QString& name, int32_t value) {
        TPrmCombo* row = Row(name);
        ASSERT_NE(row, nullptr);
        StoreValue32(row->Item->PcValue, static_cast<uint32_t>(value));
        RefreshRow(*row, true, false);
        Window->ValueDisplayTick(row->ValueBox->currentText());
    }
    QString Shown() const {
        auto* label = Control<QLabel>("ValueDisplayLabel");
        return label ? label->text() : QStringLiteral("(none)");
    }

    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
};

TEST_F(ValueDisplayTest, OpeningOfflineAsksToStartTheCommunication) {
    DoubleClickName(QStringLiteral("Angle"));
    ASSERT_EQ(Dialogs.History.size(), 1);
    EXPECT_EQ(Dialogs.History[0].Kind, DialogKind::Error);
    EXPECT_EQ(Dialogs.History[0].Text, LanguageText(kMsgStartCommunication));
    EXPECT_EQ(Control<QLabel>("ValueDisplayLabel"), nullptr);
    EXPECT_FALSE(Window->ValueDisplayActive(false, false));
}

TEST_F(ValueDisplayTest, TheDisplayTakesThePlaceOfThePageAndShowsEachValue) {
    QWidget* page = PageOf(QStringLiteral("Angle"));
    Open(QStringLiteral("Angle"));
    ASSERT_TRUE(Window->ValueDisplayActive(false, false));
    EXPECT_EQ(Window->ValueDisplayName({}, false), "Angle");
    EXPECT_EQ(Window->ValueDisplayPage(0, false), Window->PageControl1->indexOf(page));
    EXPECT_TRUE(page->isHidden());
    EXPECT_EQ(Shown(), "0");
    EXPECT_EQ(Control<QLabel>("ValueDisplayName")->text(), "Angle");
    for (const char* name : {"ValueDisplayLabel", "ValueDisplayName", "ValueDisplayUnit",
                             "ValueDisplayCloseButton", "SevenSegmentBox"})
        EXPECT_TRUE(Control<QWidget>(name)->isVisible()) << name;
    // Without the start switch "hex" there are no options to choose.
    EXPECT_TRUE(Control<QGroupBox>("DisplayOptionBox")->isHidden());
    EXPECT_TRUE(Control<QGroupBox>("ValueOptionBox")->isHidden());

    Window->ValueDisplayTick(QStringLiteral("-1234"));
    EXPECT_EQ(Shown(), "-1234");
    EXPECT_EQ(Control<QLabel>("ValueDisplayUnit")->text(), "deg");

    // Seven segments in place of the label, the text centred in 16 digits.
    Control<QCheckBox>("SevenSegmentBox")->click();
    auto* led = Control<QLCDNumber>("ValueDisplayLed");
    EXPECT_FALSE(led->isHidden());
    EXPECT_TRUE(Control<QLabel>("ValueDisplayLabel")->isHidden());
    Window->ValueDisplayTick(QStringLiteral("4711"));
    EXPECT_EQ(led->digitCount(), 16);
    EXPECT_EQ(Shown(), "-1234"); // the plain label is not fed while hidden
    Screenshot(*Window, QStringLiteral("value-display-led"));
    Control<QCheckBox>("SevenSegmentBox")->click();

    // Another page shows as it is, without the display; back on the display's page, the display
    // shows in its place.
    Window->PageControl1->setCurrentIndex(0);
    EXPECT_FALSE(Window->PageControl1->widget(0)->isHidden());
    EXPECT_FALSE(Control<QLabel>("ValueDisplayLabel")->isVisible());
    EXPECT_FALSE(Control<QToolButton>("ValueDisplayCloseButton")->isVisible());
    Window->PageControl1->setCurrentWidget(page);
    EXPECT_TRUE(page->isHidden());
    EXPECT_TRUE(Control<QLabel>("ValueDisplayLabel")->isVisible());
    EXPECT_TRUE(Control<QToolButton>("ValueDisplayCloseButton")->isVisible());

    Control<QToolButton>("ValueDisplayCloseButton")->click();
    QApplication::processEvents();
    EXPECT_FALSE(Window->ValueDisplayActive(false, false));
    EXPECT_TRUE(Window->ValueDisplayName({}, false).isEmpty());
    EXPECT_EQ(Control<QLabel>("ValueDisplayLabel"), nullptr);
    EXPECT_EQ(Control<QLCDNumber>("ValueDisplayLed"), nullptr);
    EXPECT_FALSE(page->isHidden());
}

TEST_F(ValueDisplayTest, DifferenceMonitorWithTheStartSwitchHex) {
    StartPrmFlags = kSwitchHex;
    Open(QStringLiteral("Angle"));
    // Online with a parameter list.
    Window->OnlineButton->setEnabled(true);
    Window->ReadAllButton->setEnabled(true);
    auto* styles = Control<QGroupBox>("DisplayOptionBox");
    ASSERT_NE(styles, nullptr);
    EXPECT_FALSE(styles->isHidden());
    // LONG: no binary choice.
    EXPECT_TRUE(Control<QRadioButton>("BinaerButton")->isHidden());
    Control<QRadioButton>("DecimalButton")->click();
    Control<QRadioButton>("DifferenzButton")->click();
    Control<QLineEdit>("LimitEdit")->setText(QStringLiteral("10"));
    for (const int32_t value : {100, 115, 105})
        Feed(QStringLiteral("Angle"), value);
    EXPECT_FALSE(Control<QGroupBox>("ValueOptionBox")->isHidden());
    EXPECT_EQ(Control<QLineEdit>("ValueOptionEdit")->text(), "-10");
    EXPECT_EQ(Control<QToolButton>("DiffFailureButton")->toolTip(), "Diff-Failure : 1");
    Control<QRadioButton>("HexaButton")->click();
    Control<QRadioButton>("MaximumButton")->click();
    // The display shows the value in the chosen style; the row keeps its own.
    Feed(QStringLiteral("Angle"), 105);
    EXPECT_EQ(Shown(), "0x00000069");
    EXPECT_EQ(Row(QStringLiteral("Angle"))->ValueBox->currentText(), "105");
    EXPECT_EQ(Control<QLineEdit>("ValueOptionEdit")->text(), "0x00000073");
    // A limit of letters is no limit.
    Control<QLineEdit>("LimitEdit")->setText(QStringLiteral("abc"));
    Feed(QStringLiteral("Angle"), 1000);
    EXPECT_EQ(Control<QToolButton>("DiffFailureButton")->toolTip(), "Diff-Failure : 1");
    Control<QLineEdit>("LimitEdit")->setText(QStringLiteral("-5"));
    Feed(QStringLiteral("Angle"), 1);
    EXPECT_EQ(Control<QToolButton>("DiffFailureButton")->toolTip(), "Diff-Failure : 2");
    Screenshot(*Window, QStringLiteral("value-display"));

    // The failure list in place of the pages, sortable by each column.
    Control<QToolButton>("DiffFailureButton")->click();
    auto* list = Control<QTreeWidget>("ListDiffFailure");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(Window->PageControl1->isHidden());
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "1");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "100");
    EXPECT_EQ(list->topLevelItem(0)->text(3), "115");
    EXPECT_EQ(list->topLevelItem(0)->text(4), "15");
    EXPECT_EQ(list->topLevelItem(1)->text(4), "-999");
    EXPECT_EQ(Window->StatusPanels[1]->text(), "Display Diff-Failure");
    // Nothing else acts until the list is closed.
    EXPECT_FALSE(Window->OnlineButton->isEnabled());
    EXPECT_FALSE(Window->ReadAllButton->isEnabled());
    Screenshot(*Window, QStringLiteral("value-display-failures"));

    list->header()->sectionClicked(4);
    EXPECT_EQ(list->headerItem()->text(4), QStringLiteral("Difference  ") + QChar(0xBB));
    EXPECT_EQ(list->topLevelItem(0)->text(4), "15");
    list->header()->sectionClicked(4);
    EXPECT_EQ(list->headerItem()->text(4), QStringLiteral("Difference  ") + QChar(0xAB));
    EXPECT_EQ(list->topLevelItem(0)->text(4), "-999");

    auto* ready = Control<QAbstractButton>("LogFileReadyButton");
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->property("Tag").toInt(), 3);
    ready->click();
    QApplication::processEvents();
    EXPECT_EQ(Control<QTreeWidget>("ListDiffFailure"), nullptr);
    EXPECT_FALSE(Window->PageControl1->isHidden());
    EXPECT_TRUE(Window->OnlineButton->isEnabled());
    EXPECT_TRUE(Window->ReadAllButton->isEnabled());

    // The records survive closing; a new opening in the hexadecimal style clears them.
    Control<QToolButton>("ValueDisplayCloseButton")->click();
    QApplication::processEvents();
    EXPECT_EQ(Window->ValueDisplay->Monitor.FailureCount, 2);
    Open(QStringLiteral("Angle"));
    EXPECT_EQ(Window->ValueDisplay->Monitor.FailureCount, 0);
    EXPECT_TRUE(Control<QRadioButton>("HexaButton")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>("MaximumButton")->isChecked());
}

TEST_F(ValueDisplayTest, SelectionParametersAndNewTypeFilesEndTheChoices) {
    StartPrmFlags = kSwitchHex;
    Open(QStringLiteral("Operating mode"));
    EXPECT_TRUE(Control<QGroupBox>("DisplayOptionBox")->isHidden());
    EXPECT_TRUE(Control<QCheckBox>("SevenSegmentBox")->isHidden());
    Window->ValueDisplayTick(QStringLiteral("Quadratic"));
    EXPECT_EQ(Shown(), "Quadratic");

    // A new type file ends the display with the pages it was shown over.
    ASSERT_TRUE(Window->LoadTypeFile(kJoystickDevice));
    QApplication::processEvents();
    EXPECT_FALSE(Window->ValueDisplayActive(false, false));
    EXPECT_EQ(Control<QLabel>("ValueDisplayLabel"), nullptr);
}

TEST_F(ValueDisplayTest, JoystickPageShowsTheCharacteristicAndTheMarker) {
    QWidget* page = PageOf(QStringLiteral("Output range"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Window->JoystickParametersComplete());
    auto* curve = page->findChild<QLabel*>(QStringLiteral("JoystickCurve"));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->pos(), QPoint(17, 20));
    const std::optional<TJoystickGeometry>& drawn = Window->Joystick->Drawing;
    ASSERT_TRUE(drawn.has_value());
    // Drawn for the size the page control gives its pages.
    EXPECT_EQ(curve->height(), page->parentWidget()->height() - 40);
    EXPECT_EQ(curve->width(), page->parentWidget()->width() - 30);
    EXPECT_EQ(drawn->Drawn.Group(), 2); // value 1: two-sided quadratic
    EXPECT_EQ(drawn->Hi, 60);

    // 45 degrees, 12 mA of 4..20 mA.
    Window->SetJoystickHasY(true);
    Window->DrawJoystickMarker(256, 0x180);
    auto* readOut = page->findChild<QLabel*>(QStringLiteral("JoystickReadOut"));
    ASSERT_NE(readOut, nullptr);
    EXPECT_EQ(readOut->text(), "X: 45(grd)  Y: 12(mA)");
    Window->PageControl1->setCurrentWidget(page);
    QApplication::processEvents();
    const QImage shot = page->grab().toImage();
    const auto* dot = page->findChild<QLabel*>(QStringLiteral("JoystickDot"));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(shot.pixelColor(dot->geometry().center()), QColor(Qt::green));
    // The dot sits on the curve point: 12 mA over 45 degrees, in page coordinates.
    EXPECT_EQ(dot->geometry().center(),
              QPoint(static_cast<int>(drawn->Xz + drawn->S * 45 + 16) + 3,
                     static_cast<int>(drawn->Y0 - 12 * drawn->M + 19) + 3));
    Screenshot(*Window, QStringLiteral("joystick"));

    // A new marker replaces the old one.
    Window->SetJoystickHasY(false);
    Window->DrawJoystickMarker(0, 0);
    EXPECT_EQ(page->findChildren<QLabel*>(QStringLiteral("JoystickReadOut")).size(), 1);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("JoystickReadOut"))->text(), "X: 0(grd)");
}

// The library is told to read only the displayed parameter while "optimierte zyklische
// Darstellung" is checked, and all cyclic parameters again when the display ends.
class ValueDisplayLibraryTest : public ValueDisplayTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Fakes.IsValid());
        ASSERT_TRUE(Fakes.CopyFake("QNTLVD"));
        ValueDisplayTest::SetUp();
        ASSERT_TRUE(LoadFakeLibrary(Fakes, Fake, "QNTLVD"));
    }
    void TearDown() override {
        ValueDisplayTest::TearDown();
        DeviceLinkApi().Unload();
    }
    std::vector<std::string> OnlyOneCalls() const {
        std::vector<std::string> calls;
        for (const std::string& line : FakeCallLines(Fake.Calls()))
            if (line.rfind("DLLSetOnlyOneCycleParameter", 0) == 0)
                calls.push_back(line);
        return calls;
    }

    TFakeProgramDir Fakes;
    TFakeLinkControl Fake;
};

TEST_F(ValueDisplayLibraryTest, OnlyTheDisplayedParameterIsReadWhileItIsOpen) {
    using Calls = std::vector<std::string>;
    // Unchecked: the library keeps reading every cyclic parameter.
    Open(QStringLiteral("Angle"));
    Control<QToolButton>("ValueDisplayCloseButton")->click();
    EXPECT_EQ(OnlyOneCalls(), Calls{});

    OptionsForm(*Window).OptimizedCyle->setChecked(true);
    Open(QStringLiteral("Angle"));
    EXPECT_EQ(OnlyOneCalls(), Calls{"DLLSetOnlyOneCycleParameter(256,1)"});
    Control<QToolButton>("ValueDisplayCloseButton")->click();
    EXPECT_EQ(OnlyOneCalls(),
              (Calls{"DLLSetOnlyOneCycleParameter(256,1)", "DLLSetOnlyOneCycleParameter(0,0)"}));

    // A name that is no parameter's: the library is not told to read parameter 0 alone.
    Fake.ClearCalls();
    Window->ValueDisplayName(QStringLiteral("No such parameter"), true);
    Window->ApplyValueDisplay();
    EXPECT_TRUE(Window->ValueDisplayActive(false, false));
    EXPECT_EQ(OnlyOneCalls(), Calls{});
}

TEST_F(ValueDisplayLibraryTest, TheCamPageReadsOnlyItsPositionAndLocksTheTransfers) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/devices/CamSwitch.ZQ"),
                            Config.DevicePath + "CamSwitch.ZQ"));
    Window->RefreshDeviceList(true);
    ASSERT_TRUE(Window->LoadTypeFile(QStringLiteral("QCS 24 Cam Switch")));
    QWidget* camPage = CamPage();
    ASSERT_NE(camPage, nullptr);
    // Online with a parameter list: both transfers possible.
    Window->ReadAllButton->setEnabled(true);
    Window->WriteAllButton->setEnabled(true);
    Window->SetCamPageButtons(true, false);
    Window->PageControl1->setCurrentIndex(0);
    Fake.ClearCalls();

    Window->PageControl1->setCurrentWidget(camPage);
    EXPECT_FALSE(Window->ReadAllButton->isEnabled());
    EXPECT_FALSE(Window->WriteAllButton->isEnabled());
    EXPECT_EQ(OnlyOneCalls(), std::vector<std::string>{"DLLSetOnlyOneCycleParameter(1280,1)"});

    Window->PageControl1->setCurrentIndex(0);
    EXPECT_TRUE(Window->ReadAllButton->isEnabled());
    EXPECT_TRUE(Window->WriteAllButton->isEnabled());
    EXPECT_EQ(OnlyOneCalls(), (std::vector<std::string>{"DLLSetOnlyOneCycleParameter(1280,1)",
                                                        "DLLSetOnlyOneCycleParameter(0,0)"}));

    // With optimised reading, leaving the cam page gives every cyclic parameter back, or with the
    // display open only the displayed one; the cam page's position must not stay the only one.
    using Calls = std::vector<std::string>;
    OptionsForm(*Window).OptimizedCyle->setChecked(true);
    Fake.ClearCalls();
    Window->PageControl1->setCurrentWidget(camPage);
    Window->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(OnlyOneCalls(),
              (Calls{"DLLSetOnlyOneCycleParameter(1280,1)", "DLLSetOnlyOneCycleParameter(0,0)"}));
    Open(QStringLiteral("Speed")); // 0x1001
    Fake.ClearCalls();
    Window->PageControl1->setCurrentWidget(camPage);
    Window->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(OnlyOneCalls(), (Calls{"DLLSetOnlyOneCycleParameter(1280,1)",
                                     "DLLSetOnlyOneCycleParameter(4097,1)"}));
}

// ---- Against the simulated device --------------------------------------------------------------

class ValueDisplayLinkTest : public ::testing::Test, public DisplayWindow {
protected:
    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
    }
    // The simulator with `typeFile` and its value generators, and the window set up for its link.
    void StartLink(const QString& typeFile, const QStringList& generators) {
        const QString port = Simulator.StartOverTcp(typeFile, generators);
        ASSERT_FALSE(port.isEmpty()) << Simulator.Process.readAllStandardError().toStdString();
        CreateWindow(Dir, typeFile);
        ASSERT_TRUE(LoadLinkLibrary());
        Window->CreateOnlineControls();
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = port;
        Dialogs.History.clear();
    }
    // The angle and the supply current count up with every read; the deflection runs through
    // the angles at a current byte of 0x80, with the byte above it set.
    void StartJoystickLink() {
        StartLink(kJoystickTypeFile, {"--gen", "0x0100=counter", "--gen", "0x0101=counter", "--gen",
                                      "0x5008=ramp:0x01800000,0x018007FF,16"});
    }
    void TearDown() override {
        if (Window && Window->OnlineActive)
            Window->GoOffline();
        Window.reset();
        DeviceLinkApi().Unload();
        DllLoaded = false;
        Simulator.Stop();
    }

    // Ticks every 50 ms until `done` holds or `seconds` passed.
    template <class Condition> bool TickUntil(Condition done, int seconds) {
        return ::TickUntil(*Window, done, seconds, true);
    }
    void GoOnline() { GoOnlineUntilCyclic(*Window, Dialogs, 20); }
    QString RowText(const QString& name) const {
        TPrmCombo* row = Row(name);
        return row && row->ValueBox ? row->ValueBox->currentText() : QStringLiteral("(no row)");
    }
    QString Shown() const {
        auto* label = Control<QLabel>("ValueDisplayLabel");
        return label ? label->text() : QStringLiteral("(none)");
    }
    qint64 Displayed() const {
        auto* label = Control<QLabel>("ValueDisplayLabel");
        return label ? label->text().toLongLong() : -1;
    }

    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
};

TEST_F(ValueDisplayLinkTest, TheDisplayFollowsTheValueWhileTheLibraryReadsOnlyIt) {
    ASSERT_NO_FATAL_FAILURE(StartJoystickLink());
    GoOnline();
    OptionsForm(*Window).OptimizedCyle->setChecked(true);
    Window->PageControl1->setCurrentWidget(PageOf(QStringLiteral("Angle")));
    DoubleClickName(QStringLiteral("Angle"));
    ASSERT_TRUE(Window->ValueDisplayActive(false, false));

    // The display counts up with the device; the other cyclic values stand still meanwhile.
    // A pass of the library that was under way when the display opened ends first.
    ASSERT_TRUE(TickUntil([&] { return Displayed() > 0; }, 10));
    const qint64 opened = Displayed();
    ASSERT_TRUE(TickUntil([&] { return Displayed() >= opened + 5; }, 10));
    const QString current = RowText(QStringLiteral("Supply current"));
    const qint64 first = Displayed();
    ASSERT_TRUE(TickUntil([&] { return Displayed() >= first + 20; }, 20))
        << "display stuck at " << Displayed();
    Screenshot(*Window, QStringLiteral("value-display-online"));
    EXPECT_EQ(RowText(QStringLiteral("Supply current")), current);
    EXPECT_EQ(Dialogs.History.size(), 0) << Dialogs.MessageTexts().join('|').toStdString();

    // Closed: every cyclic value is read again.
    Control<QToolButton>("ValueDisplayCloseButton")->click();
    ASSERT_TRUE(TickUntil([&] { return RowText(QStringLiteral("Supply current")) != current; }, 10))
        << "still " << current.toStdString();
}

// The single-turn encoder names two rows "Position" (the position page's and the cam page's live
// position, which the library never reads) and two rows "Speed" (rpm and the computed rps). The
// display shows the value of the row the user double-clicked, tick by tick, with that row's unit.
TEST_F(ValueDisplayLinkTest, TheDisplayShowsTheClickedRowWhenAnotherRowHasItsName) {
    ASSERT_NO_FATAL_FAILURE(StartLink(kSingleTurnTypeFile, {"--gen", "0x0205=ramp:0,100000,137",
                                                            "--gen", "0x0206=sine:2500,40"}));
    GoOnline();
    for (const uint16_t number : {0x0205, 0x0206}) {
        TPrmCombo* row = RowOfNumber(number);
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE(row->Item->Name.toStdString());
        Window->PageControl1->setCurrentWidget(row->NameLabel->parentWidget());
        QApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(DoubleClickWhereShown(row->NameLabel));
        ASSERT_TRUE(Window->ValueDisplayActive(false, false));

        // Every tick shows the row's new text, until the value has moved a few times.
        QStringList shown;
        for (int tick = 0; tick < 200 && shown.size() < 4; ++tick) {
            Window->Timer1Timer();
            QApplication::processEvents();
            ASSERT_EQ(Shown().toStdString(), row->ValueBox->currentText().toStdString())
                << "tick " << tick;
            if (shown.isEmpty() || shown.back() != Shown())
                shown << Shown();
            QThread::msleep(50);
        }
        EXPECT_GE(shown.size(), 4) << shown.join('|').toStdString();
        EXPECT_EQ(Control<QLabel>("ValueDisplayUnit")->text().toStdString(),
                  row->UnitLabel->text().toStdString());
        if (number == 0x0205)
            Screenshot(*Window, QStringLiteral("value-display-position"));
        Control<QToolButton>("ValueDisplayCloseButton")->click();
        QApplication::processEvents();
    }
}

TEST_F(ValueDisplayLinkTest, TheJoystickMarkerFollowsTheLiveDeflection) {
    ASSERT_NO_FATAL_FAILURE(StartJoystickLink());
    GoOnline();
    QWidget* page = PageOf(QStringLiteral("Deflection"));
    ASSERT_NE(page, nullptr);
    Window->PageControl1->setCurrentWidget(page);
    QStringList seen;
    ASSERT_TRUE(TickUntil(
        [&] {
            const auto* readOut = page->findChild<QLabel*>(QStringLiteral("JoystickReadOut"));
            if (readOut && (seen.isEmpty() || seen.back() != readOut->text()))
                seen << readOut->text();
            return seen.size() >= 4;
        },
        20))
        << seen.join('|').toStdString();
    // The current byte 0x80 of a 4..20 mA output is 12 mA.
    EXPECT_TRUE(seen.back().endsWith(QLatin1String("  Y: 12(mA)"))) << seen.back().toStdString();
    EXPECT_TRUE(seen.back().startsWith(QLatin1String("X: "))) << seen.back().toStdString();
    EXPECT_EQ(page->findChildren<QLabel*>(QStringLiteral("JoystickDot")).size(), 1);
    Screenshot(*Window, QStringLiteral("joystick-online"));
}

} // namespace
