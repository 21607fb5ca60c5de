#include "app/tools/FirmUpdForm.h"

#include "app/dialogs/Global.h"
#include "app/files/GrafProgFrm.h"
#include "app/files/GraphMode.h"
#include "app/model/LanguageTable.h"
#include "app/model/TypeFileReader.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/PageBuilder.h"
#include "app/program/StartSwitches.h"
#include "app/tools/BlockValues.h"
#include "app/tools/FirmwareFiles.h"
#include "app/tools/FirmwareImage.h"
#include "app/tools/GrafSelectFrm.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "tests/common/FakeLibrary.h"
#include "tests/common/StartupTestSupport.h"
#include "tests/fakelink/FakeLinkControl.h"
#include "tests/fakelink/FakeProgramDir.h"

#include "tests/common/ProgramFolders.h"
#include "tests/common/SimulatedDevice.h"
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The device block as the device describes its installed firmware (big-endian words).
std::vector<std::uint8_t> DeviceBlockBytes(std::uint16_t start, std::uint16_t end,
                                           std::uint16_t checkSum) {
    std::vector<std::uint8_t> block(32, 0);
    const char date[] = "01.02.26";
    std::copy(date, date + 8, block.begin() + 4);
    block[12] = static_cast<std::uint8_t>(start >> 8);
    block[13] = static_cast<std::uint8_t>(start);
    block[14] = static_cast<std::uint8_t>(end >> 8);
    block[15] = static_cast<std::uint8_t>(end);
    block[16] = static_cast<std::uint8_t>(checkSum >> 8);
    block[17] = static_cast<std::uint8_t>(checkSum);
    return block;
}

std::vector<std::uint8_t> Pattern(std::size_t length, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(length);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random() % 255 + 1); // never 0: the last byte counts
    return bytes;
}

// Holds `bytes` as the loaded image `name` at `start`.
void HoldImage(const std::vector<std::uint8_t>& bytes, std::int32_t start, const QString& name) {
    FirmwareImage.Release();
    FirmwareImage.Assign(bytes);
    FirmwareImage.FirmFileName = name;
    FirmwareImage.FirmFilePath = name;
    FirmwareImage.FirmwareStartAddress = start;
    FirmwareImage.FirmwareLastOffset = static_cast<std::int32_t>(bytes.size()) - 1;
    FirmwareImage.FirmwareCheckSum = static_cast<std::int32_t>(ByteSum(bytes));
    FirmwareImage.FirmwareLoadState = kFirmwareImageValid;
}

// Points `Global` at a settings dialog of one test and sets the brand-picture click count for as
// long as it lives, so that a failed assertion leaves neither behind for the tests that follow.
class GlobalDialogScope {
public:
    explicit GlobalDialogScope(TGlobal* settings) : Previous(Global) {
        Global = settings;
        ImageClickCount = 0;
    }
    ~GlobalDialogScope() {
        Global = Previous;
        ImageClickCount = 0;
    }
    GlobalDialogScope(const GlobalDialogScope&) = delete;
    GlobalDialogScope& operator=(const GlobalDialogScope&) = delete;

private:
    TGlobal* Previous;
};

void ForgetFirmware() {
    FirmwareImage.Release();
    FirmwareImage = TFirmwareImage();
    DeviceReadBuffer.Release();
    DeviceBlock = TDeviceBlock();
    DeviceCheckSum = 0;
    SecurityCopyState = TSecurityCopyState();
    TypeFileSettings = TTypeFileSettings();
}

// The main window and the firmware window against the fake library, whose status the test sets.
class FirmUpdFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Fakes.IsValid());
        ASSERT_TRUE(Fakes.CopyFake("QNTLMAIN"));
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        StartPrmFlags = 0;
        SetAppClock(&Clock);
        ForgetFirmware();
        Window = std::make_unique<TMain>();
        Main = Window.get();
        SetLanguage(QStringLiteral("ENG"));
        ASSERT_TRUE(LoadFakeLibrary(Fakes, Fake, "QNTLMAIN"));
        DllLoaded = true;
        Window->CreateOnlineControls();
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = QStringLiteral("127.0.0.1:4000");
        QDir(Dir.Path()).mkpath(QStringLiteral("Devices"));
        Dir.Write(QStringLiteral("Devices/Dev.ZQ"), "[FileInfo]\r\nDate=01.01.2026\r\n");
        TypeFileSettings.TypeFileName = Dir.File(QStringLiteral("Devices/Dev.ZQ"));
        TypeFileSettings.TypeFileBaseName = QStringLiteral("Dev.ZQ");
        Form = std::make_unique<TFirmUpdForm>();
        FirmUpdForm = Form.get();
        Window->OnlineButtonClick();
        ASSERT_TRUE(Window->OnlineActive);
        Dialogs.History.clear();
    }
    void TearDown() override {
        Form.reset();
        Window.reset();
        Main = nullptr;
        DeviceLinkApi().Unload();
        DllLoaded = false;
        SetAppClock(nullptr);
        StartPrmFlags = 0;
        ForgetFirmware();
    }

    // One online tick seeing `status`.
    void Tick(int32_t status) {
        Fake.SetStatus(status);
        Window->Timer1Timer();
    }
    // The window as the firmware button shows it (not blocking the test).
    void Open() {
        Form->show();
        Dialogs.History.clear();
        Fake.ClearCalls();
    }
    std::vector<std::string> Calls(const char* prefix = "DLL") const {
        std::vector<std::string> lines;
        for (const std::string& line : FakeCallLines(Fake.Calls()))
            if (line.rfind(prefix, 0) == 0 && line.rfind("DLLGetStatus", 0) != 0 &&
                line.rfind("DLLGetFWStatus", 0) != 0 && line.rfind("DLLGetTelegrams", 0) != 0)
                lines.push_back(line);
        return lines;
    }
    QString Panel0() const { return Window->StatusPanels[0]->text(); }

    TFakeProgramDir Fakes;
    ProgramDirScope Dir;
    ManualClock Clock;
    ScriptedDialogs Dialogs;
    TFakeLinkControl Fake;
    std::unique_ptr<TMain> Window;
    std::unique_ptr<TFirmUpdForm> Form;
};

TEST_F(FirmUpdFormTest, WriteReadsTheSecurityCopyFirstThenWritesAndClosesOffline) {
    const std::vector<std::uint8_t> image = Pattern(0x300, 1);
    HoldImage(image, 0x1000, QStringLiteral("ENC500.bin"));
    const std::vector<std::uint8_t> old = Pattern(0x200, 2);
    Open();
    Fake.SetMemory(DeviceBlockBytes(0x1000, 0x11FF, ByteSum(old) & 0xFFFF).data(), 32);

    Form->WriteFWButton->click();
    EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::DeviceBlockBeforeWrite);
    EXPECT_EQ(Calls(), std::vector<std::string>{"DLLDeviceBlockRead()"});
    EXPECT_FALSE(Form->WriteFWButton->isEnabled());
    Tick(21);
    Fake.SetMemory(old.data(), static_cast<int32_t>(old.size()));
    Tick(LinkState::ReadDone);
    EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::SecurityCopyRead);
    EXPECT_EQ(Form->StartReadAdr->text(), "0x1000");
    EXPECT_EQ(Form->ReadLength->text(), "0x01FF");
    EXPECT_EQ(Calls().back(), "DLLStartFWRead(4096,511)");
    EXPECT_EQ(Form->StatusText->text(), LanguageText(142));
    Tick(LinkState::ReadRunning);
    Tick(LinkState::ReadDone);
    EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::FirmwareWrite);
    const QString copy = Dir.File(QStringLiteral("Devices/BackUps/ENC500-000.sec"));
    EXPECT_EQ(Dir.Read(QStringLiteral("Devices/BackUps/ENC500-000.sec")),
              QByteArray(reinterpret_cast<const char*>(old.data()), 0x200))
        << "the copy holds the old firmware up to its last byte";
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(141) + copy});
    EXPECT_EQ(Calls().back(), "DLLStartFW(4096,767," + std::to_string(ByteSum(image)) + ",1)");
    EXPECT_EQ(Form->ProgressBar1->maximum(), 767 / 240);
    EXPECT_EQ(Form->StatusText->text(), LanguageText(137));

    std::vector<std::uint8_t> sent(0x400);
    std::array<std::uint8_t, 10> remark{};
    ASSERT_EQ(Fake.GetFirmware(sent.data(), 0x400, remark.data()), 0x300);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), sent.begin()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(remark.data()), 10), "Normal Dev");

    Fake.SetResult("DLLGetFWStatus", 2);
    Tick(LinkState::FirmwareWriteRunning);
    EXPECT_EQ(Form->ProgressBar1->value(), 2);
    Dialogs.History.clear();
    Fake.ClearCalls();
    Tick(LinkState::FirmwareWriteDone);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLCloseComm()"));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"Firmware-Download ready !!"});
    EXPECT_EQ(Panel0(), "Firmware-Download ready !!");
    EXPECT_FALSE(FirmwareImage.Loaded()) << "a close releases the image";
}

TEST_F(FirmUpdFormTest, WriteStartsAtOnceWithoutSecurityCopy) {
    struct Case {
        const char* Name;
        uint16_t Switches;
        bool CopyOn;
        const char* Firmware;
        bool UseCopy;
    };
    const Case cases[] = {{"hex switch", kSwitchHex, true, "V1.00", false},
                          {"tab switch", kSwitchTab, true, "V1.00", false},
                          {"copy switched off", 0, false, "V1.00", false},
                          {"boot loader", 0, true, "Boot", false},
                          {"restoring a copy", 0, true, "V1.00", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HoldImage(Pattern(0x40, 3), 0x2000, QStringLiteral("ENC500.bin"));
        StartPrmFlags = c.Switches;
        TypeFileSettings.SecurityCopyOn = c.CopyOn;
        Window->findChild<QLabel*>("FirmwareLabel")->setText(QString::fromLatin1(c.Firmware));
        Open();
        Form->UseSecCopyCheckBox->setChecked(c.UseCopy);
        Form->WriteFWButton->click();
        ASSERT_FALSE(Calls().empty());
        EXPECT_EQ(Calls().front(),
                  "DLLStartFW(8192,63," + std::to_string(ByteSum(Pattern(0x40, 3))) + ",1)");
        EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::FirmwareWrite);
        Form->ClearFirmwareState();
        Form->hide();
    }
}

