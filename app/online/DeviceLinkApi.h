// The device-link library as the program sees it: one loaded shared library and the function
// pointers of the 60 exports the program calls, bound by name. Every device call of the program
// goes through `DeviceLinkApi()`, and only while it is bound completely.
#pragma once

#include "devlink/QntlExports.h"

#include <QString>
#include <cstdint>

// The exports the program uses, in the order they are bound; each pointer named after its export.
// `DLLSetDeviceArticleNo` and `DLLSetDeviceSerialNo` are exported but not used.
#define QNTL_BOUND_EXPORTS(X)                                                                      \
    X(DLLGetName)                                                                                  \
    X(DLLGetVersion)                                                                               \
    X(DLLOpenComm)                                                                                 \
    X(DLLCloseComm)                                                                                \
    X(DLLGetStatus)                                                                                \
    X(DLLGetFWStatus)                                                                              \
    X(DLLGetBaudrate)                                                                              \
    X(DLLGetDeviceID)                                                                              \
    X(DLLReadZQIC)                                                                                 \
    X(DLLReadBuildNumber)                                                                          \
    X(DLLGetDeviceVersion)                                                                         \
    X(DLLGetDeviceDate)                                                                            \
    X(DLLGetDeviceArticleNo)                                                                       \
    X(DLLGetDeviceSerialNo)                                                                        \
    X(DLLReadUChar)                                                                                \
    X(DLLReadUShort)                                                                               \
    X(DLLReadULong)                                                                                \
    X(DLLReadChar)                                                                                 \
    X(DLLReadShort)                                                                                \
    X(DLLReadLong)                                                                                 \
    X(DLLRead64Bit)                                                                                \
    X(DLLRead64BitHuge)                                                                            \
    X(DLLReadFloat)                                                                                \
    X(DLLReadString)                                                                               \
    X(DLLWriteUChar)                                                                               \
    X(DLLWriteUShort)                                                                              \
    X(DLLWriteULong)                                                                               \
    X(DLLWriteChar)                                                                                \
    X(DLLWriteShort)                                                                               \
    X(DLLWriteLong)                                                                                \
    X(DLLWrite64Bit)                                                                               \
    X(DLLWrite64BitHuge)                                                                           \
    X(DLLWriteFloat)                                                                               \
    X(DLLWriteString)                                                                              \
    X(DLLStartFW)                                                                                  \
    X(DLLDeviceBlockRead)                                                                          \
    X(DLLStartFWRead)                                                                              \
    X(DLLWriteSerialNo)                                                                            \
    X(DLLWriteArticleNo)                                                                           \
    X(DLLWriteZQICNo)                                                                              \
    X(DLLDeviceResetActivate)                                                                      \
    X(DLLAddPrmItem)                                                                               \
    X(DLLClearPrmList)                                                                             \
    X(DLLStartCycle)                                                                               \
    X(DLLUpdateList)                                                                               \
    X(DLLUpdateDevice)                                                                             \
    X(DLLStopCycle)                                                                                \
    X(DLLClearNockenList)                                                                          \
    X(DLLAddNockenItem)                                                                            \
    X(DLLWriteNocken)                                                                              \
    X(DLLReadNocken)                                                                               \
    X(DLLGetTelegrams)                                                                             \
    X(DLLReadLogFileLine)                                                                          \
    X(DLLSetOnlyOneCycleParameter)                                                                 \
    X(DLLSetLogFileState)                                                                          \
    X(DLLFindTheHID)                                                                               \
    X(DLLReadHIDDeviceInfo)                                                                        \
    X(DLLSetZQICEnableState)                                                                       \
    X(DLLSetBuildNumberEnableState)                                                                \
    X(DLLGetHashDevice)

inline constexpr int kBoundExportCount = 60;

// The function pointers, all empty until a library is bound completely.
struct TDeviceLinkFunctions {
#define QNTL_DECLARE_POINTER(name) name##Proc name = nullptr;
    QNTL_BOUND_EXPORTS(QNTL_DECLARE_POINTER)
#undef QNTL_DECLARE_POINTER
};

// Outcome of one attempt to load and bind a library.
struct TBindResult {
    enum Outcome {
        Bound,         // loaded and all 60 exports bound
        NoFile,        // the file does not exist (error code 126)
        NotLoadable,   // the file exists but the loader refused it (error code 193)
        NameRule,      // loaded, but the library name lacks "QNTL": nothing bound
        MissingExport, // loaded, but an export is missing (`MissingName`, the first in bind order)
    };
    Outcome Result = NoFile;
    // 0 when the file was loaded, otherwise 126 (no file) or 193 (any other failure).
    uint32_t ErrorCode = 0;
    QString LoaderError; // the loader's own text when it failed
    QString MissingName;

    bool Ok() const { return Result == Bound; }
    bool Loaded() const { return ErrorCode == 0; }
};

class TDeviceLinkApi : public TDeviceLinkFunctions {
public:
    TDeviceLinkApi() = default;
    TDeviceLinkApi(const TDeviceLinkApi&) = delete;
    TDeviceLinkApi& operator=(const TDeviceLinkApi&) = delete;
    ~TDeviceLinkApi(); // frees the library

    // Loads the library file at `path` (immediate binding, local symbols) and binds the 60 exports
    // in order when `libraryName` contains "QNTL" (case-sensitive). Only a complete binding
    // replaces the library bound before, which is freed after the new one is bound; any failure
    // frees the new file and leaves the library bound before, its pointers and its state as they
    // were.
    TBindResult Load(const QString& path, const QString& libraryName);

    // Frees the library (when one is loaded), forgets its handle, clears the pointers. A freed
    // library gets a `DLLCloseComm` first (nothing without a link), also when a new one replaces
    // it.
    void Unload();

    bool IsBound() const { return Handle != nullptr; }
    // The loader's handle of the bound library (for dlsym of test hooks); null when none.
    void* LibraryHandle() const { return Handle; }
    const QString& LibraryPath() const { return Path; }

private:
    void* Handle = nullptr;
    QString Path;
};

// The program's one binding. Never destroyed: the library stays mapped until the process ends, so
// a link thread still running at exit cannot lose its code.
TDeviceLinkApi& DeviceLinkApi();

// The online functions are enabled: a library is bound completely and nothing disabled them since.
extern bool DllLoaded;
// Result of the last load attempt: 0 loaded, 126 file missing, 193 file not loadable.
extern uint32_t LoadLibraryError;
