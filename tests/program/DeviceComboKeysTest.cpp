// The device box of the real main window driven from the keyboard and the mouse, as a user does
// it: the keys go to the focused box. Typing, Backspace, Escape, the arrow keys and the wheel only
// change the text; the type file is loaded on Enter or on a pick from the drop-down list, from the
// event loop. Leaving the box by any other way (a click or the focus into another field, Tab, a
// page change, a menu) loads nothing and shows the loaded device again. Long device names are cut
// in the box and its labels and never widen the window.
#include "tests/common/StartupTestSupport.h"

#include "app/model/DeviceListBuilder.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/model/TypeFileReader.h"
#include "app/program/ElidedText.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kDevices = QStringLiteral(QNTL_FIXTURE_DIR "/devices");
const QString kSingleTurn = QStringLiteral("QSE 58 Singleturn");
const QString kHash = QStringLiteral("QHE 36 Hash");
const QString kCamSwitch = QStringLiteral("QCS 24 Cam Switch");

class DeviceComboKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.LanguageCode = QStringLiteral("ENG");
        QDir(Dir.Path()).mkpath(QStringLiteral("Server"));
        Config.ProgramDir = Dir.Path();
        Config.DevicePath = Dir.File("Server/");
        Config.LocalDevicePath = Dir.File("Server/");
        Config.FileCopyAtStartup = false;
        for (const char* file : {"SingleTurn.ZQ", "HashDevice.ZQ", "CamSwitch.ZQ"})
            QFile::copy(kDevices + "/" + file, Config.DevicePath + file);
        Window->FormCreate();
        Window->RefreshDeviceList(true);
        Combo = Window->ComboBox1;
        ASSERT_NE(Combo, nullptr);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        Combo->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        ASSERT_EQ(QApplication::focusWidget(), Combo) << "the keys reach the box itself";
    }

    // The box shows a loaded device whose general page the user has filled in.
    void LoadedWithTexts(const QString& device) {
        Combo->lineEdit()->selectAll();
        QTest::keyClicks(Combo, device);
        QTest::keyClick(Combo, Qt::Key_Return);
        Settle();
        ASSERT_TRUE(Window->TypeFileLoaded);
        ASSERT_EQ(Loaded(), device);
        Window->EditProjectText->setText(QStringLiteral("Line 4"));
        Window->EditOwnerText->setText(QStringLiteral("M. Keller"));
        Window->Memo1->setPlainText(QStringLiteral("unsaved notes"));
        Dialogs.History.clear();
    }

    // The window is the active one and the box has the focus.
    void FocusBox() {
        QApplication::setActiveWindow(Window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        Combo->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), Combo);
    }

    // What the keys and clicks left for the event loop has run: the box loads from there.
    static void Settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The loads finished since the trace had `before` lines.
    static int LoadsSince(qsizetype before) {
        int loads = 0;
        for (qsizetype i = before; i < TraceList().size(); ++i)
            loads += TraceList().at(i).endsWith(QLatin1String("Load TypeFile Ready"));
        return loads;
    }

    // The device whose type file the model holds.
    QString Loaded() const {
        if (!Window->TypeFileLoaded || PrmList->IsEmpty())
            return {};
        return ReadDeviceNameOfFile(TypeFileSettings.TypeFileName);
    }

    void ExpectUntouched(const QString& device, const char* step) {
        EXPECT_EQ(Loaded(), device) << step;
        EXPECT_FALSE(PrmList->IsEmpty()) << step;
        EXPECT_EQ(Window->EditProjectText->text(), "Line 4") << step;
        EXPECT_EQ(Window->EditOwnerText->text(), "M. Keller") << step;
        EXPECT_EQ(Window->Memo1->toPlainText(), "unsaved notes") << step;
    }

    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
    QComboBox* Combo = nullptr;
};

