// Parameter files through the main window, offscreen: save and open with the scripted file
// dialogs, the questions of a load, the older-structure dialog, the recent-files menu, the change
// marks of the general page's texts and the automatic load of the last file.
#include "app/dialogs/Global.h"
#include "app/files/DataStructForm.h"
#include "app/files/ParameterFile.h"
#include "app/files/RecentFiles.h"
#include "app/model/CamTable.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "tests/common/ProgramFolders.h"
#include "tests/common/StartupTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kDevice = QStringLiteral("QSE 58 Singleturn");
const QString kFixtures = QStringLiteral(QNTL_FIXTURE_DIR);

TPrmItem* Item(std::uint16_t number) {
    for (TPrmItem* item : *PrmList)
        if (item->PrmNo == number)
            return item;
    ADD_FAILURE() << "no parameter " << number;
    return nullptr;
}

// Types `text` into `widget` as key presses, as the user would.
void Type(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
    }
}

// Runs `act` on the modal dialog the code under test opens next.
void OnNextModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

class Blocks : public TParameterFileBlocks {
public:
    void PreviewSavedReport(const QString& fileName) override { Previewed.append(fileName); }
    QStringList Previewed;
};

class MainFilesTest : public ::testing::Test {
protected:
    // Every test has a registry of its own.
    MainFilesTest() : SavedConfigHome(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
    }
    void SetUp() override { Start(); }
    void TearDown() override {
        Main = nullptr;
        Window.reset();
        for (TCamRow& row : CamTable)
            row = TCamRow();
        qputenv("XDG_CONFIG_HOME", SavedConfigHome);
    }
    static QString RegistryPath() { return RegistryFileName(); }

    void Start(const QByteArray& configuration = {}) {
        Window.reset();
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        if (!configuration.isEmpty())
            Dir.Write("Quantrel.ini", configuration);
        QDir(Dir.Path()).mkpath("Server");
        QDir(Dir.Path()).mkpath("Data");
        QFile::copy(kFixtures + "/devices/SingleTurn.ZQ", Dir.File("Server/SingleTurn.ZQ"));
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.LanguageCode = QStringLiteral("ENG");
        UseProgramFolders(Dir);
        Window->FormCreate();
        Window->SetParameterFileBlocks(&Hooks);
        Window->RefreshDeviceList(true);
        Dialogs.History.clear();
    }

    void Choose(const QString& device) {
        const int index = Window->ComboBox1->findText(device);
        ASSERT_GE(index, 0);
        Window->ComboBox1->setCurrentIndex(index);
        ASSERT_TRUE(Window->TypeFileLoaded);
        Dialogs.History.clear();
    }

    // Another device is loaded: a copy of the single-turn device's type file under another name,
    // so that it has the same parameters.
    void ChooseOtherDevice() {
        QByteArray typeFile = Read(Dir.File("Server/SingleTurn.ZQ"));
        ASSERT_TRUE(typeFile.contains("Name=QSE 58 Singleturn "));
        typeFile.replace("Name=QSE 58 Singleturn ", "Name=QSE 58 Singleturn B ");
        Dir.Write("Server/SingleTurnB.ZQ", typeFile);
        Window->RefreshDeviceList(true);
        Choose(QStringLiteral("QSE 58 Singleturn B"));
    }

