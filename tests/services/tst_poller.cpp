#include "fakelink.h"
#include "services/poller.h"
#include "virtualclock.h"

#include <QCoreApplication>
#include <QTest>

using namespace Trend;

namespace {

struct Got
{
    std::int64_t msecs;
    Values values;
    RowStatus status;
};

// A poller on a fake link whose rows are collected, on the virtual clock (epoch = clock 0).
struct Rig
{
    FakeLink link;
    Poller poller{link, [] { return VirtualClock::instance()->now(); }};
    QList<Got> rows;
    QStringList reasons;
    Rig()
    {
        QObject::connect(&poller, &Poller::row, &poller,
                         [this](std::int64_t t, const Values &v, RowStatus s) {
                             rows.append({t, v, s});
                         });
        QObject::connect(&poller, &Poller::pauseReasonChanged, &poller,
                         [this](const QString &r) { reasons.append(r); });
    }
    void run(qint64 ms)
    {
        VirtualClock::instance()->runUntil([] { return false; }, ms);
    }
};

} // namespace

class TstPoller : public QObject
{
    Q_OBJECT
private slots:
    void pollsAllEightChannelsOnTheIntervalGrid();
    void gapRows_data();
    void gapRows();
    void aSlowAnswerSkipsTicksAndNeverQueuesTwo();
    void aLateModuleGetsEveryTickDoneOrCounted_data();
    void aLateModuleGetsEveryTickDoneOrCounted();
    void aReadThatJustFitsLeavesRoomForTheTick();
    void intervalKeepsToTheLinesFloorAndTheMinute();
    void temperatureIsASecondReadOfTheSameRow();
    void anAnswerAfterStopMakesNoRow();
};

void TstPoller::pollsAllEightChannelsOnTheIntervalGrid()
{
    Rig rig;
    rig.link.stationBox = 7;
    rig.link.value = [](std::uint16_t a) {
        return a == 0x2A ? SampleStore::kFaultMark : std::int16_t(a * 10);
    };
    const qint64 t0 = VirtualClock::instance()->now();
    rig.poller.setIntervalMs(1000);
    rig.poller.start();
    rig.run(10'500);
    rig.poller.stop();
    QCOMPARE(rig.rows.size(), 11);
    for (int i = 0; i < rig.rows.size(); ++i) {
        QCOMPARE(rig.rows[i].msecs, t0 + 1000 * i); // the tick's time, not the answer's
        QCOMPARE(rig.rows[i].status, RowStatus::Ok);
    }
    QCOMPARE(rig.link.reads.size(), 11);
    QCOMPARE(rig.link.reads[0].station, 7);
    QCOMPARE(rig.link.reads[0].first, 0x0028);
    QCOMPARE(rig.link.reads[0].count, 8);
    const Values &v = rig.rows[0].values;
    QCOMPARE(*v[0], std::int16_t(0x28 * 10));
    QCOMPARE(*v[2], SampleStore::kFaultMark); // the store and the file turn it into a gap
    QCOMPARE(*v[7], std::int16_t(0x2F * 10));
    QVERIFY(!v[kTemperature]);
}

void TstPoller::gapRows_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("scanning");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("station");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("port closed") << false << false << true << true << int(RowStatus::PortClosed)
                                 << "串口未打开，曲线暂停";
    QTest::newRow("scan") << true << true << true << true << int(RowStatus::Paused)
                          << "自动查找进行中，曲线暂停";
    QTest::newRow("no reply") << true << false << false << true << int(RowStatus::NoReply) << "";
    QTest::newRow("no station") << true << false << true << false << int(RowStatus::NoReply)
                                << "站地址必须是数字!";
}

void TstPoller::gapRows()
{
    QFETCH(bool, open);
    QFETCH(bool, scanning);
    QFETCH(bool, answer);
    QFETCH(bool, station);
    QFETCH(int, status);
    QFETCH(QString, reason);
    Rig rig;
    rig.poller.setIntervalMs(1000);
    rig.poller.start();
    rig.run(1500); // two good rows
    rig.link.open = open;
    rig.link.scanning = scanning;
    rig.link.answer = answer;
    if (!station) rig.link.stationBox.reset();
    const qsizetype readsBefore = rig.link.reads.size();
    rig.run(3000);
    QCOMPARE(rig.poller.pauseReason(), reason);
    QCOMPARE(rig.poller.skipped(), 0); // a gap row is a tick done, not one skipped
    // A paused line is left alone: no request goes while it is closed or scanned.
    if (!open || scanning || !station) QCOMPARE(rig.link.reads.size(), readsBefore);
    rig.link.open = true;
    rig.link.scanning = false;
    rig.link.answer = true;
    rig.link.stationBox = 1;
    rig.run(2000);
    rig.poller.stop();
    QCOMPARE(rig.rows.size(), 7); // one per tick, gaps included
    for (int i = 0; i < rig.rows.size(); ++i) {
        const bool gap = i >= 2 && i < 5;
        QCOMPARE(int(rig.rows[i].status), gap ? status : int(RowStatus::Ok));
        QCOMPARE(bool(rig.rows[i].values[0]), !gap);
    }
    QCOMPARE(rig.poller.pauseReason(), QString()); // and it says so no more
    if (!reason.isEmpty()) QCOMPARE(rig.reasons, (QStringList{reason, QString()}));
}

