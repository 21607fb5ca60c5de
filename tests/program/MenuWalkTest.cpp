// A walk over every menu item, toolbar button and double-click of the main window, with the forms
// created as the program creates them: offline before a device is known, online against the
// device simulator, and offline again with the device's type file loaded. Every control that is
// shown and enabled must be in the table below and must have the effect the table names; one
// that is missing from the table, or whose effect does not appear, fails the walk.
#include "app/dialogs/DesktopLauncher.h"
#include "app/dialogs/ProgInfo.h"
#include "app/files/GraphMode.h"
#include "app/files/LogFile.h"
#include "app/files/LogView.h"
#include "app/model/CamList.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/TypeFileReader.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/ControlTexts.h"
#include "app/program/LoadDLL.h"
#include "app/program/Main.h"
#include "app/program/NamedControl.h"
#include "app/program/StartUp.h"
#include "app/tools/BarCodeForm.h"
#include "platform/Dialogs.h"
#include "tests/common/SimulatedDevice.h"
#include "tests/common/StartupTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <span>

namespace {

class RecordingLauncher : public DesktopLauncher {
public:
    RecordingLauncher() { SetAppLauncher(this); }
    ~RecordingLauncher() override { SetAppLauncher(nullptr); }
    bool OpenUrl(const QUrl& url) override {
        Calls << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        return true;
    }
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString&) override {
        Calls << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        return true;
    }
    QStringList Calls;
};

enum class Phase { Offline, Online, OfflineWithTypeFile };

const char* PhaseName(Phase phase) {
    switch (phase) {
    case Phase::Offline:
        return "offline";
    case Phase::Online:
        return "online";
    case Phase::OfflineWithTypeFile:
        return "offline with the type file";
    }
    return "";
}

// What one action made appear.
struct Seen {
    QStringList Modals;   // modal windows that opened (object names)
    QStringList Messages; // message boxes
    QStringList Asked;    // input boxes and file dialogs
    QStringList Launched; // documents, addresses and programs handed to the desktop
};

// The effect a control must have: a state read before and after the action, and a test of both
// and of what appeared.
struct Effect {
    QString What;
    std::function<QVariant()> Probe;
    std::function<bool(const Seen&, const QVariant& before, const QVariant& after)> Holds;
};

Effect OpensModal(const QString& name) {
    return {QStringLiteral("opens the modal window ") + name, nullptr,
            [name](const Seen& seen, const QVariant&, const QVariant&) {
                return seen.Modals.contains(name);
            }};
}

Effect ShowsMessage(const QString& text) {
    return {QStringLiteral("shows the message \"") + text + QLatin1Char('"'), nullptr,
            [text](const Seen& seen, const QVariant&, const QVariant&) {
                return std::any_of(seen.Messages.begin(), seen.Messages.end(),
                                   [&text](const QString& m) { return m.startsWith(text); });
            }};
}

Effect AsksFor(const QString& call) {
    return {QStringLiteral("asks with ") + call, nullptr,
            [call](const Seen& seen, const QVariant&, const QVariant&) {
                return seen.Asked.contains(call);
            }};
}

Effect Launches(const QString& part) {
    return {QStringLiteral("hands \"") + part + QStringLiteral("\" to the desktop"), nullptr,
            [part](const Seen& seen, const QVariant&, const QVariant&) {
                return std::any_of(seen.Launched.begin(), seen.Launched.end(),
                                   [&part](const QString& c) { return c.contains(part); });
            }};
}

Effect Changes(const QString& what, std::function<QVariant()> probe) {
    return {
        QStringLiteral("changes ") + what, std::move(probe),
        [](const Seen&, const QVariant& before, const QVariant& after) { return before != after; }};
}