TEST_F(DeviceComboKeysTest, KeysOnlyChangeTheTextUntilEnter) {
    LoadedWithTexts(kSingleTurn);

    // One character completes to another device's name: nothing is loaded.
    Combo->lineEdit()->selectAll();
    QTest::keyClicks(Combo, QStringLiteral("QH"));
    EXPECT_EQ(Combo->currentText(), kHash) << "completed from the list";
    EXPECT_EQ(Window->ComboBox1Tag, 2);
    ExpectUntouched(kSingleTurn, "typing");

    // Backspace down to an empty box: neither the box's nor the window's device is emptied.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(Combo, Qt::Key_Backspace);
    EXPECT_EQ(Combo->currentText(), "");
    ExpectUntouched(kSingleTurn, "backspace");

    QTest::keyClick(Combo, Qt::Key_Escape);
    ExpectUntouched(kSingleTurn, "escape");

    // The arrow keys and the wheel step through the list or do nothing; nothing is loaded.
    QTest::keyClick(Combo, Qt::Key_Down);
    QTest::keyClick(Combo, Qt::Key_Up);
    QTest::keyClick(Combo, Qt::Key_PageDown);
    QWheelEvent wheel(QPointF(5, 5), Combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Combo, &wheel);
    ExpectUntouched(kSingleTurn, "arrows and wheel");
    EXPECT_TRUE(Dialogs.History.isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();

    // Enter loads what the box shows, in the list's form of the name.
    Combo->lineEdit()->selectAll();
    QTest::keyClicks(Combo, QStringLiteral("qcs 24 cam SWITCH"));
    ExpectUntouched(kSingleTurn, "typing a whole name");
    QTest::keyClick(Combo, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Combo->currentText(), kCamSwitch);
    EXPECT_EQ(Loaded(), kCamSwitch);
    EXPECT_EQ(Window->ComboBox1Tag, 0);
    EXPECT_TRUE(Window->EditProjectText->text().isEmpty()) << "a load clears the texts";

    // A name that is not in the list empties box and model only on Enter.
    LoadedWithTexts(kSingleTurn);
    Combo->lineEdit()->selectAll();
    QTest::keyClicks(Combo, QStringLiteral("no such device"));
    ExpectUntouched(kSingleTurn, "an unknown name typed");
    QTest::keyClick(Combo, Qt::Key_Enter);
    Settle();
    EXPECT_EQ(Combo->currentText(), "");
    EXPECT_TRUE(PrmList->IsEmpty());
    EXPECT_FALSE(Window->TypeFileLoaded);
}

// Escape takes back what was typed, stepped to or deleted: the box shows the loaded device's name
// at once (still with the focus), nothing loads; with no device loaded it is emptied.
TEST_F(DeviceComboKeysTest, EscapeShowsTheLoadedDeviceAgainAtOnce) {
    struct Edit {
        const char* Way;
        std::function<void(QComboBox*)> Act;
    };
    const Edit edits[] = {
        {"another device's name begun",
         [](QComboBox* box) {
             box->lineEdit()->selectAll();
             QTest::keyClicks(box, QStringLiteral("QH"));
         }},
        {"an unknown name typed",
         [](QComboBox* box) {
             box->lineEdit()->selectAll();
             QTest::keyClicks(box, QStringLiteral("no such device"));
         }},
        {"the name deleted",
         [](QComboBox* box) {
             for (int i = 0; i < 20; ++i)
                 QTest::keyClick(box, Qt::Key_Backspace);
         }},
        {"stepped through the list",
         [](QComboBox* box) {
             QTest::keyClick(box, Qt::Key_Down);
             if (box->currentText() == kSingleTurn)
                 QTest::keyClick(box, Qt::Key_Up);
         }},
    };
    for (const Edit& edit : edits) {
        FocusBox();
        LoadedWithTexts(kSingleTurn);
        const qsizetype tracedBefore = TraceList().size();
        edit.Act(Combo);
        ASSERT_NE(Combo->currentText(), kSingleTurn) << edit.Way;
        QTest::keyClick(Combo, Qt::Key_Escape);
        EXPECT_EQ(Combo->currentText(), kSingleTurn) << edit.Way;
        EXPECT_EQ(Combo->currentIndex(), Combo->findText(kSingleTurn)) << edit.Way;
        EXPECT_EQ(Window->ComboBox1Tag, 0) << edit.Way;
        EXPECT_EQ(QApplication::focusWidget(), Combo) << edit.Way;
        Settle();
        EXPECT_EQ(LoadsSince(tracedBefore), 0) << edit.Way;
        ExpectUntouched(kSingleTurn, edit.Way);
        EXPECT_TRUE(Dialogs.History.isEmpty())
            << edit.Way << ": " << Dialogs.MessageTexts().join('|').toStdString();
    }

    // With no device loaded the box is emptied.
    Combo->lineEdit()->selectAll();
    QTest::keyClicks(Combo, QStringLiteral("no such device"));
    QTest::keyClick(Combo, Qt::Key_Return);
    Settle();
    ASSERT_TRUE(PrmList->IsEmpty());
    QTest::keyClicks(Combo, QStringLiteral("QH"));
    QTest::keyClick(Combo, Qt::Key_Escape);
    EXPECT_EQ(Combo->currentText(), "");
    Settle();
    EXPECT_TRUE(PrmList->IsEmpty());
}

// Enter (or a pick) on a listed device whose type file cannot be read: the file's message, and the
// loaded device stays as it was, with its pages, texts and "type file loaded"; the box shows it.
TEST_F(DeviceComboKeysTest, AListedDeviceWhoseTypeFileCannotBeReadLeavesTheLoadedOne) {
    LoadedWithTexts(kSingleTurn);
    const int pages = Window->PageControl1->count();
    const QString typeFile = TypeFileSettings.TypeFileName;
    ASSERT_TRUE(QFile::remove(Config.DevicePath + "CamSwitch.ZQ"));
    ASSERT_GE(Combo->findText(kCamSwitch), 0) << "still listed";
    const qsizetype tracedBefore = TraceList().size();

    Combo->lineEdit()->selectAll();
    QTest::keyClicks(Combo, kCamSwitch);
    QTest::keyClick(Combo, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Dialogs.MessageTexts(),
              QStringList{LanguageText(0) + u'\n' + Config.DevicePath + "CamSwitch.ZQ"});
    EXPECT_TRUE(Window->TypeFileLoaded);
    ExpectUntouched(kSingleTurn, "unreadable type file");
    EXPECT_EQ(TypeFileSettings.TypeFileName, typeFile);
    EXPECT_EQ(Window->PageControl1->count(), pages);
    EXPECT_EQ(Window->LoadedDeviceName(), kSingleTurn);
    EXPECT_EQ(Combo->currentText(), kSingleTurn);
    EXPECT_EQ(Window->ComboBox1Tag, 0);
    EXPECT_EQ(LoadsSince(tracedBefore), 0);

    // The loaded device is loaded again as before.
    Dialogs.History.clear();
    Combo->lineEdit()->selectAll();
    QTest::keyClicks(Combo, kHash);
    QTest::keyClick(Combo, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Loaded(), kHash);
    EXPECT_TRUE(Window->EditProjectText->text().isEmpty()) << "a load clears the texts";
}

// Enter on a listed device whose type file is there but is no type file (a picture, an empty file,
// a parameter file, a file whose issue date says it is not valid): the load's message, and nothing
// was reset before it: the loaded device stays with its model, pages, texts, labels and "type
// file loaded"; the box shows it.
TEST_F(DeviceComboKeysTest, AListedFileThatIsNoTypeFileLeavesTheLoadedOne) {
    const QString broken = QStringLiteral("QXX Broken");
    const struct {
        const char* What;
        QByteArray Contents;
    } files[] = {
        {"a picture", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20)},
        {"an empty file", QByteArray()},
        {"a parameter file", "[Device]\r\nDeviceType=QSE 58 Singleturn\r\n[0200]\r\nValue=5\r\n"},
        {"an invalid issue date",
         "[Encoder]\r\nName=QXX Broken\r\n[FileInfo]\r\nDate=01.01.1900\r\n[Group1]\r\n"
         "Parameter=0\r\n"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.What);
        FocusBox();
        {
            QFile out(Config.DevicePath + "Broken.ZQ");
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(file.Contents);
        }
        // The device list names it, as a list cached by an earlier scan does.
        {
            IniFile cache(Dir.File("DevList.lst"));
            cache.EraseSection(QStringLiteral("Devices"));
            const QStringList entries[] = {{kSingleTurn, "SingleTurn.ZQ"}, {broken, "Broken.ZQ"}};
            for (int k = 1; k <= 2; ++k) {
                const QString counter = QString::number(2 * k - 1);
                cache.WriteString(QStringLiteral("Devices"), "Dev" + counter, entries[k - 1][0]);
                cache.WriteString(QStringLiteral("Devices"), "Bmp" + counter, QString());
                cache.WriteString(QStringLiteral("Devices"), "FN" + QString::number(2 * k),
                                  entries[k - 1][1]);
            }
            ASSERT_TRUE(cache.UpdateFile());
        }
        Config.RefreshDeviceListAtStartup = false;
        Window->RefreshDeviceList(false);
        ASSERT_GE(Combo->findText(broken), 0);
        LoadedWithTexts(kSingleTurn);
        const int pages = Window->PageControl1->count();
        const int parameters = PrmList->Count();
        const TPrmItem* first = PrmList->Head();
        const QString typeFile = TypeFileSettings.TypeFileName;
        const QString fileDate = Window->DevFileDate->text();
        ASSERT_TRUE(Window->DevFileDate->isVisible());
        const qsizetype tracedBefore = TraceList().size();

        Combo->lineEdit()->selectAll();
        QTest::keyClicks(Combo, broken);
        QTest::keyClick(Combo, Qt::Key_Return);
        Settle();
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(128)});
        EXPECT_TRUE(Window->TypeFileLoaded);
        ExpectUntouched(kSingleTurn, file.What);
        EXPECT_EQ(PrmList->Count(), parameters);
        EXPECT_EQ(PrmList->Head(), first);
        EXPECT_EQ(Window->PageControl1->count(), pages);
        EXPECT_EQ(TypeFileSettings.TypeFileName, typeFile);
        EXPECT_TRUE(Window->DevFileDate->isVisible());
        EXPECT_EQ(Window->DevFileDate->text(), fileDate);
        EXPECT_EQ(Window->LoadedDeviceName(), kSingleTurn);
        EXPECT_EQ(Combo->currentText(), kSingleTurn);
        EXPECT_EQ(Window->ComboBox1Tag, 0);
        EXPECT_EQ(LoadsSince(tracedBefore), 0);
    }
}