    // PC values of every type, the page texts typed in, then saved through the save button.
    void EditAndSave(const QString& file) {
        StoreValue32(Item(0x0202)->PcValue, 4711);
        StoreValue32(Item(0x0304)->PcValue, 0xFFFFFFFFu);
        StoreValue64(Item(0x0308)->PcValue, 0x7FFFFFFF00000001ull);
        StoreValueFloat(Item(0x0204)->PcValue, 2.75f);
        StoreValueText(Item(0x0100)->PcValue, QStringLiteral("Förder € 3"));
        // A negative CHAR at its lower limit (-2..2): a number outside its limits would be
        // refused when the file is opened again.
        StoreValue8(Item(0x0209)->PcValue, static_cast<std::uint8_t>(-2));
        Type(Window->EditProjectText, QStringLiteral("Halle Ö"));
        Type(Window->EditOwnerText, QStringLiteral("Müller"));
        Type(Window->Memo1, QStringLiteral("one"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(Window->Memo1, &enter);
        QApplication::sendEvent(Window->Memo1, &enter);
        Type(Window->Memo1, QStringLiteral("three"));
        Dialogs.AnswerFile(file);
        Window->SaveFileButtonClick();
    }

    QByteArray Read(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir ConfigHome;
    QByteArray SavedConfigHome;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    Blocks Hooks;
    std::unique_ptr<TMain> Window;
};

TEST_F(MainFilesTest, SavedAndOpenedAgainTheFileComesBackByteForByte) {
    Choose(kDevice);
    const QString file = Dir.File("Data/Plant.PRM");
    EditAndSave(file);
    ASSERT_TRUE(QFileInfo::exists(file)) << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_EQ(Dialogs.History.last().Call, "SaveFileName");
    EXPECT_TRUE(Dialogs.History.last().Text.startsWith(Dir.File("Data/") + kDevice + "_"));
    EXPECT_TRUE(Dialogs.History.last().Text.endsWith(".PRM"));
    EXPECT_TRUE(Window->ProjectTextChanged) << "a save leaves the mark as it was";
    EXPECT_EQ(Window->ParameterState, 4);
    EXPECT_EQ(Window->OptionFileName, "Plant.PRM");
    EXPECT_EQ(IniFile(Dir.File("Quantrel.ini")).ReadString("OptionFile", kDevice, {}), "Plant.PRM");
    EXPECT_EQ(Window->MRU1->text(), file);
    EXPECT_TRUE(Window->RecentFiles->menuAction()->isVisible());

    // Changed afterwards, then opened again.
    StoreValue32(Item(0x0202)->PcValue, 1);
    StoreValue32(Item(0x0304)->PcValue, 2);
    Type(Window->EditProjectText, QStringLiteral("x"));
    Dialogs.AnswerFile(file);
    Window->OpenFileButtonClick();
    EXPECT_EQ(ReadValue32(Item(0x0202)->PcValue), 4711u);
    EXPECT_EQ(ReadValue32(Item(0x0304)->PcValue), 0xFFFFFFFFu);
    EXPECT_EQ(ReadValue64(Item(0x0308)->PcValue), 0x7FFFFFFF00000001ull);
    EXPECT_EQ(ReadValueFloat(Item(0x0204)->PcValue), 2.75f);
    EXPECT_EQ(ReadValueText(Item(0x0100)->PcValue), QStringLiteral("Förder € 3"));
    EXPECT_EQ(static_cast<std::int8_t>(ReadValue8(Item(0x0209)->PcValue)), -2);
    EXPECT_EQ(Window->EditProjectText->text(), QStringLiteral("Halle Ö"));
    EXPECT_EQ(Window->EditOwnerText->text(), QStringLiteral("Müller"));
    EXPECT_EQ(Window->Memo1->toPlainText(), "one\n\nthree");
    EXPECT_FALSE(Window->ProjectTextChanged);
    EXPECT_FALSE(Window->TakeDeviceValues);
    EXPECT_TRUE(Window->TypeFileLoaded);
    EXPECT_EQ(Window->MRU1->text(), file) << "an opened file that is listed is not added again";
    EXPECT_FALSE(Window->MRU2->isVisible());

    // The second save under the same name keeps the first as its backup: both are the same.
    Dialogs.History.clear();
    Dialogs.AnswerFile(file);
    Dialogs.AnswerMessage(Yes); // overwrite
    Window->SaveFileButtonClick();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(20)});
    const QByteArray first = Read(Dir.File("Data/Plant.BAK"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(Read(file), first);
}

// A file that makes a parameter cyclic gives its row what the options dialog gives one: the hint
// that a double-click shows the value large.
TEST_F(MainFilesTest, AccessTypesAndCycleTimesOfAFileReachTheRows) {
    Window->SetParameterFileBlocks(nullptr);
    Choose(kDevice);
    const QString file = Dir.File("Data/Cyclic.PRM");
    Dialogs.AnswerFile(file);
    Window->SaveFileButtonClick();
    ASSERT_TRUE(QFileInfo::exists(file));
    TPrmCombo* row = PrmComboList->FindByPrmNo(0x0202);
    ASSERT_TRUE(row && row->NameLabel);
    EXPECT_NE(row->NameLabel->toolTip(), LanguageText(114));
    {
        IniFile ini(file);
        ini.WriteString("0202", "AccessType", "cr");
        ini.WriteString("0202", "CycleTime", "50");
        ASSERT_TRUE(ini.UpdateFile());
    }
    Dialogs.AnswerFile(file);
    Window->OpenFileButtonClick();
    row = PrmComboList->FindByPrmNo(0x0202);
    ASSERT_TRUE(row && row->NameLabel);
    EXPECT_EQ(row->Item->CycleTime, 50);
    EXPECT_EQ(row->NameLabel->toolTip(), LanguageText(114));
}

TEST_F(MainFilesTest, CancelledDialogsAndNotConfirmedOverwritesWriteNothing) {
    Window->Speichern1Click();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(18)}) << "no parameters yet";
    Choose(kDevice);
    Window->Speichern1Click();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(19)});
    Dir.Write("Data/Old.PRM", "old");
    Dialogs.History.clear();
    Dialogs.AnswerFile(Dir.File("Data/Old.PRM"));
    Dialogs.AnswerMessage(No);
    Window->SaveFileButtonClick();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(20)});
    EXPECT_EQ(Read(Dir.File("Data/Old.PRM")), "old");
    EXPECT_FALSE(Window->RecentFiles->menuAction()->isVisible());
    Dialogs.History.clear();
    Window->OpenFileButtonClick();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(108)});
}

