// The parameter pages of the main window, built offscreen from type files chosen in the device
// combo box: pages and their order, row places, hints, the general page, the buttons and menus
// the file switches on, the invert toggle across loads and the joystick curve picture.
//
// With QNTL_SCREENSHOT_DIR set, the layout test also saves a picture of every page there.
#include "tests/common/StartupTestSupport.h"

#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/TypeFileReader.h"
#include "app/model/ValueArea.h"
#include "app/program/Brands.h"
#include "app/program/Main.h"
#include "app/program/PageBuilder.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString kDevices = QStringLiteral(QNTL_FIXTURE_DIR "/devices");
const QString kSingleTurn = QStringLiteral("QSE 58 Singleturn");

// A small type file: one group of rows given as "name,unit" and their keys.
struct FixtureRow {
    FixtureRow(QString text, QStringList keys, QStringList choices = {})
        : Text(std::move(text)), Keys(std::move(keys)), Choices(std::move(choices)) {}
    QString Text;
    QStringList Keys;
    QStringList Choices; // selection texts, values 0, 1, ...
};

QByteArray TypeFile(const QString& device, const QString& caption,
                    const std::vector<FixtureRow>& rows) {
    QStringList lines = {"[Encoder]",    "Name=" + device,
                         "[FileInfo]",   "Date=01.02.2024",
                         "[Group1]",     QStringLiteral("Parameter=%1").arg(rows.size()),
                         "[PrmTextENG]", "1=" + caption};
    for (std::size_t p = 0; p < rows.size(); ++p) {
        lines << QStringLiteral("1.%1=%2").arg(p).arg(rows[p].Text);
        for (int s = 0; s < rows[p].Choices.size(); ++s)
            lines << QStringLiteral("1.%1.%2=%3").arg(p).arg(s).arg(rows[p].Choices[s]);
    }
    for (std::size_t p = 0; p < rows.size(); ++p) {
        lines << QStringLiteral("[1.%1]").arg(p) << rows[p].Keys;
        for (int s = 0; s < rows[p].Choices.size(); ++s)
            lines << QStringLiteral("[1.%1.%2]").arg(p).arg(s) << QStringLiteral("Value=%1").arg(s);
    }
    return EncodeCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Contrast of two colours by their relative luminance, as the accessibility guidelines define it.
double Contrast(QRgb a, QRgb b) {
    const auto luminance = [](QRgb colour) {
        const auto linear = [](int channel) {
            const double value = channel / 255.0;
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
               0.0722 * linear(qBlue(colour));
    };
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The contrast of the text in `region` of a screenshot: the commonest colour there is the
// background, the pixel that differs most from it belongs to the text (1 where there is none).
double TextContrast(const QImage& shot, const QRect& region) {
    QHash<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xFF000000];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, Contrast(it.key(), background));
    return best;
}

// The window's other views, as the page steps call them.
class RecordingViews : public TPageViews {
public:
    void SetJoystickSheet(QWidget* sheet) override { JoystickSheets.push_back(sheet); }
    void SetJoystickParameter(std::uint16_t prmNo, std::uint16_t value) override {
        JoystickParameters.emplace_back(prmNo, value);
    }
    void OpenValueDisplay(TPrmCombo& row) override { ValueDisplays.append(row.Item->Name); }
    bool LoadFirmwareImage(const TTypeFileSettings& settings) override {
        FirmwareFiles.append(settings.FirmFileName);
        return FirmwareLoads;
    }
    void ShowFirmwareStartAddress(const QString& text) override { StartLabel = text; }

    std::vector<QWidget*> JoystickSheets;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> JoystickParameters;
    QStringList ValueDisplays;
    QStringList FirmwareFiles;
    bool FirmwareLoads = false;
    QString StartLabel;
};

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.LanguageCode = QStringLiteral("ENG");
        for (const char* folder : {"Server", "Devices", "Bmp", "OpManuals"})
            QDir(Dir.Path()).mkpath(folder);
        Config.ProgramDir = Dir.Path();
        Config.DevicePath = Dir.File("Server/");
        Config.LocalDevicePath = Dir.File("Devices/");
        Config.BmpPath = Dir.File("Bmp/");
        Config.FileCopyAtStartup = false;
        QFile::copy(kDevices + "/SingleTurn.ZQ", Config.DevicePath + "SingleTurn.ZQ");
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(Config.BmpPath + "QSE58.bmp");

        if (!Window->ComboBox1)
            Window->CreateDeviceComboBox(Window->centralWidget());
        // The window's own help and firmware buttons and manual menus: the help controls come
        // with the window, the firmware button with the page control's online controls.
        Window->CreatePageControl();
        Window->Pages->AddViews(&Views);
        Window->RefreshDeviceList(true);
        Dialogs.History.clear();
    }

    void AddTypeFile(const QString& file, const QByteArray& text) {
        QFile out(Config.DevicePath + file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        Window->RefreshDeviceList(true);
    }

    // The user picks the device in the combo box.
    void Choose(const QString& device) {
        const int index = Window->ComboBox1->findText(device);
        ASSERT_GE(index, 0) << device.toStdString();
        {
            const QSignalBlocker quiet(Window->ComboBox1);
            Window->ComboBox1->setCurrentIndex(-1);
        }
        Window->ComboBox1->setCurrentIndex(index);
        ASSERT_TRUE(Window->TypeFileLoaded);
    }

    QStringList TabCaptions() const {
        QStringList captions;
        for (int i = 0; i < Window->PageControl1->count(); ++i)
            captions << Window->PageControl1->tabText(i);
        return captions;
    }

    TPrmCombo* Row(const QString& name) const {
        for (TPrmCombo* row : *PrmComboList)
            if (row->Item->Name == name)
                return row;
        ADD_FAILURE() << "no row " << name.toStdString();
        return nullptr;
    }

    QWidget* Page(int group) const {
        int index = 1;
        for (const TPrmTabSheet* sheet : *PrmTabList)
            if (index++ == group)
                return sheet->TabSheet;
        return nullptr;
    }

    // The user moves a drop-down list to its next entry with the arrow key.
    static void ChooseNextEntry(QComboBox* box) {
        box->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(box, &release);
    }

    template <class T> T* Control(const char* name) const {
        return Window->findChild<T*>(QLatin1String(name));
    }

    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    RecordingViews Views;
    std::unique_ptr<TMain> Window;
};

