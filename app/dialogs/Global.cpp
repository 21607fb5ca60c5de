#include "app/dialogs/Global.h"

#include "app/dialogs/SerialPorts.h"
#include "app/dialogs/SettingsSummary.h"
#include "app/model/LanguageTable.h"
#include "app/online/DeviceLinkApi.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/Named.h"
#include "app/program/OsInfo.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TGlobal* Global = nullptr;

namespace {

constexpr int kMsgParameterChanged = 5;
constexpr int kMsgInvalidValue = 39;
constexpr int kMsgLanguageNotAvailable = 62;
constexpr int kMsgLanguage = 63;
constexpr int kMsgSave = 64;
constexpr int kMsgFile = 79;
constexpr int kMsgNoComPort = 166;
constexpr int kMsgAutoLoad = 167;
constexpr int kMsgOptionFile = 169;
constexpr int kMsgPortNotAvailable = 187;
constexpr int kMsgSelectWithDoubleClick = 188;
constexpr int kMsgShowsComPorts = 189;
constexpr int kMsgNotHidOption = 219;
constexpr int kMsgAddressChanged = 220;
constexpr int kMsgAddressRange = 221;

// The pixels per inch the form was laid out for.
constexpr int kDesignDpi = 96;
// The brand row without a choice of library.
constexpr int kBrandWithoutLibraryChoice = 5;
// Shown in the port list when no port can be opened.
const QLatin1String kNoPortItem("COM ??");

QString UsbHidOption() {
    return DllOptionNames().at(kLinkOptionUsbHid);
}

// The flag of a language: stripes or a Nordic cross in the country's colours.
QPixmap LanguageFlag(const QString& code) {
    QPixmap flag(30, 20);
    flag.fill(Qt::white);
    QPainter painter(&flag);
    const auto stripes = [&](std::initializer_list<QColor> colours, bool vertical) {
        const int count = static_cast<int>(colours.size());
        int i = 0;
        for (const QColor& colour : colours) {
            const QRect band = vertical ? QRect(i * 30 / count, 0, 30 / count + 1, 20)
                                        : QRect(0, i * 20 / count, 30, 20 / count + 1);
            painter.fillRect(band, colour);
            ++i;
        }
    };
    const auto cross = [&](QColor field, QColor bar) {
        painter.fillRect(flag.rect(), field);
        painter.fillRect(QRect(8, 0, 5, 20), bar);
        painter.fillRect(QRect(0, 8, 30, 4), bar);
    };
    if (code == QLatin1String("GER")) {
        stripes({Qt::black, QColor(0xDD, 0, 0), QColor(0xFF, 0xCE, 0)}, false);
    } else if (code == QLatin1String("ENG")) {
        painter.fillRect(flag.rect(), QColor(0x01, 0x21, 0x69));
        painter.setPen(QPen(Qt::white, 5));
        painter.drawLine(0, 0, 30, 20);
        painter.drawLine(30, 0, 0, 20);
        painter.setPen(QPen(QColor(0xC8, 0x10, 0x2E), 2));
        painter.drawLine(0, 0, 30, 20);
        painter.drawLine(30, 0, 0, 20);
        painter.fillRect(QRect(12, 0, 6, 20), Qt::white);
        painter.fillRect(QRect(0, 7, 30, 6), Qt::white);
        painter.fillRect(QRect(13, 0, 4, 20), QColor(0xC8, 0x10, 0x2E));
        painter.fillRect(QRect(0, 8, 30, 4), QColor(0xC8, 0x10, 0x2E));
    } else if (code == QLatin1String("ITA")) {
        stripes({QColor(0, 0x92, 0x46), Qt::white, QColor(0xCE, 0x2B, 0x37)}, true);
    } else if (code == QLatin1String("FRA")) {
        stripes({QColor(0, 0x23, 0x95), Qt::white, QColor(0xED, 0x29, 0x39)}, true);
    } else if (code == QLatin1String("ESP")) {
        stripes({QColor(0xAA, 0x15, 0x1B), QColor(0xF1, 0xBF, 0), QColor(0xF1, 0xBF, 0),
                 QColor(0xAA, 0x15, 0x1B)},
                false);
    } else if (code == QLatin1String("SWE")) {
        cross(QColor(0, 0x6A, 0xA7), QColor(0xFE, 0xCC, 0));
    } else if (code == QLatin1String("SUO")) {
        cross(Qt::white, QColor(0, 0x2F, 0x6C));
    } else if (code == QLatin1String("POR")) {
        painter.fillRect(QRect(0, 0, 12, 20), QColor(0, 0x66, 0));
        painter.fillRect(QRect(12, 0, 18, 20), QColor(0xFF, 0, 0));
        painter.setBrush(QColor(0xFF, 0xE9, 0));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(12, 10), 4, 4);
    }
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(flag.rect().adjusted(0, 0, -1, -1));
    return flag;
}