TEST_F(MainFilesTest, AFailedSaveSaysSoAndIsNotListed) {
    Choose(kDevice);
    // A folder in the way of the file: the replacement cannot succeed.
    const QString file = Dir.File("Data/Blocked.PRM");
    QDir(Dir.Path()).mkpath("Data/Blocked.PRM/inner");
    Dialogs.AnswerFile(file);
    Dialogs.AnswerMessage(Yes);
    Window->SaveFileButtonClick();
    const QStringList texts = Dialogs.MessageTexts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.last().startsWith(LanguageText(19))) << texts.join('|').toStdString();
    EXPECT_NE(Window->ParameterState, 4);
    EXPECT_FALSE(Window->RecentFiles->menuAction()->isVisible());
}

TEST_F(MainFilesTest, LoadsThatAreRefusedLeaveTheModelAndItsEditsAsTheyWere) {
    Choose(kDevice);
    StoreValue32(Item(0x0202)->PcValue, 123);
    const int items = PrmList->Count();
    struct Case {
        const char* File;
        QStringList Messages;
    };
    const Case cases[] = {
        {"UnknownDevice.prm", {LanguageText(96) + "\n   ( XYZ 99 Unknown )"}},
        {"BadNumber.prm", {LanguageText(21) + "\n[0202] Min"}},
        {"NoDevice.prm", {LanguageText(21)}},
    };
    for (const Case& c : cases) {
        Dialogs.History.clear();
        Dialogs.AnswerFile(kFixtures + "/prm/" + c.File);
        Window->OpenFileButtonClick();
        EXPECT_EQ(Dialogs.MessageTexts(), c.Messages) << c.File;
        EXPECT_EQ(PrmList->Count(), items) << c.File;
        EXPECT_EQ(ReadValue32(Item(0x0202)->PcValue), 123u) << c.File;
        EXPECT_EQ(Window->ComboBox1->currentText(), kDevice) << c.File;
        EXPECT_FALSE(Window->RecentFiles->menuAction()->isVisible()) << c.File;
    }
}

