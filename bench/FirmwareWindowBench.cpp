// A 64 KiB firmware update over TCP against the device simulator, through the firmware window and
// the online timer's 50 ms dispatch, against the library's own firmware write (the export called
// directly and its status polled at once). Both run on the same link in one process; the counter
// "window_to_library" is the ratio of the two times (at most 1.05 is the goal).
#include "app/model/LanguageTable.h"
#include "app/model/TypeFileReader.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "app/tools/FirmUpdForm.h"
#include "app/tools/FirmwareImage.h"
#include "bench/OffscreenApplication.h"
#include "bench/SimulatedDevice.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kImageLength = 64 * 1024;
constexpr auto kTick = std::chrono::milliseconds(50);
// A write that has not ended by then has failed.
constexpr auto kWriteLimit = std::chrono::seconds(60);

// The program online with the simulated encoder, the firmware window created and an image held.
class OnlineProgram {
public:
    OnlineProgram() {
        EnsureOffscreenApplication();
        // Every benchmark runs in this process: the folder is left again at the end.
        PreviousDir = QDir::currentPath();
        QDir::setCurrent(Folder.path());
        const auto port =
            bench::StartSimulator(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ", Device, Error);
        if (!port)
            return;
        Window = std::make_unique<TMain>();
        Main = Window.get();
        SetLanguage(QStringLiteral("ENG"));
        QDir(Folder.path()).mkpath(QStringLiteral("Server"));
        Config.DevicePath = Folder.path() + QStringLiteral("/Server/");
        Config.LocalDevicePath = Folder.path() + QStringLiteral("/Devices/");
        Config.FileCopyAtStartup = false;
        QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                    Config.DevicePath + QStringLiteral("SingleTurn.ZQ"));
        Window->RefreshDeviceList(true);
        if (!DeviceLinkApi()
                 .Load(QStringLiteral(QNTL_BINARY_DIR "/DLLs/QNTLDLL.so"),
                       QStringLiteral("QNTLDLL"))
                 .Ok()) {
            Error = "QNTLDLL.so is not built";
            return;
        }
        DllLoaded = true;
        Window->CreateOnlineControls();
        Form = std::make_unique<TFirmUpdForm>();
        FirmUpdForm = Form.get();
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = QStringLiteral("127.0.0.1:") + QString::number(*port);
        StartPrmFlags = kSwitchHex; // no security copy: the write alone is measured

        std::mt19937 random(7);
        Image.resize(kImageLength);
        for (std::uint8_t& byte : Image)
            byte = static_cast<std::uint8_t>(random());
    }
    ~OnlineProgram() {
        if (Window && Window->OnlineActive)
            Window->GoOffline();
        Form.reset();
        FirmUpdForm = nullptr;
        Window.reset();
        Main = nullptr;
        DeviceLinkApi().Unload();
        DllLoaded = false;
        StartPrmFlags = 0;
        QDir::setCurrent(PreviousDir);
    }

    // Online and reading cyclically, the image held as a type file would load it.
    bool GoOnline() {
        Window->OnlineButtonClick();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Window->OnlineMachine().LinkStatus != LinkState::Cyclic) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Window->Timer1Timer();
            std::this_thread::sleep_for(kTick);
        }
        FirmwareImage.Release();
        FirmwareImage.Assign(Image);
        FirmwareImage.FirmFileName = QStringLiteral("Bench.bin");
        FirmwareImage.FirmFilePath = QStringLiteral("Bench.bin");
        FirmwareImage.FirmwareStartAddress = 0x2000;
        FirmwareImage.FirmwareLastOffset = kImageLength - 1;
        FirmwareImage.FirmwareCheckSum = static_cast<std::int32_t>(ByteSum(Image));
        FirmwareImage.FirmwareLoadState = kFirmwareImageValid;
        return true;
    }

    const char* Error = nullptr;
    QString PreviousDir;
    QTemporaryDir Folder;
    ScriptedDialogs Dialogs;
    std::unique_ptr<qntlsim::Simulator> Device;
    std::unique_ptr<TMain> Window;
    std::unique_ptr<TFirmUpdForm> Form;
    std::vector<std::uint8_t> Image;
};

// The library alone: DLLStartFW, then the status polled every 200 us until the write is done;
// -1 when the link closes or the write does not end within the limit.
double LibraryWrite(OnlineProgram& program) {
    const TDeviceLinkFunctions& api = DeviceLinkApi();
    static const std::uint8_t remark[11] = "Normal Dev";
    const auto start = std::chrono::steady_clock::now();
    api.DLLStartFW(FirmwareImage.FirmwareStartAddress, FirmwareImage.FirmwareLastOffset,
                   FirmwareImage.FirmwareCheckSum, FirmwareImage.FirmwareBuffer(), remark, 1);
    const auto deadline = start + kWriteLimit;
    for (;;) {
        const int32_t state = api.DLLGetStatus() & 0xFF;
        if (state == LinkState::FirmwareWriteDone)
            break;
        if (state == LinkState::Closed || state == LinkState::Lost ||
            std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    program.Window->GoOffline();
    return seconds;
}

// The window: the write button, then the online timer every 50 ms until the window has closed.
double WindowWrite(OnlineProgram& program) {
    program.Form->show();
    const auto start = std::chrono::steady_clock::now();
    program.Form->WriteFWButtonClick();
    auto next = start;
    while (program.Form->isVisible()) {
        next += kTick;
        std::this_thread::sleep_until(next);
        program.Window->Timer1Timer();
        if (!program.Window->OnlineActive && program.Form->isVisible())
            return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FirmwareUpdateThroughTheWindow(benchmark::State& state) {
    OnlineProgram program;
    if (program.Error) {
        state.SkipWithError(program.Error);
        return;
    }
    double library = 0;
    double window = 0;
    for (auto _ : state) {
        if (!program.GoOnline()) {
            state.SkipWithError("not online");
            return;
        }
        const double libraryRun = LibraryWrite(program);
        if (!program.GoOnline()) {
            state.SkipWithError("not online");
            return;
        }
        const double windowRun = WindowWrite(program);
        if (libraryRun <= 0 || windowRun <= 0) {
            state.SkipWithError("firmware write failed");
            return;
        }
        library += libraryRun;
        window += windowRun;
    }
    state.counters["library_s"] = library / static_cast<double>(state.iterations());
    state.counters["window_s"] = window / static_cast<double>(state.iterations());
    state.counters["window_to_library"] = library > 0 ? window / library : 0;
}
BENCHMARK(BM_FirmwareUpdateThroughTheWindow)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