Effect AnyOf(const Effect& a, const Effect& b) {
    return {
        a.What + QStringLiteral(" or ") + b.What,
        [a, b]() -> QVariant {
            return QVariantList{a.Probe ? a.Probe() : QVariant(), b.Probe ? b.Probe() : QVariant()};
        },
        [a, b](const Seen& seen, const QVariant& before, const QVariant& after) {
            const QVariantList x = before.toList();
            const QVariantList y = after.toList();
            return a.Holds(seen, x.value(0), y.value(0)) || b.Holds(seen, x.value(1), y.value(1));
        }};
}

// One control of the window as the walk finds it.
struct Control {
    QString Name;
    QPointer<QObject> Object;  // an earlier action may have freed it (a reloaded type file)
    std::function<void()> Act; // what the user does with it
};

// What the walk expects of a control: its effect, what to prepare first (answers to script), and
// whether the walk must reach it at all (a control the window should not even show need not).
struct Row {
    Row() = default;
    Row(Effect expected, std::function<void()> prepare = {}, bool mustBeReached = true)
        : Expected(std::move(expected)), Prepare(std::move(prepare)), MustBeReached(mustBeReached) {
    }
    Effect Expected;
    std::function<void()> Prepare;
    bool MustBeReached = true;
};

class MenuWalkTest : public ::testing::Test {
protected:
    MenuWalkTest() : SavedConfigHome(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
    }
    ~MenuWalkTest() override { qputenv("XDG_CONFIG_HOME", SavedConfigHome); }

    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        WriteTypeFile();
        Port = Simulator.StartOverTcp(Dir.File("Server/WalkEncoder.ZQ"));
        ASSERT_FALSE(Port.isEmpty()) << "the simulator named no link";
        WriteProgramDir();
        // The program as its entry starts it, with the service, graph and firmware switches.
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel"), QStringLiteral("graf"),
                             QStringLiteral("hex"), QStringLiteral("tab")});
        DllLoaded = false;
        // The library-loading form binds the library from the program's "DLLs" folder.
        CreateForms();
        StartModalCloser();
        PrinterSearch(Config.PrinterAutoSearch);
        if (PrinterAvailable)
            Main->CreateReportForms();
        Main->show();
        ASSERT_TRUE(DllLoaded) << "the library-loading form bound no library";
        Main->activateWindow();
        RunEventsUntil([] { return !Main->FirstActivation; }, 5);
        // Without a window system nothing may activate the window.
        if (Main->FirstActivation)
            Main->FormActivate();
        Dialogs.History.clear();
    }

    void TearDown() override {
        if (Main && Main->OnlineActive)
            Main->GoOffline();
        delete Closer;
        Closer = nullptr;
        FreeForms();
        DeviceLinkApi().Unload();
        DllLoaded = false;
        Simulator.Stop();
    }

    // The simulated encoder's type file with every device command, the manuals and a cam page.
    void WriteTypeFile() {
        QDir(Dir.Path()).mkpath(QStringLiteral("Server"));
        QDir(Dir.Path()).mkpath(QStringLiteral("Data"));
        QDir(Dir.Path()).mkpath(QStringLiteral("OpManuals"));
        QFile fixture(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        QByteArray text = fixture.readAll();
        text +=
            "\r\n[SetDefaultValues]\r\nEnabled=1\r\n"
            "[DeviceManuals]\r\nOpManualENG=Sim_Manual.pdf\r\nPinAssignmentENG=Sim_Pins.pdf\r\n";
        Dir.Write(QStringLiteral("Server/WalkEncoder.ZQ"), text);
        Dir.Write(QStringLiteral("OpManuals/Sim_Manual.pdf"), "%PDF-1.4\n");
        Dir.Write(QStringLiteral("OpManuals/Sim_Pins.pdf"), "%PDF-1.4\n");
    }

    void WriteProgramDir() {
        ASSERT_TRUE(QFile::link(QStringLiteral(QNTL_BINARY_DIR "/DLLs"), Dir.File("DLLs")));
        Dir.Write(QStringLiteral("version.txt"), "Version : V5.18\r\n");
        const QByteArray ini = "[Program]\r\nLanguage=ENG\r\nComPort=" + Port.toLatin1() +
                               "\r\n[Libraries]\r\nDLL=QNTLDLL\r\nOption=ZQ TCP/IP\r\n"
                               "[DeviceDir]\r\nDir=" +
                               Dir.File("Server/").toLocal8Bit() +
                               "\r\n[DataDir]\r\nDir=" + Dir.File("Data/").toLocal8Bit() +
                               "\r\nLoadLastFile=0\r\n[SearchRegistry]\r\nAllowed=1\r\n"
                               "[Acknoledge]\r\nProgramQuit=1\r\nCheckProgramUpdate=1\r\n"
                               "VersionFile=" +
                               Dir.File("version.txt").toLocal8Bit() +
                               "\r\nZQICReading=1\r\n[AutoSearch]\r\nPrinter=1\r\n";
        Dir.Write(QStringLiteral("Quantrel.ini"), ini);
    }

    // Closes every modal window as soon as it opens, and ends a view that took the window's
    // pages, recording both for the action under way.
    void StartModalCloser() {
        Closer = new QTimer;
        QObject::connect(Closer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                const QString name = modal->objectName().isEmpty()
                                         ? QString::fromLatin1(modal->metaObject()->className())
                                         : modal->objectName();
                if (Recording)
                    Recording->Modals << name;
                modal->close();
                return;
            }
            if (!Main)
                return;
            auto* ready = Main->findChild<QAbstractButton*>(QStringLiteral("LogFileReadyButton"));
            if (ready && ready->isVisible() && ready->isEnabled()) {
                if (Recording)
                    Recording->Modals << QStringLiteral("view");
                ready->click();
            }
        });
        Closer->start(10);
    }

    // Every control of the window that the user can reach now.
    QList<Control> ReachableControls() {
        QList<Control> controls;
        const std::function<void(QMenu*)> menu = [&](QMenu* m) {
            // Opened as the user opens it, so that whatever it updates on showing is updated.
            m->popup(QPoint(0, 0));
            QApplication::processEvents();
            const QList<QAction*> actions = m->actions();
            m->hide();
            for (QAction* action : actions) {
                if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
                    continue;
                if (action->menu()) {
                    menu(action->menu());
                    continue;
                }
                controls.append({action->objectName(), action, [action] { action->trigger(); }});
            }
        };
        for (QAction* top : Main->menuBar()->actions())
            if (top->menu() && top->isVisible() && top->isEnabled())
                menu(top->menu());
        // The date label's popup, where the service mode attached it.
        if (Main->DevFileDate->isVisible() &&
            Main->DevFileDate->contextMenuPolicy() == Qt::CustomContextMenu) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                    Main->DevFileDate->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(Main->DevFileDate, &event);
            QApplication::processEvents();
            EXPECT_TRUE(Main->PopupMenu1->isVisible()) << "the date label's popup";
            for (QAction* action : Main->PopupMenu1->actions())
                if (action->isVisible() && action->isEnabled())
                    controls.append(
                        {action->objectName(), action, [action] { action->trigger(); }});
            Main->PopupMenu1->hide();
        }
        for (QAbstractButton* button : Main->ToolBar1->findChildren<QAbstractButton*>()) {
            if (button->objectName() == QLatin1String("qt_toolbar_ext_button"))
                continue;
            if (button->isVisibleTo(Main) && button->isEnabled())
                controls.append({button->objectName(), button, [button] { button->click(); }});
        }
        // The rows' help buttons, once the info button shows them: a click tells the help.
        for (QWidget* help : Main->HelpInfoButtons()) {
            if (help->isHidden() || !help->isEnabled())
                continue;
            controls.append(
                {QStringLiteral("row help button"), help, [help] {
                     ShowPageOf(help);
                     const QPointF at(4, 4);
                     QMouseEvent press(QEvent::MouseButtonPress, at, help->mapToGlobal(at),
                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                     QMouseEvent release(QEvent::MouseButtonRelease, at, help->mapToGlobal(at),
                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                     QApplication::sendEvent(help, &press);
                     QApplication::sendEvent(help, &release);
                 }});
            break;
        }
        // The names of cyclic rows: a double-click shows the value large.
        if (PrmComboList) {
            for (TPrmCombo* row : *PrmComboList) {
                QLabel* name = row->NameLabel;
                if (!name || name->isHidden() ||
                    name->toolTip() != LanguageText(kMsgBigDisplayHint))
                    continue;
                controls.append({QStringLiteral("cyclic row name"), name, [name] {
                                     ShowPageOf(name);
                                     QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(2, 2),
                                                       name->mapToGlobal(QPointF(2, 2)),
                                                       Qt::LeftButton, Qt::LeftButton,
                                                       Qt::NoModifier);
                                     QApplication::sendEvent(name, &press);
                                 }});
                break;
            }
        }
        return controls;
    }

    // The user shows a row's page before using it.
    static void ShowPageOf(QWidget* control) {
        for (int i = 0; i < Main->PageControl1->count(); ++i)
            if (Main->PageControl1->widget(i)->isAncestorOf(control))
                Main->PageControl1->setCurrentIndex(i);
    }

    static bool StillReachable(const Control& control) {
        if (!control.Object)
            return false;
        if (auto* action = qobject_cast<QAction*>(control.Object))
            return action->isVisible() && action->isEnabled();
        auto* widget = static_cast<QWidget*>(control.Object.data());
        return !widget->isHidden() && widget->isEnabled();
    }

    static constexpr int kMsgBigDisplayHint = 114;

    std::map<QString, Row> Table() {
        const auto online = [] { return QVariant(Main->OnlineActive); };
        const auto noAnswer = [this] { Dialogs.AnswerMessage(No); };
        std::map<QString, Row> rows;
        // File menu and its toolbar buttons.
        // Without a type file there is nothing to save or print: message 18.
        const Effect noList = ShowsMessage(LanguageText(18));
        rows["Oeffnen1"] = {AsksFor("OpenFileName")};
        rows["OpenFileButton"] = {AsksFor("OpenFileName")};
        rows["Speichern1"] = {AnyOf(AsksFor("SaveFileName"), noList)};
        rows["SaveFileButton"] = rows["Speichern1"];
        rows["Drucken1"] = {AnyOf(OpensModal("QPrintPreviewDialog"), noList)};
        rows["PrintButton"] = rows["Drucken1"];
        // The request, or, when the online timer served it at once, the read's status line.
        rows["Empfangen1"] = {Changes("the read-all request or the status line",
                                      [] {
                                          return Main->ReadAllRequest
                                                     ? QStringLiteral("requested")
                                                     : Main->StatusPanels[0]->text();
                                      }),
                              [] { Main->StatusPanels[0]->clear(); }};
        rows["ReadAllButton"] = rows["Empfangen1"];
        rows["Senden1"] = {
            AnyOf(Changes("the write-all request", [] { return Main->WriteAllRequest; }),
                  ShowsMessage(LanguageText(171)))};
        rows["WriteAllButton"] = rows["Senden1"];
        rows["Beenden1"] = {ShowsMessage(LanguageText(170)), noAnswer};
        rows["CloseButton"] = rows["Beenden1"];
        // Device menu.
        rows["Online1"] = {Changes("the link", online)};
        rows["OnlineButton"] = rows["Online1"];
        rows["DeviceReset1"] = {Changes("the link", online)};
        rows["FehlerSpeicher1"] = {OpensModal("DiagMemoForm")};
        rows["Werkseinstellung1"] = {ShowsMessage(LanguageText(204)), noAnswer};
        // Offline before anything was recorded: message 18.
        rows["GrafikButton1"] = {AnyOf(Changes("the chart",
                                               [] {
                                                   auto* chart = Main->findChild<QWidget*>(
                                                       QStringLiteral("Chart1"));
                                                   return chart && !chart->isHidden();
                                               }),
                                       ShowsMessage(LanguageText(18)))};
        // Extra menu.
        rows["Graphic1"] = {AnyOf(OpensModal("GraficOption"), ShowsMessage(LanguageText(109)))};
        rows["Umrechnungaktiv1"] = {
            Changes("its check mark", [] { return Main->Umrechnungaktiv1->isChecked(); })};
        rows["Aktualisieren1"] = {
            Changes("the device list", [] { return Main->ComboBox1->count(); }), [this] {
                QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                            Dir.File(QStringLiteral("Server/Walk%1.ZQ").arg(++Copies)));
            }};
        rows["Deviceimportieren1"] = {AsksFor("OpenFileName")};
        rows["LogFile1"] = {
            AnyOf(ShowsMessage(LanguageText(205)), ShowsMessage(LanguageText(206)))};
        rows["LogFile2"] = {AnyOf(ShowsMessage(LanguageText(180)), Changes("the log view", [] {
                                      return Main->PageControl1->isHidden();
                                  }))};
        rows["Global1"] = {OpensModal("Global")};
        rows["Optionen1"] = {AnyOf(OpensModal("OptionsFrm"), ShowsMessage(LanguageText(18)))};
        // Help menu and its toolbar buttons.
        rows["OnlineHilfe1"] = {Launches(QStringLiteral("http"))};
        rows["Hilfedatei1"] = {
            AnyOf(Launches(QStringLiteral("OpManuals/")), ShowsMessage(LanguageText(4)))};
        rows["HelpButton"] = rows["Hilfedatei1"];
        rows["Betriebsanleitung1"] = {Launches(QStringLiteral("OpManuals/Sim_Manual.pdf"))};
        rows["Steckerbelegung1"] = {Launches(QStringLiteral("OpManuals/Sim_Pins.pdf"))};
        rows["ProgrammVersion1"] = {ShowsMessage(LanguageText(191))};
        rows["About1"] = {OpensModal("ProgInfo")};
        rows["InfoButton"] = {Changes("the rows' help buttons", [] {
            int shown = 0;
            for (QWidget* button : Main->HelpInfoButtons())
                shown += button->isHidden() ? 0 : 1;
            return shown;
        })};
        // The service popup of the date label.
        rows["ShowZQFile1"] = {OpensModal("view")};
        rows["EditZQFile1"] = {OpensModal("view")};
        // Tools.
        rows["ZQICButton"] = {OpensModal("BarCodeForm")};
        rows["FirmwareButton"] = {OpensModal("FirmUpdForm")};
        rows["RemoteFrmButton"] = {OpensModal("RemoteForm"), nullptr, false};
        rows["row help button"] = {Changes(
            "the hint shown", [] { return QToolTip::isVisible() ? QToolTip::text() : QString(); })};
        rows["cyclic row name"] = {AnyOf(
            ShowsMessage(LanguageText(18)),
            Changes("the value display", [] { return Main->ValueDisplayActive(false, false); }))};
        return rows;
    }

    // Runs one control and tells what appeared.
    Seen Run(const Control& control) {
        Seen seen;
        Dialogs.History.clear();
        Launcher.Calls.clear();
        Recording = &seen;
        control.Act();
        // Whatever the action left to the event loop (a modal window opened by a timer) happens
        // now.
        QApplication::processEvents();
        QApplication::processEvents();
        Recording = nullptr;
        for (const ScriptedDialogs::Shown& shown : Dialogs.History) {
            if (shown.Call == QLatin1String("Message"))
                seen.Messages << shown.Text;
            else
                seen.Asked << shown.Call;
        }
        seen.Launched = Launcher.Calls;
        return seen;
    }

    void GoOnline() {
        Main->OnlineButtonClick();
        ASSERT_TRUE(Main->OnlineActive) << Dialogs.MessageTexts().join('|').toStdString();
        TOnlineMachine& machine = Main->OnlineMachine();
        ASSERT_TRUE(RunEventsUntil(
            [&] { return machine.LinkStatus == LinkState::Cyclic && !Main->ReadAllRequest; }, 30))
            << "state " << machine.LinkStatus << " "
            << Dialogs.MessageTexts().join('|').toStdString();
    }

    // Puts the window back into the phase after an action took it elsewhere.
    void Restore(Phase phase) {
        QToolTip::hideText();
        if (auto* chart = Main->findChild<QWidget*>(QStringLiteral("Chart1"));
            chart && !chart->isHidden())
            Main->findChild<QAbstractButton*>(QStringLiteral("GrafikButton1"))->click();
        if (Main->ValueDisplayActive(false, false))
            Main->CloseValueDisplay();
        if (Main->LogFile2 && Main->LogFile2->isChecked())
            Main->LogFile2Click();
        if (Main->isHidden())
            Main->show();
        // A parameter file's load clears the graphs; the user marks the position again, as
        // the options dialog does, which only offline is offered.
        if (phase != Phase::Offline && !Main->OnlineActive)
            MarkGraphic();
        if (phase == Phase::Online) {
            if (!Main->OnlineActive)
                GoOnline();
            RunEventsUntil([] { return !Main->ReadAllRequest && !Main->WriteAllRequest; }, 30);
        } else if (Main->OnlineActive) {
            Main->OnlineButtonClick();
        }
        if (phase == Phase::OfflineWithTypeFile)
            MarkGraphic();
        Dialogs.History.clear();
    }

    // The position is recorded in a graph, as the options dialog marks it.
    static void MarkGraphic() {
        if (!Main->Graphics.HasGraphics())
            Main->GraphMode->AddGraphic(QStringLiteral("Position"), 0x1000);
    }

    void Walk(Phase phase) {
        const std::map<QString, Row> rows = Table();
        std::set<QString> done;
        // A control that changes the window (a new type file, going online) may show others:
        // the walk looks again after every action until nothing new is reachable.
        for (bool found = true; found;) {
            found = false;
            for (const Control& control : ReachableControls()) {
                // An earlier action of this pass may have disabled or hidden it since.
                if (done.count(control.Name) || !StillReachable(control))
                    continue;
                done.insert(control.Name);
                found = true;
                // A button the user cannot see or read is no better than a missing one.
                if (auto* button = qobject_cast<QAbstractButton*>(control.Object.data())) {
                    EXPECT_FALSE(button->text().isEmpty() && button->icon().isNull())
                        << PhaseName(phase) << ": \"" << control.Name.toStdString()
                        << "\" shows neither a caption nor a picture";
                }
                const auto row = rows.find(control.Name);
                if (row == rows.end()) {
                    ADD_FAILURE() << PhaseName(phase) << ": \"" << control.Name.toStdString()
                                  << "\" is shown and enabled but the walk does not know what it "
                                     "does";
                    continue;
                }
                Reached.insert(control.Name);
                const Row& expected = row->second;
                if (expected.Prepare)
                    expected.Prepare();
                const Effect& effect = expected.Expected;
                const QVariant before = effect.Probe ? effect.Probe() : QVariant();
                const Seen seen = Run(control);
                const QVariant after = effect.Probe ? effect.Probe() : QVariant();
                EXPECT_TRUE(effect.Holds(seen, before, after))
                    << PhaseName(phase) << ": \"" << control.Name.toStdString() << "\" should "
                    << effect.What.toStdString() << "; it showed ["
                    << (seen.Modals + seen.Messages + seen.Asked + seen.Launched)
                           .join(QStringLiteral(" | "))
                           .toStdString()
                    << "]";
                Restore(phase);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        }
    }

    QTemporaryDir ConfigHome;
    QByteArray SavedConfigHome;
    ProgramDirScope Dir;
    TSimulatorProcess Simulator;
    ScriptedDialogs Dialogs;
    RecordingLauncher Launcher;
    QString Port;
    QTimer* Closer = nullptr;
    Seen* Recording = nullptr;
    std::set<QString> Reached;
    int Copies = 0;
};

