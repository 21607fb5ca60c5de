// The type-file viewer and editor over the main window offscreen: line splitting, the round trip
// of a file with a TAB and no final line end, the edit rules, a save that fails, the file choice
// and its messages.
#include "app/dialogs/TypeFileViewer.h"
#include "app/dialogs/Global.h"
#include "app/model/LanguageTable.h"
#include "app/model/TypeFileReader.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "app/program/StatusPanels.h"
#include "platform/Dialogs.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/StartupTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(TypeFileLines, SplitAtEveryLineEndWithTabsAsBlanks) {
    struct Case {
        QByteArray Bytes;
        QStringList Lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        {"Min=1\t; lower\r\n", {"Min=1 ; lower"}},
        {"\t\t\r\n", {"  "}},
        {"", {}},
        {"\r\n", {""}},
        // Windows-1252 text is kept as such.
        {"Unit=\xb0"
         "C\r\n",
         {QString::fromUtf8("Unit=°C")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypeFileLines(c.Bytes), c.Lines) << c.Bytes.toStdString();
        EXPECT_EQ(TypeFileLines(TypeFileBytes(c.Lines)), c.Lines) << c.Bytes.toStdString();
    }
    EXPECT_EQ(TypeFileBytes({"a", QString::fromUtf8("°"), ""}), QByteArray("a\r\n\xb0\r\n\r\n"));
}

// A small type file of our own: a TAB before a comment and no line end after the last line.
const QByteArray kTypeFile = "[Encoder]\r\n"
                             "Name=ViewDevice\r\n"
                             "[FileInfo]\r\n"
                             "Date=01.02.2024\r\n"
                             "[1.0]\r\n"
                             "PrmNo=0x1000\t; speed\r\n"
                             "Max=3000";

class TypeFileViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel"), QStringLiteral("hex")});
        StartPrmFlags = kSwitchHex;
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Main = Window.get();
        QDir(Dir.Path()).mkpath("Devices");
        Config.ProgramDir = Dir.Path();
        Config.DevicePath = Dir.File("Devices/");
        Config.LocalDevicePath = Dir.File("Devices/");
        Window->CreatePageControl();
        Dir.Write("Devices/View.ZQ", kTypeFile);
        TypeFileSettings = TTypeFileSettings();
        TypeFileSettings.TypeFileName = Dir.File("Devices/View.ZQ");
        Window->TypeFileLoaded = true;
        // The popup items act only offline with a library bound and a dated type file.
        Window->DevFileDate->show();
        Window->OnlineMachine();
        Window->OnlineButton->setEnabled(true);
        Dialogs.History.clear();
    }
    void TearDown() override {
        Window.reset();
        TypeFileSettings = TTypeFileSettings();
        StartPrmFlags = 0;
    }

    // Opens the viewer with `open` and runs `steps` while it is shown; the steps end it. A viewer
    // the steps leave open is a failure, and is ended so that the test goes on.
    void WhileViewing(const std::function<void()>& open, const std::function<void()>& steps) {
        bool ran = false;
        QTimer::singleShot(0, Window.get(), [&] {
            ran = true;
            steps();
            if (Window->TypeFileViewer->Running()) {
                ADD_FAILURE() << "the viewer is still open";
                Window->TypeFileViewer->Finish();
            }
        });
        open();
        EXPECT_TRUE(ran) << "the viewer was not shown";
    }
    QListWidget* List() const { return Window->findChild<QListWidget*>("ListZQFile"); }
    QToolButton* Ready() const { return Window->findChild<QToolButton*>("LogFileReadyButton"); }
    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < List()->count(); ++i)
            items << List()->item(i)->text();
        return items;
    }
    void DoubleClick(int row) const {
        List()->setCurrentRow(row);
        emit List()->itemDoubleClicked(List()->item(row));
    }

    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
};

