#include "module1.h"

#include "comm2.h"
#include "formbuilder.h"
#include "frmmain.h"
#include "frmsplash.h"
#include "msgbox.h"
#include "portmap.h"
#include "qtpcomm.h"
#include "qttexts.h"
#include "settings.h"
#include "tick.h"
#include "timing.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QSettings>
#include <cstdio>

Q_LOGGING_CATEGORY(lcTiming, "kv.timing", QtWarningMsg)

namespace Module1 {

int Main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Settings::AppName());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/kv7310.png")));
    InstallFontSubstitutes();
    InstallQtTranslation();

    PortMap map;
    map.loadOverrides(*Settings::Open());
    const QStringList unread = map.takeArguments(QApplication::arguments());
    for (const QString &arg : unread)
        std::fprintf(stderr, "kv7310tool: cannot read port mapping '%s' (use --port COMn=PATH)\n",
                     qPrintable(arg));

    QtPComm lib(map);
    SystemTick tick;
    QPointer<frmMain> mainWindow;

    IsStartup = true;
    auto *splash = new frmSplash([&] {
        mainWindow = new frmMain(lib, tick);
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();
        mainWindow->raise();
        mainWindow->activateWindow();
        // Wall-clock time, so that a script can compare it with the moment it started the process.
        qCInfo(lcTiming, "main window shown at %lld ms (epoch)", QDateTime::currentMSecsSinceEpoch());
    });
    splash->show();
    qCInfo(lcTiming, "splash shown at %lld ms (epoch)", QDateTime::currentMSecsSinceEpoch());
    const int rc = QApplication::exec();
    delete mainWindow.data(); // before the serial library it uses goes away
    return rc;
}

} // namespace Module1
