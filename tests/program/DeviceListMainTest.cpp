// The main window's device combo box over a folder of fixture type files: listing, picking,
// typing, the choice among files of one name, and the import.
#include "tests/common/StartupTestSupport.h"

#include "app/model/DeviceList.h"
#include "app/model/DeviceListBuilder.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/TypeFileReader.h"
#include "app/program/IDSelect.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kDevices = QStringLiteral(QNTL_FIXTURE_DIR "/devices");

class DeviceListMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        QDir(Dir.Path()).mkpath("Server");
        QDir(Dir.Path()).mkpath("Devices");
        Config.DevicePath = Dir.File("Server/");
        Config.LocalDevicePath = Dir.File("Devices/");
        Config.FileCopyAtStartup = false;
        for (const char* name : {"SingleTurn.ZQ", "SingleTurnV2.zq", "HashDevice.ZQ"})
            QFile::copy(kDevices + "/" + name, Config.DevicePath + name);
        Window->CreateDeviceComboBox(Window->centralWidget());
        Combo = Window->ComboBox1;
        Window->RefreshDeviceList(true);
        Dialogs.History.clear();
    }

    // The keys reach the box, the focus widget, which hands them to its edit field.
    void Type(const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Combo, &press);
        }
    }
    // The box loads from the event loop.
    void PressEnter() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(Combo, &press);
        QCoreApplication::sendPostedEvents();
    }
    // A pick from the drop-down list.
    void Pick(const QString& name) {
        const int index = Combo->findText(name);
        ASSERT_GE(index, 0);
        Combo->setCurrentIndex(index);
    }
    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < Combo->count(); ++i)
            items.append(Combo->itemText(i));
        return items;
    }

    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
    QComboBox* Combo = nullptr;
};

TEST_F(DeviceListMainTest, ListShowsEveryTypeFileAndIsCached) {
    EXPECT_EQ(Items(), DeviceNames(*DeviceList));
    QStringList sorted = Items();
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"QHE 36 Hash", "QSE 58 Singleturn", "QSE 58 Singleturn"}));
    TDeviceList cached;
    ReadDevListCache(Dir.File("DevList.lst"), cached);
    EXPECT_EQ(DeviceNames(cached), Items());

    // Nothing to list any more: box and list are emptied together.
    for (const QString& file : QDir(Config.DevicePath).entryList(QDir::Files))
        QFile::remove(Config.DevicePath + file);
    // The menu's refresh rebuilds the list at once.
    Window->Aktualisieren1->trigger();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"No device-type-files found !"});
    EXPECT_TRUE(DeviceList->IsEmpty());
    EXPECT_EQ(Combo->count(), 0);
}

TEST_F(DeviceListMainTest, PickLoadsTheDeviceFromTheFolderItWasListedFrom) {
    Pick(QStringLiteral("QHE 36 Hash"));
    EXPECT_TRUE(Window->TypeFileLoaded);
    EXPECT_EQ(Window->ComboBox1Tag, 0);
    EXPECT_EQ(PrmList->Count(), 5);
    // Copying is off and the local folder is empty: the listed directory's file is read.
    EXPECT_EQ(TypeFileSettings.TypeFileName, Config.DevicePath + "HashDevice.ZQ");
    EXPECT_TRUE(TraceList().last().endsWith("Load TypeFile Ready"));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"BMP-File not found !"});
}

TEST_F(DeviceListMainTest, EntryWhoseTypeFileIsGoneNamesTheMissingFile) {
    // The list still holds the entry (as a cached DevList.lst would) while its file is gone.
    ASSERT_TRUE(QFile::remove(Config.DevicePath + "HashDevice.ZQ"));
    Pick(QStringLiteral("QHE 36 Hash"));
    EXPECT_FALSE(Window->TypeFileLoaded);
    EXPECT_EQ(Dialogs.MessageTexts(),
              QStringList{"File not found !\n" + Config.DevicePath + "HashDevice.ZQ"});
}

TEST_F(DeviceListMainTest, TypingWaitsForEnterWhichTakesTheListsForm) {
    Type(QStringLiteral("qhe"));
    EXPECT_EQ(Window->ComboBox1Tag, 2);
    // The selection moved while the user types (not picked from the open list) does nothing.
    Pick(QStringLiteral("QHE 36 Hash"));
    EXPECT_TRUE(PrmList->IsEmpty());
    EXPECT_FALSE(Window->TypeFileLoaded);

    Combo->lineEdit()->clear();
    Type(QStringLiteral("qhe 36 HASH"));
    PressEnter();
    EXPECT_EQ(Combo->currentText(), "QHE 36 Hash");
    EXPECT_TRUE(Window->TypeFileLoaded);
    EXPECT_EQ(PrmList->Count(), 5);

    // An unknown name with Enter empties the box and the model.
    Combo->lineEdit()->clear();
    Type(QStringLiteral("no such device"));
    PressEnter();
    EXPECT_EQ(Combo->currentText(), "");
    EXPECT_TRUE(PrmList->IsEmpty());
    EXPECT_TRUE(ErrorTextList->IsEmpty());
    EXPECT_FALSE(Window->TypeFileLoaded);
}

