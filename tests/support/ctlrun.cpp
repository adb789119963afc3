/*
 * Runs the command-line program as a child process within a time limit and hands back its exit
 * code and decoded output.
 */
#include "ctlrun.h"

#include <QProcess>

QString CtlProgram()
{
    return qEnvironmentVariable("KV7310CTL");
}

CtlResult RunCtl(const QStringList &args, int timeoutMs, const QStringList &env)
{
    QProcess p;
    if (!env.isEmpty()) {
        // setProcessEnvironment() replaces the whole environment, so the additions go onto a copy
        // of the current one.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Splits at the first '=' only: "A=b=c" sets A to "b=c".
        for (const QString &v : env)
            e.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
        p.setProcessEnvironment(e);
    }
    p.start(CtlProgram(), args);
    CtlResult r;
    // Also false when the program could not be started.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("kv7310ctl did not end");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