TEST_F(MainFilesTest, AFileOfAnotherDeviceIsLoadedOnlyWhenTheUserSaysYes) {
    Choose(kDevice);
    EditAndSave(Dir.File("Data/A.PRM"));
    Window->ClearListClick();
    // After going online a file may no longer switch the device silently.
    ChooseOtherDevice();
    Window->DeviceFromFile = false;
    StoreValue32(Item(0x0202)->PcValue, 9);
    Dialogs.History.clear();
    Dialogs.AnswerFile(Dir.File("Data/A.PRM"));
    Dialogs.AnswerMessage(No);
    Window->OpenFileButtonClick();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(22)});
    EXPECT_EQ(ReadValue32(Item(0x0202)->PcValue), 9u);
    EXPECT_FALSE(Window->RecentFiles->menuAction()->isVisible());

    Dialogs.AnswerFile(Dir.File("Data/A.PRM"));
    Dialogs.AnswerMessage(Yes);
    Window->OpenFileButtonClick();
    EXPECT_EQ(ReadValue32(Item(0x0202)->PcValue), 4711u);
    EXPECT_EQ(Window->ComboBox1->currentText(), kDevice);
    EXPECT_TRUE(Window->DeviceFromFile);
    EXPECT_EQ(Window->MRU1->text(), Dir.File("Data/A.PRM"));
}

