// The state loop of the communication thread: one pass acts on CommState, which the caller sets
// through the exports to start an activity and the thread moves on as the activity proceeds.
#include "devlink/CommThread.h"

#include "devlink/TelegramCodec.h"
#include "devlink/UsbHid.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace protocol;

namespace {
constexpr int kIdleMs = 10;
constexpr int kNoWorkMs = 1;
constexpr int kProbesPerRate = 10;
constexpr int kSearchBaudIndex = 0;
constexpr int kFixedBaudIndex = 4;
constexpr int kBaudRates[] = {115200, 57600, 38400, 19200, 9600};
constexpr int kIdentifyAttempts = 5; // a sixth failed pass ends the link
constexpr int kListReadRetries = 5;  // a sixth failure of one item ends the pass
constexpr int kListWriteRetries = 100;
constexpr int kLoaderRetries = 3;
// The tenth start of a memory read in a row that fails (no answer, or one that fails its checks)
// ends the link.
constexpr int kReadStartFailures = 10;
constexpr int kTextLength = 32; // identification texts keep at most this many characters
constexpr int kTcpBlock = 240;
constexpr int kSerialBlock = 32;
constexpr int kMemoryBlockSize = 32;
constexpr int kHidLoaderRounds = 1000;
// The save answer starts as this so that a save the device never answered cannot pass as saved.
constexpr uint16_t kSaveNotAnswered = 0xFFFF;

int64_t Ms(int ms) {
    return int64_t{ms} * 1000;
}

int32_t Int32At(const uint8_t* bytes) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | bytes[i];
    return static_cast<int32_t>(value);
}

void PutLittle(uint8_t* out, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}
} // namespace

void TCommThread::Start() {
    m_Shared->PrmList.Store(std::make_shared<QNTLDLLComm::TPrmList>());
    m_Shared->NockenList.Store(std::make_shared<TNockenList>());
    // The new log replaces the last link's, which stayed readable until now.
    m_Log = std::make_shared<TLogFile>();
    if (!m_OpenFailure.empty())
        m_Log->AddNotice(m_OpenFailure);
    m_Shared->Log.Store(m_Log);
    m_Terminated = false;
    m_Stop.Lower();
    m_EndState = -1;
    m_Thread = std::thread([this] { Execute(); });
}

void TCommThread::Terminate() {
    m_Terminated = true;
    m_Stop.Raise();
}

void TCommThread::WaitFor() {
    if (m_Thread.joinable())
        m_Thread.join();
}

void TCommThread::Idle(int ms) {
    m_Stop.SleepUntil(MicroClock() + Ms(ms));
}

void TCommThread::Execute() {
    m_BaudIndex = m_Settings.BaudSearch ? kSearchBaudIndex : kFixedBaudIndex;
    if (m_Settings.Kind == LinkKind::Irda) {
        m_BaudIndex = kFixedBaudIndex;
        IrdaWakeUp();
    }
    while (!m_Terminated.load())
        Pass();

    // Export calls from now on find no list; the log stays readable until the next link.
    if (auto list = m_Shared->PrmList.Load(); list && list == m_PrmList)
        list->ClearItems();
    m_Shared->PrmList.ClearIf(m_PrmList);
    if (auto cams = m_Shared->NockenList.Load(); cams && cams == m_NockenList)
        cams->ClearItems();
    m_Shared->NockenList.ClearIf(m_NockenList);
    m_PrmList.reset();
    m_NockenList.reset();
    if (m_EndState.load() < 0)
        m_EndState = csClosed;
    CommState = csClosed;
}

