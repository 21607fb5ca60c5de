// Replacing a file so that it is either the old file or the whole new one, never half written.
#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk and renames it over
// `path`. On any failure the temporary file is removed, `path` is untouched, and `error` (when
// given) says why.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
