#pragma once
#include <QString>
#include <memory>

class QSettings;

// The per-user store: application name = the executable's file name without extension.
namespace Settings {

QString AppName();
std::unique_ptr<QSettings> Open();

// A stored list position of section "Config"; absent or not a whole number gives `fallback`.
int ReadPosition(QSettings &store, const QString &value, int fallback = 0);
void WritePosition(QSettings &store, const QString &value, int position);

// The maker's web address shown by the splash window and in the main window's caption.
QString MakerUrl();

} // namespace Settings
