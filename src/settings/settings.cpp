/*
 * Keeps the program's few choices as text in a per-user QSettings store. A caller opens the store
 * once and passes it to the readers and writers, which share its "Config/" and "Module/" keys.
 * Readers trim what they find and the numeric ones parse it strictly, so a damaged entry yields
 * the fallback; writers sync at once.
 */
#include "settings/settings.h"

#include "regmap/guards.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace Settings {

QString AppName()
{
    const QString path = QCoreApplication::applicationFilePath();
    // Only the last suffix goes: "tool.v2.exe" gives "tool.v2". Renaming the executable therefore
    // selects another store.
    const QString base = QFileInfo(path).completeBaseName();
    return base.isEmpty() ? QStringLiteral("kv7310tool") : base;
}

std::unique_ptr<QSettings> Open()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, AppName(), AppName());
}

int ReadPosition(QSettings &store, const QString &value, int fallback)
{
    const QString text = store.value(QStringLiteral("Config/") + value).toString().trimmed();
    bool ok = false;
    // An absent value reads as empty text, which fails here too; negative numbers pass.
    const int position = text.toInt(&ok);
    return ok ? position : fallback;
}

void WritePosition(QSettings &store, const QString &value, int position)
{
    store.setValue(QStringLiteral("Config/") + value, QString::number(position));
    store.sync();
}

namespace {
std::uint16_t readGuard(QSettings &store, const QString &value, std::uint16_t fallback)
{
    const QString text = store.value(QStringLiteral("Module/") + value).toString().trimmed();
    bool ok = false;
    // "0x55AA" loses its prefix and parses as 21930; a bare "0x" leaves nothing and fails.
    const uint guard = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16)
                                                                                 : text.toUInt(&ok, 10);
    // Checked before the cast, which would wrap 65536 to 0.
    return ok && guard <= 0xFFFF ? static_cast<std::uint16_t>(guard) : fallback;
}
} // namespace

std::uint16_t RestartGuard(QSettings &store)
{
    return readGuard(store, QStringLiteral("RestartGuard"), Guards::DefaultRestart);
}

std::uint16_t CommResetGuard(QSettings &store)
{
    return readGuard(store, QStringLiteral("CommResetGuard"), Guards::DefaultCommReset);
}

QString LanguageCode(QSettings &store)
{
    return store.value(QStringLiteral("Config/Language")).toString().trimmed();
}

void WriteLanguageCode(QSettings &store, const QString &code)
{
    store.setValue(QStringLiteral("Config/Language"), code);
    store.sync();
}

QString MakerUrl()
{
    return QStringLiteral(KV_MAKER_URL);
}

} // namespace Settings
