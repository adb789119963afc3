/*
 * Builds a tooltip by following a symlink to its target, or by looking a device's link up through
 * PortMap.
 */
#include "app/portinfo.h"
#include "serial/portmap.h"

#include <QFileInfo>

QString PortToolTip(const QString &path, const QString &byIdDir)
{
    const QFileInfo info(path);
    const QString other = info.isSymLink() ? info.canonicalFilePath() : PortMap::byIdLink(path, byIdDir);
    return other.isEmpty() || other == path ? path : path + u'\n' + other;
}
