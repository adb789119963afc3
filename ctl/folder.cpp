/*
 * Writes a set of files by way of a temporary folder in the target's parent. All of them are
 * written there in full before the target is touched. A new target then appears by one rename of
 * the whole folder, while an existing one takes the files over one rename at a time. The folder
 * holding the renamed entries is synced last.
 */
#include "folder.h"

#include "files/safewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

// A rename is kept across a power loss only once its folder is synced.
void syncFolder(const QString &path)
{
    const int fd = ::open(local(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// rmdir removes only an empty folder, so the files go first. Names not yet written, or already
// moved away, just fail to unlink, which does no harm.
void removeFolder(const QString &temp, const std::vector<FolderFile> &files)
{
    for (const FolderFile &f : files)
        ::unlink(local(temp + u'/' + f.name).constData());
    ::rmdir(local(temp).constData());
}

} // namespace

QString StationFileName(int station)
{
    return QStringLiteral("station-%1.json").arg(station, 3, 10, QChar(u'0'));
}

bool WriteFolder(const QString &path, const std::vector<FolderFile> &files, QString &error)
{
    // This drops a trailing slash, with which fileName() would be empty: "out/" becomes "out".
    const QString clean = QDir::cleanPath(path);
    const QFileInfo target(clean);
    if (target.exists() && !target.isDir()) {
        error = CannotWriteFile(path, QCoreApplication::translate("Ctl", "不是文件夹"));
        return false;
    }
    // A rename cannot cross file systems, hence the place beside the target: "/data/out" gives
    // "/data/.out.XXXXXX". mkdtemp fills in the X's within this buffer.
    QByteArray name =
        local(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!::mkdtemp(name.data())) {
        error = CannotWriteFile(path, SystemError());
        return false;
    }
    const QString temp = QFile::decodeName(name);
    for (const FolderFile &f : files)
        if (!WriteFileSafely(temp + u'/' + f.name, f.data, error)) {
            removeFolder(temp, files);
            return false;
        }
    // The umask can be read only by setting it, so it is set to 0 and put back at once; 022 gives
    // the folder mode 0755.
    if (!target.exists()) {
        // mkdtemp makes it private; the folder gets the mode any new folder would.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(name.constData(), 0777 & ~mask);
        if (::rename(name.constData(), local(clean).constData()) != 0) {
            error = CannotWriteFile(path, SystemError());
            removeFolder(temp, files);
            return false;
        }
        syncFolder(target.absolutePath());
        return true;
    }
    // Files already in the folder under other names are left alone.
    for (size_t k = 0; k < files.size(); ++k) {
        const QString into = clean + u'/' + files[k].name;
        if (::rename(local(temp + u'/' + files[k].name).constData(), local(into).constData()) != 0) {
            error = CannotWriteFile(into, SystemError());
            removeFolder(temp, files);
            return false;
        }
    }
    ::rmdir(name.constData());
    syncFolder(clean);
    return true;
}