TEST_F(PagesTest, GroupsBecomePagesInFileOrderAfterTheGeneralPage) {
    Choose(kSingleTurn);
    EXPECT_EQ(TabCaptions(),
              (QStringList{"Basics", "Identification", "Position", "Diagnostics", "Cams"}));
    std::vector<int> kinds;
    for (const TPrmTabSheet* sheet : *PrmTabList) {
        kinds.push_back(sheet->Kind);
        EXPECT_EQ(Window->PageControl1->indexOf(sheet->TabSheet), int(kinds.size()));
    }
    EXPECT_EQ(kinds, (std::vector<int>{kPlainPage, kPlainPage, kPlainPage, kCamPage}));
    // Only the cam page carries the cam widgets.
    EXPECT_NE(Page(4)->findChild<QWidget*>(QStringLiteral("UpdateButton")), nullptr);
    EXPECT_EQ(Page(1)->findChild<QWidget*>(QStringLiteral("UpdateButton")), nullptr);
    for (int i = 0; i < Window->PageControl1->count(); ++i)
        EXPECT_TRUE(Window->PageControl1->isTabVisible(i)) << i;

    // Row n shows item n, on the page of its group.
    ASSERT_EQ(PrmComboList->Count(), 37);
    auto item = PrmList->begin();
    for (TPrmCombo* row : *PrmComboList) {
        EXPECT_EQ(row->Item, *item++);
        EXPECT_EQ(row->Item->Changed, 0);
        EXPECT_FALSE(row->FrameIsRed());
    }
    EXPECT_EQ(Row("Device label")->ValueBox->parentWidget(), Page(1));
    EXPECT_EQ(Row("Resolution")->ValueBox->parentWidget(), Page(2));
    EXPECT_TRUE(TraceList().last().endsWith("Load TypeFile Ready"));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{});
}

TEST_F(PagesTest, RowsStackDownTheirPageAndStartAgainOnTheNext) {
    Choose(kSingleTurn);
    struct Place {
        const char* Name;
        int Top;
    };
    const Place places[] = {{"Device label", 20},    {"Serial number", 50},
                            {"Baud rate", 230},      {"Total revolutions", 290},
                            {"Resolution", 20},      {"Counting direction", 50},
                            {"Angle", 350},          {"Temperature", 20},
                            {"Save parameters", 170}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.Name);
        const TPrmCombo* row = Row(QLatin1String(place.Name));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->NameLabel->pos(), QPoint(20, place.Top));
        EXPECT_EQ(row->Frame->geometry(), QRect(200, place.Top - 7, 242, 23));
        EXPECT_EQ(row->ValueBox->geometry(), QRect(201, place.Top - 6, 240, 21));
    }
    // The cam rows take the places of their own.
    EXPECT_EQ(Row("Cam start")->ValueBox->pos(), QPoint(11, 244));
    EXPECT_EQ(Row("Nocken")->ValueBox->objectName(), "ComboBoxNumber");
}

TEST_F(PagesTest, CyclicAndComputedRowsOfferTheBigDisplay) {
    Choose(kSingleTurn);
    const QString hint = QStringLiteral("on doubleclick big displayed");
    struct Case {
        const char* Name;
        bool Hinted;
    };
    // "Operating time" is cyclic (cr), "Speed" (rps) and "Angle" computed with a constant,
    // "Control word" cyclic and writable (cx); "Serial number" is only read once.
    for (const Case& c :
         {Case{"Operating time", true}, Case{"Angle", true}, Case{"Control word", true},
          Case{"Serial number", false}, Case{"Resolution", false}}) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Row(QLatin1String(c.Name))->NameLabel->toolTip(), c.Hinted ? hint : QString());
    }
    TPrmCombo* speed = nullptr;
    for (TPrmCombo* row : *PrmComboList)
        if (row->Item->AccessType == "mathc" && row->Item->Name == "Speed")
            speed = row;
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->NameLabel->toolTip(), hint);

    const QPoint at(2, 2);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, Row("Angle")->NameLabel->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Row("Angle")->NameLabel, &twice);
    QMouseEvent plain(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(Row("Serial number")->NameLabel, &plain);
    EXPECT_EQ(Views.ValueDisplays, QStringList{"Angle"});
}