TEST_F(DeviceListMainTest, SharedDeviceNameOffersTheChoice) {
    IDSelect = new TIDSelect(Window.get());
    QStringList offered;
    QTimer::singleShot(0, IDSelect, [&offered] {
        for (int i = 0; i < IDSelect->ListBox1->count(); ++i)
            offered.append(IDSelect->ListBox1->item(i)->text());
        IDSelect->ListBox1->setCurrentRow(offered.indexOf("SingleTurnV2.zq"));
        IDSelect->Button1Click();
    });
    Pick(QStringLiteral("QSE 58 Singleturn"));
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"SingleTurn.ZQ", "SingleTurnV2.zq"}));
    EXPECT_EQ(TypeFileSettings.TypeFileBaseName, "SingleTurnV2.zq");
    EXPECT_TRUE(Window->TypeFileLoaded);

    // One file of a name: no dialog, the index starts again from 0.
    Pick(QStringLiteral("QHE 36 Hash"));
    EXPECT_EQ(Window->ChosenTypeIndex, 0);
    EXPECT_EQ(TypeFileSettings.TypeFileBaseName, "HashDevice.ZQ");
    delete IDSelect;
    IDSelect = nullptr;
}

// With a device loaded, the file of a shared name is chosen and checked before anything is reset;
// the load then reads the chosen file without asking again.
TEST_F(DeviceListMainTest, WithADeviceLoadedTheChoiceIsAskedOnceAndItsFileLoaded) {
    Pick(QStringLiteral("QHE 36 Hash"));
    ASSERT_TRUE(Window->TypeFileLoaded);
    IDSelect = new TIDSelect(Window.get());
    int asked = 0;
    // Answers the choice whenever it is shown, so that a second question is counted, not waited on.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&asked] {
        if (!IDSelect->isVisible())
            return;
        ++asked;
        const auto found = IDSelect->ListBox1->findItems("SingleTurnV2.zq", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        IDSelect->ListBox1->setCurrentItem(found.first());
        IDSelect->Button1Click();
    });
    answer.start(1);
    Dialogs.History.clear();
    Pick(QStringLiteral("QSE 58 Singleturn"));
    answer.stop();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Window->ChosenTypeIndex, IDSelect->ListBox1->currentRow());
    EXPECT_TRUE(Window->TypeFileLoaded);
    EXPECT_EQ(TypeFileSettings.TypeFileBaseName, "SingleTurnV2.zq");
    EXPECT_EQ(Window->LoadedDeviceName(), "QSE 58 Singleturn");
    EXPECT_EQ(Combo->currentText(), "QSE 58 Singleturn");
    delete IDSelect;
    IDSelect = nullptr;
}

TEST_F(DeviceListMainTest, ImportCopiesSelectsAndLoads) {
    Window->Deviceimportieren1Click(); // cancelled
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"File not loaded !"});

    Dialogs.History.clear();
    Dir.Write("elsewhere.txt", "[Encoder]\r\nName=QHE 36 Hash\r\n");
    Dialogs.AnswerFile(Dir.File("elsewhere.txt"));
    Window->Deviceimportieren1Click();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"Device-file not valid !"});

    Dialogs.History.clear();
    QDir(Dir.Path()).mkpath("Outside");
    QFile::copy(kDevices + "/faults/NoCyclic.ZQ", Dir.File("Outside/Imported.zq"));
    Dialogs.AnswerFile(Dir.File("Outside/Imported.zq"));
    Window->Deviceimportieren1Click();
    EXPECT_TRUE(QFileInfo::exists(Config.DevicePath + "Imported.zq"));
    EXPECT_TRUE(Items().contains("QSE No Cyclic"));
    EXPECT_EQ(Combo->currentText(), "QSE No Cyclic");
    EXPECT_TRUE(Window->TypeFileLoaded);
    EXPECT_EQ(TypeFileSettings.TypeFileBaseName, "Imported.zq");

    // A second import of the same file asks before overwriting; No keeps the folder as it is.
    Dialogs.History.clear();
    Dialogs.AnswerFile(Dir.File("Outside/Imported.zq"));
    Dialogs.AnswerMessage(No);
    Window->Deviceimportieren1Click();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"File exist !! Overwrite ??"});
}

} // namespace
