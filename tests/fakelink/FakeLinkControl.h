// The fake device-link library's control functions, exported beside the library's own exports:
// tests script what the library reports and read back what the program asked of it. Reach them
// through dlsym on the handle of the loaded fake (TFakeLinkControl::Bind does that).
//
// What the fake does with the exports:
// - `DLLGetStatus` returns the scripted status: first the queued values, one per call (each one
//   becomes the current status), then the current status for good. Commands set the current
//   status as the real library sets CommState (DLLOpenComm 1 or 0 by its result, DLLCloseComm 0,
//   DLLStartCycle 6 from 3, DLLStopCycle 3, DLLUpdateList 4, DLLUpdateDevice(1) 5, DLLStartFW 9,
//   DLLStartFWRead 14, DLLWriteArticleNo 17, DLLWriteSerialNo 19, DLLDeviceBlockRead 21,
//   DLLDeviceResetActivate 22, DLLWriteZQICNo 23); queued values stay queued.
// - Value and cam reads and writes act on numbers registered with DLLAddPrmItem /
//   DLLAddNockenItem (cleared by DLLOpenComm and the clear functions); unregistered ones read 0
//   and writes report not found. Values set with FakeSetValue are kept across registrations.
// - Every export call is recorded as one line "Name(arg,arg,...)": numbers in decimal, texts as
//   they are, written values as the value itself (strings as text), buffers left out.
// - Texts are returned from one buffer per thread: valid until the next export call, no longer.
#pragma once

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdbool.h>
#include <stdint.h>
#endif

#if defined(__GNUC__)
#define FAKE_API __attribute__((visibility("default")))
#else
#define FAKE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Back to the state right after loading: status 0, no queue, texts empty, results default, no
// values, cams, log lines, memory or calls.
FAKE_API void FakeReset(void);
// Current status (CommState + 256 * valid-answer count); clears the queue.
FAKE_API void FakeSetStatus(int32_t status);
// Appends one status that a later DLLGetStatus returns.
FAKE_API void FakeQueueStatus(int32_t status);
// Text returned by one of the text exports, by its name: DLLGetBaudrate, DLLGetDeviceID,
// DLLGetDeviceVersion, DLLGetDeviceDate, DLLGetDeviceSerialNo, DLLGetDeviceArticleNo,
// DLLReadZQIC, DLLReadHIDDeviceInfo. False for any other name.
FAKE_API bool FakeSetIdentification(const char* exportName, const char* text);
// Result of an export that reports a number of its own, by its name: DLLOpenComm (default 1),
// DLLUpdateDevice (the save result, default 0), DLLReadBuildNumber, DLLGetHashDevice,
// DLLGetFWStatus, DLLFindTheHID (default 0 each). False for any other name.
FAKE_API bool FakeSetResult(const char* exportName, int32_t value);
// The counters of DLLGetTelegrams (0 and 1).
FAKE_API void FakeSetTelegrams(int32_t good, int32_t failed);
// A parameter's value bytes (at most 512), as the device would have sent them.
FAKE_API void FakeSetValue(int32_t number, const void* bytes, int32_t count);
// Copies the parameter's value area (what the program wrote last, or FakeSetValue) into `bytes`
// (at most `capacity` bytes); returns the bytes of the last write or set, 0 when none.
FAKE_API int32_t FakeGetValue(int32_t number, void* bytes, int32_t capacity);
// A cam value by number (0x6001 / 0x6002) and index (cam * 256 + track), and its read-back.
FAKE_API void FakeSetCam(int32_t number, int32_t index, int32_t value);
FAKE_API int32_t FakeGetCam(int32_t number, int32_t index);
// Appends a line of the telegram log that DLLReadLogFileLine returns.
FAKE_API void FakeAddLogLine(const char* line);
// Bytes that DLLStartFWRead and DLLDeviceBlockRead deliver (from the start; 0xFF past the end).
FAKE_API void FakeSetMemory(const uint8_t* bytes, int32_t count);
// The image and info bytes DLLStartFW was given last (copied at the call); returns the image's
// length (sizeValue + 1), 0 when none. `info10` may be null.
FAKE_API int32_t FakeGetFirmware(uint8_t* bytes, int32_t capacity, uint8_t* info10);
// Every export call since the last reset or clear, one per line, each ending with "\n".
FAKE_API const char* FakeCalls(void);
FAKE_API void FakeClearCalls(void);

#ifdef __cplusplus
} // extern "C"

#include <dlfcn.h>

#include <string>
#include <vector>

// The lines of a FakeCalls() text, one export call each.
inline std::vector<std::string> FakeCallLines(const char* calls) {
    std::vector<std::string> lines;
    std::string line;
    for (const char* c = calls; c && *c; ++c) {
        if (*c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *c;
        }
    }
    return lines;
}

// Whether one of the calls begins with `prefix` (a whole call when it ends with ")").
inline bool FakeCalled(const char* calls, const std::string& prefix) {
    for (const std::string& line : FakeCallLines(calls))
        if (line.rfind(prefix, 0) == 0 &&
            (prefix.empty() || prefix.back() != ')' || line == prefix))
            return true;
    return false;
}

// The control functions of a loaded fake, resolved by name.
struct TFakeLinkControl {
    decltype(&FakeReset) Reset = nullptr;
    decltype(&FakeSetStatus) SetStatus = nullptr;
    decltype(&FakeQueueStatus) QueueStatus = nullptr;
    decltype(&FakeSetIdentification) SetIdentification = nullptr;
    decltype(&FakeSetResult) SetResult = nullptr;
    decltype(&FakeSetTelegrams) SetTelegrams = nullptr;
    decltype(&FakeSetValue) SetValue = nullptr;
    decltype(&FakeGetValue) GetValue = nullptr;
    decltype(&FakeSetCam) SetCam = nullptr;
    decltype(&FakeGetCam) GetCam = nullptr;
    decltype(&FakeAddLogLine) AddLogLine = nullptr;
    decltype(&FakeSetMemory) SetMemory = nullptr;
    decltype(&FakeGetFirmware) GetFirmware = nullptr;
    decltype(&FakeCalls) Calls = nullptr;
    decltype(&FakeClearCalls) ClearCalls = nullptr;

    // Resolves every control function in the library `handle`; false when one is missing.
    bool Bind(void* handle) {
        return Resolve(handle, Reset, "FakeReset") && Resolve(handle, SetStatus, "FakeSetStatus") &&
               Resolve(handle, QueueStatus, "FakeQueueStatus") &&
               Resolve(handle, SetIdentification, "FakeSetIdentification") &&
               Resolve(handle, SetResult, "FakeSetResult") &&
               Resolve(handle, SetTelegrams, "FakeSetTelegrams") &&
               Resolve(handle, SetValue, "FakeSetValue") &&
               Resolve(handle, GetValue, "FakeGetValue") && Resolve(handle, SetCam, "FakeSetCam") &&
               Resolve(handle, GetCam, "FakeGetCam") &&
               Resolve(handle, AddLogLine, "FakeAddLogLine") &&
               Resolve(handle, SetMemory, "FakeSetMemory") &&
               Resolve(handle, GetFirmware, "FakeGetFirmware") &&
               Resolve(handle, Calls, "FakeCalls") && Resolve(handle, ClearCalls, "FakeClearCalls");
    }

private:
    template <typename Function>
    static bool Resolve(void* handle, Function& slot, const char* name) {
        slot = handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
        return slot != nullptr;
    }
};
#endif // __cplusplus
