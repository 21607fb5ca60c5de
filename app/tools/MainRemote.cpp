// The main window's side of the remote control: what a remote client's commands do in the
// program, through the operations the user's buttons use.
#include "app/dialogs/DesktopLauncher.h"
#include "app/files/GraphicBuffers.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/online/ParaChangeForm.h"
#include "app/online/ReadWriteAll.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/OsInfo.h"
#include "app/program/ProgramVersion.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"
#include "app/tools/FirmUpdForm.h"
#include "app/tools/FirmwareImage.h"
#include "app/tools/RemoteForm.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

class TMainRemote : public QObject, public TRemoteActions {
public:
    explicit TMainRemote(TMain& window) : QObject(&window), Window(window) {
        // The firmware window the client opened is the client's until it closes, and a pass the
        // client started is the client's until it has ended: their steps, which the online timer
        // runs on, wait for nobody either.
        SetUnattendedTest([this] {
            return (FirmUpdForm && FirmUpdForm->IsRemoteMode() && FirmUpdForm->isVisible()) ||
                   PassOfTheClient();
        });
        SetUnattendedReport(
            [this](const QString& text, DialogButton answer) { ReportUnattended(text, answer); });
        ReportOwner = this;
    }
    ~TMainRemote() override {
        if (ReportOwner != this)
            return;
        ReportOwner = nullptr;
        SetRemotePass(false);
        SetUnattendedTest({});
        SetUnattendedReport({});
    }

    TMain& Window;

    bool IsOnline() const override { return Window.OnlineActive; }
    int LinkState() const override { return DllLoaded ? DeviceLinkApi().DLLGetStatus() & 0xFF : 0; }
    // A transfer the client started that waits for its turn counts as running.
    bool TransferRunning() const override {
        return StartWaiting() || RemoteFirmwareWindow().TransferRunning();
    }

    void ShowStatus(const QString& text) override {
        if (Window.StatusPanels[0])
            Window.StatusPanels[0]->setText(text);
    }
    void ShowError(const QString& text) override {
        const UnattendedScope nobodyAtThePc;
        AppDialogs().Message(DialogKind::Error, text, Ok);
    }

    void OnlineButtonClick() override {
        const bool wasOnline = Window.OnlineActive;
        Window.OnlineButtonClick();
        // Going online runs through the identification and the first read-all and comparison.
        if (!wasOnline && Window.OnlineActive)
            MarkPass();
    }
    void SetEnableFlags(int flags) override {
        ApplyRemoteEnableFlags(static_cast<uint8_t>(flags));
        if ((flags & kRemoteGrafEna) && Window.Graphic1)
            Window.Graphic1->setVisible(true);
        if (flags & kRemoteTabsEna) {
            if (Window.FirmwareButton) {
                Window.FirmwareButton->setEnabled(false);
                Window.FirmwareButton->show();
            }
        }
    }
    void SetLinkDelays(std::int32_t cmdDelayUs, std::int32_t charDelayUs) override {
        Config.CmdDelayUs = cmdDelayUs;
        Config.CharDelayUs = charDelayUs;
    }
    bool SetParameterFromRemote(std::uint16_t number, std::int32_t value) override {
        return TParaChangeForm::SetParameterFromRemote(number, value);
    }
    void WriteAllButtonClick() override {
        Window.WriteAllButtonClick();
        // The write-all runs with its read-back and comparison.
        if (Window.WriteAllRequest)
            MarkPass();
    }
    QString StartExternalCommand(const QString& program, const QStringList& arguments) override {
        // Started directly, never through a shell; 2 is the system's "file not found".
        if (AppLauncher().StartProgram(program, arguments, QString()))
            return QStringLiteral("No Error");
        return LaunchErrorText(2);
    }
    void StartFirmwareWrite() override {
        OpenForStart();
        WhenFree({TStep::Start, [] { RemoteFirmwareWindow().StartWrite(); }});
    }
    void StartMemoryRead() override {
        OpenForStart();
        WhenFree({TStep::Start, [this] {
                      RemoteFirmwareWindow().StartRead();
                      MemoryReadStarted = RemoteFirmwareWindow().TransferRunning();
                  }});
    }

