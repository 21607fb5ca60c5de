// The main window's side of reading all, writing all and comparing: the receive, send and factory
// settings commands, the device number labels, and the window the passes report to.
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/ValueCheck.h"
#include "app/online/OnlineState.h"
#include "app/online/ReadWriteAll.h"
#include "app/program/Main.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <utility>
#include <vector>

namespace {
constexpr int kMessageFactorySettings = 204;

void SetLabelsVisible(QLabel* value, QLabel* caption, bool visible) {
    if (value)
        value->setVisible(visible);
    if (caption)
        caption->setVisible(visible);
}
template <class Handler> void OnClick(QToolButton* button, QObject* context, Handler handler) {
    if (button)
        QObject::connect(button, &QToolButton::clicked, context, handler);
}

template <class Handler> void OnClick(QAction* action, QObject* context, Handler handler) {
    if (action)
        QObject::connect(action, &QAction::triggered, context, handler);
}

// A command the user gave at the PC: a pass the remote client started no longer stands for him.
template <class Command> auto ByTheUser(Command command) {
    return [command] {
        SetRemotePass(false);
        command();
    };
}
} // namespace

// The passes as the online timer calls them, and the window as the passes see it.
class TMainReadWrite : public QObject, public TReadWriteAllOps, public TReadWriteHost {
public:
    explicit TMainReadWrite(TMain& window) : QObject(&window), Window(window) {}
    ~TMainReadWrite() override {
        SetBusyCursor(false);
        if (&ReadWriteHost() == this)
            SetReadWriteHost(nullptr);
    }

    // TReadWriteAllOps
    void StartCyclicTick() override { Window.TickResult = 0; }
    int32_t ReadAllWait() override { return ::ReadAllWait(*this); }
    bool WriteAllPass() override {
        TReadWriteState state = Window.ReadWriteState();
        return ::WriteAllPass(state, PrmComboList, *this);
    }
    void AfterReadAll() override {
        TReadWriteState state = Window.ReadWriteState();
        FinishReadAll(state, *this);
    }
    void EndOfTick() override {
        TReadWriteState state = Window.ReadWriteState();
        EndOfReadWriteTick(state, *this);
        // The tick read all and compared, or had nothing to read: a pass the remote client
        // started has ended here unless a write follows.
        if (!Window.WriteAllRequest)
            SetRemotePass(false);
    }
    void ClearPendingChangeStatus() override { ParaChangeStatus = kParaChangeNone; }

