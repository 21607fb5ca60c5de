#include "app/tools/FirmUpdForm.h"

#include "app/dialogs/Global.h"
#include "app/files/GrafProgFrm.h"
#include "app/files/GraphMode.h"
#include "app/files/GraphicValueFile.h"
#include "app/model/LanguageTable.h"
#include "app/model/TypeFileReader.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/Named.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"
#include "app/tools/BlockValues.h"
#include "app/tools/FirmwareFiles.h"
#include "app/tools/FirmwareImage.h"
#include "app/tools/FirmwareVerify.h"
#include "app/tools/GrafSelectFrm.h"
#include "app/tools/HexEditForm.h"
#include "app/tools/HexLines.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <optional>

TFirmUpdForm* FirmUpdForm = nullptr;
std::int32_t ImageClickCount = 0;

namespace {

constexpr int kMsgFileNotFound = 0;
constexpr int kMsgCommunicationStopped = 8;
constexpr int kMsgIrdaNoFirmware = 135;
constexpr int kMsgReadingFirmware = 136;
constexpr int kMsgWritingFirmware = 137;
constexpr int kMsgStopUpdate = 138;
constexpr int kMsgUseSecurityCopy = 139;
constexpr int kMsgMakingSecurityCopy = 142;

const QString kShowBlocksCaption = QStringLiteral("Show Firmware-Blocks hexadecimal");
const QString kStartReadCaption = QStringLiteral("Start Read Firmware-Blocks");
const QString kShowDeviceBlockCaption = QStringLiteral("Show Device-Block hexadecimal");
const QString kDeviceBlockCaption = QStringLiteral("Read Device-Block");
const QString kVerifyCaption = QStringLiteral("Verify Firmware");
const QString kVerifyWithFileCaption = QStringLiteral("Read-Contents and verify with File");
const QString kShowVerifyCaption = QStringLiteral("Show Verify Results");

// A read has just been started: its end (16) must count for the online timer even when the step
// before it ended with 16 too.
void ReadStarted(std::int32_t runningStatus) {
    if (Main)
        Main->OnlineMachine().StepStarted(runningStatus);
}

// The animation's two images run between these left edges.
constexpr int kAnimationLeft = 576;
constexpr int kAnimationRight = 616;

bool IrdaLink() {
    return Config.LinkOption == QLatin1String("IRDA(ACTiSYS)");
}

void Error(const QString& text) {
    AppDialogs().Message(DialogKind::Error, text, Ok);
}

void Information(const QString& text) {
    AppDialogs().Message(DialogKind::Information, text, Ok);
}

// The class library's integer conversion: a text that is no number is reported and gives
// nothing.
std::optional<std::int32_t> StrToInt(const QString& text) {
    const NumberResult<std::int32_t> value = ParseInt32(text);
    if (!value.ok()) {
        Error(NotAnIntegerText(text));
        return std::nullopt;
    }
    return value.Value;
}

QString MainFirmwareText() {
    return Main ? Main->FirmwareLabel->text() : QString();
}

bool MainArticleCaptionHidden() {
    const QLabel* label = Main ? Main->Label6 : nullptr;
    return !label || label->isHidden();
}

TSecurityCopyNaming CopyNaming() {
    TSecurityCopyNaming naming;
    naming.DevicePath = QFileInfo(TypeFileSettings.TypeFileName).absolutePath();
    naming.TypeFileBaseName = TypeFileSettings.TypeFileBaseName;
    naming.FirmFileName = FirmwareImage.FirmFileName;
    naming.RemoteImage = FirmwareImage.FirmFilePath == QLatin1String("Remote!");
    naming.TypeFileFirmFile = TypeFileSettings.FirmFileName;
    if (Main && !Main->SerLabel->isHidden() && !Main->SerLabel->text().isEmpty())
        naming.SerialNumber = Main->SerLabel->text();
    return naming;
}

// The read fields name a range within the device's memory; any other range is refused with a
// message (in the window's box, or in the trace while the remote client runs the window, as no
// one sits at the PC then) before anything is allocated or sent. Text that is no number is left
// to the read's own conversion.
bool ReadRangeAccepted(const QLineEdit* startField, const QLineEdit* lengthField, bool remote) {
    const NumberResult<std::int32_t> start = ParseInt32(startField->text());
    const NumberResult<std::int32_t> length = ParseInt32(lengthField->text());
    if (!start.ok() || !length.ok() || DeviceReadCount(start.Value, length.Value))
        return true;
    const QString refusal = DeviceReadRangeRefusedText(startField->text(), lengthField->text());
    if (remote)
        TraceStep(refusal);
    else
        Error(refusal);
    return false;
}

class WindowCopyPrompts : public TSecurityCopyPrompts {
public:
    void ShowMessage(int number, const QString& tail) override {
        const DialogKind kind =
            number == kMsgSecurityCopyNumbered ? DialogKind::Information : DialogKind::Error;
        AppDialogs().Message(kind, LanguageText(number) + tail, Ok);
    }
    bool KeepExistingFile(const QString& path) override {
        return Main ? Main->ConfirmOverwrite(path) : false;
    }
};

} // namespace

TFirmUpdForm::TFirmUpdForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FirmUpdForm"));
    setWindowTitle(QStringLiteral("Firmware-Update"));
    setModal(true);
    CreateControls();
    TraceStep(QStringLiteral("Create FWUpdateForm"));
    if (Main && Main->Pages)
        Main->Pages->AddViews(this);
    auto* choice = new TGrafSelectFrm(this);
    if (!GrafSelectFrm)
        GrafSelectFrm = choice;
}

TFirmUpdForm::~TFirmUpdForm() {
    if (Main && Main->Pages)
        Main->Pages->RemoveViews(this);
    if (FirmUpdForm == this)
        FirmUpdForm = nullptr;
    if (GrafSelectFrm && GrafSelectFrm->parent() == this)
        GrafSelectFrm = nullptr;
}