TEST_F(FirmUpdFormTest, RemarkLimitCountsCodePageBytes) {
    struct Case {
        QString Remark;
        bool Visible;
        bool Accepted;
        const char* Sent;
    };
    const Case cases[] = {
        {QStringLiteral("1234567890"), true, true, "1234567890"},
        {QStringLiteral("12345678901"), true, false, ""},
        {QStringLiteral("12345678901"), false, false, ""},
        {QString::fromUtf8("\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82"
                           "\xAC\xC3\xA4\xC3\xB6"),
         true, true, "\xE4\xF6\xFC\x80\xE4\xF6\xFC\x80\xE4\xF6"},
        {QStringLiteral("Rem"), false, true, "Normal Dev"},
    };
    StartPrmFlags = kSwitchHex;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Remark.toStdString());
        HoldImage(Pattern(0x40, 4), 0, QStringLiteral("ENC500.bin"));
        Open();
        Form->EditRemark->setVisible(c.Visible);
        Form->EditRemark->setText(c.Remark);
        Form->WriteFWButton->click();
        if (!c.Accepted) {
            EXPECT_TRUE(Calls().empty());
            EXPECT_EQ(Dialogs.MessageTexts(),
                      QStringList{"Only max. 10 Chars for Remarks allowed!!"});
            continue;
        }
        std::vector<std::uint8_t> sent(0x100);
        std::array<std::uint8_t, 10> remark{};
        ASSERT_EQ(Fake.GetFirmware(sent.data(), 0x100, remark.data()), 0x40);
        const std::string expected = c.Sent;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(remark.data()), expected.size()),
                  expected);
        Form->ClearFirmwareState();
        Form->hide();
    }
}

TEST_F(FirmUpdFormTest, NoTransferStartsWhileAnotherRuns) {
    StartPrmFlags = kSwitchHex;
    HoldImage(Pattern(0x40, 5), 0, QStringLiteral("ENC500.bin"));
    Open();
    Form->WriteFWButton->click();
    ASSERT_EQ(Form->GetFirmwareState(), FirmwareStep::FirmwareWrite);
    Fake.ClearCalls();
    // Buttons are disabled, but the remote client calls the handlers directly.
    Form->ArticleNoEdit->setText("1-2");
    Form->SerialNoEdit->setText("3");
    Form->EditZQIC->setText("ZQ000002");
    Form->WriteFWButtonClick();
    Form->ReadFWButtonClick();
    Form->DeviceBlockButtonClick();
    Form->VerifyFWButtonClick();
    Form->VerifyWithFileButtonClick();
    Form->WriteSNoButtonClick();
    Form->SetZQICButtonClick();
    EXPECT_TRUE(Calls().empty()) << Fake.Calls();
    EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::FirmwareWrite);
    // For people: the service view during a write.
    const QString shots = qEnvironmentVariable("QNTL_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        Form->SetProgress(1);
        QCoreApplication::processEvents();
        Form->grab().save(shots + QStringLiteral("/firmware-window.png"));
    }
}

// The band at the top shows the brand: the window's logo on the left, the settings dialog's on the
// right, which is also what six clicks open the service view from.
TEST_F(FirmUpdFormTest, BrandPicturesFillTheBandAtTheTop) {
    TGlobal settings;
    const GlobalDialogScope scope(&settings);
    Open();
    ASSERT_GE(BrandIndex, 0);
    const QImage logo = BrandLogo(BrandIndex).toImage();
    EXPECT_EQ(Form->ZQPicture->pixmap().size(), QSize(110, 34));
    EXPECT_EQ(Form->ZQPicture->pixmap().toImage(), logo);
    EXPECT_EQ(Form->Image2->pixmap().toImage(), settings.ImageList3.at(BrandIndex).toImage());

    // On screen: each picture's place holds the badge's colour.
    QCoreApplication::processEvents();
    const QImage shot = Form->grab().toImage();
    const QRgb badge = logo.pixel(5, 17);
    for (QLabel* picture : {Form->ZQPicture, Form->Image2}) {
        SCOPED_TRACE(picture->objectName().toStdString());
        ASSERT_TRUE(picture->isVisible());
        const QRect place(picture->mapTo(Form.get(), QPoint(0, 0)), picture->size());
        ASSERT_GE(place.width(), 110);
        ASSERT_GE(place.height(), 34);
        int coloured = 0;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                coloured += shot.pixel(x, y) == badge ? 1 : 0;
        EXPECT_GT(coloured, 110 * 34 / 2);
    }

    // Six clicks on the right picture: the service view, without the left picture.
    for (int click = 1; click <= 6; ++click) {
        const QPointF centre = QRectF(Form->Image2->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, Form->Image2->mapToGlobal(centre),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form->Image2, &press);
    }
    EXPECT_TRUE(Form->Panel2->isVisible());
    EXPECT_FALSE(Form->ZQPicture->isVisible());
    EXPECT_TRUE(Form->Image2->isVisible());
}

TEST_F(FirmUpdFormTest, HexViewWithoutImageOpensEmpty) {
    ASSERT_FALSE(FirmwareImage.Loaded());
    QString shown = QStringLiteral("(not opened)");
    QTimer::singleShot(0, [&shown] {
        auto* view = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(view, nullptr) << "the button opens the hex view";
        shown.clear();
        if (auto* list = view->findChild<QListWidget*>("ListBox1"))
            for (int i = 0; i < list->count(); ++i)
                shown += list->item(i)->text();
        view->reject();
    });
    Form->HexButtonClick();
    EXPECT_EQ(shown.trimmed(), QString()) << "no byte is shown";
}

TEST_F(FirmUpdFormTest, WriteOfNoImageOrAnEmptyImageSendsNothing) {
    QDir(Dir.Path()).mkpath(QStringLiteral("Tabs"));
    Config.TabPath = Dir.File(QStringLiteral("Tabs/"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/firmware/HeaderOnly.tab"),
                            Dir.File(QStringLiteral("Tabs/HeaderOnly.tab"))));
    Dir.Write(QStringLiteral("Tabs/Empty.bin"), QByteArray());
    // An empty image loads (the table file's header alone, a file of no bytes) and offers the
    // write like any other; the write itself is refused as without an image.
    for (const char* file : {"", "HeaderOnly.tab", "Empty.bin"}) {
        SCOPED_TRACE(file);
        FirmwareImage.Release();
        FirmwareImage = TFirmwareImage();
        StartPrmFlags = *file ? kSwitchTab | kSwitchHex : kSwitchHex;
        Open();
        if (*file) {
            Form->StartLabel->setText(QStringLiteral("0x0800"));
            Dialogs.AnswerFile(Dir.File(QStringLiteral("Tabs/")) + QLatin1String(file));
            Form->OpenLinTabButton->click();
            ASSERT_TRUE(FirmwareImage.Loaded()) << Dialogs.MessageTexts().join('|').toStdString();
            EXPECT_EQ(FirmwareImage.FirmwareLastOffset, -1);
            EXPECT_EQ(Form->EndLabel->text(), "0x07FF");
            EXPECT_TRUE(Form->WriteFWButton->isEnabled());
            Dialogs.History.clear();
            Fake.ClearCalls();
        }
        Form->WriteFWButton->click();
        EXPECT_TRUE(Calls().empty()) << Fake.Calls();
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(0)});
        EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
        EXPECT_TRUE(Form->isVisible());
        Form->hide();
    }
}

TEST_F(FirmUpdFormTest, ReadsEndWhenTheTimerOnlyEverSeesTheDoneStatus) {
    // A short read over TCP is done before the next tick: the timer sees the done status (16)
    // again where the step before also ended with it, and never the read running in between.
    StartPrmFlags = kSwitchHex;
    const std::vector<std::uint8_t> image = Pattern(0x100, 12);
    const std::vector<std::uint8_t> block =
        DeviceBlockBytes(0x4000, 0x40FF, ByteSum(image) & 0xFFFF);
    struct Case {
        const char* Name;
        void (TFirmUpdForm::*Click)();
        bool BlockFirst; // the step reads the device block before the firmware
        const char* Box; // the box that ends it
    };
    for (const Case& c :
         {Case{"device block", &TFirmUpdForm::DeviceBlockButtonClick, true,
               "Device-Block :   Start : 0x4000"},
          Case{"verify", &TFirmUpdForm::VerifyFWButtonClick, true, "Firmware Verify ok !"},
          Case{"read", &TFirmUpdForm::ReadFWButtonClick, false, "Firmware-Read ready !!"},
          Case{"verify with file", &TFirmUpdForm::VerifyWithFileButtonClick, false,
               "Firmware-Read ready !!"}}) {
        SCOPED_TRACE(c.Name);
        HoldImage(image, 0x4000, QStringLiteral("ENC500.bin"));
        Open();
        // The step before this one ended with 16.
        Fake.SetMemory(block.data(), 32);
        Form->DeviceBlockButtonClick();
        Tick(21);
        Tick(LinkState::ReadDone);
        ASSERT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
        ASSERT_EQ(Window->OnlineMachine().LinkStatus, LinkState::ReadDone);
        Form->FormActivate();
        Dialogs.History.clear();

        if (c.BlockFirst)
            Fake.SetMemory(block.data(), 32);
        else
            Fake.SetMemory(image.data(), static_cast<int32_t>(image.size()));
        (Form.get()->*c.Click)();
        // Any read after the block is the firmware's.
        Fake.SetMemory(image.data(), static_cast<int32_t>(image.size()));
        for (int tick = 0; tick < 4 && Form->GetFirmwareState() != FirmwareStep::Idle; ++tick)
            Tick(LinkState::ReadDone);
        EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
        const QStringList texts = Dialogs.MessageTexts();
        ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.first().startsWith(QLatin1String(c.Box))) << texts.first().toStdString();
        EXPECT_TRUE(Window->OnlineActive);
        Form->hide();
    }
}

