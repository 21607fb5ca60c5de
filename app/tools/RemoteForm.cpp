#include "app/tools/RemoteForm.h"

#include "app/model/ImageList.h"
#include "app/model/LanguageTable.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TRemoteForm* RemoteForm = nullptr;

namespace {
TRemoteFirmwareWindow NoFirmwareWindow;
TRemoteFirmwareWindow* InstalledFirmwareWindow = nullptr;
GraphicBuffers* InstalledGraphicBuffers = nullptr;
} // namespace

void SetRemoteFirmwareWindow(TRemoteFirmwareWindow* window) {
    InstalledFirmwareWindow = window;
}

TRemoteFirmwareWindow& RemoteFirmwareWindow() {
    return InstalledFirmwareWindow ? *InstalledFirmwareWindow : NoFirmwareWindow;
}

void SetProgramGraphicBuffers(GraphicBuffers* buffers) {
    InstalledGraphicBuffers = buffers;
}

GraphicBuffers* ProgramGraphicBuffers() {
    if (InstalledGraphicBuffers)
        return InstalledGraphicBuffers;
    return Main ? &Main->Graphics : nullptr;
}

TRemoteSettings RemoteSettingsFromConfig() {
    TRemoteSettings settings;
    settings.Handshake = Config.RemoteHandshake;
    settings.ExternalCommands.Enabled = Config.RemoteExtCmdEnabled;
    for (const QString& program : Config.RemoteExtCmdPrograms.split(QLatin1Char(';')))
        if (!program.trimmed().isEmpty())
            settings.ExternalCommands.Programs.append(program.trimmed());
    return settings;
}

QString InternetLabelText(unsigned flags) {
    if (!(flags & 0x40))
        return QStringLiteral("(not configured)");
    QString text;
    if (flags & 0x01)
        text = QStringLiteral("(Modem)");
    if (flags & 0x02)
        text = QStringLiteral("(LAN)");
    if (flags & 0x04)
        text = QStringLiteral("(PROXY)");
    if ((flags & 0x06) == 0x06)
        text = QStringLiteral("(LAN/PROXY)");
    return text;
}

unsigned ConnectedStateFlags() {
    unsigned flags = 0;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto state = interface.flags();
        if (!state.testFlag(QNetworkInterface::IsUp) ||
            !state.testFlag(QNetworkInterface::IsRunning) ||
            state.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        flags |= 0x40;
        flags |= interface.type() == QNetworkInterface::Ppp ? 0x01 : 0x02;
    }
    return flags;
}

TRemoteForm::TRemoteForm(TRemoteActions& actions, TRemoteSettings settings, quint16 port,
                         QWidget* parent)
    : QDialog(parent), Actions_(actions), Port_(port),
      Server_(std::make_unique<TRemoteServer>(std::move(settings), actions)) {
    TraceStep(QStringLiteral("Create RemoteForm"));
    setObjectName(QStringLiteral("RemoteForm"));
    setWindowTitle(QStringLiteral("Remote"));

    NoRemoteButton = new QRadioButton(QStringLiteral("No Remote-Control"), this);
    LanButton = new QRadioButton(QStringLiteral("LAN"), this);
    InternetButton = new QRadioButton(QStringLiteral("Internet"), this);
    INetLabel = new QLabel(this);
    INetLabel->setObjectName(QStringLiteral("INetLabel"));
    NoRemoteButton->setChecked(true);

    IpInfo = new QGroupBox(QStringLiteral("IP-Info"), this);
    IP_Adr = new QLabel(IpInfo);
    IP_Adr->setObjectName(QStringLiteral("IP_Adr"));
    Host_Name = new QLabel(IpInfo);
    Host_Name->setObjectName(QStringLiteral("Host_Name"));
    auto* info = new QVBoxLayout(IpInfo);
    auto* addressLine = new QHBoxLayout;
    addressLine->addWidget(new QLabel(QStringLiteral("IP-Address :"), IpInfo));
    addressLine->addWidget(IP_Adr, 1);
    auto* hostLine = new QHBoxLayout;
    hostLine->addWidget(new QLabel(QStringLiteral("Host-Name :"), IpInfo));
    hostLine->addWidget(Host_Name, 1);
    info->addLayout(addressLine);
    info->addLayout(hostLine);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NoRemoteButton);
    layout->addWidget(LanButton);
    auto* internetLine = new QHBoxLayout;
    internetLine->addWidget(InternetButton);
    internetLine->addWidget(INetLabel, 1);
    layout->addLayout(internetLine);
    layout->addWidget(IpInfo);
    layout->addWidget(OkButton);
    connect(OkButton, &QPushButton::clicked, this, [this] { Button1Click(); });

    RemoteServerActive = false;
    switch (Config.RemoteState) {
    case 1:
        LanButton->setChecked(true);
        break;
    case 2:
        InternetButton->setChecked(true);
        break;
    default:
        break;
    }
}

