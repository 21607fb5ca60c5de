// The device-link library's exported interface: every function the shared library exports, with
// its exact name and argument types, and a pointer type per function for binding by name at run
// time. This header is the contract between the library (C++17) and the program (C++20), which
// loads the library with dlopen and never links it.
//
// Two builds come from one source: QNTLDLL exports all 62 functions and the data item
// `_USB_HID_Form`; the older QNTL30x exports only the 56 functions with ordinals 1 to 56 (marked
// "both builds" below) and no data item. `kQntlExports` at the end lists every export with its
// ordinal and builds, for the linker version script and for checks of the export directory.
//
// Conventions of every export:
// - `extern "C"`, default calling convention, never throws; safe to call with no link open.
// - A parameter number is passed as int32_t of which the low 16 bits count.
// - A returned `const char*` points into a buffer of the library: static texts (`DLLGetName`,
//   `DLLGetVersion`) stay valid while the library is loaded, every other text until the next call
//   of any export on the same thread. It is never null; "no text" is "".
// - Caller-provided buffers are named with their size.
#ifndef QNTL_EXPORTS_H
#define QNTL_EXPORTS_H

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdbool.h>
#include <stdint.h>
#endif

// Marks an export: the library is built with hidden visibility and a version script, so only
// these names leave it. Harmless where the header is only read for its declarations.
#if defined(__GNUC__)
#define QNTL_API __attribute__((visibility("default")))
#else
#define QNTL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- Link and status ---------------------------------------------------------------------------

// Both builds. "QNTLDLL.DLL" (older build "QNTL30x.DLL").
QNTL_API const char* DLLGetName(void);
// Both builds. "3.1.7" (older build "3.1.x").
QNTL_API const char* DLLGetVersion(void);
// Both builds. Opens a link: `port` is the serial device (codes 1 to 8), the TCP/IP address
// (10, optionally ":port") or the USB-HID product id text (11); ignored for the I2C bus (9).
// `charDelayUs` and `cmdDelayUs` in microseconds (for code 11 `cmdDelayUs` is the HID cycle in ms).
// Returns false when the link could not be started (call DLLCloseComm then); also false while a
// link exists, which is left running.
QNTL_API bool DLLOpenComm(const char* port, uint8_t interfaceCode, int32_t charDelayUs,
                          int32_t cmdDelayUs, int32_t osClass, uint8_t deviceNumber);
// Both builds. Ends the link and waits for its thread; nothing without a link.
QNTL_API void DLLCloseComm(void);
// Both builds. CommState + 256 * valid-answer count (16-bit count taken as signed); 0 without a
// link.
QNTL_API int32_t DLLGetStatus(void);
// Both builds. Block counter of the running firmware write or memory read.
QNTL_API int32_t DLLGetFWStatus(void);
// Both builds. Link text such as "115200 Bit/s" or "TCP/IP"; "" until the link search set it.
QNTL_API const char* DLLGetBaudrate(void);
// Both builds. Identification texts: device id (0x8000), software version (0x8001), software date
// (0x8002), serial number in decimal (0x8031), article number in decimal (0x8030).
QNTL_API const char* DLLGetDeviceID(void);
QNTL_API const char* DLLGetDeviceVersion(void);
QNTL_API const char* DLLGetDeviceDate(void);
QNTL_API const char* DLLGetDeviceSerialNo(void);
QNTL_API const char* DLLGetDeviceArticleNo(void);
// Both builds. The ZQIC, up to 8 characters; "" when not read or not valid.
QNTL_API const char* DLLReadZQIC(void);
// Newer build only. Build number (0x8004); 0 when not read.
QNTL_API int32_t DLLReadBuildNumber(void);
// Newer build only. The last probe answered 72.
QNTL_API bool DLLGetHashDevice(void);
// Newer build only. Replace the article / serial text by the decimal text of `number` (the serial
// by its low 16 bits, unsigned); no telegram.
QNTL_API void DLLSetDeviceArticleNo(int32_t number);
QNTL_API void DLLSetDeviceSerialNo(int32_t number);
// Both builds. which 0: good cyclic reads, 1: failed cyclic reads, other: 0.
QNTL_API int32_t DLLGetTelegrams(int32_t which);

