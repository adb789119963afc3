#include "app/module1.h"

#include "app/cmdline.h"
#include "app/comm2.h"
#include "app/formbuilder.h"
#include "app/frmmain.h"
#include "app/frmsplash.h"
#include "app/msgbox.h"
#include "app/qttexts.h"
#include "app/signals.h"
#include "app/timing.h"
#include "lang/language.h"
#include "serial/portmap.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"
#include "settings/settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <cstdio>

Q_LOGGING_CATEGORY(lcTiming, "kv.timing", QtWarningMsg)
// Where each button of the main window sits, so that a script drives it by name, not by pixels.
Q_LOGGING_CATEGORY(lcControls, "kv.controls", QtWarningMsg)

namespace {

void LogButtons(const QWidget &window)
{
    for (const QAbstractButton *b : window.findChildren<QAbstractButton *>()) {
        if (b->objectName().isEmpty() || !b->isVisibleTo(&window)) continue;
        const QPoint c = b->mapTo(&window, b->rect().center());
        qCInfo(lcControls, "control %s at %d %d", qPrintable(b->objectName()), c.x(), c.y());
    }
}

} // namespace

namespace Module1 {

Language::Lang StartLanguage(std::optional<Language::Lang> option)
{
    if (option) return *option;
    if (const auto remembered = Language::FromCode(Settings::LanguageCode(*Settings::Open())))
        return *remembered;
    return Language::FromLocale(QLocale::system());
}

int Main(int argc, char **argv)
{
    // Read before the application object exists: --help must work without a display.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString langError;
    const std::optional<Language::Lang> langOption = Language::TakeOption(args, langError);
    if (!langError.isEmpty() || ParseCommandLine(args).action != CommandLine::Action::Run) {
        // Help and errors in the user's language: the texts are made once it is installed.
        const QCoreApplication core(argc, argv);
        Language::Install(StartLanguage(langOption));
        const CommandLine cl = ParseCommandLine(args);
        switch (langError.isEmpty() ? cl.action : CommandLine::Action::Error) {
        case CommandLine::Action::Help:
            std::fputs(UsageText().toLocal8Bit().constData(), stdout);
            return cl.exitCode();
        case CommandLine::Action::Version:
            std::fputs(VersionText().toLocal8Bit().constData(), stdout);
            return cl.exitCode();
        case CommandLine::Action::Error:
        case CommandLine::Action::Run: {
            QStringList again = QCoreApplication::arguments();
            QString error;
            Language::TakeOption(again, error);
            if (error.isEmpty()) error = cl.error;
            std::fprintf(stderr, "kv7310tool: %s\n%s\n", error.toLocal8Bit().constData(),
                         QCoreApplication::translate("Module1", "用 kv7310tool --help 查看用法。")
                             .toLocal8Bit()
                             .constData());
            return 2;
        }
        }
    }
    const CommandLine cl = ParseCommandLine(args);

    QApplication app(argc, argv);
    QApplication::setApplicationName(Settings::AppName());
    QApplication::setApplicationVersion(QStringLiteral(KV_VERSION));
    // The desktop entry's name, so that a desktop shows the window under the entry's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(KV_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/kv7310.png")));
    InstallFontSubstitutes();
    const Language::Lang lang = StartLanguage(langOption);
    Language::Install(lang);
    // Qt's own English texts need no catalogue.
    if (lang == Language::Lang::Chinese) InstallQtTranslation();
    const CloseOnSignals closeOnSignals;

    const MainOptions options = MainOptionsFrom(cl, *Settings::Open());

    QtPComm lib(options.ports);
    SystemTick tick;
    QPointer<frmMain> mainWindow;

    IsStartup = true;
    auto *splash = new frmSplash([&] {
        mainWindow = new frmMain(lib, tick, options);
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();
        mainWindow->raise();
        mainWindow->activateWindow();
        if (!options.openLogs.isEmpty()) mainWindow->openLogs(options.openLogs);
        // Wall-clock time, so that a script can compare it with the moment it started the process.
        qCInfo(lcTiming, "main window shown at %lld ms (epoch)", QDateTime::currentMSecsSinceEpoch());
        if (lcControls().isInfoEnabled())
            QTimer::singleShot(0, mainWindow, [w = mainWindow] { LogButtons(*w); });
    });
    splash->show();
    qCInfo(lcTiming, "splash shown at %lld ms (epoch)", QDateTime::currentMSecsSinceEpoch());
    const int rc = QApplication::exec();
    delete mainWindow.data(); // before the serial library it uses goes away
    return rc;
}

} // namespace Module1
