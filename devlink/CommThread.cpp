#include "devlink/CommThread.h"

#include "devlink/I2CBus.h"
#include "devlink/SerialTransport.h"
#include "devlink/TcpTransport.h"
#include "devlink/TelegramCodec.h"
#include "devlink/UsbHid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace protocol;

namespace {
// Pauses around a frame, in microseconds.
constexpr int64_t kBusPreSendUs = 25000;    // I2C and TCP
constexpr int64_t kSerialPreSendUs = 10000; // after switching the adapter to send
constexpr int64_t kFastPreSendUs = 30000;   // the same at 57600 Bd
constexpr int kFastBaud = 57600;            // no character time is added at this rate
constexpr int64_t kI2CByteUs = 500;         // the bus needs this per byte written
constexpr int kLongFrame = 32;              // longer frames get a fixed character time
constexpr int64_t kLongFrameUs = 14000;
constexpr int kModernOsClass = 5; // Windows 2000 and later write frames in one go
constexpr int kNtOsClass = 3;     // NT 3.x/4 spaces the characters itself
constexpr int64_t kMirrorSettleUs = 100;
constexpr int kHidRetryPauseMs = 40;
} // namespace

TCommThread::TCommThread(const TLinkSettings& settings, TLibraryState& library, TLinkClock& clock)
    : m_Settings(settings), m_Library(library), m_Clock(clock),
      m_ReadTimeoutMs(settings.Profile->WorkingReadTimeoutMs) {
    m_CmdDelayCopy = m_Settings.CmdDelay;
}

TCommThread::TCommThread(const TLinkSettings& settings, TLibraryState& library, TLinkClock& clock,
                         std::unique_ptr<TTransport> transport)
    : TCommThread(settings, library, clock) {
    m_OwnedTransport = std::move(transport);
    m_Transport = m_OwnedTransport.get();
    CommState = csLinkSearch;
}

TCommThread::~TCommThread() {
    if (m_Thread.joinable()) {
        Terminate();
        InterruptTransport();
        m_Thread.join();
    }
    if (m_OwnedTransport)
        m_OwnedTransport->Close();
}

void TCommThread::OpenTransport() {
    switch (m_Settings.Kind) {
    case LinkKind::I2C: {
        auto bus = std::make_unique<TI2CBus>();
        bus->SetBoardName(TI2CBus::kBoardName);
        m_Transport = bus.get();
        m_OwnedTransport = std::move(bus);
        if (!static_cast<TI2CBus*>(m_Transport)->IsOpen()) {
            // The one message the library gives itself. Without a window of its own it goes to
            // standard error and into the link's log, where the program finds it after the
            // failed opening.
            std::fprintf(stderr, "%s\n", kOpenFailureText);
            m_OpenFailure = kOpenFailureText;
            CommState = csClosed;
            return;
        }
        CommState = csLinkSearch;
        return;
    }
    case LinkKind::UsbHid: {
        if (!m_Library.HidForm)
            m_Library.HidForm = std::make_shared<TUSB_HID_Form>();
        m_Hid = m_Library.HidForm;
        m_Hid->Resume(); // the last link's closing interrupted it
        m_Transport = m_Hid.get();
        if (!m_Hid->FindTheHID(TUSB_HID_Form::ProductIdOf(m_Settings.Port),
                               TUSB_HID_Form::kVendorId)) {
            CommState = csClosed;
            return;
        }
        SetReadTimeout(m_Settings.Profile->WorkingReadTimeoutMs);
        CommState = csLinkSearch;
        return;
    }
    case LinkKind::Tcp: {
        m_Library.HidForm.reset(); // a link of another kind discards the HID object
        auto socket = std::make_unique<TTcpTransport>(m_Settings.Port);
        const bool connected = socket->Open();
        const bool broken = socket->Broken();
        m_Transport = socket.get();
        m_OwnedTransport = std::move(socket);
        // Connected: identification without probing; not yet: the search probes until given up.
        CommState = connected ? csIdentify : broken ? csClosed : csLinkSearch;
        return;
    }
    case LinkKind::Serial:
    case LinkKind::Irda: {
        m_Library.HidForm.reset(); // a link of another kind discards the HID object
        auto port = std::make_unique<TSerialTransport>(m_Settings.Port);
        const bool opened = port->Open();
        m_Transport = port.get();
        m_OwnedTransport = std::move(port);
        if (!opened) {
            CommState = csClosed;
            return;
        }
        if (m_Settings.Kind != LinkKind::Irda)
            m_Transport->SetLines(false, true); // receive direction
        SetReadTimeout(m_Settings.Profile->WorkingReadTimeoutMs);
        CommState = csLinkSearch;
        return;
    }
    }
}

