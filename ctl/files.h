#pragma once
#include <QByteArray>
#include <QString>

#include "files/safewrite.h"

// kv7310ctl's files: input only from regular files of a bounded size, output that a failure at
// any point cannot destroy, every write checked.

// Reads the regular file `path` of at most `maxBytes`. A FIFO, device or directory is refused
// without waiting on it. False with `error` set.
bool ReadInputFile(const QString &path, qint64 maxBytes, QByteArray &out, QString &error);

// Writes `data` to `path` ("-": standard output) by WriteFileSafely. False with `error` set.
bool WriteOutputFile(const QString &path, const QByteArray &data, QString &error);