void TCommThread::Pass() {
    m_PrmList = m_Shared->PrmList.Load();
    m_NockenList = m_Shared->NockenList.Load();
    const int64_t sendsBefore = m_Sends;
    bool waited = false;
    int32_t state = CommState.load();
    if (state > m_Settings.Profile->LastCommState) {
        state = csIdentify;
        CommState = state;
    }
    // A socket error ends the link here, whatever the state; a clean close by the peer does not.
    if (m_Transport && m_Transport->Broken()) {
        EndLink(csClosed);
        return;
    }
    const bool ready = Ready();
    // A memory read counts its failed starts afresh each time the caller starts one.
    if (state != csFwReadStart)
        m_FailedReadStarts = 0;
    switch (state) {
    case csClosed:
    case csLinkLost:
        EndLink(state);
        return;
    case csLinkSearch:
        LinkSearch();
        break;
    case csIdentify:
        Identify();
        break;
    case csReady:
        Idle(kIdleMs);
        waited = true;
        break;
    case csReadList:
        ReadList();
        break;
    case csWriteList:
        WriteList();
        break;
    case csCycle:
        Cycle();
        break;
    case csFwWaitStart:
        FirmwareWaitStart();
        break;
    case csFwStart:
        if (ready)
            FirmwareStart();
        break;
    case csFwSize:
        if (ready)
            FirmwareSize();
        break;
    case csFwData:
        if (ready)
            FirmwareData();
        break;
    case csFwInfo:
        if (ready)
            FirmwareInfo();
        break;
    case csFwDone:
        SetReadTimeout(m_Settings.Profile->WorkingReadTimeoutMs);
        if (ready) {
            Idle(kIdleMs);
            waited = true;
        }
        break;
    case csFwReadStart:
        if (ready)
            MemoryReadStart();
        break;
    case csFwReadData:
        if (ready)
            MemoryReadData();
        break;
    case csFwReadDone:
    case csArticleDone:
    case csSerialDone:
    case csZqicDone:
        if (ready) {
            Idle(kIdleMs);
            waited = true;
        }
        break;
    case csWriteArticle:
        if (ready)
            WriteArticle();
        break;
    case csWriteSerial:
        if (ready)
            WriteSerial();
        break;
    case csBlockRead:
        if (ready)
            BlockRead();
        break;
    case csDeviceReset:
        DeviceReset();
        waited = true;
        break;
    case csWriteZqic:
        if (ready)
            WriteZqic();
        break;
    default:
        break;
    }
    // A pass that sent nothing (no cyclic item, link-ready cleared) must not spin.
    if (!waited && m_Sends == sendsBefore && !m_Terminated.load())
        Idle(kNoWorkMs);
}

void TCommThread::EndLink(int32_t state) {
    m_Library.LinkReady = 0;
    if (m_EndState.load() < 0)
        m_EndState = state;
    CommState = csClosed;
    Terminate();
}

bool TCommThread::DeviceLost() {
    if (!Usb() || !m_Hid || !m_Hid->TimedOut())
        return false;
    if (m_Hid->FindTheHID(TUSB_HID_Form::ProductIdOf(m_Settings.Port), TUSB_HID_Form::kVendorId))
        return false;
    EndLink(csClosed);
    return true;
}

bool TCommThread::RetryAfterFailure(int limit) {
    // Five missing answers have ended the link already; the next pass closes it.
    if (DeviceLost() || CommState.load() == csLinkLost)
        return false;
    if (++m_Attempts > limit) {
        CommState = csClosed;
        return false;
    }
    return !m_Terminated.load();
}

// ---- Text results
// --------------------------------------------------------------------------------

std::string TCommThread::GetText(Text which) const {
    std::lock_guard<std::mutex> lock(m_TextLock);
    return m_Texts[static_cast<int>(which)];
}

void TCommThread::SetText(Text which, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_TextLock);
    m_Texts[static_cast<int>(which)] = text.substr(0, kTextLength);
}

std::array<uint8_t, 10> TCommThread::Zqic() const {
    std::lock_guard<std::mutex> lock(m_TextLock);
    return m_Zqic;
}

void TCommThread::SetArticleText(int32_t number) {
    SetText(Text::Article, std::to_string(number));
}