// ---- Lists -------------------------------------------------------------------------------------

// Both builds. Registers a parameter (cyclic and writePending: nonzero = set).
QNTL_API void DLLAddPrmItem(int16_t number, uint8_t typeCode, int16_t length, uint8_t cyclic,
                            uint8_t writePending);
// Both builds. Discards the parameter list until the next link.
QNTL_API void DLLClearPrmList(void);
// Both builds. Registers a cam item: number 0x6001 (start) or 0x6002 (end), index cam * 256 +
// track.
QNTL_API void DLLAddNockenItem(int16_t number, int16_t index, uint8_t writePending);
// Both builds. Discards the cam list until the next link.
QNTL_API void DLLClearNockenList(void);
// Both builds. True when found; `value` := the cam value, 0 when not found.
QNTL_API bool DLLReadNocken(int32_t number, int32_t* value, int32_t index);
// Both builds. True when found; stores the value and the write-pending flag.
QNTL_API bool DLLWriteNocken(int32_t number, const int32_t* value, uint8_t writePending,
                             int32_t index);
// Both builds. While enabled and `number` is registered, cyclic reading reads only that parameter.
// Returns `enable`.
QNTL_API uint8_t DLLSetOnlyOneCycleParameter(int16_t number, uint8_t enable);

// ---- Value reads: store the value at `value` and return it; 0 for an unregistered number
// ---------

QNTL_API uint8_t DLLReadUChar(int32_t number, uint8_t* value);    // both builds
QNTL_API uint16_t DLLReadUShort(int32_t number, uint16_t* value); // both builds
QNTL_API uint32_t DLLReadULong(int32_t number, uint32_t* value);  // both builds
QNTL_API int8_t DLLReadChar(int32_t number, int8_t* value);       // both builds
QNTL_API int16_t DLLReadShort(int32_t number, int16_t* value);    // both builds
QNTL_API int32_t DLLReadLong(int32_t number, int32_t* value);     // both builds
QNTL_API void DLLRead64Bit(int32_t number, int64_t* value);       // both builds
QNTL_API void DLLRead64BitHuge(int32_t number, int64_t* value);   // both builds, as DLLRead64Bit
// Both builds. Returns the float's 32 bits as an integer.
QNTL_API int32_t DLLReadFloat(int32_t number, float* value);
// Both builds. Copies the text (at most 255 characters and the zero) into `buffer256`, which must
// hold 256 bytes, and returns `buffer256`.
QNTL_API char* DLLReadString(int32_t number, char* buffer256);

// ---- Value writes: true when the number is registered; the low byte of writePending counts -----

QNTL_API bool DLLWriteUChar(int32_t number, const uint8_t* value, int32_t writePending);
QNTL_API bool DLLWriteUShort(int32_t number, const uint16_t* value, int32_t writePending);
QNTL_API bool DLLWriteULong(int32_t number, const uint32_t* value, int32_t writePending);
QNTL_API bool DLLWriteChar(int32_t number, const int8_t* value, int32_t writePending);
QNTL_API bool DLLWriteShort(int32_t number, const int16_t* value, int32_t writePending);
QNTL_API bool DLLWriteLong(int32_t number, const int32_t* value, int32_t writePending);
QNTL_API bool DLLWrite64Bit(int32_t number, const int64_t* value, int32_t writePending);
QNTL_API bool DLLWrite64BitHuge(int32_t number, const int64_t* value, int32_t writePending);
QNTL_API bool DLLWriteFloat(int32_t number, const float* value, int32_t writePending);
// `text`: zero-terminated, at most 511 characters are taken.
QNTL_API bool DLLWriteString(int32_t number, const char* text, int32_t writePending);

// ---- Commands: each sets CommState and returns the new state unless noted -----------------------