TEST_F(FirmUpdFormTest, LostLinkMidWriteClosesTheWindowAndReportsIt) {
    for (const int32_t lost : {LinkState::Lost, LinkState::Closed}) {
        SCOPED_TRACE(lost);
        if (!Window->OnlineActive)
            Window->OnlineButtonClick();
        StartPrmFlags = kSwitchHex;
        HoldImage(Pattern(0x400, 6), 0, QStringLiteral("ENC500.bin"));
        Open();
        Form->WriteFWButton->click();
        Tick(LinkState::FirmwareWriteRunning);
        Fake.ClearCalls();
        Tick(lost);
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"Communication-Failure !!"});
        EXPECT_FALSE(Form->isVisible());
        EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
        EXPECT_FALSE(Window->OnlineActive);
        EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLCloseComm()"));
        EXPECT_EQ(Panel0(), LanguageText(9)) << "the device state is reported";
    }
}

TEST_F(FirmUpdFormTest, ClosingDuringAWriteAsksAndOnlyYesStopsIt) {
    StartPrmFlags = kSwitchHex;
    HoldImage(Pattern(0x40, 7), 0, QStringLiteral("ENC500.bin"));
    Open();
    Form->WriteFWButton->click();
    Fake.ClearCalls();
    Dialogs.AnswerMessage(No);
    Form->close();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Window->OnlineActive);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(138)});
    EXPECT_TRUE(FirmwareImage.Loaded()) << "the library still sends from it";
    Dialogs.AnswerMessage(Yes);
    Form->close();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_EQ(Calls().front(), "DLLCloseComm()");
    EXPECT_EQ(Panel0(), LanguageText(8));
    EXPECT_FALSE(FirmwareImage.Loaded());
}

TEST_F(FirmUpdFormTest, DeviceBlockOnRequestAddsTheImagesHighAddressPart) {
    StartPrmFlags = kSwitchHex;
    HoldImage(Pattern(0x123FF - 0x1000 + 1, 8), 0x1000, QStringLiteral("ENC500.bin"));
    Open();
    ASSERT_EQ(Form->EndLabel->text(), "0x123FF");
    Fake.SetMemory(DeviceBlockBytes(0x1000, 0x10FF, 0xBEEF).data(), 32);
    Form->DeviceBlockButton->click();
    EXPECT_EQ(Form->DeviceBlockButton->text(), "Show Device-Block hexadecimal");
    EXPECT_FALSE(Form->DeviceBlockButton->isEnabled());
    Tick(21);
    Tick(LinkState::ReadDone);
    EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
    EXPECT_EQ(Form->ReadLength->text(), "0x100FF");
    EXPECT_EQ(Dialogs.MessageTexts(),
              QStringList{"Device-Block :   Start : 0x1000   Length : 0x100FF\nCheckSum : 0xBEEF"
                          "   Date Download : 01.02.26   !!"});
    EXPECT_TRUE(Form->DeviceBlockButton->isEnabled());
}

TEST_F(FirmUpdFormTest, VerifyReadsTheBlockAndTheFirmwareAndComparesWithTheImage) {
    StartPrmFlags = kSwitchHex;
    const std::vector<std::uint8_t> image = Pattern(0x200, 9);
    struct Case {
        int Changed; // offset of a device byte that differs, -1 none
        const char* Box;
    };
    for (const Case c :
         {Case{-1, "Firmware Verify ok !"}, Case{0x1FF, "Fail Firmware-Verify !!"}}) {
        SCOPED_TRACE(c.Changed);
        if (!Window->OnlineActive)
            Window->OnlineButtonClick();
        HoldImage(image, 0x4000, QStringLiteral("ENC500.bin"));
        Open();
        Fake.SetMemory(DeviceBlockBytes(0x4000, 0x41FF, ByteSum(image) & 0xFFFF).data(), 32);
        Form->VerifyFWButton->click();
        EXPECT_EQ(Form->VerifyFWButton->text(), "Show Verify Results");
        Tick(21);
        std::vector<std::uint8_t> device = image;
        if (c.Changed >= 0)
            device[static_cast<std::size_t>(c.Changed)] ^= 0x55;
        Fake.SetMemory(device.data(), static_cast<int32_t>(device.size()));
        Tick(LinkState::ReadDone);
        EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::VerifyRead);
        EXPECT_EQ(Calls().back(), "DLLStartFWRead(16384,511)");
        Tick(LinkState::ReadRunning);
        Tick(LinkState::ReadDone);
        EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{QString::fromLatin1(c.Box)});
        Form->VerifyFWButton->click();
        EXPECT_TRUE(Form->ListBox1->isVisible());
        EXPECT_FALSE(Form->Panel2->isVisible());
        const int lines = Form->ListBox1->count();
        ASSERT_GE(lines, 4);
        const QString last = Form->ListBox1->item(lines - 1)->text();
        if (c.Changed < 0)
            EXPECT_EQ(last, "All Firmware-Bytes are identical !");
        else
            EXPECT_TRUE(last.startsWith("FailAdr: 0x41FF  D: 0x")) << last.toStdString();
        const QString shots = qEnvironmentVariable("QNTL_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QCoreApplication::processEvents();
            Form->grab().save(shots + QStringLiteral("/firmware-verify-%1.png").arg(c.Changed));
        }
        Form->HideButton->click();
        EXPECT_FALSE(Form->ListBox1->isVisible());
        Form->hide();
    }
}

TEST_F(FirmUpdFormTest, ArticleAndSerialAreCheckedBeforeTheWrite) {
    struct Case {
        const char* Article;
        const char* Serial;
        const char* Error; // nullptr: written
    };
    const Case cases[] = {
        {"12345-65535", "1", nullptr},      {"12345-67890", "1", "Wrong Article-No"},
        {"-5", "1", "Wrong Article-No"},    {"5-", "1", "Wrong Article-No"},
        {"12345", "1", "Wrong Article-No"}, {"-1-5", "1", "Wrong Article-No"},
        {"1-2", "0", "Wrong Serial-No"},    {"1-2", "65536", "Wrong Serial-No"},
        {"1-2", "", "Wrong Serial-No"},     {"1-2", "x", "'x' is not a valid integer value"},
    };
    StartPrmFlags = kSwitchHex;
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Article);
        Dialogs.History.clear();
        Fake.ClearCalls();
        Form->ArticleNoEdit->setText(QString::fromLatin1(c.Article));
        Form->SerialNoEdit->setText(QString::fromLatin1(c.Serial));
        Form->WriteSNoButtonClick();
        if (c.Error) {
            EXPECT_TRUE(Calls().empty());
            EXPECT_EQ(Dialogs.MessageTexts(), QStringList{QString::fromLatin1(c.Error)});
        } else {
            EXPECT_EQ(Calls(), std::vector<std::string>{
                                   "DLLWriteArticleNo(" +
                                   std::to_string(int32_t(12345u * 65536u + 65535u)) + ")"});
        }
    }
    // The serial number goes out when the device took the article number.
    Form->SerialNoEdit->setText("0x1234");
    Fake.ClearCalls();
    Tick(LinkState::ArticleWritten);
    EXPECT_EQ(Calls(), std::vector<std::string>{"DLLWriteSerialNo(4660)"});
    Form->Panel3->show();
    Tick(LinkState::SerialWritten);
    EXPECT_TRUE(Form->Panel3->isHidden());
}

// ---- Image files, saved blocks, the remote image and the graphic export

QByteArray Bytes(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

TEST_F(FirmUpdFormTest, OpenFileLoadsTheChosenImageOrSaysWhyNot) {
    StartPrmFlags = kSwitchTab;
    QDir(Dir.Path()).mkpath(QStringLiteral("Tabs"));
    Config.TabPath = Dir.File(QStringLiteral("Tabs/"));
    Config.TabStartAddress = 0xC000;
    Config.TabLengthLimit = 0x1FFFF;
    const std::vector<std::uint8_t> image = Pattern(0x100, 30);
    Dir.Write(QStringLiteral("Tabs/Raw.bin"), Bytes(image));
    Dir.Write(QStringLiteral("Tabs/Table.TAB"), TableFileHeader(0x2345) + Bytes(image));
    QByteArray broken = TableFileHeader(0x2345) + Bytes(image);
    broken[0] = 's';
    Dir.Write(QStringLiteral("Tabs/Broken.tab"), broken);
    Dir.Write(QStringLiteral("Tabs/Other.txt"), Bytes(image));
    Dir.Write(QStringLiteral("Tabs/Long.bin"), QByteArray(0x20001, '\x11'));
    Open();
    EXPECT_TRUE(Form->OpenLinTabButton->isVisible());
    EXPECT_FALSE(Form->WriteFWButton->isEnabled()) << "nothing to write yet";
    Form->StartLabel->setText(QStringLiteral("0x3000"));

    struct Case {
        const char* File;
        const char* Error; // nullptr: loaded
        std::int32_t Start;
        bool Bin;
    };
    for (const Case& c :
         {Case{"Raw.bin", nullptr, 0x3000, true}, Case{"Table.TAB", nullptr, 0x2345, false},
          Case{"Broken.tab", "No valid TabFile !!", 0, false},
          Case{"Other.txt", "File is no TabFile !!", 0, false},
          Case{"Long.bin", "File is too long !!", 0, true}}) {
        SCOPED_TRACE(c.File);
        Dialogs.History.clear();
        const QString path = Dir.File(QStringLiteral("Tabs/")) + QLatin1String(c.File);
        Dialogs.AnswerFile(path);
        Form->OpenLinTabButton->click();
        ASSERT_FALSE(Dialogs.History.isEmpty());
        EXPECT_EQ(Dialogs.History[0].Call, "OpenFileName");
        EXPECT_EQ(Dialogs.History[0].Caption, "Open File");
        EXPECT_EQ(Dialogs.History[0].Text, Config.TabPath);
        EXPECT_EQ(FirmwareImage.FirmFilePath, path);
        EXPECT_EQ(FirmwareImage.ImageIsBin, c.Bin);
        EXPECT_FALSE(Form->FileCaption->toolTip().isEmpty()) << "the file's date as the hint";
        if (c.Error) {
            EXPECT_EQ(Dialogs.MessageTexts(), QStringList{QString::fromLatin1(c.Error)});
            EXPECT_FALSE(FirmwareImage.Loaded());
            EXPECT_TRUE(FirmwareImage.Bytes().empty());
            continue;
        }
        EXPECT_TRUE(Dialogs.MessageTexts().isEmpty());
        ASSERT_TRUE(FirmwareImage.Loaded());
        EXPECT_EQ(FirmwareImage.FirmwareStartAddress, c.Start);
        EXPECT_EQ(FirmwareImage.FirmwareLastOffset, 0xFF);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), FirmwareImage.Bytes().begin()));
        EXPECT_EQ(Form->StartLabel->text(), HexLabelText(c.Start));
        EXPECT_EQ(Form->EndLabel->text(), HexLabelText(c.Start + 0xFF));
        EXPECT_EQ(Form->CheckSumLabel->text(), HexLabelText(ByteSum(image) & 0xFFFF));
        EXPECT_TRUE(Form->FileNameLabel->text().endsWith(QLatin1String(c.File)));
        EXPECT_TRUE(Form->HexButton->isVisible());
        EXPECT_TRUE(Form->WriteFWButton->isEnabled());
        EXPECT_TRUE(Form->SaveOptionsButton->isVisible());
        EXPECT_TRUE(Form->SaveOptionsButton->isEnabled());
        EXPECT_EQ(TypeFileSettings.FirmwareLoadState, kFirmwareImageValid);
    }

    // Cancelled: nothing changes. While a transfer runs the library holds the image: the handler
    // leaves it alone.
    Dialogs.AnswerFile(Dir.File(QStringLiteral("Tabs/Raw.bin")));
    Form->OpenLinTabButton->click();
    ASSERT_TRUE(FirmwareImage.Loaded());
    const std::uint8_t* held = FirmwareImage.FirmwareBuffer();
    Dialogs.History.clear();
    Form->OpenLinTabButton->click();
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty());
    EXPECT_TRUE(FirmwareImage.Loaded());
    Form->SetFirmwareState(FirmwareStep::FirmwareWrite);
    Dialogs.History.clear();
    Dialogs.AnswerFile(Dir.File(QStringLiteral("Tabs/Table.TAB")));
    Form->OpenLinTabButtonClick();
    EXPECT_TRUE(Dialogs.History.isEmpty());
    EXPECT_EQ(FirmwareImage.FirmwareBuffer(), held);
    Form->ClearFirmwareState();
}

