#pragma once
#include "ctlrun.h"
#include "simprocess.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// kv7310ctl run as a user runs it, against a simulated module on a pseudo-terminal with its frame
// log, in a folder and a settings file of the test's own: what the kv7310ctl tests share.
class CtlFixture
{
protected:
    using Result = CtlResult;

    // Once per test case: skipped unless both programs are built.
    void setUpCase();
    // Before each test: no settings, a fresh module (frozen, station 1, 9600) logging to m_log.
    void setUp();

    static QString program() { return CtlProgram(); }
    Result ctl(const QStringList &args);
    QProcess *startCtl(const QStringList &args);
    // A simulated module with its frame log; `extra` are its start options.
    std::unique_ptr<SimProcess> startSim(const QStringList &extra, const QString &log);
    QStringList received(const QString &log) const; // hex of every request the module took
    void writeFile(const QString &path, const QByteArray &content);
    // Runs `script` as sh in a mount namespace of its own ($1 kv7310ctl, $2 a fresh folder, $3 the
    // module's device); false when this machine allows no such namespace.
    bool inPrivateMounts(const QString &script, Result &r);
    // A report's list after `label` ("未写入: a, b").
    static QStringList listed(const QString &err, const QString &label);
    // A register of the simulated module as its console tells it ("003C=500"); empty if it did not.
    static QString registerLine(SimProcess &sim, const QString &reg);
    // Function codes of the requests in a frame log.
    static QStringList functions(const QStringList &frames);

    QTemporaryDir m_dir;
    std::unique_ptr<SimProcess> m_sim; // frozen, station 1, 9600
    QString m_log;
    std::vector<std::unique_ptr<QProcess>> m_running;
};
