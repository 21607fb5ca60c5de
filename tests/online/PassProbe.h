// Watching the read-all and write-all passes of the real window from a test: a recorder between
// the online timer and the window's own passes, the order of the passes and of the window's trace
// lines, and the commands of a running simulator (its fault plan and its memory).
#pragma once

#include "app/online/OnlineState.h"
#include "app/program/Main.h"
#include "app/program/Trace.h"
#include "tests/common/SimulatedDevice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <string>

// Stands between the online timer and the window's passes while it lives: tells whether a pass
// runs now (also to other threads), counts the passes and notes their beginnings and ends in
// `PassLog`, together with the window's trace lines ("Press Button OFFLINE", ...).
class TPassRecorder : public TReadWriteAllOps {
public:
    explicit TPassRecorder(TMain& window)
        : Window(window), Inner(window.OnlineMachine().ReadWriteAll()) {
        Window.SetReadWriteAllOps(this);
        Current() = this;
        SetTraceSink([](const QString& line) {
            if (Current())
                Current()->PassLog << line.mid(line.indexOf(QLatin1String("= ")) + 2);
        });
    }
    ~TPassRecorder() override {
        SetTraceSink(nullptr);
        Current() = nullptr;
        Window.SetReadWriteAllOps(&Inner);
    }
    TPassRecorder(const TPassRecorder&) = delete;
    TPassRecorder& operator=(const TPassRecorder&) = delete;

    void StartCyclicTick() override { Inner.StartCyclicTick(); }
    int32_t ReadAllWait() override {
        Begin(QStringLiteral("read-all"));
        const int32_t state = Inner.ReadAllWait();
        End(QStringLiteral("read-all ended in %1").arg(state));
        return state;
    }
    bool WriteAllPass() override {
        Begin(QStringLiteral("write-all"));
        const bool goesOn = Inner.WriteAllPass();
        End(goesOn ? QStringLiteral("write-all ended") : QStringLiteral("write-all failed"));
        return goesOn;
    }
    void AfterReadAll() override { Inner.AfterReadAll(); }
    void EndOfTick() override { Inner.EndOfTick(); }
    void ClearPendingChangeStatus() override { Inner.ClearPendingChangeStatus(); }

    // The passes' lines of `PassLog` only: "read-all", "read-all ended in <state>", "write-all",
    // "write-all ended" or "write-all failed".
    QStringList Passes() const {
        QStringList passes;
        for (const QString& line : PassLog)
            if (line.startsWith(QLatin1String("read-all")) ||
                line.startsWith(QLatin1String("write-all")))
                passes << line;
        return passes;
    }
    // The same joined by " | ", as a test compares them.
    std::string PassText() const { return Passes().join(QLatin1String(" | ")).toStdString(); }

    // Runs on the program's thread right before the next pass starts (once).
    std::function<void()> BeforeNextPass;

    std::atomic<bool> InPass{false};
    std::atomic<int> Started{0};
    std::atomic<int> Ended{0};
    QStringList PassLog; // the program's thread only

private:
    static TPassRecorder*& Current() {
        static TPassRecorder* current = nullptr;
        return current;
    }
    void Begin(const QString& what) {
        if (const auto before = std::exchange(BeforeNextPass, nullptr))
            before();
        PassLog << what;
        ++Started;
        InPass = true;
    }
    void End(const QString& what) {
        InPass = false;
        ++Ended;
        PassLog << what;
    }

    TMain& Window;
    TReadWriteAllOps& Inner;
};

// Sends one command line to the running simulator and returns its answer, the first line that
// begins with `answer` ("" when none came within 10 s).
inline QString SimulatorCommand(TSimulatorProcess& simulator, const QByteArray& line,
                                const QString& answer) {
    simulator.Process.write(line + '\n');
    simulator.Process.waitForBytesWritten(5000);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        while (simulator.Process.canReadLine()) {
            const QString text = QString::fromLatin1(simulator.Process.readLine()).trimmed();
            if (text.startsWith(answer))
                return text;
        }
        simulator.Process.waitForReadyRead(100);
    }
    return {};
}

// The simulator's fault plan from now on (`rules` separated by blanks; empty: no faults).
inline bool SetSimulatorFaults(TSimulatorProcess& simulator, const QByteArray& rules) {
    return SimulatorCommand(simulator, "faults " + rules, QStringLiteral("faults:")) ==
           QStringLiteral("faults: ok");
}

// `count` bytes of the simulated device's memory from `start`.
inline QByteArray SimulatorMemory(TSimulatorProcess& simulator, quint32 start, int count) {
    const QString text = SimulatorCommand(
        simulator, "memory " + QByteArray::number(start) + ' ' + QByteArray::number(count),
        QStringLiteral("memory:"));
    return QByteArray::fromHex(text.mid(8).toLatin1());
}
