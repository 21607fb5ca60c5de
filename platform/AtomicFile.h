// Replacing a file so that it is either the old file or the whole new one, never half written.
#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk and renames it over
// `path`. On any failure the temporary file is removed, `path` is untouched, and `error` (when
// given) says why. A `path` that is a symbolic link stays one: the link is followed to its final
// target, which is replaced, with the temporary file in the target's folder. The temporary is
// named after the file with ".~" and six letters or digits; leftovers of that name from a save
// that was cut off are removed by the next save of the same file.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