TEST_F(MenuWalkTest, EveryShownControlActsOfflineOnlineAndWithTheTypeFile) {
    Walk(Phase::Offline);
    ASSERT_FALSE(HasFatalFailure());
    Restore(Phase::Online);
    ASSERT_FALSE(HasFatalFailure());
    Walk(Phase::Online);
    ASSERT_FALSE(HasFatalFailure());
    Restore(Phase::OfflineWithTypeFile);
    ASSERT_TRUE(Main->TypeFileLoaded);
    Walk(Phase::OfflineWithTypeFile);

    // The walk cannot pass by reaching nothing: every control of the table was used.
    for (const auto& [name, row] : Table()) {
        EXPECT_TRUE(!row.MustBeReached || Reached.count(name))
            << name.toStdString() << " was never reached";
    }
}

// The about box's own clicks: the library name opens the library form, the fifth logo click shows
// the graph menu, the ninth while online the statistics.
TEST_F(MenuWalkTest, AboutBoxLibraryNameAndLogoClicksAct) {
    ASSERT_NE(ProgInfo, nullptr);
    Seen seen;
    Recording = &seen;
    ProgInfo->show();
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(2, 2),
                            ProgInfo->DLL_Label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ProgInfo->DLL_Label, &doubleClick);
    QApplication::processEvents();
    Recording = nullptr;
    EXPECT_TRUE(seen.Modals.contains(QStringLiteral("NewDLLForm")))
        << seen.Modals.join(' ').toStdString();

    GoOnline();
    ASSERT_FALSE(HasFatalFailure());
    ProgInfo->hide();
    ProgInfo->show();
    const auto click = [] {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2),
                            ProgInfo->Image1->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(ProgInfo->Image1, &release);
    };
    for (int i = 0; i < 9; ++i)
        click();
    EXPECT_EQ(ProgInfo->Label1->text(), "Telegram - Statistics");
    ProgInfo->hide();
}