TEST_F(PagesTest, HelpTextsBecomeHintsOfHelpButtonsOnPlainPagesOnly) {
    Choose(kSingleTurn);
    EXPECT_EQ(Row("Device label")->HelpButton->toolTip(),
              "Free text stored in the device.\nAt most 32 characters.");
    EXPECT_EQ(Row("Resolution")->HelpButton->toolTip(),
              "Steps per revolution.\nPowers of two are exact.\nDefault 4096.");
    EXPECT_EQ(Row("Serial number")->HelpButton, nullptr);
    EXPECT_EQ(TypeFileSettings.HelpButtonCount, 3);
    // The permanent help is off: the info button is offered, up, and the help buttons wait.
    auto* info = Control<QToolButton>("InfoButton");
    EXPECT_FALSE(info->isHidden());
    EXPECT_FALSE(info->isChecked());
    EXPECT_TRUE(Row("Device label")->HelpButton->isHidden());
}

TEST_F(PagesTest, ALoadWithTheInfoButtonDownLeavesButtonAndRowsUp) {
    Choose(kSingleTurn);
    auto* info = Control<QToolButton>("InfoButton");
    info->click();
    ASSERT_TRUE(info->isChecked());
    ASSERT_FALSE(Row("Device label")->HelpButton->isHidden());
    // The rows are built again while the button is still down.
    Choose(kSingleTurn);
    EXPECT_FALSE(info->isChecked());
    EXPECT_TRUE(Row("Device label")->HelpButton->isHidden());
    info->click();
    EXPECT_FALSE(Row("Device label")->HelpButton->isHidden()) << "the first click shows them";
}

// The info button shows the rows' help buttons that are enabled and hides them all again; the
// button of a row the options made invisible stays hidden.
TEST_F(PagesTest, InfoButtonShowsTheEnabledRowHelpButtons) {
    Choose(kSingleTurn);
    const QList<QWidget*> buttons = Window->HelpInfoButtons();
    ASSERT_EQ(buttons.size(), 3);
    const TPrmCombo* invisible = Row("Resolution");
    Window->EnableHelpInfoButton(invisible->Item->PrmNo, false);
    QToolButton* info = Window->InfoButton;
    info->click();
    ASSERT_TRUE(info->isChecked());
    for (const QWidget* button : buttons)
        EXPECT_EQ(!button->isHidden(), button != invisible->HelpButton)
            << button->objectName().toStdString();
    info->click();
    for (const QWidget* button : buttons)
        EXPECT_TRUE(button->isHidden()) << button->objectName().toStdString();
}

// A row help button's hint shows in aqua; the hints of other controls keep the default colours.
TEST_F(PagesTest, RowHelpHintsShowInAquaAndOtherHintsKeepTheDefaults) {
    Choose(kSingleTurn);
    Window->show();
    Window->InfoButton->click();
    QToolButton* help = Row("Device label")->HelpButton;
    ASSERT_FALSE(help->isHidden());
    QToolButton* other = Window->InfoButton;
    ASSERT_FALSE(other->toolTip().isEmpty());
    const QColor before = QToolTip::palette().color(QPalette::ToolTipBase);
    QHelpEvent onHelp(QEvent::ToolTip, QPoint(2, 2), help->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(help, &onHelp);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0x00, 0xFF, 0xFF));
    EXPECT_EQ(QToolTip::text(), "Free text stored in the device.\nAt most 32 characters.");
    QHelpEvent onOther(QEvent::ToolTip, QPoint(2, 2), other->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(other, &onOther);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), before);
    QToolTip::hideText();
}

TEST_F(PagesTest, HelpOnCamPageGivesNoHelpButton) {
    AddTypeFile("Cams.ZQ",
                TypeFile("Cam unit", "Cams,N",
                         {{"Position", {"PrmNo=0x6000", "AccessType=cr,100", "Type=LONG"}},
                          {"Cam start", {"PrmNo=0x6001", "AccessType=rw", "Type=LONG"}}}));
    QFile help(Config.DevicePath + "Cams.ZQ");
    ASSERT_TRUE(help.open(QIODevice::Append));
    help.write("[HelpTextENG.1.1]\r\n1=Where the cam starts.\r\n");
    help.close();
    Choose("Cam unit");
    EXPECT_EQ(TabCaptions(), (QStringList{"Basics", "Cams"}));
    EXPECT_EQ(PrmTabList->Head()->Kind, kCamPage);
    EXPECT_EQ(Row("Cam start")->HelpButton, nullptr);
    EXPECT_EQ(TypeFileSettings.HelpButtonCount, 0);
    EXPECT_TRUE(Control<QToolButton>("InfoButton")->isHidden());
}