// The settings dialog's file field, on the real dialog: filled by loads from its own button and
// from the main window, shortened to the field once the dialog is shown, "---" for a refused file
// of another device.
TEST_F(MainFilesTest, TheSettingsDialogShowsTheCurrentFileShortenedWithItsFullNameAsHint) {
    Choose(kDevice);
    const QString folder = Dir.File("Data/" + QString(80, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/Line 4.PRM";
    EditAndSave(file);
    auto settings = std::make_unique<TGlobal>();
    Global = settings.get();
    Main = Window.get();
    const auto fitsTheField = [](const QLineEdit* field, int margin) {
        return field->fontMetrics().horizontalAdvance(field->text()) <= field->width() - margin;
    };

    // Opened from the dialog's own button while it is shown.
    settings->show();
    StoreValue32(Item(0x0202)->PcValue, 9);
    Dialogs.AnswerFile(file);
    settings->SpeedButton2->click();
    EXPECT_EQ(ReadValue32(Item(0x0202)->PcValue), 4711u) << "loaded";
    const QLineEdit* field = settings->ActOptionFile;
    EXPECT_EQ(field->toolTip(), file);
    EXPECT_NE(field->text(), file);
    EXPECT_TRUE(field->text().endsWith("Line 4.PRM")) << field->text().toStdString();
    EXPECT_TRUE(fitsTheField(field, 6)) << field->text().toStdString();

    // A file of another device, refused.
    ChooseOtherDevice();
    Window->DeviceFromFile = false;
    Dialogs.AnswerFile(file);
    Dialogs.AnswerMessage(No);
    Window->OpenFileButtonClick();
    EXPECT_EQ(field->text(), "---");
    settings->hide();
    settings->show();
    EXPECT_EQ(field->text(), "---") << "showing the dialog again keeps it";
    settings->hide();

    // Loaded before the dialog was ever shown: the field has its width once it is.
    settings = std::make_unique<TGlobal>();
    Global = settings.get();
    Dialogs.AnswerFile(file);
    Dialogs.AnswerMessage(Yes);
    Window->OpenFileButtonClick();
    settings->show();
    field = settings->ActOptionFile;
    EXPECT_EQ(field->toolTip(), file);
    EXPECT_TRUE(field->text().endsWith("Line 4.PRM")) << field->text().toStdString();
    EXPECT_TRUE(fitsTheField(field, 6)) << field->text().toStdString();
    EXPECT_GT(field->text().size(), 20) << "shortened to the field, not to a default width";
    settings.reset();
    EXPECT_EQ(Global, nullptr);
}

TEST_F(MainFilesTest, AReportPickedInTheOpenDialogIsShownAndTheModelStays) {
    Choose(kDevice);
    StoreValue32(Item(0x0202)->PcValue, 77);
    Dir.Write("Data/Print.qrp", "report");
    Dialogs.AnswerFile(Dir.File("Data/Print.qrp"));
    Window->OpenFileButtonClick();
    EXPECT_EQ(Hooks.Previewed, QStringList{Dir.File("Data/Print.qrp")});
    EXPECT_EQ(ReadValue32(Item(0x0202)->PcValue), 77u);
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty());
}

TEST_F(MainFilesTest, AFileOfAnOlderStructureAsksAndCancelEmptiesTheModel) {
    Choose(kDevice);
    const QString file = Dir.File("Data/Old.PRM");
    EditAndSave(file);
    Window->ClearListClick();
    // The file of an older version lacks two parameters.
    QByteArray text = Read(file);
    for (const char* section : {"[0202]", "[0100]"}) {
        const qsizetype start = text.indexOf(section);
        text.remove(start, text.indexOf("\r\n[", start + 1) + 2 - start);
    }
    Dir.Write("Data/Old.PRM", text);

    QString shown;
    OnNextModal([&](QWidget* modal) {
        shown = modal->findChild<QLabel*>("DisplayText")->text();
        EXPECT_EQ(modal->windowTitle(), LanguageText(176));
        EXPECT_EQ(modal->findChild<QPushButton*>("CancelButton")->text(), LanguageText(130));
        modal->findChild<QPushButton*>("OKButton")->click();
    });
    Dialogs.AnswerFile(file);
    Window->OpenFileButtonClick();
    EXPECT_EQ(shown, LanguageText(218) + "\n\n" + Item(0x0100)->Name + " (Prm-No = 0100)\n" +
                         Item(0x0202)->Name + " (Prm-No = 0202)\n");
    EXPECT_EQ(ReadValue32(Item(0x0304)->PcValue), 0xFFFFFFFFu) << "OK keeps the loaded data";
    EXPECT_EQ(Window->MRU1->text(), file);

    // The window's close box counts as Cancel.
    Window->ClearListClick();
    OnNextModal([](QWidget* modal) { modal->close(); });
    Dialogs.AnswerFile(file);
    Window->OpenFileButtonClick();
    EXPECT_TRUE(PrmList->IsEmpty());
    EXPECT_TRUE(PrmComboList->IsEmpty());
    EXPECT_FALSE(Window->TypeFileLoaded) << "going online loads the type file again";
    EXPECT_TRUE(Window->EditProjectText->text().isEmpty());
    EXPECT_TRUE(Window->Memo1->toPlainText().isEmpty());
    EXPECT_FALSE(Window->RecentFiles->menuAction()->isVisible()) << "a refused load is not listed";
}

// A section cut off after its name keeps the type file's definition and value (it is listed in
// the older-structure dialog), and the next save writes what the type file gave.
TEST_F(MainFilesTest, ACutOffSectionKeepsTheTypeFilesDefinitionAndTheNextSaveWritesIt) {
    Choose(kDevice);
    struct {
        QString Name;
        QString AccessType;
        std::int32_t Min, Max, Visible;
        std::int64_t Default;
        std::uint16_t Value;
    } typeFile;
    const TPrmItem* item = Item(0x0203);
    typeFile = {item->Name,    item->AccessType,          item->Min, item->Max, item->Visible,
                item->Default, ReadValue16(item->PcValue)};
    ASSERT_EQ(typeFile.AccessType, "rw");
    ASSERT_NE(typeFile.Max, 0);
    const QString file = Dir.File("Data/Cut.PRM");
    EditAndSave(file);
    QByteArray text = Read(file);
    const qsizetype start = text.indexOf("[0203]\r\n");
    ASSERT_GE(start, 0);
    const qsizetype body = text.indexOf("\r\n", text.indexOf("Name=", start)) + 2;
    text.remove(body, text.indexOf("\r\n[", body) + 2 - body);
    ASSERT_TRUE(text.contains("[0203]\r\nName=" + typeFile.Name.toLatin1() + "\r\n["));
    Dir.Write("Data/Cut.PRM", text);

    QString shown;
    OnNextModal([&](QWidget* modal) {
        shown = modal->findChild<QLabel*>("DisplayText")->text();
        modal->findChild<QPushButton*>("OKButton")->click();
    });
    Dialogs.AnswerFile(file);
    Window->OpenFileButtonClick();
    EXPECT_EQ(shown, LanguageText(218) + "\n\n" + typeFile.Name + " (Prm-No = 0203)\n");
    const TPrmItem* cut = Item(0x0203);
    EXPECT_EQ(cut->AccessType, typeFile.AccessType);
    EXPECT_EQ(cut->Min, typeFile.Min);
    EXPECT_EQ(cut->Max, typeFile.Max);
    EXPECT_EQ(cut->Default, typeFile.Default);
    EXPECT_EQ(cut->Visible, typeFile.Visible);
    EXPECT_EQ(ReadValue16(cut->PcValue), typeFile.Value);
    EXPECT_EQ(ReadValue32(Item(0x0202)->PcValue), 4711u) << "the other sections load";

    Dialogs.History.clear();
    Dialogs.AnswerFile(file);
    Dialogs.AnswerMessage(Yes);
    Window->SaveFileButtonClick();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(20)});
    const QByteArray saved = Read(file);
    const QByteArray section = saved.mid(saved.indexOf("[0203]\r\n"));
    const QByteArray expected = "Min=" + QByteArray::number(typeFile.Min) +
                                "\r\nMax=" + QByteArray::number(typeFile.Max) + "\r\n";
    EXPECT_TRUE(section.contains(expected)) << section.left(200).toStdString();
    EXPECT_TRUE(section.contains("AccessType=rw\r\n")) << section.left(200).toStdString();
    EXPECT_TRUE(section.contains("Default=" + QByteArray::number(typeFile.Default) + "\r\n"));
}

