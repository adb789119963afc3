/*
 * Runs the command-line program and simulated modules as child processes and collects what the
 * tests compare: exit code, output and frame log. setUpCase must come before setUp, because it
 * points the settings at the temporary folder before setUp clears them. setUp then starts a fresh
 * module whose log received() reads back as hex frames, which functions() can cut down to function
 * codes.
 */
#include "ctlfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

void CtlFixture::setUpCase()
{
    // Called from initTestCase, the skip covers the whole test class, not just one test.
    if (SimProcess::program().isEmpty() || program().isEmpty())
        QSKIP("kv7310sim or kv7310ctl is not built (KV7310SIM, KV7310CTL unset)");
    QVERIFY(m_dir.isValid());
    // The tool's settings file of this run only, for kv7310ctl as for the test, even outside ctest.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
}

void CtlFixture::setUp()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "kv7310tool", "kv7310tool").clear();
    m_log = m_dir.filePath(QStringLiteral("%1.log").arg(QTest::currentTestFunction()));
    // Rows of one data-driven test share this name, so the old file goes before the next module
    // starts.
    QFile::remove(m_log);
    m_sim = startSim({}, m_log);
    QVERIFY(m_sim);
}

CtlFixture::Result CtlFixture::ctl(const QStringList &args)
{
    return RunCtl(args);
}

QProcess *CtlFixture::startCtl(const QStringList &args)
{
    // The vector owns the process, so the returned pointer stays good when later calls make the
    // vector grow.
    m_running.push_back(std::make_unique<QProcess>());
    QProcess *p = m_running.back().get();
    p->start(program(), args);
    return p->waitForStarted() ? p : nullptr;
}

std::unique_ptr<SimProcess> CtlFixture::startSim(const QStringList &extra, const QString &log)
{
    auto sim = std::make_unique<SimProcess>();
    if (!sim->start(QStringList{"--freeze", "--log", log} + extra)) {
        qWarning("%s", qPrintable(sim->error()));
        return nullptr;
    }
    return sim;
}

QStringList CtlFixture::received(const QString &log) const
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList frames;
    // From " RX 01 06 00 25" the capture is the run of upper-case hex pairs; trimmed() drops a
    // space left at its end.
    static const QRegularExpression rx(QStringLiteral(R"( RX ((?:[0-9A-F]{2} ?)+))"));
    for (const QString &line : QString::fromLatin1(f.readAll()).split(u'\n')) {
        const QRegularExpressionMatch m = rx.match(line);
        if (m.hasMatch()) frames << m.captured(1).trimmed();
    }
    return frames;
}

void CtlFixture::writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QString CtlFixture::registerLine(SimProcess &sim, const QString &reg)
{
    return sim.command("get " + reg) ? sim.lastLines().join(u' ') : QString();
}

QStringList CtlFixture::functions(const QStringList &frames)
{
    QStringList out;
    // "01 03 00 28" gives "03": the second byte, after the station.
    for (const QString &f : frames)
        out << f.mid(3, 2);
    return out;
}

bool CtlFixture::inPrivateMounts(const QString &script, Result &r)
{
    const QString dir = m_dir.filePath(QStringLiteral("ns-%1").arg(QTest::currentTestFunction()));
    QDir().mkpath(dir);
    QProcess probe;
    // The tmpfs goes away with the probe's namespace. Here the folder is $0, as nothing stands
    // before it.
    probe.start("unshare", {"-rm", "sh", "-c", "mount -t tmpfs -o size=16k tmpfs \"$0\"", dir});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return false;
    QProcess p;
    // The extra "sh" fills $0, which moves the program, folder and device to $1, $2 and $3.
    p.start("unshare", {"-rm", "sh", "-c", script, "sh", program(), dir, m_sim->device()});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return true;
}

QStringList CtlFixture::listed(const QString &err, const QString &label)
{
    for (const QString &line : err.split(u'\n'))
        if (const qsizetype at = line.indexOf(label); at >= 0)
            return line.mid(at + label.size()).split(QStringLiteral(", "));
    return {};
}
