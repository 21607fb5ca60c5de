// The remote-control socket server: listens on the program's event loop, serves one client at a
// time through a `TRemoteSession` and refuses every further connection while one is served.
#pragma once

#include "app/tools/RemoteSession.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class QTcpServer;
class QTcpSocket;

// The IPv4 and IPv6 subnets of the PC's running interfaces, loopback included.
QList<TRemoteSubnet> OwnSubnets();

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
    bool HasClient() const { return !Client_.isNull(); }

    // The subnets "LAN" accepts peers from; taken from the interfaces at every start unless set.
    void SetOwnSubnets(const QList<TRemoteSubnet>& subnets);

    TRemoteSession& Session() { return Session_; }

private:
    void Accept();
    void Read();
    void Dropped();

    TRemoteActions& Actions_;
    TRemoteSession Session_;
    bool HandshakeUsable_ = false;
    TRemoteMode Mode_ = TRemoteMode::Off;
    bool FixedSubnets_ = false;
    QList<TRemoteSubnet> Subnets_;
    std::unique_ptr<QTcpServer> Listener_;
    QPointer<QTcpSocket> Client_;
};
