#include "platform/NamedMutex.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of our own below /tmp: it must be a real directory, owned by us and closed to others,
// or someone else could plant lock files (or links) in it.
bool PrivateFolder(const QByteArray& path) {
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

} // namespace

QString NamedMutex::RuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    const QString own = QStringLiteral("/tmp/quantrel-%1").arg(::getuid());
    return PrivateFolder(QFile::encodeName(own)) ? own : QString();
}

NamedMutex::NamedMutex(const QString& name, const QString& folder) {
    const QString base = folder.isEmpty() ? RuntimeFolder() : folder;
    if (base.isEmpty())
        return;
    Path = QDir(base).filePath(name + QStringLiteral(".lock"));
    // Close-on-exec: a program started from here must not inherit the lock and keep it after we
    // end.
    Handle = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                    0600);
}

NamedMutex::~NamedMutex() {
    if (Handle >= 0)
        ::close(Handle);
}

bool NamedMutex::TryAcquire() {
    if (Handle < 0)
        return true;
    if (IsOwned)
        return true;
    int result;
    do {
        result = ::flock(Handle, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    IsOwned = result == 0;
    // Any failure but "held by another process" (for example a file system without locks) must not
    // keep the program from starting.
    return IsOwned || errno != EWOULDBLOCK;
}