// Going offline takes the read and write buttons with it; turning to another page afterwards must
// not give them back.
// The log view disables graph mode's shown graphic buttons while it is open and gives each its
// state back.
TEST_F(MenuWalkTest, LogViewDisablesTheShownGraphicButtonsAndGivesThemBack) {
    Restore(Phase::Online);
    ASSERT_FALSE(HasFatalFailure());
    Restore(Phase::OfflineWithTypeFile);
    ASSERT_TRUE(Main->TypeFileLoaded);
    const auto& buttons = Main->GraphMode->GrafikButtons;
    ASSERT_FALSE(buttons[0]->isHidden()) << "the marked position has its graphic button";
    ASSERT_TRUE(buttons[0]->isEnabled());
    QFile log(Config.ProgramDir + QLatin1String(kLogFileName));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(" LogFile Quantrel.log\r\n Device : 01 PC-Cmd : FF0140028000 OK\r\n");
    log.close();

    Main->LogFile2Click();
    ASSERT_TRUE(Main->LogFile2->isChecked()) << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_FALSE(buttons[0]->isEnabled());
    Main->LogFile2Click();
    ASSERT_FALSE(Main->LogFile2->isChecked());
    EXPECT_TRUE(buttons[0]->isEnabled());
}

TEST_F(MenuWalkTest, AfterGoingOfflineNoPageTurnEnablesReadAndWrite) {
    GoOnline();
    ASSERT_FALSE(HasFatalFailure());
    Main->PageControl1->setCurrentIndex(1);
    Main->OnlineButtonClick();
    ASSERT_FALSE(Main->OnlineActive);
    for (int page = 0; page < Main->PageControl1->count(); ++page) {
        Main->PageControl1->setCurrentIndex(page);
        EXPECT_FALSE(Main->ReadAllButton->isEnabled()) << "page " << page;
        EXPECT_FALSE(Main->WriteAllButton->isEnabled()) << "page " << page;
    }
}

} // namespace

