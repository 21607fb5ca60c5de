#include "app/dialogs/ProgInfo.h"

#include "app/dialogs/Global.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/LoadDLL.h"
#include "app/program/Main.h"
#include "app/program/Named.h"
#include "app/program/NewDLLForm.h"
#include "app/program/OsInfo.h"
#include "app/program/ProgramVersion.h"
#include "app/program/Trace.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TProgInfo* ProgInfo = nullptr;

namespace {

// The brand row that shows no maker, no library name and no build stamp.
constexpr int kBrandWithoutMaker = 5;
// Logo clicks: from the fifth the graph menu, from the ninth (online) the statistics.
constexpr int kClicksForGraphMenu = 4;
constexpr int kClicksForStatistics = 8;
// Average telegrams per second: above 20 good, below 19 low.
constexpr uint32_t kGoodRate = 20;
constexpr uint32_t kLowRate = 19;
constexpr int kDesignDpi = 96;

} // namespace

TTelegramRates TelegramRates(uint32_t good, uint32_t failed, int32_t onlineSeconds) {
    if (onlineSeconds <= 0)
        return {QStringLiteral("---"), QStringLiteral("---")};
    const uint32_t average = (good + failed) / static_cast<uint32_t>(onlineSeconds);
    QString performance = QStringLiteral("OK");
    if (average > kGoodRate)
        performance = QStringLiteral("Good");
    else if (average < kLowRate)
        performance = QStringLiteral("Low");
    return {QString::number(average), performance};
}

QString BuildStampText() {
    return QStringLiteral("(") + QLatin1String(__DATE__) + QLatin1Char(',') +
           QLatin1String(__TIME__) + QLatin1Char(')');
}

TProgInfo::TProgInfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProgInfo"));
    setWindowTitle(QStringLiteral("Information"));
    setModal(true);
    CreateControls();
    FormCreate();
}