TEST_F(PagesTest, PermanentHelpSetsTheInfoButtonDownAndRunsIt) {
    Config.AdditionalHelpPermanent = true;
    auto* info = Control<QToolButton>("InfoButton");
    int clicks = 0;
    QObject::connect(info, &QToolButton::clicked, [&clicks] { ++clicks; });
    Choose(kSingleTurn);
    EXPECT_FALSE(info->isHidden());
    EXPECT_TRUE(info->isChecked());
    EXPECT_EQ(clicks, 1);
}

TEST_F(PagesTest, GeneralPageShowsPictureDateAndFileHint) {
    QFile(Dir.File("OpManuals/Manual_QSE58_EN.pdf")).open(QIODevice::WriteOnly);
    Choose(kSingleTurn);
    EXPECT_EQ(Window->PageControl1->widget(0), Window->TabSheet1);
    EXPECT_TRUE(Window->TabSheet1->isAncestorOf(Window->ComboBox1));
    EXPECT_FALSE(Window->Image1->isHidden());
    EXPECT_EQ(Window->Image1->property("Tag").toInt(), 1);
    EXPECT_EQ(Window->Image1->pixmap().size(), QSize(120, 80));
    EXPECT_EQ(Window->DevFileDate->text(), "14.03.2023");
    EXPECT_FALSE(Window->DevFileDate->isHidden());
    EXPECT_FALSE(Window->Label5->isHidden());
    EXPECT_EQ(Window->Label5->text(), "from : ");
    EXPECT_EQ(Window->Bez1->toolTip(), Config.DevicePath + "SingleTurn.ZQ");
    // The manual exists, the pin assignment does not.
    EXPECT_TRUE(Control<QAction>("Betriebsanleitung1")->isVisible());
    EXPECT_FALSE(Control<QAction>("Steckerbelegung1")->isVisible());

    // Without its picture file the device shows none, after telling so.
    QFile::remove(Config.BmpPath + "QSE58.bmp");
    AddTypeFile("Other.ZQ",
                TypeFile("Other", "Values",
                         {{"Position", {"PrmNo=0x0100", "AccessType=cr,100", "Type=LONG"}}}));
    Choose(kSingleTurn);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"BMP-File not found !"});
    EXPECT_TRUE(Window->Image1->isHidden());
    EXPECT_EQ(Window->Image1->property("Tag").toInt(), 0);

    // The language texts reach the general page's tab.
    SetLanguage(QStringLiteral("GER"));
    Window->ApplyLanguageTexts();
    EXPECT_EQ(Window->PageControl1->tabText(0), "Grundeinstellungen");
    EXPECT_EQ(Window->Bez1->text(), QString::fromUtf8("Gerätedatei"));
}