TEST_F(DeviceComboKeysTest, APickFromTheOpenListLoadsOnceAlsoAfterTyping) {
    LoadedWithTexts(kSingleTurn);
    const qsizetype tracedBefore = TraceList().size();

    // Typing first, then the list opened with the keyboard and walked through: nothing yet.
    QTest::keyClicks(Combo, QStringLiteral("xy"));
    QTest::keyClick(Combo, Qt::Key_F4);
    ASSERT_TRUE(Combo->view()->isVisible()) << "the list is open";
    QAbstractItemView* list = Combo->view();
    const int target = Combo->findText(kCamSwitch);
    ASSERT_GE(target, 0);
    list->setCurrentIndex(Combo->model()->index(0, 0));
    for (int row = 0; row < target; ++row)
        QTest::keyClick(list, Qt::Key_Down);
    ExpectUntouched(kSingleTurn, "walking the open list");

    // The pick loads the device, once.
    QTest::keyClick(list, Qt::Key_Return);
    Settle();
    EXPECT_FALSE(Combo->view()->isVisible());
    EXPECT_EQ(Combo->currentText(), kCamSwitch);
    EXPECT_EQ(Loaded(), kCamSwitch);
    EXPECT_EQ(LoadsSince(tracedBefore), 1);

    // The list opened and closed with Escape chooses nothing.
    LoadedWithTexts(kSingleTurn);
    QTest::keyClick(Combo, Qt::Key_F4);
    ASSERT_TRUE(Combo->view()->isVisible());
    QTest::keyClick(Combo->view(), Qt::Key_Down);
    QTest::keyClick(Combo->view(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(Combo->view()->isVisible());
    ExpectUntouched(kSingleTurn, "list closed with Escape");
}

// The list opened with the mouse after another device's name was typed: opening it takes the
// focus from the box, which chooses nothing; the pick that follows loads once. And the list opened
// from the keyboard takes a pick with the mouse.
TEST_F(DeviceComboKeysTest, TheListOpenedWithTheMouseLoadsOnlyWhatIsPicked) {
    LoadedWithTexts(kSingleTurn);
    qsizetype tracedBefore = TraceList().size();
    Combo->lineEdit()->selectAll();
    QTest::keyClicks(Combo, QStringLiteral("QC"));
    ASSERT_EQ(Combo->currentText(), kCamSwitch) << "completed from the list";
    // The arrow at the box's right end opens the list.
    QTest::mouseClick(Combo, Qt::LeftButton, {}, QPoint(Combo->width() - 6, Combo->height() / 2));
    ASSERT_TRUE(Combo->view()->isVisible()) << "the list is open";
    Settle();
    ExpectUntouched(kSingleTurn, "the list opened with the mouse");
    QAbstractItemView* list = Combo->view();
    list->setCurrentIndex(Combo->model()->index(Combo->findText(kHash), 0));
    QTest::keyClick(list, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Loaded(), kHash);
    EXPECT_EQ(Combo->currentText(), kHash);
    EXPECT_EQ(LoadsSince(tracedBefore), 1);

    LoadedWithTexts(kSingleTurn);
    tracedBefore = TraceList().size();
    QTest::keyClick(Combo, Qt::Key_F4);
    ASSERT_TRUE(Combo->view()->isVisible());
    const QRect item = list->visualRect(Combo->model()->index(Combo->findText(kCamSwitch), 0));
    // The list takes no click in the double-click time after it opened; then it is the user's.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    Settle();
    EXPECT_FALSE(Combo->view()->isVisible());
    EXPECT_EQ(Loaded(), kCamSwitch);
    EXPECT_EQ(LoadsSince(tracedBefore), 1);
}

// Another device's name typed (no Enter), then the box left: no type file is loaded, the page's
// texts stay, and the box shows the loaded device again, in the list's entry of it.
TEST_F(DeviceComboKeysTest, LeavingTheBoxWithoutEnterLoadsNothingAndShowsTheLoadedDevice) {
    struct Leave {
        const char* Way;
        std::function<void(TMain&)> Act;
        bool FocusLeaves; // the box has not the focus afterwards
    };
    const Leave ways[] = {
        {"a click into Project",
         [](TMain& w) { QTest::mouseClick(w.EditProjectText, Qt::LeftButton); }, true},
        {"the focus given to Owner", [](TMain& w) { w.EditOwnerText->setFocus(); }, true},
        {"Tab", [](TMain& w) { QTest::keyClick(w.ComboBox1, Qt::Key_Tab); }, true},
        {"Escape, then a click into Owner",
         [](TMain& w) {
             QTest::keyClick(w.ComboBox1, Qt::Key_Escape);
             QTest::mouseClick(w.EditOwnerText, Qt::LeftButton);
         },
         true},
        // Going online disables the box.
        {"the box disabled and enabled again",
         [](TMain& w) {
             w.ComboBox1->setEnabled(false);
             w.ComboBox1->setEnabled(true);
         },
         true},
        // The menu takes the focus while it is open.
        {"the File menu opened from the menu bar and closed with Escape",
         [](TMain& w) {
             QMenuBar* bar = w.menuBar();
             QTest::mouseClick(bar, Qt::LeftButton, {},
                               bar->actionGeometry(w.Datei1->menuAction()).center());
             ASSERT_TRUE(w.Datei1->isVisible()) << "the menu is open";
             QTest::keyClick(w.Datei1, Qt::Key_Escape);
             ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.Datei1->isVisible(); }));
         },
         false},
    };
    for (const Leave& way : ways) {
        FocusBox();
        LoadedWithTexts(kSingleTurn);
        const qsizetype tracedBefore = TraceList().size();
        Combo->lineEdit()->selectAll();
        QTest::keyClicks(Combo, QStringLiteral("QH"));
        ASSERT_EQ(Combo->currentText(), kHash) << way.Way << ": completed from the list";
        way.Act(*Window);
        Settle();
        EXPECT_EQ(LoadsSince(tracedBefore), 0) << way.Way;
        ExpectUntouched(kSingleTurn, way.Way);
        EXPECT_EQ(Combo->currentText(), kSingleTurn) << way.Way;
        EXPECT_EQ(Combo->currentIndex(), Combo->findText(kSingleTurn)) << way.Way;
        if (way.FocusLeaves) {
            EXPECT_NE(QApplication::focusWidget(), Combo) << way.Way;
        }
        EXPECT_TRUE(Dialogs.History.isEmpty())
            << way.Way << ": " << Dialogs.MessageTexts().join('|').toStdString();
    }

    // With no device loaded the box is emptied again.
    FocusBox();
    Combo->lineEdit()->selectAll();
    QTest::keyClicks(Combo, QStringLiteral("no such device"));
    QTest::keyClick(Combo, Qt::Key_Return);
    Settle();
    ASSERT_TRUE(PrmList->IsEmpty());
    QTest::keyClicks(Combo, QStringLiteral("QH"));
    ASSERT_EQ(Combo->currentText(), kHash);
    QTest::mouseClick(Window->EditProjectText, Qt::LeftButton);
    Settle();
    EXPECT_TRUE(PrmList->IsEmpty());
    EXPECT_EQ(Combo->currentText(), "");
}