void TCommThread::SetSerialText(int32_t number) {
    SetText(Text::Serial, std::to_string(static_cast<uint16_t>(number)));
}

// ---- Link search and identification
// --------------------------------------------------------------

void TCommThread::LinkSearch() {
    const int baud = kBaudRates[m_BaudIndex];
    const LinkKind kind = m_Settings.Kind;
    if (m_BaudIndex < kFixedBaudIndex) {
        SetBaudRate(baud);
        SetText(Text::Link, std::to_string(baud) + " Bit/s");
    } else if (kind == LinkKind::Irda) {
        m_Baud = baud; // the wake-up has set the port already
        SetText(Text::Link, "IRDA - 9600 Bit/s");
    } else if (kind == LinkKind::Serial) {
        SetBaudRate(baud);
        SetText(Text::Link, "9600 Bit/s");
    } else {
        m_Baud = baud;
        SetText(Text::Link, kind == LinkKind::UsbHid ? "USB-HID"
                            : kind == LinkKind::I2C  ? "I2C-Bus"
                                                     : "TCP/IP");
    }
    CopyCmdDelay();

    const bool hashAccepted = m_Settings.Profile->HashDevice;
    for (int probe = 0; probe < kProbesPerRate && !m_Terminated.load(); ++probe) {
        if (Usb() && m_Hid && probe == kProbesPerRate - 1) {
            if (m_Hid->FindTheHID(TUSB_HID_Form::ProductIdOf(m_Settings.Port),
                                  TUSB_HID_Form::kVendorId))
                m_Clock.Sleep(10, &m_Stop);
        }
        const uint8_t result = PcCommand();
        if (hashAccepted)
            m_HashDevice = result == kProbeResultHashDevice;
        if (result == kProbeResultDevice || (hashAccepted && result == kProbeResultHashDevice)) {
            m_Attempts = 0;
            int32_t expected = csLinkSearch;
            CommState.compare_exchange_strong(expected, csIdentify);
            return;
        }
        if (CommState.load() != csLinkSearch)
            return;
    }
    if (m_Settings.BaudSearch && kind != LinkKind::Irda)
        m_BaudIndex = (m_BaudIndex + 1) % 5;
}

void TCommThread::Identify() {
    struct Item {
        uint16_t Number;
        bool Enabled;
    };
    const bool newer = m_Settings.Profile->HashDevice;
    const Item items[] = {
        {kDeviceId, true},
        {kArticleNumber, true},
        {kSerialNumber, true},
        {kSoftwareVersion, true},
        {kSoftwareDate, true},
        {kZqic, m_Shared->ReadZqic.load() != 0},
        {kBuildNumber, newer && m_Shared->ReadBuildNumber.load() != 0},
    };
    const int count = newer ? 7 : 6;
    bool allDone = true;
    for (int i = 0; i < count && !m_Terminated.load(); ++i) {
        const Item& item = items[i];
        if (!item.Enabled) {
            if (item.Number == kZqic) {
                std::lock_guard<std::mutex> lock(m_TextLock);
                m_Zqic.fill(0);
            } else {
                m_BuildNumber = 0;
            }
            continue;
        }
        Pause(Ms(20));
        if (!ReadTelegram(item.Number, 0)) {
            allDone = false;
            continue;
        }
        const auto* text = reinterpret_cast<const char*>(m_DataArea);
        std::string found;
        switch (item.Number) {
        case kDeviceId:
            found = std::string(text, strnlen(text, kTextLength));
            SetText(Text::DeviceId, found);
            found = " Found Device-ID = " + found;
            break;
        case kArticleNumber:
            SetArticleText(Int32At(m_DataArea));
            found = " Found Art-No = " + GetText(Text::Article);
            break;
        case kSerialNumber:
            SetSerialText(m_DataArea[0] | m_DataArea[1] << 8);
            found = " Found Serial-No = " + GetText(Text::Serial);
            break;
        case kSoftwareVersion:
            found = std::string(text, strnlen(text, kTextLength));
            SetText(Text::Version, found);
            found = " Found Software-Version = " + found;
            break;
        case kSoftwareDate:
            found = std::string(text, strnlen(text, kTextLength));
            SetText(Text::Date, found);
            found = " Found Software-Date = " + found;
            break;
        case kZqic: {
            std::array<uint8_t, 10> zqic{};
            std::memcpy(zqic.data(), m_DataArea, zqic.size());
            {
                std::lock_guard<std::mutex> lock(m_TextLock);
                m_Zqic = zqic;
            }
            found = " Found ZQIC = " +
                    std::string(reinterpret_cast<const char*>(zqic.data()),
                                strnlen(reinterpret_cast<const char*>(zqic.data()), 8));
            break;
        }
        case kBuildNumber:
            m_BuildNumber = Int32At(m_DataArea);
            found = " Found Build-Number = " + std::to_string(m_BuildNumber.load());
            break;
        default:
            break;
        }
        if (m_Log)
            m_Log->AddText(true, true, found);
    }
    if (m_Terminated.load())
        return;
    if (allDone) {
        m_Attempts = 0;
        m_Library.LinkReady = 1;
        int32_t expected = csIdentify;
        CommState.compare_exchange_strong(expected, csReady);
        return;
    }
    if (DeviceLost())
        return;
    if (++m_Attempts > kIdentifyAttempts)
        CommState = csClosed;
}

