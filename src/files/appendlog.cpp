/*
 * Appends whole lines to a log through a raw descriptor and takes back a line the system accepted
 * only in part. open() closes any earlier descriptor, lets the platform's openFile() choose the
 * flags and compare an existing header, then adds a missing line end or the header through
 * append(). append() writes with AppendLine() and counts the bytes in m_size, while errno carries
 * the reason from the system call up to the message. Once lostItsPath() reports the file gone,
 * reopen() rebuilds the folder and runs open() again, refusing whatever has taken the path.
 */
#include "files/appendlog.h"

#include "files/safewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <share.h>
#include <string>
#else
#include <unistd.h>
#endif

namespace {

int closeFd(int fd)
{
#ifdef Q_OS_WIN
    return ::_close(fd);
#else
    return ::close(fd);
#endif
}

// Whether `fd` is a regular file, and its size then.
bool regularSize(int fd, qint64 &size)
{
#ifdef Q_OS_WIN
    struct _stat64 st = {};
    if (::_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return false;
#else
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
#endif
    // Set on success only, so a caller's own starting value stands when the descriptor is a device
    // or the query fails.
    size = st.st_size;
    return true;
}

// Relies on errno still being what the failed open left. ENXIO is what a non-blocking, write-only
// open of a FIFO gives while nobody reads it, and gets a clearer text than the system's own.
QString openError(const QString &path)
{
    return CannotWriteFile(path, errno == ENXIO ? QCoreApplication::translate("Files", "管道没有读取方")
                                                : SystemError());
}

} // namespace

#ifdef Q_OS_WIN

// The same contract on the C runtime's descriptors, opened binary (no \r added) and shared for
// reading only: while the log is open, Windows refuses to remove or rename it or its folder.

namespace {

// 0 or the C runtime's error, as errno.
int openFd(int &fd, const QString &path, int flags)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // _SH_DENYWR lets others read the log but keeps other writers out, which the append branch of
    // openFile() counts on when it tracks the end by offset. _O_NOINHERIT stops child processes
    // from holding the file open.
    const errno_t e =
        ::_wsopen_s(&fd, name.c_str(), flags | _O_BINARY | _O_NOINHERIT, _SH_DENYWR, _S_IREAD | _S_IWRITE);
    // open() recognises a failure by the -1 and takes its reason from errno, so both are set here.
    if (e != 0) {
        fd = -1;
        errno = e;
    }
    return e;
}

} // namespace

bool AppendLine(int fd, const QByteArray &line)
{
    // Nothing to write is a success, so an empty header opens a log without a header row.
    if (line.isEmpty()) return true;
    // Never cut below what the file held before: an appending descriptor's offset may lag its end.
    qint64 start = 0;
    const bool regular = regularSize(fd, start);
    const int n = ::_write(fd, line.constData(), static_cast<unsigned>(line.size()));
    if (n == line.size()) return true;
    // Kept now because the calls that cut the file may change errno. 0 stands for a short write,
    // whose reason only the next attempt can tell.
    int why = n < 0 ? errno : 0;
    if (n >= 0) {
        if (WriteAll(fd, line.mid(n))) return true;
        why = errno;
    }
    // Example: the file holds 1000 bytes, 60 of a 100-byte line are taken and the other 40
    // refused. The size is then 1060, and the cut brings it back to 1000. The offset has to
    // follow, or the next write would start at 1060 and leave a gap before it.
    if (qint64 now = 0; regular && regularSize(fd, now) && now > start && ::_chsize_s(fd, start) == 0)
        ::_lseeki64(fd, start, SEEK_SET);
    errno = why ? why : EIO;
    return false;
}

