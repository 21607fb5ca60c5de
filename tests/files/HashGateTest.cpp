// Hash devices on the whole road: the real window and library against the simulator's hash
// device. The user logs in (or does not), hashed files made with md5sum pass the gate and program
// the device with one line in the programming report, tampered and plain files are refused.
#include "app/files/LogInForm.h"
#include "app/files/ReportFile.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/program/StartUp.h"
#include "tests/common/LinkedWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace {

const QString kHashFixtures = QStringLiteral(QNTL_FIXTURE_DIR "/hash/");
constexpr std::uint16_t kResolution = 0x0100;

TPrmItem* Item(std::uint16_t number) {
    for (TPrmItem* item : *PrmList)
        if (item->PrmNo == number)
            return item;
    return nullptr;
}

class HashGateTest : public LinkedWindowTest {
protected:
    void SetUp() override {
        StartSimulator(QStringLiteral("HashDevice.ZQ"), {QStringLiteral("--hash-device")}, true);
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenWindow();
    }

    // The log-in form, whenever it opens, gets `user` and `machine` and OK.
    void LogInAs(const QString& user, const QString& machine) {
        AnswerModal(QStringLiteral("LogIn"), [user, machine](QWidget* form) {
            form->findChild<QLineEdit*>(QStringLiteral("EditUser"))->setText(user);
            form->findChild<QLineEdit*>(QStringLiteral("EditMaschNo"))->setText(machine);
            form->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
    }

    // The changed-parameters dialog, whenever it opens, stores the PC data in the device.
    void StorePcDataWhenAsked() {
        AnswerModal(QStringLiteral("ParaChangeForm"), [this](QWidget* form) {
            ++ChangeDialogs;
            form->findChild<QPushButton*>(QStringLiteral("TrashButton"))->click();
        });
    }

    // Copies a fixture into the data folder (or `folder`), optionally changed, and opens it as the
    // user does; true when it loaded.
    bool Load(const QString& fixture, const QByteArray& from = {}, const QByteArray& to = {},
              const QString& folder = QStringLiteral("Data/")) {
        QFile source(kHashFixtures + fixture);
        if (!source.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = source.readAll();
        if (!from.isEmpty())
            bytes.replace(from, to);
        QDir(Dir.Path()).mkpath(folder);
        Dir.Write(folder + fixture, bytes);
        Dialogs.AnswerFile(Dir.File(folder + fixture));
        // Only a load that went through lets the file govern the PC values.
        Window->TakeDeviceValues = true;
        Window->OpenFileButtonClick();
        return !Window->TakeDeviceValues;
    }

    QStringList ReportLines() const {
        const QByteArray report = Dir.Read("Data/PrmProgInfoFile.log");
        QStringList lines = QString::fromLatin1(report).split("\r\n");
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }

    // The hashed file, loaded from a folder of its own, programmed into the device with the
    // user's log-in; the project and comment get the user's additions, typed key by key. Returns
    // once the write has ended.
    void ProgramFromOwnFolder(const QString& user, const QString& machine) {
        LogInAs(user, machine);
        StorePcDataWhenAsked();
        GoOnlineAndReadAll();
        ASSERT_TRUE(Window->HashProgrammingAllowed);
        Window->OnlineButtonClick();
        ASSERT_FALSE(Window->OnlineActive);
        ASSERT_TRUE(Load(QStringLiteral("Program36.PRM"), {}, {}, QStringLiteral("Files/")))
            << Dialogs.MessageTexts().join('|').toStdString();
        Type(Window->EditProjectText, QStringLiteral(", hall 3,Rem_0=forged"));
        Window->Memo1->moveCursor(QTextCursor::End);
        Type(Window->Memo1, QStringLiteral(", twice\nM-No=9,DevID=none"));
        Dialogs.History.clear();
        GoOnlineAndReadAll();
        ASSERT_TRUE(RunUntil(
            [&] {
                return ChangeDialogs > 0 && !Window->WriteAllRequest && Window->TickResult == 0 &&
                       ReadValue32(Item(kResolution)->DeviceValue) == 2048u;
            },
            30))
            << Dialogs.MessageTexts().join('|').toStdString();
    }

    // Key presses into `widget`, one per character ("\n" is Return).
    static void Type(QWidget* widget, const QString& text) {
        widget->setFocus();
        for (const QChar ch : text) {
            const bool enter = ch == u'\n';
            QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : 0, Qt::NoModifier,
                            enter ? QStringLiteral("\r") : QString(ch));
            QApplication::sendEvent(widget, &press);
        }
    }

    int ChangeDialogs = 0;
};

TEST_F(HashGateTest, WithoutALogInTheLinkEndsAndPlainFilesAreRefused) {
    bool stayedOpen = false;
    AnswerModal(QStringLiteral("LogIn"), [&](QWidget* form) {
        // OK without a name only asks for one; the close box then leaves without a log-in.
        form->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        stayedOpen = form->isVisible();
        form->close();
    });
    Window->OnlineButtonClick();
    ASSERT_TRUE(RunUntil([&] { return !Window->OnlineActive; }, 30));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(Dialogs.MessageTexts().contains(LanguageText(227)));
    EXPECT_EQ(Window->StatusPanels[0]->text(), LanguageText(227));
    EXPECT_TRUE(Window->HashDevice);
    EXPECT_FALSE(Window->HashProgrammingAllowed);

    Dialogs.History.clear();
    EXPECT_FALSE(Load(QStringLiteral("Plain.PRM")));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(226)});
    EXPECT_FALSE(Window->HashFileLoaded);
}