TEST_F(FirmUpdFormTest, NewStartAddressOnlyWhileTheLabelOffersIt) {
    const std::vector<std::uint8_t> image = Pattern(0x10, 31);
    Dir.Write(QStringLiteral("Devices/ENC.tab"), TableFileHeader(0x1234) + Bytes(image));
    FirmwareImage.FirmFileName = QStringLiteral("ENC.tab");
    FirmwareImage.FirmFilePath = Dir.File(QStringLiteral("Devices/ENC.tab"));
    ASSERT_TRUE(LoadImageFile(FirmwareImage, false, true));
    const auto doubleClick = [&] {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form->StartLabel, &click);
    };

    Open();
    doubleClick();
    EXPECT_TRUE(Dialogs.History.isEmpty()) << "without the service view the label offers nothing";
    Form->hide();

    StartPrmFlags = kSwitchHex;
    Open();
    EXPECT_EQ(Form->StartLabel->text(), "0x1234");
    Dialogs.AnswerText(QStringLiteral("no number"));
    doubleClick();
    ASSERT_EQ(Dialogs.History.size(), 2);
    EXPECT_EQ(Dialogs.History[0].Call, "InputText");
    EXPECT_EQ(Dialogs.History[0].Caption, "Firmware-Update");
    EXPECT_EQ(Dialogs.History[0].Text, "New Start-Adresse :");
    EXPECT_EQ(Dialogs.History[0].Extra, "0x1234");
    EXPECT_EQ(Dialogs.History[1].Kind, DialogKind::Error);
    EXPECT_EQ(FirmwareImage.FirmwareStartAddress, 0x1234) << "no number changes nothing";
    EXPECT_EQ(FirmwareImage.FirmwareLastOffset, 0xF);

    // The file is read afresh as raw bytes: the table header counts as image bytes.
    Dialogs.AnswerText(QStringLiteral("$4000"));
    doubleClick();
    ASSERT_TRUE(FirmwareImage.Loaded());
    EXPECT_EQ(FirmwareImage.FirmwareStartAddress, 0x4000);
    EXPECT_EQ(FirmwareImage.FirmwareLastOffset, 0x1F);
    EXPECT_EQ(Form->StartLabel->text(), "0x4000");
    EXPECT_EQ(Form->EndLabel->text(), "0x401F");
    EXPECT_EQ(
        Form->CheckSumLabel->text(),
        HexLabelText(
            (ByteSum(image) +
             ByteSum(std::span<const std::uint8_t>(
                 reinterpret_cast<const std::uint8_t*>(TableFileHeader(0x1234).constData()), 16))) &
            0xFFFF));
}

TEST_F(FirmUpdFormTest, SavedBlocksAreWhatWasReadWhateverTheFieldsSay) {
    StartPrmFlags = kSwitchHex;
    QDir(Dir.Path()).mkpath(QStringLiteral("Data"));
    Config.DataPath = Dir.File(QStringLiteral("Data/"));
    const std::vector<std::uint8_t> memory = Pattern(0x60, 32);
    Open();
    Form->StartReadAdr->setText(QStringLiteral("0x2000"));
    Form->ReadLength->setText(QStringLiteral("0x40"));
    Fake.SetMemory(memory.data(), static_cast<int32_t>(memory.size()));
    Form->ReadFWButton->click();
    Tick(LinkState::ReadRunning);
    Tick(LinkState::ReadDone);
    ASSERT_EQ(Dialogs.MessageTexts(), QStringList{"Firmware-Read ready !!"});
    // Edited after the read: the file still holds what was read, at the address it came from.
    Form->StartReadAdr->setText(QStringLiteral("0x3000"));
    Form->ReadLength->setText(QStringLiteral("0x400"));
    const QByteArray read = Bytes(memory).left(0x40);

    Dialogs.History.clear();
    Dialogs.AnswerFile(Dir.File(QStringLiteral("Data/blocks.tab")));
    Form->SaveButtonClick();
    ASSERT_EQ(Dialogs.History.size(), 1);
    EXPECT_EQ(Dialogs.History[0].Call, "SaveFileName");
    EXPECT_EQ(Dialogs.History[0].Caption, "Save File");
    EXPECT_EQ(Dialogs.History[0].Text, Config.DataPath + "*.BIN");
    EXPECT_EQ(Dir.Read(QStringLiteral("Data/blocks.tab")),
              TableFileHeader(0x2000) + read + QByteArray(1, '\0'));

    Dialogs.AnswerFile(Dir.File(QStringLiteral("Data/raw")));
    Form->SaveButtonClick();
    EXPECT_EQ(Dir.Read(QStringLiteral("Data/raw.BIN")), read + QByteArray(1, '\0'));

    Dialogs.History.clear();
    Form->SaveButtonClick(); // cancelled
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"File not stored !"});
    EXPECT_EQ(Dialogs.History.last().Kind, DialogKind::Warning);
}