void TCommThread::InterruptTransport() {
    if (m_Transport)
        m_Transport->Interrupt();
}

void TCommThread::SetReadTimeout(int ms) {
    m_ReadTimeoutMs = ms;
    if (m_Hid)
        m_Hid->SetReadTimeout(ms);
}

void TCommThread::SetBaudRate(int baud) {
    m_Baud = baud;
    if (m_Transport && (m_Settings.Kind == LinkKind::Serial || m_Settings.Kind == LinkKind::Irda))
        m_Transport->SetBaud(baud);
}

void TCommThread::LogStart(const char* text) {
    if (!m_Log)
        return;
    m_Log->StartLine();
    m_Log->AddText(false, false, text);
}

void TCommThread::LogText(const char* text, bool store) {
    if (m_Log)
        m_Log->AddText(false, store, text);
}

void TCommThread::LogHex(const uint8_t* bytes, int count) {
    if (m_Log && bytes && count > 0)
        m_Log->AddHex(bytes, count);
}

bool TCommThread::SendRequest(const uint8_t* bytes, int count) {
    const LinkKind kind = m_Settings.Kind;
    const bool irda = kind == LinkKind::Irda;
    if (kind == LinkKind::I2C || kind == LinkKind::Tcp) {
        m_Clock.Wait(kBusPreSendUs, &m_Stop);
    } else {
        if (!irda && m_Transport)
            m_Transport->SetLines(true, false); // send direction
        m_Clock.Wait(m_Baud == kFastBaud ? kFastPreSendUs : kSerialPreSendUs, &m_Stop);
    }

    DiscardStaleInput();
    LogStart(logword::kPcCmd);
    LogHex(bytes, count);
    LogText(logword::kOk, true);
    ++m_Sends;

    if (!m_Transport)
        return false;
    switch (kind) {
    case LinkKind::UsbHid:
        return m_Transport->Send(bytes, count) == count;
    case LinkKind::Tcp:
        m_Transport->Send(bytes, count);
        return true;
    case LinkKind::I2C:
        m_Transport->Send(bytes, count);
        m_Clock.Wait(static_cast<int64_t>(count) * kI2CByteUs, &m_Stop);
        return true;
    case LinkKind::Serial:
    case LinkKind::Irda:
        break;
    }

    const int64_t charDelay = m_Settings.CharDelay;
    const int64_t spacedByte = charDelay * 3 / 2;
    int64_t extraWait = 0;
    if (m_Settings.OsClass < kModernOsClass) {
        if (m_Settings.BlockWrite) {
            m_Transport->Send(bytes, count);
            extraWait = count * charDelay;
        } else {
            extraWait = m_CmdDelayCopy;
            for (int i = 0; i < count; ++i) {
                const bool accepted = m_Transport->Send(bytes + i, 1) == 1;
                if (m_Settings.OsClass == kNtOsClass)
                    m_Clock.Wait(charDelay, &m_Stop);
                if (accepted)
                    m_Transport->WaitTransmitterEmpty();
            }
        }
    } else {
        if (m_Settings.ByteWrite) {
            for (int i = 0; i < count; ++i) {
                m_Transport->Send(bytes + i, 1);
                m_Clock.Wait(spacedByte, &m_Stop);
            }
        } else {
            const int written = std::max(0, m_Transport->Send(bytes, count));
            for (int i = written; i < count; ++i) {
                m_Transport->Send(bytes + i, 1);
                m_Clock.Wait(spacedByte, &m_Stop);
            }
        }
        extraWait = count > kLongFrame && !m_Settings.BlockWrite ? kLongFrameUs : count * charDelay;
    }
    extraWait /= m_Settings.ExtraWaitDivisor;
    if (m_Baud == kFastBaud)
        extraWait = 0;
    m_Clock.Wait(m_CmdDelayCopy + extraWait, &m_Stop);
    if (!irda)
        m_Transport->SetLines(false, true); // back to receive
    return true;
}

