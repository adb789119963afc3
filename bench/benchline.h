#pragma once
#include "linerelay.h"
#include "simprocess.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The simulated module alone on a line, behind a relay that paces and timestamps every byte at
// the line rate: the line the benches run kv7310ctl on.
class BenchLine
{
public:
    // `simArguments` besides the rate; false, the reason told on stderr, when either fails to start.
    bool start(int baud, const QStringList &simArguments = {});
    LineRelay &relay() { return *m_relay; }

private:
    SimProcess m_sim;
    std::unique_ptr<LineRelay> m_relay;
};

// kv7310ctl as KV7310CTL names it; empty, and said on stderr, unless KV7310SIM names the module too.
QString CtlProgram();

// The module's turnarounds, summed: from each request's last byte to its reply's first.
double TurnaroundsMs(const QList<LineRelay::Burst> &bursts);