TEST_F(MainFilesTest, OnlyTheUsersEditsMarkTheTextsChanged) {
    Choose(kDevice);
    EXPECT_FALSE(Window->ProjectTextChanged);
    const QString file = Dir.File("Data/T.PRM");
    EditAndSave(file);
    Window->ProjectTextChanged = false;
    Dialogs.AnswerFile(file);
    Window->OpenFileButtonClick();
    // A device chosen again empties the texts: no mark either.
    Window->ComboBox1->setCurrentIndex(-1);
    Window->ComboBox1->setCurrentIndex(Window->ComboBox1->findText(kDevice));
    EXPECT_FALSE(Window->ProjectTextChanged);
    for (QWidget* edit :
         {static_cast<QWidget*>(Window->EditProjectText),
          static_cast<QWidget*>(Window->EditOwnerText), static_cast<QWidget*>(Window->Memo1)}) {
        Window->ProjectTextChanged = false;
        Type(edit, QStringLiteral("a"));
        EXPECT_TRUE(Window->ProjectTextChanged) << edit->objectName().toStdString();
    }
}

TEST_F(MainFilesTest, RecentFilesAreOpenedFromTheMenuAndClearedWithIt) {
    Choose(kDevice);
    EditAndSave(Dir.File("Data/R1.PRM"));
    Dialogs.AnswerFile(Dir.File("Data/R2.PRM"));
    Window->SaveFileButtonClick();
    EXPECT_EQ(Window->MRU1->text(), Dir.File("Data/R2.PRM"));
    EXPECT_EQ(Window->MRU2->text(), Dir.File("Data/R1.PRM"));
    StoreValue32(Item(0x0202)->PcValue, 5);
    Window->TakeDeviceValues = true;
    Window->MRU2->trigger();
    EXPECT_EQ(ReadValue32(Item(0x0202)->PcValue), 4711u);
    EXPECT_FALSE(Window->TakeDeviceValues);
    EXPECT_EQ(Window->MRU1->text(), Dir.File("Data/R2.PRM")) << "a pick is not moved to the top";
    Window->ClearList->trigger();
    EXPECT_FALSE(Window->RecentFiles->menuAction()->isVisible());
    EXPECT_FALSE(Window->MRU1->isVisible());

    // The list goes to the registry at exit and comes back at the next start.
    Window->AddRecentFile(Dir.File("Data/R1.PRM"));
    Start();
    EXPECT_EQ(Window->MRU1->text(), Dir.File("Data/R1.PRM"));
    EXPECT_TRUE(Window->RecentFiles->menuAction()->isVisible());
}

