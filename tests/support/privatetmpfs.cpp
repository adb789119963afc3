/*
 * Gives the process a size-limited tmpfs that can be driven to "disk full" without touching the
 * real disk. Entering makes a temporary directory, moves into new namespaces, maps the ids and
 * mounts there; the path and state are kept in file-level variables that the other functions use.
 * Filling and clearing therefore need a successful entry first.
 */
#include "privatetmpfs.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace PrivateTmpfs {
namespace {

QByteArray g_path;
bool g_entered = false;
QString g_why;

// Sends the text in one write, since the kernel accepts an id map only as a single write.
bool writeProc(const char *file, const QByteArray &text)
{
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
    ::close(fd);
    return ok;
}

constexpr const char *kFiller = ".filler";

} // namespace

bool Enter(int kilobytes)
{
    QByteArray dir = QDir::tempPath().toLocal8Bit() + "/kv-fulldisk-XXXXXX";
    if (!::mkdtemp(dir.data())) {
        g_why = QStringLiteral("mkdtemp: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    // The same ids inside as outside: files the test makes are its user's as usual.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        g_why = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::rmdir(dir.constData());
        return false;
    }
    // An unprivileged process may write its gid_map only after setgroups is denied, so this comes
    // first.
    writeProc("/proc/self/setgroups", "deny");
    // For uid 1000 the map reads "1000 1000 1": one id, the same on both sides. Making the mounts
    // private keeps the tmpfs from spreading to the parent namespace.
    if (!writeProc("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
        !writeProc("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1") ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir.constData(), "tmpfs", 0,
                ("size=" + QByteArray::number(kilobytes) + "k").constData()) != 0) {
        g_why = QStringLiteral("mount: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::rmdir(dir.constData());
        return false;
    }
    g_path = dir;
    g_entered = true;
    return true;
}

bool Entered()
{
    return g_entered;
}

QString Why()
{
    return g_why;
}

QString Path()
{
    return QString::fromLocal8Bit(g_path);
}

void Clear()
{
    QDir dir(Path());
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A link to a directory is removed as a link, so its target is not emptied.
        QFileInfo info(dir.filePath(name));
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            dir.remove(name);
    }
}

bool Fill(qint64 freeBytes)
{
    const QByteArray file = g_path + '/' + kFiller;
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const QByteArray block(4096, 'f');
    off_t size = 0;
    bool refused = false;
    // The bound stops the loop after 4 GiB if the system never refuses.
    for (int i = 0; i < 1 << 20; ++i) {
        const ssize_t n = ::write(fd, block.constData(), static_cast<size_t>(block.size()));
        if (n < 0 && errno == ENOSPC) {
            refused = true;
            break;
        }
        if (n <= 0) break;
        size += n;
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    // With 4096-byte pages, 5000 bytes round up to 8192, and 0 stays 0.
    const off_t give = static_cast<off_t>((freeBytes + page - 1) / page * page);
    const bool ok = refused && size >= give && ::ftruncate(fd, size - give) == 0;
    ::close(fd);
    return ok;
}

void Leave()
{
    // The directory can be removed only once the mount is off it, and a second call does nothing.
    if (!g_entered) return;
    ::umount2(g_path.constData(), MNT_DETACH);
    ::rmdir(g_path.constData());
    g_entered = false;
}

} // namespace PrivateTmpfs