void TCommThread::DiscardStaleInput() {
    if (!m_Transport)
        return;
    // Whatever waits now came before this request: a late answer to an earlier one or bytes
    // nobody asked for. Read after the request it would pass for its answer.
    uint8_t seen[kReceiveBufferSize];
    const int discarded = m_Transport->DiscardInput(seen, kReceiveBufferSize);
    if (discarded <= 0)
        return;
    m_StrayInputs.fetch_add(1);
    LogStart(logword::kDevice);
    LogHex(seen, std::min(discarded, kReceiveBufferSize));
    LogText(logword::kDiscarded, true);
}

void TCommThread::IrdaWakeUp() {
    if (!m_Transport)
        return;
    m_Transport->SetLines(false, false);
    SetBaudRate(kIrdaWakeUpBaud);
    CopyCmdDelay();
    const uint8_t zero = 0;
    SendRequest(&zero, 1);
    m_Clock.Sleep(100, &m_Stop);
    SetBaudRate(kLinkBaud);
    CopyCmdDelay();
    m_Transport->SetLines(true, true);
    m_Clock.Sleep(100, &m_Stop);
    m_Transport->SetLines(true, false);
    m_Clock.Sleep(1, &m_Stop);
    m_Transport->SetLines(true, true);
}

int TCommThread::ReadFromLink(uint8_t* destination, int count, int timeoutMs) {
    // A TCP receive waits as long as a serial read would: a silent peer must not hang the link.
    if (timeoutMs < 0)
        timeoutMs = m_ReadTimeoutMs;
    const int got = m_Transport ? m_Transport->Read(destination, count, timeoutMs) : 0;
    m_LastRead = destination;
    m_BytesRead = got;
    return got;
}

int TCommThread::I2CAnswerLength(const uint8_t* request, uint8_t* receive) {
    const auto number = static_cast<int16_t>(request[4] << 8 | request[5]);
    const int registered = m_PrmList ? m_PrmList->GetLength(number) : 0;
    const int count =
        std::min(telegram::I2CAnswerByteCount(request, registered), kReceiveBufferSize);
    return ReadFromLink(receive, count);
}

uint8_t TCommThread::PcCommand() {
    const int length = telegram::BuildProbeRequest(m_Settings.DeviceNumber, m_Request);
    m_RequestLength = length;
    const bool sent = SendRequest(m_Request, length);
    LogStart(logword::kPcCmd);
    int got = 0;
    switch (m_Settings.Kind) {
    case LinkKind::UsbHid:
        if (m_Hid)
            m_Hid->RewindReport();
        got = sent ? ReadFromLink(m_Receive, kProbeDeviceAnswerSize) : 0;
        break;
    case LinkKind::I2C:
        got = ReadFromLink(m_Receive, kProbeDeviceAnswerSize);
        break;
    default:
        got = ReadFromLink(m_Receive, kProbeReadSize);
        break;
    }
    const telegram::ProbeOutcome outcome = telegram::EvaluateProbeAnswer(m_Receive, got);
    if (outcome.Logged) {
        if (outcome.WithBytes)
            LogHex(m_Receive, got);
        LogText(outcome.Word, true);
    }
    m_Mirror = outcome.Mirror && m_Settings.Kind != LinkKind::Irda;
    return outcome.Result;
}