TEST_F(MainFilesTest, WithoutRegistryUseTheMenuNeverShowsAndTheRegistryIsNotTouched) {
    Window.reset();
    QFile::remove(RegistryPath());
    Start("[SearchRegistry]\r\nAllowed=0\r\n");
    Choose(kDevice);
    EditAndSave(Dir.File("Data/N.PRM"));
    EXPECT_FALSE(Window->RecentFiles->menuAction()->isVisible());
    EXPECT_FALSE(Window->MRU1->isVisible());
    Window.reset();
    EXPECT_FALSE(QFileInfo::exists(RegistryPath()));
}

TEST_F(MainFilesTest, TheLastFileOfTheDeviceIsLoadedWithoutADialog) {
    Choose(kDevice);
    EditAndSave(Dir.File("Data/Last.PRM"));
    StoreValue32(Item(0x0202)->PcValue, 1);
    Dialogs.History.clear();
    EXPECT_TRUE(Window->LoadParameterFile(false, false, false));
    EXPECT_EQ(ReadValue32(Item(0x0202)->PcValue), 4711u);
    EXPECT_TRUE(Dialogs.History.isEmpty());
    // No entry for the device, or no such file: false, silently.
    QFile::remove(Dir.File("Data/Last.PRM"));
    EXPECT_FALSE(Window->LoadParameterFile(false, false, false));
    IniFile ini(Dir.File("Quantrel.ini"));
    ini.EraseSection("OptionFile");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(Window->LoadParameterFile(false, false, false));
    EXPECT_TRUE(Dialogs.History.isEmpty());
}

TEST_F(MainFilesTest, AStartFileIsLoadedAtTheFirstActivationAndAutoprogArmsTimer4) {
    Choose(kDevice);
    EditAndSave(Dir.File("Data/Auto.PRM"));
    Window->ComboBox1->setCurrentIndex(-1);
    Window->ComboBox1->setCurrentIndex(Window->ComboBox1->findText(kDevice));
    StartPrmFile = QStringLiteral("Auto.PRM");
    Window->AutoProgMode = true;
    Window->FirstActivation = true;
    Window->FormActivate();
    EXPECT_EQ(ReadValue32(Item(0x0202)->PcValue), 4711u);
    EXPECT_TRUE(Window->Timer4->isActive());
    EXPECT_EQ(Window->Timer4->interval(), 500);
    Window->TakeDeviceValues = true;
    Window->Timer4Timer();
    EXPECT_FALSE(Window->Timer4->isActive());
    EXPECT_FALSE(Window->TakeDeviceValues);
    EXPECT_FALSE(Window->OnlineActive) << "without a bound library nothing goes online";
}

TEST_F(MainFilesTest, TheFileControlsCarryTheirTableTexts) {
    Window->ApplyLanguageTexts();
    EXPECT_EQ(Window->OpenFileButton->toolTip(), LanguageText(69));
    EXPECT_EQ(Window->SaveFileButton->toolTip(), LanguageText(70));
    EXPECT_EQ(Window->CloseButton->toolTip(), LanguageText(88));
    EXPECT_EQ(Window->Oeffnen1->text(), LanguageText(85));
    EXPECT_EQ(Window->Speichern1->text(), LanguageText(87));
    EXPECT_EQ(Window->RecentFiles->title(), LanguageText(174));
    EXPECT_EQ(Window->ClearList->text(), LanguageText(175));
    EXPECT_EQ(Window->EditProjectText->objectName(), "EditProjectText");
    EXPECT_TRUE(Window->TabSheet1->isAncestorOf(Window->Memo1));
}

TEST(MainFilesPlacement, TheTextsGoIntoTheProjectPanelsGridWhereThePageHasOne) {
    ProgramDirScope dir;
    ScriptedDialogs dialogs;
    ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
    TMain window;
    window.CreatePageControl();
    ASSERT_NE(window.ProjectPanel, nullptr);
    auto* grid = qobject_cast<QGridLayout*>(window.ProjectPanel->layout());
    ASSERT_NE(grid, nullptr);
    window.CreateFileControls();
    ASSERT_NE(grid->itemAtPosition(2, 1), nullptr);
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), window.EditProjectText);
    EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), window.EditOwnerText);
    EXPECT_EQ(grid->itemAtPosition(2, 1)->widget(), window.Memo1);
}

} // namespace
