#pragma once
#include <QByteArray>
#include <QString>

// Writing a file whole, so that no failure leaves it empty or half written.

// Replaces the regular file `path` by `data` as a whole: the data goes to a temporary file in
// the same folder, every write is checked, the file is synced and renamed over the old one, so
// a full disk or an I/O error leaves the existing file byte for byte. Its mode is kept and a
// symbolic link stays a link. A character device or FIFO is written in place, never replaced;
// other special files are refused. False with `error` ("无法写入文件 …: reason") set.
bool WriteFileSafely(const QString &path, const QByteArray &data, QString &error);

// "无法写入文件 PATH: WHY", the one form every writer tells a failure in.
QString CannotWriteFile(const QString &path, const QString &why);

// The system's text for the last error (errno), as strerror gives it.
QString SystemError();

// Writes all of `data` to the descriptor, through short writes and interruptions; false with
// errno set (EIO when the system took nothing and said nothing).
bool WriteAll(int fd, const QByteArray &data);
