// The library's exported functions. They copy values into and out of the link's lists and objects
// and set CommState; none waits for the device and none lets an exception out. Built once per
// library: QNTL_OLDER_BUILD selects the older build's profile.
#include "devlink/CommThread.h"
#include "devlink/QntlExports.h"
#include "devlink/UsbHid.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

#if defined(QNTL_OLDER_BUILD)
constexpr const TBuildProfile& kProfile = kOlderBuild;
#else
constexpr const TBuildProfile& kProfile = kNewerBuild;
#endif

constexpr int kValueArea = protocol::kDataAreaSize;
constexpr int kReadStringMax = 255;
constexpr const char* kNotValid = "not valid";

TLibraryState g_Library;
TLinkShared g_Shared;
// Guards the thread object between opening, closing and the calls that use it.
std::mutex g_LinkLock;
std::unique_ptr<TCommThread> g_Thread;

// The log line and the HID device path stay valid until the next call on the same thread.
const char* ThreadText(const std::string& text) {
    thread_local std::string buffer;
    buffer = text;
    return buffer.c_str();
}

// The identification and link texts each have a buffer of their own that is never freed or moved:
// a text handed out stays readable while the caller asks for the others. Asking for the same text
// again refreshes it in place.
enum TextSlot {
    kSlotLink,
    kSlotDeviceId,
    kSlotVersion,
    kSlotDate,
    kSlotSerial,
    kSlotArticle,
    kSlotZqic,
    kSlotCount
};
constexpr size_t kSlotCapacity = 32; // identification texts keep at most 32 characters
char g_TextSlots[kSlotCount][kSlotCapacity + 1];

// Called with g_LinkLock held.
const char* SlotText(TextSlot slot, const std::string& text) {
    char* buffer = g_TextSlots[slot];
    const size_t length = std::min(text.size(), kSlotCapacity);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return buffer;
}

template <class Result, class Body> Result Guarded(Result failed, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return failed;
    }
}

template <class Body> void GuardedVoid(Body body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

// Runs body with the link's thread object; failed without a link.
template <class Result, class Body> Result WithThread(Result failed, Body body) noexcept {
    return Guarded(failed, [&]() -> Result {
        std::lock_guard<std::mutex> lock(g_LinkLock);
        if (!g_Thread)
            return failed;
        return body(*g_Thread);
    });
}

// Sets the state of an activity the caller starts; 0 without a link.
int32_t StartActivity(int32_t state) {
    return WithThread<int32_t>(0, [state](TCommThread& thread) {
        thread.CommState = state;
        return state;
    });
}

std::shared_ptr<QNTLDLLComm::TPrmList> PrmList() {
    return g_Shared.PrmList.Load();
}

int16_t Number16(int32_t number) {
    return static_cast<int16_t>(number);
}

// The item's value area; false (all zero) when the number is not registered.
bool ReadValue(int32_t number, uint8_t* value512) {
    std::memset(value512, 0, kValueArea);
    const auto list = PrmList();
    return list && list->GetValue(Number16(number), value512);
}

template <class T> T ReadTyped(int32_t number, T* out) {
    return Guarded<T>(T{}, [&] {
        uint8_t value[kValueArea];
        ReadValue(number, value);
        T result{};
        std::memcpy(&result, value, sizeof result);
        if (out)
            *out = result;
        return result;
    });
}

bool WriteBytes(int32_t number, const void* source, size_t size, int32_t writePending) {
    return Guarded(false, [&] {
        g_Library.CopyFlag = 0;
        g_Library.LinkReady = 0;
        if (!source)
            return false;
        uint8_t value[kValueArea] = {};
        std::memcpy(value, source, size);
        const auto list = PrmList();
        return list &&
               list->SetValue(Number16(number), value, static_cast<uint8_t>(writePending & 0xFF));
    });
}

template <class T> bool WriteTyped(int32_t number, const T* value, int32_t writePending) {
    return WriteBytes(number, value, sizeof(T), writePending);
}

// The text of the open link in its own buffer; "" without a link.
const char* LinkText(TextSlot slot, TCommThread::Text which) {
    return WithThread<const char*>(
        "", [=](TCommThread& thread) { return SlotText(slot, thread.GetText(which)); });
}

} // namespace

