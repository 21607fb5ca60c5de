#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Fail(QString* error, const QString& what) {
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".XXXXXX";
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