// The kind of path is settled before anything is opened, so a folder is refused untouched. A
// failed open is not an early outcome: it leaves m_fd at -1, and open() words the error.
std::optional<AppendLog::Outcome> AppendLog::openFile(Existing existing, const QByteArray &header,
                                                      bool &writeHeader, QByteArray &lineEnd, QString &error)
{
    const QString &path = m_path;
    struct _stat64 st = {};
    if (::_wstat64(QDir::toNativeSeparators(path).toStdWString().c_str(), &st) == 0) {
        const int type = st.st_mode & _S_IFMT;
        if (type == _S_IFCHR) {
            openFd(m_fd, path, _O_WRONLY); // NUL, a COM port: written in place
        } else if (type != _S_IFREG) {
            error = CannotWriteFile(path, type == _S_IFDIR
                                              ? QCoreApplication::translate("Files", "是目录")
                                              : QCoreApplication::translate("Files", "不是普通文件"));
            return Outcome::Refused;
        } else if (existing == Existing::Refuse) {
            return Outcome::Exists;
        } else if (existing == Existing::Append) {
            // Not _O_APPEND: the only writer keeps its offset at the end, and reads the header first.
            if (openFd(m_fd, path, _O_RDWR) == 0 && st.st_size > 0) {
                QByteArray first(header.size(), '\0');
                const int n = ::_read(m_fd, first.data(), static_cast<unsigned>(first.size()));
                if (n != header.size() || first != header) return refuseColumns(error);
                writeHeader = false;
                // Starts as a line end, so a failed seek or read adds nothing to the file.
                char last = '\n';
                if (::_lseeki64(m_fd, st.st_size - 1, SEEK_SET) >= 0 && ::_read(m_fd, &last, 1) == 1 &&
                    last != '\n')
                    lineEnd = "\n";
                ::_lseeki64(m_fd, 0, SEEK_END);
            }
        } else {
            openFd(m_fd, path, _O_WRONLY | _O_TRUNC);
        }
    } else if (errno == ENOENT) {
        // _O_EXCL makes the creation itself the test: a file that appeared after the stat is
        // reported as Exists instead of being opened.
        if (openFd(m_fd, path, _O_WRONLY | _O_CREAT | _O_EXCL) == EEXIST) return Outcome::Exists;
    } else {
        error = CannotWriteFile(path, SystemError());
        return Outcome::Failed;
    }
    return std::nullopt;
}

bool AppendLog::lostItsPath() const
{
    return false; // the open file holds its path: see above
}

#else

namespace {

// A FIFO without a reader fails at once instead of blocking; writes then block as usual.
int openInPlace(const QByteArray &name)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

bool AppendLine(int fd, const QByteArray &line)
{
    if (line.isEmpty()) return true;
    struct stat st = {};
    // Only a regular file can be cut back; what a FIFO or device has taken is gone.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Where the line begins: the end for an appending descriptor, else the offset.
    const off_t start = !regular ? 0
                        : (::fcntl(fd, F_GETFL) & O_APPEND) ? st.st_size
                                                            : ::lseek(fd, 0, SEEK_CUR);
    ssize_t n;
    // An interrupted write that returns -1 took nothing, so repeating it cannot double any bytes.
    do
        n = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
    while (n < 0 && errno == EINTR);
    if (n == line.size()) return true;
    int why = n < 0 ? errno : 0;
    if (n >= 0) {
        // A short write says nothing; the rest tells the reason (or goes through after all).
        if (WriteAll(fd, line.mid(n))) return true;
        why = errno;
    }
    // With O_APPEND the system finds the end at each write, so only a plain descriptor needs its
    // offset put back. A negative start means the offset could not be read, and nothing is cut
    // then.
    if (regular && start >= 0 && ::ftruncate(fd, start) == 0 && !(::fcntl(fd, F_GETFL) & O_APPEND))
        ::lseek(fd, start, SEEK_SET);
    errno = why ? why : EIO;
    return false;
}

std::optional<AppendLog::Outcome> AppendLog::openFile(Existing existing, const QByteArray &header,
                                                      bool &writeHeader, QByteArray &lineEnd, QString &error)
{
    const QString &path = m_path;
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    // stat() follows symbolic links, so a link is judged by the file it names. One that names
    // nothing gives ENOENT, and the exclusive create below then answers Exists.
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
            m_fd = openInPlace(name);
        } else if (!S_ISREG(st.st_mode)) {
            error = CannotWriteFile(path, S_ISDIR(st.st_mode)
                                              ? QCoreApplication::translate("Files", "是目录")
                                              : QCoreApplication::translate("Files", "不是普通文件"));
            return Outcome::Refused;
        } else if (existing == Existing::Refuse) {
            return Outcome::Exists;
        } else if (existing == Existing::Append) {
            m_fd = ::open(name.constData(), O_RDWR | O_APPEND | O_NOCTTY | O_CLOEXEC);
            // The size is asked again from the descriptor, so it belongs to the file actually
            // opened even if the path changed in between.
            if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_size > 0) {
                QByteArray first(header.size(), '\0');
                const ssize_t n = ::pread(m_fd, first.data(), static_cast<size_t>(first.size()), 0);
                // Compared byte for byte over the header's length, so the header's own line end
                // matters: "a,b\n" differs from a file starting "a,b,c\n", while "a,b" alone would
                // match it. A file shorter than the header is refused too.
                if (n != header.size() || first != header) return refuseColumns(error);
                writeHeader = false;
                char last = '\n';
                if (::pread(m_fd, &last, 1, st.st_size - 1) == 1 && last != '\n') lineEnd = "\n";
            }
        } else {
            m_fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        }
    } else if (errno == ENOENT) {
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno == EEXIST) return Outcome::Exists; // made by someone else meanwhile
    } else {
        error = CannotWriteFile(path, SystemError());
        return Outcome::Failed;
    }
    return std::nullopt;
}

