/*
 * Loads Qt's base catalogue for Chinese and installs it on the application object, which must
 * exist first, or the call returns false.
 */
#include "app/qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslation()
{
    auto *app = QCoreApplication::instance();
    if (!app) return false;
    // Owned by the application, because an installed translator has to outlive this function.
    auto *translator = new QTranslator(app);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Qt's installed catalogues; beside the executable where Qt is deployed with the tool (Windows).
    const QString places[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    // The first directory with a loadable catalogue wins.
    for (const QString &dir : places)
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), dir))
            return QCoreApplication::installTranslator(translator);
    qWarning("Qt's Chinese texts (qtbase_zh_CN.qm) not found; Qt's own buttons stay in English");
    delete translator;
    return false;
}
