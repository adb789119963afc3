#include "app/portinfo.h"
#include "serial/portmap.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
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

QString PortToolTip(const QString &path, const QString &byIdDir)
{
    const QFileInfo info(path);
    const QString other = info.isSymLink() ? info.canonicalFilePath() : PortMap::byIdLink(path, byIdDir);
    return other.isEmpty() || other == path ? path : path + u'\n' + other;
}

QString NoAccessMessage(int port, const QString &path)
{
    const QString group = deviceGroup(path);
    return QStringLiteral("没有权限打开 COM%1（%2）。\n请把用户 %3 加入 %4 组：\n    sudo usermod -aG %4 %3\n"
                          "然后注销并重新登录。")
        .arg(port)
        .arg(path, userName(), group);
}