bool TCommThread::ReadTelegram(uint16_t number, uint16_t index) {
    return Telegram(true, number, index, nullptr, 0, true, Kind::Ordinary);
}

bool TCommThread::WriteTelegram(uint16_t number, const uint8_t* data, uint16_t index, bool send,
                                uint16_t length) {
    return Telegram(false, number, index, data, length, send, Kind::Ordinary);
}

bool TCommThread::ReadSystemTelegram(uint16_t number) {
    return Telegram(true, number, 0, nullptr, 0, true, Kind::System);
}

bool TCommThread::WriteSystemTelegram(uint16_t number, const uint8_t* data, uint16_t length) {
    return Telegram(false, number, 0, data, length, true, Kind::System);
}

int TCommThread::ReadHeader(bool isRead, bool withEcho, int timeoutMs) {
    if (m_Mirror && withEcho) {
        // The adapter echoes the request before the device's answer comes.
        LogStart(logword::kMirror);
        const int wanted = m_RequestLength + kHeaderSize;
        const int got = ReadFromLink(m_Receive, wanted, timeoutMs);
        if (isRead)
            m_Clock.Wait(kMirrorSettleUs, &m_Stop);
        if (got != wanted)
            return 0;
        LogHex(m_Receive, m_RequestLength);
        LogText(logword::kEchoOk, true);
        std::memmove(m_Receive, m_Receive + m_RequestLength, kHeaderSize);
        return kHeaderSize;
    }
    switch (m_Settings.Kind) {
    case LinkKind::I2C:
        return kHeaderSize; // the bus answer is read whole afterwards
    case LinkKind::UsbHid:
        if (m_Hid)
            m_Hid->RewindReport();
        return ReadFromLink(m_Receive, kHeaderSize, timeoutMs);
    default:
        return ReadFromLink(m_Receive, kHeaderSize, timeoutMs);
    }
}

