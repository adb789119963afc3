/*
 * Opens a per-user QSettings store named after the executable, so a renamed copy keeps separate
 * settings. Positions are stored as text under "Config/".
 */
#include "settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace Settings {

QString AppName()
{
    const QString path = QCoreApplication::applicationFilePath();
    // Only the last suffix is cut: "tool.v2.exe" gives "tool.v2".
    const QString base = QFileInfo(path).completeBaseName();
    return base.isEmpty() ? QStringLiteral("kv7310tool") : base;
}

std::unique_ptr<QSettings> Open()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, AppName(), AppName());
}

int ReadPosition(QSettings &store, const QString &value, int fallback)
{
    // Spaces around the number are accepted: " 3 " reads as 3, while "3a" gives the fallback.
    const QString text = store.value(QStringLiteral("Config/") + value).toString().trimmed();
    bool ok = false;
    const int position = text.toInt(&ok);
    return ok ? position : fallback;
}

void WritePosition(QSettings &store, const QString &value, int position)
{
    store.setValue(QStringLiteral("Config/") + value, QString::number(position));
    // Written out at once instead of at some later point.
    store.sync();
}

QString MakerUrl()
{
    return QStringLiteral(KV_MAKER_URL);
}

} // namespace Settings