TEST_F(HashGateTest, APlainFileIsRefusedAfterTheLogInToo) {
    LogInAs(QStringLiteral("A. Fischer"), QStringLiteral("M-17"));
    GoOnlineAndReadAll();
    ASSERT_TRUE(Window->HashProgrammingAllowed);
    const std::uint32_t before = ReadValue32(Item(kResolution)->PcValue);
    for (const bool online : {true, false}) {
        if (!online) {
            Window->OnlineButtonClick();
            ASSERT_FALSE(Window->OnlineActive);
            ASSERT_TRUE(Window->HashProgrammingAllowed);
        }
        Dialogs.History.clear();
        EXPECT_FALSE(Load(QStringLiteral("Plain.PRM"))) << "online " << online;
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(226)}) << "online " << online;
        EXPECT_FALSE(Window->HashFileLoaded);
        EXPECT_EQ(ReadValue32(Item(kResolution)->PcValue), before);
        EXPECT_EQ(Window->ComboBox1->currentText(), "QHE 36 Hash");
    }
}

TEST_F(HashGateTest, AHashedFileProgramsTheDeviceAndLeavesOneReportLine) {
    // With a printer the programming is also saved as a parameter print.
    PrinterAvailable = true;
    Window->CreateReportForms();
    PrinterAvailable = false;
    LogInAs(QStringLiteral("A. Fischer"), QStringLiteral("M-17"));
    StorePcDataWhenAsked();
    GoOnlineAndReadAll();
    EXPECT_TRUE(Window->HashProgrammingAllowed);
    EXPECT_TRUE(Window->StatusPanels[0]->text().endsWith(QLatin1String(kHashDeviceSuffix)))
        << Window->StatusPanels[0]->text().toStdString();
    ASSERT_NE(ReadValue32(Item(kResolution)->DeviceValue), 2048u) << "the file must change it";
    Window->OnlineButtonClick();
    ASSERT_FALSE(Window->OnlineActive);

    // A tampered copy under the same name is refused and leaves the model as it was.
    Dialogs.History.clear();
    const std::uint32_t before = ReadValue32(Item(kResolution)->PcValue);
    EXPECT_FALSE(Load(QStringLiteral("Program36.PRM"), "Value=2048", "Value=4096"));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(223)});
    EXPECT_EQ(ReadValue32(Item(kResolution)->PcValue), before);

    Dialogs.History.clear();
    ASSERT_TRUE(Load(QStringLiteral("Program36.PRM")))
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_TRUE(Window->HashFileLoaded);
    EXPECT_EQ(ReadValue32(Item(kResolution)->PcValue), 2048u);

    // Online again: the device differs from the file, the PC data are stored and reported.
    Dialogs.History.clear();
    GoOnlineAndReadAll();
    ASSERT_TRUE(RunUntil(
        [&] {
            return ChangeDialogs > 0 && !Window->WriteAllRequest && Window->TickResult == 0 &&
                   ReadValue32(Item(kResolution)->DeviceValue) == 2048u;
        },
        30))
        << "dialogs " << ChangeDialogs << ", device value "
        << ReadValue32(Item(kResolution)->DeviceValue) << ", "
        << Dialogs.MessageTexts().join('|').toStdString();
    const QStringList report = ReportLines();
    ASSERT_EQ(report.size(), 1);
    const QString line = report.front();
    for (const char* field :
         {",LoggedInUser=A. Fischer,", ",PrmFile=Program36.PRM,", ",Project=Line 7 press,",
          ",Rem_0=Resolution for the new gear,Rem_1=Checked by the shift lead,M-No=M-17,",
          ",DevID=QHE 36 Hash,", ",SerialNo=4711,"})
        EXPECT_TRUE(line.contains(QLatin1String(field))) << line.toStdString() << " " << field;
    EXPECT_TRUE(line.endsWith(u','));
    // The print of what was programmed lies in the data folder, and the user was told where.
    const QStringList saved =
        QDir(Dir.File("Data")).entryList({QStringLiteral("*.qrp")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1) << saved.join('|').toStdString();
    EXPECT_TRUE(saved.front().contains(QStringLiteral("_4711_"))) << saved.front().toStdString();
    EXPECT_TRUE(Dialogs.MessageTexts().contains(LanguageText(228) + saved.front() +
                                                LanguageText(229) + Dir.File("Data/") +
                                                LanguageText(230)))
        << Dialogs.MessageTexts().join('|').toStdString();
    const std::optional<TPreparedReport> print = LoadReportFile(Dir.File("Data/" + saved.front()));
    ASSERT_TRUE(print.has_value());
    ASSERT_FALSE(print->Pages.isEmpty());
    QStringList texts;
    for (const TReportStep& step : print->Pages.front().Steps)
        texts.append(step.Text);
    EXPECT_TRUE(texts.contains(QStringLiteral("A. Fischer"))) << "the logged-in user";
    EXPECT_TRUE(texts.contains(QStringLiteral("M-17")));

    // Reading all again writes nothing and adds no line.
    Window->ReadAllButtonClick();
    ASSERT_TRUE(RunUntil([&] { return !Window->ReadAllRequest && Window->TickResult == 0; }, 30));
    EXPECT_EQ(ReportLines().size(), 1);
}

