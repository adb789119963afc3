#include "serial/portlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

bool alive(qint64 pid)
{
#ifdef Q_OS_UNIX
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#else
    return pid > 0;
#endif
}

QString programOf(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

// The name given and the device it leads to, each as the serial library would name it.
QStringList lockFilesOf(const QString &device)
{
    QStringList files{PortLockFilePath(device)};
    const QString real = QFileInfo(device).canonicalFilePath();
    if (!real.isEmpty() && real != device) files << PortLockFilePath(real);
    return files;
}

// False only when /proc shows every descriptor of `pid` and none is the device a lock file names:
// a lock left by a process that was killed, whose number a new process now has (pids wrap). The
// device is matched by its node, whatever name it was opened by; an unreadable table proves nothing.
bool holdsDevice(qint64 pid, const QString &lockFile)
{
#ifdef Q_OS_LINUX
    QString name = QFileInfo(lockFile).fileName().mid(5); // "LCK..pts_3" -> "pts_3"
    struct stat device = {};
    // The lock file's name stands for the path below /dev with '/' as '_'; try it both ways.
    const QString plain = QStringLiteral("/dev/") + name;
    const QString nested =
        QStringLiteral("/dev/") + QString(name).replace(QLatin1Char('_'), QLatin1Char('/'));
    if (::stat(QFile::encodeName(nested).constData(), &device) != 0 &&
        ::stat(QFile::encodeName(plain).constData(), &device) != 0)
        return true;
    if (!S_ISCHR(device.st_mode)) return true;
    const QByteArray folder = QStringLiteral("/proc/%1/fd").arg(pid).toLocal8Bit();
    DIR *dir = ::opendir(folder.constData());
    if (!dir) return true;
    bool holds = false;
    while (const dirent *e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        struct stat st = {};
        const QByteArray fd = folder + '/' + e->d_name;
        if (::stat(fd.constData(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device.st_rdev) {
            holds = true;
            break;
        }
    }
    ::closedir(dir);
    return holds;
#else
    Q_UNUSED(pid);
    Q_UNUSED(lockFile);
    return true;
#endif
}

std::optional<PortHolder> lockFileHolder(const QString &lockFile, bool orThisProcess)
{
    QLockFile file(lockFile);
    qint64 pid = 0;
    QString host, app;
    if (!file.getLockInfo(&pid, &host, &app) || !alive(pid) ||
        (!orThisProcess && pid == QCoreApplication::applicationPid()) || !holdsDevice(pid, lockFile))
        return std::nullopt;
    return PortHolder{pid, app.isEmpty() ? programOf(pid) : app};
}

// The process with an flock on the device, from the kernel's table of locks.
std::optional<PortHolder> flockHolder(const QString &device)
{
#ifdef Q_OS_LINUX
    struct stat st = {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0) return std::nullopt;
    const QString node = QStringLiteral("%1:%2:%3")
                             .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(st.st_ino);
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return std::nullopt;
    // "1: FLOCK  ADVISORY  WRITE 1234 00:05:88 0 EOF"
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f[1] != "FLOCK" || QString::fromLatin1(f[5]) != node) continue;
        const qint64 pid = f[4].toLongLong();
        if (pid != QCoreApplication::applicationPid() && alive(pid)) return PortHolder{pid, programOf(pid)};
    }
#else
    Q_UNUSED(device);
#endif
    return std::nullopt;
}

} // namespace

QString PortLockFilePath(const QString &device)
{
    // The serial library's own rule: the device's name below /dev with '/' as '_', in the first
    // lock folder it may write (else the last it may read).
    static const QStringList folders = {
        QStringLiteral("/var/lock"),         QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
        QStringLiteral("/var/spool/uucp"),   QStringLiteral("/tmp"),       QStringLiteral("/var/tmp"),
        QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock")};
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.prepend(QLatin1String("/LCK.."));
    QString path;
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        if (!info.isReadable()) continue;
        path = folder + name;
        if (info.isWritable()) break;
    }
    return path;
}

std::optional<PortHolder> PortHolderOf(const QString &device)
{
    for (const QString &file : lockFilesOf(device))
        if (auto holder = lockFileHolder(file, false)) return holder;
    return flockHolder(device);
}

QString PortInUseMessage(const QString &port, const std::optional<PortHolder> &holder)
{
    if (!holder) return QCoreApplication::translate("PortLock", "串口 %1 正被其他程序使用").arg(port);
    return QCoreApplication::translate("PortLock", "串口 %1 正被进程 %2 (%3) 使用")
        .arg(port)
        .arg(holder->pid)
        .arg(holder->program.isEmpty() ? QStringLiteral("?") : holder->program);
}

void ClearStaleLocks(const QString &device)
{
    for (const QString &file : lockFilesOf(device)) {
        QLockFile lock(file);
        qint64 pid = 0;
        QString host, app;
        if (lock.getLockInfo(&pid, &host, &app) && alive(pid) && !holdsDevice(pid, file)) QFile::remove(file);
    }
}

PortLock::PortLock() = default;

PortLock::~PortLock()
{
    release();
}

bool PortLock::acquire(const QString &device, QString &error)
{
    release();
    for (const QString &path : lockFilesOf(device)) {
        if (path.isEmpty()) continue; // no lock folder at all: nothing to agree on
        auto file = std::make_unique<QLockFile>(path);
        // Stale only when its process is gone, however old, as the serial library judges it.
        file->setStaleLockTime(0);
        // A lock whose holder does not hold the device (a killed process's, its pid since reused)
        // is stale too: the flock on the open device still keeps two masters apart.
        if (!file->tryLock(0) && file->error() == QLockFile::LockFailedError && !lockFileHolder(path, true) &&
            QFile::remove(path))
            file->tryLock(0);
        if (!file->isLocked()) {
            const QLockFile::LockError why = file->error();
            release();
            if (why == QLockFile::LockFailedError) {
                error = PortInUseMessage(device, lockFileHolder(path, true));
            } else {
                error = QCoreApplication::translate("PortLock", "无法锁定串口 %1: 锁文件 %2 无法建立")
                            .arg(device, path);
            }
            return false;
        }
        m_files.push_back(std::move(file));
    }
    return true;
}

void PortLock::release()
{
    m_files.clear(); // each unlocks as it goes
}

bool LockOpenDevice(int fd, const QString &port, QString &error)
{
#ifdef Q_OS_UNIX
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return true; // a device that knows no locks has no other holder to tell
    // The kernel's table names the device by its node, whatever name it was opened by.
    error = PortInUseMessage(port, flockHolder(QStringLiteral("/proc/self/fd/%1").arg(fd)));
    return false;
#else
    // Windows opens a COM port for one process only: the open itself was the lock.
    Q_UNUSED(fd);
    Q_UNUSED(port);
    Q_UNUSED(error);
    return true;
#endif
}