    void ReleaseFirmwareImage() override {
        FirmwareImage.Release();
        FirmwareImage.FirmwareLoadState = 0;
    }
    void BeginImageUpload(const TRemoteStreamHeader& header) override {
        FirmwareImage.FirmFileName = header.FileName;
        FirmwareImage.FirmFilePath = QStringLiteral("Remote!");
        FirmwareImage.FirmwareStartAddress = header.StartAddress;
        FirmwareImage.FirmwareLastOffset = header.Length - 1;
        FirmwareImage.FirmwareCheckSum = header.CheckSum;
        // The window's progress is an earlier transfer's until this upload's write starts.
        ProgressOfLastStart = false;
    }
    void ImageReceived(QByteArray image) override {
        FirmwareImage.Assign({reinterpret_cast<const std::uint8_t*>(image.constData()),
                              static_cast<std::size_t>(image.size())});
        FirmwareImage.FirmwareLastOffset = static_cast<std::int32_t>(image.size()) - 1;
        FirmwareImage.FirmwareLoadState = kFirmwareImageValid;
    }
    void PrepareMemoryRead(const TRemoteMemoryRequest& request) override {
        RequestedLength = request.Length;
        MemoryReadStarted = false;
        // The window's progress is an earlier transfer's until this request's read starts.
        ProgressOfLastStart = false;
        RemoteFirmwareWindow().SetReadRange(request.StartAddress, request.Length);
    }
    void OpenFirmwareWindow() override {
        // The window runs its own modal loop, in which the client's next commands arrive: it is
        // opened once the receive handler has returned, never inside a tick of the online timer.
        if (!OpenWaiting())
            WhenFree({TStep::Open, {}});
    }

    std::vector<TRemoteParameter> Parameters() const override {
        std::vector<TRemoteParameter> rows;
        if (PrmList)
            for (const TPrmItem* item : *PrmList)
                rows.push_back(RemoteParameterRow(*item));
        return rows;
    }
    TRemoteStatus Status() const override {
        TRemoteStatus status;
        status.Online = Window.OnlineActive;
        status.LinkState = LinkState();
        status.OnlineSeconds = Window.OnlineMachine().OnlineSeconds;
        status.DeviceName = Window.DeviceLabel->text();
        status.FirmwareVersion = Window.FirmwareLabel->text();
        status.FirmwareDate = Window.FirmwareDateLabel->text();
        status.BaudRate = Window.Label4->text();
        if (!Window.ArtLabel->isHidden())
            status.ArticleNumber = Window.ArtLabel->text();
        if (!Window.SerLabel->isHidden())
            status.SerialNumber = Window.SerLabel->text();
        status.DeviceType = Window.LoadedDeviceName();
        status.TypeFileDate = Window.DevFileDate->text();
        status.ProgVersion = ProgVersion;
        status.LibraryName = Config.DllName;
        if (DllLoaded) {
            status.LibraryName = QString::fromLatin1(DeviceLinkApi().DLLGetName());
            status.LibraryVersion = QString::fromLatin1(DeviceLinkApi().DLLGetVersion());
        }
        status.GraficEnabled = Window.Graphic1 && Window.Graphic1->isVisible();
        status.HexaEnabled = StartPrmFlags & kSwitchHex;
        status.PortName = Config.PortName;
        status.LinkOption = Config.LinkOption;
        status.CharDelayUs = Config.CharDelayUs;
        status.CmdDelayUs = Config.CmdDelayUs;
        status.OsVersionText = OsVersionText;
        status.GoodTelegrams = Window.OnlineMachine().GoodTelegrams;
        status.FailedTelegrams = Window.OnlineMachine().FailedTelegrams;
        return status;
    }
    // The progress of the transfer the client started last: 0 while it waits or when it could not
    // start, never what an earlier transfer left in the window.
    int FirmwareProgress() const override {
        return ProgressOfLastStart ? RemoteFirmwareWindow().Progress() : 0;
    }
    QByteArrayView DeviceReadBytes() const override {
        const auto bytes = DeviceReadBuffer.ViewBytes();
        return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
    }
    // Only the bytes of a read that ran for the client's last memory request go to it: a request
    // whose start was refused or dropped sends nothing, never an earlier read's bytes.
    std::int32_t ReadLength() const override {
        if (!MemoryReadStarted)
            return 0;
        return std::min(RequestedLength, DeviceReadBuffer.DeviceReadLength());
    }
    TRemoteGraphicsInfo GraphicsInfo() const override {
        return TakeRemoteGraphics(ProgramGraphicBuffers(), Samples);
    }
    std::span<const std::int32_t> GraphicSamples(int graphIndex) const override {
        if (graphIndex < 0 || graphIndex >= kRemoteGraphicCount)
            return {};
        return Samples[static_cast<std::size_t>(graphIndex)];
    }

private:
    // A transfer step the client asked for: the firmware window opened in remote mode, or a write
    // or read started in it.
    struct TStep {
        enum TKind { Open, Start } Kind;
        std::function<void()> Run;
        std::uint32_t Link = 0; // asked on the link of this count of link changes
    };