bool NewLibraryAllowedNow() {
    return Main ? Main->NewLibraryAllowed : true;
}

} // namespace

QPixmap BrandLogo(int row, qreal scale) {
    static const QColor colours[kBrandCount] = {QColor(0x00, 0x4B, 0x8D), QColor(0x8A, 0x1C, 0x1C),
                                                QColor(0x1B, 0x6E, 0x3A), QColor(0x5A, 0x2D, 0x82),
                                                QColor(0xC0, 0x5A, 0x00), QColor(0x33, 0x33, 0x33)};
    const QRectF area(0, 0, 110, 34);
    QPixmap logo((area.size() * scale).toSize());
    logo.setDevicePixelRatio(scale);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath badge;
    badge.addRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(badge, colours[row]);
    QFont font = painter.font();
    font.setBold(true);
    QString title = BrandTable()[row].Title;
    font.setPixelSize(title.size() > 12 ? 10 : 14);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, title);
    return logo;
}

QPixmap SettingsBrandLogo() {
    return Global ? Global->ImageList3.value(BrandIndex) : QPixmap();
}

TGlobal::TGlobal(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Global"));
    setWindowTitle(QStringLiteral("Global"));
    for (const QString& code : LanguageCodes())
        ImageList1.append(LanguageFlag(code));
    for (int row = 0; row < kBrandCount; ++row)
        ImageList3.append(BrandLogo(row));
    CreateControls();
    FormCreate();
}

TGlobal::~TGlobal() {
    if (Global == this)
        Global = nullptr;
}

