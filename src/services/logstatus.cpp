/*
 * Translates between a trend row's status and the state a log records, LogStatus going on to the
 * text written in the column.
 */
#include "services/logstatus.h"

namespace Trend {

using Document::LogState;

LogState LogStateOf(RowStatus status, bool anyFault)
{
    switch (status) {
    case RowStatus::Ok:
        // Failed keys matter only for a row that was answered; the other states ignore them.
        return anyFault ? LogState::Fault : LogState::Ok;
    case RowStatus::NoReply:
        return LogState::NoReply;
    case RowStatus::Paused:
        return LogState::Paused;
    case RowStatus::PortClosed:
        return LogState::PortClosed;
    case RowStatus::Held:
        return LogState::Held;
    }
    return LogState::NoReply;
}

RowStatus RowStatusOf(LogState state)
{
    switch (state) {
    // A fault still came with an answer, so the row counts as Ok.
    case LogState::Ok:
    case LogState::Fault:
        return RowStatus::Ok;
    case LogState::Paused:
        return RowStatus::Paused;
    case LogState::PortClosed:
        return RowStatus::PortClosed;
    case LogState::Held:
        return RowStatus::Held;
    case LogState::NoReply:
    case LogState::NotSampled:
        break;
    }
    return RowStatus::NoReply;
}

QString LogStatus(RowStatus status, const QStringList &failedKeys)
{
    // Any failed key at all makes an Ok row a fault.
    const LogState state = LogStateOf(status, !failedKeys.isEmpty());
    return state == LogState::Fault ? Document::FaultStatus(failedKeys) : Document::StatusWord(state);
}

} // namespace Trend
