#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// A log written a whole line at a time: a reader, a crash or a full disk never leaves a torn
// line in it. Used by the trend's CSV recorder and kv7310ctl watch --csv.
class AppendLog
{
public:
    // What to do with a file already at the path.
    enum class Existing { Refuse, Append, Overwrite };
    enum class Outcome {
        Opened,
        Exists,  // the file exists and Existing::Refuse was asked
        Refused, // not a file a log may go to (a folder, other columns): `error` says why
        Failed,  // the system refused: `error` says why
    };

    AppendLog() = default;
    ~AppendLog();
    AppendLog(const AppendLog &) = delete;
    AppendLog &operator=(const AppendLog &) = delete;

    // Opens `path`; `header` is written unless an appended file already begins with it (one
    // that begins otherwise is refused). An appended file whose last line has no line end gets
    // one first, so that the first new row stands on a line of its own (endedTornLine()).
    // A character device or FIFO is written in place.
    Outcome open(const QString &path, Existing existing, const QByteArray &header, QString &error);
    // Writes all of `line` in one call. When the system takes only part of it, the part is cut
    // off again (on a regular file), and false with `error` set to the system's reason.
    bool append(const QByteArray &line, QString &error);
    // Whether the open file is no longer the one at its path: removed, renamed or replaced
    // (its folder included). Always false for a device or FIFO, and on Windows, which refuses to
    // remove or rename a file the log holds open.
    bool lostItsPath() const;
    // After lostItsPath(): a new file at the same path with `header`, its folder made again if
    // it was removed. Exists when another file has taken the path meanwhile.
    Outcome reopen(const QByteArray &header, QString &error);
    // Closes and reports what the close said.
    bool close(QString &error);

    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    qint64 size() const { return m_size; }
    bool endedTornLine() const { return m_endedTornLine; }

private:
    // Opens the descriptor as `existing` asks, for the system the tool runs on: nothing when it
    // is open (or -1 with errno set), else how open() ends. `writeHeader` and `lineEnd` say what
    // the file still lacks.
    std::optional<Outcome> openFile(Existing existing, const QByteArray &header, bool &writeHeader,
                                    QByteArray &lineEnd, QString &error);
    // An appended file whose header is another one.
    Outcome refuseColumns(QString &error);

    int m_fd = -1;
    bool m_regular = false;
    bool m_endedTornLine = false;
    qint64 m_size = 0;
    QString m_path;
};

// What a log tells when its file was gone at a row: the new file took the rows on.
QString LogReopenedNotice(const QString &lost, const QString &reopened);

// Writes `line` to the descriptor in one call; a part the system took is cut off again when
// the descriptor is a regular file. False with errno set.
bool AppendLine(int fd, const QByteArray &line);