// ---- Lists
// ---------------------------------------------------------------------------------------

void TCommThread::ReadList() {
    m_Attempts = 0;
    bool gaveUp = false;
    if (m_NockenList) {
        TNockenItem cam;
        for (int position = 0;
             !gaveUp && !m_Terminated.load() && m_NockenList->ItemAt(position, cam);) {
            if (ReadTelegram(static_cast<uint16_t>(cam.Number), static_cast<uint16_t>(cam.Index))) {
                m_Attempts = 0;
                m_NockenList->StoreDeviceValue(position, m_DataArea);
                Pause(Ms(10));
                ++position;
            } else {
                gaveUp = !RetryAfterFailure(kListReadRetries);
            }
        }
    }
    m_Attempts = 0;
    if (m_PrmList) {
        QNTLDLLComm::TPrmItem item;
        for (int position = 0;
             !gaveUp && !m_Terminated.load() && m_PrmList->ItemAt(position, item);) {
            if (ReadTelegram(static_cast<uint16_t>(item.Number), 0)) {
                m_Attempts = 0;
                m_PrmList->StoreDeviceValue(position, m_DataArea, false);
                Pause(Ms(10));
                ++position;
            } else {
                gaveUp = !RetryAfterFailure(kListReadRetries);
            }
        }
    }
    if (gaveUp || m_Terminated.load())
        return;
    int32_t expected = csReadList;
    CommState.compare_exchange_strong(expected, csCycle);
}