void TstPoller::aSlowAnswerSkipsTicksAndNeverQueuesTwo()
{
    Rig rig;
    rig.link.replyMs = 2450; // a queue full of button clicks ahead of the trend's read
    rig.poller.setIntervalMs(1000);
    rig.poller.start();
    rig.run(10'000);
    QCOMPARE(rig.link.mostOutstanding, 1);
    QCOMPARE(rig.rows.size(), rig.link.reads.size() - rig.link.outstanding);
    // The ticks at 1 and 2 s found the first read out and are counted as missed; then the interval
    // follows what a read took: reads at 0, 4.95 and 7.45 s, the one at 9.95 s still out.
    QCOMPARE(rig.poller.missed(), 2);
    QCOMPARE(rig.poller.intervalMs(), 2500);
    QCOMPARE(rig.rows.size(), 3);
    rig.poller.stop();
    for (int i = 1; i < rig.rows.size(); ++i)
        QVERIFY(rig.rows[i].msecs > rig.rows[i - 1].msecs);
}

void TstPoller::aLateModuleGetsEveryTickDoneOrCounted_data()
{
    QTest::addColumn<int>("lateMs"); // how much later than the line's time the module answers
    QTest::newRow("40 ms late") << 40;
    QTest::newRow("80 ms late") << 80;
}

void TstPoller::aLateModuleGetsEveryTickDoneOrCounted()
{
    QFETCH(int, lateMs);
    Rig rig;
    rig.link.oneReadMs = 450; // the window's read by the line's time: the floor shows 0.5 s
    rig.link.replyMs = 500 + lateMs;
    int floorSignals = 0;
    QObject::connect(&rig.poller, &Poller::floorChanged, &rig.poller, [&floorSignals] { ++floorSignals; });
    rig.poller.setIntervalMs(500);
    QCOMPARE(rig.poller.floorMs(), 500);
    rig.poller.start();
    rig.run(7'000);
    // The one tick that came while the first read was out is counted, and the floor moved to
    // what a read really takes; after that every tick is a row, 0.6 s apart.
    QCOMPARE(rig.poller.missed(), 1);
    QCOMPARE(rig.poller.skipped(), 1);
    QCOMPARE(rig.poller.floorMs(), 600);
    QCOMPARE(rig.poller.intervalMs(), 600);
    QCOMPARE(floorSignals, 1);
    QVERIFY(rig.rows.size() >= 10);
    for (int i = 2; i < rig.rows.size(); ++i)
        QCOMPARE(rig.rows[i].msecs - rig.rows[i - 1].msecs, 600);
    // Once the module answers in time again, the interval asked for comes back.
    rig.link.replyMs = 300;
    rig.run(7'000);
    QCOMPARE(rig.poller.floorMs(), 500);
    QCOMPARE(rig.poller.intervalMs(), 500);
    QCOMPARE(rig.poller.missed(), 1);
    rig.poller.stop();
}

void TstPoller::aReadThatJustFitsLeavesRoomForTheTick()
{
    Rig rig;
    rig.link.oneReadMs = 450;
    rig.link.replyMs = 490; // fits by the virtual clock; a real timer's slip would meet it
    rig.poller.setIntervalMs(500);
    rig.poller.start();
    rig.run(3000);
    QCOMPARE(rig.poller.skipped(), 0);
    QCOMPARE(rig.poller.floorMs(), 600);
    QCOMPARE(rig.poller.intervalMs(), 600);
    rig.poller.stop();
}

void TstPoller::intervalKeepsToTheLinesFloorAndTheMinute()
{
    Rig rig;
    rig.link.oneReadMs = 700; // a slow line
    QCOMPARE(rig.poller.floorMs(), 700);
    rig.poller.setIntervalMs(100);
    QCOMPARE(rig.poller.intervalMs(), 700);
    rig.poller.setIntervalMs(120'000);
    QCOMPARE(rig.poller.intervalMs(), 60'000);
    rig.link.oneReadMs = 100; // a fast one still polls no faster than twice a second
    rig.poller.setIntervalMs(100);
    QCOMPARE(rig.poller.intervalMs(), 500);
}

void TstPoller::temperatureIsASecondReadOfTheSameRow()
{
    Rig rig;
    rig.link.oneReadMs = 450;
    rig.poller.setIntervalMs(500);
    rig.poller.setTemperature(true);
    QCOMPARE(rig.poller.floorMs(), 900);
    QCOMPARE(rig.poller.intervalMs(), 900);
    rig.poller.setIntervalMs(1000);
    rig.poller.start();
    rig.run(500);
    rig.poller.stop();
    QCOMPARE(rig.link.reads.size(), 2);
    QCOMPARE(rig.link.reads[1].first, 0x0020);
    QCOMPARE(rig.link.reads[1].count, 1);
    QCOMPARE(rig.rows.size(), 1);
    QCOMPARE(*rig.rows[0].values[kTemperature], std::int16_t(0x20 * 10));
    QCOMPARE(*rig.rows[0].values[0], std::int16_t(0x28 * 10));
}

void TstPoller::anAnswerAfterStopMakesNoRow()
{
    Rig rig;
    rig.poller.start();
    rig.run(100);
    rig.poller.stop();
    rig.run(1000);
    QCOMPARE(rig.rows.size(), 0);
    // And a fresh start reads anew rather than waiting for the forgotten answer.
    rig.poller.start();
    rig.run(300);
    rig.poller.stop();
    QCOMPARE(rig.rows.size(), 1);
}

VIRTUAL_QTEST_GUILESS_MAIN(TstPoller)

#include "tst_poller.moc"
