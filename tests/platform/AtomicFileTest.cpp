// The atomic replacement of a file: symbolic links are saved through to their target, and the
// temporaries of saves that were cut off are removed by the next save of the same file.
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The names in the folder, sorted, joined by "|".
std::string Entries(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                   QDir::Name)
        .join(u'|')
        .toStdString();
}

class AtomicFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return Folder.filePath(name); }
    QTemporaryDir Folder;
};

TEST_F(AtomicFileTest, ASymbolicLinkStaysALinkAndItsTargetTakesTheContent) {
    ASSERT_TRUE(QDir(Folder.path()).mkpath("Server"));
    ASSERT_TRUE(QDir(Folder.path()).mkpath("Devices"));
    const QString target = Path("Server/Encoder.ZQ");
    Write(target, "old\r\n");
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0640), 0);
    // A relative link in another folder, and an absolute link to that link.
    ASSERT_EQ(
        symlink("../Server/Encoder.ZQ", QFile::encodeName(Path("Devices/Encoder.ZQ")).constData()),
        0);
    ASSERT_EQ(symlink(QFile::encodeName(Path("Devices/Encoder.ZQ")).constData(),
                      QFile::encodeName(Path("Current.ZQ")).constData()),
              0);

    for (const QString& link : {Path("Devices/Encoder.ZQ"), Path("Current.ZQ")}) {
        const QByteArray content = "new through " + QFileInfo(link).fileName().toLatin1();
        QString error;
        ASSERT_TRUE(WriteFileAtomically(link, content, &error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
        EXPECT_TRUE(QFileInfo(Path("Devices/Encoder.ZQ")).isSymLink());
        EXPECT_EQ(Read(target), content);
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(target).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u) << "the target keeps its permissions";
    }
    EXPECT_EQ(Entries(Path("Server")), "Encoder.ZQ");
    EXPECT_EQ(Entries(Path("Devices")), "Encoder.ZQ");

    // Every save that goes through the ini class follows the link as well.
    IniFile ini(Path("Current.ZQ"));
    ini.WriteString("Device", "Name", "QSE");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_TRUE(QFileInfo(Path("Current.ZQ")).isSymLink());
    EXPECT_TRUE(Read(target).contains("[Device]\r\nName=QSE\r\n"));

    // A link whose target does not exist yet creates the target.
    ASSERT_EQ(symlink("Server/New.ZQ", QFile::encodeName(Path("New.ZQ")).constData()), 0);
    ASSERT_TRUE(WriteFileAtomically(Path("New.ZQ"), "created"));
    EXPECT_TRUE(QFileInfo(Path("New.ZQ")).isSymLink());
    EXPECT_EQ(Read(Path("Server/New.ZQ")), "created");
}

TEST_F(AtomicFileTest, ALoopOfLinksIsRefusedAndNothingIsWritten) {
    ASSERT_EQ(symlink("B.ZQ", QFile::encodeName(Path("A.ZQ")).constData()), 0);
    ASSERT_EQ(symlink("A.ZQ", QFile::encodeName(Path("B.ZQ")).constData()), 0);
    QString error;
    EXPECT_FALSE(WriteFileAtomically(Path("A.ZQ"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Entries(Folder.path()), "A.ZQ|B.ZQ");
    EXPECT_TRUE(QFileInfo(Path("A.ZQ")).isSymLink());
}

// A save killed half-way (here by the file-size signal, as a crash would) leaves its temporary;
// the next save of the same file removes it, and only what is certainly such a leftover.
TEST_F(AtomicFileTest, TheNextSaveRemovesTheTemporaryOfASaveThatWasCutOff) {
    const QString file = Path("Line 4.PRM");
    Write(file, "old");
    const QByteArray big(64 * 1024, 'x');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        WriteFileAtomically(file, big);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    EXPECT_EQ(Read(file), "old");
    QStringList left = QDir(Folder.path()).entryList(QDir::Files);
    left.removeOne("Line 4.PRM");
    ASSERT_EQ(left.size(), 1) << left.join('|').toStdString();
    const QString leftover = left.front();
    EXPECT_TRUE(leftover.startsWith("Line 4.PRM.~")) << leftover.toStdString();

    // Names close to it that are not ours stay: other files' temporaries, other lengths, a
    // user's copy, a folder and a link of the same pattern.
    const QStringList others = {"Line 4.PRM.backup",  "Line 4.PRM.~abc12",  "Line 4.PRM.~abc1234",
                                "Line 4.PRM.~ab-12_", "Line 4.prm.~abc123", "Other.PRM.~abc123",
                                "Line 4.PRM~abc123"};
    for (const QString& name : others)
        Write(Path(name), "keep");
    ASSERT_TRUE(QDir(Folder.path()).mkdir("Line 4.PRM.~dir000"));
    ASSERT_EQ(
        symlink("Other.PRM.~abc123", QFile::encodeName(Path("Line 4.PRM.~lnk000")).constData()), 0);
    Write(Path("Line 4.PRM.~Zz9Aa0"), "stale too");

    ASSERT_TRUE(WriteFileAtomically(file, "new"));
    EXPECT_EQ(Read(file), "new");
    QStringList expected = others;
    expected << "Line 4.PRM"
             << "Line 4.PRM.~dir000"
             << "Line 4.PRM.~lnk000";
    expected.sort();
    EXPECT_EQ(Entries(Folder.path()), expected.join(u'|').toStdString());
}

// Through a link the leftovers lie beside the target, where the temporaries are made.
TEST_F(AtomicFileTest, ASaveThroughALinkRemovesTheLeftoversBesideItsTarget) {
    ASSERT_TRUE(QDir(Folder.path()).mkpath("Server"));
    Write(Path("Server/Encoder.ZQ"), "old");
    Write(Path("Server/Encoder.ZQ.~a1B2c3"), "stale");
    Write(Path("Link.ZQ.~a1B2c3"), "not the link's");
    ASSERT_EQ(symlink("Server/Encoder.ZQ", QFile::encodeName(Path("Link.ZQ")).constData()), 0);
    ASSERT_TRUE(WriteFileAtomically(Path("Link.ZQ"), "new"));
    EXPECT_EQ(Entries(Path("Server")), "Encoder.ZQ");
    EXPECT_TRUE(QFileInfo::exists(Path("Link.ZQ.~a1B2c3")));
}

} // namespace
