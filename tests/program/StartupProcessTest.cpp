// The real program started as a separate process: the single-instance question between two
// processes, the brand chosen by the name the program is started under, the first start in an
// empty folder. The program runs offscreen and its message boxes are answered through its test
// hooks (see app/program/main.cpp).
#include "app/program/StartUp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kStartTimeoutMs = 30000;

QString ProgramBinary() {
    return QStringLiteral(QNTL_BINARY_DIR "/Quantrel");
}

// One run of the program in its own working folder; every run of a test shares the lock folder.
class ProgramRun {
public:
    ProgramRun(const QString& lockFolder, const QString& answers,
               const QString& program = ProgramBinary()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), lockFolder);
        env.insert(QStringLiteral("QNTL_TEST_LOG"), LogFile());
        env.insert(QStringLiteral("QNTL_TEST_ANSWERS"), answers);
        Process.setProcessEnvironment(env);
        Process.setWorkingDirectory(Folder.path());
        Process.setProgram(program);
        Process.start();
        Process.waitForStarted(kStartTimeoutMs);
    }
    ~ProgramRun() {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(kStartTimeoutMs);
        }
    }

    QString LogFile() const { return Folder.filePath(QStringLiteral("run.log")); }
    QStringList Log() const {
        QFile file(LogFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool LogHas(const QString& ending) const {
        for (const QString& line : Log())
            if (line.endsWith(ending))
                return true;
        return false;
    }
    // Still running (the process's state is only brought up to date by waiting on it).
    bool Running() {
        Process.waitForFinished(0);
        return Process.state() == QProcess::Running;
    }
    // Waits until the message loop runs; false when the program ended before or took too long.
    bool ReachedMessageLoop() {
        const QString line = QStringLiteral("= Application Run");
        QDeadlineTimer deadline(kStartTimeoutMs);
        while (!LogHas(line)) {
            if (deadline.hasExpired() || Process.waitForFinished(10) ||
                Process.state() == QProcess::NotRunning)
                return LogHas(line);
        }
        return true;
    }
    QString FolderPath() const { return Folder.path(); }

    QTemporaryDir Folder;
    QProcess Process;
};

const QString kQuestionLine =
    QStringLiteral("message: Program is still running !\\nOK for another start ?");

class StartupProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(ProgramBinary()).isExecutable())
            << "build the program first: " << ProgramBinary().toStdString();
    }
    QTemporaryDir Locks;
};