bool TCommThread::Telegram(bool isRead, uint16_t number, uint16_t index, const uint8_t* data,
                           uint16_t length, bool send, Kind kind) {
    const bool ordinary = kind == Kind::Ordinary;
    const bool i2c = m_Settings.Kind == LinkKind::I2C && !m_Mirror;
    m_LastRead = nullptr;
    m_BytesRead = 0;
    // A link that is being closed sends nothing more; the failure counts nowhere.
    if (m_Terminated.load())
        return false;
    if (send) {
        const int requestLength =
            isRead ? telegram::BuildReadRequest(m_Settings.DeviceNumber, number, index, m_Request)
                   : telegram::BuildWriteRequest(m_Settings.DeviceNumber, number, index, data,
                                                 length, m_Request);
        if (requestLength == 0)
            return false; // a value longer than a frame can carry is never sent
        m_RequestLength = requestLength;
        SendRequest(m_Request, requestLength);
    } else {
        // Listening once more for the late answer to the last write.
        m_RequestLength = 0;
        m_MissingAnswers = kMissingAnswerLimit;
    }

    // The answer to this request has the read time-out to come. An answer to another request
    // (late, or never asked for) is dropped and the wait goes on for the rest of that time.
    const int64_t deadline = m_Clock.Now() + int64_t{m_ReadTimeoutMs} * 1000;
    int headerTimeoutMs = m_ReadTimeoutMs;
    const bool zqic = isRead && ordinary && number == kZqic;
    if (zqic)
        m_ZqicAnswered = false;
    for (bool first = true;; first = false) {
        const int header = ReadHeader(isRead, first, headerTimeoutMs);
        const int announced = i2c ? 1 : m_Receive[3];
        m_Remaining = header == kHeaderSize ? announced + 1 : 0;

        LogStart(logword::kDevice);
        auto noValidZqic = [this]() {
            LogText(logword::kNoValidZqic, true);
            std::memset(m_DataArea, 0, 8);
            return true;
        };
        int total = 0;
        bool zqicMisfit = false;
        if (zqic && !i2c && m_Remaining != kZqicAnswerN + 1) {
            // The announced rest is taken off the line so that it cannot pass for the next answer.
            if (m_Remaining == 0)
                return noValidZqic();
            total = kHeaderSize + ReadFromLink(m_Receive + kHeaderSize, m_Remaining);
            zqicMisfit = true;
        } else {
            if (m_Remaining == 0)
                return NoAnswer(isRead, kind, true);
            m_MissingAnswers = kMissingAnswerLimit;
            if (i2c) {
                total = I2CAnswerLength(m_Request, m_Receive);
                // The bus answer is judged by its own header, also for the identification code.
                if (zqic && (total < kHeaderSize || m_Receive[3] != kZqicAnswerN))
                    return noValidZqic();
                if (total == 0)
                    return NoAnswer(isRead, kind, true);
            } else {
                total = kHeaderSize + ReadFromLink(m_Receive + kHeaderSize, m_Remaining);
            }
        }

        const telegram::AnswerCheck check =
            telegram::CheckAnswer(m_Receive, total, m_Settings.DeviceNumber, isRead, number);
        if (zqicMisfit && check != telegram::AnswerCheck::Stray)
            return noValidZqic();
        LogHex(m_Receive, total);
        if (telegram::HasValidChecksum(check))
            ++m_ValidAnswers;
        if (check == telegram::AnswerCheck::Stray) {
            m_MissingAnswers = kMissingAnswerLimit;
            m_StrayInputs.fetch_add(1);
            LogText(telegram::FailureWord(check), true);
            const int64_t leftMs = (deadline - m_Clock.Now()) / 1000;
            if (leftMs > 0 && m_Transport &&
                m_Transport->AwaitNextAnswer(static_cast<int>(leftMs))) {
                headerTimeoutMs = static_cast<int>(leftMs);
                continue;
            }
            // The right answer did not come in time: the request failed as on a time-out.
            LogStart(logword::kDevice);
            m_LastRead = nullptr;
            m_BytesRead = 0;
            return NoAnswer(isRead, kind, true);
        }
        if (check == telegram::AnswerCheck::Refused)
            return NoAnswer(isRead, kind, false);
        if (check != telegram::AnswerCheck::Ok) {
            LogText(telegram::FailureWord(check), true);
            return false;
        }
        if (isRead) {
            const int valueBytes = m_Receive[3] - 2;
            std::memcpy(m_DataArea, m_Receive + 6, static_cast<size_t>(valueBytes));
            m_DataArea[valueBytes] = 0;
            if (zqic)
                m_ZqicAnswered = m_Receive[3] == kZqicAnswerN;
        }
        LogText(logword::kOk, true);
        return true;
    }
}

bool TCommThread::NoAnswer(bool isRead, Kind kind, bool countMissing) {
    // Only ordinary telegrams count missing answers; the states that send system telegrams decide
    // themselves when a failure ends the link.
    if (kind == Kind::Ordinary && countMissing) {
        // Only after a first answer can the countdown reach exactly zero.
        if (--m_MissingAnswers == 0 && CommState.load() != csLinkSearch) {
            m_Library.LinkReady = 0;
            CommState = csLinkLost;
        }
    }
    if (isRead && kind == Kind::Ordinary && m_Settings.Kind == LinkKind::UsbHid)
        m_Clock.Sleep(kHidRetryPauseMs, &m_Stop);
    LogHex(m_LastRead, m_BytesRead);
    LogText(logword::kCmdTimeOut, true);
    return false;
}