// A click on another page's tab, or Ctrl+Tab, while the box has the focus with a typed name: the
// page changes, the page taking the focus from the box loads nothing (and deletes no page under
// the page change), and the box shows the loaded device.
TEST_F(DeviceComboKeysTest, APageChangeWithTheFocusInTheBoxLoadsNothing) {
    struct Change {
        const char* Way;
        std::function<void(TMain&)> Act;
    };
    const Change changes[] = {
        {"a click on the tab",
         [](TMain& w) {
             QTabBar* bar = w.PageControl1->tabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
         }},
        {"Ctrl+Tab",
         [](TMain& w) { QTest::keyClick(w.ComboBox1, Qt::Key_Tab, Qt::ControlModifier); }},
    };
    for (const Change& change : changes) {
        FocusBox();
        LoadedWithTexts(kSingleTurn);
        ASSERT_GE(Window->PageControl1->count(), 2) << "the type file has pages";
        Window->PageControl1->setCurrentIndex(0);
        const qsizetype tracedBefore = TraceList().size();
        Combo->setFocus();
        Combo->lineEdit()->selectAll();
        QTest::keyClicks(Combo, QStringLiteral("QH"));
        change.Act(*Window);
        Settle();
        EXPECT_EQ(Window->PageControl1->currentIndex(), 1) << change.Way;
        EXPECT_NE(QApplication::focusWidget(), Combo) << change.Way;
        EXPECT_EQ(LoadsSince(tracedBefore), 0) << change.Way;
        ExpectUntouched(kSingleTurn, change.Way);
        EXPECT_EQ(Combo->currentText(), kSingleTurn) << change.Way;

        // Back on the first page the box takes Enter as before.
        Window->PageControl1->setCurrentIndex(0);
        Combo->setFocus();
        Combo->lineEdit()->selectAll();
        QTest::keyClicks(Combo, QStringLiteral("QH"));
        QTest::keyClick(Combo, Qt::Key_Return);
        Settle();
        EXPECT_EQ(Loaded(), kHash) << change.Way;
    }
}

