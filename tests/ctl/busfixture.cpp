#include "busfixture.h"

#include <QFile>
#include <QTest>

void BusFixture::setUp()
{
    m_log = m_dir.filePath(QStringLiteral("%1.log").arg(QTest::currentTestFunction()));
    QFile::remove(m_log);
}

BusFixture::Result BusFixture::ctl(const QStringList &args)
{
    // Where the time-out is not what a case tries, the module gets far longer than a second: with
    // thirty tests at once under sanitizers, its answer can come late.
    const bool timed = args.contains(QStringLiteral("--timeout")) || args.value(0) == QLatin1String("scan");
    return RunCtl(timed ? args : args + QStringList{"--timeout", "10000"}, 120000);
}

std::unique_ptr<SimProcess> BusFixture::startSim(const QStringList &extra)
{
    return CtlFixture::startSim(extra, m_log);
}

QString BusFixture::logText() const
{
    QFile f(m_log);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

QStringList BusFixture::logRows(const QString &csv)
{
    QFile f(csv);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed().split(u'\n').mid(1)
                                       : QStringList();
}

bool BusFixture::startBus(LineRelay &relay, std::vector<std::unique_ptr<SimProcess>> &sims)
{
    for (const int station : {2, 5, 7}) {
        sims.push_back(startSim(
            {"--station", QString::number(station), "--set", QStringLiteral("0028=%1").arg(200 + station)}));
        if (!sims.back() || !relay.addModule(sims.back()->device())) return false;
    }
    return relay.start();
}