    // TReadWriteHost
    void ShowStatusText(const QString& text) override {
        if (Window.StatusPanels[0])
            Window.StatusPanels[0]->setText(text);
    }
    void ShowStatusProgress(int steps, bool clear) override {
        Window.ShowStatusProgress(steps, clear);
    }
    void ShowParameterState(std::uint8_t state) override { Window.ShowParameterState(state); }
    void SetBusyCursor(bool busy) override {
        if (busy == Busy)
            return;
        Busy = busy;
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    void KeepWindowPainted() override {
        // Only the status bar's panels are painted, directly: no event is processed while a pass
        // waits, so no timer, posted call, remote command, box or window of the program runs
        // inside it. The user's input and the remote client's commands stay queued until the
        // pass has ended.
        for (QLabel* panel : Window.StatusPanels)
            if (panel)
                panel->repaint();
    }
    QString DeviceSuffix() const override { return Window.OnlineMachine().DeviceSuffix; }
    void PassStarted() override { Window.OnlineMachine().JoystickLastValue = -1; }
    void GoOffline() override { Window.GoOffline(); }
    std::uint8_t SessionMode() const override { return Window.SessionMode; }
    void SetSessionMode(std::uint8_t mode) override { Window.SessionMode = mode; }
    void SetCycleReached(bool reached) override { Window.CycleReached = reached; }
    bool AutoProgMode() const override { return Window.AutoProgMode; }
    bool ProgrammingAllowed() const override {
        return !Window.HashDevice || Window.HashProgrammingAllowed;
    }
    QString FirmwareText() const override { return Window.FirmwareLabel->text(); }
    bool FirmwareButtonOffered() const override {
        return Window.FirmwareButton && !Window.FirmwareButton->isHidden();
    }
    bool JoystickParametersComplete() const override {
        return Window.OnlineMachine().Hooks().JoystickParametersComplete();
    }
    void ResetJoystickParameters() override { Window.ResetJoystickParameters(); }
    void SetJoystickParameter(std::uint16_t number, std::uint16_t value) override {
        Window.SetJoystickParameter(number, value);
    }
    void DrawJoystickCurve() override { Window.DrawJoystickCurve(); }
    void CloseMainWindow() override { Window.close(); }
    bool HashFileLoaded() const override { return Window.HashFileLoaded; }
    void WriteProgInfoLog(bool hashedFile) override { Window.WriteProgInfoLog(hashedFile); }

private:
    TMain& Window;
    bool Busy = false;
};

void TMain::InstallReadWriteAll() {
    if (!ReadWrite) {
        ReadWrite = new TMainReadWrite(*this);
        // The commands exist once the online controls were created.
        // The user's own command: what it asks, it asks him.
        OnClick(ReadAllButton, ReadWrite, ByTheUser([this] { ReadAllButtonClick(); }));
        OnClick(Empfangen1, ReadWrite, ByTheUser([this] { ReadAllButtonClick(); }));
        OnClick(WriteAllButton, ReadWrite, ByTheUser([this] { WriteAllButtonClick(); }));
        OnClick(Senden1, ReadWrite, ByTheUser([this] { WriteAllButtonClick(); }));
        OnClick(Werkseinstellung1, ReadWrite, ByTheUser([this] { Werkseinstellung1Click(); }));
    }
    SetReadWriteAllOps(ReadWrite);
    SetReadWriteHost(ReadWrite);
}

TReadWriteState TMain::ReadWriteState() {
    return {ReadAllRequest,   WriteAllRequest, ConfirmDifferences,
            TakeDeviceValues, UpdateResult,    TickResult};
}

bool CompareDeviceValues(std::uint8_t mode) {
    if (!Main)
        return false;
    TReadWriteState state = Main->ReadWriteState();
    return CompareDeviceValues(mode, state, ReadWriteHost());
}

void TMain::ReadAllButtonClick() {
    TraceStep(QStringLiteral("Press PRM-Receive-Button"));
    ReadAllRequest = true;
    ConfirmDifferences = true;
}

void TMain::WriteAllButtonClick() {
    TraceStep(QStringLiteral("Press PRM-Transmit-Button"));
    if (PrmComboList) {
        for (TPrmCombo* row : *PrmComboList) {
            if (row->FrameIsRed() && row->Item && ValidateRowValue(*row) == kValueRefused)
                return;
        }
    }
    WriteAllRequest = true;
    ConfirmDifferences = true;
}

void TMain::CopyDeviceValuesToPc() {
    ::CopyDeviceValuesToPc();
}

void TMain::CopyPcValuesToDevice() {
    ::CopyPcValuesToDevice();
}

void TMain::ShowArticleNumber(const QString& text) {
    const auto shown = ArticleNumberText(text);
    if (shown && ArtLabel)
        ArtLabel->setText(*shown);
    SetLabelsVisible(ArtLabel, Label6, shown.has_value());
}

void TMain::ShowSerialNumber(const QString& text) {
    const auto shown = SerialNumberText(text);
    if (shown && SerLabel)
        SerLabel->setText(*shown);
    SetLabelsVisible(SerLabel, Label7, shown.has_value());
}

QString TMain::CheckZQICText(const QString& text) {
    return ::CheckZQICText(text);
}

void TMain::Werkseinstellung1Click() {
    if (AppDialogs().Message(DialogKind::Warning, LanguageText(kMessageFactorySettings),
                             Yes | No) != Yes)
        return;
    if (PrmComboList) {
        // FactorySetting decides which rows are set back. A default the row's type cannot hold
        // is refused before any row is set: nothing is written.
        std::vector<std::pair<TPrmCombo*, TFactorySetting>> settings;
        for (TPrmCombo* row : *PrmComboList) {
            if (!row->Item)
                continue;
            TFactorySetting setting = FactorySetting(*row->Item, row->DefaultValue);
            if (setting.Refusal) {
                AppDialogs().Message(DialogKind::Error, *setting.Refusal, Ok);
                return;
            }
            settings.emplace_back(row, std::move(setting));
        }
        // Each row set back shows its default as it shows a value read from the device (display
        // format, scaling, select text), so the value check of the send below stores exactly the
        // default and accepts it.
        for (const auto& [row, setting] : settings) {
            if (setting.Action != TFactorySetting::Leave)
                ShowDefaultValue(*row);
            if (setting.MarkEdited)
                row->MarkEdited();
            else
                row->ClearEdited();
        }
    }
    WriteAllButtonClick();
}
