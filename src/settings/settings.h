#pragma once
#include <QString>
#include <cstdint>
#include <memory>

class QSettings;

// The per-user store: application name = the executable's file name without extension.
namespace Settings {

QString AppName();
std::unique_ptr<QSettings> Open();

// A stored list position of section "Config"; absent or not a whole number gives `fallback`.
int ReadPosition(QSettings &store, const QString &value, int fallback = 0);
void WritePosition(QSettings &store, const QString &value, int position);

// The guard values the module requires with a restart and with the reset of its communication
// settings (section "Module", values "RestartGuard" and "CommResetGuard", decimal or 0x hex text).
// Absent or not a 16-bit number gives the module's defaults, 0x55AA and 0xA55A.
std::uint16_t RestartGuard(QSettings &store);
std::uint16_t CommResetGuard(QSettings &store);

// The window's language as chosen in 帮助 > 语言 (section "Config", value "Language": "zh" or
// "en"); empty while none was chosen.
QString LanguageCode(QSettings &store);
void WriteLanguageCode(QSettings &store, const QString &code);

// The maker's web address shown by the splash window and in the main window's caption.
QString MakerUrl();

} // namespace Settings