    // A pass the client started runs on the link it was started on.
    void MarkPass() {
        PassLink = Window.OnlineMachine().LinkChanges;
        SetRemotePass(true);
    }

    // The pass the client started has not ended. Its link going ends it, once the tick that saw
    // the link go (and may still show why) has ended.
    bool PassOfTheClient() const {
        if (!RemotePassRunning())
            return false;
        const std::uint32_t changes = Window.OnlineMachine().LinkChanges;
        if (Window.OnlineActive && changes == PassLink)
            return true;
        if (!Window.OnlineActive && Window.Timer1Busy && changes == PassLink + 1)
            return true;
        SetRemotePass(false);
        return false;
    }

    bool OpenWaiting() const {
        return std::any_of(Waiting.begin(), Waiting.end(),
                           [](const TStep& step) { return step.Kind == TStep::Open; });
    }

    // A start runs in the shown window, as it does after an upload or a memory request: one
    // that comes without them opens the window first, so that its transfer ends without a box.
    void OpenForStart() {
        if (!RemoteFirmwareWindow().IsShown())
            OpenFirmwareWindow();
    }

    bool StartWaiting() const {
        return std::any_of(Waiting.begin(), Waiting.end(),
                           [](const TStep& step) { return step.Kind == TStep::Start; });
    }

    // The link the step was asked for is gone (offline, or a new link opened since).
    bool LinkGone(const TStep& step) const {
        return !Window.OnlineActive || Window.OnlineMachine().LinkChanges != step.Link;
    }

    // A transfer may start once the library has identified the device and rests, as the online
    // timer has last seen it, in cyclic reading (no read-all or write-all pending) or in the done
    // state of a transfer or number write, with no transfer of the firmware window under way and
    // outside every tick of the online timer (a tick that shows a box holds the link until it is
    // answered). The link search, the identification, a pass over the whole list and another
    // transfer hold it back: the library takes transfers only on an identified link, and a
    // transfer set during the search would end the search.
    bool FreeForTransfer() const {
        if (!Window.OnlineActive || Window.Timer1Busy || RemoteFirmwareWindow().TransferRunning())
            return false;
        const int state = LinkState();
        if (Window.OnlineMachine().LastLinkStatus != state)
            return false; // the timer has not acted on this state yet
        switch (state) {
        case ::LinkState::Cyclic:
            return !Window.ReadAllRequest && !Window.WriteAllRequest &&
                   Window.CamWriteRequest == 0 && Window.PendingCamWrite == 0;
        case ::LinkState::FirmwareWriteDone:
        case ::LinkState::ReadDone:
        case ::LinkState::ArticleWritten:
        case ::LinkState::SerialWritten:
        case ::LinkState::ZqicWritten:
            return true;
        default:
            return false;
        }
    }

    // Steps run in the order they were asked, each once the program is free for it; those behind
    // a window that opens act on the shown window.
    void WhenFree(TStep step) {
        if (!Window.OnlineActive) {
            // Offline there is no link to run a transfer on: nothing starts and nothing waits.
            if (step.Kind == TStep::Start) {
                ProgressOfLastStart = false;
                TraceStep(QStringLiteral("Remote: start refused offline"));
            }
            return;
        }
        step.Link = Window.OnlineMachine().LinkChanges;
        if (step.Kind == TStep::Start)
            ProgressOfLastStart = false;
        // Never inside the receive handler: whatever the step does, the server goes on reading
        // meanwhile.
        Waiting.push_back(std::move(step));
        RunLater(0);
    }

