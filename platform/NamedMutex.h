// Named mutexes shared between processes of the same user, in place of the Windows kernel objects:
// each name is a lock file in the user's runtime folder, held with `flock` while this process owns
// it. The kernel drops the lock when the owning process ends, however it ends, so a crashed
// instance never leaves a stale lock behind.
#pragma once

#include <QString>

class NamedMutex {
public:
    // Creates (or opens) the lock file of `name` in `folder`; an empty folder means
    // `RuntimeFolder()`. Nothing is owned yet.
    explicit NamedMutex(const QString& name, const QString& folder = {});
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    // Releases the mutex if owned.
    ~NamedMutex();

    // A wait with a time-out of 0: true when this process owns the mutex afterwards, false when
    // another process owns it. A lock file that cannot be opened counts as owned, so that a
    // missing runtime folder never makes the program refuse to start.
    bool TryAcquire();
    bool Owned() const { return Handle >= 0 && IsOwned; }
    // Whether the lock file could be opened at all (diagnostics).
    bool Usable() const { return Handle >= 0; }
    const QString& LockFile() const { return Path; }

    // $XDG_RUNTIME_DIR, else /tmp/quantrel-<uid> (created private to the user). Empty when neither
    // is usable.
    static QString RuntimeFolder();

private:
    QString Path;
    int Handle = -1;
    bool IsOwned = false;
};