TEST_F(PagesTest, GeneralPageCaptionsEveryValueOnItsLine) {
    Choose(kSingleTurn);
    Window->ShowArticleNumber(QStringLiteral("32113874"));
    Window->ShowSerialNumber(QStringLiteral("77"));
    Window->resize(800, 600);
    Window->show();
    Window->PageControl1->setCurrentIndex(0);
    QApplication::processEvents();

    struct Line {
        const char* Caption;
        const char* Text;
        const char* Value;
    };
    const Line lines[] = {
        {"Bez1", "Device-file", "ComboBox1"},
        {"Label5", "from : ", "DevFileDate"},
        {"Bez5", "Device", "DeviceLabel"},
        {"Bez6", "Firmware-version", "FirmwareLabel"},
        {"Bez7", "Firmware-date", "FirmwareDateLabel"},
        {"BaudRateCaption", "Baudrate", "Label4"},
        {"Label6", "Art-No", "ArtLabel"},
        {"Label7", "Ser-No", "SerLabel"},
    };
    // The device's own texts form one column of captions.
    QList<int> infoCaptionLefts;
    for (const Line& line : lines) {
        SCOPED_TRACE(line.Caption);
        const auto* caption = Window->TabSheet1->findChild<QLabel*>(QLatin1String(line.Caption));
        const auto* value = Window->TabSheet1->findChild<QWidget*>(QLatin1String(line.Value));
        ASSERT_TRUE(caption && value);
        EXPECT_EQ(caption->text(), QLatin1String(line.Text));
        ASSERT_TRUE(caption->isVisible() && value->isVisible());
        // Caption in front of its value, on the same line.
        const QRect captionPlace(caption->mapTo(Window->TabSheet1, QPoint(0, 0)), caption->size());
        const QRect valuePlace(value->mapTo(Window->TabSheet1, QPoint(0, 0)), value->size());
        EXPECT_LT(captionPlace.right(), valuePlace.left());
        EXPECT_NEAR(captionPlace.center().y(), valuePlace.center().y(), 3);
        if (&line >= &lines[2])
            infoCaptionLefts << captionPlace.left();
    }
    EXPECT_EQ(infoCaptionLefts, QList<int>(6, infoCaptionLefts.value(0)));
    // Inside the group and outside it, the values start at one place.
    EXPECT_EQ(Window->ComboBox1->mapTo(Window->TabSheet1, QPoint(0, 0)).x(),
              Control<QLabel>("DeviceLabel")->mapTo(Window->TabSheet1, QPoint(0, 0)).x());
    EXPECT_EQ(Control<QLabel>("ArtLabel")->text(), "490-01234");
    const auto* info = Window->TabSheet1->findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title(), "Device-Info");
    EXPECT_TRUE(info->isAncestorOf(Control<QLabel>("DeviceLabel")));
    EXPECT_TRUE(info->isAncestorOf(Control<QLabel>("SerLabel")));

    // The parameter file's project, owner and comment: captions in the first column of their
    // panel, whose memo line takes the height that is left.
    const auto* project = Window->TabSheet1->findChild<QWidget*>(QStringLiteral("ProjectPanel"));
    ASSERT_TRUE(project);
    auto* grid = qobject_cast<QGridLayout*>(project->layout());
    ASSERT_TRUE(grid);
    const char* const projectCaptions[][2] = {
        {"Bez2", "Project"}, {"Bez3", "Worker"}, {"Bez4", "Comment"}};
    for (int line = 0; line < 3; ++line) {
        auto* item = grid->itemAtPosition(line, 0);
        ASSERT_TRUE(item && item->widget()) << line;
        EXPECT_EQ(item->widget()->objectName(), QLatin1String(projectCaptions[line][0]));
        EXPECT_EQ(static_cast<QLabel*>(item->widget())->text(),
                  QLatin1String(projectCaptions[line][1]));
    }
    EXPECT_GT(grid->rowStretch(2), 0);

    // A new device hides the numbers with their captions; the captions follow the language.
    Window->ComboBox1->setEditText({});
    Window->ComboBox1Change();
    EXPECT_FALSE(Control<QLabel>("Label6")->isVisible());
    EXPECT_FALSE(Control<QLabel>("Label7")->isVisible());
    SetLanguage(QStringLiteral("GER"));
    Window->ApplyLanguageTexts();
    EXPECT_EQ(info->title(), QString::fromUtf8("Geräte-Info"));
    EXPECT_EQ(Control<QLabel>("Bez6")->text(), "Firmware-Version");
    EXPECT_EQ(Control<QLabel>("Bez3")->text(), "Bearbeiter");
}

TEST_F(PagesTest, DeviceCommandsFollowTheFile) {
    Config.ZQICReadingEnable = true;
    Window->ZQICButton->hide();
    Choose(kSingleTurn);
    EXPECT_TRUE(Control<QAction>("DeviceReset1")->isVisible());
    EXPECT_TRUE(Control<QAction>("Werkseinstellung1")->isVisible());
    EXPECT_FALSE(Control<QAction>("FehlerSpeicher1")->isVisible());
    EXPECT_FALSE(Window->ZQICButton->isHidden());
    EXPECT_FALSE(Window->ZQICValue->isHidden());

    // A file without the switches hides the commands again; without ZQIC reading the controls
    // keep what they had.
    Config.ZQICReadingEnable = false;
    AddTypeFile("Plain.ZQ",
                TypeFile("Plain", "Values",
                         {{"Position", {"PrmNo=0x0100", "AccessType=cr,100", "Type=LONG"}}}));
    Choose("Plain");
    EXPECT_FALSE(Control<QAction>("DeviceReset1")->isVisible());
    EXPECT_FALSE(Control<QAction>("Werkseinstellung1")->isVisible());
    EXPECT_FALSE(Window->ZQICButton->isHidden());
}

TEST_F(PagesTest, FirmwareButtonIsOfferedOnlyForALoadedImageOrTheTabSwitch) {
    auto* firmware = Control<QToolButton>("FirmwareButton");
    Choose(kSingleTurn);
    EXPECT_EQ(Views.FirmwareFiles, QStringList{"QSE58_V210.bin"});
    EXPECT_EQ(Views.StartLabel, "0x2000");
    EXPECT_TRUE(firmware->isHidden());

    Views.FirmwareLoads = true;
    Choose(kSingleTurn);
    EXPECT_FALSE(firmware->isHidden());
    EXPECT_FALSE(firmware->isEnabled());

    Views.FirmwareLoads = false;
    StartPrmFlags |= kSwitchTab;
    AddTypeFile("Plain.ZQ",
                TypeFile("Plain", "Values",
                         {{"Position", {"PrmNo=0x0100", "AccessType=cr,100", "Type=LONG"}}}));
    Choose("Plain");
    EXPECT_FALSE(firmware->isHidden());
    EXPECT_FALSE(firmware->isEnabled());
    StartPrmFlags &= ~kSwitchTab;
}

