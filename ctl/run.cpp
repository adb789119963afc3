// Running the command the arguments name: its help or version, or the command itself with the
// figures and the traffic log of its line when asked for; a standard output that lost data fails.
#include "cli.h"

#include "commands.h"
#include "services/buswatch.h"
#include "stopsignal.h"
#include "table.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

// The command, with the figures and the traffic log of its line when asked for.
static int RunWatched(const Command &command, Options &opt)
{
    if (!opt.stats && opt.traceFile.isEmpty()) return command.handler(opt);
    BusWatch watch;
    QString error;
    if (!opt.traceFile.isEmpty() && !watch.trace().startFile(opt.traceFile, &error)) {
        Err(error);
        return Exit::Usage;
    }
    QObject::connect(&watch, &BusWatch::traceStopped, [](const QString &why) {
        Err(why);
        Err(QCoreApplication::translate("Trace", "通讯记录已停止, 通讯继续"));
    });
    // Ctrl-C ends the request on the wire; the command then ends as after a failure.
    StopSignal stop;
    std::optional<QSocketNotifier> interrupt;
    if (opt.stats && stop.install(error)) {
        interrupt.emplace(stop.fd(), QSocketNotifier::Read);
        QObject::connect(&*interrupt, &QSocketNotifier::activated, [&watch] {
            if (Transaction *master = watch.master()) master->cancel();
        });
    }
    opt.watch = &watch;
    int rc = command.handler(opt);
    opt.watch = nullptr;
    watch.detach();
    if (opt.stats) PrintStats(watch.stats());
    if (StopSignal::received()) rc = StopSignal::exitCode();
    return rc;
}

int Run(const QStringList &args, Options &opt)
{
    QString error;
    if (!ParseArguments(args, opt, error)) {
        Err(error);
        Err(QCoreApplication::translate("Ctl", "用法见 kv7310ctl %1--help")
                .arg(opt.command.isEmpty() ? QString() : opt.command + u' '));
        return Exit::Usage;
    }
    int rc = Exit::Done;
    if (opt.version) {
        Out(VersionText());
    } else if (opt.help) {
        Out(HelpText(opt.command));
    } else if (opt.command.isEmpty()) {
        Err(QCoreApplication::translate("Ctl", "缺少子命令; 用法见 kv7310ctl --help"));
        return Exit::Usage;
    } else {
        rc = RunWatched(*FindCommand(opt.command), opt);
    }
    // Data that never reached its reader is a failure, whatever the command thought.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // A command that failed has told why already (a dump to a full stdout, say): once is enough.
        if (rc == Exit::Done)
            Err(QCoreApplication::translate("Ctl", "无法写入标准输出: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
        std::clearerr(stdout);
        return rc == Exit::Done ? Exit::Module : rc;
    }
    return rc;
}
