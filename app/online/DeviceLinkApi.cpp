#include "app/online/DeviceLinkApi.h"

#include <QFileInfo>
#include <dlfcn.h>

bool DllLoaded = false;
uint32_t LoadLibraryError = 0;

namespace {

constexpr uint32_t kErrorNoFile = 126;
constexpr uint32_t kErrorNotLoadable = 193;

template <typename Function> bool BindFunction(void* handle, Function& slot, const char* name) {
    slot = reinterpret_cast<Function>(dlsym(handle, name));
    return slot != nullptr;
}

// Binds every export in order into `functions`; the first name not found, or empty when all were.
QString BindDeviceLinkFunctions(void* handle, TDeviceLinkFunctions& functions) {
#define QNTL_BIND_POINTER(name)                                                                    \
    if (!BindFunction(handle, functions.name, #name))                                              \
        return QStringLiteral(#name);
    QNTL_BOUND_EXPORTS(QNTL_BIND_POINTER)
#undef QNTL_BIND_POINTER
    return {};
}

// Frees a bound library. A link still open is closed first: its thread runs the library's code,
// which must not go away beneath it.
void FreeLibrary(void* handle, DLLCloseCommProc closeComm) {
    if (closeComm)
        closeComm();
    dlclose(handle);
}

} // namespace

TDeviceLinkApi::~TDeviceLinkApi() {
    Unload();
}

TBindResult TDeviceLinkApi::Load(const QString& path, const QString& libraryName) {
    TBindResult result;
    const QByteArray file = QFile::encodeName(path);
    dlerror();
    void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        result.LoaderError = QString::fromLocal8Bit(error ? error : "");
        result.ErrorCode = QFileInfo::exists(path) ? kErrorNotLoadable : kErrorNoFile;
        result.Result =
            result.ErrorCode == kErrorNoFile ? TBindResult::NoFile : TBindResult::NotLoadable;
        return result;
    }

    TDeviceLinkFunctions candidate;
    if (!libraryName.contains(QStringLiteral("QNTL"), Qt::CaseSensitive)) {
        result.Result = TBindResult::NameRule;
    } else {
        result.MissingName = BindDeviceLinkFunctions(handle, candidate);
        result.Result =
            result.MissingName.isEmpty() ? TBindResult::Bound : TBindResult::MissingExport;
    }
    if (!result.Ok()) {
        // Nothing of this file is used; the library bound before stays.
        dlclose(handle);
        return result;
    }

    void* previous = Handle;
    const DLLCloseCommProc previousCloseComm = DLLCloseComm;
    static_cast<TDeviceLinkFunctions&>(*this) = candidate;
    Handle = handle;
    Path = path;
    if (previous)
        FreeLibrary(previous, previousCloseComm);
    return result;
}

void TDeviceLinkApi::Unload() {
    void* handle = Handle;
    const DLLCloseCommProc closeComm = DLLCloseComm;
    static_cast<TDeviceLinkFunctions&>(*this) = TDeviceLinkFunctions{};
    Handle = nullptr;
    Path.clear();
    if (handle)
        FreeLibrary(handle, closeComm);
}

TDeviceLinkApi& DeviceLinkApi() {
    static TDeviceLinkApi* api = new TDeviceLinkApi;
    return *api;
}