void TGlobal::CreateControls() {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    GroupBox3 = Named(new QGroupBox(QStringLiteral("CommPort :"), this), "GroupBox3");
    ComboBox1 = Named(new QComboBox(GroupBox3), "ComboBox1");
    ComboBox1->setMinimumContentsLength(14);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    COMPortLabel = Named(new QLabel(GroupBox3), "COMPortLabel");
    COMPortLabel->setFrameShape(QFrame::StyledPanel);
    COMPortLabel->setMinimumWidth(120);
    QFont bold = COMPortLabel->font();
    bold.setBold(true);
    COMPortLabel->setFont(bold);
    SpeedButton1 = Named(new QToolButton(GroupBox3), "SpeedButton1");
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    EditTCPIP = Named(new QLineEdit(GroupBox3), "EditTCPIP");
    auto* portRow = new QHBoxLayout(GroupBox3);
    portRow->addWidget(ComboBox1, 1);
    portRow->addWidget(COMPortLabel);
    portRow->addWidget(EditTCPIP, 1);
    portRow->addWidget(SpeedButton1);

    GroupBox2 = Named(new QGroupBox(this), "GroupBox2");
    ComboBox2 = Named(new QComboBox(GroupBox2), "ComboBox2");
    ComboBox2->addItems(LanguageCodes());
    LanguageLabel = Named(new QLabel(GroupBox2), "LanguageLabel");
    LanguageLabel->setFont(bold);
    LanguageLabel->setMinimumWidth(40);
    Image2 = Named(new QLabel(GroupBox2), "Image2");
    Image2->setFixedSize(30, 20);
    auto* languageRow = new QHBoxLayout(GroupBox2);
    languageRow->addWidget(ComboBox2, 1);
    languageRow->addWidget(LanguageLabel);
    languageRow->addWidget(Image2);

    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    ComboBox3 = Named(new QComboBox(GroupBox1), "ComboBox3");
    DLLOptionLabel = Named(new QLabel(GroupBox1), "DLLOptionLabel");
    DLLOptionLabel->setFont(bold);
    DLLOptionLabel->setMinimumWidth(110);
    auto* optionRow = new QHBoxLayout(GroupBox1);
    optionRow->addWidget(ComboBox3, 1);
    optionRow->addWidget(DLLOptionLabel);

    GroupBox4 = Named(new QGroupBox(this), "GroupBox4");
    AutoLoadCheckBox = Named(new QCheckBox(GroupBox4), "AutoLoadCheckBox");
    Label1 = Named(new QLabel(GroupBox4), "Label1");
    ActOptionFile = Named(new QLineEdit(GroupBox4), "ActOptionFile");
    ActOptionFile->setReadOnly(true);
    Label1->setBuddy(ActOptionFile);
    SpeedButton2 = Named(new QToolButton(GroupBox4), "SpeedButton2");
    SpeedButton2->setText(QStringLiteral("..."));
    auto* fileGrid = new QGridLayout(GroupBox4);
    fileGrid->addWidget(AutoLoadCheckBox, 0, 0, 1, 3);
    fileGrid->addWidget(Label1, 1, 0);
    fileGrid->addWidget(ActOptionFile, 1, 1);
    fileGrid->addWidget(SpeedButton2, 1, 2);

    Speichern = Named(new QPushButton(QStringLiteral("OK"), this), "Speichern");
    Speichern->setDefault(true);
    BitBtn1 = Named(new QPushButton(QStringLiteral("Directories"), this), "BitBtn1");
    BitBtn1->setToolTip(QStringLiteral("Directories"));
    BitBtn2 = Named(new QPushButton(QStringLiteral("Info"), this), "BitBtn2");
    BitBtn2->setToolTip(QStringLiteral("Settings"));
    BitBtn3 = Named(new QPushButton(this), "BitBtn3");
    BitBtn3->setIconSize(QSize(110, 34));
    BitBtn3->setFlat(true);

    ListBox1 = Named(new QListWidget(this), "ListBox1");
    CheckListBox1 = Named(new QListWidget(this), "CheckListBox1");
    ListBox1->hide();
    CheckListBox1->hide();

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(GroupBox3, 0, 0);
    grid->addWidget(GroupBox2, 0, 1);
    grid->addWidget(GroupBox1, 1, 0);
    grid->addWidget(GroupBox4, 2, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    layout->addLayout(grid);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(CheckListBox1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(Speichern);
    layout->addLayout(buttons);
    setMinimumWidth(560);

    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
    connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
    connect(Speichern, &QPushButton::clicked, this, [this] { SpeichernClick(); });
    connect(AutoLoadCheckBox, &QCheckBox::clicked, this, [this] { AutoLoadCheckBoxClick(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
    // The list is rebuilt by the handler, so it runs after the check box has finished its signal.
    connect(
        CheckListBox1, &QListWidget::itemChanged, this, [this] { CheckListBox1Click(); },
        Qt::QueuedConnection);
}

void TGlobal::FormCreate() {
    TraceStep(QStringLiteral("Create SettingsForm"));
    if (const QScreen* screen = this->screen())
        ScaleForDpi(qRound(screen->logicalDotsPerInch()));
    TraceStep(QStringLiteral("Start UpdateCommPortList"));
    UpdateCommPortList();
    TraceStep(QStringLiteral("End UpdateCommPortList"));
    ComboBox3->clear();
    ComboBox3->addItems(OfferedDllOptions(NewLibraryAllowedNow()));
    EditTCPIP->setText(Config.PortName);
}

void TGlobal::ScaleForDpi(int dpi) {
    if (dpi <= kDesignDpi)
        return;
    QFont scaled = font();
    if (scaled.pointSizeF() > 0)
        scaled.setPointSizeF(scaled.pointSizeF() * kDesignDpi / dpi);
    setFont(scaled);
}

void TGlobal::showEvent(QShowEvent* event) {
    FormActivate();
    QDialog::showEvent(event);
    ElideOptionFile();
}

void TGlobal::ShowOptionFile(const QString& fullName, int margin) {
    OptionFileFullName = fullName;
    OptionFileMargin = margin;
    ActOptionFile->setToolTip(fullName);
    ElideOptionFile();
}

void TGlobal::ShowNoOptionFile() {
    OptionFileFullName.clear();
    ActOptionFile->setText(QStringLiteral("---"));
}

void TGlobal::ElideOptionFile() {
    if (OptionFileFullName.isEmpty())
        return;
    const int width = ActOptionFile->width() - OptionFileMargin;
    ActOptionFile->setText(
        ActOptionFile->fontMetrics().elidedText(OptionFileFullName, Qt::ElideMiddle, width));
    ActOptionFile->setCursorPosition(0);
}

void TGlobal::FormActivate() {
    // 1.
    TraceStep(QStringLiteral("Show Settings-Form"));
    ShowSettingsView();
    Speichern->setText(QStringLiteral("OK"));
    BitBtn3->setIcon(ImageList3.value(BrandIndex));
    COMPortLabel->setText(Config.PortName);
    // 2.
    if (BrandIndex == kBrandWithoutLibraryChoice) {
        GroupBox1->setTitle(QString());
        ComboBox3->setEnabled(false);
    } else {
        GroupBox1->setTitle(QStringLiteral("Comm-DLL : ") + Config.DllName);
    }
    // 3.
    DLLOptionLabel->setText(Config.LinkOption);
    LanguageLabel->setText(Config.LanguageCode);
    GroupBox2->setTitle(LanguageText(kMsgLanguage));
    GroupBox4->setTitle(LanguageText(kMsgOptionFile));
    Label1->setText(LanguageText(kMsgFile));
    // 4.
    {
        const QSignalBlocker b2(ComboBox2), b3(ComboBox3), b1(ComboBox1);
        ComboBox2->setCurrentIndex(ComboBox2->findText(Config.LanguageCode));
        ShowLanguageFlag(Config.LanguageCode);
        ComboBox3->setCurrentIndex(ComboBox3->findText(Config.LinkOption));
        ComboBox1->setCurrentIndex(ComboBox1->findText(Config.PortName));
        if (ComboBox1->count() > 0 && ComboBox1->itemText(0) == kNoPortItem)
            ComboBox1->setCurrentIndex(0);
    }
    // 5.
    AutoLoadCheckBox->setChecked(Config.LoadLastFile);
    AutoLoadCheckBox->setText(LanguageText(kMsgAutoLoad));
    SpeedButton1->setToolTip(LanguageText(kMsgShowsComPorts));
    ListBox1->setToolTip(LanguageText(kMsgSelectWithDoubleClick));
    // 6.
    const int option = ComboBox3->currentIndex();
    if (option == kLinkOptionTcpIp || option == kLinkOptionUsbHid) {
        EditTCPIP->setText(Config.PortName);
        if (option == kLinkOptionUsbHid && !EditTCPIP->text().contains(QLatin1String("0x")))
            EditTCPIP->setText(QStringLiteral("0xA361"));
    }
    ShowPortControls(option);

    // The buttons that lead out of the dialog show only where their target exists.
    BitBtn1->setVisible(bool(ShowDirectories));
    SpeedButton2->setVisible(bool(OpenParameterFile) || (Main && Main->OpenFileButton));
    BitBtn3->setEnabled((StartPrmFlags & kSwitchHex) && ShowTypeFileViewer);
}

void TGlobal::ShowPortControls(int index) {
    const bool tcp = index == kLinkOptionTcpIp;
    const bool hid = index == kLinkOptionUsbHid;
    ComboBox1->setVisible(!tcp && !hid);
    COMPortLabel->setVisible(!tcp && !hid);
    SpeedButton1->setVisible(!tcp);
    EditTCPIP->setVisible(tcp || hid);
    GroupBox3->setTitle(tcp   ? QStringLiteral("TCP-IP-Address :")
                        : hid ? QStringLiteral("USB-HID :")
                              : QStringLiteral("CommPort :"));
}

void TGlobal::ShowLanguageFlag(const QString& code) {
    Image2->setPixmap(ImageList1.value(LanguageCodes().indexOf(code)));
}

void TGlobal::ApplyLanguageCaptions() {
    GroupBox2->setTitle(LanguageText(kMsgLanguage));
    Speichern->setText(LanguageText(kMsgSave));
    AutoLoadCheckBox->setText(LanguageText(kMsgAutoLoad));
    GroupBox4->setTitle(LanguageText(kMsgOptionFile));
    Label1->setText(LanguageText(kMsgFile));
}

void TGlobal::MarkChanged() {
    SettingsChanged = true;
    Speichern->setText(LanguageText(kMsgSave));
}

void TGlobal::ComboBox1Change() {
    MarkChanged();
    COMPortLabel->setText(ComboBox1->currentText());
}

void TGlobal::ComboBox2Change() {
    MarkChanged();
    const QString code = ComboBox2->currentText();
    LanguageLabel->setText(code);
    ShowLanguageFlag(code);
    if (LanguageFallsBackAtOnce(code)) {
        Config.LanguageCode = QStringLiteral("GER");
        SetLanguage(Config.LanguageCode);
        return;
    }
    SetLanguage(code);
    ApplyLanguageCaptions();
}

void TGlobal::ComboBox3Change() {
    MarkChanged();
    DLLOptionLabel->setText(ComboBox3->currentText());
    const int index = ComboBox3->currentIndex();
    if (index == kLinkOptionTcpIp) {
        if (!EditTCPIP->text().contains(QLatin1Char('.')))
            EditTCPIP->setText(QStringLiteral("0.0.0.0"));
    } else if (index == kLinkOptionUsbHid) {
        if (!EditTCPIP->text().contains(QLatin1String("0x")))
            EditTCPIP->setText(QStringLiteral("0xA362"));
    } else {
        const QSignalBlocker blocker(ComboBox1);
        ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
        COMPortLabel->setText(ComboBox1->currentText());
    }
    ShowPortControls(index);
}

void TGlobal::SpeichernClick() {
    // 1. Without changes the button closes the dialog; the values are written again all the same.
    const bool closeAfter = !SettingsChanged;
    // 2.
    Config.LanguageCode = LanguageLabel->text();
    Config.PortName = COMPortLabel->text();
    Config.LinkOption = DLLOptionLabel->text();
    // 3.
    if (Config.LinkOption == DllOptionNames().at(kLinkOptionTcpIp) ||
        Config.LinkOption == UsbHidOption())
        Config.PortName = EditTCPIP->text();
    else
        CheckUsbAdapterPort();
    // 4.
    const TLanguageChoice language = LanguageToSave(Config.LanguageCode);
    if (language.NotAvailable) {
        Config.LanguageCode = language.Code;
        SetLanguage(Config.LanguageCode);
        AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgLanguageNotAvailable), Ok);
    }
    // 5.
    UpdateSettingsFile([](IniFile& ini) { WriteLinkSettings(ini, Config); });
    SetLanguage(Config.LanguageCode);
    SettingsChanged = false;
    Speichern->setText(QStringLiteral("OK"));
    if (closeAfter)
        accept();
}

bool TGlobal::FormClose() {
    if (!SettingsChanged)
        return true;
    return AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgParameterChanged),
                                Yes | No) == Yes;
}

void TGlobal::done(int result) {
    if (!FormClose())
        return;
    QDialog::done(result);
}

void TGlobal::AutoLoadCheckBoxClick() {
    Config.LoadLastFile = AutoLoadCheckBox->isChecked();
    UpdateSettingsFile([](IniFile& ini) { WriteLoadLastFile(ini, Config); });
}

void TGlobal::SpeedButton2Click() {
    if (!AutoLoadCheckBox->isChecked()) {
        AutoLoadCheckBox->setChecked(true);
        AutoLoadCheckBoxClick();
    }
    if (OpenParameterFile) {
        OpenParameterFile();
    } else if (Main && Main->OpenFileButton) {
        Main->OpenFileButton->click();
    }
}

void TGlobal::BitBtn1Click() {
    // The directories dialog opens over this one: hiding a modal dialog would end it.
    if (ShowDirectories)
        ShowDirectories();
}

void TGlobal::BitBtn2Click() {
    InfoViewMode = 2;
    BuildSettingsSummary();
    ToggleInfoView();
}

void TGlobal::BitBtn3Click() {
    if ((StartPrmFlags & kSwitchHex) && ShowTypeFileViewer)
        ShowTypeFileViewer();
}

void TGlobal::SpeedButton1Click() {
    // 1.
    ListBox1->clear();
    bool hidFound = false;
    if (DllLoaded) {
        const TDeviceLinkApi& api = DeviceLinkApi();
        for (int32_t product = kHidFirstProductId; product <= kHidLastProductId; ++product) {
            if (!api.DLLFindTheHID(product, kHidVendorId))
                continue;
            const char* path = api.DLLReadHIDDeviceInfo();
            ListBox1->addItem(
                HidSurveyLine(QString::fromLocal8Bit(path ? path : ""), product, kHidVendorId));
            hidFound = true;
        }
    }
    // 2.
    if (ComboBox3->currentIndex() == kLinkOptionUsbHid && !hidFound)
        ListBox1->addItem(QLatin1String(kNoHidDeviceLine));
    // 3.
    const TSerialPortSurvey& survey = SerialPortSurvey();
    for (const TSerialPort& port : survey.EnumSerialPorts())
        ListBox1->addItem(PortSurveyLine(port.Name, port.FriendlyName, survey.Probe(port.Name)));
    // 4.
    InfoViewMode = 1;
    ToggleInfoView();
}

void TGlobal::ListBox1DblClick() {
    const int index = ListBox1->currentRow();
    if (index < 0)
        return;
    const QString line = ListBox1->item(index)->text();
    if (InfoViewMode == 2) {
        if (index >= kSummaryNumberLines)
            return;
        const TSummaryLine parts = SplitSummaryLine(line);
        const std::optional<QString> answer = AppDialogs().InputText(
            QStringLiteral("Edit Option"), parts.Name + QStringLiteral(" :"), parts.Value);
        if (!answer)
            return;
        switch (ApplySummaryValue(Config, index, *answer)) {
        case SummaryEdit::Unchanged:
            return;
        case SummaryEdit::Refused:
            AppDialogs().Message(DialogKind::Error, LanguageText(kMsgInvalidValue) + parts.Name,
                                 Ok);
            return;
        case SummaryEdit::Stored:
            break;
        }
        UpdateSettingsFile([](IniFile& ini) { WriteSummarySettings(ini, Config); });
        FollowZQICReading();
        BuildSettingsSummary();
        return;
    }
    if (InfoViewMode != 1)
        return;
    if (const QString port = PortOfSurveyLine(line); !port.isEmpty()) {
        if (!SerialPortSurvey().Probe(port)) {
            AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgPortNotAvailable), Ok);
            return;
        }
        if (port != Config.PortName &&
            AppDialogs().Message(DialogKind::Warning, PortMismatchQuestion(Config.PortName, port),
                                 Yes | No) == Yes)
            SelectListedComPort(port);
        return;
    }
    const QString address = HidAddressOfSurveyLine(line);
    if (address.isEmpty())
        return;
    int question = kMsgNotHidOption;
    if (Config.LinkOption == UsbHidOption()) {
        if (EditTCPIP->text() == address)
            return;
        question = kMsgAddressChanged;
    }
    if (AppDialogs().Message(DialogKind::Warning, LanguageText(question), Yes | No) == Yes)
        SetHidAddress(address);
}