void TCommThread::WriteList() {
    bool gaveUp = false;
    bool success = true;
    m_Attempts = 0;
    // A write that got no answer is not sent again: the retries listen for its late answer.
    if (m_NockenList) {
        TNockenItem cam;
        for (int position = 0;
             !gaveUp && !m_Terminated.load() && m_NockenList->ItemAt(position, cam);) {
            if (cam.WritePending == 1) {
                success = WriteTelegram(static_cast<uint16_t>(cam.Number), cam.Value,
                                        static_cast<uint16_t>(cam.Index), success, 4);
                Pause(Ms(20));
            }
            if (success) {
                m_Attempts = 0;
                ++position;
            } else {
                gaveUp = !RetryAfterFailure(kListWriteRetries);
            }
        }
    }
    if (m_PrmList) {
        QNTLDLLComm::TPrmItem item;
        for (int position = 0;
             !gaveUp && !m_Terminated.load() && m_PrmList->ItemAt(position, item);) {
            if (item.WritePending == 1) {
                const uint16_t length = std::min<uint16_t>(item.Length, kDataAreaSize);
                success = WriteTelegram(static_cast<uint16_t>(item.Number), item.Value, 0, success,
                                        length);
                Pause(Ms(20));
            }
            if (success) {
                m_Attempts = 0;
                ++position;
            } else {
                gaveUp = !RetryAfterFailure(kListWriteRetries);
            }
        }
    }
    if (gaveUp || m_Terminated.load())
        return;

    // Saving: only the device's own answer tells the result.
    m_SaveResult = kSaveNotAnswered;
    m_Attempts = 0;
    SetReadTimeout(m_Settings.Profile->SaveReadTimeoutMs);
    while (!gaveUp && !m_Terminated.load()) {
        if (ReadTelegram(kSaveParameters, 0)) {
            m_SaveResult = static_cast<uint16_t>(m_DataArea[0] | m_DataArea[1] << 8);
            m_Attempts = 0;
            break;
        }
        gaveUp = !RetryAfterFailure(kListReadRetries);
    }
    Pause(Ms(20));
    SetReadTimeout(m_Settings.Profile->WorkingReadTimeoutMs);
    if (gaveUp || m_Terminated.load())
        return;

    m_Attempts = 0;
    if (m_PrmList) {
        QNTLDLLComm::TPrmItem item;
        for (int position = 0;
             !gaveUp && !m_Terminated.load() && m_PrmList->ItemAt(position, item);) {
            if (ReadTelegram(static_cast<uint16_t>(item.Number), 0)) {
                m_Attempts = 0;
                m_PrmList->StoreDeviceValue(position, m_DataArea, true);
                Pause(Ms(20));
                ++position;
            } else {
                gaveUp = !RetryAfterFailure(kListReadRetries);
            }
        }
    }
    if (gaveUp || m_Terminated.load() || CommState.load() != csWriteList)
        return;
    m_Clock.Sleep(50, &m_Stop);
    m_Library.LinkReady = 1;
    m_Library.CopyFlag = 1;
    int32_t expected = csWriteList;
    CommState.compare_exchange_strong(expected, csCycle);
}

void TCommThread::Cycle() {
    if (!m_PrmList)
        return;
    m_Attempts = 0;
    int onlyPosition = -1;
    const int16_t onlyNumber = m_Shared->OnlyOneNumber.load();
    if (m_Shared->OnlyOne.load() && onlyNumber != 0)
        onlyPosition = m_PrmList->FindPosition(onlyNumber);
    const int first = onlyPosition >= 0 ? onlyPosition : 0;
    const int last = onlyPosition >= 0 ? onlyPosition : m_PrmList->Count() - 1;
    QNTLDLLComm::TPrmItem item;
    for (int position = first; position <= last && !m_Terminated.load(); ++position) {
        if (!m_PrmList->ItemAt(position, item))
            break;
        if (!item.Cyclic || item.WritePending != 0)
            continue;
        if (!Ready())
            break;
        if (Usb())
            Pause(m_CmdDelayCopy);
        if (ReadTelegram(static_cast<uint16_t>(item.Number), 0)) {
            ++m_Shared->GoodReads;
            if (m_Library.CopyFlag.load())
                m_PrmList->StoreDeviceValue(position, m_DataArea, false);
        } else {
            ++m_Shared->FailedReads;
            if (DeviceLost())
                return;
            // A success in between does not reset the count of this pass.
            if (++m_Attempts > kListReadRetries) {
                CommState = csClosed;
                return;
            }
        }
        Pause(Ms(1));
    }
}

// ---- Firmware write, memory and device block read
// ------------------------------------------------

