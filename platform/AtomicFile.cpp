#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel's own limit on the links of one path.
constexpr int kMaxLinkDepth = 40;
// Our temporaries are the file's name, this mark and mkstemp's six letters or digits.
constexpr char kTemporaryMark[] = ".~";
constexpr qsizetype kTemporaryLetters = 6;

bool Fail(QString* error, const QString& what) {
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// The file a save of `path` replaces: a symbolic link is followed to its final target (a relative
// target read from the link's folder), so that the link stays and its target gets the content.
// Nothing for a loop of links (errno ELOOP) or a link that cannot be read.
std::optional<QByteArray> FinalTarget(const QByteArray& path) {
    QByteArray current = path;
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        struct stat info {};
        if (lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = readlink(current.constData(), target.data(), target.size());
        if (length < 0 || length >= target.size()) {
            if (length >= 0)
                errno = ENAMETOOLONG;
            return std::nullopt;
        }
        target.truncate(length);
        if (!target.startsWith('/')) {
            const qsizetype slash = current.lastIndexOf('/');
            target.prepend(slash < 0 ? QByteArray() : current.left(slash + 1));
        }
        current = target;
    }
    errno = ELOOP;
    return std::nullopt;
}

bool IsTemporaryOf(const QByteArray& entry, const QByteArray& prefix) {
    if (entry.size() != prefix.size() + kTemporaryLetters || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// A save that was cut off (a crash, a kill) leaves its temporary beside the file; the next save of
// the same file removes such leftovers: plain files of ours whose names are exactly the file's
// name, the mark and six letters or digits. Other files of the folder are never touched.
void RemoveStaleTemporaries(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash + 1);
    const QByteArray prefix = target.mid(slash + 1) + kTemporaryMark;
    DIR* dir = opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!IsTemporaryOf(name, prefix))
            continue;
        const QByteArray path = slash < 0 ? name : folder + name;
        struct stat info {};
        if (lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid())
            unlink(path.constData());
    }
    closedir(dir);
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    const std::optional<QByteArray> resolved = FinalTarget(QFile::encodeName(path));
    if (!resolved)
        return Fail(error, QStringLiteral("Cannot follow the link ") + path);
    const QByteArray& target = *resolved;
    RemoveStaleTemporaries(target);
    QByteArray temporary = target + kTemporaryMark + "XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return Fail(error, QStringLiteral("Cannot create a file beside ") + path);

    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat existing {};
    if (stat(target.constData(), &existing) == 0) {
        fchmod(fd, existing.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }

    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            const int saved = errno;
            close(fd);
            unlink(temporary.constData());
            errno = saved;
            return Fail(error, QStringLiteral("Cannot write ") + path);
        }
        data += written;
        left -= written;
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        const int saved = errno;
        unlink(temporary.constData());
        errno = saved;
        return Fail(error, QStringLiteral("Cannot write ") + path);
    }
    if (rename(temporary.constData(), target.constData()) != 0) {
        const int saved = errno;
        unlink(temporary.constData());
        errno = saved;
        return Fail(error, QStringLiteral("Cannot replace ") + path);
    }
    return true;
}
