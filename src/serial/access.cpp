/*
 * Tells whether a device is refused for lack of permission, and builds the advice that goes with
 * it. The message joins the port's name, the current user and the group owning the device into a
 * usermod command. Lookups that fail fall back to fixed text, so there is advice even then.
 */
#include "serial/access.h"

#include <QCoreApplication>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The group that owns the device, the one a user joins for access; dialout where it tells nothing.
QString deviceGroup(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st
    {
    };
    // Group 0 is root's own, so it is passed over and the user is not told to join it.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_gid != 0) {
        if (const group *g = ::getgrgid(st.st_gid)) return QString::fromLocal8Bit(g->gr_name);
    }
#else
    Q_UNUSED(path);
#endif
    return QStringLiteral("dialout");
}

QString userName()
{
#ifdef Q_OS_UNIX
    if (const passwd *pw = ::getpwuid(::geteuid())) return QString::fromLocal8Bit(pw->pw_name);
#endif
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QStringLiteral("$USER") : user;
}

} // namespace

QString NoAccessMessage(int port, const QString &path)
{
    return NoAccessMessage(QStringLiteral("COM%1").arg(port), path);
}

QString NoAccessMessage(const QString &portName, const QString &path)
{
    const QString group = deviceGroup(path);
    const QString name =
        portName == path ? path : QCoreApplication::translate("Serial", "%1（%2）").arg(portName, path);
    // One arg call fills all the places in a single pass, so a percent sign in the path is not
    // taken for a place marker.
    return QCoreApplication::translate(
               "Serial", "没有权限打开 %1。\n请把用户 %2 加入 %3 组：\n    sudo usermod -aG %3 %2\n"
                         "然后注销并重新登录。")
        .arg(name, userName(), group);
}

bool AccessDenied(const QString &path)
{
#ifdef Q_OS_UNIX
    // errno is read only after access has failed; a missing device gives ENOENT and so false.
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0 && errno == EACCES;
#else
    Q_UNUSED(path);
    return false;
#endif
}
