#include "app/tools/RemoteServer.h"

#include "platform/Dialogs.h"

#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>

QList<TRemoteSubnet> OwnSubnets() {
    QList<TRemoteSubnet> subnets;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries)
            if (!entry.ip().isNull() && !entry.netmask().isNull())
                subnets.append({entry.ip(), entry.netmask()});
    }
    return subnets;
}

TRemoteServer::TRemoteServer(TRemoteSettings settings, TRemoteActions& actions, QObject* parent)
    : QObject(parent), Actions_(actions), Session_(settings, actions),
      HandshakeUsable_(RemoteHandshakeUsable(settings.Handshake)) {}

TRemoteServer::~TRemoteServer() {
    // The program is going: nothing is shown for the client any more.
    if (Client_) {
        Client_->disconnect(this);
        Client_->abort();
    }
}

bool TRemoteServer::Start(TRemoteMode mode, quint16 port) {
    Stop();
    if (mode == TRemoteMode::Off || !HandshakeUsable_)
        return false;
    if (!FixedSubnets_)
        Subnets_ = OwnSubnets();
    auto listener = std::make_unique<QTcpServer>();
    // Connections wait for `Accept` one by one; a second one is turned away there.
    listener->setMaxPendingConnections(4);
    if (!listener->listen(QHostAddress::Any, port))
        return false;
    connect(listener.get(), &QTcpServer::newConnection, this, [this] { Accept(); });
    Listener_ = std::move(listener);
    Mode_ = mode;
    return true;
}

void TRemoteServer::Stop() {
    Mode_ = TRemoteMode::Off;
    Listener_.reset();
    if (QTcpSocket* client = Client_.data()) {
        Client_ = nullptr;
        client->disconnect(this);
        client->abort();
        client->deleteLater();
        Session_.Disconnect();
    }
}

bool TRemoteServer::Active() const {
    return Listener_ && Listener_->isListening();
}

quint16 TRemoteServer::Port() const {
    return Active() ? Listener_->serverPort() : 0;
}

void TRemoteServer::SetOwnSubnets(const QList<TRemoteSubnet>& subnets) {
    FixedSubnets_ = true;
    Subnets_ = subnets;
}

void TRemoteServer::Accept() {
    while (Listener_ && Listener_->hasPendingConnections()) {
        QTcpSocket* socket = Listener_->nextPendingConnection();
        if (Client_ || !RemotePeerAllowed(Mode_, socket->peerAddress(), Subnets_)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Client_ = socket;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] { Read(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { Dropped(); });
        // Socket errors are not shown; a lost client ends with `disconnected`.
        Actions_.ShowStatus(QStringLiteral("Connect to: ") +
                            PlainAddress(socket->peerAddress()).toString());
    }
}

void TRemoteServer::Read() {
    const QPointer<QTcpSocket> socket = Client_;
    if (!socket)
        return;
    const QByteArray bytes = socket->readAll();
    if (bytes.isEmpty())
        return;
    const TRemoteOutput out = Session_.Feed(bytes);
    // An action may have run a modal box, during which the client may have left.
    if (!socket || socket != Client_)
        return;
    if (!out.Send.isEmpty() && socket->write(out.Send) != out.Send.size()) {
        AppDialogs().Message(DialogKind::Warning, QStringLiteral("Fail Remote-Buffer-Writing!"),
                             Ok);
        return;
    }
    if (out.Close)
        socket->disconnectFromHost();
}

void TRemoteServer::Dropped() {
    QTcpSocket* socket = Client_.data();
    if (!socket)
        return;
    Client_ = nullptr;
    socket->disconnect(this);
    socket->deleteLater();
    Session_.Disconnect();
}
