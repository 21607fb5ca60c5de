// The remote-control socket server: listens on the program's event loop, serves one connected
// client at a time through a `TRemoteSession` and refuses every further connection while one is
// served. A client that has closed its side still holds the slot until every complete command it
// sent before has run, in order; a connection that comes meanwhile waits for the slot.
#pragma once

#include "app/tools/RemoteSession.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>

class QTcpServer;
class QTcpSocket;

// The IPv4 and IPv6 subnets of the PC's running interfaces, loopback included.
QList<TRemoteSubnet> OwnSubnets();

// Replies that wait unsent for one client: from this many bytes on its input is not read until
// it has taken half of them.
inline constexpr qsizetype kRemoteUnsentMax = 4 * 1024 * 1024;
// Received bytes the socket keeps for the server while it does not read them.
inline constexpr qsizetype kRemoteReadBuffer = 256 * 1024;
// Connections that wait while a client that has left is still being handled; further ones are
// turned away.
inline constexpr int kRemoteWaitingMax = 4;

struct TRemoteServerTimes {
    // A connection that has not sent the right handshake by then is closed.
    std::chrono::milliseconds HandshakeDeadline{10000};
    // After a wrong handshake nothing more is read for this long; every further wrong one,
    // also of a later connection, doubles the pause up to 8 times. A right handshake starts
    // again from here.
    std::chrono::milliseconds WrongHandshakePause{1000};
};

class TRemoteServer : public QObject {
public:
    TRemoteServer(TRemoteSettings settings, TRemoteActions& actions, QObject* parent = nullptr);
    ~TRemoteServer() override;

    // Listens on `port` of every interface (0: any free port). Refused (false) when `mode` is
    // off, when the handshake setting is not usable, or when the port cannot be bound.
    bool Start(TRemoteMode mode, quint16 port = kRemotePort);
    // Stops listening and drops the client.
    void Stop();
    bool Active() const;
    quint16 Port() const;
    TRemoteMode Mode() const { return Mode_; }
    // A client is connected and served (one that has left does not count, also while its last
    // commands still run).
    bool HasClient() const { return !Client_.isNull() && !ClientGone_; }
    // Reply bytes the client has not taken yet.
    qsizetype Unsent() const;
    // Wrong handshakes read since the last right one.
    int WrongHandshakes() const { return WrongHandshakes_; }

    // The subnets "LAN" accepts peers from; taken from the interfaces at every start unless set.
    void SetOwnSubnets(const QList<TRemoteSubnet>& subnets);
    void SetTimes(const TRemoteServerTimes& times) { Times_ = times; }

    TRemoteSession& Session() { return Session_; }

private:
    struct Box {
        bool Warning = false;
        QString Text;
    };

    struct Waiting {
        QPointer<QTcpSocket> Socket;
        QHostAddress Peer; // taken on arrival: a socket closed meanwhile no longer knows it
    };

    void Accept();
    // Serves the connections that waited for the slot, in the order they came.
    void ServeWaiting();
    // Closes every connection that waits for the slot.
    void RefuseWaiting();
    void Serve(QTcpSocket* socket, const QHostAddress& peer);
    void Read(QPointer<QTcpSocket> socket);
    void ReadLater(QPointer<QTcpSocket> socket);
    void Written(QTcpSocket* socket);
    // The client has closed its side: it takes no more replies, and what it sent still runs.
    void Leave();
    // The client that has left has nothing more to run: the slot is free.
    void ReleaseIfDrained();
    // Frees the client's slot; `flush` lets replies still waiting go out before the socket goes.
    void Drop(QTcpSocket* socket, bool flush);
    void Dispose(QTcpSocket* socket);
    void HandshakeExpired();
    void ShowLater(const Box& box);
    void ShowBoxes();

    TRemoteActions& Actions_;
    TRemoteSession Session_;
    bool HandshakeUsable_ = false;
    TRemoteMode Mode_ = TRemoteMode::Off;
    bool FixedSubnets_ = false;
    QList<TRemoteSubnet> Subnets_;
    TRemoteServerTimes Times_;
    std::unique_ptr<QTcpServer> Listener_;
    QPointer<QTcpSocket> Client_;
    // The client has closed its side; the slot stays its own until what it sent has run.
    bool ClientGone_ = false;
    QList<Waiting> Waiting_;
    bool ServePosted_ = false;
    // Reading is under way (it may run a box of the program): sockets dropped meanwhile are
    // deleted once it has returned.
    bool Reading_ = false;
    QList<QPointer<QTcpSocket>> Departed_;
    QTimer HandshakeTimer_;
    QTimer PauseTimer_;
    int WrongHandshakes_ = 0;
    bool OutputFull_ = false;
    QList<Box> Boxes_;
    bool BoxesPosted_ = false;
    bool ShowingBoxes_ = false;
};
