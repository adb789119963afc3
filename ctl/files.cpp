#include "files.h"

#include "files/safewrite.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// A FIFO without a reader fails at once instead of blocking; writes then block as usual.
int openInPlace(const QByteArray &name, int flags)
{
    const int fd = ::open(name.constData(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool isInPlaceKind(mode_t mode)
{
    return S_ISCHR(mode) || S_ISFIFO(mode);
}

} // namespace

bool ReadInputFile(const QString &path, qint64 maxBytes, QByteArray &out, QString &error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QStringLiteral("无法读取文件 %1: %2").arg(path, SystemError());
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = QStringLiteral("%1 不是普通文件，只读取普通文件").arg(path);
        ::close(fd);
        return false;
    }
    if (st.st_size > maxBytes) {
        error = QStringLiteral("%1 超过 %2 KB，不是设置文档").arg(path).arg(maxBytes / 1024);
        ::close(fd);
        return false;
    }
    out.resize(maxBytes + 1);
    qsizetype got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, static_cast<size_t>(out.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = QStringLiteral("无法读取文件 %1: %2").arg(path, SystemError());
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes) { // it grew while we read
        error = QStringLiteral("%1 超过 %2 KB，不是设置文档").arg(path).arg(maxBytes / 1024);
        return false;
    }
    out.truncate(got);
    return true;
}

bool WriteOutputFile(const QString &path, const QByteArray &data, QString &error)
{
    if (path == QLatin1String("-")) {
        if (std::fwrite(data.constData(), 1, static_cast<size_t>(data.size()), stdout) ==
                static_cast<size_t>(data.size()) &&
            std::fflush(stdout) == 0)
            return true;
        error = QStringLiteral("无法写入标准输出: %1").arg(SystemError());
        return false;
    }
    return WriteFileSafely(path, data, error);
}

LogFile::~LogFile()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool LogFile::open(const QString &path, Existing existing, const QByteArray &header, QString &error,
                   bool &usage)
{
    usage = false;
    m_path = path;
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    bool writeHeader = true;
    if (::stat(name.constData(), &st) == 0) {
        if (isInPlaceKind(st.st_mode)) {
            m_fd = openInPlace(name, O_WRONLY);
        } else if (!S_ISREG(st.st_mode)) {
            error = CannotWriteFile(path, S_ISDIR(st.st_mode) ? QStringLiteral("是目录")
                                                              : QStringLiteral("不是普通文件"));
            usage = true;
            return false;
        } else if (existing == Existing::Refuse) {
            error = QStringLiteral("文件 %1 已存在; 追加用 --append, 覆盖用 --force").arg(path);
            usage = true;
            return false;
        } else if (existing == Existing::Append) {
            m_fd = ::open(name.constData(), O_RDWR | O_APPEND | O_NOCTTY | O_CLOEXEC);
            if (m_fd >= 0 && st.st_size > 0) {
                QByteArray first(header.size(), '\0');
                const ssize_t n = ::pread(m_fd, first.data(), static_cast<size_t>(first.size()), 0);
                if (n != header.size() || first != header) {
                    error = QStringLiteral("文件 %1 的表头与本次记录的列不同，不能追加").arg(path);
                    usage = true;
                    ::close(m_fd);
                    m_fd = -1;
                    return false;
                }
                writeHeader = false;
            }
        } else {
            m_fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        }
    } else if (errno == ENOENT) {
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    } else {
        error = CannotWriteFile(path, SystemError());
        return false;
    }
    if (m_fd < 0) {
        error = CannotWriteFile(path, errno == ENXIO ? QStringLiteral("管道没有读取方") : SystemError());
        return false;
    }
    return !writeHeader || write(header, error);
}

bool LogFile::write(const QByteArray &line, QString &error)
{
    if (WriteAll(m_fd, line)) return true;
    error = CannotWriteFile(m_path, SystemError());
    return false;
}

bool LogFile::close(QString &error)
{
    const int fd = m_fd;
    m_fd = -1;
    if (fd < 0 || ::close(fd) == 0) return true;
    error = CannotWriteFile(m_path, SystemError());
    return false;
}
