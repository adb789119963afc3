#pragma once
#include "virtualclock.h"

#include <QCoreApplication>
#include <QTest>

// QTRY_VERIFY and QTRY_COMPARE for a test run on the virtual clock: the thread's timers fire in
// virtual time until the condition holds or 5 virtual seconds have passed (QTRY's own bound).
// Windows released with deleteLater() go on the way as they do while QTRY waits.
inline bool VirtualWaitFor(const std::function<bool()> &done, qint64 limitMs = 5000)
{
    return VirtualClock::instance()->runUntil(
        [&done] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return done();
        },
        limitMs);
}

#define VTRY_VERIFY_WITH_TIMEOUT(expr, limitMs) QVERIFY(VirtualWaitFor([&] { return bool(expr); }, limitMs))
#define VTRY_VERIFY(expr) VTRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define VTRY_COMPARE(actual, expected)                                                                       \
    do {                                                                                                     \
        VirtualWaitFor([&] { return (actual) == (expected); });                                              \
        QCOMPARE(actual, expected);                                                                          \
    } while (false)