TEST_F(PagesTest, OpenDialogTakesTheBrandFilterOnlyWithTheGraphMenu) {
    Window->Graphic1->setVisible(false);
    Window->OpenDialog1Filter = "kept";
    Choose(kSingleTurn);
    EXPECT_EQ(Window->OpenDialog1Filter, "kept");

    Window->Graphic1->setVisible(true);
    Choose(kSingleTurn);
    EXPECT_EQ(Window->OpenDialog1Filter, BrandFileFilter);
    EXPECT_EQ(Window->OpenDialog1DefaultExt, "*.PRM");
}

TEST_F(PagesTest, InvertToggleWalksTheEntriesAndStartsOverAfterAShorterReload) {
    AddTypeFile("Inverter.ZQ",
                TypeFile("Inverter", "Outputs",
                         {{"Position", {"PrmNo=0x0100", "AccessType=cr,100", "Type=LONG"}},
                          {"Output,Invertieren",
                           {"PrmNo=0x0101", "AccessType=rw", "Select=3", "Type=BYTE"},
                           {"normal", "inverted", "blinking"}}}));
    Choose("Inverter");
    TPrmCombo* output = Row("Output");
    ASSERT_TRUE(output->SendButton);
    std::vector<int> picked;
    for (int i = 0; i < 2; ++i) {
        Window->ToggleInvertRow();
        picked.push_back(output->ValueBox->currentIndex());
    }
    EXPECT_EQ(picked, (std::vector<int>{0, 1}));
    EXPECT_EQ(output->Item->Changed, 1);
    EXPECT_TRUE(output->FrameIsRed());
    EXPECT_EQ(Window->InvertIndex, 2);

    // The device's own file has two entries: the toggle starts over and wraps at its end.
    Choose(kSingleTurn);
    EXPECT_EQ(Window->InvertIndex, 0);
    output = Row("Output");
    picked.clear();
    for (int i = 0; i < 3; ++i) {
        Window->ToggleInvertRow();
        picked.push_back(output->ValueBox->currentIndex());
    }
    EXPECT_EQ(picked, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(Window->ParameterState, 3);

    // The row's own button toggles too, then asks for the link.
    output->SendButton->click();
    EXPECT_EQ(output->ValueBox->currentIndex(), 1);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"Please start communication first !"});
}

TEST_F(PagesTest, InvertToggleLeavesRowsWithoutAChoiceAlone) {
    AddTypeFile(
        "Single.ZQ",
        TypeFile("Single", "Outputs",
                 {{"Position", {"PrmNo=0x0100", "AccessType=cr,100", "Type=LONG"}},
                  {"Output,Invertieren",
                   {"PrmNo=0x0101", "AccessType=rw", "Select=1", "Min=0", "Max=0", "Type=BYTE"}}}));
    Choose("Single");
    Window->ToggleInvertRow();
    EXPECT_EQ(Row("Output")->Item->Changed, 0);
    EXPECT_EQ(Window->InvertIndex, 0);

    Window->ComboBox1->setEditText({});
    Window->ToggleInvertRow(); // no rows at all
    EXPECT_EQ(Window->InvertIndex, 0);
}

TEST_F(PagesTest, JoystickPageGetsItsCurvePictureAndParameters) {
    QDir(Dir.Path()).mkpath("bmp");
    // Each curve's picture has a colour of its own.
    const QColor curveColours[] = {Qt::white, Qt::darkGray};
    for (int curve = 0; curve < 2; ++curve) {
        QImage picture(552, 327, QImage::Format_RGB32);
        picture.fill(curveColours[curve]);
        picture.save(Dir.File(QStringLiteral("bmp/JoystickKurve_%1.bmp").arg(curve)));
    }
    const auto colourOf = [](const QLabel* image) {
        return image->pixmap().toImage().pixelColor(0, 0);
    };
    AddTypeFile(
        "Joystick.ZQ",
        TypeFile("Joystick", "Joystick",
                 {{"Axis X", {"PrmNo=0x5000", "AccessType=cr,100", "Default=7", "Type=WORD"}},
                  {"Gain", {"PrmNo=0x5100", "AccessType=rw", "Default=0x12345", "Type=LONG"}},
                  {"Curve",
                   {"PrmNo=0x5105", "AccessType=rw", "Select=3", "Type=BYTE"},
                   {"linear", "progressive", "custom"}},
                  {"Beep", {"PrmNo=0x0200", "AccessType=rw", "Type=BYTE"}}}));
    Choose("Joystick");
    QWidget* page = Page(1);
    EXPECT_EQ(Views.JoystickSheets, std::vector<QWidget*>{page});
    EXPECT_EQ(Views.JoystickParameters, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{
                                            {0x5000, 7}, {0x5100, 0x2345}, {0x5105, 0}}));
    auto images = page->findChildren<QLabel*>(QStringLiteral("JoystickImage"));
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0]->geometry(), QRect(20, 8, 552, 327));
    EXPECT_EQ(Window->Pages->JoystickImage, images[0]);

    // The picture lies under the rows: a click on a value reaches its box.
    Window->resize(800, 600);
    Window->show();
    Window->PageControl1->setCurrentWidget(page);
    QApplication::processEvents();
    const auto expectBoxesOnTop = [&] {
        for (const char* name : {"Axis X", "Gain", "Curve"}) {
            QComboBox* box = Row(QLatin1String(name))->ValueBox;
            QWidget* hit = page->childAt(box->geometry().center());
            EXPECT_TRUE(hit == box || box->isAncestorOf(hit))
                << name << " is covered by " << (hit ? hit->objectName().toStdString() : "nothing");
        }
    };
    expectBoxesOnTop();

    // The user chooses a curve: its picture replaces the old one, under the rows again; a curve
    // without a file keeps the picture there is.
    EXPECT_EQ(colourOf(images[0]), curveColours[0]);
    ChooseNextEntry(Row("Curve")->ValueBox);
    EXPECT_EQ(Row("Curve")->ValueBox->currentIndex(), 1);
    EXPECT_TRUE(Row("Curve")->FrameIsRed());
    images = page->findChildren<QLabel*>(QStringLiteral("JoystickImage"));
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(colourOf(images[0]), curveColours[1]);
    EXPECT_EQ(Window->Pages->JoystickImage, images[0]);
    expectBoxesOnTop();
    QLabel* shown = images[0];
    ChooseNextEntry(Row("Curve")->ValueBox);
    EXPECT_EQ(Row("Curve")->ValueBox->currentIndex(), 2);
    EXPECT_EQ(page->findChildren<QLabel*>(QStringLiteral("JoystickImage")), QList<QLabel*>{shown});

    // The picture goes with its page.
    Choose(kSingleTurn);
    EXPECT_EQ(Window->Pages->JoystickImage, nullptr);
}

