// A fake device-link library with every export of the real one and a scripted state, so that the
// program's tests reach every link state without a device. Built three times: the full fake
// (QNTLFAKE), one without the newer build's exports (QNTLFAKE30x, QNTL_FAKE_OLDER) and the full
// fake under a name without "QNTL" (qntlfake).
#include "devlink/QntlExports.h"
#include "tests/fakelink/FakeLinkControl.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr int kValueSize = 512;

struct FakeState {
    int32_t Status = 0;
    std::deque<int32_t> StatusQueue;
    std::map<std::string, std::string> Texts;
    int32_t OpenResult = 1;
    int32_t SaveResult = 0;
    int32_t BuildNumber = 0;
    int32_t HashDevice = 0;
    int32_t FwStatus = 0;
    int32_t FindHid = 0;
    int32_t GoodTelegrams = 0;
    int32_t FailedTelegrams = 0;
    std::map<uint16_t, std::array<uint8_t, kValueSize>> Values;
    std::map<uint16_t, int32_t> ValueLengths;
    std::set<uint16_t> Registered;
    std::map<std::pair<uint16_t, uint16_t>, int32_t> Cams;
    std::set<std::pair<uint16_t, uint16_t>> RegisteredCams;
    std::vector<std::string> LogLines;
    std::vector<uint8_t> Memory;
    std::vector<uint8_t> Firmware;
    std::array<uint8_t, 10> FirmwareInfo{};
    std::string Calls;
};

std::mutex Lock;
FakeState State;

// One text buffer per thread, shared by every text export: the contract promises no more.
thread_local std::string TextBuffer;
thread_local std::string CallsBuffer;

const char* ReturnText(const std::string& text) {
    TextBuffer = text;
    return TextBuffer.c_str();
}

void Record(const std::string& call) {
    State.Calls += call + "\n";
}

std::string Args() {
    return {};
}
template <typename First, typename... Rest> std::string Args(First first, Rest... rest) {
    std::string text;
    if constexpr (std::is_same_v<First, const char*>)
        text = first ? first : "";
    else if constexpr (std::is_same_v<First, std::string>)
        text = first;
    else
        text = std::to_string(first);
    if constexpr (sizeof...(rest) > 0)
        text += "," + Args(rest...);
    return text;
}

template <typename... Arguments> void Call(const char* name, Arguments... arguments) {
    Record(std::string(name) + "(" + Args(arguments...) + ")");
}

void SetCommState(int32_t commState) {
    State.Status = commState;
}
int32_t CommState() {
    return State.Status & 0xFF;
}

std::string Text(const char* exportName) {
    const auto found = State.Texts.find(exportName);
    return found == State.Texts.end() ? std::string() : found->second;
}

uint16_t Low16(int32_t number) {
    return static_cast<uint16_t>(number & 0xFFFF);
}

template <typename Value> Value ReadValue(const char* name, int32_t number, Value* out) {
    std::lock_guard<std::mutex> guard(Lock);
    Call(name, number);
    Value value{};
    const uint16_t key = Low16(number);
    if (State.Registered.count(key) && State.Values.count(key))
        std::memcpy(&value, State.Values[key].data(), sizeof value);
    if (out)
        *out = value;
    return value;
}

void StoreBytes(uint16_t key, const void* bytes, int32_t count) {
    auto& area = State.Values[key];
    area.fill(0);
    count = std::clamp(count, 0, kValueSize);
    if (bytes && count > 0)
        std::memcpy(area.data(), bytes, static_cast<size_t>(count));
    State.ValueLengths[key] = count;
}

template <typename Value>
bool WriteValue(const char* name, int32_t number, const Value* value, int32_t writePending) {
    std::lock_guard<std::mutex> guard(Lock);
    const Value written = value ? *value : Value{};
    if constexpr (std::is_same_v<Value, float>)
        Call(name, number, std::to_string(written), writePending & 0xFF);
    else
        Call(name, number, static_cast<int64_t>(written), writePending & 0xFF);
    const uint16_t key = Low16(number);
    if (!State.Registered.count(key))
        return false;
    StoreBytes(key, &written, sizeof written);
    return true;
}

