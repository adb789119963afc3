#include "host.h"

void SendToStation(ModuleHost &host, const QString &literal)
{
    const QString prefix = host.stationPrefix();
    if (prefix.isEmpty()) return;
    host.SendCmd(prefix + literal);
}