TEST_F(PagesTest, EveryValueTextReadsClearlyOnTheScreen) {
    const QStringList bar = {"Min=0", "Max=100", "AccessType=cr,100", "Type=LONG,L"};
    AddTypeFile(
        "Readable.ZQ",
        TypeFile("Readable", "Values",
                 {{"Setpoint,mm", {"PrmNo=0x0100", "AccessType=rw", "Default=12345", "Type=LONG"}},
                  {"Position,mm", {"PrmNo=0x0101", "AccessType=ro", "Default=67890", "Type=LONG"}},
                  {"Speed,rpm", {"PrmNo=0x0102", "AccessType=cr,100", "Default=4321", "Type=LONG"}},
                  {"Sum,mm",
                   {"PrmNo=0x0103", "AccessType=mathc", "Min=0x0100", "Max=5", "Select=1000",
                    "Type=LONG"}},
                  {"Mode",
                   {"PrmNo=0x0104", "AccessType=ro", "Select=3", "Type=BYTE"},
                   {"off", "slow", "fast"}},
                  {"Command,mm", {"PrmNo=0x0105", "AccessType=wo", "Default=99", "Type=LONG"}},
                  {"Control,mm", {"PrmNo=0x0106", "AccessType=cx,250", "Default=77", "Type=LONG"}},
                  {"Full,%", QStringList{"PrmNo=0x0107", "Default=100"} + bar},
                  {"Empty,%", QStringList{"PrmNo=0x0108", "Default=0"} + bar},
                  {"Half,%", QStringList{"PrmNo=0x0109", "Default=50"} + bar}}));
    Choose("Readable");
    Window->resize(800, 600);
    Window->show();
    Window->PageControl1->setCurrentWidget(Page(1));
    QApplication::processEvents();
    const QImage shot = Window->grab().toImage();
    const auto onScreen = [this](const QWidget* widget, const QRect& rect) {
        return QRect(widget->mapTo(Window.get(), rect.topLeft()), rect.size());
    };

    // Read-only, cyclic and computed values are not editable, yet as legible as the others. The
    // text stands in the left part of the box, clear of its frame and its arrow.
    struct BoxCase {
        const char* Name;
        bool Editable;
    };
    for (const BoxCase& c : {BoxCase{"Setpoint", true}, BoxCase{"Position", false},
                             BoxCase{"Speed", false}, BoxCase{"Sum", false}, BoxCase{"Mode", false},
                             BoxCase{"Command", true}, BoxCase{"Control", true}}) {
        SCOPED_TRACE(c.Name);
        const QComboBox* box = Row(QLatin1String(c.Name))->ValueBox;
        ASSERT_TRUE(box->isVisible());
        EXPECT_EQ(box->isEnabled(), c.Editable);
        const QRect text(4, 4, box->width() * 2 / 3, box->height() - 8);
        EXPECT_GE(TextContrast(shot, onScreen(box, text)), 4.5);
    }
    EXPECT_EQ(Row("Sum")->ValueBox->currentText(), "12350");

    // A bar's percentage, over the filled part and over the rest.
    struct BarCase {
        const char* Name;
        int FromPercent;
        int ToPercent;
    };
    for (const BarCase& c : {BarCase{"Full", 0, 100}, BarCase{"Empty", 0, 100},
                             BarCase{"Half", 0, 50}, BarCase{"Half", 50, 100}}) {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.FromPercent));
        const TGauge* gauge = Row(QLatin1String(c.Name))->Gauge;
        ASSERT_TRUE(gauge && gauge->isVisible());
        const QRect inner = gauge->rect().adjusted(3, 3, -3, -3);
        const int from = inner.left() + inner.width() * c.FromPercent / 100;
        const int to = inner.left() + inner.width() * c.ToPercent / 100 - 1;
        const QRect part(QPoint(from + 1, inner.top()), QPoint(to - 1, inner.bottom()));
        EXPECT_GE(TextContrast(shot, onScreen(gauge, part)), 4.5);
    }

    // The device texts of the general page.
    Window->PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    const QImage general = Window->grab().toImage();
    for (const char* name : {"DevFileDate", "DeviceLabel", "FirmwareLabel"}) {
        SCOPED_TRACE(name);
        const auto* value = Control<QLabel>(name);
        ASSERT_TRUE(value && value->isVisible());
        EXPECT_GE(TextContrast(general, onScreen(value, value->rect())), 4.5);
    }
}

