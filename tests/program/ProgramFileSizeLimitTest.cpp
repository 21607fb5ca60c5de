// The real program started as a process: a write beyond the file-size limit (ulimit -f) must not
// end it. The kernel sends SIGXFSZ for such a write, and its default action ends the process with
// all unsaved edits; the program ignores the signal from its start, so the write fails with its
// error and the save reports it like a full disk.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kStartTimeoutMs = 30000;

QString ProgramBinary() {
    return QStringLiteral(QNTL_BINARY_DIR "/Quantrel");
}

// The signals a process ignores, from the "SigIgn:" line of its status.
quint64 IgnoredSignals(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

TEST(ProgramFileSizeLimit, TheRunningProgramIgnoresTheFileSizeSignal) {
    ASSERT_TRUE(QFileInfo(ProgramBinary()).isExecutable())
        << "build the program first: " << ProgramBinary().toStdString();
    QTemporaryDir folder;
    QTemporaryDir locks;
    const QString log = folder.filePath(QStringLiteral("run.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), locks.path());
    env.insert(QStringLiteral("QNTL_TEST_LOG"), log);
    env.insert(QStringLiteral("QNTL_TEST_ANSWERS"), QString());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder.path());
    program.setProgram(ProgramBinary());
    program.start();
    ASSERT_TRUE(program.waitForStarted(kStartTimeoutMs));

    const auto running = [&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("= Application Run");
    };
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!running() && !deadline.hasExpired() && !program.waitForFinished(10))
        ;
    ASSERT_TRUE(running()) << "the program did not reach its message loop";
    const quint64 ignored = IgnoredSignals(program.processId());
    EXPECT_TRUE(ignored & (quint64(1) << (SIGXFSZ - 1))) << "SigIgn " << std::hex << ignored;
    program.kill();
    program.waitForFinished(kStartTimeoutMs);
}

} // namespace