TEST_F(FirmUpdFormTest, RemoteImageIsKeptUnderItsBareNameAndNamedInTheTypeFile) {
    const std::vector<std::uint8_t> image = Pattern(0x180, 33);
    HoldImage(image, 0x1800, QStringLiteral("../../up/ENC9.bin"));
    FirmwareImage.FirmFilePath = QStringLiteral("Remote!");
    Form->SetRemoteMode(true);
    Open();
    EXPECT_EQ(Form->EditRemark->text(), "Remote!");
    EXPECT_EQ(Form->FileNameLabel->text(), "../../up/ENC9.bin");
    EXPECT_EQ(Form->StartLabel->text(), "0x1800");
    EXPECT_EQ(Form->EndLabel->text(), "0x197F");
    EXPECT_EQ(Dir.Read(QStringLiteral("Devices/ENC9.bin")), Bytes(image));
    EXPECT_FALSE(QFileInfo::exists(Dir.File(QStringLiteral("up/ENC9.bin"))));
    const IniFile typeFile(TypeFileSettings.TypeFileName);
    EXPECT_EQ(typeFile.ReadString("FirmwareUpdate", "FirmFile", {}), "ENC9.bin");
    EXPECT_EQ(typeFile.ReadString("FirmwareUpdate", "CheckSum", {}),
              HexLabelText(static_cast<std::int32_t>(ByteSum(image))));
    EXPECT_EQ(typeFile.ReadString("FirmwareUpdate", "StartAdresse", {}), "6144");
    EXPECT_EQ(typeFile.ReadString("FileInfo", "Date", {}),
              QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    Form->hide();
    Form->FormClose();
    EXPECT_FALSE(Form->IsRemoteMode());
}

// The client's file name picks no file of the program: a name of a type file (another device's, or
// the loaded one in other case), of the device list, configuration, parameter, backup, graphic,
// report and log files, a security copy, the programming record, a picture or a program, a name
// that climbs out of the folder, and an image name that is a link (into the folder or out of it)
// all store nothing. Every file stays as it was byte for byte, the type file names no new image,
// the image stays loaded and is written when asked, and the trace says why.
TEST_F(FirmUpdFormTest, UploadNamedLikeAnotherFileOfTheFolderReplacesNothing) {
    const QStringList kept = {
        QStringLiteral("Devices/CamSwitch.ZQ"),
        QStringLiteral("Devices/DevList.lst"),
        QStringLiteral("Devices/Quantrel.ini"),
        QStringLiteral("Devices/Job.PRM"),
        QStringLiteral("Devices/Job.BAK"),
        QStringLiteral("Devices/Curve.GRF"),
        QStringLiteral("Devices/Diag.DMF"),
        QStringLiteral("Devices/Report.QRP"),
        QStringLiteral("Devices/Quantrel.log"),
        QStringLiteral("Devices/ENC9-000.sec"),
        QStringLiteral("Devices/PrmProgInfoFile.log"),
        QStringLiteral("Devices/QDataBase.exe"),
        QStringLiteral("Devices/QSE58.bmp"),
        QStringLiteral("Outside.bin"),
    };
    for (const QString& file : kept)
        Dir.Write(file, file.toLatin1() + QByteArray("\r\n[Keep]\r\nSame=1\r\n"));
    ASSERT_TRUE(QFile::link(Dir.File(QStringLiteral("Devices/Dev.ZQ")),
                            Dir.File(QStringLiteral("Devices/Evil.bin"))));
    ASSERT_TRUE(
        QFile::link(QStringLiteral("../Outside.bin"), Dir.File(QStringLiteral("Devices/Out.bin"))));
    QStringList all = kept;
    all << QStringLiteral("Devices/Dev.ZQ");
    std::map<QString, QByteArray> before;
    for (const QString& file : all)
        before[file] = Dir.Read(file);
    const QStringList entries = QDir(Dir.File(QStringLiteral("Devices"))).entryList(QDir::Files);

    const std::vector<std::uint8_t> image = Pattern(0x80, 35);
    for (const char* name : {"CamSwitch.ZQ",
                             "dev.zq",
                             "DEV.ZQ",
                             "devlist.LST",
                             "QUANTREL.INI",
                             "job.prm",
                             "JOB.bak",
                             "curve.grf",
                             "DIAG.dmf",
                             "report.QRP",
                             "quantrel.LOG",
                             "enc9-000.SEC",
                             "prmproginfofile.log",
                             "qdatabase.EXE",
                             "qse58.BMP",
                             "..\\Dev.ZQ",
                             "up/../dev.ZQ",
                             "evil.BIN",
                             "Out.bin",
                             ".bin",
                             "..",
                             ""}) {
        SCOPED_TRACE(name);
        HoldImage(image, 0x1800, QString::fromLatin1(name));
        FirmwareImage.FirmFilePath = QStringLiteral("Remote!");
        Form->SetRemoteMode(true);
        Open();
        for (const QString& file : all)
            EXPECT_EQ(Dir.Read(file), before[file]) << file.toStdString();
        EXPECT_EQ(QDir(Dir.File(QStringLiteral("Devices"))).entryList(QDir::Files), entries)
            << "no file added";
        EXPECT_TRUE(QFileInfo(Dir.File(QStringLiteral("Devices/Evil.bin"))).isSymLink());
        EXPECT_TRUE(QFileInfo(Dir.File(QStringLiteral("Devices/Out.bin"))).isSymLink());
        EXPECT_TRUE(TraceList().last().contains(QLatin1String("Remote image not stored")))
            << TraceList().last().toStdString();
        EXPECT_TRUE(FirmwareImage.Loaded());
        EXPECT_EQ(Form->FileNameLabel->text(), QString::fromLatin1(name));

        // The image goes to the device all the same.
        Form->WriteFWButtonClick();
        EXPECT_NE(Form->GetFirmwareState(), FirmwareStep::Idle);
        EXPECT_FALSE(Calls().empty());
        Form->ClearFirmwareState();
        Form->hide();
        Form->FormClose();
        Window->OnlineButtonClick();
        ASSERT_TRUE(Window->OnlineActive);
    }
}

// An image stored earlier under the same name in other letter case is the file replaced; the type
// file names it as it is spelled in the folder.
TEST_F(FirmUpdFormTest, UploadOfAnImageStoredEarlierReplacesItInAnyCase) {
    Dir.Write(QStringLiteral("Devices/QSE58_R.bin"), QByteArray(16, '\x11'));
    Dir.Write(QStringLiteral("Devices/Old.TAB"), QByteArray(24, '\x22'));
    for (const auto& [name, file] :
         {std::pair{"qse58_r.BIN", "QSE58_R.bin"}, std::pair{"OLD.tab", "Old.TAB"}}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> image = Pattern(0x90, 36);
        HoldImage(image, 0x2000, QString::fromLatin1(name));
        FirmwareImage.FirmFilePath = QStringLiteral("Remote!");
        Form->SetRemoteMode(true);
        Open();
        EXPECT_EQ(Dir.Read(QStringLiteral("Devices/") + QLatin1String(file)), Bytes(image));
        EXPECT_FALSE(QFileInfo::exists(Dir.File(QStringLiteral("Devices/") + QLatin1String(name))));
        const IniFile typeFile(TypeFileSettings.TypeFileName);
        EXPECT_EQ(typeFile.ReadString("FirmwareUpdate", "FirmFile", {}), QLatin1String(file));
        EXPECT_EQ(typeFile.ReadString("FirmwareUpdate", "StartAdresse", {}), "8192");
        Form->hide();
        Form->FormClose();
    }
}

// The service view's read range is checked before the read: a range outside the device's memory
// (24-bit addresses, the last 32-byte block read included) is refused with a message in the
// chosen language, nothing is allocated for it and no read reaches the library; the window stays
// ready for the next range. Run by the remote client, the refusal goes to the trace (nobody sits
// at the PC to close a box).
TEST_F(FirmUpdFormTest, ReadRangeOutsideTheDeviceMemoryIsRefusedBeforeAnythingIsTaken) {
    StartPrmFlags = kSwitchHex;
    Open();
    DeviceReadBuffer.Allocate(0x40, 0x20); // an earlier read, whose buffer stays
    const std::uint8_t* earlier = DeviceReadBuffer.Data();
    const struct {
        const char* Start;
        const char* Length;
        bool Refused;
    } cases[] = {
        {"0xFFFFFF", "0x7FFFFFFF", true}, {"0", "0x1000000", true},
        {"0xFFFF00", "0x100", true},      {"-1", "0x10", true},
        {"0x10", "-2147483648", true},                               // taken as 0x7FFFFFFF
        {"0xFFFF00", "0xFF", false},      {"0x2000", "-256", false}, // taken as 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Start) + " " + c.Length);
        Dialogs.History.clear();
        Fake.ClearCalls();
        Form->StartReadAdr->setText(QString::fromLatin1(c.Start));
        Form->ReadLength->setText(QString::fromLatin1(c.Length));
        Form->ReadFieldChange();
        Form->ReadFWButton->click();
        if (!c.Refused) {
            EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::BlockRead);
            ASSERT_EQ(Calls().size(), 1u);
            EXPECT_EQ(Calls().front().rfind("DLLStartFWRead(", 0), 0u) << Calls().front();
            EXPECT_EQ(DeviceReadBuffer.DeviceReadLength(), 255);
            Tick(LinkState::ReadDone);
            EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
            continue;
        }
        EXPECT_EQ(Dialogs.MessageTexts(),
                  QStringList{QStringLiteral("Read range outside the device memory (0x0000 to "
                                             "0xFFFFFF):\nStart %1, Length %2")
                                  .arg(QLatin1String(c.Start), QLatin1String(c.Length))});
        EXPECT_EQ(Dialogs.History.last().Kind, DialogKind::Error);
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
        EXPECT_EQ(Form->ReadFWButton->text(), "Start Read Firmware-Blocks");
        EXPECT_TRUE(Form->ReadFWButton->isEnabled());
        EXPECT_TRUE(Form->WriteFWButton->isEnabled());
        EXPECT_FALSE(Form->StatusText->isVisible());
        EXPECT_EQ(DeviceReadBuffer.Data(), earlier);
        EXPECT_EQ(DeviceReadBuffer.DeviceReadStart(), 0x40);
        EXPECT_EQ(DeviceReadBuffer.DeviceReadLength(), 0x20);
    }

    // In German, and from the remote client.
    SetLanguage(QStringLiteral("GER"));
    Form->StartReadAdr->setText(QStringLiteral("0xFFFFFF"));
    Form->ReadLength->setText(QStringLiteral("0x7FFFFFFF"));
    Form->ReadFieldChange();
    Dialogs.History.clear();
    Form->ReadFWButton->click();
    EXPECT_EQ(Dialogs.MessageTexts(),
              QStringList{QStringLiteral("Lesebereich außerhalb des Gerätespeichers (0x0000 bis "
                                         "0xFFFFFF):\nStart 0xFFFFFF, Länge 0x7FFFFFFF")});
    Dialogs.History.clear();
    Fake.ClearCalls();
    Form->SetRemoteMode(true);
    Form->ReadFWButtonClick();
    EXPECT_TRUE(Dialogs.History.isEmpty());
    EXPECT_TRUE(TraceList().last().contains(QLatin1String("Lesebereich")));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
    Form->SetRemoteMode(false);
    SetLanguage(QStringLiteral("ENG"));
}