void FillFromMemory(uint8_t* buffer, int32_t count) {
    if (!buffer)
        return;
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = i < static_cast<int32_t>(State.Memory.size()) ? State.Memory[i] : 0xFF;
}

} // namespace

extern "C" {

// ---- The library's exports ---------------------------------------------------------------------

const char* DLLGetName(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLGetName");
#ifdef QNTL_FAKE_OLDER
    return "QNTLFAKE30x.DLL";
#else
    return "QNTLFAKE.DLL";
#endif
}

const char* DLLGetVersion(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLGetVersion");
#ifdef QNTL_FAKE_OLDER
    return "3.1.x";
#else
    return "3.1.7";
#endif
}

bool DLLOpenComm(const char* port, uint8_t interfaceCode, int32_t charDelayUs, int32_t cmdDelayUs,
                 int32_t osClass, uint8_t deviceNumber) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLOpenComm", port, interfaceCode, charDelayUs, cmdDelayUs, osClass, deviceNumber);
    State.Registered.clear();
    State.RegisteredCams.clear();
    SetCommState(State.OpenResult ? 1 : 0);
    return State.OpenResult != 0;
}

void DLLCloseComm(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLCloseComm");
    SetCommState(0);
}

int32_t DLLGetStatus(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLGetStatus");
    if (!State.StatusQueue.empty()) {
        State.Status = State.StatusQueue.front();
        State.StatusQueue.pop_front();
    }
    return State.Status;
}

int32_t DLLGetFWStatus(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLGetFWStatus");
    return State.FwStatus;
}

#define FAKE_TEXT_EXPORT(name)                                                                     \
    const char* name(void) {                                                                       \
        std::lock_guard<std::mutex> guard(Lock);                                                   \
        Call(#name);                                                                               \
        return ReturnText(Text(#name));                                                            \
    }
FAKE_TEXT_EXPORT(DLLGetBaudrate)
FAKE_TEXT_EXPORT(DLLGetDeviceID)
FAKE_TEXT_EXPORT(DLLGetDeviceVersion)
FAKE_TEXT_EXPORT(DLLGetDeviceDate)
FAKE_TEXT_EXPORT(DLLGetDeviceSerialNo)
FAKE_TEXT_EXPORT(DLLGetDeviceArticleNo)
FAKE_TEXT_EXPORT(DLLReadZQIC)
#undef FAKE_TEXT_EXPORT

int32_t DLLGetTelegrams(int32_t which) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLGetTelegrams", which);
    return which == 0 ? State.GoodTelegrams : which == 1 ? State.FailedTelegrams : 0;
}

void DLLAddPrmItem(int16_t number, uint8_t typeCode, int16_t length, uint8_t cyclic,
                   uint8_t writePending) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLAddPrmItem", number, typeCode, length, cyclic, writePending);
    State.Registered.insert(static_cast<uint16_t>(number));
}

void DLLClearPrmList(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLClearPrmList");
    State.Registered.clear();
}

void DLLAddNockenItem(int16_t number, int16_t index, uint8_t writePending) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLAddNockenItem", number, index, writePending);
    State.RegisteredCams.insert({static_cast<uint16_t>(number), static_cast<uint16_t>(index)});
}

void DLLClearNockenList(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLClearNockenList");
    State.RegisteredCams.clear();
}

bool DLLReadNocken(int32_t number, int32_t* value, int32_t index) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLReadNocken", number, index);
    const std::pair<uint16_t, uint16_t> key{Low16(number), Low16(index)};
    const bool found = State.RegisteredCams.count(key) > 0;
    if (value)
        *value = found && State.Cams.count(key) ? State.Cams[key] : 0;
    return found;
}

bool DLLWriteNocken(int32_t number, const int32_t* value, uint8_t writePending, int32_t index) {
    std::lock_guard<std::mutex> guard(Lock);
    const int32_t written = value ? *value : 0;
    Call("DLLWriteNocken", number, written, writePending, index);
    const std::pair<uint16_t, uint16_t> key{Low16(number), Low16(index)};
    if (!State.RegisteredCams.count(key))
        return false;
    State.Cams[key] = written;
    return true;
}

