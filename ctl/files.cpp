/*
 * Reads a bounded regular file whole into memory, and writes a buffer to standard output or to a
 * file. For input, type and size are checked on the open descriptor, not on the path, so what was
 * checked is also what is read. File output is left to WriteFileSafely.
 */
#include "files.h"

#include "files/safewrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

bool ReadInputFile(const QString &path, qint64 maxBytes, QByteArray &out, QString &error)
{
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the type check;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QCoreApplication::translate("Ctl", "无法读取文件 %1: %2").arg(path, SystemError());
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = QCoreApplication::translate("Ctl", "%1 不是普通文件，只读取普通文件").arg(path);
        ::close(fd);
        return false;
    }
    if (st.st_size > maxBytes) {
        error =
            QCoreApplication::translate("Ctl", "%1 超过 %2 KB，不是设置文档").arg(path).arg(maxBytes / 1024);
        ::close(fd);
        return false;
    }
    // The spare byte shows a file past the limit: with 1024 allowed, 1024 bytes read pass and 1025
    // do not.
    out.resize(maxBytes + 1);
    qsizetype got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, static_cast<size_t>(out.size() - got));
        // A signal may interrupt the read before any data came; it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = QCoreApplication::translate("Ctl", "无法读取文件 %1: %2").arg(path, SystemError());
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes) { // it grew while we read
        error =
            QCoreApplication::translate("Ctl", "%1 超过 %2 KB，不是设置文档").arg(path).arg(maxBytes / 1024);
        return false;
    }
    out.truncate(got);
    return true;
}

bool WriteOutputFile(const QString &path, const QByteArray &data, QString &error)
{
    if (path == QLatin1String("-")) {
        // fwrite may only fill the buffer, so a full disk can show first at the flush.
        if (std::fwrite(data.constData(), 1, static_cast<size_t>(data.size()), stdout) ==
                static_cast<size_t>(data.size()) &&
            std::fflush(stdout) == 0)
            return true;
        error = QCoreApplication::translate("Ctl", "无法写入标准输出: %1").arg(SystemError());
        return false;
    }
    return WriteFileSafely(path, data, error);
}