// The library reads count / 32 + 1 whole blocks of 32 bytes from the start, so a read is taken
// only when the last of those blocks ends at 0xFFFFFF or below: a range whose last typed byte
// fits but whose last block runs past the device's addresses is refused like any other.
TEST_F(FirmUpdFormTest, ReadRangeCoversTheWholeLastBlockTheLibraryReads) {
    StartPrmFlags = kSwitchHex;
    Open();
    const struct {
        const char* Start;
        const char* Length;
        std::optional<std::int32_t> Count; // what the read asks the library for; none: refused
    } cases[] = {
        {"0xFFFFF0", "0x0F", std::nullopt}, // one block, 0xFFFFF0 to 0x100000F
        {"0xFFFFE1", "0", std::nullopt},    // one block, 0xFFFFE1 to 0x1000000
        {"0xFFFF01", "0xFE", std::nullopt}, // eight blocks, to 0x1000000
        {"0xFFFFE0", "0x20", std::nullopt}, // two blocks, to 0x100001F
        {"0x20", "0xFFFFE0", std::nullopt}, // 0x80000 blocks, to 0x100001F
        {"0xFFFFE0", "-33", std::nullopt},  // taken as 32: two blocks
        {"0xFFFFE0", "0", 0},               // one block, to 0xFFFFFF
        {"0xFFFFE0", "0x1F", 0x1F},         // the same block
        {"0xFFFFE0", "-32", 31},            // the same block
        {"0xFFFF00", "0xFF", 0xFF},         // eight blocks, to 0xFFFFFF
        {"0", "0xFFFFFF", 0xFFFFFF},        // 0x80000 blocks, to 0xFFFFFF
        {"0x20", "0xFFFFDF", 0xFFFFDF},     // 0x7FFFF blocks, to 0xFFFFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Start) + " " + c.Length);
        Dialogs.History.clear();
        Fake.ClearCalls();
        Form->StartReadAdr->setText(QString::fromLatin1(c.Start));
        Form->ReadLength->setText(QString::fromLatin1(c.Length));
        Form->ReadFieldChange();
        Form->ReadFWButton->click();
        if (!c.Count) {
            EXPECT_EQ(Dialogs.MessageTexts(),
                      QStringList{QStringLiteral("Read range outside the device memory (0x0000 to "
                                                 "0xFFFFFF):\nStart %1, Length %2")
                                      .arg(QLatin1String(c.Start), QLatin1String(c.Length))});
            EXPECT_TRUE(Calls().empty());
            EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
            continue;
        }
        EXPECT_TRUE(Dialogs.History.isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
        const std::int32_t start = ParseInt32(QString::fromLatin1(c.Start)).Value;
        EXPECT_EQ(Calls(), std::vector<std::string>{"DLLStartFWRead(" + std::to_string(start) +
                                                    "," + std::to_string(*c.Count) + ")"});
        ASSERT_EQ(Form->GetFirmwareState(), FirmwareStep::BlockRead);
        Tick(LinkState::ReadDone);
        Dialogs.History.clear();
        EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
    }
}

TEST_F(FirmUpdFormTest, GraphicExportChartsTheReadBlockAsGraphicOne) {
    Window->CreatePageControl();
    Window->CreateGraphMode();
    Window->Graphics.SetGraphModeOffered(true);
    StartPrmFlags = kSwitchHex;
    std::vector<std::uint8_t> memory = Pattern(0x120, 34);
    memory[0] = 0xFF;
    memory[1] = 0x80;
    Open();
    Form->StartReadAdr->setText(QStringLiteral("0"));
    Form->ReadLength->setText(QStringLiteral("0x101"));
    Fake.SetMemory(memory.data(), static_cast<int32_t>(memory.size()));
    Form->ReadFWButton->click();
    Tick(LinkState::ReadRunning);
    Tick(LinkState::ReadDone);
    Form->ReadLength->setText(QStringLiteral("0x1000")); // the count is the read's own

    // Closed without "OK": nothing is charted.
    QTimer::singleShot(0, [] {
        if (auto* choice = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            choice->reject();
    });
    Form->GrafSelButtonClick();
    EXPECT_FALSE(Window->Graphics.HasGraphics());
    EXPECT_TRUE(Form->isVisible());

    QString title;
    QTimer::singleShot(0, [&] {
        auto* choice = QApplication::activeModalWidget();
        ASSERT_NE(choice, nullptr);
        ASSERT_EQ(choice->objectName(), "GrafSelectFrm");
        EXPECT_EQ(choice->windowTitle(), "Graphic-Display");
        auto* edit = choice->findChild<QLineEdit*>(QStringLiteral("GrafTitle"));
        title = edit->text();
        edit->setText(QStringLiteral("Memory"));
        choice->findChild<QRadioButton*>(QStringLiteral("ShortButton"))->click();
        choice->findChild<QRadioButton*>(QStringLiteral("LsbFirstButton"))->click();
        choice->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    Form->GrafSelButtonClick();
    EXPECT_EQ(title, "GrafTest_" + DateForFileName());
    EXPECT_EQ(Form->GraphicExportType, 6);
    EXPECT_EQ(Form->GraphicExportWidth, 2);
    EXPECT_FALSE(Form->GraphicExportMsbFirst);
    const GraphicBuffers& graphics = Window->Graphics;
    ASSERT_EQ(graphics.GraphicCount(), 1);
    EXPECT_EQ(graphics.GraphicName(1), "Memory");
    EXPECT_EQ(graphics.GraphicPrmNo(1), 1);
    EXPECT_EQ(graphics.GraphicSampleCount(), 0x80) << "0x101 bytes as words: the last is left";
    EXPECT_EQ(graphics.GraphicSample1(0), -32513);
    for (std::int32_t i = 0; i < 0x80; ++i)
        ASSERT_EQ(graphics.GraphicSample1(i),
                  static_cast<std::int16_t>(memory[2 * i] | memory[2 * i + 1] << 8))
            << i;
    ASSERT_NE(GrafProgFrm, nullptr);
    EXPECT_EQ(GrafProgFrm->windowTitle(), "Save Grafic-Values");
    EXPECT_EQ(GrafProgFrm->Label1->text(), FormatText(LanguageText(117), {0x80}));
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Window->OnlineActive) << "the export ends offline";
    EXPECT_TRUE(Window->PageControl1->isHidden()) << "the chart of graphic 1 is shown";
}

TEST_F(FirmUpdFormTest, GraphicChoiceSetsTypeWidthAndByteOrder) {
    ASSERT_NE(GrafSelectFrm, nullptr);
    struct Case {
        const char* Button;
        std::int32_t Type;
        std::int32_t Width;
    };
    for (const Case& c :
         {Case{"ByteButton", 2, 1}, Case{"WordButton", 3, 2}, Case{"DWordButton", 4, 4},
          Case{"CharButton", 5, 1}, Case{"ShortButton", 6, 2}, Case{"LongButton", 7, 4}}) {
        SCOPED_TRACE(c.Button);
        GrafSelectFrm->findChild<QRadioButton*>(QLatin1String(c.Button))->setChecked(true);
        (c.Width == 2 ? GrafSelectFrm->LsbFirstButton : GrafSelectFrm->MsbFirstButton)
            ->setChecked(true);
        GrafSelectFrm->Button1Click();
        EXPECT_EQ(Form->GraphicExportType, c.Type);
        EXPECT_EQ(Form->GraphicExportWidth, c.Width);
        EXPECT_EQ(Form->GraphicExportMsbFirst, c.Width != 2);
    }
}

TEST_F(FirmUpdFormTest, WithoutSerialNumberTheCopyIsPickedFromTheList) {
    const std::vector<std::uint8_t> image = Pattern(0x100, 35);
    const std::vector<std::uint8_t> first = Pattern(0x80, 36);
    const std::vector<std::uint8_t> second = Pattern(0x90, 37);
    QDir(Dir.Path()).mkpath(QStringLiteral("Devices/BackUps"));
    Dir.Write(QStringLiteral("Devices/ENC500.bin"), Bytes(image));
    Dir.Write(QStringLiteral("Devices/BackUps/ENC500-000.sec"), Bytes(first));
    Dir.Write(QStringLiteral("Devices/BackUps/ENC500-001.sec"), Bytes(second));
    Dir.Write(QStringLiteral("Devices/BackUps/OTHER-000.sec"), Bytes(first));
    FirmwareImage.FirmFileName = QStringLiteral("ENC500.bin");
    FirmwareImage.FirmFilePath = Dir.File(QStringLiteral("Devices/ENC500.bin"));
    FirmwareImage.FirmwareStartAddress = 0x1000;
    ASSERT_TRUE(LoadImageFile(FirmwareImage, false, false));
    Window->SerLabel->hide(); // no serial number shown
    Open();
    ASSERT_TRUE(Form->UseSecCopyCheckBox->isEnabled());
    EXPECT_FALSE(Form->ListBox1->isVisible());

    Form->UseSecCopyCheckBox->click();
    ASSERT_TRUE(Form->ListBox1->isVisible());
    ASSERT_EQ(Form->ListBox1->count(), 2);
    EXPECT_EQ(Form->ListBox1->item(0)->text(), "ENC500-000.sec");
    EXPECT_EQ(Form->ListBox1->item(1)->text(), "ENC500-001.sec");
    EXPECT_FALSE(Form->UseSecCopyCheckBox->isEnabled());
    EXPECT_FALSE(Form->WriteFWButton->isEnabled()) << "nothing is written before the choice";
    EXPECT_EQ(FirmwareImage.FirmwareLastOffset, 0xFF) << "the file stays loaded meanwhile";
    Form->ListBox1->setCurrentRow(1);
    Form->ListBox1DblClick();
    EXPECT_TRUE(Dialogs.History.isEmpty()) << "a copy line opens no hex view";

    Form->ListBox1Click();
    EXPECT_FALSE(Form->ListBox1->isVisible());
    EXPECT_TRUE(Form->UseSecCopyCheckBox->isChecked());
    EXPECT_TRUE(Form->UseSecCopyCheckBox->isEnabled());
    EXPECT_TRUE(Form->WriteFWButton->isEnabled());
    ASSERT_TRUE(FirmwareImage.Loaded());
    EXPECT_EQ(FirmwareImage.FirmwareLastOffset, 0x8F);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), FirmwareImage.Bytes().begin()));
    EXPECT_EQ(Form->FileNameLabel->text(), "ENC500-001.sec");

    Form->UseSecCopyCheckBox->click(); // back to the firmware file
    EXPECT_FALSE(Form->UseSecCopyCheckBox->isChecked());
    ASSERT_TRUE(FirmwareImage.Loaded());
    EXPECT_EQ(FirmwareImage.FirmwareLastOffset, 0xFF);
    EXPECT_EQ(FirmwareImage.FirmFilePath, Dir.File(QStringLiteral("Devices/ENC500.bin")));
}

TEST_F(FirmUpdFormTest, TypeFileImageShowsTheFirmwareButtonWhichTheLinkEnables) {
    Window->CreatePageControl();
    Form = std::make_unique<TFirmUpdForm>(); // registered with the pages
    FirmUpdForm = Form.get();
    QByteArray bytes(0x100, 'f');
    bytes[0xFF] = 'L';
    Dir.Write(QStringLiteral("Devices/FW.bin"), bytes);
    std::uint32_t sum = 0;
    for (const char byte : bytes)
        sum += static_cast<std::uint8_t>(byte);
    TTypeFileSettings settings;
    settings.FirmFileName = QStringLiteral("FW.bin");
    settings.FirmFilePath = Dir.File(QStringLiteral("Devices/FW.bin"));
    settings.FirmwareStartAddress = 0x2000;
    settings.FirmwareLoadState = kAllFirmwareKeysGiven;
    struct Case {
        std::uint32_t CheckSum;
        bool Exists;
        std::uint8_t State;
    };
    for (const Case c :
         {Case{sum, true, kFirmwareImageValid}, Case{sum + 1, true, 0}, Case{sum, false, 0}}) {
        SCOPED_TRACE(c.CheckSum);
        FirmwareImage = TFirmwareImage();
        settings.FirmwareCheckSum = c.CheckSum;
        if (!c.Exists)
            QFile::remove(settings.FirmFilePath);
        Window->FirmwareButton->hide();
        Window->Pages->HideInfoAndFirmwareButtons();
        Window->Pages->OfferFirmwareImage(settings);
        EXPECT_EQ(TypeFileSettings.FirmwareLoadState, c.State);
        EXPECT_EQ(Window->FirmwareButton->isHidden(), c.State != kFirmwareImageValid);
        if (c.State == kFirmwareImageValid) {
            EXPECT_FALSE(Window->FirmwareButton->isEnabled());
            EXPECT_EQ(Form->EndLabel->text(), "0x20FF");
        }
    }
    Window->Pages->ShowFirmwareStartAddress(0x1234);
    EXPECT_EQ(Form->StartLabel->text(), "0x1234");
    Window->Pages->ShowFirmwareFileNotLoaded();
    EXPECT_EQ(Form->FileNameLabel->text(), LanguageText(0));
}