uint8_t DLLSetOnlyOneCycleParameter(int16_t number, uint8_t enable) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLSetOnlyOneCycleParameter", number, enable);
    return enable;
}

uint8_t DLLReadUChar(int32_t number, uint8_t* value) {
    return ReadValue("DLLReadUChar", number, value);
}
uint16_t DLLReadUShort(int32_t number, uint16_t* value) {
    return ReadValue("DLLReadUShort", number, value);
}
uint32_t DLLReadULong(int32_t number, uint32_t* value) {
    return ReadValue("DLLReadULong", number, value);
}
int8_t DLLReadChar(int32_t number, int8_t* value) {
    return ReadValue("DLLReadChar", number, value);
}
int16_t DLLReadShort(int32_t number, int16_t* value) {
    return ReadValue("DLLReadShort", number, value);
}
int32_t DLLReadLong(int32_t number, int32_t* value) {
    return ReadValue("DLLReadLong", number, value);
}
void DLLRead64Bit(int32_t number, int64_t* value) {
    ReadValue("DLLRead64Bit", number, value);
}
void DLLRead64BitHuge(int32_t number, int64_t* value) {
    ReadValue("DLLRead64BitHuge", number, value);
}
int32_t DLLReadFloat(int32_t number, float* value) {
    const float read = ReadValue("DLLReadFloat", number, value);
    int32_t bits = 0;
    std::memcpy(&bits, &read, sizeof bits);
    return bits;
}

char* DLLReadString(int32_t number, char* buffer256) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLReadString", number);
    if (!buffer256)
        return buffer256;
    const uint16_t key = Low16(number);
    size_t length = 0;
    if (State.Registered.count(key) && State.Values.count(key)) {
        const auto& area = State.Values[key];
        while (length < 255 && area[length] != 0)
            ++length;
        std::memcpy(buffer256, area.data(), length);
    }
    buffer256[length] = '\0';
    return buffer256;
}

bool DLLWriteUChar(int32_t number, const uint8_t* value, int32_t writePending) {
    return WriteValue("DLLWriteUChar", number, value, writePending);
}
bool DLLWriteUShort(int32_t number, const uint16_t* value, int32_t writePending) {
    return WriteValue("DLLWriteUShort", number, value, writePending);
}
bool DLLWriteULong(int32_t number, const uint32_t* value, int32_t writePending) {
    return WriteValue("DLLWriteULong", number, value, writePending);
}
bool DLLWriteChar(int32_t number, const int8_t* value, int32_t writePending) {
    return WriteValue("DLLWriteChar", number, value, writePending);
}
bool DLLWriteShort(int32_t number, const int16_t* value, int32_t writePending) {
    return WriteValue("DLLWriteShort", number, value, writePending);
}
bool DLLWriteLong(int32_t number, const int32_t* value, int32_t writePending) {
    return WriteValue("DLLWriteLong", number, value, writePending);
}
bool DLLWrite64Bit(int32_t number, const int64_t* value, int32_t writePending) {
    return WriteValue("DLLWrite64Bit", number, value, writePending);
}
bool DLLWrite64BitHuge(int32_t number, const int64_t* value, int32_t writePending) {
    return WriteValue("DLLWrite64BitHuge", number, value, writePending);
}
bool DLLWriteFloat(int32_t number, const float* value, int32_t writePending) {
    return WriteValue("DLLWriteFloat", number, value, writePending);
}

bool DLLWriteString(int32_t number, const char* text, int32_t writePending) {
    std::lock_guard<std::mutex> guard(Lock);
    const std::string written = text ? std::string(text, strnlen(text, 511)) : std::string();
    Call("DLLWriteString", number, written, writePending & 0xFF);
    const uint16_t key = Low16(number);
    if (!State.Registered.count(key))
        return false;
    StoreBytes(key, written.c_str(), static_cast<int32_t>(written.size()) + 1);
    return true;
}

int32_t DLLStartCycle(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLStartCycle");
    if (CommState() == 3)
        SetCommState(6);
    return CommState();
}

void DLLStopCycle(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLStopCycle");
    SetCommState(3);
}

void DLLUpdateList(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLUpdateList");
    SetCommState(4);
}