void TGlobal::CheckListBox1Click() {
    if (CheckListBox1->count() != kOptionFlagCount)
        return;
    std::array<bool, kOptionFlagCount> flags{};
    for (int i = 0; i < kOptionFlagCount; ++i)
        flags[i] = CheckListBox1->item(i)->checkState() == Qt::Checked;
    SetOptionFlags(Config, flags);
    UpdateSettingsFile([](IniFile& ini) { WriteSummarySettings(ini, Config); });
    FollowZQICReading();
    BuildSettingsSummary();
}

void TGlobal::FollowZQICReading() {
    if (!Main)
        return;
    if (Main->ZQICButton)
        Main->ZQICButton->setVisible(Config.ZQICReadingEnable);
    if (Main->ZQICValue)
        Main->ZQICValue->setVisible(Config.ZQICReadingEnable);
}

void TGlobal::BuildSettingsSummary() {
    const QSignalBlocker blocker(CheckListBox1);
    ListBox1->clear();
    CheckListBox1->clear();
    ListBox1->addItems(SummaryNumberLines(Config));
    const std::array<bool, kOptionFlagCount> flags = OptionFlags(Config);
    for (int i = 0; i < kOptionFlagCount; ++i) {
        auto* item = new QListWidgetItem(OptionFlagNames().at(i), CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(flags[i] ? Qt::Checked : Qt::Unchecked);
    }
    // Every flag in view at once.
    CheckListBox1->setMinimumHeight(CheckListBox1->sizeHintForRow(0) * kOptionFlagCount +
                                    2 * CheckListBox1->frameWidth() + 4);
}

bool TGlobal::InSettingsView() const {
    return !GroupBox3->isHidden();
}

void TGlobal::ShowSettingsView() {
    const bool fromLists = !InSettingsView();
    // The lists go first: a child shown in a visible dialog lays the dialog out at once, and with
    // the lists still there it would grow to hold both views.
    ListBox1->hide();
    CheckListBox1->hide();
    for (QWidget* widget : std::initializer_list<QWidget*>{GroupBox1, GroupBox2, GroupBox3,
                                                           GroupBox4, Speichern, BitBtn1, BitBtn3})
        widget->show();
    BitBtn1->setVisible(bool(ShowDirectories));
    // The lists may have made the dialog taller; the settings view returns at its own size.
    if (fromLists && SettingsViewSize.isValid()) {
        layout()->activate();
        resize(SettingsViewSize);
    }
}

void TGlobal::ToggleInfoView() {
    if (!InSettingsView()) {
        ShowSettingsView();
        return;
    }
    SettingsViewSize = size();
    for (QWidget* widget : std::initializer_list<QWidget*>{GroupBox1, GroupBox2, GroupBox3,
                                                           GroupBox4, Speichern, BitBtn1, BitBtn3})
        widget->hide();
    ListBox1->show();
    CheckListBox1->setVisible(InfoViewMode != 1);
}

void TGlobal::UpdateCommPortList() {
    const QSignalBlocker blocker(ComboBox1);
    ComboBox1->clear();
    const QStringList ports = SerialPortSurvey().AvailablePorts();
    if (!ports.isEmpty()) {
        ComboBox1->addItems(ports);
        return;
    }
    if (Config.LinkOption != UsbHidOption())
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgNoComPort), Ok);
    ComboBox1->addItem(kNoPortItem);
}