    void RunStart(const TStep& step) {
        {
            const UnattendedScope nobodyAtThePc;
            step.Run();
        }
        // The window's progress is this start's once its transfer runs.
        ProgressOfLastStart = RemoteFirmwareWindow().TransferRunning();
    }

    void RunLater(int milliseconds) {
        if (RunPosted)
            return;
        RunPosted = true;
        QTimer::singleShot(milliseconds, this, [this] {
            RunPosted = false;
            RunWaiting();
        });
    }

    void RunWaiting() {
        while (!Waiting.empty()) {
            TStep& next = Waiting.front();
            // What was asked of a link that has gone starts on no other.
            if (LinkGone(next)) {
                if (next.Kind == TStep::Start)
                    TraceStep(QStringLiteral("Remote: start dropped, its link is gone"));
                Waiting.pop_front();
                continue;
            }
            // A box the program shows stays in front of the window: a modal window above it
            // would leave it unanswerable and stop the timer that completes the transfers.
            if (!FreeForTransfer() || (next.Kind == TStep::Open && Window.OnlineActive &&
                                       !RemoteFirmwareWindow().CanOpenNow())) {
                RunLater(kRetryMs);
                return;
            }
            const TStep step = std::move(next);
            Waiting.pop_front();
            if (step.Kind == TStep::Start) {
                RunStart(step);
                continue;
            }
            // The steps behind it run in the window's modal loop once its activation is done.
            if (!Waiting.empty())
                RunLater(0);
            if (!RemoteFirmwareWindow().OpenRemote())
                TraceStep(QStringLiteral("Remote: no firmware window"));
            return;
        }
    }

    // What the program would have asked or shown for the client: the trace and the status bar.
    void ReportUnattended(const QString& text, DialogButton answer) {
        QString line = text;
        line.replace(u'\n', u' ');
        TraceStep(QStringLiteral("Remote: ") + line +
                  (answer == Ok ? QString() : QStringLiteral(" -> ") + DialogButtonName(answer)));
        ShowStatus(line);
    }

    inline static const TMainRemote* ReportOwner = nullptr;
    std::uint32_t PassLink = 0; // the link count of the pass the client started
    std::int32_t RequestedLength = 0;
    // A read of the firmware window ran for the client's last memory request.
    bool MemoryReadStarted = false;
    // The client's last start has run (its transfer is the one the window shows).
    bool ProgressOfLastStart = true;
    static constexpr int kRetryMs = 100;
    std::deque<TStep> Waiting;
    bool RunPosted = false;
    mutable TRemoteGraphicSamples Samples;
};

TRemoteActions& TMain::RemoteActions() {
    if (!Remote)
        Remote = new TMainRemote(*this);
    return *Remote;
}

void TMain::CreateRemoteForm(uint16_t port) {
    if (!RemoteFrmButton) {
        RemoteFrmButton = new QToolButton(ToolBar1);
        RemoteFrmButton->setObjectName(QStringLiteral("RemoteFrmButton"));
        RemoteFrmButton->setText(QStringLiteral("Remote"));
        ToolBar1->addWidget(RemoteFrmButton);
        connect(RemoteFrmButton, &QToolButton::clicked, this, [] {
            if (RemoteForm)
                RemoteForm->exec();
        });
    }
    delete RemoteForm;
    RemoteForm = new TRemoteForm(RemoteActions(), RemoteSettingsFromConfig(), port, this);
    // Hidden until a server runs.
    RemoteForm->ShowRemoteButton();
}

QDialog* TMain::RemoteWindow() const {
    return RemoteForm;
}

void TMain::StartRemote(bool overInternet) {
    if (!RemoteForm)
        return;
    RemoteForm->SelectMode(overInternet ? TRemoteMode::Internet : TRemoteMode::Lan);
    RemoteForm->Button1Click();
}

void TMain::CloseRemoteServer() {
    if (!RemoteForm)
        return;
    RemoteForm->RemoteServerActive = false;
    RemoteForm->SetServerActive(false);
}
