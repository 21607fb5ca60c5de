#include "app/tools/RemoteServer.h"

#include "platform/Dialogs.h"
#include "platform/posix/SocketPeer.h"

#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <limits>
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

namespace {
// The client has closed its side or is gone, also when the event loop has not reported it yet:
// the program's thread may have been busy while the client left and the next one came. Bytes
// the client sent before it closed may still wait unread; its close counts all the same.
bool ClientLeft(QTcpSocket& socket) {
    return socket.state() != QAbstractSocket::ConnectedState ||
           socketpeer::PeerClosed(static_cast<int>(socket.socketDescriptor()));
}
} // namespace

TRemoteServer::TRemoteServer(TRemoteSettings settings, TRemoteActions& actions, QObject* parent)
    : QObject(parent), Actions_(actions), Session_(settings, actions),
      HandshakeUsable_(RemoteHandshakeUsable(settings.Handshake)) {
    // Precise: a coarse timer may end a pause early.
    HandshakeTimer_.setTimerType(Qt::PreciseTimer);
    HandshakeTimer_.setSingleShot(true);
    connect(&HandshakeTimer_, &QTimer::timeout, this, [this] { HandshakeExpired(); });
    PauseTimer_.setTimerType(Qt::PreciseTimer);
    PauseTimer_.setSingleShot(true);
    connect(&PauseTimer_, &QTimer::timeout, this, [this] { Read(Client_); });
}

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
    RefuseWaiting();
    if (Client_)
        Drop(Client_.data(), false);
}

bool TRemoteServer::Active() const {
    return Listener_ && Listener_->isListening();
}

quint16 TRemoteServer::Port() const {
    return Active() ? Listener_->serverPort() : 0;
}

qsizetype TRemoteServer::Unsent() const {
    return Client_ ? Client_->bytesToWrite() : 0;
}

void TRemoteServer::SetOwnSubnets(const QList<TRemoteSubnet>& subnets) {
    FixedSubnets_ = true;
    Subnets_ = subnets;
}