TEST_F(TypeFileViewerTest, ShowLinesWithBlanksForTabsAndLeavesTheFileAlone) {
    WhileViewing([&] { Window->ShowZQFile1->trigger(); },
                 [&] {
                     ASSERT_NE(List(), nullptr);
                     EXPECT_TRUE(Window->PageControl1->isHidden());
                     EXPECT_EQ(Items(), TypeFileLines(kTypeFile));
                     EXPECT_EQ(Items().value(5), "PrmNo=0x1000 ; speed");
                     EXPECT_EQ(Items().last(), "Max=3000");
                     EXPECT_FALSE(Window->OnlineButton->isEnabled());
                     EXPECT_EQ(Ready()->property("Tag").toInt(), 1);
                     EXPECT_EQ(Window->StatusDrawing->OnlineText, "Offline!");
                     // View mode: a double-click edits nothing.
                     DoubleClick(1);
                     EXPECT_TRUE(Dialogs.History.isEmpty());
                     EXPECT_TRUE(Window->SaveZQFileButton->isHidden());
                     if (const QByteArray folder = qgetenv("QNTL_SCREENSHOT_DIR");
                         !folder.isEmpty()) {
                         Window->resize(640, 360);
                         Window->grab().save(QString::fromLocal8Bit(folder) + "/Viewer.png");
                     }
                     Ready()->click();
                 });
    EXPECT_FALSE(Window->PageControl1->isHidden());
    EXPECT_TRUE(List()->isHidden());
    EXPECT_TRUE(Ready()->isHidden());
    EXPECT_TRUE(Window->OnlineButton->isEnabled());
    EXPECT_EQ(Window->StatusPanels[0]->text(), "ZQ-File Ready");
    EXPECT_EQ(Window->StatusDrawing->OnlineText, "Offline!") << "the viewer runs offline";
    EXPECT_EQ(Dir.Read("Devices/View.ZQ"), kTypeFile);
}

TEST_F(TypeFileViewerTest, AnEditedLineIsSavedWithLineEndsAndBlanksForTabs) {
    WhileViewing([&] { Window->EditZQFile1->trigger(); },
                 [&] {
                     ASSERT_NE(List(), nullptr);
                     // An empty answer changes nothing; a cancelled one keeps the line as it was.
                     Dialogs.AnswerText(QString());
                     DoubleClick(6);
                     EXPECT_TRUE(Window->SaveZQFileButton->isHidden());
                     Dialogs.AnswerText(std::nullopt);
                     DoubleClick(6);
                     EXPECT_FALSE(Window->SaveZQFileButton->isHidden());
                     Dialogs.AnswerText(QStringLiteral("Max=2500"));
                     DoubleClick(6);
                     EXPECT_EQ(Dialogs.History.last().Caption, "Edit ZQ-File");
                     EXPECT_EQ(Dialogs.History.last().Text, "Max=3000");
                     EXPECT_EQ(Dialogs.History.last().Extra, "Max=3000");
                     Window->SaveZQFileButton->click();
                     EXPECT_FALSE(Window->TypeFileViewer->Running());
                 });
    EXPECT_EQ(Dir.Read("Devices/View.ZQ"), "[Encoder]\r\n"
                                           "Name=ViewDevice\r\n"
                                           "[FileInfo]\r\n"
                                           "Date=01.02.2024\r\n"
                                           "[1.0]\r\n"
                                           "PrmNo=0x1000 ; speed\r\n"
                                           "Max=2500\r\n");
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty());
    // The device list was rebuilt from the type files.
    EXPECT_GE(Window->ComboBox1->findText("ViewDevice"), 0);
}

TEST_F(TypeFileViewerTest, AFailedSaveKeepsTheEditorOpenWithTheEditsAndTheFileWhole) {
    WhileViewing([&] { Window->EditZQFile1->trigger(); },
                 [&] {
                     Dialogs.AnswerText(QStringLiteral("Max=2500"));
                     DoubleClick(6);
                     {
                         const FileSizeLimit limit(8);
                         Window->SaveZQFileButton->click();
                     }
                     EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(19)});
                     EXPECT_TRUE(Window->TypeFileViewer->Running());
                     EXPECT_EQ(Items().value(6), "Max=2500");
                     EXPECT_FALSE(Window->SaveZQFileButton->isHidden());
                     EXPECT_EQ(Dir.Read("Devices/View.ZQ"), kTypeFile);
                     // Once the file can be written again, the same edits are saved.
                     Window->SaveZQFileButton->click();
                 });
    EXPECT_TRUE(Dir.Read("Devices/View.ZQ").endsWith("Max=2500\r\n"));
}

