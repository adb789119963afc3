#pragma once
#include "cli.h"

#include <functional>

// kv7310ctl over several stations of one line (--stations): each station in turn on the one open
// port, a station that fails told and the rest going on, a line per station at the end.

// Whether the command works on the list of --stations rather than on the one station.
inline bool SeveralStations(const Options &opt)
{
    return !opt.stations.isEmpty();
}

// "站 N: " ahead of a line that belongs to one station of several; empty for the one station.
QString StationTag(const Options &opt, int station);

// What each station came to: empty when done, else why it failed.
struct StationOutcome
{
    int station;
    QString failure;
};

// Tells the outcome of every station on stderr; Exit::Module when any failed.
int StationSummary(const std::vector<StationOutcome> &outcomes);

// Runs `each` for the station of the command line, or for every station of --stations with the
// link's station set to it. `each` returns its exit code and sets `why` when it fails. For one
// station its exit code as it is; over several, the summary's.
int ForEachStation(const Options &opt, Link &link, const std::function<int(int station, QString &why)> &each);