bool AppendLog::lostItsPath() const
{
    if (m_fd < 0 || !m_regular) return false;
    struct stat open = {}, named = {};
    // No links left means the file was deleted. A rename keeps the link count, so the device and
    // inode behind the path are compared as well.
    if (::fstat(m_fd, &open) != 0 || open.st_nlink == 0) return true;
    return ::stat(QFile::encodeName(m_path).constData(), &named) != 0 || named.st_dev != open.st_dev ||
           named.st_ino != open.st_ino;
}

#endif

AppendLog::Outcome AppendLog::open(const QString &path, Existing existing, const QByteArray &header,
                                   QString &error)
{
    QString ignored;
    close(ignored);
    m_path = path;
    m_endedTornLine = false;
    m_size = 0;
    bool writeHeader = true;
    QByteArray lineEnd;
    // Each early outcome leaves m_fd at -1, so isOpen() is false after it.
    if (const std::optional<Outcome> early = openFile(existing, header, writeHeader, lineEnd, error))
        return *early;
    if (m_fd < 0) {
        error = openError(path);
        return Outcome::Failed;
    }
    // Counting starts from what the file already holds: 500 old bytes and an added line end make
    // size() 501. For a device or FIFO it counts only what this log wrote.
    m_regular = regularSize(m_fd, m_size);
    if (!m_regular) m_size = 0;
    // lineEnd is filled only after the header matched, so this write and the header write exclude
    // each other.
    if (!lineEnd.isEmpty()) {
        if (!append(lineEnd, error)) return Outcome::Failed;
        m_endedTornLine = true;
    }
    if (writeHeader && !append(header, error)) return Outcome::Failed;
    return Outcome::Opened;
}

AppendLog::Outcome AppendLog::refuseColumns(QString &error)
{
    error = QCoreApplication::translate("Files", "文件 %1 的表头与本次记录的列不同，不能追加").arg(m_path);
    closeFd(m_fd);
    m_fd = -1;
    return Outcome::Refused;
}

// An error from this close goes unreported; call close() first to learn of it.
AppendLog::~AppendLog()
{
    if (m_fd >= 0) closeFd(m_fd);
}

// Writes the bytes as given and adds no line end, so `line` has to bring its own. m_size grows
// only after the whole line went through.
bool AppendLog::append(const QByteArray &line, QString &error)
{
    if (m_fd < 0) {
        errno = EBADF;
        error = CannotWriteFile(m_path, SystemError());
        return false;
    }
    if (!AppendLine(m_fd, line)) {
        error = CannotWriteFile(m_path, SystemError());
        return false;
    }
    m_size += line.size();
    return true;
}

AppendLog::Outcome AppendLog::reopen(const QByteArray &header, QString &error)
{
    const QString path = m_path;
    QString ignored;
    close(ignored);
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath() also makes missing parents and accepts a folder that exists, but answers only true
    // or false. The direct call below is there to leave a reason in errno.
    if (!QDir().mkpath(folder)) {
#ifdef Q_OS_WIN
        ::_wmkdir(QDir::toNativeSeparators(folder).toStdWString().c_str()); // for the reason
#else
        ::mkdir(QFile::encodeName(folder).constData(), 0777); // for the reason
#endif
        error = QCoreApplication::translate("AppendLog", "记录文件 %1 已不在原处，无法重建文件夹 %2: %3")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder), SystemError());
        return Outcome::Failed;
    }
    return open(path, Existing::Refuse, header, error);
}

QString LogReopenedNotice(const QString &lost, const QString &reopened)
{
    return QCoreApplication::translate("AppendLog", "记录文件 %1 已不在原处，已新建 %2 继续记录")
        .arg(QDir::toNativeSeparators(lost), QDir::toNativeSeparators(reopened));
}

bool AppendLog::close(QString &error)
{
    const int fd = m_fd;
    // Forgotten before closing, so a failed close is not tried again on a number the system may
    // have given to another file. Closing a log that is not open succeeds, which open() relies on.
    m_fd = -1;
    if (fd < 0 || closeFd(fd) == 0) return true;
    error = CannotWriteFile(m_path, SystemError());
    return false;
}
