// A remote client's commands with nobody at the PC: the whole program (main window, firmware
// window, remote server), the real device-link library against the device simulator over TCP, and
// clients with plain sockets on a thread of their own. Wherever a command's handler would ask or
// show something at the PC, the command takes the answer that changes and loses nothing without a
// box or modal view, says so in the trace and the status bar, and the server goes on serving.
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/online/ReadWriteAll.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/Trace.h"
#include "app/tools/FirmUpdForm.h"
#include "app/tools/FirmwareImage.h"
#include "app/tools/RemoteForm.h"
#include "platform/Dialogs.h"
#include "tests/common/SimulatedDevice.h"
#include "tests/common/StartupTestSupport.h"
#include "tests/online/PassProbe.h"
#include "tests/tools/RemoteWindow.h"
#include "tests/tools/WireClient.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QByteArray kHandshake = "nobody-at-the-pc-handshake-77";
// A parameter of the single-turn type file with the limits 0 to 100.
constexpr std::uint16_t kLimitedPrm = 0x0309;
constexpr std::uint8_t kParametersChanged = 3; // the status bar's state for unsaved edits
constexpr std::uint8_t kParametersSaved = 5;   // PC and device values agree
// The image the client uploads twice under one name, over the device's installed firmware.
constexpr std::uint32_t kImageStart = 0x8000;
constexpr int kImageLength = 256;
const QByteArray kImageName = "QSE58_R.bin";

// The person at the PC in these tests, who never answers: every dialog that reaches them fails
// the test, and so does every modal window but the firmware window (which a client opens and
// closes itself). So that the test goes on and shows what the box would do, a message takes its
// default button, as Return would.
class NobodyAnswers : public Dialogs {
public:
    explicit NobodyAnswers(Dialogs& after) : After(after) {
        SetAppDialogs(this);
        QObject::connect(&Watch, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == FirmUpdForm)
                return;
            Fail(QStringLiteral("modal window ") + modal->objectName());
            modal->close();
        });
        Watch.start(10);
    }
    ~NobodyAnswers() override { SetAppDialogs(&After); }
    NobodyAnswers(const NobodyAnswers&) = delete;
    NobodyAnswers& operator=(const NobodyAnswers&) = delete;

    DialogButton Message(DialogKind, const QString& text, DialogButtons buttons,
                         const QString&) override {
        Fail(QStringLiteral("box ") + text);
        for (const DialogButton byReturn : {Ok, Yes, Retry, No, Cancel})
            if (buttons & byReturn)
                return byReturn;
        return Ok;
    }
    std::optional<QString> InputText(const QString&, const QString& prompt,
                                     const QString&) override {
        Fail(QStringLiteral("input box ") + prompt);
        return std::nullopt;
    }
    QString OpenFileName(const QString& caption, const QString&, const QString&) override {
        Fail(caption);
        return {};
    }
    QString SaveFileName(const QString& caption, const QString&, const QString&) override {
        Fail(caption);
        return {};
    }
    QString DirectoryName(const QString& caption, const QString&) override {
        Fail(caption);
        return {};
    }

private:
    static void Fail(const QString& what) {
        ADD_FAILURE() << "waits for a person at the PC: " << what.toStdString();
    }
    Dialogs& After;
    QTimer Watch;
};

QByteArray Image(int seed) {
    QByteArray image(kImageLength, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 13 + seed) % 251);
    return image;
}

QByteArray StreamHeader(const QByteArray& image, int checkSumOffset = 0) {
    int sum = 0;
    for (const char byte : image)
        sum += static_cast<quint8>(byte);
    return "SendStream:File=" + kImageName + ",StartAdr=" + QByteArray::number(kImageStart) +
           ",Length=" + QByteArray::number(image.size()) +
           ",CheckSum=" + QByteArray::number((sum + checkSumOffset) & 0xFFFF);
}