// A program folder without its data folder, as a fresh installation leaves it: the hashed write
// makes the folder and leaves its record, and the commas and line breaks the user typed into the
// log-in, the project and the comment forge no fields of it.
TEST_F(HashGateTest, AHashedWriteWithoutDataFolderRecordsOneLineOfTheFieldsItWrote) {
    ASSERT_TRUE(QDir(Dir.File("Data")).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(
        ProgramFromOwnFolder(QStringLiteral("Hans, Rem_0=evil Date=1"), QStringLiteral("M,17")));
    EXPECT_FALSE(Dialogs.MessageTexts().contains(
        LanguageText(144) + u'\n' + QDir::toNativeSeparators(Dir.File("Data/PrmProgInfoFile.log"))))
        << Dialogs.MessageTexts().join('|').toStdString();
    const QStringList report = ReportLines();
    ASSERT_EQ(report.size(), 1) << "the folder is made and the record written";
    const QString line = report.front();
    ASSERT_TRUE(line.endsWith(u',')) << line.toStdString();
    QStringList names;
    QStringList values;
    for (const QString& field : line.chopped(1).split(u',')) {
        names << field.section(u'=', 0, 0);
        values << field.section(u'=', 1);
    }
    EXPECT_EQ(names, (QStringList{"Date", "Time", "WinUserName", "LoggedInUser", "PrmFile",
                                  "Project", "Rem_0", "Rem_1", "Rem_2", "M-No", "DevID", "SerialNo",
                                  "FW_Version", "FW_Date"}))
        << line.toStdString();
    if (names.size() == 14) {
        EXPECT_EQ(values[3], "Hans; Rem_0=evil Date=1");
        EXPECT_EQ(values[4], "Program36.PRM");
        EXPECT_EQ(values[5], "Line 7 press; hall 3;Rem_0=forged");
        EXPECT_EQ(values[6], "Resolution for the new gear");
        EXPECT_EQ(values[7], "Checked by the shift lead; twice");
        EXPECT_EQ(values[8], "M-No=9;DevID=none");
        EXPECT_EQ(values[9], "M;17");
        EXPECT_EQ(values[10], "QHE 36 Hash");
        EXPECT_EQ(values[11], "4711");
    }
}

// A record that cannot be written (a file stands where the data folder belongs) is reported, with
// the report's place; the device is programmed all the same.
TEST_F(HashGateTest, ARecordThatCannotBeWrittenIsReported) {
    ASSERT_TRUE(QDir(Dir.File("Data")).removeRecursively());
    Dir.Write("Data", "not a folder");
    ASSERT_NO_FATAL_FAILURE(
        ProgramFromOwnFolder(QStringLiteral("A. Fischer"), QStringLiteral("M-17")));
    const QString report =
        LanguageText(144) + u'\n' + QDir::toNativeSeparators(Dir.File("Data/PrmProgInfoFile.log"));
    EXPECT_EQ(Dialogs.MessageTexts().count(report), 1)
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_EQ(Dir.Read("Data"), "not a folder");
    EXPECT_EQ(ReadValue32(Item(kResolution)->DeviceValue), 2048u);
}

TEST_F(HashGateTest, AHashedFileWaitsForTheSerialNumberTheDeviceAnswers) {
    // Before any link a file may put a serial number into the label; that is not the device's.
    QByteArray plain;
    {
        QFile source(kHashFixtures + "Program36.PRM");
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        plain = source.readAll();
        plain.truncate(plain.indexOf("[Hash]"));
    }
    Dir.Write("Data/Numbered.PRM", plain + "[R3_No]\r\nArtNo=100200\r\nSerNo=4711\r\n");
    Dialogs.AnswerFile(Dir.File("Data/Numbered.PRM"));
    ASSERT_TRUE(Window->LoadParameterFile(true, false, false))
        << Dialogs.MessageTexts().join('|').toStdString();
    ASSERT_EQ(Window->SerLabel->text(), "4711");

    Dialogs.History.clear();
    EXPECT_FALSE(Load(QStringLiteral("Program36.PRM")));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(224)});
    EXPECT_TRUE(Window->HashFileLoaded) << "the file carries a hash section";
}

} // namespace
