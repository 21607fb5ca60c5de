// Save, print and the remote status of the real main window with another device's name typed into
// the device box but not loaded: everything that names the device takes the loaded one. And the
// general page's texts at Save: a character that Windows-1252 cannot hold is refused, naming the
// field and the character, before anything is written.
#include "tests/common/ProgramFolders.h"
#include "tests/common/StartupTestSupport.h"

#include "app/files/ParameterFile.h"
#include "app/files/PrmIni.h"
#include "app/files/ReportFile.h"
#include "app/model/DeviceListBuilder.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/model/TypeFileReader.h"
#include "app/program/Brands.h"
#include "app/program/Main.h"
#include "app/program/StartUp.h"
#include "app/tools/RemoteProtocol.h"
#include "app/tools/RemoteSession.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kDevices = QStringLiteral(QNTL_FIXTURE_DIR "/devices");
const QString kSingleTurn = QStringLiteral("QSE 58 Singleturn");
const QString kHash = QStringLiteral("QHE 36 Hash");

class RecordingPreview : public TReportPreview {
public:
    RecordingPreview() { SetReportPreview(this); }
    ~RecordingPreview() override { SetReportPreview(nullptr); }
    void Show(const TPreparedReport& report) override { Shown.append(report); }
    QList<TPreparedReport> Shown;
};

// The texts a report draws, in drawing order.
QStringList ReportTexts(const TPreparedReport& report) {
    QStringList texts;
    for (const TReportPage& page : report.Pages)
        for (const TReportStep& step : page.Steps)
            if (step.StepKind == TReportStep::Kind::Text)
                texts.append(step.Text);
    return texts;
}

// Types `text` into `widget` as key presses, one per character as the keyboard sends it.
void Type(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(i, length));
        QApplication::sendEvent(widget, &press);
        i += length - 1;
    }
}

class LoadedDeviceSaveTest : public ::testing::Test {
protected:
    // Every test has a registry of its own (the recent files).
    LoadedDeviceSaveTest() : SavedConfigHome(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
    }
    ~LoadedDeviceSaveTest() override {
        Window.reset();
        PrinterAvailable = false;
        qputenv("XDG_CONFIG_HOME", SavedConfigHome);
    }

    void SetUp() override {
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        QDir(Dir.Path()).mkpath(QStringLiteral("Server"));
        QDir(Dir.Path()).mkpath(QStringLiteral("Data"));
        for (const char* file : {"SingleTurn.ZQ", "HashDevice.ZQ"})
            ASSERT_TRUE(QFile::copy(kDevices + "/" + file, Dir.File("Server/") + file));
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.LanguageCode = QStringLiteral("ENG");
        UseProgramFolders(Dir);
        Window->FormCreate();
        Window->RefreshDeviceList(true);
        Combo = Window->ComboBox1;
        ASSERT_NE(Combo, nullptr);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));

        // The single-turn device loaded with Enter, its page texts filled in.
        Combo->setFocus();
        QTest::keyClicks(Combo, kSingleTurn);
        QTest::keyClick(Combo, Qt::Key_Return);
        Settle();
        ASSERT_TRUE(Window->TypeFileLoaded);
        ASSERT_EQ(Loaded(), kSingleTurn);
        Window->EditProjectText->setText(QStringLiteral("Line 4"));
        Dialogs.History.clear();
    }

    // The device whose type file the model holds.
    static QString Loaded() {
        if (!PrmList || PrmList->IsEmpty())
            return {};
        return ReadDeviceNameOfFile(TypeFileSettings.TypeFileName);
    }

    static void Settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Another device's name typed into the box, no Enter: the box keeps the focus and the text.
    void TypeOtherDevice() {
        Combo->setFocus();
        Combo->lineEdit()->selectAll();
        QTest::keyClicks(Combo, QStringLiteral("QH"));
        ASSERT_EQ(Combo->currentText(), kHash);
    }

    // The save file dialogs that were asked, by the file they offered.
    QStringList SaveDialogs() const {
        QStringList shown;
        for (const ScriptedDialogs::Shown& dialog : Dialogs.History)
            if (dialog.Call == QLatin1String("SaveFileName"))
                shown.append(dialog.Text);
        return shown;
    }

    QTemporaryDir ConfigHome;
    QByteArray SavedConfigHome;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
    QComboBox* Combo = nullptr;
};

// Saved through the save button with the name typed: the file and its default name name the loaded
// device, the configuration remembers the file for it, and the file opens again after a session
// online (which asks about a file of another device) without a question.
TEST_F(LoadedDeviceSaveTest, SaveWithATypedNameNamesTheLoadedDevice) {
    TypeOtherDevice();
    const QString file = Dir.File("Data/line4.PRM");
    Dialogs.AnswerFile(file);
    QTest::mouseClick(Window->SaveFileButton, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), Combo) << "the button leaves the focus in the box";
    ASSERT_EQ(Combo->currentText(), kHash);

    const QStringList asked = SaveDialogs();
    ASSERT_EQ(asked.size(), 1) << Dialogs.MessageTexts().join('|').toStdString();
    const QString defaultName = QFileInfo(asked.first()).fileName();
    EXPECT_TRUE(defaultName.startsWith(Window->MakeValidFileName(kSingleTurn + "_")))
        << defaultName.toStdString();
    EXPECT_TRUE(defaultName.endsWith(".PRM")) << defaultName.toStdString();
    ASSERT_TRUE(QFileInfo::exists(file));
    {
        IniFile ini(file);
        EXPECT_EQ(ini.ReadString(QStringLiteral("Device"), QStringLiteral("DeviceType"), {}),
                  kSingleTurn);
    }
    const QString configuration = ConfigFileName(Config.ProgramDir, BrandTitle);
    EXPECT_EQ(ReadOptionFileName(configuration, kSingleTurn), "line4.PRM");
    EXPECT_EQ(ReadOptionFileName(configuration, kHash), "");

    Window->DeviceFromFile = false;
    Window->EditProjectText->setFocus();
    Settle();
    Dialogs.History.clear();
    Dialogs.AnswerFile(file);
    ASSERT_TRUE(Window->LoadParameterFile(true, false, false))
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_FALSE(Dialogs.MessageTexts().join('|').contains(LanguageText(22)))
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_EQ(Loaded(), kSingleTurn);
    EXPECT_EQ(Window->EditProjectText->text(), "Line 4");
}