// ---- The real library against the simulator

class FirmUpdFormLinkTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        Tcp = QLatin1String(GetParam()) != QLatin1String("pty");
        QStringList arguments =
            QStringList{QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ")} +
            SimulatorLinkArguments(!Tcp);
        if (QLatin1String(GetParam()) == QLatin1String("tcpdrop"))
            arguments << QStringLiteral("--fault") << QStringLiteral("drop@0x8042#100");
        const QString port = Simulator.Start(arguments);
        ASSERT_FALSE(port.isEmpty()) << "the simulator named no link";

        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        StartPrmFlags = 0;
        ForgetFirmware();
        Window = std::make_unique<TMain>();
        Main = Window.get();
        SetLanguage(QStringLiteral("ENG"));
        ASSERT_NO_FATAL_FAILURE(
            ListTypeFile(*Window, Dir, QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ")));
        QFile::setPermissions(Config.DevicePath + "SingleTurn.ZQ",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(LoadLinkLibrary());
        Window->CreateOnlineControls();
        Window->CreatePageControl();
        Form = std::make_unique<TFirmUpdForm>();
        FirmUpdForm = Form.get();
        Config.LinkOption = SimulatorLinkOption(!Tcp);
        Config.PortName = port;
    }
    void TearDown() override {
        if (Window && Window->OnlineActive)
            Window->GoOffline();
        Form.reset();
        Window.reset();
        Main = nullptr;
        DeviceLinkApi().Unload();
        DllLoaded = false;
        Simulator.Stop();
        StartPrmFlags = 0;
        ForgetFirmware();
    }

    template <class Condition> bool TickUntil(Condition done, int seconds) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > seconds * 1000)
                return false;
            Window->Timer1Timer();
            QCoreApplication::processEvents();
            QThread::msleep(Tcp ? 5 : 50);
        }
        return true;
    }
    // Online with the device identified and read cyclically, then the firmware window shown.
    void OpenOnline() {
        Window->OnlineButtonClick();
        ASSERT_TRUE(Window->OnlineActive);
        TOnlineMachine& machine = Window->OnlineMachine();
        ASSERT_TRUE(TickUntil([&] { return machine.LinkStatus == LinkState::Cyclic; }, 30))
            << Dialogs.MessageTexts().join('|').toStdString();
        Form->show();
        Dialogs.History.clear();
    }
    // The window's operation ran to its end (the window idle again, or closed).
    bool WaitIdle(int seconds) {
        return TickUntil(
            [&] { return Form->GetFirmwareState() == FirmwareStep::Idle || !Form->isVisible(); },
            seconds);
    }
    QString ImagePath(const char* name) const {
        return Dir.File(QStringLiteral("Devices/") + name);
    }
    // An image file of the device's firmware name loaded as the type file would.
    void LoadImage(const std::vector<std::uint8_t>& bytes) {
        const QString path = QFileInfo(TypeFileSettings.TypeFileName).absolutePath() +
                             QStringLiteral("/QSE58_V210.bin");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        FirmwareImage = TFirmwareImage();
        FirmwareImage.FirmFileName = QStringLiteral("QSE58_V210.bin");
        FirmwareImage.FirmFilePath = path;
        FirmwareImage.FirmwareStartAddress = 0x2000;
        ASSERT_TRUE(LoadImageFile(FirmwareImage, false, false));
        TypeFileSettings.FirmwareLoadState = kFirmwareImageValid;
    }
    // `bytes` as the image file `name` of the device folder, loaded at `start` as "Open File"
    // would; only a ".bin" name makes the library send its info block after the image.
    void LoadImageAs(const std::vector<std::uint8_t>& bytes, const QString& name,
                     std::int32_t start) {
        const QString path = QFileInfo(TypeFileSettings.TypeFileName).absolutePath() + u'/' + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        FirmwareImage = TFirmwareImage();
        FirmwareImage.FirmFileName = name;
        FirmwareImage.FirmFilePath = path;
        FirmwareImage.FirmwareStartAddress = start;
        ASSERT_TRUE(LoadImageFile(FirmwareImage, false, false));
        TypeFileSettings.FirmwareLoadState = kFirmwareImageValid;
    }
    // `count` bytes of the simulator's memory from `start`, as its "memory" command prints them.
    QByteArray SimulatorMemory(std::uint32_t start, std::uint32_t count) {
        QProcess& process = Simulator.Process;
        process.write(QStringLiteral("memory %1 %2\n").arg(start).arg(count).toLatin1());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (line.startsWith("memory: "))
                    return QByteArray::fromHex(line.mid(8));
            }
            process.waitForReadyRead(100);
        }
        return {};
    }
    void WriteImage() {
        Form->WriteFWButton->click();
        ASSERT_NE(Form->GetFirmwareState(), FirmwareStep::Idle);
        ASSERT_TRUE(TickUntil([&] { return !Form->isVisible(); }, 240))
            << "state " << int(Form->GetFirmwareState());
        EXPECT_FALSE(Window->OnlineActive);
    }
    // Verifies the device against the loaded image; the box that ended it.
    QString Verify() {
        Dialogs.History.clear();
        Form->VerifyFWButton->click();
        if (!WaitIdle(240))
            return QStringLiteral("no end in state %1, read %2 %3, progress %4 of %5, link %6")
                .arg(Form->GetFirmwareState())
                .arg(Form->StartReadAdr->text(), Form->ReadLength->text())
                .arg(Form->ProgressBar1->value())
                .arg(Form->ProgressBar1->maximum())
                .arg(Window->OnlineMachine().LinkStatus);
        const QStringList texts = Dialogs.MessageTexts();
        return texts.isEmpty() ? QString() : texts.last();
    }

    // The library's own state, polled without a tick of the online timer.
    static int32_t LibraryState() { return DeviceLinkApi().DLLGetStatus() & 0xFF; }
    // Runs the window's operation with the library always ahead of the online timer: before each
    // tick the library has ended the read it was given, as a short read over TCP does within
    // milliseconds, so the timer never sees a read running. No events are processed meanwhile, so
    // the main window's own timer does not tick in between. False when the operation has not
    // ended after `ticks` ticks.
    bool RunWithLibraryAhead(int ticks) {
        const auto over = [&] {
            return Form->GetFirmwareState() == FirmwareStep::Idle || !Form->isVisible();
        };
        for (int tick = 0; tick < ticks && !over(); ++tick) {
            QElapsedTimer timer;
            timer.start();
            // 14 and 15 a memory read, 21 the device block read.
            for (int32_t state = LibraryState(); state == 14 || state == 15 || state == 21;
                 state = LibraryState()) {
                if (timer.elapsed() > 30000)
                    return false;
                QThread::msleep(1);
            }
            Window->Timer1Timer();
        }
        return over();
    }
    // The box that ended the window's operation, run with the library ahead of the timer.
    QString RunAhead(QPushButton* button) {
        Form->FormActivate();
        Dialogs.History.clear();
        button->click();
        if (!RunWithLibraryAhead(40))
            return QStringLiteral("no end in state %1, link %2, library %3")
                .arg(Form->GetFirmwareState())
                .arg(Window->OnlineMachine().LinkStatus)
                .arg(LibraryState());
        const QStringList texts = Dialogs.MessageTexts();
        return texts.isEmpty() ? QString() : texts.last();
    }

    std::string ListedResults() const {
        QStringList lines;
        for (int i = 0; i < Form->ListBox1->count() && i < 8; ++i)
            lines << Form->ListBox1->item(i)->text();
        return lines.join('|').toStdString();
    }

    bool Tcp = true;
    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
    std::unique_ptr<TFirmUpdForm> Form;
};

TEST_P(FirmUpdFormLinkTest, WritesAnImageAndVerifiesItByteForByte) {
    if (QLatin1String(GetParam()) == QLatin1String("tcpdrop"))
        GTEST_SKIP() << "the drop run has its own test";
    // The type file's image (sum 0x3A7F as the type file says) makes the identification offer
    // the firmware button, enabled while the link is up.
    QByteArray named(58, '\xFF');
    named.append(char(185));
    QFile namedFile(Config.DevicePath + "QSE58_V210.bin");
    ASSERT_TRUE(namedFile.open(QIODevice::WriteOnly));
    namedFile.write(named);
    namedFile.close();
    OpenOnline();
    EXPECT_EQ(TypeFileSettings.FirmwareLoadState, kFirmwareImageValid);
    EXPECT_FALSE(Window->FirmwareButton->isHidden());
    EXPECT_TRUE(Window->FirmwareButton->isEnabled());

    // 64 KiB from 0x2000: the device block keeps the low 16 bits of the end only. On the paced
    // serial link the write takes about 95 s and the read-back about 50 s, all of it the
    // library's own pauses between blocks.
    const std::vector<std::uint8_t> image = Pattern(0x10000, 10);
    StartPrmFlags = kSwitchHex; // no security copy of the device's empty memory
    LoadImage(image);
    Form->FormActivate();
    WriteImage();
    EXPECT_TRUE(Dialogs.MessageTexts().contains("Firmware-Download ready !!"));
    EXPECT_FALSE(Window->FirmwareButton->isEnabled()) << "offline again";

    OpenOnline();
    LoadImage(image);
    Form->FormActivate();
    EXPECT_EQ(Verify().toStdString(), "Firmware Verify ok !") << ListedResults();
}