uint16_t DLLUpdateDevice(uint8_t start) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLUpdateDevice", start);
    if (start)
        SetCommState(5);
    return static_cast<uint16_t>(State.SaveResult);
}

int32_t DLLStartFW(int32_t startAddress, int32_t sizeValue, int32_t checksum, const uint8_t* image,
                   const uint8_t* info10, uint8_t withInfo) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLStartFW", startAddress, sizeValue, checksum, withInfo);
    State.Firmware.clear();
    if (image && sizeValue >= 0)
        State.Firmware.assign(image, image + static_cast<size_t>(sizeValue) + 1);
    State.FirmwareInfo.fill(0);
    if (info10)
        std::copy(info10, info10 + 10, State.FirmwareInfo.begin());
    SetCommState(9);
    return 9;
}

int32_t DLLStartFWRead(int32_t startAddress, int32_t sizeValue, uint8_t* buffer) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLStartFWRead", startAddress, sizeValue);
    if (sizeValue >= 0)
        FillFromMemory(buffer, sizeValue + 1);
    SetCommState(14);
    return 14;
}

int32_t DLLDeviceBlockRead(uint8_t* buffer32) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLDeviceBlockRead");
    FillFromMemory(buffer32, 32);
    SetCommState(21);
    return 21;
}

int32_t DLLWriteArticleNo(int32_t number) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLWriteArticleNo", number);
    SetCommState(17);
    return 17;
}

int32_t DLLWriteSerialNo(int32_t number) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLWriteSerialNo", number);
    SetCommState(19);
    return 19;
}

int32_t DLLDeviceResetActivate(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLDeviceResetActivate");
    SetCommState(22);
    return 22;
}

uint8_t DLLSetLogFileState(uint8_t on) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLSetLogFileState", on);
    return on;
}

uint8_t DLLSetZQICEnableState(uint8_t on) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLSetZQICEnableState", on);
    return on;
}

const char* DLLReadLogFileLine(int32_t index) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLReadLogFileLine", index);
    const bool inside = index >= 0 && index < static_cast<int32_t>(State.LogLines.size());
    return ReturnText(inside ? State.LogLines[static_cast<size_t>(index)] : std::string());
}

bool DLLFindTheHID(int32_t productId, int32_t vendorId) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLFindTheHID", productId, vendorId);
    return State.FindHid != 0;
}

const char* DLLReadHIDDeviceInfo(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLReadHIDDeviceInfo");
#ifdef QNTL_FAKE_OLDER
    return ReturnText("not valid");
#else
    return ReturnText(Text("DLLReadHIDDeviceInfo"));
#endif
}

#ifndef QNTL_FAKE_OLDER
int32_t DLLReadBuildNumber(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLReadBuildNumber");
    return State.BuildNumber;
}

bool DLLGetHashDevice(void) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLGetHashDevice");
    return State.HashDevice != 0;
}

void DLLSetDeviceArticleNo(int32_t number) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLSetDeviceArticleNo", number);
    State.Texts["DLLGetDeviceArticleNo"] = std::to_string(number);
}

void DLLSetDeviceSerialNo(int32_t number) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLSetDeviceSerialNo", number);
    State.Texts["DLLGetDeviceSerialNo"] = std::to_string(number & 0xFFFF);
}

int32_t DLLWriteZQICNo(const uint8_t* zqic8) {
    std::lock_guard<std::mutex> guard(Lock);
    std::string zqic;
    if (zqic8)
        zqic.assign(reinterpret_cast<const char*>(zqic8),
                    strnlen(reinterpret_cast<const char*>(zqic8), 8));
    Call("DLLWriteZQICNo", zqic);
    SetCommState(23);
    return 23;
}

uint8_t DLLSetBuildNumberEnableState(uint8_t on) {
    std::lock_guard<std::mutex> guard(Lock);
    Call("DLLSetBuildNumberEnableState", on);
    return on;
}

void* _USB_HID_Form = nullptr;
#endif

// ---- Control functions -------------------------------------------------------------------------

void FakeReset(void) {
    std::lock_guard<std::mutex> guard(Lock);
    State = FakeState{};
}

