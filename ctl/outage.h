#pragma once
#include <QString>
#include <map>

class Link;

// What `watch` tells on stderr while reads fail sample after sample: a failure when it begins,
// not again at each sample it lasts, and once when values come again. A port or a connection that
// is down is the line's: told once for all its stations, whatever reason each new try gives.
class Outages
{
public:
    // A read of `station` failed on `link`: true when that is news to tell (LinkFailed).
    bool failed(int station, const Link &link);
    // A read of `station` gave values: what tells that they came again, or nothing.
    QString read(int station, const Link &link, bool several);

private:
    struct Lasting
    {
        QString failure;    // the module's failure told, or
        int lineOutage = 0; // the number of the line's outage it fell in
    };
    std::map<int, Lasting> m_lasting; // by station: what was told and lasts
    int m_lineOutages = 0;            // line outages told
    int m_lineResumed = 0;            // the newest one whose end was told
    bool m_lineDown = false;          // the newest one lasts: no station has got through since
};