// On the client's thread: the status until it reads `state`; false after `seconds`.
bool StatusUntil(WireClient& client, const QString& state, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        client.Send("SendStatus");
        if (TextOf(client.Reply(), RemoteTag::OnlineState) == state)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// On the client's thread: the value text reply 1 gives for parameter `number`.
QString ParameterValue(WireClient& client, int number) {
    client.Send("SendParams");
    const std::vector<Frame> frames = client.Reply();
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].Tag == RemoteTag::PrmNumber && frames[i].Text == QByteArray::number(number))
            for (std::size_t j = i + 1; j < frames.size(); ++j)
                if (frames[j].Tag == RemoteTag::PrmValue)
                    return QString::fromLatin1(frames[j].Text);
    return QStringLiteral("<missing>");
}

// A trace line (behind its time) reads `text`.
bool TraceHas(const QString& text) {
    for (const QString& line : TraceList())
        if (line.endsWith(QStringLiteral("= ") + text))
            return true;
    return false;
}

class RemoteNobodyAtThePcTest : public RemoteSimulatorTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWindowOverTcp(kHandshake));
        if (IsSkipped())
            return;
        // The type file's device picture, as an installed program has it: loading the type file
        // again after a firmware update tells nothing.
        QDir(Dir.Path()).mkpath(QStringLiteral("Bmp"));
        Config.BmpPath = Dir.File("Bmp/");
        ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(Config.BmpPath + "QSE58.bmp", "BMP"));
    }

    // One command of the table: what the program is made to be before (a person may be asked
    // then), the client's part after its handshake, the second client's part after its handshake
    // (it connects once the first has left, while what the first started may still run), the
    // checkpoints of the client parts on the program's thread, and what holds afterwards.
    struct Row {
        const char* Name;
        std::function<void()> Before;
        std::function<void(WireClient&)> First;
        std::function<void(WireClient&)> Second;
        // Asked again on every tick until it holds (it runs no event loop of its own).
        std::function<bool(int)> Checkpoint;
        std::function<void()> After;
    };

    void Run(const Row& row) {
        SCOPED_TRACE(row.Name);
        if (row.Before) {
            ASSERT_NO_FATAL_FAILURE(row.Before());
        }
        const NobodyAnswers nobody(Dialogs);
        bool secondAnswered = false;
        const quint16 port = RemoteForm->Server().Port();
        // The checkpoints are served from a timer, which runs in the firmware window's modal
        // loop as well.
        Asked = 0;
        Served = 0;
        bool serving = false;
        QTimer serve;
        QObject::connect(&serve, &QTimer::timeout, [&] {
            const int asked = Asked;
            if (serving || asked == Served)
                return;
            serving = true;
            if (!row.Checkpoint || row.Checkpoint(asked))
                Served = asked;
            serving = false;
        });
        serve.start(5);
        ClientScript.Run([&] {
            {
                WireClient first(port);
                ASSERT_TRUE(first.Connected);
                first.Send(kHandshake);
                ASSERT_EQ(first.Take(15), kRemoteConnectionOk);
                row.First(first);
            }
            // The first client has gone; the next one is served at once.
            WireClient second(port);
            ASSERT_TRUE(second.Connected);
            second.Send(kHandshake);
            ASSERT_EQ(second.Take(15), kRemoteConnectionOk);
            second.Send("SendFWStatus");
            secondAnswered = second.Reply().size() == 2u;
            if (row.Second)
                row.Second(second);
        });
        EXPECT_TRUE(secondAnswered);
        if (row.After)
            row.After();
    }

    // On the client's thread: waits until the program's thread has served checkpoint `n` of the
    // row.
    void Checkpoint(int n) {
        Asked = n;
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (Served != n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
    }

    void OnlineAndCyclic() {
        if (!Window->OnlineActive)
            Window->OnlineButtonClick();
        ASSERT_TRUE(RunEventsUntil([&] { return Resting(LinkState::Cyclic); }, 60))
            << "state " << LibraryState() << " / "
            << Dialogs.MessageTexts().join('|').toStdString();
    }
    void Offline() {
        if (Window->OnlineActive)
            Window->GoOffline();
    }
    TPrmCombo& LimitedRow() {
        TPrmCombo* row = PrmComboList->FindByPrmNo(kLimitedPrm);
        EXPECT_NE(row, nullptr);
        return *row;
    }
    // The person at the PC has typed a value into the limited row and not stored it.
    void EditLimitedRow() {
        TPrmCombo& row = LimitedRow();
        row.ValueBox->setEditText(QStringLiteral("50"));
        row.ComboChange();
        ASSERT_EQ(Window->ParameterState, kParametersChanged);
    }
    void DropEdits() {
        TPrmCombo& row = LimitedRow();
        row.ClearEdited();
        RefreshRow(row, true, false);
        Window->ShowParameterState(0);
    }
    std::int64_t PcValueOf(const TPrmCombo& row) const {
        return ReadIntegerValue(row.Item->PcValue, row.Item->PrmDataType);
    }
    std::int64_t DeviceValueOf(const TPrmCombo& row) const {
        return ReadIntegerValue(row.Item->DeviceValue, row.Item->PrmDataType);
    }
    // A value of the limited row, within its limits, that the device does not hold.
    std::int64_t OtherValueThanTheDevice() { return (DeviceValueOf(LimitedRow()) + 7) % 100; }
    // Offline, the person at the PC saves a parameter file in which the limited row holds
    // `value` and opens it again: the PC values are the file's, not the device's.
    void LoadParameterFileWith(std::int64_t value) {
        Offline();
        StoreValue16(LimitedRow().Item->PcValue, static_cast<std::uint16_t>(value));
        const QString file = Dir.File("Data/Plant.PRM");
        QDir(Dir.Path()).mkpath(QStringLiteral("Data"));
        Dialogs.AnswerFile(file);
        Window->SaveFileButtonClick();
        ASSERT_TRUE(QFile::exists(file)) << Dialogs.MessageTexts().join('|').toStdString();
        StoreValue16(LimitedRow().Item->PcValue, 0);
        Dialogs.AnswerFile(file);
        Window->OpenFileButtonClick();
        ASSERT_EQ(PcValueOf(LimitedRow()), value) << Dialogs.MessageTexts().join('|').toStdString();
        ASSERT_FALSE(Window->TakeDeviceValues);
        ASSERT_NE(Window->ParameterState, kParametersChanged);
    }
    // The PC takes the device's values again and nothing is edited.
    void BackToTheDeviceValues() {
        Window->CopyDeviceValuesToPc();
        for (TPrmCombo* row : *PrmComboList)
            row->ClearEdited();
        RefreshAllRowsOf();
        Window->ShowParameterState(0);
    }
    static void RefreshAllRowsOf() {
        for (TPrmCombo* row : *PrmComboList)
            RefreshRow(*row, true, false);
    }
    std::atomic<int> Asked{0};
    std::atomic<int> Served{0};

    // The security copies of the device folder, by name.
    QStringList Copies() const {
        return QDir(Config.DevicePath + QStringLiteral("BackUps"))
            .entryList({QStringLiteral("*.sec")}, QDir::Files);
    }
    QByteArray CopyBytes(const QString& name) const {
        QFile file(Config.DevicePath + QStringLiteral("BackUps/") + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(RemoteNobodyAtThePcTest, NoRemoteCommandWaitsForAPersonAndTheServerGoesOn) {
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString overwrite = LanguageText(20).replace(u'\n', u' ');
    const QString askChanges = QStringLiteral("Remote: ") + LanguageText(5).replace(u'\n', u' ') +
                               QStringLiteral(" -> No");
    QString valueBefore;
    QString valueAfter;
    QString secondGoOffline;
    QString answer;
    QString progress;
    QList<std::vector<Frame>> replies;
    QByteArray firstCopy;
    QString copyName;
    bool done = false;
    std::int64_t newValue = 0;
    std::int64_t deviceValue = 0;
    QString statusText;

    const Row rows[] = {
        {"a parameter value outside the row's limits",
         [&] {
             ASSERT_NO_FATAL_FAILURE(OnlineAndCyclic());
             valueBefore = QString::number(
                 ReadIntegerValue(LimitedRow().Item->PcValue, LimitedRow().Item->PrmDataType));
         },
         [&](WireClient& client) {
             client.Send("PrmChange:" + QByteArray::number(kLimitedPrm) + ",99999");
             answer = TextOf(client.Reply(), RemoteTag::OnlineState);
             valueAfter = ParameterValue(client, kLimitedPrm);
         },
         // The refused value left nothing edited: going offline asks nothing.
         [&](WireClient& client) {
             client.Send("GoOffline:1000,1000-");
             secondGoOffline = TextOf(client.Reply(), RemoteTag::OnlineState);
         },
         {},
         [&] {
             EXPECT_EQ(answer, "Online");
             EXPECT_EQ(valueAfter, valueBefore) << "the row keeps its value";
             EXPECT_EQ(secondGoOffline, "Offline");
             EXPECT_FALSE(LimitedRow().FrameIsRed());
             EXPECT_EQ(LimitedRow().Item->Changed, 0);
             EXPECT_FALSE(Window->WriteAllRequest);
             bool traced = false;
             for (const QString& line : TraceList())
                 traced =
                     traced || line.contains(QStringLiteral("= Remote: InputValue > MaxValue !"));
             EXPECT_TRUE(traced) << TraceList().join('\n').toStdString();
         }},

        {"a memory request offline",
         [&] { Offline(); },
         [&](WireClient& client) {
             client.Send("SendMemory:StartAdr=0,Length=64");
             replies = {client.Reply()};
             client.Send("SendMemStatus");
             progress = TextOf(client.Reply(), RemoteTag::MemoryWrite);
         },
         {},
         {},
         [&] {
             ASSERT_EQ(replies.size(), 1);
             EXPECT_EQ(replies[0].size(), 2u);
             EXPECT_EQ(TextOf(replies[0], RemoteTag::Memory), "MemoryHeader");
             EXPECT_EQ(progress, "Write FW-Block - Nr : 0");
             EXPECT_TRUE(TraceHas(QStringLiteral("Remote: ") + LanguageText(18)));
             EXPECT_FALSE(FirmUpdForm->isVisible());
         }},

        {"an upload offline",
         {},
         [&](WireClient& client) {
             client.Send(StreamHeader(Image(1)));
             client.Reply();
             client.SendRaw(Image(1));
             // Nothing answers the image: the next reply is the status asked for.
             client.Send("SendStatus");
             replies = {client.Reply()};
         },
         {},
         {},
         [&] {
             ASSERT_EQ(replies.size(), 1);
             EXPECT_EQ(replies[0].size(), 22u);
             EXPECT_EQ(TextOf(replies[0], RemoteTag::OnlineState), "Offline");
             EXPECT_EQ(TextOf(replies[0], RemoteTag::Stream), "<missing>");
             EXPECT_FALSE(FirmUpdForm->isVisible());
             FirmwareImage.Release();
             FirmwareImage.FirmwareLoadState = 0;
         }},

        {"going online over the user's unsaved edits",
         [&] { ASSERT_NO_FATAL_FAILURE(EditLimitedRow()); },
         [&](WireClient& client) {
             client.Send("GoOnline");
             answer = TextOf(client.Reply(), RemoteTag::OnlineState);
         },
         {},
         {},
         [&] {
             EXPECT_EQ(answer, "Offline");
             EXPECT_FALSE(Window->OnlineActive);
             EXPECT_EQ(Window->ParameterState, kParametersChanged) << "the edits are kept";
             EXPECT_EQ(LimitedRow().ValueBox->currentText(), "50");
             EXPECT_TRUE(TraceHas(askChanges)) << TraceList().join('\n').toStdString();
             DropEdits();
         }},

        {"a frame longer than the receive buffer, and the commands that only answer",
         {},
         [&](WireClient& client) {
             client.SendRaw(QByteArray(kRemoteReceiveMax + 10, 'A') + char(kRemoteClientEnd));
             replies.clear();
             for (const QByteArray command :
                  {"SendParams", "SendStatus", "SendFWStatus", "SendMemStatus", "TransferMemory",
                   "StartGrafics", "TransferGrafics", "StartExtCmd:/no/such/program"}) {
                 client.Send(command);
                 // Nothing to transfer: the raw replies are empty.
                 if (command != "TransferMemory" && command != "TransferGrafics")
                     replies.append(client.Reply());
             }
         },
         {},
         {},
         [&] {
             EXPECT_EQ(replies.size(), 6);
             EXPECT_EQ(TextOf(replies.value(5), RemoteTag::ExtCmdReady),
                       "StartExtCmdReady,Error-No 5");
             EXPECT_TRUE(RunEventsUntil(
                 [] { return TraceHas(QStringLiteral("Remote: BufferSize too small !!")); }, 10))
                 << TraceList().join('\n').toStdString();
         }},

        {"going offline over the user's unsaved edits",
         [&] {
             ASSERT_NO_FATAL_FAILURE(OnlineAndCyclic());
             ASSERT_NO_FATAL_FAILURE(EditLimitedRow());
         },
         [&](WireClient& client) {
             client.Send("GoOffline:1000,1000-");
             answer = TextOf(client.Reply(), RemoteTag::OnlineState);
         },
         {},
         {},
         [&] {
             EXPECT_EQ(answer, "Online");
             EXPECT_TRUE(Window->OnlineActive);
             EXPECT_EQ(Window->ParameterState, kParametersChanged) << "the edits are kept";
             EXPECT_TRUE(TraceHas(askChanges)) << TraceList().join('\n').toStdString();
             DropEdits();
         }},

        {"a parameter change within the limits, the write acknowledged with a box",
         [&] {
             ASSERT_NO_FATAL_FAILURE(OnlineAndCyclic());
             Config.ParamWriteAcknowledge = true;
             newValue = OtherValueThanTheDevice();
         },
         [&](WireClient& client) {
             client.Send("PrmChange:" + QByteArray::number(kLimitedPrm) + "," +
                         QByteArray::number(newValue));
             answer = TextOf(client.Reply(), RemoteTag::OnlineState);
             Checkpoint(1); // written and read back
             valueAfter = ParameterValue(client, kLimitedPrm);
         },
         {},
         [&](int) {
             if (!Resting(LinkState::Cyclic) || DeviceValueOf(LimitedRow()) != newValue)
                 return false;
             statusText = Window->StatusPanels[0]->text();
             return true;
         },
         [&] {
             EXPECT_EQ(answer, "Online");
             EXPECT_EQ(valueAfter, QString::number(newValue));
             EXPECT_EQ(DeviceValueOf(LimitedRow()), newValue) << "the device holds the value";
             EXPECT_FALSE(LimitedRow().FrameIsRed());
             EXPECT_EQ(Window->ParameterState, kParametersSaved);
             EXPECT_TRUE(TraceHas(QStringLiteral("Remote: ") + LanguageText(171)))
                 << TraceList().join('\n').toStdString();
             EXPECT_EQ(statusText, LanguageText(171));
         }},

        {"going online with a loaded parameter file whose values differ from the device",
         [&] {
             ASSERT_NO_FATAL_FAILURE(OnlineAndCyclic());
             deviceValue = DeviceValueOf(LimitedRow());
             newValue = OtherValueThanTheDevice();
             ASSERT_NO_FATAL_FAILURE(LoadParameterFileWith(newValue));
         },
         [&](WireClient& client) {
             client.Send("GoOnline");
             answer = TextOf(client.Reply(), RemoteTag::OnlineState);
             Checkpoint(1); // read and compared
             valueAfter = ParameterValue(client, kLimitedPrm);
         },
         {},
         [&](int) {
             if (!Resting(LinkState::Cyclic))
                 return false;
             statusText = Window->StatusPanels[0]->text();
             return true;
         },
         [&] {
             EXPECT_EQ(answer, "Online");
             EXPECT_TRUE(Window->OnlineActive);
             EXPECT_EQ(valueAfter, QString::number(newValue)) << "the PC values are kept";
             EXPECT_EQ(PcValueOf(LimitedRow()), newValue);
             EXPECT_EQ(DeviceValueOf(LimitedRow()), deviceValue) << "the device is unchanged";
             EXPECT_TRUE(LimitedRow().FrameIsRed());
             EXPECT_EQ(LimitedRow().Item->Changed, 1);
             EXPECT_EQ(LimitedRow().ValueBox->currentText(), QString::number(newValue));
             EXPECT_EQ(Window->ParameterState, kParametersChanged);
             EXPECT_FALSE(Window->WriteAllRequest);
             EXPECT_EQ(ParaChangeStatus, kParaChangeNone);
             EXPECT_TRUE(TraceHas(QStringLiteral("Remote: ") + LanguageText(42)))
                 << TraceList().join('\n').toStdString();
             EXPECT_EQ(statusText, LanguageText(42));
             // Still nothing written: the device's value, read again, is the old one.
             Window->ReadAllButtonClick();
             Window->ConfirmDifferences = false;
             ASSERT_TRUE(RunEventsUntil([&] { return Resting(LinkState::Cyclic); }, 60));
             EXPECT_EQ(DeviceValueOf(LimitedRow()), deviceValue);
             BackToTheDeviceValues();
         }},

        {"a start after an upload with a wrong checksum",
         [&] { ASSERT_NO_FATAL_FAILURE(OnlineAndCyclic()); },
         [&](WireClient& client) {
             client.Send(StreamHeader(Image(2), 1));
             client.Reply();
             client.SendRaw(Image(2));
             client.Send("StartFirmware");
             Checkpoint(1); // the start has run
             client.Send("SendFWStatus");
             progress = TextOf(client.Reply(), RemoteTag::FirmwareWrite);
             Checkpoint(2);
         },
         {},
         [&](int n) {
             if (n == 1)
                 return TraceHas(QStringLiteral("Remote: ") + LanguageText(0));
             // The window the start ran in is the client's, with nothing running; a person
             // closes it here.
             EXPECT_TRUE(Firmware->isVisible());
             EXPECT_TRUE(Firmware->IsRemoteMode());
             EXPECT_EQ(Firmware->GetFirmwareState(), FirmwareStep::Idle);
             static_cast<QDialog*>(Firmware.get())->reject();
             return true;
         },
         [&] {
             EXPECT_TRUE(TraceHas(QStringLiteral("Remote: ") + LanguageText(0)))
                 << TraceList().join('\n').toStdString();
             EXPECT_EQ(progress, "Write FW-Block - Nr : 0");
             EXPECT_FALSE(FirmwareImage.Loaded());
         }},

        {"a memory read after the user's own read in the firmware window",
         [&] {
             ASSERT_NO_FATAL_FAILURE(OnlineAndCyclic());
             Firmware->show();
             Firmware->StartReadAdr->setText(QStringLiteral("0x40"));
             Firmware->ReadLength->setText(QStringLiteral("0x80"));
             Firmware->ReadFWButtonClick();
             ASSERT_TRUE(RunEventsUntil([&] { return Resting(LinkState::ReadDone); }, 60))
                 << "state " << LibraryState() << " seen " << Window->OnlineMachine().LastLinkStatus
                 << " step " << int(Firmware->GetFirmwareState()) << " busy " << Window->Timer1Busy
                 << " / " << Dialogs.MessageTexts().join('|').toStdString();
             ASSERT_TRUE(Dialogs.MessageTexts().contains(QStringLiteral("Firmware-Read ready !!")));
             ASSERT_EQ(Firmware->ReadFWButton->text(), "Show Firmware-Blocks hexadecimal");
             DeviceReadBuffer.Release();
         },
         [&](WireClient& client) {
             client.Send("StartMemory");
             // The read ends the link when it is done (the window closes).
             done = StatusUntil(client, QStringLiteral("Offline"), 60);
         },
         {},
         {},
         [&] {
             EXPECT_TRUE(done) << "the read did not run";
             EXPECT_EQ(DeviceReadBuffer.DeviceReadStart(), 0x40);
             EXPECT_EQ(DeviceReadBuffer.DeviceReadLength(), 0x80);
             EXPECT_FALSE(Firmware->isVisible());
         }},

        {"a second update under the same image name",
         [&] {
             ASSERT_NO_FATAL_FAILURE(OnlineAndCyclic());
             ASSERT_TRUE(Copies().isEmpty());
         },
         [&](WireClient& client) {
             for (int update = 0; update < 2; ++update) {
                 client.Send("GoOnline");
                 client.Reply();
                 Checkpoint(2 * update + 1); // the device identified
                 client.Send(StreamHeader(Image(10 + update)));
                 EXPECT_EQ(TextOf(client.Reply(), RemoteTag::Stream), "StreamHeader");
                 client.SendRaw(Image(10 + update));
                 EXPECT_EQ(TextOf(client.Reply(), RemoteTag::Stream), "StreamReady");
                 client.Send("StartFirmware");
                 if (update == 1)
                     return; // the second client follows the write
                 done = StatusUntil(client, QStringLiteral("Offline"), 120);
                 Checkpoint(2); // the first copy is there
             }
         },
         [&](WireClient& client) { done = StatusUntil(client, QStringLiteral("Offline"), 120); },
         [&](int n) {
             if (n % 2 == 1)
                 return Resting(LinkState::Cyclic);
             EXPECT_EQ(Copies().size(), 1) << Copies().join('|').toStdString();
             copyName = Copies().value(0);
             firstCopy = CopyBytes(copyName);
             return true;
         },
         [&] {
             EXPECT_TRUE(done) << "the second write did not end";
             EXPECT_TRUE(SimulatorMemory(Simulator, kImageStart, kImageLength) == Image(11))
                 << "the device holds the second image";
             // The copy of the firmware from before the first update, byte for byte.
             EXPECT_EQ(firstCopy.size(), 1024);
             EXPECT_EQ(Copies(), QStringList{copyName});
             EXPECT_TRUE(CopyBytes(copyName) == firstCopy) << "the security copy was replaced";
             EXPECT_TRUE(
                 TraceHas(QStringLiteral("Remote: ") + overwrite + QStringLiteral(" -> No")))
                 << TraceList().join('\n').toStdString();
         }},
    };
    for (const Row& row : rows) {
        ASSERT_NO_FATAL_FAILURE(Run(row));
        EXPECT_FALSE(Firmware->isVisible()) << row.Name;
    }
}

// Once the client's pass has ended, the person at the PC is asked again: his own write, after a
// write the client started, shows its success box to him.
TEST_F(RemoteNobodyAtThePcTest, TheUsersOwnWriteAfterARemoteWriteShowsItsSuccessBox) {
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OnlineAndCyclic());
    Config.ParamWriteAcknowledge = true;
    const std::int64_t remoteValue = OtherValueThanTheDevice();
    Dialogs.History.clear();
    ClientScript.Run([&] {
        WireClient client(RemoteForm->Server().Port());
        ASSERT_TRUE(client.Connected);
        client.Send(kHandshake);
        ASSERT_EQ(client.Take(15), kRemoteConnectionOk);
        client.Send("PrmChange:" + QByteArray::number(kLimitedPrm) + "," +
                    QByteArray::number(remoteValue));
        client.Reply();
    });
    ASSERT_TRUE(RunEventsUntil(
        [&] { return Resting(LinkState::Cyclic) && DeviceValueOf(LimitedRow()) == remoteValue; },
        60));
    EXPECT_FALSE(Dialogs.MessageTexts().contains(LanguageText(171)))
        << "the client's write asked the person";

    const std::int64_t ownValue = (remoteValue + 3) % 100;
    LimitedRow().ValueBox->setEditText(QString::number(ownValue));
    LimitedRow().ComboChange();
    Window->WriteAllButton->click();
    ASSERT_TRUE(RunEventsUntil(
        [&] { return Resting(LinkState::Cyclic) && DeviceValueOf(LimitedRow()) == ownValue; }, 60));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(171)});
}

} // namespace
