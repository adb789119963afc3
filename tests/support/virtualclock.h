#pragma once
#include <QAbstractEventDispatcher>
#include <QMap>
#include <functional>

class FakeTick;

// An event dispatcher whose clock moves only when the test runs it: every QTimer of the thread
// fires at its exact due time in virtual milliseconds, and a FakeTick reads the same clock.
// Install it before the application object exists (QCoreApplication::setEventDispatcher).
class VirtualClock final : public QAbstractEventDispatcher
{
public:
    static VirtualClock *instance();

    void setTick(FakeTick *tick);
    qint64 now() const { return m_now; }
    // Fires due timers, earliest first, until `done` holds or `limitMs` more have passed.
    bool runUntil(const std::function<bool()> &done, qint64 limitMs);
    void advance(qint64 ms);

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier *) override {}
    void unregisterSocketNotifier(QSocketNotifier *) override {}
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override {}
    void interrupt() override {}

private:
    struct Timer
    {
        qint64 interval;
        Qt::TimerType type;
        QObject *object;
        qint64 due;
        quint64 order; // timers due together fire in the order they were started
    };
    void setNow(qint64 t);

    QMap<int, Timer> m_timers;
    qint64 m_now = 0;
    quint64 m_started = 0;
    FakeTick *m_tick = nullptr;
};

// main() of a test whose timers run on the virtual clock: the clock is the thread's event
// dispatcher before the application exists. The widget form sets 96 dpi as QTEST_MAIN does and
// needs <QApplication> included by the test.
#define VIRTUAL_QTEST_GUILESS_MAIN(TestClass)                                                                \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QCoreApplication::setEventDispatcher(new VirtualClock);                                              \
        QCoreApplication app(argc, argv);                                                                    \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
#define VIRTUAL_QTEST_MAIN(TestClass)                                                                        \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QApplication::setEventDispatcher(new VirtualClock);                                                  \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