TEST_F(StartupProcess, SecondStartAnsweredNoEndsWithoutAWindow) {
    ProgramRun first(Locks.path(), QString());
    ASSERT_TRUE(first.ReachedMessageLoop()) << first.Log().join('\n').toStdString();
    EXPECT_FALSE(first.Log().contains(kQuestionLine));

    ProgramRun second(Locks.path(), QStringLiteral("no"));
    ASSERT_TRUE(second.Process.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(second.Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.Process.exitCode(), 0);
    EXPECT_TRUE(second.Log().contains(kQuestionLine)) << second.Log().join('\n').toStdString();
    EXPECT_FALSE(second.LogHas(QStringLiteral("= Startup Application")));
    EXPECT_FALSE(second.LogHas(QStringLiteral("= Startup TMain")));
    EXPECT_FALSE(QFile::exists(QDir(second.FolderPath()).filePath(QStringLiteral("Quantrel.ini"))));
    EXPECT_TRUE(first.Running());
}

TEST_F(StartupProcess, SecondStartAnsweredYesRunsBesideTheFirst) {
    ProgramRun first(Locks.path(), QString());
    ASSERT_TRUE(first.ReachedMessageLoop());
    ProgramRun second(Locks.path(), QStringLiteral("yes"));
    ASSERT_TRUE(second.ReachedMessageLoop()) << second.Log().join('\n').toStdString();
    EXPECT_TRUE(second.Log().contains(kQuestionLine));
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(second.Running());
}

TEST_F(StartupProcess, AnotherBrandAsksToo) {
    QTemporaryDir links;
    const QString spindo = links.filePath(QStringLiteral("Spindo"));
    ASSERT_TRUE(QFile::link(ProgramBinary(), spindo));
    ProgramRun first(Locks.path(), QString());
    ASSERT_TRUE(first.ReachedMessageLoop());
    ProgramRun second(Locks.path(), QStringLiteral("no"), spindo);
    ASSERT_TRUE(second.Process.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(second.Process.exitCode(), 0);
    EXPECT_TRUE(second.Log().contains(kQuestionLine));
}

TEST_F(StartupProcess, FirstStartInAnEmptyFolderWritesTheConfiguration) {
    ProgramRun run(Locks.path(), QString());
    ASSERT_TRUE(run.ReachedMessageLoop());
    QFile ini(QDir(run.FolderPath()).filePath(QStringLiteral("Quantrel.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    for (const char* section :
         {"[Program]", "[Libraries]", "[DataDir]", "[COMDelay]", "[TabDir]", "[GrafikSampleTime]",
          "[Remote]", "[DeviceDir]", "[SearchRegistry]", "[Acknoledge]", "[AutoSearch]"})
        EXPECT_TRUE(text.contains(section)) << section;
    EXPECT_FALSE(text.contains("[Help]"));
    EXPECT_FALSE(text.contains("Option="));

    // The whole start-up, in order, up to the message loop. What the running program traces
    // after it (the window's activation, at a moment of the window system's choosing) is not part
    // of the start-up.
    QStringList steps;
    for (const QString& line : run.Log())
        if (line.startsWith(QLatin1String("trace: ")))
            steps.append(line.mid(line.indexOf(QLatin1String("  = ")) + 4));
    const qsizetype loopStarts = steps.indexOf(QStringLiteral("Application Run"));
    ASSERT_GE(loopStarts, 0);
    steps = steps.mid(0, loopStarts + 1);
    const QStringList expected = {"Start-Time",
                                  "Startup Application",
                                  "Startup Create Forms",
                                  "Startup TMain",
                                  "ReadProgInfo ready",
                                  "CheckStartPrm_1 ready",
                                  "GetOSInfo ready",
                                  "GetBuiltInfos ready",
                                  "CheckStartPrm_2 ready",
                                  "CheckStartPrm_3 ready",
                                  "CheckStartPrm_4 ready",
                                  "Create NewLists ready",
                                  "Create IniFile ready",
                                  "Language Set ready",
                                  "Sections reading ready",
                                  "CheckProgVersion ready",
                                  "DeviceList ready",
                                  "Registry read ready"};
    ASSERT_GE(steps.size(), expected.size());
    EXPECT_EQ(steps.mid(0, expected.size()), expected);
    EXPECT_EQ(steps.last(), QStringLiteral("Application Run"));
    EXPECT_EQ(steps[steps.size() - 2], QStringLiteral("Startup Printer Search"));
    // The main window's creation shows the library-loading form, which loads the library; the
    // other forms follow, the changed-parameters dialog first.
    const qsizetype mainForm = steps.indexOf(QStringLiteral("Create MainForm"));
    const qsizetype loader = steps.indexOf(QStringLiteral("Create LoadDLLForm"));
    const qsizetype loading = steps.indexOf(QStringLiteral("Startup LoadAPI"));
    const qsizetype paraChange = steps.indexOf(QStringLiteral("Create ParaChangeForm"));
    EXPECT_GT(mainForm, steps.indexOf(QStringLiteral("Registry read ready")));
    EXPECT_GT(loader, mainForm);
    EXPECT_GT(loading, loader);
    EXPECT_GT(paraChange, loading) << steps.join('\n').toStdString();
    EXPECT_LT(paraChange, steps.lastIndexOf(QStringLiteral("Create LoadDLLForm")));
    EXPECT_LT(paraChange, steps.indexOf(QStringLiteral("Create IDSelectForm")));
}

TEST_F(StartupProcess, ALinkNamedAfterABrandSelectsItsConfigurationFile) {
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("Spindo"));
    ASSERT_TRUE(QFile::link(ProgramBinary(), link));
    ProgramRun run(Locks.path(), QString(), link);
    ASSERT_TRUE(run.ReachedMessageLoop());
    EXPECT_TRUE(QFile::exists(QDir(run.FolderPath()).filePath(QStringLiteral("Spindo.ini"))));
    EXPECT_FALSE(QFile::exists(QDir(run.FolderPath()).filePath(QStringLiteral("Quantrel.ini"))));
}

TEST(InstanceLocks, ASecondHolderSeesTheFirstAndTheLockEndsWithIt) {
    QTemporaryDir folder;
    auto first = std::make_unique<InstanceLocks>(folder.path());
    EXPECT_FALSE(first->AnotherInstanceRunning());
    {
        const InstanceLocks second(folder.path());
        EXPECT_TRUE(second.AnotherInstanceRunning());
    }
    first.reset();
    EXPECT_FALSE(InstanceLocks(folder.path()).AnotherInstanceRunning());
    EXPECT_EQ(InstanceLocks::MutexNames().size(), 5);
}

TEST(InstanceLocks, OneMutexHeldElsewhereIsEnough) {
    QTemporaryDir folder;
    NamedMutex prontel(QStringLiteral("Prontel.exe"), folder.path());
    ASSERT_TRUE(prontel.TryAcquire());
    EXPECT_TRUE(InstanceLocks(folder.path()).AnotherInstanceRunning());
}

} // namespace