// Both builds. In state 3 with a parameter list: state 6; otherwise the unchanged state.
QNTL_API int32_t DLLStartCycle(void);
// Both builds. State 3 when a parameter list exists.
QNTL_API void DLLStopCycle(void);
// Both builds. State 4 (read all) when a parameter list exists.
QNTL_API void DLLUpdateList(void);
// Both builds. start nonzero: state 5 (write, save, read back) when a parameter list exists.
// Always returns the result of the last save (0 = saved).
QNTL_API uint16_t DLLUpdateDevice(uint8_t start);
// Both builds. Firmware write, returns 9. `image` holds sizeValue + 1 bytes, `info10` 10 bytes;
// both stay the caller's and must stay valid until state 13 or the end of the link.
QNTL_API int32_t DLLStartFW(int32_t startAddress, int32_t sizeValue, int32_t checksum,
                            const uint8_t* image, const uint8_t* info10, uint8_t withInfo);
// Both builds. Memory read into `buffer` (sizeValue + 1 bytes), returns 14; done in state 16.
QNTL_API int32_t DLLStartFWRead(int32_t startAddress, int32_t sizeValue, uint8_t* buffer);
// Both builds. Device block read into `buffer32` (32 bytes), returns 21; done in state 16.
QNTL_API int32_t DLLDeviceBlockRead(uint8_t* buffer32);
// Both builds. Write the article number, returns 17; done in 18.
QNTL_API int32_t DLLWriteArticleNo(int32_t number);
// Both builds. Write the serial number (low 16 bits), returns 19; done in 20.
QNTL_API int32_t DLLWriteSerialNo(int32_t number);
// Newer build only. Write the 8-byte ZQIC, returns 23; done in 24.
QNTL_API int32_t DLLWriteZQICNo(const uint8_t* zqic8);
// Both builds. Device reset, returns 22; repeated until the caller changes the state or closes.
QNTL_API int32_t DLLDeviceResetActivate(void);

// ---- Options and log ---------------------------------------------------------------------------

// Both builds. Telegram log lines are stored only while on; returns `on`.
QNTL_API uint8_t DLLSetLogFileState(uint8_t on);
// Both builds. Identification also reads the ZQIC; returns `on`.
QNTL_API uint8_t DLLSetZQICEnableState(uint8_t on);
// Newer build only. Identification also reads the build number; returns `on`.
QNTL_API uint8_t DLLSetBuildNumberEnableState(uint8_t on);
// Both builds. Log line `index`; "" past the end. Readable after DLLCloseComm until the next link.
QNTL_API const char* DLLReadLogFileLine(int32_t index);

// ---- USB-HID -----------------------------------------------------------------------------------

// Both builds (the older one answers false without searching). The program passes vendor 0x0403.
QNTL_API bool DLLFindTheHID(int32_t productId, int32_t vendorId);
// Both builds. Device path of the device found, "" when none (older build: "not valid").
QNTL_API const char* DLLReadHIDDeviceInfo(void);

// Newer build only: a data export named after the USB-HID object; always null and not used by the
// program.
QNTL_API extern void* _USB_HID_Form;

// ---- Pointer types for binding by name ---------------------------------------------------------

