// The communication thread of one link: it owns the transport, sends requests with their pacing,
// runs the telegram protocol and walks the state machine on CommState that the caller drives
// through the exports. Only the link's own thread calls the telegram operations.
#pragma once

#include <algorithm>

#include "devlink/LibraryState.h"
#include "devlink/LinkSettings.h"
#include "devlink/LogFile.h"
#include "devlink/MicroClock.h"
#include "devlink/PrmList.h"
#include "devlink/Protocol.h"
#include "devlink/ThreadShared.h"
#include "devlink/Transport.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
    // Room for the longest answer a header can announce, and for the echo of the longest request
    // followed by the answer's header in mirror mode.
    static constexpr int kReceiveBufferSize =
        std::max(protocol::kHeaderSize + 255 + 1, protocol::kMaxFrame + protocol::kHeaderSize);
    static constexpr int kIrdaWakeUpBaud = 110;
    static constexpr int kLinkBaud = 9600;
    // What the library reports when the I2C board cannot be opened.
    static constexpr const char* kOpenFailureText = "CgosLibInitialize() failed!";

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

    // The library-wide state the thread works with; a thread without it keeps its own.
    void UseShared(TLinkShared& shared) { m_Shared = &shared; }
    TLinkShared& Shared() const { return *m_Shared; }
    // Creates the link's lists and log, publishes them and runs Execute on a thread of its own.
    void Start();
    // Asks the thread to end and wakes its idle pause; WaitFor returns once it has ended.
    void Terminate();
    bool Terminated() const { return m_Terminated.load(); }
    void WaitFor();
    // The state loop; runs until Terminate or until the link ends (CommState 0).
    void Execute();
    // One pass of the state loop (Execute without the loop, for tests that step the thread).
    void Pass();
    // The state that ended the link: 7 after five missing answers, 0 for every other end; -1 while
    // the link is alive.
    int32_t EndState() const { return m_EndState.load(); }

    // Identification results; each text at most 32 characters.
    enum class Text { DeviceId, Version, Date, Link, Article, Serial };
    std::string GetText(Text which) const;
    // The ZQIC: eight code bytes, a zero and a spare byte.
    std::array<uint8_t, 10> Zqic() const;
    int32_t BuildNumber() const { return m_BuildNumber.load(); }
    uint16_t SaveResult() const { return m_SaveResult.load(); }
    bool HashDevice() const { return m_HashDevice.load() != 0; }
    void SetArticleText(int32_t number);
    void SetSerialText(int32_t number);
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
    // Answers to other requests dropped and stale input thrown away before requests, this link.
    int32_t StrayInputs() const { return m_StrayInputs.load(); }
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
    // The answer header; withEcho: the adapter's echo of the request comes first (mirror mode).
    int ReadHeader(bool isRead, bool withEcho, int timeoutMs);
    bool NoAnswer(bool isRead, Kind kind, bool countMissing);
    // timeoutMs < 0: the link's read time-out.
    int ReadFromLink(uint8_t* destination, int count, int timeoutMs = -1);
    // Throws away what waits on the link before a request goes out, and logs it.
    void DiscardStaleInput();

    // The states of the loop.
    void LinkSearch();
    void Identify();
    void ReadList();
    void WriteList();
    void Cycle();
    void FirmwareWaitStart();
    void FirmwareStart();
    void FirmwareSize();
    void FirmwareData();
    void FirmwareInfo();
    void MemoryReadStart();
    void MemoryReadData();
    void WriteArticle();
    void WriteSerial();
    void BlockRead();
    void DeviceReset();
    void WriteZqic();
    void EndLink(int32_t state);

    // Waits ms on the idle event; Terminate ends the wait early.
    void Idle(int ms);
    void Pause(int64_t us) { m_Clock.Wait(us, &m_Stop); }
    // A USB-HID device that went away and cannot be found again ends the link.
    bool DeviceLost();
    // Counts a failed telegram of a list pass; true while the pass may try again.
    bool RetryAfterFailure(int limit);
    bool Usb() const { return m_Settings.Kind == LinkKind::UsbHid && m_Settings.Profile->UsbHid; }
    bool Ready() const { return m_Library.LinkReady.load() != 0; }
    void SetText(Text which, const std::string& text);
    void StoreReversedBlock(int64_t offset);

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

    // The message of a failed opening; the link's log gets it when the thread starts.
    std::string m_OpenFailure;

    bool m_Mirror = false;
    int32_t m_MissingAnswers = 0;
    std::atomic<int32_t> m_StrayInputs{0};
    std::atomic<uint16_t> m_ValidAnswers{0};
    int m_Baud = 0;
    int64_t m_CmdDelayCopy = 0;
    int m_ReadTimeoutMs = 300;

    uint8_t m_Receive[kReceiveBufferSize] = {};
    uint8_t m_Request[protocol::kMaxFrame] = {};
    uint8_t m_DataArea[protocol::kDataAreaSize] = {};
    int32_t m_RequestLength = 0;
    int32_t m_Remaining = 0;
    // The bytes of the last read, shown when an answer is missing.
    const uint8_t* m_LastRead = nullptr;
    int32_t m_BytesRead = 0;
    // The last ZQIC read got a whole answer of n = 10.
    bool m_ZqicAnswered = false;

    TLinkShared m_OwnShared;
    TLinkShared* m_Shared = &m_OwnShared;
    std::shared_ptr<TNockenList> m_NockenList;
    std::thread m_Thread;
    std::atomic<bool> m_Terminated{false};
    std::atomic<int32_t> m_EndState{-1};
    TWaitStop m_Stop; // raised with m_Terminated: every wait of the thread ends at once
    // Loop state of the thread.
    int m_BaudIndex = 4;
    int32_t m_Attempts = 0;
    int32_t m_FailedReadStarts = 0; // memory-read starts not taken in a row
    int64_t m_Sends = 0;            // requests sent; a pass that sends none yields the processor

    // Identification results, read by the caller's thread.
    mutable std::mutex m_TextLock;
    std::string m_Texts[6];
    std::array<uint8_t, 10> m_Zqic{};
    std::atomic<int32_t> m_BuildNumber{0};
    std::atomic<uint16_t> m_SaveResult{0};
    std::atomic<uint8_t> m_HashDevice{0};
};