TEST_F(PagesTest, VisaSwitchShowsHiddenRowsAndTheirButtons) {
    Choose(kSingleTurn);
    EXPECT_TRUE(Row("Service value")->NameLabel->isHidden());

    StartPrmFlags |= kSwitchVisa;
    Choose(kSingleTurn);
    StartPrmFlags &= ~kSwitchVisa;
    EXPECT_FALSE(Row("Service value")->NameLabel->isHidden());
    EXPECT_FALSE(Row("Service value")->ValueBox->isHidden());
    EXPECT_FALSE(Row("Save parameters")->SendButton->isHidden());
    EXPECT_FALSE(Row("Output")->SendButton->isHidden());
}

TEST_F(PagesTest, RefreshAllRowsShowsPcValuesAndClearsEditsOnlyWhenAsked) {
    Choose(kSingleTurn);
    TPrmCombo* offset = Row("Offset");
    TPrmCombo* direction = Row("Counting direction");
    EXPECT_EQ(offset->ValueBox->currentText(), "-5");
    StoreValue16(offset->Item->PcValue, 12);
    StoreValue8(direction->Item->PcValue, 1);
    offset->MarkEdited();

    Window->RefreshAllRows(false);
    EXPECT_EQ(offset->ValueBox->currentText(), "12");
    EXPECT_EQ(direction->ValueBox->currentIndex(), 1);
    EXPECT_TRUE(offset->FrameIsRed());
    EXPECT_EQ(offset->Item->Changed, 1);

    Window->RefreshAllRows(true);
    EXPECT_FALSE(offset->FrameIsRed());
    EXPECT_EQ(offset->Item->Changed, 0);

    // After a load the rows show their values, edits stay marked.
    StoreValue16(offset->Item->PcValue, 33);
    offset->MarkEdited();
    Window->RefreshRowsAfterLoad();
    EXPECT_EQ(offset->ValueBox->currentText(), "33");
    EXPECT_TRUE(offset->FrameIsRed());

    // Without rows there is nothing to refresh.
    Window->ComboBox1->setEditText({});
    EXPECT_TRUE(PrmComboList->IsEmpty());
    Window->RefreshRowsAfterLoad();
}

TEST_F(PagesTest, RowsOfTheRealisticDeviceNeitherOverlapNorCutTheirTexts) {
    Choose(kSingleTurn);
    Window->resize(800, 600);
    Window->show();
    for (const TPrmTabSheet* sheet : *PrmTabList) {
        Window->PageControl1->setCurrentWidget(sheet->TabSheet);
        QApplication::processEvents();
        if (sheet->Kind == kCamPage)
            continue;
        for (const TPrmCombo* row : *PrmComboList) {
            if (row->ValueBox->parentWidget() != sheet->TabSheet || !row->Item->Visible)
                continue;
            SCOPED_TRACE(row->Item->Name.toStdString());
            const QRect name = row->NameLabel->geometry();
            EXPECT_GE(name.width(), row->NameLabel->sizeHint().width());
            EXPECT_LT(name.right(), row->Frame->geometry().left());
            if (!row->UnitLabel->isHidden()) {
                const QRect unit = row->UnitLabel->geometry();
                EXPECT_GE(unit.width(), row->UnitLabel->sizeHint().width());
                EXPECT_LE(unit.right(), sheet->TabSheet->width());
            }
            EXPECT_LE(row->ValueBox->geometry().bottom(), sheet->TabSheet->height());
        }
    }
    const QString shots = qEnvironmentVariable("QNTL_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        for (int i = 0; i < Window->PageControl1->count(); ++i) {
            Window->PageControl1->setCurrentIndex(i);
            QApplication::processEvents();
            Window->grab().save(QStringLiteral("%1/pages-%2.png").arg(shots).arg(i));
        }
    }
}

} // namespace
