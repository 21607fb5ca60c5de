// The communication side of one link: it owns the transport, sends requests with their pacing and
// runs the telegram protocol. Only the link's own thread calls the telegram operations.
#pragma once

#include "devlink/LibraryState.h"
#include "devlink/LinkSettings.h"
#include "devlink/LogFile.h"
#include "devlink/MicroClock.h"
#include "devlink/PrmList.h"
#include "devlink/Protocol.h"
#include "devlink/Transport.h"

#include <atomic>
#include <cstdint>
#include <memory>

class TUSB_HID_Form;

// CommState values.
enum : int32_t {
    csClosed = 0,
    csLinkSearch = 1,
    csIdentify = 2,
    csReady = 3,
    csReadList = 4,
    csWriteList = 5,
    csCycle = 6,
    csLinkLost = 7,
    csFwWaitStart = 8,
    csFwStart = 9,
    csFwSize = 10,
    csFwData = 11,
    csFwInfo = 12,
    csFwDone = 13,
    csFwReadStart = 14,
    csFwReadData = 15,
    csFwReadDone = 16,
    csWriteArticle = 17,
    csArticleDone = 18,
    csWriteSerial = 19,
    csSerialDone = 20,
    csBlockRead = 21,
    csDeviceReset = 22,
    csWriteZqic = 23,
    csZqicDone = 24,
};

class TCommThread {
public:
    // Bytes an answer can have: header, n up to 255, checksum.
    static constexpr int kReceiveBufferSize = protocol::kHeaderSize + 255 + 1;
    static constexpr int kIrdaWakeUpBaud = 110;
    static constexpr int kLinkBaud = 9600;

    TCommThread(const TLinkSettings& settings, TLibraryState& library,
                TLinkClock& clock = TLinkClock::Real());
    // Tests hand in a transport of their own; the link then starts searching.
    TCommThread(const TLinkSettings& settings, TLibraryState& library, TLinkClock& clock,
                std::unique_ptr<TTransport> transport);
    ~TCommThread();
    TCommThread(const TCommThread&) = delete;
    TCommThread& operator=(const TCommThread&) = delete;

    // Opens the link's transport; leaves CommState at 1 (search), 2 (TCP connected) or 0 (failed).
    void OpenTransport();
    // Ends a receive that waits without limit; called from the caller's thread at closing.
    void InterruptTransport();

    // Sending one frame, with the pauses and character pacing of the link.
    bool SendRequest(const uint8_t* bytes, int count);
    void IrdaWakeUp();

    // The telegram operations.
    uint8_t PcCommand();
    bool ReadTelegram(uint16_t number, uint16_t index);
    bool WriteTelegram(uint16_t number, const uint8_t* data, uint16_t index, bool send,
                       uint16_t length);
    bool ReadSystemTelegram(uint16_t number);
    bool WriteSystemTelegram(uint16_t number, const uint8_t* data, uint16_t length);
    // Reads the whole I2C answer to request into receive; returns its length (0 when none came).
    int I2CAnswerLength(const uint8_t* request, uint8_t* receive);

    // Link state.
    std::atomic<int32_t> CommState{csIdentify};
    int32_t CommStateValue() const { return CommState.load(); }
    uint16_t ValidAnswerCount() const { return m_ValidAnswers.load(); }
    int32_t MissingAnswerCountdown() const { return m_MissingAnswers; }
    bool MirrorMode() const { return m_Mirror; }
    const uint8_t* DataArea() const { return m_DataArea; }
    const TLinkSettings& Settings() const { return m_Settings; }
    TTransport* Transport() const { return m_Transport; }

    // The serial read time-out of the state in progress (the HID report wait follows it).
    void SetReadTimeout(int ms);
    int ReadTimeout() const { return m_ReadTimeoutMs; }
    // Applies a baud rate to a serial port; remembered for the pacing either way.
    void SetBaudRate(int baud);
    int BaudRate() const { return m_Baud; }
    void CopyCmdDelay() { m_CmdDelayCopy = m_Settings.CmdDelay; }

    // The log and parameter list of the link (created when the thread starts).
    void SetLog(std::shared_ptr<TLogFile> log) { m_Log = std::move(log); }
    const std::shared_ptr<TLogFile>& Log() const { return m_Log; }
    void SetPrmList(std::shared_ptr<QNTLDLLComm::TPrmList> list) { m_PrmList = std::move(list); }

private:
    enum class Kind { Ordinary, System };
    bool Telegram(bool isRead, uint16_t number, uint16_t index, const uint8_t* data,
                  uint16_t length, bool send, Kind kind);
    int ReadHeader(bool isRead);
    bool NoAnswer(bool isRead, Kind kind, bool countMissing);
    int ReadFromLink(uint8_t* destination, int count);

    void LogStart(const char* text);
    void LogText(const char* text, bool store);
    void LogHex(const uint8_t* bytes, int count);

    TLinkSettings m_Settings;
    TLibraryState& m_Library;
    TLinkClock& m_Clock;
    std::unique_ptr<TTransport> m_OwnedTransport;
    std::shared_ptr<TUSB_HID_Form> m_Hid; // the HID link's transport is the library's HID object
    TTransport* m_Transport = nullptr;
    std::shared_ptr<TLogFile> m_Log;
    std::shared_ptr<QNTLDLLComm::TPrmList> m_PrmList;

    bool m_Mirror = false;
    int32_t m_MissingAnswers = 0;
    std::atomic<uint16_t> m_ValidAnswers{0};
    int m_Baud = 0;
    int32_t m_CmdDelayCopy = 0;
    int m_ReadTimeoutMs = 300;

    uint8_t m_Receive[kReceiveBufferSize] = {};
    uint8_t m_Request[protocol::kMaxFrame] = {};
    uint8_t m_DataArea[protocol::kDataAreaSize] = {};
    int32_t m_RequestLength = 0;
    int32_t m_Remaining = 0;
    // The bytes of the last read, shown when an answer is missing.
    const uint8_t* m_LastRead = nullptr;
    int32_t m_BytesRead = 0;
};