typedef const char* (*DLLGetNameProc)(void);
typedef const char* (*DLLGetVersionProc)(void);
typedef bool (*DLLOpenCommProc)(const char*, uint8_t, int32_t, int32_t, int32_t, uint8_t);
typedef void (*DLLCloseCommProc)(void);
typedef int32_t (*DLLGetStatusProc)(void);
typedef int32_t (*DLLGetFWStatusProc)(void);
typedef const char* (*DLLGetBaudrateProc)(void);
typedef const char* (*DLLGetDeviceIDProc)(void);
typedef const char* (*DLLGetDeviceVersionProc)(void);
typedef const char* (*DLLGetDeviceDateProc)(void);
typedef const char* (*DLLGetDeviceSerialNoProc)(void);
typedef const char* (*DLLGetDeviceArticleNoProc)(void);
typedef const char* (*DLLReadZQICProc)(void);
typedef int32_t (*DLLReadBuildNumberProc)(void);
typedef bool (*DLLGetHashDeviceProc)(void);
typedef void (*DLLSetDeviceArticleNoProc)(int32_t);
typedef void (*DLLSetDeviceSerialNoProc)(int32_t);
typedef int32_t (*DLLGetTelegramsProc)(int32_t);
typedef void (*DLLAddPrmItemProc)(int16_t, uint8_t, int16_t, uint8_t, uint8_t);
typedef void (*DLLClearPrmListProc)(void);
typedef void (*DLLAddNockenItemProc)(int16_t, int16_t, uint8_t);
typedef void (*DLLClearNockenListProc)(void);
typedef bool (*DLLReadNockenProc)(int32_t, int32_t*, int32_t);
typedef bool (*DLLWriteNockenProc)(int32_t, const int32_t*, uint8_t, int32_t);
typedef uint8_t (*DLLSetOnlyOneCycleParameterProc)(int16_t, uint8_t);
typedef uint8_t (*DLLReadUCharProc)(int32_t, uint8_t*);
typedef uint16_t (*DLLReadUShortProc)(int32_t, uint16_t*);
typedef uint32_t (*DLLReadULongProc)(int32_t, uint32_t*);
typedef int8_t (*DLLReadCharProc)(int32_t, int8_t*);
typedef int16_t (*DLLReadShortProc)(int32_t, int16_t*);
typedef int32_t (*DLLReadLongProc)(int32_t, int32_t*);
typedef void (*DLLRead64BitProc)(int32_t, int64_t*);
typedef void (*DLLRead64BitHugeProc)(int32_t, int64_t*);
typedef int32_t (*DLLReadFloatProc)(int32_t, float*);
typedef char* (*DLLReadStringProc)(int32_t, char*);
typedef bool (*DLLWriteUCharProc)(int32_t, const uint8_t*, int32_t);
typedef bool (*DLLWriteUShortProc)(int32_t, const uint16_t*, int32_t);
typedef bool (*DLLWriteULongProc)(int32_t, const uint32_t*, int32_t);
typedef bool (*DLLWriteCharProc)(int32_t, const int8_t*, int32_t);
typedef bool (*DLLWriteShortProc)(int32_t, const int16_t*, int32_t);
typedef bool (*DLLWriteLongProc)(int32_t, const int32_t*, int32_t);
typedef bool (*DLLWrite64BitProc)(int32_t, const int64_t*, int32_t);
typedef bool (*DLLWrite64BitHugeProc)(int32_t, const int64_t*, int32_t);
typedef bool (*DLLWriteFloatProc)(int32_t, const float*, int32_t);
typedef bool (*DLLWriteStringProc)(int32_t, const char*, int32_t);
typedef int32_t (*DLLStartCycleProc)(void);
typedef void (*DLLStopCycleProc)(void);
typedef void (*DLLUpdateListProc)(void);
typedef uint16_t (*DLLUpdateDeviceProc)(uint8_t);
typedef int32_t (*DLLStartFWProc)(int32_t, int32_t, int32_t, const uint8_t*, const uint8_t*,
                                  uint8_t);
typedef int32_t (*DLLStartFWReadProc)(int32_t, int32_t, uint8_t*);
typedef int32_t (*DLLDeviceBlockReadProc)(uint8_t*);
typedef int32_t (*DLLWriteArticleNoProc)(int32_t);
typedef int32_t (*DLLWriteSerialNoProc)(int32_t);
typedef int32_t (*DLLWriteZQICNoProc)(const uint8_t*);
typedef int32_t (*DLLDeviceResetActivateProc)(void);
typedef uint8_t (*DLLSetLogFileStateProc)(uint8_t);
typedef uint8_t (*DLLSetZQICEnableStateProc)(uint8_t);
typedef uint8_t (*DLLSetBuildNumberEnableStateProc)(uint8_t);
typedef const char* (*DLLReadLogFileLineProc)(int32_t);
typedef bool (*DLLFindTheHIDProc)(int32_t, int32_t);
typedef const char* (*DLLReadHIDDeviceInfoProc)(void);

#ifdef __cplusplus
} // extern "C"

#include <type_traits>

