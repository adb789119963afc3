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

// A log written line by line: a new file, or an existing one only when asked.
class LogFile
{
public:
    enum class Existing { Refuse, Append, Overwrite };
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Opens `path`; `header` is written unless an appended file already begins with it (one that
    // begins otherwise is refused). False with `error` set; `usage` tells a refusal the user
    // can mend by an option from a failure of the system.
    bool open(const QString &path, Existing existing, const QByteArray &header, QString &error, bool &usage);
    // Writes all of `line`; false with `error` set when the system took less.
    bool write(const QByteArray &line, QString &error);
    // Closes and reports what the close said.
    bool close(QString &error);
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    QString m_path;
};
