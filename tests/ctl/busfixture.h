#pragma once
#include "ctlfixture.h"
#include "linerelay.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// kv7310ctl on a line as a bus has it, each module with the frame log of the running test: the
// line between them a relay that paces and timestamps every byte, or several modules on one relay.
class BusFixture : protected CtlFixture
{
protected:
    // Before each test: the frame log's name; the test starts its own modules.
    void setUp();

    // With a long time-out unless the case gives one or scans.
    Result ctl(const QStringList &args);
    std::unique_ptr<SimProcess> startSim(const QStringList &extra);
    QString logText() const;
    // The rows of a log written so far, its header left out.
    static QStringList logRows(const QString &csv);
    // Modules at stations 2, 5 and 7 on one line, CH1 of each 20.<station>.
    bool startBus(LineRelay &relay, std::vector<std::unique_ptr<SimProcess>> &sims);
};
