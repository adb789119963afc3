/*
 * Decides which failures and recoveries are worth telling. failed() keeps for each station what
 * failure lasts, and read() removes that entry when values come again.
 */
#include "outage.h"

#include "link.h"

#include <QCoreApplication>
#include <utility>

bool Outages::failed(int station, const Link &link)
{
    Lasting &lasting = m_lasting[station];
    if (link.lineDown()) {
        // A station that fails while the line is down joins the running outage, say 3. Otherwise
        // outage 4 begins, and only its first failure is news.
        lasting = {QString(), m_lineDown ? m_lineOutages : ++m_lineOutages};
        return !std::exchange(m_lineDown, true);
    }
    m_lineDown = false;
    if (lasting.lineOutage == 0 && !lasting.failure.isEmpty() && lasting.failure == link.error())
        return false;
    lasting = {link.error(), 0};
    return true;
}

QString Outages::read(int station, const Link &link, bool several)
{
    m_lineDown = false;
    const auto it = m_lasting.find(station);
    if (it == m_lasting.end()) return {};
    const Lasting lasting = it->second;
    m_lasting.erase(it);
    const QString device = link.line().device;
    if (lasting.lineOutage) {
        // The line is back: said once, by the first station that answers.
        if (lasting.lineOutage == m_lineResumed) return {};
        // With two stations in outage 3, the first to answer stores 3 here and the second then
        // stays silent.
        m_lineResumed = lasting.lineOutage;
        return QCoreApplication::translate("Ctl", "读数已恢复 (%1)").arg(device);
    }
    if (several) return QCoreApplication::translate("Ctl", "读数已恢复 (%1, 站 %2)").arg(device).arg(station);
    return QCoreApplication::translate("Ctl", "读数已恢复 (%1)").arg(device);
}
