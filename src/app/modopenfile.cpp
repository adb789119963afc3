/*
 * Turns loosely typed text into an http or https URL and hands it to the desktop; text that does
 * not qualify is dropped silently.
 */
#include "app/modopenfile.h"

#include <QDesktopServices>

namespace ModOpenFile {

std::optional<QUrl> WebAddress(const QString &target)
{
    const QString text = target.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (url.scheme().isEmpty()) url = QUrl(QStringLiteral("http://") + text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

void ShellOpen(const QString &target, const QString &directory, int show)
{
    Q_UNUSED(directory); // a web address needs no working directory
    Q_UNUSED(show);
    if (const std::optional<QUrl> url = WebAddress(target)) QDesktopServices::openUrl(*url);
}

} // namespace ModOpenFile