// Every name the program's own name lists look up (the controls graph mode and the log view
// disable and restore, the hints and captions of the language texts, the general page's captions,
// the cam rows' controls) names exactly one control of the main window in the whole program,
// built as start-up builds it with the service, graph and firmware switches, of the type the code
// expects. Dialogs the window owns may reuse a name (the barcode form has a "PrintButton" too): the
// window's lookups find its own control.
TEST_F(MenuWalkTest, EveryListedControlNameResolvesToExactlyOneControl) {
    const auto controlsNamed = [](const QWidget& root, const char* name,
                                  Qt::FindChildOptions options) {
        int count = 0;
        for (const QObject* object : root.findChildren<QObject*>(QLatin1String(name), options))
            // A menu is a window of its own: it counts as the menu bar's item.
            if (qobject_cast<const QMenu*>(object) || qobject_cast<const QAction*>(object))
                ++count;
            else if (const auto* widget = qobject_cast<const QWidget*>(object))
                count += widget->window() == root.window() ? 1 : 0;
        return count;
    };
    ASSERT_NE(BarCodeForm, nullptr);
    EXPECT_EQ(BarCodeForm->parent(), Main);
    EXPECT_NE(BarCodeForm->findChild<QWidget*>(QStringLiteral("PrintButton")), nullptr);

    std::vector<const char*> windowNames(kSavedControlNames.begin(), kSavedControlNames.end());
    windowNames.insert(windowNames.end(), std::begin(kDisabledWhileViewing),
                       std::end(kDisabledWhileViewing));
    for (const std::vector<const char*>& table :
         {ControlNames(kControlHints), ControlNames(kControlCaptions)})
        windowNames.insert(windowNames.end(), table.begin(), table.end());
    const std::vector<NamedControl> found = FindControls(*Main, windowNames);
    for (size_t i = 0; i < windowNames.size(); ++i) {
        EXPECT_EQ(controlsNamed(*Main, windowNames[i], Qt::FindChildrenRecursively), 1)
            << windowNames[i];
        EXPECT_TRUE(found[i].Action || (found[i].Widget && found[i].Widget->window() == Main))
            << windowNames[i];
    }
    // A hint is a widget's.
    for (const ControlText& hint : kControlHints)
        EXPECT_NE(FindControl(*Main, hint.Name).Widget, nullptr) << hint.Name;

    // The general page's captions are labels, the device's group a group box, each once on the
    // page.
    QWidget* general = Main->TabSheet1;
    ASSERT_NE(general, nullptr);
    for (const ControlText& caption : kGeneralPageCaptions) {
        const QList<QWidget*> named = general->findChildren<QWidget*>(QLatin1String(caption.Name));
        ASSERT_EQ(named.size(), 1) << caption.Name;
        EXPECT_TRUE(qobject_cast<QLabel*>(named[0]) || qobject_cast<QGroupBox*>(named[0]))
            << caption.Name;
    }
    for (const auto& column : {std::span<const char* const>(kCaptionsOutsideGroup),
                               std::span<const char* const>(kCaptionsInsideGroup)})
        for (const char* name : column)
            EXPECT_EQ(general->findChildren<QLabel*>(QLatin1String(name)).size(), 1) << name;

    Restore(Phase::Online);
    ASSERT_FALSE(HasFatalFailure());
    Restore(Phase::OfflineWithTypeFile);
    ASSERT_TRUE(Main->TypeFileLoaded);
    QWidget* page = CamPage();
    ASSERT_NE(page, nullptr) << "the type file has a cam page";
    for (const char* name : kCamEditingRowControls)
        EXPECT_EQ(controlsNamed(*page, name, Qt::FindDirectChildrenOnly), 1) << name;
    for (const char* name : kCamChoiceRowBoxes) {
        EXPECT_EQ(controlsNamed(*page, name, Qt::FindDirectChildrenOnly), 1) << name;
        EXPECT_NE(page->findChild<QComboBox*>(QLatin1String(name), Qt::FindDirectChildrenOnly),
                  nullptr)
            << name;
    }
}