// A window started on the device list `names` (DevList.lst, every name on the fixture's type
// file), shown with the last name chosen and the device label showing it.
void OpenWithDeviceList(std::unique_ptr<TMain>& window, ProgramDirScope& dir,
                        const QStringList& names) {
    {
        IniFile cache(dir.File("DevList.lst"));
        cache.EraseSection(QStringLiteral("Devices"));
        for (int k = 1; k <= names.size(); ++k) {
            const QString counter = QString::number(2 * k - 1);
            cache.WriteString(QStringLiteral("Devices"), "Dev" + counter, names[k - 1]);
            cache.WriteString(QStringLiteral("Devices"), "Bmp" + counter, QString());
            cache.WriteString(QStringLiteral("Devices"), "FN" + QString::number(2 * k),
                              QStringLiteral("SingleTurn.ZQ"));
        }
        ASSERT_TRUE(cache.UpdateFile());
    }
    window.reset();
    window = std::make_unique<TMain>();
    window->FormCreate();
    Config.RefreshDeviceListAtStartup = false; // the list is read from DevList.lst
    window->RefreshDeviceList(false);
    ASSERT_EQ(window->ComboBox1->count(), names.size());
    {
        const QSignalBlocker quiet(window->ComboBox1);
        window->ComboBox1->setCurrentIndex(names.size() - 1);
    }
    auto* deviceLabel = window->findChild<QLabel*>(QStringLiteral("DeviceLabel"));
    ASSERT_NE(deviceLabel, nullptr);
    deviceLabel->setText(names.back());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
}

