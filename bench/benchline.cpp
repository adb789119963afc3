/*
 * Brings up the simulated module and then the relay on the device it reports, so relay() is usable
 * only after start() has returned true.
 */
#include "benchline.h"

#include <cstdio>

bool BenchLine::start(int baud, const QStringList &simArguments)
{
    if (!m_sim.start(QStringList{"--freeze", "--baud", QString::number(baud)} + simArguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(m_sim.error()));
        return false;
    }
    LineRelay::Options o;
    o.baud = baud;
    m_relay = std::make_unique<LineRelay>(o);
    if (!m_relay->addModule(m_sim.device()) || !m_relay->start()) {
        std::fprintf(stderr, "%s\n", qPrintable(m_relay->error()));
        return false;
    }
    return true;
}

QString CtlProgram()
{
    const QString ctl = qEnvironmentVariable("KV7310CTL");
    if (SimProcess::program().isEmpty() || ctl.isEmpty()) {
        std::fprintf(stderr, "set KV7310SIM and KV7310CTL to the built programs\n");
        return {};
    }
    return ctl;
}

double TurnaroundsMs(const QList<LineRelay::Burst> &bursts)
{
    double ms = 0;
    // Only a reply burst directly after a request burst (from below 0) counts: a request ending at
    // 2 ms and a reply starting at 5 ms add 3 ms.
    for (qsizetype i = 1; i < bursts.size(); ++i)
        if (bursts[i].from >= 0 && bursts[i - 1].from < 0)
            ms += double(bursts[i].startNs - bursts[i - 1].endNs) / 1e6;
    return ms;
}