void TCommThread::FirmwareWaitStart() {
    SetReadTimeout(m_Settings.Profile->LoaderReadTimeoutMs);
    if (Usb()) {
        for (int round = 0; round < kHidLoaderRounds && !m_Terminated.load(); ++round)
            Pause(Ms(1));
        if (DeviceLost())
            return;
    }
    if (!Ready())
        return;
    if (ReadSystemTelegram(kLoaderReady)) {
        if (std::strcmp(reinterpret_cast<const char*>(m_DataArea), kLoaderReadyText) == 0) {
            CommState = csFwSize;
            SetReadTimeout(m_Settings.Profile->FirmwareReadTimeoutMs);
        }
    } else if (++m_Attempts > kLoaderRetries) {
        CommState = csClosed;
    }
}

void TCommThread::FirmwareStart() {
    uint8_t data[4];
    PutLittle(data, static_cast<uint32_t>(m_Shared->FwStartAddress.load()), 4);
    if (Usb())
        Pause(m_CmdDelayCopy);
    if (WriteSystemTelegram(kFirmwareAddress, data, 4)) {
        CommState = csFwWaitStart;
        Pause(Ms(20));
        m_Attempts = 0;
    } else {
        CommState = csClosed;
    }
}

void TCommThread::FirmwareSize() {
    uint8_t data[4];
    PutLittle(data, static_cast<uint32_t>(m_Shared->FwSizeValue.load()), 4);
    if (WriteSystemTelegram(kFirmwareSize, data, 4)) {
        CommState = csFwData;
        m_Shared->BlockCounter = 0;
    } else {
        CommState = csClosed;
    }
}

void TCommThread::FirmwareData() {
    const bool tcp = m_Settings.Kind == LinkKind::Tcp;
    const int blockSize = tcp ? kTcpBlock : kSerialBlock;
    const int32_t sizeValue = m_Shared->FwSizeValue.load();
    const int32_t counter = m_Shared->BlockCounter.load();
    // The image holds size value + 1 bytes; the last block is filled up with 0xFF.
    const int64_t imageLength = std::max<int64_t>(0, int64_t{sizeValue} + 1);
    const int64_t offset = int64_t{blockSize} * counter;
    uint8_t block[kTcpBlock];
    std::memset(block, 0xFF, sizeof block);
    const uint8_t* image = m_Shared->FwImage.load();
    if (image && offset < imageLength)
        std::memcpy(block, image + offset,
                    static_cast<size_t>(std::min<int64_t>(blockSize, imageLength - offset)));
    Pause(tcp || Usb() ? Ms(2) : Ms(20));
    if (!WriteSystemTelegram(kFirmwareData, block, static_cast<uint16_t>(blockSize))) {
        CommState = csClosed;
        return;
    }
    const int32_t next = counter + 1;
    m_Shared->BlockCounter = next;
    if (sizeValue / blockSize < next)
        CommState = m_Shared->FwWithInfo.load() ? csFwInfo : csFwDone;
}

void TCommThread::FirmwareInfo() {
    const std::string article = GetText(Text::Article);
    const std::string serial = GetText(Text::Serial);
    const std::array<uint8_t, 10> infoBytes = m_Shared->FwInfo.Get();
    std::time_t now = m_Clock.WallClock();
    std::tm local{};
    localtime_r(&now, &local);
    telegram::FirmwareInfo info;
    info.ArticleText = article.c_str();
    info.SerialText = serial.c_str();
    info.Day = local.tm_mday;
    info.Month = local.tm_mon + 1;
    info.Year = local.tm_year + 1900;
    info.StartAddress = m_Shared->FwStartAddress.load();
    info.SizeValue = m_Shared->FwSizeValue.load();
    info.Checksum = m_Shared->FwChecksum.load();
    info.InfoBytes = infoBytes.data();
    const std::array<uint8_t, 32> block = telegram::BuildFirmwareInfoBlock(info);
    Pause(Ms(100));
    CommState = WriteSystemTelegram(kFirmwareInfo, block.data(), 32) ? csFwDone : csClosed;
}