extern "C" {

QNTL_API void* _USB_HID_Form = nullptr;

// ---- Link and status
// -----------------------------------------------------------------------------

const char* DLLGetName(void) {
    return kProfile.Name;
}

const char* DLLGetVersion(void) {
    return kProfile.Version;
}

bool DLLOpenComm(const char* port, uint8_t interfaceCode, int32_t charDelayUs, int32_t cmdDelayUs,
                 int32_t osClass, uint8_t deviceNumber) {
    return Guarded(false, [&] {
        std::lock_guard<std::mutex> lock(g_LinkLock);
        // One link at a time: a running link is left alone.
        if (g_Thread)
            return false;
        const TLinkSettings settings = MakeLinkSettings(
            port, interfaceCode, charDelayUs, cmdDelayUs, osClass, deviceNumber, kProfile);
        g_Shared.OnlyOne = 0;
        g_Shared.OnlyOneNumber = 0;
        // The counters of the last link do not carry over into this one.
        g_Shared.BlockCounter = 0;
        g_Shared.GoodReads = 0;
        g_Shared.FailedReads = 0;
        g_Library.CopyFlag = 1;
        auto thread = std::make_unique<TCommThread>(settings, g_Library);
        thread->UseShared(g_Shared);
        thread->OpenTransport();
        const bool opened = thread->CommState.load() != csClosed;
        thread->Start();
        g_Thread = std::move(thread);
        return opened;
    });
}

void DLLCloseComm(void) {
    GuardedVoid([] {
        std::lock_guard<std::mutex> lock(g_LinkLock);
        if (!g_Thread)
            return;
        // Ends a receive that is still waiting, then the thread.
        g_Thread->InterruptTransport();
        g_Thread->Terminate();
        g_Thread->WaitFor();
        g_Thread.reset();
    });
}

int32_t DLLGetStatus(void) {
    return WithThread<int32_t>(0, [](TCommThread& thread) {
        return thread.CommState.load() + 256 * static_cast<int16_t>(thread.ValidAnswerCount());
    });
}

int32_t DLLGetFWStatus(void) {
    return WithThread<int32_t>(0, [](TCommThread&) { return g_Shared.BlockCounter.load(); });
}

const char* DLLGetBaudrate(void) {
    return LinkText(kSlotLink, TCommThread::Text::Link);
}

const char* DLLGetDeviceID(void) {
    return LinkText(kSlotDeviceId, TCommThread::Text::DeviceId);
}

const char* DLLGetDeviceVersion(void) {
    return LinkText(kSlotVersion, TCommThread::Text::Version);
}

const char* DLLGetDeviceDate(void) {
    return LinkText(kSlotDate, TCommThread::Text::Date);
}

const char* DLLGetDeviceSerialNo(void) {
    return LinkText(kSlotSerial, TCommThread::Text::Serial);
}

const char* DLLGetDeviceArticleNo(void) {
    return LinkText(kSlotArticle, TCommThread::Text::Article);
}

const char* DLLReadZQIC(void) {
    return WithThread<const char*>("", [](TCommThread& thread) {
        const std::array<uint8_t, 10> bytes = thread.Zqic();
        const auto* text = reinterpret_cast<const char*>(bytes.data());
        return SlotText(kSlotZqic, std::string(text, strnlen(text, 8)));
    });
}

int32_t DLLReadBuildNumber(void) {
    return WithThread<int32_t>(0, [](TCommThread& thread) { return thread.BuildNumber(); });
}

bool DLLGetHashDevice(void) {
    return WithThread(false, [](TCommThread& thread) { return thread.HashDevice(); });
}

void DLLSetDeviceArticleNo(int32_t number) {
    WithThread(0, [number](TCommThread& thread) {
        thread.SetArticleText(number);
        return 0;
    });
}

void DLLSetDeviceSerialNo(int32_t number) {
    WithThread(0, [number](TCommThread& thread) {
        thread.SetSerialText(number);
        return 0;
    });
}

int32_t DLLGetTelegrams(int32_t which) {
    return WithThread<int32_t>(0, [which](TCommThread&) {
        switch (which) {
        case 0:
            return g_Shared.GoodReads.load();
        case 1:
            return g_Shared.FailedReads.load();
        default:
            return 0;
        }
    });
}

// ---- Lists
// ---------------------------------------------------------------------------------------

void DLLAddPrmItem(int16_t number, uint8_t typeCode, int16_t length, uint8_t cyclic,
                   uint8_t writePending) {
    GuardedVoid([&] {
        if (const auto list = PrmList())
            list->AddItem(number, typeCode, cyclic, static_cast<uint16_t>(length), writePending);
    });
}

void DLLClearPrmList(void) {
    GuardedVoid([] {
        if (const auto list = g_Shared.PrmList.Exchange(nullptr))
            list->ClearItems();
    });
}

void DLLAddNockenItem(int16_t number, int16_t index, uint8_t writePending) {
    GuardedVoid([&] {
        if (const auto list = g_Shared.NockenList.Load())
            list->AddItem(number, index, writePending);
    });
}

void DLLClearNockenList(void) {
    GuardedVoid([] {
        if (const auto list = g_Shared.NockenList.Exchange(nullptr))
            list->ClearItems();
    });
}

bool DLLReadNocken(int32_t number, int32_t* value, int32_t index) {
    return Guarded(false, [&] {
        uint8_t bytes[4] = {};
        const auto list = g_Shared.NockenList.Load();
        const bool found = list && list->GetValue(Number16(number), bytes, Number16(index));
        if (value)
            std::memcpy(value, bytes, sizeof bytes);
        return found;
    });
}

bool DLLWriteNocken(int32_t number, const int32_t* value, uint8_t writePending, int32_t index) {
    return Guarded(false, [&] {
        g_Library.LinkReady = 0;
        const auto list = g_Shared.NockenList.Load();
        if (!value || !list)
            return false;
        uint8_t bytes[4];
        std::memcpy(bytes, value, sizeof bytes);
        return list->SetValue(Number16(number), bytes, Number16(index), writePending);
    });
}

uint8_t DLLSetOnlyOneCycleParameter(int16_t number, uint8_t enable) {
    g_Shared.OnlyOneNumber = number;
    g_Shared.OnlyOne = enable;
    return enable;
}

// ---- Value reads
// ---------------------------------------------------------------------------------

uint8_t DLLReadUChar(int32_t number, uint8_t* value) {
    return ReadTyped(number, value);
}

uint16_t DLLReadUShort(int32_t number, uint16_t* value) {
    return ReadTyped(number, value);
}

uint32_t DLLReadULong(int32_t number, uint32_t* value) {
    return ReadTyped(number, value);
}

int8_t DLLReadChar(int32_t number, int8_t* value) {
    return ReadTyped(number, value);
}

int16_t DLLReadShort(int32_t number, int16_t* value) {
    return ReadTyped(number, value);
}

int32_t DLLReadLong(int32_t number, int32_t* value) {
    return ReadTyped(number, value);
}

void DLLRead64Bit(int32_t number, int64_t* value) {
    ReadTyped(number, value);
}

void DLLRead64BitHuge(int32_t number, int64_t* value) {
    ReadTyped(number, value);
}

int32_t DLLReadFloat(int32_t number, float* value) {
    const float read = ReadTyped(number, value);
    int32_t bits = 0;
    std::memcpy(&bits, &read, sizeof bits);
    return bits;
}

char* DLLReadString(int32_t number, char* buffer256) {
    return Guarded(buffer256, [&] {
        if (!buffer256)
            return buffer256;
        uint8_t value[kValueArea];
        ReadValue(number, value);
        const auto* text = reinterpret_cast<const char*>(value);
        const size_t length = strnlen(text, kReadStringMax);
        std::memcpy(buffer256, text, length);
        buffer256[length] = '\0';
        return buffer256;
    });
}

// ---- Value writes
// --------------------------------------------------------------------------------

bool DLLWriteUChar(int32_t number, const uint8_t* value, int32_t writePending) {
    return WriteTyped(number, value, writePending);
}

bool DLLWriteUShort(int32_t number, const uint16_t* value, int32_t writePending) {
    return WriteTyped(number, value, writePending);
}

bool DLLWriteULong(int32_t number, const uint32_t* value, int32_t writePending) {
    return WriteTyped(number, value, writePending);
}

bool DLLWriteChar(int32_t number, const int8_t* value, int32_t writePending) {
    return WriteTyped(number, value, writePending);
}

bool DLLWriteShort(int32_t number, const int16_t* value, int32_t writePending) {
    return WriteTyped(number, value, writePending);
}

bool DLLWriteLong(int32_t number, const int32_t* value, int32_t writePending) {
    return WriteTyped(number, value, writePending);
}

bool DLLWrite64Bit(int32_t number, const int64_t* value, int32_t writePending) {
    return WriteTyped(number, value, writePending);
}

bool DLLWrite64BitHuge(int32_t number, const int64_t* value, int32_t writePending) {
    return WriteTyped(number, value, writePending);
}

bool DLLWriteFloat(int32_t number, const float* value, int32_t writePending) {
    return WriteTyped(number, value, writePending);
}

bool DLLWriteString(int32_t number, const char* text, int32_t writePending) {
    if (!text)
        return WriteBytes(number, nullptr, 0, writePending);
    // The text and its zero, at most 511 characters.
    return WriteBytes(number, text, strnlen(text, kValueArea - 1), writePending);
}

// ---- Commands
// ------------------------------------------------------------------------------------

int32_t DLLStartCycle(void) {
    return WithThread<int32_t>(0, [](TCommThread& thread) {
        const int32_t state = thread.CommState.load();
        if (state != csReady || !PrmList())
            return state;
        g_Shared.GoodReads = 0;
        g_Shared.FailedReads = 0;
        g_Library.CopyFlag = 1;
        thread.CommState = csCycle;
        return int32_t{csCycle};
    });
}

void DLLStopCycle(void) {
    WithThread(0, [](TCommThread& thread) {
        if (PrmList())
            thread.CommState = csReady;
        return 0;
    });
}

void DLLUpdateList(void) {
    WithThread(0, [](TCommThread& thread) {
        if (PrmList())
            thread.CommState = csReadList;
        return 0;
    });
}

uint16_t DLLUpdateDevice(uint8_t start) {
    return WithThread<uint16_t>(0, [start](TCommThread& thread) {
        if (start && PrmList())
            thread.CommState = csWriteList;
        return thread.SaveResult();
    });
}

int32_t DLLStartFW(int32_t startAddress, int32_t sizeValue, int32_t checksum, const uint8_t* image,
                   const uint8_t* info10, uint8_t withInfo) {
    return Guarded<int32_t>(0, [&] {
        g_Shared.FwStartAddress = startAddress;
        g_Shared.FwSizeValue = sizeValue;
        g_Shared.FwChecksum = checksum;
        g_Shared.FwImage = image;
        g_Shared.FwInfo.Set(info10);
        g_Shared.FwWithInfo = withInfo;
        return StartActivity(csFwStart);
    });
}

int32_t DLLStartFWRead(int32_t startAddress, int32_t sizeValue, uint8_t* buffer) {
    return Guarded<int32_t>(0, [&] {
        g_Shared.FwStartAddress = startAddress;
        g_Shared.FwSizeValue = sizeValue;
        g_Shared.ReadBuffer = buffer;
        g_Shared.ReadBufferSize = sizeValue < 0 ? 0 : int64_t{sizeValue} + 1;
        return StartActivity(csFwReadStart);
    });
}

int32_t DLLDeviceBlockRead(uint8_t* buffer32) {
    return Guarded<int32_t>(0, [&] {
        g_Shared.ReadBuffer = buffer32;
        g_Shared.ReadBufferSize = 32;
        return StartActivity(csBlockRead);
    });
}

int32_t DLLWriteArticleNo(int32_t number) {
    g_Shared.ArticleToWrite = number;
    return StartActivity(csWriteArticle);
}

int32_t DLLWriteSerialNo(int32_t number) {
    g_Shared.SerialToWrite = number;
    return StartActivity(csWriteSerial);
}

int32_t DLLWriteZQICNo(const uint8_t* zqic8) {
    return Guarded<int32_t>(0, [&] {
        g_Shared.ZqicToWrite.Set(zqic8);
        return StartActivity(csWriteZqic);
    });
}

int32_t DLLDeviceResetActivate(void) {
    return StartActivity(csDeviceReset);
}

// ---- Options and log
// -----------------------------------------------------------------------------

uint8_t DLLSetLogFileState(uint8_t on) {
    TLogFile::SetLoggingOn(on != 0);
    return on;
}

uint8_t DLLSetZQICEnableState(uint8_t on) {
    g_Shared.ReadZqic = on;
    return on;
}

uint8_t DLLSetBuildNumberEnableState(uint8_t on) {
    g_Shared.ReadBuildNumber = on;
    return on;
}

const char* DLLReadLogFileLine(int32_t index) {
    return Guarded<const char*>("", [index] {
        const auto log = g_Shared.Log.Load();
        return ThreadText(log ? log->GetLine(index) : std::string());
    });
}

// ---- USB-HID
// -------------------------------------------------------------------------------------

bool DLLFindTheHID(int32_t productId, int32_t vendorId) {
    if (!kProfile.UsbHid)
        return false;
    return Guarded(false, [&] {
        std::lock_guard<std::mutex> lock(g_LinkLock);
        // A running USB-HID link keeps its device: report it instead of searching again.
        if (g_Thread && g_Thread->Settings().Kind == LinkKind::UsbHid && g_Library.HidForm)
            return g_Library.HidForm->Found();
        if (!g_Library.HidForm)
            g_Library.HidForm = std::make_shared<TUSB_HID_Form>();
        return g_Library.HidForm->FindTheHID(productId, vendorId);
    });
}

const char* DLLReadHIDDeviceInfo(void) {
    if (!kProfile.UsbHid)
        return kNotValid;
    return Guarded<const char*>("", [] {
        std::lock_guard<std::mutex> lock(g_LinkLock);
        const bool found = g_Library.HidForm && g_Library.HidForm->Found();
        return ThreadText(found ? g_Library.HidForm->DevicePath() : std::string());
    });
}

} // extern "C"
