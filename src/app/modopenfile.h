#pragma once
#include <QString>
#include <QUrl>
#include <optional>

// Opening documents and web addresses through the desktop.
namespace ModOpenFile {

// SW_SHOWNOACTIVATE of the show commands; kept for the callers' sake, the desktop decides.
constexpr int ShowNoActivate = 4;

// The web address a text stands for, when it is an http(s) address ("www.x.com" counts as http).
std::optional<QUrl> WebAddress(const QString &target);

// Asks the desktop to open `target` with its default action. Only web addresses are opened;
// anything else is ignored, like a failure of the shell.
void ShellOpen(const QString &target, const QString &directory, int show);

} // namespace ModOpenFile