// A device list with a name of 10,000 characters, read when the window starts: the window keeps
// the width and minimum size it has with the usual names, the box and the labels show the name
// cut, and their hint shows it whole.
TEST_F(DeviceComboKeysTest, ALongDeviceNameNeverWidensTheWindow) {
    OpenWithDeviceList(Window, Dir, {kHash, kSingleTurn});
    const int width = Window->width();
    const QSize minimum = Window->minimumSizeHint();
    ASSERT_LT(minimum.width(), width);

    const QString longName = QStringLiteral("Encoder ") + QString(9992, u'W');
    OpenWithDeviceList(Window, Dir, {kSingleTurn, longName});
    Combo = Window->ComboBox1;
    auto* deviceLabel = Window->findChild<QLabel*>(QStringLiteral("DeviceLabel"));

    EXPECT_EQ(Window->width(), width);
    EXPECT_EQ(Window->minimumSizeHint(), minimum);
    EXPECT_LT(Combo->width(), width);
    EXPECT_LT(deviceLabel->width(), width);

    // What is drawn is the name's start followed by "...", the controls keep the whole text.
    EXPECT_EQ(Combo->currentText(), longName);
    EXPECT_EQ(deviceLabel->text(), longName);
    const QString shownLabel = ShownText(*deviceLabel);
    EXPECT_TRUE(shownLabel.startsWith(QStringLiteral("Encoder W")));
    EXPECT_TRUE(shownLabel.endsWith(QChar(0x2026)));
    EXPECT_LE(deviceLabel->fontMetrics().horizontalAdvance(shownLabel), deviceLabel->width());
    auto* edit = dynamic_cast<TElidingLineEdit*>(Combo->lineEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->TextCut());
    EXPECT_TRUE(edit->ShownText().startsWith(QStringLiteral("Encoder W")));
    EXPECT_TRUE(edit->ShownText().endsWith(QChar(0x2026)));

    // Their hints show the whole name; the box's edit field, which covers the box, asks the box.
    for (QWidget* widget :
         {static_cast<QWidget*>(deviceLabel), static_cast<QWidget*>(Combo->lineEdit())}) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(widget, &help);
        EXPECT_EQ(QToolTip::text(), longName) << widget->objectName().toStdString();
    }

    // A short name fits: drawn whole, no hint of its own.
    deviceLabel->setText(kSingleTurn);
    EXPECT_EQ(ShownText(*deviceLabel), kSingleTurn);
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), deviceLabel->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(deviceLabel, &help);
    EXPECT_NE(QToolTip::text(), kSingleTurn);
}

} // namespace