void TProgInfo::CreateControls() {
    Image1 = Named(new QLabel(this), "Image1");
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    Label1 = Named(new QLabel(this), "Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = Named(new QLabel(this), "Label2");
    Label3 = Named(new QLabel(this), "Label3");
    Label4 = Named(new QLabel(this), "Label4");
    DLL_Label = Named(new QLabel(this), "DLL_Label");
    DLL_Label->installEventFilter(this);
    Label7 = Named(new QLabel(this), "Label7");
    Label8 = Named(new QLabel(this), "Label8");
    Label10 = Named(new QLabel(this), "Label10");
    UserLabel = Named(new QLabel(this), "UserLabel");
    Label11 = Named(new QLabel(this), "Label11");
    Label12 = Named(new QLabel(this), "Label12");
    Label6 = Named(new QLabel(this), "Label6");
    Label9 = Named(new QLabel(this), "Label9");
    Label13 = Named(new QLabel(QStringLiteral("OpSystem:"), this), "Label13");
    Label14 = Named(new QLabel(this), "Label14");
    Label14->setWordWrap(true);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TProgInfo::Button1Click);

    auto* rows = new QGridLayout;
    rows->setColumnStretch(1, 1);
    const std::pair<QLabel*, QLabel*> pairs[] = {{Label2, Label3},   {Label4, DLL_Label},
                                                 {Label7, Label8},   {Label10, UserLabel},
                                                 {Label11, Label12}, {Label13, Label14}};
    int row = 0;
    for (const auto& [caption, value] : pairs) {
        rows->addWidget(caption, row, 0, Qt::AlignTop);
        rows->addWidget(value, row, 1);
        ++row;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addWidget(Label1, 0, Qt::AlignHCenter);
    layout->addLayout(rows);
    layout->addWidget(Label6, 0, Qt::AlignHCenter);
    layout->addWidget(Label9, 0, Qt::AlignHCenter);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    setMinimumWidth(360);
}

void TProgInfo::FormCreate() {
    TraceStep(QStringLiteral("Create ProgInfoForm"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int dpi = qRound(screen->logicalDotsPerInch());
        if (dpi > kDesignDpi) {
            QFont scaled = font();
            if (scaled.pointSizeF() > 0)
                scaled.setPointSizeF(scaled.pointSizeF() * kDesignDpi / dpi);
            setFont(scaled);
        }
    }
    // The settings dialog starts with the configured port text.
    if (Global && Global->EditTCPIP)
        Global->EditTCPIP->setText(Config.PortName);
}

void TProgInfo::FormShow() {
    Label3->setText(ProgVersion + QStringLiteral(" (") + BuildText + QStringLiteral(" )"));
    Image1->setPixmap(SettingsBrandLogo());
    const bool maker = BrandIndex != kBrandWithoutMaker;
    for (QLabel* label : {Label6, Label4, DLL_Label, Label9})
        label->setVisible(maker);
    if (maker)
        Label6->setText(QStringLiteral("Fa.") + BrandFirmName);
    Label9->setText(BuildStampText());
    const TDeviceLinkApi& api = DeviceLinkApi();
    if (DllLoaded && api.IsBound()) {
        DLL_Label->setText(QString::fromLocal8Bit(api.DLLGetName()));
        Label8->setText(QString::fromLocal8Bit(api.DLLGetVersion()));
    } else {
        DLL_Label->setText(QStringLiteral("n/a"));
        Label8->setText(QStringLiteral("n/a"));
    }
    // The statistics rows belong to the statistics view only.
    for (QLabel* label : {Label10, UserLabel, Label11, Label12})
        label->clear();
}

void TProgInfo::FormActivate() {
    ClickCount = 0;
    TraceStep(QStringLiteral("Show ProgInfo-Form"));
    Label1->setText(QStringLiteral("Program Information (") + QString::number(LoadLibraryError) +
                    QLatin1Char(')'));
    Label2->setText(QStringLiteral("Program version"));
    Label4->setText(QStringLiteral("Driver name"));
    Label7->setText(QStringLiteral("Driver version"));
    SetTitleBlue(Main && Main->Graphic1 && Main->Graphic1->isVisible());
    Label14->setText(OsVersionText);
    FitToTexts();
}

void TProgInfo::SetTitleBlue(bool blue) {
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText,
                     blue ? QColor(Qt::blue) : this->palette().color(QPalette::WindowText));
    Label1->setPalette(palette);
}

void TProgInfo::Image1Click() {
    ++ClickCount;
    if (ClickCount > kClicksForGraphMenu) {
        if (Main && Main->Graphic1)
            Main->Graphic1->setVisible(true);
        SetTitleBlue(true);
    }
    if (Main && Main->OnlineActive && ClickCount > kClicksForStatistics)
        ShowTelegramStatistics();
}

void TProgInfo::ShowTelegramStatistics() {
    Label1->setText(QStringLiteral("Telegram - Statistics"));
    Label2->setText(QStringLiteral("Good Telegrams"));
    Label4->setText(QStringLiteral("Failed Telegrams"));
    Label7->setText(QStringLiteral("Online-Time"));
    Label10->setText(QStringLiteral("Average Telegrams/sec"));
    Label11->setText(QStringLiteral("Line-Performance"));
    if (!Main)
        return;
    const TOnlineMachine& machine = Main->OnlineMachine();
    Label3->setText(QString::number(machine.GoodTelegrams));
    DLL_Label->setText(QString::number(machine.FailedTelegrams));
    Label8->setText(QString::number(machine.OnlineSeconds) + QStringLiteral(" (in sec)"));
    const TTelegramRates rates =
        TelegramRates(machine.GoodTelegrams, machine.FailedTelegrams, machine.OnlineSeconds);
    UserLabel->setText(rates.Average);
    Label12->setText(rates.Performance);
    FitToTexts();
}

void TProgInfo::FitToTexts() {
    if (layout())
        layout()->activate();
    adjustSize();
}

void TProgInfo::DLL_LabelDblClick() {
    if (NewDLLForm)
        NewDLLForm->exec();
}

void TProgInfo::Button1Click() {
    accept();
}

void TProgInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
    FormActivate();
}

bool TProgInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        return true;
    }
    if (watched == DLL_Label && event->type() == QEvent::MouseButtonDblClick) {
        DLL_LabelDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