TEST_F(TypeFileViewerTest, AFileThatCannotBeReplacedShowsMessage19) {
    // A file under a path that is no directory can be neither read nor written: the viewer takes
    // the lines of a real file, then saving it under the impossible name fails.
    WhileViewing([&] { Window->EditZQFile1->trigger(); },
                 [&] {
                     Window->TypeFileViewer->FileName = Dir.File("Devices/View.ZQ/inner.ZQ");
                     Dialogs.AnswerText(QStringLiteral("Max=1"));
                     DoubleClick(6);
                     Window->SaveZQFileButton->click();
                     EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(19)});
                     EXPECT_TRUE(Window->TypeFileViewer->Running());
                     Ready()->click();
                 });
    EXPECT_EQ(Dir.Read("Devices/View.ZQ"), kTypeFile);
}

TEST_F(TypeFileViewerTest, AReadOnlyTypeFileIsShownButNotReplaced) {
    const QString path = Dir.File("Devices/View.ZQ");
    ASSERT_TRUE(
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    WhileViewing([&] { Window->EditZQFile1->trigger(); },
                 [&] {
                     EXPECT_EQ(Items(), TypeFileLines(kTypeFile));
                     Dialogs.AnswerText(QStringLiteral("Max=2500"));
                     DoubleClick(6);
                     Window->SaveZQFileButton->click();
                     EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(19)});
                     EXPECT_TRUE(Window->TypeFileViewer->Running());
                     EXPECT_EQ(Items().value(6), "Max=2500");
                     Ready()->click();
                 });
    EXPECT_EQ(Dir.Read("Devices/View.ZQ"), kTypeFile);
    EXPECT_FALSE(QFile::permissions(path) & QFile::WriteOwner) << "still read-only";
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(TypeFileViewerTest, TheSettingsDialogStepsAsideWhileViewingAndRunsOnAfterwards) {
    TGlobal dialog;
    Global = &dialog;
    dialog.ShowTypeFileViewer = [this] { Window->ShowTypeFileViewer(); };
    bool viewed = false;
    bool back = false;
    QTimer::singleShot(0, &dialog, [&] {
        QTimer::singleShot(0, Window.get(), [&] {
            viewed = Window->TypeFileViewer->Running();
            EXPECT_FALSE(dialog.isVisible());
            // Nothing modal blocks the window while the viewer is on it.
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_EQ(Ready()->property("Tag").toInt(), 0);
            Ready()->click();
        });
        ASSERT_TRUE(dialog.BitBtn3->isEnabled());
        dialog.BitBtn3->click();
        back = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(viewed);
    EXPECT_TRUE(back) << "the dialog's modal run went on after the viewer";
    Global = nullptr;
}

TEST_F(TypeFileViewerTest, FromTheSettingsMenuTheMainWindowIsHiddenAgainWhenTheDialogReturns) {
    TGlobal dialog;
    Global = &dialog;
    dialog.ShowTypeFileViewer = [this] { Window->ShowTypeFileViewer(); };
    Window->show();
    bool hiddenWithDialog = false;
    bool shownWhileViewing = false;
    bool hiddenAfterViewing = false;
    QTimer::singleShot(0, &dialog, [&] {
        hiddenWithDialog = Window->isHidden();
        QTimer::singleShot(0, Window.get(), [&] {
            shownWhileViewing = Window->isVisible() && !dialog.isVisible();
            Ready()->click();
        });
        dialog.BitBtn3->click();
        // Back in the dialog: the main window is off the screen again, as before the viewer.
        hiddenAfterViewing = Window->isHidden() && dialog.isVisible();
        dialog.reject();
    });
    // The menu item hides the window for the dialog's run and shows it when the dialog closes.
    ASSERT_NE(Window->Global1, nullptr);
    Window->Global1->trigger();
    EXPECT_TRUE(hiddenWithDialog);
    EXPECT_TRUE(shownWhileViewing);
    EXPECT_TRUE(hiddenAfterViewing) << "the main window stayed visible behind the dialog";
    EXPECT_TRUE(Window->isVisible());
    Global = nullptr;
}

TEST_F(TypeFileViewerTest, HashDeviceGuardHoldsOnEveryWayIntoEditing) {
    Window->HashDevice = true;
    Window->HashProgrammingAllowed = false;
    bool shown = false;
    QTimer::singleShot(0, Window.get(), [&] {
        shown = Window->TypeFileViewer->Running();
        Window->TypeFileViewer->Finish();
    });
    Window->EditZQFile1->trigger();
    EXPECT_FALSE(shown) << "the edit item does nothing for a locked hash device";
    QCoreApplication::processEvents();

    // Edit mode left on from before, the settings dialog's way in: still no editing.
    Window->TypeFileEditMode = true;
    WhileViewing([&] { Window->ShowTypeFileViewer(); },
                 [&] {
                     EXPECT_EQ(Ready()->property("Tag").toInt(), 0);
                     Dialogs.AnswerText(QStringLiteral("Max=1"));
                     DoubleClick(6);
                     EXPECT_TRUE(Window->SaveZQFileButton->isHidden());
                     EXPECT_FALSE(Window->TypeFileViewer->SaveTypeFileEdit());
                     Ready()->click();
                 });
    EXPECT_TRUE(Dialogs.History.isEmpty());
    EXPECT_EQ(Dir.Read("Devices/View.ZQ"), kTypeFile);
}

TEST_F(TypeFileViewerTest, PopupItemsActOnlyOfflineWithABoundLibraryAndADatedFile) {
    EXPECT_EQ(Window->ShowZQFile1->text(), "Show ZQ-File");
    EXPECT_EQ(Window->EditZQFile1->text(), "Edit ZQ-File");
    const std::function<void()> blockers[] = {
        [&] { Window->DevFileDate->hide(); },
        [&] { Window->OnlineButton->setEnabled(false); },
        [&] { Window->OnlineButton->setChecked(true); },
    };
    for (const auto& block : blockers) {
        Window->DevFileDate->show();
        Window->OnlineButton->setEnabled(true);
        Window->OnlineButton->setChecked(false);
        block();
        bool shown = false;
        QTimer::singleShot(0, Window.get(), [&] {
            shown = Window->TypeFileViewer->Running();
            Window->TypeFileViewer->Finish();
        });
        Window->ShowZQFile1->trigger();
        Window->EditZQFile1->trigger();
        EXPECT_FALSE(shown);
        QCoreApplication::processEvents();
    }
    // Without the service switch the dialog's way shows nothing either.
    StartPrmFlags = 0;
    Window->ShowTypeFileViewer();
    EXPECT_EQ(List(), nullptr);
}

TEST_F(TypeFileViewerTest, WithoutALoadedFileTheChosenFileMustBeATypeFile) {
    Window->TypeFileLoaded = false;
    Window->ShowTypeFileViewer();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(108)});
    EXPECT_EQ(Dialogs.History[0].Call, "OpenFileName");
    EXPECT_EQ(Dialogs.History[0].Text, Config.LocalDevicePath);
    EXPECT_EQ(Dialogs.History[0].Extra, "*.ZQ");

    Dialogs.History.clear();
    Dir.Write("Devices/notes.txt", "x");
    Dialogs.AnswerFile(Dir.File("Devices/notes.txt"));
    Window->ShowTypeFileViewer();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(128)});

    Dialogs.History.clear();
    Dialogs.AnswerFile(Dir.File("Devices/Missing.zq"));
    Window->ShowTypeFileViewer();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(19)});
    EXPECT_EQ(List(), nullptr);

    Dialogs.History.clear();
    Dialogs.AnswerFile(Dir.File("Devices/View.ZQ"));
    WhileViewing([&] { Window->ShowTypeFileViewer(); },
                 [&] {
                     EXPECT_EQ(Items().first(), "[Encoder]");
                     Ready()->click();
                 });
}

} // namespace