TRemoteForm::~TRemoteForm() {
    if (RemoteForm == this)
        RemoteForm = nullptr;
}

TRemoteMode TRemoteForm::SelectedMode() const {
    if (LanButton->isChecked())
        return TRemoteMode::Lan;
    if (InternetButton->isChecked())
        return TRemoteMode::Internet;
    return TRemoteMode::Off;
}

void TRemoteForm::SelectMode(TRemoteMode mode) {
    switch (mode) {
    case TRemoteMode::Lan:
        LanButton->setChecked(true);
        break;
    case TRemoteMode::Internet:
        InternetButton->setChecked(true);
        break;
    case TRemoteMode::Off:
        NoRemoteButton->setChecked(true);
        break;
    }
}

void TRemoteForm::Button1Click() {
    const TRemoteMode mode = SelectedMode();
    if (mode != TRemoteMode::Off) {
        Actions_.ShowStatus(QString());
        // Switching between "LAN" and "Internet" changes which peers are let in.
        if (!RemoteServerActive || Server_->Mode() != mode) {
            RemoteServerActive = true;
            SetServerActive(true);
        }
    } else {
        Actions_.ShowStatus(LanguageText(162));
        RemoteServerActive = false;
        SetServerActive(false);
    }
    ShowRemoteButton();
    if (isVisible())
        accept();
}

void TRemoteForm::SetServerActive(bool on) {
    if (!on) {
        Server_->Stop();
        return;
    }
    if (Server_->Start(SelectedMode(), Port_))
        return;
    // Without a usable handshake setting (or with the port taken) nobody may connect.
    TraceStep(QStringLiteral("RemoteServer not started"));
    RemoteServerActive = false;
    Actions_.ShowStatus(LanguageText(162));
}

int32_t TRemoteForm::RemoteFlags() const {
    return RemoteEnableFlags;
}

namespace {
// A control placed on a toolbar is shown and hidden through its action there: the toolbar shows
// the widget again whenever it lays itself out.
void ShowToolControl(QWidget* control, bool visible) {
    if (auto* bar = qobject_cast<QToolBar*>(control->parentWidget())) {
        const auto actions = bar->actions();
        for (QAction* action : actions)
            if (bar->widgetForAction(action) == control) {
                action->setVisible(visible);
                return;
            }
    }
    control->setVisible(visible);
}
} // namespace

void TRemoteForm::ShowRemoteButton() {
    QToolButton* button = ::Main ? ::Main->RemoteFrmButton : nullptr;
    if (!button)
        return;
    // A server that could not start shows no button: nobody can reach the program.
    const TRemoteMode mode = RemoteServerActive ? SelectedMode() : TRemoteMode::Off;
    ShowToolControl(button, mode != TRemoteMode::Off);
    if (mode == TRemoteMode::Lan) {
        button->setIcon(ImageListIcon(31));
        button->setToolTip(QStringLiteral("RemoteControl by LAN"));
    } else if (mode == TRemoteMode::Internet) {
        button->setIcon(ImageListIcon(32));
        button->setToolTip(QStringLiteral("RemoteControl by Internet"));
    }
}

void TRemoteForm::showEvent(QShowEvent* event) {
    FormActivate();
    QDialog::showEvent(event);
}

void TRemoteForm::FormActivate() {
    const QString host = QHostInfo::localHostName();
    if (!host.isEmpty()) {
        Host_Name->setText(host.left(255));
        const auto addresses = QNetworkInterface::allAddresses();
        for (const QHostAddress& address : addresses)
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
                IP_Adr->setText(address.toString());
                break;
            }
    }
    const unsigned flags = ConnectedStateFlags();
    INetLabel->setText(InternetLabelText(flags));
    InternetButton->setEnabled(flags & 0x40);
}
