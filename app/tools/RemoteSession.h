// One remote client's connection without the socket: the server hands every received chunk to
// `Feed` and writes out what it returns. The session keeps the handshake, the collected command
// bytes and the image being uploaded; everything it does in the program goes through
// `TRemoteActions`, the same operations the user's buttons use.
#pragma once

#include "app/tools/RemoteProtocol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

// What the session needs of the program. The server's implementation reaches the main window,
// the firmware window and the library; tests record the calls.
class TRemoteActions {
public:
    virtual ~TRemoteActions() = default;

    virtual bool IsOnline() const = 0;
    virtual int LinkState() const = 0; // low byte of the library status
    // A firmware or memory transfer is under way or waits to start: commands that start one are
    // refused.
    virtual bool TransferRunning() const = 0;

    virtual void ShowStatus(const QString& text) = 0; // status-bar panel 0
    // The program's error box for what the client asked. Nobody sits at the PC for the client's
    // commands, so it waits for nobody: it goes to the trace and the status bar (see the
    // unattended dialogs of platform/Dialogs.h). The server's own errors on the connection come
    // in `TRemoteOutput::Errors`, shown once the replies have gone out.
    virtual void ShowError(const QString& text) = 0;

    // The online button: online when offline and the other way round.
    virtual void OnlineButtonClick() = 0;
    // Stores `RemoteEnableFlags` and shows what the bits enable.
    virtual void SetEnableFlags(int flags) = 0;
    virtual void SetLinkDelays(std::int32_t cmdDelayUs, std::int32_t charDelayUs) = 0;
    virtual bool SetParameterFromRemote(std::uint16_t number, std::int32_t value) = 0;
    virtual void WriteAllButtonClick() = 0;
    // Starts an allowed program without a shell; the result text ("No Error" or "Error-No " +
    // number) goes back to the client.
    virtual QString StartExternalCommand(const QString& program, const QStringList& arguments) = 0;
    // Start the firmware window's write or read once the receive handler has returned and the
    // program is free for a transfer (not while the link searches or identifies the device, a
    // read or write of all parameters is pending or running, another transfer runs, or inside a
    // tick of the online timer); dropped when its link goes meanwhile. Offline nothing starts.
    virtual void StartFirmwareWrite() = 0;
    virtual void StartMemoryRead() = 0;

    // The image held so far is dropped.
    virtual void ReleaseFirmwareImage() = 0;
    // An upload begins: file name, start address, length and checksum of the coming image. The
    // progress the client reads is 0 until this upload's write starts.
    virtual void BeginImageUpload(const TRemoteStreamHeader& header) = 0;
    // The whole image has come and its checksum matches: it becomes the image to write.
    virtual void ImageReceived(QByteArray image) = 0;
    // The firmware window's read fields take the client's range. The progress the client reads is
    // 0 until this request's read starts.
    virtual void PrepareMemoryRead(const TRemoteMemoryRequest& request) = 0;
    // Opens the firmware window in remote mode once the receive handler has returned and the
    // program is free for a transfer; never from inside this call or inside a tick of the online
    // timer.
    virtual void OpenFirmwareWindow() = 0;

    virtual std::vector<TRemoteParameter> Parameters() const = 0;
    virtual TRemoteStatus Status() const = 0;
    virtual int FirmwareProgress() const = 0; // the firmware window's progress position
    // The bytes of the last device read and the read length of the firmware window.
    virtual QByteArrayView DeviceReadBytes() const = 0;
    virtual std::int32_t ReadLength() const = 0;
    virtual TRemoteGraphicsInfo GraphicsInfo() const = 0;
    virtual std::span<const std::int32_t> GraphicSamples(int graphIndex) const = 0;
};

struct TRemoteSettings {
    QString Handshake; // [Remote] Handshake; never shown or logged
    TExternalCommandPolicy ExternalCommands;
    TRemoteLimits Limits;
};

struct TRemoteOutput {
    QByteArray Send; // bytes for the client, in order
    // Error boxes for the operator, in order, to be shown after `Send` has been written.
    QStringList Errors;
    bool Close = false; // the connection is to be closed
    // A wrong handshake was refused: the bytes behind it wait in the session, and the server
    // pauses before it feeds again.
    bool WrongHandshake = false;
};

class TRemoteSession {
public:
    TRemoteSession(TRemoteSettings settings, TRemoteActions& actions);

    // Handles the complete commands the bytes bring, in order, and the image bytes of an upload,
    // whatever the size of the chunk, with nobody at the PC (no box, no question waits). It stops
    // early after a wrong handshake and once the output has reached `room` bytes: the bytes not
    // handled stay in the session and come first at the next call, which may bring no new ones.
    // Bytes fed while an action of an earlier call runs (a program box) are handled after that
    // call's bytes, and their replies come with its output.
    TRemoteOutput Feed(QByteArrayView bytes,
                       qsizetype room = std::numeric_limits<qsizetype>::max());
    // Received bytes wait to be handled.
    bool HasHeldBytes() const { return !Held_.isEmpty(); }
    // The client is gone: the handshake is forgotten, an upload ends and its bytes are freed.
    // The session may then serve the next client.
    void Disconnect();

    bool HandshakeDone() const { return HandshakeDone_; }
    // Received bytes are being handled (a `Feed` is under way).
    bool Feeding() const { return Feeding_; }
    bool StreamMode() const { return StreamMode_; }
    // Image bytes received of the current upload.
    std::int32_t StreamCount() const { return static_cast<std::int32_t>(Image_.size()); }

private:
    qsizetype Consume(QByteArrayView bytes, TRemoteOutput& out, qsizetype room);
    void HandleFrame(QByteArrayView frame, TRemoteOutput& out);
    void Execute(const TRemoteCommand& command, TRemoteOutput& out);
    qsizetype FeedStream(QByteArrayView bytes, TRemoteOutput& out);
    void FinishStream(TRemoteOutput& out);
    void RefuseHandshake();
    void EndStream();

    TRemoteSettings Settings_;
    QByteArray Secret_;
    TRemoteActions& Actions_;
    bool HandshakeDone_ = false;
    int FailedHandshakes_ = 0;
    bool Closed_ = false;
    bool Refused_ = false; // a wrong handshake in the call under way
    bool Feeding_ = false;
    QByteArray Held_;         // received bytes not handled yet
    unsigned Connection_ = 0; // counts disconnects, so that a call in progress sees one
    QByteArray Received_;     // command bytes whose end byte has not come yet
    bool Discarding_ = false; // an overlong command: skip to its end byte
    bool StreamMode_ = false;
    TRemoteStreamHeader Upload_;
    QByteArray Image_;
    std::int32_t TransferPos_ = 0;
    int GraphicIndex_ = 0;
    std::int32_t GraphicCount_ = 0;
};
