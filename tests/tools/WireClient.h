// A second program's end of a remote session: a client with plain blocking POSIX socket calls and
// deadlines, no Qt event loop, so that it can run on a thread of its own while the program's
// thread runs its event loop; and the frames of the server's text replies.
#pragma once

#include "app/tools/RemoteProtocol.h"
#include "tests/tools/LoopbackSocket.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

// One command as a client sends it: the text telegram and the client's end mark.
inline QByteArray RemoteCommand(const QByteArray& text) {
    return BuildTelegram(0x81, text) + char(kRemoteClientEnd);
}

struct Frame {
    int Tag = 0;
    QByteArray Text;
};

// A connection to the remote server on loopback.
class WireClient {
public:
    explicit WireClient(quint16 port) { Socket = ConnectLoopback(port, Connected); }
    ~WireClient() {
        if (Socket >= 0)
            ::close(Socket);
    }
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    bool Connected = false;

    void SendRaw(const QByteArray& bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(Socket, bytes.constData() + sent,
                                     static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }
    void Send(const QByteArray& text) { SendRaw(RemoteCommand(text)); }

    // Exactly `count` bytes, or what came before the deadline.
    QByteArray Take(qsizetype count) {
        ReceiveUntil([&] { return Received.size() >= count; });
        const QByteArray bytes = Received.left(count);
        Received.remove(0, bytes.size());
        return bytes;
    }
    // One text reply up to and including its "EndText" frame.
    std::vector<Frame> Reply() {
        const QByteArray end = BuildTelegram(RemoteTag::EndText, "EndText");
        ReceiveUntil([&] { return Received.contains(end); });
        const qsizetype at = Received.indexOf(end);
        if (at < 0) {
            ADD_FAILURE() << "no EndText; got " << Received.toHex().constData();
            return {};
        }
        std::vector<Frame> frames;
        const QByteArray bytes = Received.left(at + end.size());
        Received.remove(0, bytes.size());
        for (qsizetype p = 0; p < bytes.size();) {
            const qsizetype zero = bytes.indexOf('\0', p + 2);
            if (static_cast<quint8>(bytes[p]) != 0x80 || zero < 0 || zero + 3 >= bytes.size()) {
                ADD_FAILURE() << "not a frame at " << p;
                break;
            }
            frames.push_back({static_cast<quint8>(bytes[p + 1]), bytes.mid(p + 2, zero - p - 2)});
            p = zero + 4;
        }
        return frames;
    }
    // The server closed the connection; the bytes it sent before stay in `Received`.
    bool PeerClosed() {
        ReceiveUntil([] { return false; });
        return Eof;
    }

    QByteArray Received;

private:
    void ReceiveUntil(const std::function<bool()>& enough) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!enough() && !Eof && std::chrono::steady_clock::now() < deadline) {
            pollfd wait{Socket, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0)
                continue;
            char chunk[65536];
            const ssize_t n = ::recv(Socket, chunk, sizeof chunk, 0);
            if (n <= 0) {
                Eof = true;
                break;
            }
            Received.append(chunk, n);
        }
    }

    int Socket = -1;
    bool Eof = false;
};

inline QString TextOf(const std::vector<Frame>& frames, int tag) {
    for (const Frame& frame : frames)
        if (frame.Tag == tag)
            return QString::fromLatin1(frame.Text);
    return QStringLiteral("<missing>");
}