// The parameter print's head line and the remote client's status name the loaded device too.
TEST_F(LoadedDeviceSaveTest, PrintAndRemoteStatusNameTheLoadedDevice) {
    PrinterAvailable = true;
    Window->CreateReportForms();
    RecordingPreview preview;
    TypeOtherDevice();
    QTest::mouseClick(Window->PrintButton, Qt::LeftButton);
    ASSERT_EQ(preview.Shown.size(), 1) << Dialogs.MessageTexts().join('|').toStdString();
    const QStringList texts = ReportTexts(preview.Shown.first());
    EXPECT_TRUE(texts.contains("Parameter-Print  " + kSingleTurn)) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.join('|').contains(kHash));

    EXPECT_EQ(Window->RemoteActions().Status().DeviceType, kSingleTurn);
    ASSERT_EQ(Combo->currentText(), kHash) << "still typed";
}

// Project, Owner and Comment as typed: what Windows-1252 holds ("€" among it) is saved; a character
// it cannot hold is refused at Save with message 39 naming the field and the characters, the field
// gets the focus, and no file is asked for or written.
TEST_F(LoadedDeviceSaveTest, PageTextsOutsideWindows1252AreRefusedAtSave) {
    struct Case {
        const char* Field;
        QString Text;
        QString Refused; // the characters named; none: saved
    };
    const Case cases[] = {
        {"Project", QStringLiteral("€ok Ä"), {}},
        {"Project", QStringLiteral("Ω"), QStringLiteral("\"Ω\"")},
        {"Worker", QStringLiteral("中 and 中Ω"), QStringLiteral("\"中\", \"Ω\"")},
        {"Comment", QStringLiteral("line ") + QString::fromUcs4(U"\U0001F600"),
         QStringLiteral("\"") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("\"")},
        {"Comment", QStringLiteral("Grüße €"), {}},
    };
    int saved = 0;
    for (const Case& c : cases) {
        const QString field = QString::fromLatin1(c.Field);
        QWidget* edit = field == "Project"  ? static_cast<QWidget*>(Window->EditProjectText)
                        : field == "Worker" ? static_cast<QWidget*>(Window->EditOwnerText)
                                            : static_cast<QWidget*>(Window->Memo1);
        Window->EditProjectText->setText(QStringLiteral("Line 4"));
        Window->EditOwnerText->clear();
        Window->Memo1->clear();
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->clear();
        edit->setFocus();
        Type(edit, c.Text);
        Combo->setFocus();
        const QString file = Dir.File(QStringLiteral("Data/texts%1.PRM").arg(saved));
        Dialogs.History.clear();
        Dialogs.AnswerFile(file);
        QTest::mouseClick(Window->SaveFileButton, Qt::LeftButton);
        const std::string step = field.toStdString() + ": " + c.Text.toStdString();
        if (c.Refused.isEmpty()) {
            EXPECT_TRUE(Dialogs.MessageTexts().isEmpty())
                << step << ": " << Dialogs.MessageTexts().join('|').toStdString();
            ASSERT_TRUE(QFileInfo::exists(file)) << step;
            TPrmIni ini;
            ReadParameterIni(file, ini);
            const TParameterFileTexts texts = ReadParameterTexts(ini, true);
            if (field == "Project")
                EXPECT_EQ(texts.Project, c.Text) << step;
            else
                EXPECT_EQ(texts.Memo.join('\n'), c.Text) << step;
            ++saved;
            continue;
        }
        EXPECT_EQ(Dialogs.MessageTexts(),
                  QStringList{LanguageText(39) + field +
                              "\nCharacters outside Windows-1252 cannot be stored: " + c.Refused})
            << step;
        EXPECT_TRUE(SaveDialogs().isEmpty()) << step << ": no file was asked for";
        EXPECT_FALSE(QFileInfo::exists(file)) << step;
        EXPECT_EQ(QApplication::focusWidget(), edit) << step;
        // Taken back: the save goes through (to the file still answered for the refused one).
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->setText(QStringLiteral("plain"));
        else
            Window->Memo1->setPlainText(QStringLiteral("plain"));
        Dialogs.History.clear();
        QTest::mouseClick(Window->SaveFileButton, Qt::LeftButton);
        EXPECT_TRUE(QFileInfo::exists(file))
            << step << ": " << Dialogs.MessageTexts().join('|').toStdString();
        ++saved;
    }
}

} // namespace