void TRemoteServer::Accept() {
    while (Listener_ && Listener_->hasPendingConnections()) {
        QTcpSocket* socket = Listener_->nextPendingConnection();
        const QHostAddress peer = socket->peerAddress();
        // One client at a time means one connected client: one that has left frees the slot once
        // what it sent before it closed has run, and the next connection waits for that.
        if (Client_ && !ClientGone_ && ClientLeft(*Client_))
            Leave();
        const bool busy = (Client_ && !ClientGone_) || Waiting_.size() >= kRemoteWaitingMax;
        if (busy || !RemotePeerAllowed(Mode_, peer, Subnets_)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        // What the server does not read stays with the client (TCP holds it back).
        socket->setReadBufferSize(kRemoteReadBuffer);
        Waiting_.append({socket, peer});
    }
    ServeWaiting();
}

void TRemoteServer::ServeWaiting() {
    while (!Client_ && !Waiting_.isEmpty()) {
        const Waiting next = Waiting_.takeFirst();
        if (next.Socket)
            Serve(next.Socket.data(), next.Peer);
    }
    // A connected client is served: the ones still waiting are further connections.
    if (Client_ && !ClientGone_)
        RefuseWaiting();
}

void TRemoteServer::RefuseWaiting() {
    for (const Waiting& waiting : std::exchange(Waiting_, {}))
        if (waiting.Socket) {
            waiting.Socket->abort();
            Dispose(waiting.Socket.data());
        }
}

void TRemoteServer::Serve(QTcpSocket* socket, const QHostAddress& peer) {
    Client_ = socket;
    ClientGone_ = false;
    const QPointer<QTcpSocket> guard = socket;
    // Read from the event loop, never inside the socket's own notification: a command may run a
    // box of the program, during which the client may leave.
    connect(
        socket, &QTcpSocket::readyRead, this, [this, guard] { Read(guard); }, Qt::QueuedConnection);
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { Written(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (socket == Client_)
            Leave();
    });
    // Socket errors are not shown; a lost client ends with `disconnected`.
    HandshakeTimer_.start(Times_.HandshakeDeadline);
    Actions_.ShowStatus(QStringLiteral("Connect to: ") + PlainAddress(peer).toString());
    // Bytes it sent while it waited are in the socket already; it may have left meanwhile.
    if (socket->state() != QAbstractSocket::ConnectedState)
        Leave();
    else
        ReadLater(guard);
}

void TRemoteServer::Read(QPointer<QTcpSocket> socket) {
    // A command under way may run a box of the program: what the client sends meanwhile waits in
    // the socket (TCP holds back the rest) and is read once the command has finished.
    if (Reading_ || !socket || socket != Client_ || PauseTimer_.isActive())
        return;
    // A client that has left takes no replies: what it sent runs without waiting for room.
    if (!ClientGone_ && socket->bytesToWrite() >= kRemoteUnsentMax) {
        OutputFull_ = true;
        return;
    }
    if (socket->bytesAvailable() == 0 && !Session_.HasHeldBytes()) {
        if (ClientGone_)
            ReleaseIfDrained();
        return;
    }
    Reading_ = true;
    // A socket that broke on a write is closed, and what it had received with it.
    const QByteArray bytes = socket->isReadable() ? socket->readAll() : QByteArray();
    const qsizetype room = ClientGone_ ? std::numeric_limits<qsizetype>::max()
                                       : kRemoteUnsentMax - socket->bytesToWrite();
    const TRemoteOutput out = Session_.Feed(bytes, room);
    Reading_ = false;
    // The client may have left during a box; its socket is deleted only now.
    for (const QPointer<QTcpSocket>& departed : std::exchange(Departed_, {}))
        if (departed)
            departed->deleteLater();
    for (const QString& text : out.Errors)
        ShowLater({false, text});
    if (!socket || socket != Client_) {
        // A next client may have come meanwhile; its first bytes waited.
        if (Client_)
            ReadLater(Client_);
        return;
    }
    if (Session_.HandshakeDone())
        WrongHandshakes_ = 0;
    if (!ClientGone_ && !out.Send.isEmpty()) {
        if (socket->write(out.Send) != out.Send.size())
            ShowLater({true, QStringLiteral("Fail Remote-Buffer-Writing!")});
        // Out at once, before a box this command brings.
        socket->flush();
        if (!socket || socket != Client_)
            return; // the connection broke on the write
    }
    if (out.WrongHandshake) {
        PauseTimer_.start(Times_.WrongHandshakePause * (1 << std::min(WrongHandshakes_, 3)));
        ++WrongHandshakes_;
    }
    if (out.Close) {
        Drop(socket, !ClientGone_);
    } else if (PauseTimer_.isActive()) {
        // The pause's end reads on, also for a client that has left meanwhile.
    } else if (Session_.HasHeldBytes() && !ClientGone_) {
        // The replies filled the room: the rest is handled once the client has taken them.
        OutputFull_ = true;
        Written(socket);
    } else if (Session_.HasHeldBytes() || socket->bytesAvailable() > 0) {
        ReadLater(socket); // came while the commands ran, or the client left meanwhile
    } else if (ClientGone_) {
        ReleaseIfDrained();
    }
}

void TRemoteServer::ReadLater(QPointer<QTcpSocket> socket) {
    QMetaObject::invokeMethod(
        this, [this, socket] { Read(socket); }, Qt::QueuedConnection);
}

void TRemoteServer::Written(QTcpSocket* socket) {
    if (OutputFull_ && socket == Client_ && socket->bytesToWrite() <= kRemoteUnsentMax / 2) {
        OutputFull_ = false;
        ReadLater(socket);
    }
}

void TRemoteServer::Leave() {
    if (!Client_)
        return;
    ClientGone_ = true;
    OutputFull_ = false;
    ReadLater(Client_);
}

void TRemoteServer::ReleaseIfDrained() {
    // Until the socket has seen the close, bytes the client sent before it may still come.
    if (!Client_ || !ClientGone_ || Reading_ || PauseTimer_.isActive() ||
        Client_->state() == QAbstractSocket::ConnectedState || Client_->bytesAvailable() > 0 ||
        Session_.HasHeldBytes())
        return;
    Drop(Client_.data(), false);
}

void TRemoteServer::Drop(QTcpSocket* socket, bool flush) {
    if (socket == Client_) {
        Client_ = nullptr;
        ClientGone_ = false;
        HandshakeTimer_.stop();
        OutputFull_ = false;
        Session_.Disconnect();
        // A connection that waited for the slot is served once this call has returned.
        if (!ServePosted_) {
            ServePosted_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    ServePosted_ = false;
                    ServeWaiting();
                },
                Qt::QueuedConnection);
        }
    }
    socket->disconnect(this);
    if (flush && socket->state() == QAbstractSocket::ConnectedState) {
        // The last replies still go out; the socket goes once the connection has closed.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        return;
    }
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    Dispose(socket);
}

void TRemoteServer::Dispose(QTcpSocket* socket) {
    if (Reading_)
        Departed_.append(socket);
    else
        socket->deleteLater();
}

void TRemoteServer::HandshakeExpired() {
    if (Client_ && !Session_.HandshakeDone())
        Drop(Client_.data(), false);
}

void TRemoteServer::ShowLater(const Box& box) {
    for (const Box& waiting : std::as_const(Boxes_))
        if (waiting.Warning == box.Warning && waiting.Text == box.Text)
            return;
    Boxes_.append(box);
    if (!ShowingBoxes_ && !BoxesPosted_) {
        BoxesPosted_ = true;
        QTimer::singleShot(0, this, [this] { ShowBoxes(); });
    }
}

void TRemoteServer::ShowBoxes() {
    BoxesPosted_ = false;
    ShowingBoxes_ = true;
    // The connection's errors come from the client: nobody sits at the PC to answer them.
    const UnattendedScope nobodyAtThePc;
    while (!Boxes_.isEmpty()) {
        const Box box = Boxes_.takeFirst();
        if (box.Warning)
            AppDialogs().Message(DialogKind::Warning, box.Text, Ok);
        else
            Actions_.ShowError(box.Text);
    }
    ShowingBoxes_ = false;
}