TEST_P(FirmUpdFormLinkTest, SecurityCopyPutsTheOldFirmwareBack) {
    if (QLatin1String(GetParam()) != QLatin1String("tcp"))
        GTEST_SKIP() << "the copy's steps are the same on every link";
    // Images that cross 0xFFFF, so the copy's range needs the high address part.
    const std::vector<std::uint8_t> first = Pattern(0x1000, 20);
    const std::vector<std::uint8_t> second = Pattern(0x1000, 21);
    const auto loadAt = [&](const std::vector<std::uint8_t>& bytes) {
        LoadImage(bytes);
        FirmwareImage.FirmwareStartAddress = 0xF800;
        ASSERT_TRUE(LoadImageFile(FirmwareImage, false, false));
        Form->FormActivate();
    };
    OpenOnline();
    StartPrmFlags = kSwitchHex;
    loadAt(first);
    WriteImage();

    StartPrmFlags = 0;
    OpenOnline();
    loadAt(second);
    WriteImage();
    const QString folder = QFileInfo(TypeFileSettings.TypeFileName).absolutePath();
    const QStringList copies =
        QDir(folder + "/BackUps").entryList({QStringLiteral("*.sec")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << Dialogs.MessageTexts().join('|').toStdString();
    QFile copy(folder + "/BackUps/" + copies.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray(reinterpret_cast<const char*>(first.data()), 0x1000));

    OpenOnline();
    loadAt(second);
    EXPECT_EQ(Verify().toStdString(), "Firmware Verify ok !") << ListedResults();
    Form->hide();
    Form->FormClose();

    // Back to the first firmware from the copy, then verified against the first image.
    OpenOnline();
    loadAt(second);
    ASSERT_TRUE(Form->UseSecCopyCheckBox->isEnabled());
    Form->UseSecCopyCheckBox->click();
    ASSERT_TRUE(FirmwareImage.Loaded());
    EXPECT_EQ(FirmwareImage.FirmwareLastOffset, 0xFFF);
    WriteImage();
    OpenOnline();
    loadAt(first);
    EXPECT_EQ(Verify().toStdString(), "Firmware Verify ok !") << ListedResults();
}

// A device's block names the range and checksum of the firmware in its memory, and so does the
// simulator's: a firmware update without the service switches reads the block, takes that range
// as the security copy without the "Security-Copy not valid !" box, and then writes. The block each
// write leaves matches the memory as well, whether the library sent its info block after the image
// (a ".bin" file) or the device recorded the write itself (any other image): each update's copy is
// the firmware that the update before wrote.
TEST_P(FirmUpdFormLinkTest, FirmwareUpdateTakesTheSecurityCopyWithoutABox) {
    if (QLatin1String(GetParam()) != QLatin1String("tcp"))
        GTEST_SKIP() << "the copy's steps are the same on every link";
    const QByteArray installed = SimulatorMemory(0x8000, 0x400);
    ASSERT_EQ(installed.size(), 0x400);
    const std::vector<std::uint8_t> first = Pattern(0x300, 50);
    const std::vector<std::uint8_t> second = Pattern(0x2A0, 51);
    const struct {
        const char* Name;
        const std::vector<std::uint8_t>* Image;
        std::int32_t Start;
        QByteArray CopyOf; // what the device held before
    } updates[] = {
        {"QSE58_V211.bin", &first, 0x1000, installed},
        {"QSE58_V212.tab", &second, 0x3000, Bytes(first)},
        {"QSE58_V213.bin", &first, 0x1000, Bytes(second)},
    };
    for (const auto& update : updates) {
        SCOPED_TRACE(update.Name);
        StartPrmFlags = 0;
        OpenOnline();
        const QString backups =
            QFileInfo(TypeFileSettings.TypeFileName).absolutePath() + "/BackUps";
        LoadImageAs(*update.Image, QString::fromLatin1(update.Name), update.Start);
        Form->FormActivate();
        Dialogs.History.clear();
        WriteImage();
        const QStringList texts = Dialogs.MessageTexts();
        EXPECT_FALSE(texts.contains(LanguageText(140))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains("Firmware-Download ready !!")) << texts.join('|').toStdString();
        const QString stem = QString::fromLatin1(update.Name).chopped(4);
        const QStringList copies =
            QDir(backups).entryList({stem + QStringLiteral("-*.sec")}, QDir::Files);
        ASSERT_EQ(copies.size(), 1) << texts.join('|').toStdString();
        QFile copy(backups + u'/' + copies.first());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_TRUE(copy.readAll() == update.CopyOf) << "the copy is the firmware written before";
    }
    // The last write's record: its range and the sum of what the memory holds there.
    EXPECT_EQ(DeviceBlock.StartAddress(), 0x3000);
    EXPECT_EQ(DeviceBlock.EndAddress(), 0x329F);
    EXPECT_EQ(DeviceBlock.CheckSum(), ByteSum(second) & 0xFFFF);
    EXPECT_TRUE(SimulatorMemory(0x1000, 0x300) == Bytes(first));
}

TEST_P(FirmUpdFormLinkTest, DroppedLinkMidWriteClosesTheWindow) {
    if (QLatin1String(GetParam()) != QLatin1String("tcpdrop"))
        GTEST_SKIP() << "only the run whose device drops the link";
    OpenOnline();
    StartPrmFlags = kSwitchHex;
    LoadImage(Pattern(0x10000, 12));
    Form->FormActivate();
    Form->WriteFWButton->click();
    ASSERT_TRUE(TickUntil([&] { return !Form->isVisible(); }, 60));
    EXPECT_TRUE(Dialogs.MessageTexts().contains("Communication-Failure !!"))
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
    EXPECT_EQ(Window->StatusPanels[0]->text(), LanguageText(9));
}

TEST_P(FirmUpdFormLinkTest, ReadsEndAlsoWhenTheLibraryIsDoneBeforeTheNextTick) {
    if (QLatin1String(GetParam()) != QLatin1String("tcp"))
        GTEST_SKIP() << "the timing does not depend on the link";
    const std::vector<std::uint8_t> image = Pattern(0x200, 40);
    StartPrmFlags = kSwitchHex;
    OpenOnline();
    LoadImage(image);
    Form->FormActivate();
    WriteImage();

    const QString block = QStringLiteral("Device-Block :   Start : 0x2000   Length : 0x01FF\n"
                                         "CheckSum : %1   Date Download : ")
                              .arg(HexLabelText(ByteSum(image) & 0xFFFF));
    const QString verified = QStringLiteral("Firmware Verify ok !");
    struct Step {
        bool Verify;           // else the device block
        std::int32_t FromLink; // the link status the step starts from
    };
    // Each session starts from cyclic reading; every later step from the read before it.
    for (const std::array<Step, 3>& session :
         {std::array<Step, 3>{Step{false, LinkState::Cyclic}, Step{false, LinkState::ReadDone},
                              Step{true, LinkState::ReadDone}},
          std::array<Step, 3>{Step{true, LinkState::Cyclic}, Step{true, LinkState::ReadDone},
                              Step{false, LinkState::ReadDone}}}) {
        OpenOnline();
        LoadImage(image);
        for (const Step& step : session) {
            SCOPED_TRACE(testing::Message()
                         << (step.Verify ? "verify" : "device block") << " from " << step.FromLink);
            ASSERT_EQ(Window->OnlineMachine().LinkStatus, step.FromLink);
            const QString box =
                RunAhead(step.Verify ? Form->VerifyFWButton : Form->DeviceBlockButton);
            if (step.Verify)
                EXPECT_EQ(box.toStdString(), verified.toStdString()) << ListedResults();
            else
                EXPECT_TRUE(box.startsWith(block)) << box.toStdString();
            EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
            EXPECT_TRUE(Form->VerifyFWButton->isEnabled());
            EXPECT_TRUE(Form->DeviceBlockButton->isEnabled());
        }
        Form->hide();
        Form->FormClose();
    }
}

TEST_P(FirmUpdFormLinkTest, EmptyImageIsRefusedAndTheDeviceKeepsItsFirmware) {
    if (QLatin1String(GetParam()) != QLatin1String("tcp"))
        GTEST_SKIP() << "nothing reaches the link";
    // The device's firmware at 0x0800, where an empty table file's header puts its image.
    const std::vector<std::uint8_t> image = Pattern(0x100, 41);
    StartPrmFlags = kSwitchHex;
    OpenOnline();
    LoadImage(image);
    FirmwareImage.FirmwareStartAddress = 0x0800;
    ASSERT_TRUE(LoadImageFile(FirmwareImage, false, false));
    Form->FormActivate();
    WriteImage();

    QDir(Dir.Path()).mkpath(QStringLiteral("Tabs"));
    Config.TabPath = Dir.File(QStringLiteral("Tabs/"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/firmware/HeaderOnly.tab"),
                            Dir.File(QStringLiteral("Tabs/HeaderOnly.tab"))));
    Dir.Write(QStringLiteral("Tabs/Empty.bin"), QByteArray());
    StartPrmFlags = kSwitchHex | kSwitchTab;
    OpenOnline();
    for (const char* file : {"HeaderOnly.tab", "Empty.bin"}) {
        SCOPED_TRACE(file);
        Form->StartLabel->setText(QStringLiteral("0x0800"));
        Dialogs.History.clear();
        Dialogs.AnswerFile(Dir.File(QStringLiteral("Tabs/")) + QLatin1String(file));
        Form->OpenLinTabButton->click();
        ASSERT_TRUE(FirmwareImage.Loaded()) << Dialogs.MessageTexts().join('|').toStdString();
        ASSERT_EQ(FirmwareImage.FirmwareLastOffset, -1);
        ASSERT_EQ(FirmwareImage.FirmwareStartAddress, 0x0800);
        Form->WriteFWButton->click();
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(0)});
        EXPECT_EQ(Form->GetFirmwareState(), FirmwareStep::Idle);
        EXPECT_EQ(LibraryState(), LinkState::Cyclic) << "no write was started";
        EXPECT_TRUE(Form->isVisible());
    }

    // The device still holds its firmware and its block.
    Form->StartReadAdr->setText(QStringLiteral("0x0800"));
    Form->ReadLength->setText(QStringLiteral("0x0100"));
    EXPECT_EQ(RunAhead(Form->ReadFWButton).toStdString(), "Firmware-Read ready !!");
    ASSERT_GE(DeviceReadBuffer.Bytes().size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), DeviceReadBuffer.Bytes().begin()));
    EXPECT_TRUE(RunAhead(Form->DeviceBlockButton).startsWith("Device-Block :   Start : 0x0800"));
    EXPECT_EQ(DeviceBlock.StartAddress(), 0x0800);
    EXPECT_EQ(DeviceBlock.EndAddress(), 0x08FF);
    EXPECT_EQ(DeviceBlock.CheckSum(), ByteSum(image) & 0xFFFF);
}

INSTANTIATE_TEST_SUITE_P(Links, FirmUpdFormLinkTest, ::testing::Values("tcp", "pty", "tcpdrop"));

} // namespace
