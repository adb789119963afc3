/*
 * Replaces a file as a whole, and supplies the write loop and error wording that the append log
 * shares. On Windows QSaveFile handles the temporary file and the rename; elsewhere
 * WriteFileSafely() inspects the target, fills a temporary neighbour, syncs it, renames it over
 * the target and syncs the folder. Devices and FIFOs branch off to writeInPlace(). WriteAll()
 * reports through errno alone, so its callers turn that into text before another call can change
 * it.
 */
#include "files/safewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <QSaveFile>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <utility>
#endif

QString CannotWriteFile(const QString &path, const QString &why)
{
    // Both values go into one arg() call, so a "%2" inside the path is not taken for a
    // placeholder.
    return QCoreApplication::translate("Files", "无法写入文件 %1: %2")
        .arg(QDir::toNativeSeparators(path), why);
}

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

#ifdef Q_OS_WIN

bool WriteAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // The count comes back as an int, so each call is capped at 1 GiB: 3 GiB of data takes at
        // least three calls.
        const int n = ::_write(fd, p, static_cast<unsigned>(std::min<qsizetype>(left, 1 << 30)));
        if (n <= 0) {
            // A zero result sets no errno; EIO gives the caller a reason, and returning keeps the
            // loop from spinning.
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool WriteFileSafely(const QString &path, const QByteArray &data, QString &error)
{
    // QSaveFile's commit() alone may report success after a failed buffered write: the write
    // and the flush are checked on their own.
    QSaveFile file(path);
    // Each step runs only if the one before succeeded. Without a commit, QSaveFile drops its
    // temporary file and the old file stays.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush() && file.commit())
        return true;
    error = CannotWriteFile(path, file.errorString());
    return false;
}

#else

namespace {

// The umask can be read only by setting it, hence the set and restore. A mask of 022 gives 0644.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeInPlace(const QString &path, const QByteArray &name, const QByteArray &data, QString &error)
{
    // A FIFO without a reader fails at once instead of blocking; writes then block as usual.
    const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = CannotWriteFile(path, errno == ENXIO ? QCoreApplication::translate("Files", "管道没有读取方")
                                                     : SystemError());
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool written = WriteAll(fd, data);
    // Taken before close(), which may change errno.
    const QString why = SystemError();
    if (::close(fd) != 0 || !written) {
        error = CannotWriteFile(path, written ? SystemError() : why);
        return false;
    }
    return true;
}

} // namespace

bool WriteAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool WriteFileSafely(const QString &path, const QByteArray &data, QString &error)
{
    QByteArray target = QFile::encodeName(path);
    mode_t mode = newFileMode();
    std::optional<std::pair<uid_t, gid_t>> owner;
    struct stat st = {};
    if (::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = CannotWriteFile(path, QCoreApplication::translate("Files", "是目录"));
            return false;
        }
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return writeInPlace(path, target, data, error);
        if (!S_ISREG(st.st_mode)) {
            error = CannotWriteFile(path, QCoreApplication::translate("Files", "不是普通文件，不会替换它"));
            return false;
        }
        // Keeps the permission, set-id and sticky bits and drops the file type.
        mode = st.st_mode & 07777;
        owner = {st.st_uid, st.st_gid};
        // Through a symbolic link the file it names is replaced, and the link stays.
        if (char *real = ::realpath(target.constData(), nullptr)) {
            target = real;
            std::free(real);
        }
    } else if (errno != ENOENT) {
        error = CannotWriteFile(path, SystemError());
        return false;
    }

    // Example: "/a/b.txt" gives the folder "/a" and the template "/a/.b.txt.XXXXXX"; a bare
    // "b.txt" gives "." and ".b.txt.XXXXXX". The temporary file must share the target's folder
    // because rename() cannot cross file systems.
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    QByteArray temp =
        (slash < 0 ? QByteArray() : target.left(slash + 1)) + '.' + target.mid(slash + 1) + ".XXXXXX";
    // Fills in the X's inside `temp` itself, so the later rename and unlink use the real name.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = CannotWriteFile(path, SystemError());
        return false;
    }
    // The replacement keeps the old file's owner where we may give it (as root, say).
    if (owner && (owner->first != ::geteuid() || owner->second != ::getegid())) [[maybe_unused]]
        const int kept = ::fchown(fd, owner->first, owner->second);
    // The mode follows the change of owner, which can clear set-id bits. The sync comes before the
    // rename, so that a crash does not leave the target's name on data that had not reached the
    // disk.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    QString why = ok ? QString() : SystemError();
    // A close error counts only if all went well so far; otherwise the first reason is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = SystemError();
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        why = SystemError();
    }
    if (!ok) {
        ::unlink(temp.constData());
        error = CannotWriteFile(path, why);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

#endif