// Each pointer type is the type of its function's address: a declaration and its pointer type
// cannot drift apart.
#define QNTL_CHECK_PROC(name) static_assert(std::is_same<decltype(&name), name##Proc>::value, #name)
QNTL_CHECK_PROC(DLLGetName);
QNTL_CHECK_PROC(DLLGetVersion);
QNTL_CHECK_PROC(DLLOpenComm);
QNTL_CHECK_PROC(DLLCloseComm);
QNTL_CHECK_PROC(DLLGetStatus);
QNTL_CHECK_PROC(DLLGetFWStatus);
QNTL_CHECK_PROC(DLLGetBaudrate);
QNTL_CHECK_PROC(DLLGetDeviceID);
QNTL_CHECK_PROC(DLLGetDeviceVersion);
QNTL_CHECK_PROC(DLLGetDeviceDate);
QNTL_CHECK_PROC(DLLGetDeviceSerialNo);
QNTL_CHECK_PROC(DLLGetDeviceArticleNo);
QNTL_CHECK_PROC(DLLReadZQIC);
QNTL_CHECK_PROC(DLLReadBuildNumber);
QNTL_CHECK_PROC(DLLGetHashDevice);
QNTL_CHECK_PROC(DLLSetDeviceArticleNo);
QNTL_CHECK_PROC(DLLSetDeviceSerialNo);
QNTL_CHECK_PROC(DLLGetTelegrams);
QNTL_CHECK_PROC(DLLAddPrmItem);
QNTL_CHECK_PROC(DLLClearPrmList);
QNTL_CHECK_PROC(DLLAddNockenItem);
QNTL_CHECK_PROC(DLLClearNockenList);
QNTL_CHECK_PROC(DLLReadNocken);
QNTL_CHECK_PROC(DLLWriteNocken);
QNTL_CHECK_PROC(DLLSetOnlyOneCycleParameter);
QNTL_CHECK_PROC(DLLReadUChar);
QNTL_CHECK_PROC(DLLReadUShort);
QNTL_CHECK_PROC(DLLReadULong);
QNTL_CHECK_PROC(DLLReadChar);
QNTL_CHECK_PROC(DLLReadShort);
QNTL_CHECK_PROC(DLLReadLong);
QNTL_CHECK_PROC(DLLRead64Bit);
QNTL_CHECK_PROC(DLLRead64BitHuge);
QNTL_CHECK_PROC(DLLReadFloat);
QNTL_CHECK_PROC(DLLReadString);
QNTL_CHECK_PROC(DLLWriteUChar);
QNTL_CHECK_PROC(DLLWriteUShort);
QNTL_CHECK_PROC(DLLWriteULong);
QNTL_CHECK_PROC(DLLWriteChar);
QNTL_CHECK_PROC(DLLWriteShort);
QNTL_CHECK_PROC(DLLWriteLong);
QNTL_CHECK_PROC(DLLWrite64Bit);
QNTL_CHECK_PROC(DLLWrite64BitHuge);
QNTL_CHECK_PROC(DLLWriteFloat);
QNTL_CHECK_PROC(DLLWriteString);
QNTL_CHECK_PROC(DLLStartCycle);
QNTL_CHECK_PROC(DLLStopCycle);
QNTL_CHECK_PROC(DLLUpdateList);
QNTL_CHECK_PROC(DLLUpdateDevice);
QNTL_CHECK_PROC(DLLStartFW);
QNTL_CHECK_PROC(DLLStartFWRead);
QNTL_CHECK_PROC(DLLDeviceBlockRead);
QNTL_CHECK_PROC(DLLWriteArticleNo);
QNTL_CHECK_PROC(DLLWriteSerialNo);
QNTL_CHECK_PROC(DLLWriteZQICNo);
QNTL_CHECK_PROC(DLLDeviceResetActivate);
QNTL_CHECK_PROC(DLLSetLogFileState);
QNTL_CHECK_PROC(DLLSetZQICEnableState);
QNTL_CHECK_PROC(DLLSetBuildNumberEnableState);
QNTL_CHECK_PROC(DLLReadLogFileLine);
QNTL_CHECK_PROC(DLLFindTheHID);
QNTL_CHECK_PROC(DLLReadHIDDeviceInfo);
#undef QNTL_CHECK_PROC

