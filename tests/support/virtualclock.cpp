/*
 * Keeps the thread's timers in a map and jumps virtual time from one due time to the next, without
 * real waiting. Timers fire in runUntil() alone; processEvents() delivers posted events and leaves
 * m_now as it is. Handlers may start or stop timers, since the map is searched afresh each round.
 */
#include "virtualclock.h"

#include "fakepcomm.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>

VirtualClock *VirtualClock::instance()
{
    return dynamic_cast<VirtualClock *>(QAbstractEventDispatcher::instance(QThread::currentThread()));
}

void VirtualClock::setTick(FakeTick *tick)
{
    m_tick = tick;
    setNow(m_now);
}

void VirtualClock::setNow(qint64 t)
{
    m_now = t;
    // The tick wraps to 0 at 4294967296 ms, while m_now goes on.
    if (m_tick) m_tick->now = std::uint32_t(t);
}

bool VirtualClock::runUntil(const std::function<bool()> &done, qint64 limitMs)
{
    const qint64 limit = m_now + limitMs;
    QCoreApplication::sendPostedEvents();
    while (!done()) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (next == m_timers.end() || it->due < next->due ||
                (it->due == next->due && it->order < next->order))
                next = it;
        // A timer due exactly at the limit still fires; with none left in reach, time jumps to the
        // limit.
        if (next == m_timers.end() || next->due > limit) {
            setNow(limit);
            return done();
        }
        // Copied out first: the handler may stop its own timer, which would leave `next` dangling.
        const int id = next.key();
        QObject *object = next->object;
        setNow(next->due);
        // Rearmed before the event, so a handler that stops the timer removes it for good. A zero
        // interval counts as 1 ms here (fired at 50, due at 51), or time would never move on.
        next->due = m_now + std::max<qint64>(next->interval, 1);
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

void VirtualClock::advance(qint64 ms)
{
    runUntil([] { return false; }, ms);
}

bool VirtualClock::processEvents(QEventLoop::ProcessEventsFlags)
{
    // Posted events only: time stands still while a handler lets events run.
    emit awake();
    QCoreApplication::sendPostedEvents();
    return false;
}

void VirtualClock::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object)
{
    // Unlike a rearmed one, a new zero timer is due at once, without time moving.
    m_timers.insert(timerId, Timer{interval, timerType, object, m_now + interval, m_started++});
}

bool VirtualClock::unregisterTimer(int timerId)
{
    return m_timers.remove(timerId) > 0;
}

bool VirtualClock::unregisterTimers(QObject *object)
{
    bool any = false;
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->object == object) {
            it = m_timers.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

QList<QAbstractEventDispatcher::TimerInfo> VirtualClock::registeredTimers(QObject *object) const
{
    QList<TimerInfo> out;
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
        if (it->object == object) out.append(TimerInfo(it.key(), int(it->interval), it->type));
    return out;
}

int VirtualClock::remainingTime(int timerId)
{
    const auto it = m_timers.constFind(timerId);
    return it == m_timers.constEnd() ? -1 : int(std::max<qint64>(0, it->due - m_now));
}