void FakeSetStatus(int32_t status) {
    std::lock_guard<std::mutex> guard(Lock);
    State.StatusQueue.clear();
    State.Status = status;
}

void FakeQueueStatus(int32_t status) {
    std::lock_guard<std::mutex> guard(Lock);
    State.StatusQueue.push_back(status);
}

bool FakeSetIdentification(const char* exportName, const char* text) {
    static const std::set<std::string> kTextExports = {
        "DLLGetBaudrate",   "DLLGetDeviceID",       "DLLGetDeviceVersion",
        "DLLGetDeviceDate", "DLLGetDeviceSerialNo", "DLLGetDeviceArticleNo",
        "DLLReadZQIC",      "DLLReadHIDDeviceInfo"};
    std::lock_guard<std::mutex> guard(Lock);
    if (!exportName || !kTextExports.count(exportName))
        return false;
    State.Texts[exportName] = text ? text : "";
    return true;
}

bool FakeSetResult(const char* exportName, int32_t value) {
    std::lock_guard<std::mutex> guard(Lock);
    const std::string name = exportName ? exportName : "";
    int32_t* slot = name == "DLLOpenComm"          ? &State.OpenResult
                    : name == "DLLUpdateDevice"    ? &State.SaveResult
                    : name == "DLLReadBuildNumber" ? &State.BuildNumber
                    : name == "DLLGetHashDevice"   ? &State.HashDevice
                    : name == "DLLGetFWStatus"     ? &State.FwStatus
                    : name == "DLLFindTheHID"      ? &State.FindHid
                                                   : nullptr;
    if (!slot)
        return false;
    *slot = value;
    return true;
}

void FakeSetTelegrams(int32_t good, int32_t failed) {
    std::lock_guard<std::mutex> guard(Lock);
    State.GoodTelegrams = good;
    State.FailedTelegrams = failed;
}

void FakeSetValue(int32_t number, const void* bytes, int32_t count) {
    std::lock_guard<std::mutex> guard(Lock);
    StoreBytes(Low16(number), bytes, count);
}

int32_t FakeGetValue(int32_t number, void* bytes, int32_t capacity) {
    std::lock_guard<std::mutex> guard(Lock);
    const uint16_t key = Low16(number);
    if (!State.Values.count(key))
        return 0;
    if (bytes && capacity > 0)
        std::memcpy(bytes, State.Values[key].data(),
                    static_cast<size_t>(std::min(capacity, kValueSize)));
    return State.ValueLengths[key];
}

void FakeSetCam(int32_t number, int32_t index, int32_t value) {
    std::lock_guard<std::mutex> guard(Lock);
    State.Cams[{Low16(number), Low16(index)}] = value;
}

int32_t FakeGetCam(int32_t number, int32_t index) {
    std::lock_guard<std::mutex> guard(Lock);
    const auto found = State.Cams.find({Low16(number), Low16(index)});
    return found == State.Cams.end() ? 0 : found->second;
}

void FakeAddLogLine(const char* line) {
    std::lock_guard<std::mutex> guard(Lock);
    State.LogLines.emplace_back(line ? line : "");
}

void FakeSetMemory(const uint8_t* bytes, int32_t count) {
    std::lock_guard<std::mutex> guard(Lock);
    State.Memory.clear();
    if (bytes && count > 0)
        State.Memory.assign(bytes, bytes + count);
}

int32_t FakeGetFirmware(uint8_t* bytes, int32_t capacity, uint8_t* info10) {
    std::lock_guard<std::mutex> guard(Lock);
    if (bytes && capacity > 0)
        std::copy_n(State.Firmware.begin(),
                    std::min<size_t>(State.Firmware.size(), static_cast<size_t>(capacity)), bytes);
    if (info10)
        std::copy(State.FirmwareInfo.begin(), State.FirmwareInfo.end(), info10);
    return static_cast<int32_t>(State.Firmware.size());
}

const char* FakeCalls(void) {
    std::lock_guard<std::mutex> guard(Lock);
    CallsBuffer = State.Calls;
    return CallsBuffer.c_str();
}

void FakeClearCalls(void) {
    std::lock_guard<std::mutex> guard(Lock);
    State.Calls.clear();
}

} // extern "C"