// One export of the library: its name, its ordinal in the export directory (0 for the data item),
// and whether the older build has it (ordinals 1 to 56).
struct QntlExportInfo {
    const char* Name;
    int Ordinal;
    bool InOlderBuild;
};

// Every export of the newer build in ordinal order, the data item last.
inline constexpr QntlExportInfo kQntlExports[] = {
    {"DLLGetName", 1, true},
    {"DLLGetVersion", 2, true},
    {"DLLOpenComm", 3, true},
    {"DLLCloseComm", 4, true},
    {"DLLGetStatus", 5, true},
    {"DLLGetBaudrate", 6, true},
    {"DLLGetDeviceID", 7, true},
    {"DLLGetDeviceVersion", 8, true},
    {"DLLGetDeviceDate", 9, true},
    {"DLLStartCycle", 10, true},
    {"DLLUpdateList", 11, true},
    {"DLLUpdateDevice", 12, true},
    {"DLLReadUChar", 13, true},
    {"DLLReadUShort", 14, true},
    {"DLLReadULong", 15, true},
    {"DLLReadChar", 16, true},
    {"DLLReadShort", 17, true},
    {"DLLReadLong", 18, true},
    {"DLLReadFloat", 19, true},
    {"DLLReadString", 20, true},
    {"DLLWriteUChar", 21, true},
    {"DLLWriteUShort", 22, true},
    {"DLLWriteULong", 23, true},
    {"DLLWriteChar", 24, true},
    {"DLLWriteShort", 25, true},
    {"DLLWriteLong", 26, true},
    {"DLLWriteFloat", 27, true},
    {"DLLWriteString", 28, true},
    {"DLLAddPrmItem", 29, true},
    {"DLLClearPrmList", 30, true},
    {"DLLStopCycle", 31, true},
    {"DLLGetDeviceArticleNo", 32, true},
    {"DLLGetDeviceSerialNo", 33, true},
    {"DLLGetFWStatus", 34, true},
    {"DLLStartFW", 35, true},
    {"DLLStartFWRead", 36, true},
    {"DLLWriteArticleNo", 37, true},
    {"DLLWriteSerialNo", 38, true},
    {"DLLDeviceBlockRead", 39, true},
    {"DLLRead64Bit", 40, true},
    {"DLLWrite64Bit", 41, true},
    {"DLLAddNockenItem", 42, true},
    {"DLLClearNockenList", 43, true},
    {"DLLWriteNocken", 44, true},
    {"DLLReadNocken", 45, true},
    {"DLLGetTelegrams", 46, true},
    {"DLLDeviceResetActivate", 47, true},
    {"DLLRead64BitHuge", 48, true},
    {"DLLWrite64BitHuge", 49, true},
    {"DLLReadLogFileLine", 50, true},
    {"DLLSetOnlyOneCycleParameter", 51, true},
    {"DLLSetLogFileState", 52, true},
    {"DLLFindTheHID", 53, true},
    {"DLLReadHIDDeviceInfo", 54, true},
    {"DLLReadZQIC", 55, true},
    {"DLLSetZQICEnableState", 56, true},
    {"DLLSetDeviceArticleNo", 57, false},
    {"DLLSetDeviceSerialNo", 58, false},
    {"DLLWriteZQICNo", 59, false},
    {"DLLReadBuildNumber", 60, false},
    {"DLLSetBuildNumberEnableState", 61, false},
    {"DLLGetHashDevice", 62, false},
    {"_USB_HID_Form", 0, false},
};

inline constexpr int kQntlExportCount = 63;      // 62 functions and the data item
inline constexpr int kQntlOlderExportCount = 56; // functions 1 to 56, no data item
static_assert(sizeof(kQntlExports) / sizeof(kQntlExports[0]) == kQntlExportCount,
              "every export listed once");
#endif // __cplusplus

#endif // QNTL_EXPORTS_H