void TFirmUpdForm::CreateControls() {
    auto* column = new QVBoxLayout(this);

    auto* pictures = new QHBoxLayout;
    ZQPicture = Named(new QLabel(this), "ZQPicture");
    Image2 = Named(new QLabel(this), "Image2");
    Image2->setText(QStringLiteral("  "));
    Image2->installEventFilter(this);
    pictures->addWidget(ZQPicture);
    pictures->addStretch();
    pictures->addWidget(Image2);
    column->addLayout(pictures);

    ListBox1 = Named(new QListWidget(this), "ListBox1");
    ListBox1->hide();
    HideButton = Named(new QPushButton(QStringLiteral("Hide"), this), "HideButton");
    HideButton->hide();
    column->addWidget(ListBox1);
    column->addWidget(HideButton);

    Panel2 = Named(new QWidget(this), "Panel2");
    auto* readGrid = new QGridLayout(Panel2);
    StartReadAdr = Named(new QLineEdit(QStringLiteral("0"), Panel2), "StartReadAdr");
    ReadLength = Named(new QLineEdit(QStringLiteral("0x100"), Panel2), "ReadLength");
    StartReadAdr->installEventFilter(this);
    ReadFWButton = Named(new QPushButton(kStartReadCaption, Panel2), "ReadFWButton");
    DeviceBlockButton = Named(new QPushButton(kDeviceBlockCaption, Panel2), "DeviceBlockButton");
    VerifyFWButton = Named(new QPushButton(kVerifyCaption, Panel2), "VerifyFWButton");
    VerifyWithFileButton =
        Named(new QPushButton(kVerifyWithFileCaption, Panel2), "VerifyWithFileButton");
    SaveButton =
        Named(new QPushButton(QStringLiteral("Save Selected Blocks"), Panel2), "SaveButton");
    SaveButton->setEnabled(false);
    GrafSelButton =
        Named(new QPushButton(QStringLiteral("Select GraficOptions"), Panel2), "GrafSelButton");
    GrafSelButton->setEnabled(false);
    readGrid->addWidget(new QLabel(QStringLiteral("Start :"), Panel2), 0, 0);
    readGrid->addWidget(StartReadAdr, 0, 1);
    readGrid->addWidget(new QLabel(QStringLiteral("Length :"), Panel2), 0, 2);
    readGrid->addWidget(ReadLength, 0, 3);
    readGrid->addWidget(ReadFWButton, 1, 0, 1, 2);
    readGrid->addWidget(DeviceBlockButton, 1, 2, 1, 2);
    readGrid->addWidget(VerifyFWButton, 2, 0, 1, 2);
    readGrid->addWidget(VerifyWithFileButton, 2, 2, 1, 2);
    readGrid->addWidget(SaveButton, 3, 0, 1, 2);
    readGrid->addWidget(GrafSelButton, 3, 2, 1, 2);
    Panel2->hide();
    column->addWidget(Panel2);

    Panel1 = Named(new QWidget(this), "Panel1");
    auto* imageGrid = new QGridLayout(Panel1);
    UseSecCopyCheckBox = Named(new QCheckBox(Panel1), "UseSecCopyCheckBox");
    StartLabel = Named(new QLineEdit(Panel1), "StartLabel");
    // Shown as a label; a double-click offers a new start address while its hint says so.
    StartLabel->setReadOnly(true);
    StartLabel->setFrame(false);
    StartLabel->setFocusPolicy(Qt::NoFocus);
    StartLabel->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    StartLabel->installEventFilter(this);
    EndLabel = Named(new QLabel(Panel1), "EndLabel");
    CheckSumLabel = Named(new QLabel(Panel1), "CheckSumLabel");
    HexButton = Named(new QPushButton(QStringLiteral("Show Hexadecimal"), Panel1), "HexButton");
    HexButton->hide();
    OpenLinTabButton =
        Named(new QPushButton(QStringLiteral("Open File"), Panel1), "OpenLinTabButton");
    OpenLinTabButton->hide();
    SaveOptionsButton =
        Named(new QPushButton(QStringLiteral("Save Options"), Panel1), "SaveOptionsButton");
    SaveOptionsButton->hide();
    imageGrid->addWidget(UseSecCopyCheckBox, 0, 0, 1, 4);
    imageGrid->addWidget(new QLabel(QStringLiteral("Start :"), Panel1), 1, 0);
    imageGrid->addWidget(StartLabel, 1, 1);
    imageGrid->addWidget(new QLabel(QStringLiteral("End :"), Panel1), 1, 2);
    imageGrid->addWidget(EndLabel, 1, 3);
    imageGrid->addWidget(new QLabel(QStringLiteral("CheckSum :"), Panel1), 2, 0);
    imageGrid->addWidget(CheckSumLabel, 2, 1);
    imageGrid->addWidget(HexButton, 2, 2);
    imageGrid->addWidget(OpenLinTabButton, 3, 0, 1, 2);
    imageGrid->addWidget(SaveOptionsButton, 3, 2, 1, 2);
    column->addWidget(Panel1);

    auto* fileRow = new QHBoxLayout;
    FileCaption = Named(new QLabel(QStringLiteral("File :"), this), "FileCaption");
    FileNameLabel = Named(new QLabel(this), "FileNameLabel");
    fileRow->addWidget(FileCaption);
    fileRow->addWidget(FileNameLabel, 1);
    column->addLayout(fileRow);

    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->hide();
    StatusText = Named(new QLabel(this), "StatusText");
    StatusText->hide();
    column->addWidget(ProgressBar1);
    column->addWidget(StatusText);
    // The transfer animation: a document moving between the PC and the device.
    auto* animation = new QWidget(this);
    animation->setMinimumHeight(24);
    animation->setMinimumWidth(kAnimationRight + 80);
    Image1 = Named(new QLabel(QStringLiteral("PC"), animation), "Image1");
    Image3 = Named(new QLabel(QStringLiteral("Device"), animation), "Image3");
    Image4 = Named(new QLabel(QStringLiteral(">"), animation), "Image4");
    Image5 = Named(new QLabel(QStringLiteral("<"), animation), "Image5");
    Image1->move(kAnimationLeft - 60, 0);
    Image3->move(kAnimationRight + 20, 0);
    for (QLabel* image : {Image1, Image3, Image4, Image5})
        image->hide();
    column->addWidget(animation);

    auto* remarkRow = new QHBoxLayout;
    RemarksLabel = Named(new QLabel(QStringLiteral("Remarks"), this), "RemarksLabel");
    EditRemark = Named(new QLineEdit(QStringLiteral(" "), this), "EditRemark");
    remarkRow->addWidget(RemarksLabel);
    remarkRow->addWidget(EditRemark, 1);
    column->addLayout(remarkRow);

    auto* startCaption = new QLabel(QStringLiteral("Start Firmware-Update"), this);
    startCaption->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    WriteFWButton = Named(new QPushButton(QStringLiteral("Start "), this), "WriteFWButton");
    auto* writeRow = new QHBoxLayout;
    writeRow->addWidget(startCaption);
    writeRow->addWidget(WriteFWButton);
    column->addLayout(writeRow);

    Panel3 = Named(new QWidget(this), "Panel3");
    auto* numberRow = new QHBoxLayout(Panel3);
    ArticleNoEdit = Named(new QLineEdit(QStringLiteral("-"), Panel3), "ArticleNoEdit");
    SerialNoEdit = Named(new QLineEdit(QStringLiteral("0"), Panel3), "SerialNoEdit");
    WriteSNoButton = Named(new QPushButton(QStringLiteral("Write"), Panel3), "WriteSNoButton");
    numberRow->addWidget(ArticleNoEdit);
    numberRow->addWidget(new QLabel(QStringLiteral("(xxxxx-xxxxx)"), Panel3));
    numberRow->addWidget(SerialNoEdit);
    numberRow->addWidget(WriteSNoButton);
    Panel3->hide();
    column->addWidget(Panel3);

    GroupBox1 = Named(new QGroupBox(QStringLiteral("ZQIC"), this), "GroupBox1");
    auto* zqicRow = new QHBoxLayout(GroupBox1);
    EditZQIC = Named(new QLineEdit(QStringLiteral("---"), GroupBox1), "EditZQIC");
    SetZQICButton = Named(new QPushButton(QStringLiteral("Write"), GroupBox1), "SetZQICButton");
    zqicRow->addWidget(EditZQIC);
    zqicRow->addWidget(SetZQICButton);
    GroupBox1->hide();
    column->addWidget(GroupBox1);

    Timer1 = Named(new QTimer(this), "Timer1");
    Timer1->setInterval(200);

    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(WriteFWButton, &QPushButton::clicked, this, [this] { WriteFWButtonClick(); });
    connect(ReadFWButton, &QPushButton::clicked, this, [this] { ReadFWButtonClick(); });
    connect(DeviceBlockButton, &QPushButton::clicked, this, [this] { DeviceBlockButtonClick(); });
    connect(VerifyFWButton, &QPushButton::clicked, this, [this] { VerifyFWButtonClick(); });
    connect(VerifyWithFileButton, &QPushButton::clicked, this,
            [this] { VerifyWithFileButtonClick(); });
    connect(HideButton, &QPushButton::clicked, this, [this] { HideButtonClick(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(HexButton, &QPushButton::clicked, this, [this] { HexButtonClick(); });
    connect(WriteSNoButton, &QPushButton::clicked, this, [this] { WriteSNoButtonClick(); });
    connect(SetZQICButton, &QPushButton::clicked, this, [this] { SetZQICButtonClick(); });
    connect(SaveOptionsButton, &QPushButton::clicked, this, [this] { SaveOptionsButtonClick(); });
    connect(UseSecCopyCheckBox, &QCheckBox::clicked, this, [this] { UseSecCopyCheckBoxClick(); });
    connect(OpenLinTabButton, &QPushButton::clicked, this, [this] { OpenLinTabButtonClick(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(GrafSelButton, &QPushButton::clicked, this, [this] { GrafSelButtonClick(); });
    connect(StartReadAdr, &QLineEdit::textEdited, this, [this] { ReadFieldChange(); });
    connect(ReadLength, &QLineEdit::textEdited, this, [this] { ReadFieldChange(); });
}

bool TFirmUpdForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image2 && event->type() == QEvent::MouseButtonPress)
        Image2Click();
    if (watched == StartReadAdr && event->type() == QEvent::MouseButtonDblClick)
        ReadFieldChange();
    if (watched == StartLabel && event->type() == QEvent::MouseButtonDblClick) {
        StartLabelDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::int32_t TFirmUpdForm::BlockSize() const {
    return Config.LinkOption == QLatin1String("ZQ TCP/IP") ? kTcpFirmwareBlockSize
                                                           : kFirmwareBlockSize;
}

bool TFirmUpdForm::IsBinImage() const {
    return FirmwareImage.ImageIsBin;
}

void TFirmUpdForm::SetBinImage(bool bin) {
    FirmwareImage.ImageIsBin = bin;
}

// ---- Activation and closing

void ShowFirmwareWindowModal(QWidget* main) {
    const QPointer<TFirmUpdForm> window = FirmUpdForm;
    if (!window)
        return;
    const QPointer<QWidget> shown = main;
    if (shown)
        shown->hide();
    window->exec();
    if (shown)
        shown->show();
}

void TFirmUpdForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

void TFirmUpdForm::FormActivate() {
    TraceStep(QStringLiteral("Show FW-Update-Form"));
    FileCaption->setToolTip(QString());
    // The brand's pictures: the window's own logo and the settings dialog's.
    ZQPicture->setPixmap(BrandIndex >= 0 && BrandIndex < kBrandCount ? BrandLogo(BrandIndex)
                                                                     : QPixmap());
    Image2->setPixmap(SettingsBrandLogo());
    if (!FirmwareRemoteMode)
        FirmwareState = FirmwareStep::Idle;
    Timer1->stop();
    ListBox1->hide();
    SecurityCopyState.CopyListShown = false;
    HideButton->hide();

    // A choice left open when the window last closed is not taken up again.
    SecurityCopyState.CopyListActive = false;
    UseSecCopyCheckBox->setEnabled(ListCopies());
    UseSecCopyCheckBox->setChecked(false);
    UseSecCopyCheckBox->setText(LanguageText(kMsgUseSecurityCopy));

    const bool service = (StartPrmFlags & kSwitchHex) != 0;
    if (service) {
        ZQPicture->hide();
        Panel2->show();
        Panel3->setVisible(MainArticleCaptionHidden());
        HexButton->show();
        HexButton->setEnabled(true);
        RemarksLabel->show();
        EditRemark->show();
        WriteSNoButton->setEnabled(true);
        StartLabel->setToolTip(QStringLiteral("Edit"));
    } else {
        Panel2->hide();
        Panel3->hide();
        HexButton->hide();
        RemarksLabel->hide();
        EditRemark->hide();
        WriteSNoButton->setEnabled(false);
        StartLabel->setToolTip(QString());
        if (BrandIndex == 5) {
            ZQPicture->hide();
            Image2->hide();
        } else {
            ZQPicture->show();
        }
    }

    ReadFWButton->setText(kStartReadCaption);
    DeviceBlockButton->setText(kDeviceBlockCaption);
    VerifyFWButton->setText(kVerifyCaption);
    VerifyWithFileButton->setText(kVerifyWithFileCaption);
    for (QPushButton* button :
         {ReadFWButton, DeviceBlockButton, VerifyFWButton, VerifyWithFileButton})
        button->setEnabled(true);

    if (IrdaLink()) {
        Panel3->hide();
        WriteFWButton->setEnabled(false);
        Information(LanguageText(kMsgIrdaNoFirmware));
        return;
    }
    WriteFWButton->setEnabled(true);
    if (FirmwareImage.Loaded()) {
        FirmwareImage.ImageIsBin =
            HasFileExtension(FirmwareImage.FirmFilePath, QStringLiteral("bin"));
        FileCaption->setToolTip(FirmwareImage.FirmFileDate);
        ShowImageLabels();
    }
    if (StartPrmFlags & kSwitchTab) {
        WriteFWButton->setEnabled(FirmwareImage.Loaded());
        OpenLinTabButton->show();
        OpenLinTabButton->setEnabled(true);
        UseSecCopyCheckBox->setChecked(false);
        UseSecCopyCheckBox->hide();
    } else {
        OpenLinTabButton->hide();
    }
    if (FirmwareRemoteMode) {
        FileNameLabel->setText(FirmwareImage.FirmFileName);
        FileCaption->setToolTip(FirmwareImage.FirmFileDate);
        ShowImageLabels();
        EditRemark->setText(QStringLiteral("Remote!"));
        StoreRemoteFirmware();
    }
    const bool zqicWanted =
        Config.ZQICReadingEnable && TypeFileSettings.ReadZQICEnabled && !Panel2->isHidden();
    if (zqicWanted && Main && Main->ZQICValue->text() == QLatin1String("---")) {
        GroupBox1->show();
        EditZQIC->setFocus();
    } else if (!zqicWanted) {
        GroupBox1->hide();
    }
    adjustSize();
}

void TFirmUpdForm::reject() {
    if (FormClose())
        QDialog::reject();
}

bool TFirmUpdForm::FormClose() {
    if (FirmwareState != FirmwareStep::Idle &&
        AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgStopUpdate), Yes | No) != Yes)
        return false;
    FirmwareRemoteMode = false;
    HideTransferDisplay();
    // The step ends before the link goes, which would otherwise close this window once more.
    FirmwareState = FirmwareStep::Idle;
    // The link is closed before the image goes: the library may still hold pointers into it.
    if (Main) {
        Main->GoOffline();
        if (Main->StatusPanels[0])
            Main->StatusPanels[0]->setText(LanguageText(kMsgCommunicationStopped));
    }
    if (FirmwareImage.Loaded()) {
        FirmwareImage.Release();
        FirmwareImage.FirmwareLoadState = 0;
        TypeFileSettings.FirmwareLoadState = 0;
    }
    return true;
}

void TFirmUpdForm::CloseWindow() {
    if (isVisible())
        reject();
    else
        FormClose();
}

// ---- Image labels

void TFirmUpdForm::ShowImageLabels() {
    FileNameLabel->setText(FirmwareImage.FirmFileName);
    StartLabel->setText(HexLabelText(FirmwareImage.FirmwareStartAddress));
    EndLabel->setText(
        HexLabelText(FirmwareImage.FirmwareStartAddress + FirmwareImage.FirmwareLastOffset));
    CheckSumLabel->setText(HexLabelText(FirmwareImage.FirmwareCheckSum & 0xFFFF));
}

void TFirmUpdForm::ShowFirmwareFileNotLoaded(const QString& text) {
    FileNameLabel->setText(text);
    FileNameLabel->update();
}

void TFirmUpdForm::ShowFirmwareStartAddress(const QString& text) {
    StartLabel->setText(text);
    StartLabel->update();
}

bool TFirmUpdForm::LoadFirmwareImage(const TTypeFileSettings& settings) {
    const std::uint8_t state = LoadTypeFileImage(FirmwareImage, settings);
    TypeFileSettings.FirmwareLoadState = state;
    if (state != kFirmwareImageValid)
        return false;
    ShowImageLabels();
    return true;
}

bool TFirmUpdForm::ListCopies() {
    const TSecurityCopyList copies = ListSecurityCopies(CopyNaming());
    SecurityCopyState.SecurityCopyPath = copies.SecurityCopyPath;
    ListBox1->clear();
    ListBox1->addItems(copies.Names);
    return copies.Usable;
}

void TFirmUpdForm::UseSecCopyCheckBoxClick() {
    if (FirmwareState != FirmwareStep::Idle)
        return;
    TSecurityCopyState& state = SecurityCopyState;
    const bool checked = UseSecCopyCheckBox->isChecked();
    if (!CopyNaming().SerialNumber && checked && !state.CopyListActive) {
        // Without the device's serial number the user picks one of the copies first.
        Panel2->hide();
        Panel3->hide();
        HideButton->hide();
        ListCopies();
        state.CopyListShown = true;
        ListBox1->show();
        state.CopyListActive = true;
        UseSecCopyCheckBox->setEnabled(false);
        WriteFWButton->setEnabled(false);
        return;
    }
    if (state.CopyListActive) {
        state.CopyListActive = false;
        state.CopyListShown = false;
        ListBox1->hide();
        if (StartPrmFlags & kSwitchHex) {
            Panel2->show();
            Panel3->setVisible(MainArticleCaptionHidden());
        }
        UseSecCopyCheckBox->setChecked(true);
    }
    if (!SelectImageSource(FirmwareImage, state, UseSecCopyCheckBox->isChecked())) {
        FileNameLabel->setText(LanguageText(kMsgFileNotFound));
        return;
    }
    ShowImageLabels();
    FileNameLabel->setText(QFileInfo(FirmwareImage.FirmFilePath).fileName());
    FileCaption->setToolTip(FirmwareImage.FirmFileDate);
}

void TFirmUpdForm::ListBox1Click() {
    if (!SecurityCopyState.CopyListShown || !ListBox1->currentItem())
        return;
    SecurityCopyState.SecurityCopyPath =
        JoinPath(SecurityCopyFolder(CopyNaming().DevicePath), ListBox1->currentItem()->text());
    UseSecCopyCheckBox->setEnabled(true);
    WriteFWButton->setEnabled(true);
    UseSecCopyCheckBoxClick();
}

// ---- Transfer display

void TFirmUpdForm::ShowProgress(std::int32_t maximum) {
    ProgressBar1->setValue(0);
    ProgressBar1->setMaximum(std::max(1, maximum));
    ProgressBar1->show();
}

void TFirmUpdForm::SetProgress(std::int32_t position) {
    ProgressBar1->setValue(std::clamp(position, 0, ProgressBar1->maximum()));
}

void TFirmUpdForm::HideTransferDisplay() {
    ProgressBar1->hide();
    Timer1->stop();
    for (QWidget* widget : {static_cast<QWidget*>(Image1), static_cast<QWidget*>(Image3),
                            static_cast<QWidget*>(Image4), static_cast<QWidget*>(Image5),
                            static_cast<QWidget*>(StatusText)})
        widget->hide();
}

void TFirmUpdForm::Timer1Timer() {
    if (FirmwareState == FirmwareStep::FirmwareWrite) {
        int left = Image4->x() + 2;
        if (left > kAnimationRight)
            left = kAnimationLeft;
        Image4->move(left, Image4->y());
    } else {
        int left = Image5->x() - 2;
        if (left < kAnimationLeft)
            left = kAnimationRight;
        Image5->move(left, Image5->y());
    }
}

void TFirmUpdForm::EnableReadButtons(bool withFileVerify) {
    for (QPushButton* button : {DeviceBlockButton, ReadFWButton, HexButton, VerifyFWButton})
        button->setEnabled(true);
    if (withFileVerify)
        VerifyWithFileButton->setEnabled(true);
    if (IrdaLink())
        Panel3->hide();
}

// ---- Library calls

void TFirmUpdForm::StartDeviceBlockRead() {
    ShowProgress(1);
    DeviceLinkApi().DLLDeviceBlockRead(DeviceBlock.Data());
    ReadStarted(LinkState::DeviceBlockReading);
}

void TFirmUpdForm::StartBlockRead() {
    const std::optional<std::int32_t> start = StrToInt(StartReadAdr->text());
    const std::optional<std::int32_t> length =
        start ? StrToInt(ReadLength->text()) : std::optional<std::int32_t>();
    if (!start || !length || !ReadRangeAccepted(StartReadAdr, ReadLength, FirmwareRemoteMode)) {
        FirmwareState = FirmwareStep::Idle;
        EnableReadButtons(true);
        return;
    }
    const std::int32_t count = DeviceReadBuffer.Allocate(*start, *length);
    // The library reads memory in 32-byte blocks on every link, TCP included.
    ShowProgress(count / kFirmwareBlockSize);
    DeviceLinkApi().DLLStartFWRead(*start, count, DeviceReadBuffer.Data());
    ReadStarted(LinkState::ReadStarting);
    Image4->move(kAnimationLeft, Image4->y());
    Image5->move(kAnimationRight, Image5->y());
    Image1->show();
    Image3->show();
    Image5->show();
    Image4->hide();
    StatusText->show();
    Timer1->start();
}

// ---- Firmware write

void TFirmUpdForm::WriteFWButtonClick() {
    if (FirmwareState != FirmwareStep::Idle)
        return;
    const QByteArray remark = EncodeCp1252(EditRemark->text());
    if (remark.size() > kMaxRemarkBytes) {
        Error(QStringLiteral("Only max. 10 Chars for Remarks allowed!!"));
        return;
    }
    // Nothing is sent without an image, nor with an empty one (a table file's header alone, a
    // file of no bytes): the device would be left with an empty firmware.
    if (FirmwareImage.Bytes().empty()) {
        Error(LanguageText(kMsgFileNotFound));
        return;
    }
    const QByteArray text = EditRemark->isHidden() ? QByteArray("Normal Dev") : remark;
    std::memcpy(FirmwareRemark.data(), text.constData(), static_cast<std::size_t>(text.size()));
    FirmwareRemark[static_cast<std::size_t>(text.size())] = 0;

    for (QWidget* widget :
         {static_cast<QWidget*>(WriteFWButton), static_cast<QWidget*>(ReadFWButton),
          static_cast<QWidget*>(HexButton), static_cast<QWidget*>(WriteSNoButton),
          static_cast<QWidget*>(DeviceBlockButton), static_cast<QWidget*>(UseSecCopyCheckBox),
          static_cast<QWidget*>(VerifyFWButton), static_cast<QWidget*>(VerifyWithFileButton),
          static_cast<QWidget*>(OpenLinTabButton), static_cast<QWidget*>(SaveButton),
          static_cast<QWidget*>(GrafSelButton), static_cast<QWidget*>(SaveOptionsButton)})
        widget->setEnabled(false);

    const bool switches = (StartPrmFlags & (kSwitchTab | kSwitchHex)) != 0;
    if (!switches && TypeFileSettings.SecurityCopyOn &&
        MainFirmwareText() != QLatin1String("Boot") && !UseSecCopyCheckBox->isChecked()) {
        FirmwareState = FirmwareStep::DeviceBlockBeforeWrite;
        StartDeviceBlockRead();
        return;
    }
    StartFirmwareWrite();
}

void TFirmUpdForm::ShowDeviceBlockThenSecurityCopyRead() {
    ShowDeviceBlock(false);
    StartSecurityCopyRead();
}

void TFirmUpdForm::StartSecurityCopyRead() {
    FirmwareState = FirmwareStep::SecurityCopyRead;
    StatusText->setText(LanguageText(kMsgMakingSecurityCopy));
    StartBlockRead();
}

void TFirmUpdForm::StartFirmwareWrite() {
    if (FirmwareState == FirmwareStep::SecurityCopyRead) {
        WindowCopyPrompts prompts;
        WriteSecurityCopy(CopyNaming(), DeviceReadBuffer, DeviceCheckSum, FirmwareRemoteMode,
                          prompts);
        // The link went while a box of the copy was open: the chain ended with it.
        if (FirmwareState != FirmwareStep::SecurityCopyRead)
            return;
    }
    FirmwareState = FirmwareStep::FirmwareWrite;
    ShowProgress(FirmwareImage.FirmwareLastOffset / BlockSize());
    DeviceLinkApi().DLLStartFW(FirmwareImage.FirmwareStartAddress, FirmwareImage.FirmwareLastOffset,
                               FirmwareImage.FirmwareCheckSum, FirmwareImage.FirmwareBuffer(),
                               FirmwareRemark.data(), FirmwareImage.ImageIsBin ? 1 : 0);
    for (QPushButton* button :
         {WriteFWButton, ReadFWButton, HexButton, WriteSNoButton, DeviceBlockButton, VerifyFWButton,
          VerifyWithFileButton, GrafSelButton, SaveButton})
        button->setEnabled(false);
    Image4->move(kAnimationLeft, Image4->y());
    Image5->move(kAnimationRight, Image5->y());
    Image1->show();
    Image3->show();
    Image4->show();
    Image5->hide();
    StatusText->setText(LanguageText(kMsgWritingFirmware));
    StatusText->show();
    Timer1->start();
}

void TFirmUpdForm::WriteDone() {
    FirmwareState = FirmwareStep::Idle;
    HideTransferDisplay();
    CloseWindow();
}

void TFirmUpdForm::LinkGone() {
    if (FirmwareState == FirmwareStep::Idle)
        return;
    FirmwareState = FirmwareStep::Idle;
    CloseWindow();
}

void TFirmUpdForm::LinkFailure() {
    Timer1->stop();
    for (QWidget* widget : {static_cast<QWidget*>(Image1), static_cast<QWidget*>(Image3),
                            static_cast<QWidget*>(Image4), static_cast<QWidget*>(ProgressBar1)})
        widget->hide();
    Information(QStringLiteral("Communication-Failure !!"));
    FirmwareState = FirmwareStep::Idle;
    CloseWindow();
}

// ---- Reads

void TFirmUpdForm::ReadFWButtonClick() {
    if (ReadFWButton->text() != kShowBlocksCaption) {
        if (FirmwareState != FirmwareStep::Idle ||
            !ReadRangeAccepted(StartReadAdr, ReadLength, FirmwareRemoteMode))
            return;
        FirmwareState = FirmwareStep::BlockRead;
        for (QPushButton* button : {VerifyWithFileButton, WriteFWButton, DeviceBlockButton,
                                    WriteSNoButton, SaveButton, GrafSelButton, OpenLinTabButton})
            button->setEnabled(false);
        ReadFWButton->setText(kShowBlocksCaption);
        ReadFWButton->setEnabled(false);
        HexButton->setEnabled(false);
        VerifyFWButton->setEnabled(false);
        StatusText->setText(LanguageText(kMsgReadingFirmware));
        StartBlockRead();
        return;
    }
    for (QPushButton* button : {SaveButton, GrafSelButton, OpenLinTabButton, VerifyWithFileButton})
        button->setEnabled(true);
    // The view shows what was read, whatever the fields say now.
    ShowHexEditView(this,
                    THexRange{DeviceReadBuffer.ViewBytes(), DeviceReadBuffer.DeviceReadStart()});
}

void TFirmUpdForm::ReadFieldChange() {
    if (FirmwareState != FirmwareStep::Idle)
        return;
    ReadFWButton->setText(kStartReadCaption);
    ReadFWButton->setEnabled(true);
}

void TFirmUpdForm::BlockReadDone() {
    EnableReadButtons(true);
    if (FirmwareRemoteMode)
        CloseWindow();
    else
        Information(QStringLiteral("Firmware-Read ready !!"));
}

void TFirmUpdForm::DeviceBlockButtonClick() {
    if (DeviceBlockButton->text() != kShowDeviceBlockCaption) {
        if (FirmwareState != FirmwareStep::Idle)
            return;
        FirmwareState = FirmwareStep::DeviceBlockRead;
        for (QPushButton* button : {WriteFWButton, ReadFWButton, HexButton, VerifyFWButton})
            button->setEnabled(false);
        StartDeviceBlockRead();
        DeviceBlockButton->setEnabled(false);
        DeviceBlockButton->setText(kShowDeviceBlockCaption);
        return;
    }
    ShowHexEditView(this, THexRange{DeviceBlock.ViewBytes(), 0});
}

void TFirmUpdForm::ShowDeviceBlock(bool tellUser) {
    const NumberResult<std::int32_t> end = ParseInt32(EndLabel->text());
    const TDeviceReadRange range = DeviceBlockReadRange(DeviceBlock, end.ok() ? end.Value : 0);
    StartReadAdr->setText(HexLabelText(range.Start));
    ReadLength->setText(HexLabelText(range.Length));
    DeviceCheckSum = DeviceBlock.CheckSum();
    if (tellUser)
        Information(QStringLiteral("Device-Block :   Start : ") + StartReadAdr->text() +
                    QStringLiteral("   Length : ") + ReadLength->text() +
                    QStringLiteral("\nCheckSum : ") + HexLabelText(DeviceBlock.CheckSum()) +
                    QStringLiteral("   Date Download : ") +
                    QString::fromLatin1(DeviceBlock.DownloadDate()) + QStringLiteral("   !!"));
}

void TFirmUpdForm::DeviceBlockDone() {
    ShowDeviceBlock(true);
    for (QPushButton* button : {HexButton, ReadFWButton, DeviceBlockButton, VerifyFWButton})
        button->setEnabled(true);
    if (IrdaLink())
        Panel3->hide();
}

// ---- Verify

void TFirmUpdForm::VerifyFWButtonClick() {
    if (VerifyFWButton->text() != kShowVerifyCaption) {
        if (FirmwareState != FirmwareStep::Idle)
            return;
        FirmwareState = FirmwareStep::DeviceBlockBeforeVerify;
        for (QWidget* widget :
             {static_cast<QWidget*>(UseSecCopyCheckBox), static_cast<QWidget*>(WriteFWButton),
              static_cast<QWidget*>(HexButton), static_cast<QWidget*>(SaveButton),
              static_cast<QWidget*>(GrafSelButton), static_cast<QWidget*>(OpenLinTabButton),
              static_cast<QWidget*>(DeviceBlockButton), static_cast<QWidget*>(WriteSNoButton),
              static_cast<QWidget*>(ReadFWButton), static_cast<QWidget*>(VerifyFWButton)})
            widget->setEnabled(false);
        DeviceBlockButton->setText(kShowDeviceBlockCaption);
        ReadFWButton->setText(kShowBlocksCaption);
        VerifyFWButton->setText(kShowVerifyCaption);
        StatusText->setText(QStringLiteral("Verify Firmware ..."));
        StartDeviceBlockRead();
        return;
    }
    UseSecCopyCheckBox->setEnabled(false);
    CompareFirmware(true);
}

void TFirmUpdForm::StartVerifyRead() {
    // The same range as the security copy's: an image above 0xFFFF has its high address bits
    // from the end label, which the device block does not hold.
    ShowDeviceBlock(false);
    FirmwareState = FirmwareStep::VerifyRead;
    StatusText->setText(QStringLiteral("Verifying Firmware ..."));
    StartBlockRead();
}

void TFirmUpdForm::VerifyReadDone() {
    EnableReadButtons(false);
    CompareFirmware(false);
}

void TFirmUpdForm::VerifyWithFileButtonClick() {
    if (VerifyWithFileButton->text() != kShowVerifyCaption) {
        if (FirmwareState != FirmwareStep::Idle)
            return;
        const NumberResult<std::int32_t> start = ParseInt32(StartLabel->text());
        const NumberResult<std::int32_t> end = ParseInt32(EndLabel->text());
        if (!start.ok() || !end.ok()) {
            Error(NotAnIntegerText(start.ok() ? EndLabel->text() : StartLabel->text()));
            return;
        }
        FirmwareState = FirmwareStep::BlockRead;
        for (QWidget* widget :
             {static_cast<QWidget*>(UseSecCopyCheckBox), static_cast<QWidget*>(WriteFWButton),
              static_cast<QWidget*>(HexButton), static_cast<QWidget*>(SaveButton),
              static_cast<QWidget*>(GrafSelButton), static_cast<QWidget*>(OpenLinTabButton),
              static_cast<QWidget*>(DeviceBlockButton), static_cast<QWidget*>(WriteSNoButton),
              static_cast<QWidget*>(ReadFWButton), static_cast<QWidget*>(VerifyFWButton),
              static_cast<QWidget*>(VerifyWithFileButton)})
            widget->setEnabled(false);
        DeviceBlockButton->setText(kShowDeviceBlockCaption);
        ReadFWButton->setText(kShowBlocksCaption);
        VerifyWithFileButton->setText(kShowVerifyCaption);
        StartReadAdr->setText(StartLabel->text());
        ReadLength->setText(HexLabelText(end.Value - start.Value));
        StatusText->setText(LanguageText(kMsgReadingFirmware));
        StartBlockRead();
        return;
    }
    const std::optional<std::int32_t> sum = StrToInt(CheckSumLabel->text());
    if (!sum)
        return;
    DeviceCheckSum = *sum;
    UseSecCopyCheckBox->setEnabled(false);
    CompareFirmware(true);
}

void TFirmUpdForm::CompareFirmware(bool showList) {
    if (showList) {
        Panel2->hide();
        Panel3->hide();
        HideButton->show();
        SecurityCopyState.CopyListShown = false;
        ListBox1->show();
    }
    TFirmwareLabels labels;
    labels.Start = StrToIntDef(StartLabel->text(), 0);
    labels.End = StrToIntDef(EndLabel->text(), 0);
    labels.CheckSum = StrToIntDef(CheckSumLabel->text(), 0);
    const TVerifyResult result =
        ::CompareFirmware(FirmwareImage, DeviceReadBuffer, DeviceCheckSum, labels);
    ListBox1->clear();
    ListBox1->addItems(result.Lines);
    if (!showList)
        AppDialogs().Message(result.Failed ? DialogKind::Error : DialogKind::Information,
                             VerifyOutcomeText(result), Ok);
}

void TFirmUpdForm::HideButtonClick() {
    Panel2->show();
    Panel3->show();
    ListBox1->hide();
    HideButton->hide();
}

void TFirmUpdForm::ListBox1DblClick() {
    if (SecurityCopyState.CopyListShown || !ListBox1->currentItem())
        return;
    const std::optional<std::int32_t> address =
        DifferenceLineAddress(ListBox1->currentItem()->text());
    if (!address || !FirmwareImage.Loaded())
        return;
    ShowHexEditView(this, THexRange{FirmwareImage.Bytes(), FirmwareImage.FirmwareStartAddress},
                    *address);
}

void TFirmUpdForm::HexButtonClick() {
    // Without an image the view opens empty: `Bytes()` is empty then.
    ShowHexEditView(this, THexRange{FirmwareImage.Bytes(), FirmwareImage.FirmwareStartAddress});
}

void TFirmUpdForm::Image2Click() {
    ++ImageClickCount;
    if (ImageClickCount < 6)
        return;
    ZQPicture->hide();
    Panel2->show();
    StartLabel->setToolTip(QStringLiteral("Edit"));
    if (MainArticleCaptionHidden() && !IrdaLink())
        Panel3->show();
    HexButton->show();
    // A write of an earlier showing left it disabled; the view it opens only reads.
    HexButton->setEnabled(FirmwareState == FirmwareStep::Idle);
    RemarksLabel->show();
    EditRemark->show();
    WriteSNoButton->setEnabled(true);
    adjustSize();
}

// ---- Article, serial and ZQIC

void TFirmUpdForm::WriteSNoButtonClick() {
    if (FirmwareState != FirmwareStep::Idle)
        return;
    const QString article = ArticleNoEdit->text();
    const qsizetype dash = article.indexOf(u'-');
    if (dash < 0) {
        WriteSNoButton->setEnabled(false);
        Error(QStringLiteral("Wrong Article-No"));
        return;
    }
    const QString lowText = article.mid(dash + 1);
    const QString highText = article.left(dash);
    if (lowText.isEmpty() || highText.isEmpty()) {
        Error(QStringLiteral("Wrong Article-No"));
        return;
    }
    const std::optional<std::int32_t> high = StrToInt(highText);
    if (!high)
        return;
    const std::optional<std::int32_t> low = StrToInt(lowText);
    if (!low)
        return;
    if (static_cast<std::uint32_t>(*high) > 0xFFFF || static_cast<std::uint32_t>(*low) > 0xFFFF) {
        Error(QStringLiteral("Wrong Article-No"));
        return;
    }
    const QString serialText = SerialNoEdit->text();
    if (serialText.isEmpty()) {
        Error(QStringLiteral("Wrong Serial-No"));
        return;
    }
    const std::optional<std::int32_t> serial = StrToInt(serialText);
    if (!serial)
        return;
    if (*serial == 0 || static_cast<std::uint32_t>(*serial) > 0xFFFF) {
        Error(QStringLiteral("Wrong Serial-No"));
        return;
    }
    DeviceLinkApi().DLLWriteArticleNo(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(*high) << 16) | static_cast<std::uint32_t>(*low)));
}

std::int32_t TFirmUpdForm::SerialNumberToWrite() const {
    return StrToIntDef(SerialNoEdit->text(), 0);
}

void TFirmUpdForm::ArticleSerialWriteDone() {
    Panel3->hide();
}

void TFirmUpdForm::SetZQICButtonClick() {
    if (FirmwareState != FirmwareStep::Idle)
        return;
    const QString text = EditZQIC->text();
    if (text.size() != 8 || !Main || Main->CheckZQICText(text) == QLatin1String("---")) {
        Error(QStringLiteral("Wrong ZQIC"));
        return;
    }
    const QByteArray bytes = text.toLatin1();
    DeviceLinkApi().DLLWriteZQICNo(reinterpret_cast<const std::uint8_t*>(bytes.constData()));
}

void TFirmUpdForm::ZqicWriteDone() {
    GroupBox1->hide();
}

// ---- Options

void TFirmUpdForm::SaveOptionsButtonClick() {
    if (!FirmwareImage.Loaded() || FileNameLabel->text() == LanguageText(kMsgFileNotFound))
        return;
    const QString folder = QFileInfo(TypeFileSettings.TypeFileName).absolutePath();
    WriteFirmwareOptions(FindPathNoCase(folder, TypeFileSettings.TypeFileBaseName),
                         QFileInfo(FirmwareImage.FirmFilePath).fileName(),
                         FirmwareImage.FirmwareCheckSum, FirmwareImage.FirmwareStartAddress);
    Information(QStringLiteral("Firmware-Options successfull written to\n") +
                TypeFileSettings.TypeFileBaseName);
}

// ---- Image files

void TFirmUpdForm::ShowImagePath() {
    const QFontMetrics metrics(FileNameLabel->font());
    const int width = std::max(FileNameLabel->width() - 4, 40);
    FileNameLabel->setText(metrics.elidedText(FirmwareImage.FirmFilePath, Qt::ElideMiddle, width));
    FileNameLabel->setToolTip(FirmwareImage.FirmFilePath);
}

void TFirmUpdForm::OpenLinTabButtonClick() {
    // The library reads the image while a write runs; nothing may replace it meanwhile.
    if (FirmwareState != FirmwareStep::Idle)
        return;
    const bool keysWithoutImage =
        !FirmwareImage.Loaded() &&
        (FirmwareImage.FirmwareLoadState & kAllFirmwareKeysGiven) == kAllFirmwareKeysGiven;
    const QString folder = keysWithoutImage && !FirmwareImage.FirmFilePath.isEmpty()
                               ? QFileInfo(FirmwareImage.FirmFilePath).absolutePath()
                               : Config.TabPath;
    const QString path =
        AppDialogs().OpenFileName(QStringLiteral("Open File"), folder,
                                  QStringLiteral("ZQ-Firmware-File (*.BIN);;ZQ-Tabelle (*.TAB)"));
    if (path.isEmpty())
        return;
    std::int32_t binStart = FirmwareImage.FirmwareStartAddress;
    if (HasFileExtension(path, QStringLiteral("bin"))) {
        const std::optional<std::int32_t> start = StrToInt(StartLabel->text());
        if (!start)
            return;
        binStart = *start;
    }
    const OpenImageResult result =
        OpenImageFile(FirmwareImage, path, binStart, Config.TabStartAddress, Config.TabLengthLimit);
    FileCaption->setToolTip(FirmwareImage.FirmFileDate);
    TypeFileSettings.FirmwareLoadState = FirmwareImage.FirmwareLoadState;
    if (result != OpenImageResult::Loaded) {
        TypeFileSettings.FirmwareLoadState = 0;
        Error(OpenImageErrorText(result));
        return;
    }
    ShowImageLabels();
    ShowImagePath();
    HexButton->show();
    WriteFWButton->setEnabled(true);
    SaveOptionsButton->show();
    SaveOptionsButton->setEnabled(true);
}

void TFirmUpdForm::StartLabelDblClick() {
    if (StartLabel->toolTip().isEmpty() || FirmwareState != FirmwareStep::Idle)
        return;
    const std::optional<QString> answer =
        AppDialogs().InputText(windowTitle(), QStringLiteral("New Start-Adresse :"),
                               HexLabelText(FirmwareImage.FirmwareStartAddress));
    if (!answer)
        return;
    const std::optional<std::int32_t> start = StrToInt(*answer);
    if (!start)
        return;
    StartLabel->setText(HexLabelText(*start));
    const bool loaded = ReloadAtStartAddress(FirmwareImage, *start);
    TypeFileSettings.FirmwareLoadState = FirmwareImage.FirmwareLoadState;
    if (!loaded)
        return;
    ShowImageLabels();
    ShowImagePath();
}

void TFirmUpdForm::SaveButtonClick() {
    // The library fills the read buffer until its read is done.
    if (FirmwareState != FirmwareStep::Idle)
        return;
    QString path = AppDialogs().SaveFileName(
        QStringLiteral("Save File"), JoinPath(Config.DataPath, QStringLiteral("*.BIN")),
        QStringLiteral("ZQ-Firmware-File (*.BIN);;ZQ-Tabelle (*.TAB)"));
    if (path.isEmpty() || QFileInfo(path).fileName().contains(u'*')) {
        AppDialogs().Message(DialogKind::Warning, QStringLiteral("File not stored !"), Ok);
        return;
    }
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".BIN");
    // What was read, with the address and count it was read for: the fields may have been
    // edited since.
    SaveReadBlocks(path, DeviceReadBuffer, DeviceReadBuffer.DeviceReadStart(),
                   DeviceReadBuffer.DeviceReadLength());
}

// ---- Graphic export

void TFirmUpdForm::GrafSelButtonClick() {
    if (FirmwareState != FirmwareStep::Idle || !GrafSelectFrm)
        return;
    if (GrafSelectFrm->exec() != QDialog::Accepted)
        return;
    const std::optional<BlockValueType> type = BlockValueTypeOf(GraphicExportType);
    if (!type)
        return;
    GraphicBuffers* graphics = Main ? &Main->Graphics : nullptr;
    if (Main && Main->GraphMode) {
        Main->GraphMode->ClearGraphics();
        Main->GraphMode->AddGraphic(GrafSelectFrm->GrafTitle->text(), 1);
    } else if (graphics) {
        graphics->ClearGraphics(nullptr);
        graphics->AddGraphic(GrafSelectFrm->GrafTitle->text(), 1);
    }
    // The count of what was read, never of a length set elsewhere since.
    const std::vector<std::int32_t> values =
        BlockValues(DeviceReadBuffer.Bytes(), *type, GraphicExportMsbFirst);
    const auto count = static_cast<std::int32_t>(values.size());
    if (GrafProgFrm)
        GrafProgFrm->Begin(QStringLiteral("Save Grafic-Values"),
                           FormatText(LanguageText(kMsgGraphicValuesCount), {count}), count);
    for (std::int32_t i = 0; i < count && graphics; ++i) {
        graphics->StoreGraphicSample(values[static_cast<std::size_t>(i)], 1);
        graphics->NextGraphicSample(Config.GraphSampleTime);
        if (GrafProgFrm)
            GrafProgFrm->Step(i);
    }
    if (GrafProgFrm)
        GrafProgFrm->End();
    CloseWindow();
    if (Main && Main->GraphMode && graphics && graphics->HasGraphics() &&
        graphics->GraphicSampleCount() > 0 && Main->PageControl1 && !Main->PageControl1->isHidden())
        Main->ShowGraph(1);
}

// ---- Remote image

void TFirmUpdForm::StoreRemoteFirmware() {
    if (!FirmwareImage.Loaded())
        return;
    // The client names the file: only an image name is stored, never another file of the folder.
    // A refused name leaves the type file as it is; the image stays loaded and can be written.
    const std::span<const std::uint8_t> bytes = FirmwareImage.Bytes();
    const TRemoteImageStoreResult stored = StoreRemoteImage(
        QFileInfo(TypeFileSettings.TypeFileName).absolutePath(), FirmwareImage.FirmFileName, bytes);
    if (stored.Outcome != RemoteImageStore::Stored) {
        TraceStep(RemoteImageStoreText(stored));
        return;
    }
    WriteFirmwareOptions(TypeFileSettings.TypeFileName, stored.Name,
                         static_cast<std::int32_t>(ByteSum(bytes)),
                         FirmwareImage.FirmwareStartAddress);
}