bool TGlobal::CheckUsbAdapterPort() {
    return ::CheckUsbAdapterPort(Config, OsClass, SerialPortSurvey(),
                                 [this](const QString& port) { SelectComPort(port); });
}

void TGlobal::SelectComPort(const QString& port) {
    {
        const QSignalBlocker blocker(ComboBox1);
        if (ComboBox1->findText(port) < 0)
            ComboBox1->addItem(port);
        ComboBox1->setCurrentIndex(ComboBox1->findText(port));
        if (ComboBox1->itemText(0) == kNoPortItem)
            ComboBox1->setCurrentIndex(0);
    }
    COMPortLabel->setText(port);
    {
        const QSignalBlocker blocker(ComboBox3);
        ComboBox3->setCurrentIndex(kLinkOptionUsbAdapter);
    }
    DLLOptionLabel->setText(DllOptionNames().at(kLinkOptionUsbAdapter));
    TakeAdapterPort(Config, port);
    ShowPortControls(kLinkOptionUsbAdapter);
}

void TGlobal::SelectListedComPort(const QString& port) {
    UpdateCommPortList();
    const int index = ComboBox1->findText(port);
    if (index >= 0) {
        {
            const QSignalBlocker blocker(ComboBox1);
            ComboBox1->setCurrentIndex(index);
        }
        Config.PortName = port;
        if (SerialPortSurvey().FindAdapterPort() == port) {
            SelectComPort(port);
        } else {
            COMPortLabel->setText(port);
            {
                const QSignalBlocker blocker(ComboBox3);
                ComboBox3->setCurrentIndex(kLinkOption9600);
            }
            Config.LinkOption = DllOptionNames().at(kLinkOption9600);
            DLLOptionLabel->setText(Config.LinkOption);
            UpdateSettingsFile([](IniFile& ini) {
                WriteComPort(ini, Config);
                WriteLinkOption(ini, Config);
            });
            ShowPortControls(kLinkOption9600);
        }
    }
    ShowSettingsView();
}

void TGlobal::SetHidAddress(const QString& address) {
    if (!HidAddressInRange(address)) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgAddressRange), Ok);
        return;
    }
    Config.PortName = address;
    EditTCPIP->setText(address);
    Config.LinkOption = UsbHidOption();
    DLLOptionLabel->setText(Config.LinkOption);
    UpdateSettingsFile([](IniFile& ini) {
        WriteComPort(ini, Config);
        WriteLinkOption(ini, Config);
    });
    {
        const QSignalBlocker blocker(ComboBox3);
        ComboBox3->setCurrentIndex(ComboBox3->findText(Config.LinkOption));
    }
    ShowPortControls(kLinkOptionUsbHid);
    ShowSettingsView();
}

void TMain::BuildSettingsSummary() {
    if (Global)
        Global->BuildSettingsSummary();
}

bool CheckUsbAdapterPortForOnline() {
    if (Global)
        return Global->CheckUsbAdapterPort();
    return CheckUsbAdapterPort(Config, OsClass, SerialPortSurvey(),
                               [](const QString& port) { TakeAdapterPort(Config, port); });
}

void ShowSettingsDialog() {
    if (Global)
        Global->exec();
}
