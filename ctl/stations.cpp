#include "stations.h"

#include <QCoreApplication>

QString StationTag(const Options &opt, int station)
{
    return SeveralStations(opt) ? QCoreApplication::translate("Ctl", "站 %1: ").arg(station) : QString();
}

int StationSummary(const std::vector<StationOutcome> &outcomes)
{
    int failed = 0;
    for (const StationOutcome &o : outcomes) {
        if (o.failure.isEmpty()) {
            Err(QCoreApplication::translate("Ctl", "站 %1: 完成").arg(o.station));
        } else {
            Err(QCoreApplication::translate("Ctl", "站 %1: 失败 (%2)").arg(o.station).arg(o.failure));
            ++failed;
        }
    }
    Err(QCoreApplication::translate("Ctl", "%1 个站完成, %2 个站失败")
            .arg(int(outcomes.size()) - failed)
            .arg(failed));
    return failed ? Exit::Module : Exit::Done;
}

int ForEachStation(const Options &opt, Link &link, const std::function<int(int station, QString &why)> &each)
{
    QString why;
    if (!SeveralStations(opt)) return each(opt.line.station, why);
    std::vector<StationOutcome> outcomes;
    for (const int station : opt.stations) {
        link.setStation(station);
        why.clear();
        const int rc = each(station, why);
        if (rc != Exit::Done && why.isEmpty()) why = link.error();
        outcomes.push_back({station, rc == Exit::Done ? QString() : why});
    }
    return StationSummary(outcomes);
}