void TCommThread::MemoryReadStart() {
    uint8_t data[4];
    PutLittle(data, static_cast<uint32_t>(m_Shared->FwStartAddress.load()), 4);
    m_Shared->BlockCounter = 0;
    if (WriteSystemTelegram(kFirmwareAddress, data, 4)) {
        m_FailedReadStarts = 0;
        CommState = csFwReadData;
        Pause(Ms(200));
        return;
    }
    // The start is sent again next pass: a device that misses a few still gets read, one that
    // never takes it ends the read like a failed transfer.
    if (++m_FailedReadStarts >= kReadStartFailures)
        CommState = csClosed;
}

void TCommThread::StoreReversedBlock(int64_t offset) {
    uint8_t* buffer = m_Shared->ReadBuffer.load();
    const int64_t size = m_Shared->ReadBufferSize.load();
    if (!buffer)
        return;
    // Never past the caller's buffer: the rest of a last block is dropped.
    for (int i = 0; i < kMemoryBlockSize && offset + i < size; ++i)
        buffer[offset + i] = m_DataArea[kMemoryBlockSize - 1 - i];
}

void TCommThread::MemoryReadData() {
    Pause(Ms(5));
    if (!ReadSystemTelegram(kMemoryBlock)) {
        CommState = csClosed;
        return;
    }
    const int32_t counter = m_Shared->BlockCounter.load();
    StoreReversedBlock(int64_t{counter} * kMemoryBlockSize);
    m_Shared->BlockCounter = counter + 1;
    if (counter + 1 > m_Shared->FwSizeValue.load() / kMemoryBlockSize)
        CommState = csFwReadDone;
}

void TCommThread::BlockRead() {
    Pause(Ms(2));
    if (!ReadSystemTelegram(kDeviceBlock)) {
        CommState = csClosed;
        return;
    }
    StoreReversedBlock(0);
    CommState = csFwReadDone;
}

// ---- Number writes and reset
// ---------------------------------------------------------------------

void TCommThread::WriteArticle() {
    uint8_t data[4];
    PutLittle(data, static_cast<uint32_t>(m_Shared->ArticleToWrite.load()), 4);
    Pause(Ms(20));
    if (!WriteSystemTelegram(kNewArticleNumber, data, 4)) {
        CommState = csClosed;
        return;
    }
    if (ReadTelegram(kArticleNumber, 0)) {
        SetArticleText(Int32At(m_DataArea));
        CommState = csArticleDone;
    }
}

void TCommThread::WriteSerial() {
    uint8_t data[2];
    PutLittle(data, static_cast<uint32_t>(m_Shared->SerialToWrite.load()), 2);
    Pause(Ms(20));
    if (!WriteSystemTelegram(kNewSerialNumber, data, 2)) {
        CommState = csClosed;
        return;
    }
    if (ReadTelegram(kSerialNumber, 0)) {
        SetSerialText(m_DataArea[0] | m_DataArea[1] << 8);
        CommState = csSerialDone;
    }
}

void TCommThread::WriteZqic() {
    const std::array<uint8_t, 8> zqic = m_Shared->ZqicToWrite.Get();
    Pause(Ms(20));
    if (!WriteSystemTelegram(kNewZqic, zqic.data(), 8)) {
        CommState = csClosed;
        return;
    }
    // Done only on a whole read-back; silence or a wrong length writes again next pass.
    if (ReadTelegram(kZqic, 0) && m_ZqicAnswered) {
        std::array<uint8_t, 10> readBack{};
        std::memcpy(readBack.data(), m_DataArea, readBack.size());
        {
            std::lock_guard<std::mutex> lock(m_TextLock);
            m_Zqic = readBack;
        }
        CommState = csZqicDone;
    }
}

void TCommThread::DeviceReset() {
    const uint8_t one = 1;
    WriteTelegram(kDeviceReset, &one, 0, true, 1);
    Pause(Ms(20));
    Idle(kIdleMs);
}
