#include "autodetect/cautocomm.h"
#include "fakemodule.h"
#include "rtu/codec.h"
#include "serial/ccomm.h"
#include "virtualclock.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

const QByteArray kProbe = QByteArray::fromHex("0003000000058418");
const QByteArray kAnswer = ModulePComm::ProbeAnswer();

// Rates a scan tries on a port that opens, in order: the list without 56000, which the channel lacks.
const QList<int> kTried = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

QByteArray badCrc(QByteArray frame)
{
    frame[frame.size() - 1] = char(frame.back() ^ 0x01);
    return frame;
}

struct Host : AutoCommHost
{
    int doEvents = 0;
    void DoEvents() override
    {
        ++doEvents;
        QCoreApplication::processEvents();
    }
};

// One scan on the fake library in virtual time: the channel's 50 ms poll and the borrowed
// 300 ms timer fire at their exact due times. COM1 and COM2 open and never answer.
struct Rig
{
    FakeTick tick;
    ModulePComm lib{tick};
    QTimer poll;
    QTimer timer1;
    cComm comm{lib, tick};
    Host host;
    std::unique_ptr<cAutoComm> ac = std::make_unique<cAutoComm>(host);
    QStringList events;
    QList<qint64> at; // virtual time of each event
    bool continueScan = false;
    bool done = false;

    Rig()
    {
        VirtualClock::instance()->setTick(&tick);
        lib.present = {1, 2, 3};
        comm.InitObject(&poll);
        timer1.setTimerType(Qt::PreciseTimer);
        timer1.setInterval(300);
        QObject::connect(ac.get(), &cAutoComm::StartDetect,
                         [this](int p, int r) { log(QStringLiteral("start %1 %2").arg(p).arg(r)); });
        QObject::connect(ac.get(), &cAutoComm::EndDetect, [this](int p, int r, bool ok) {
            log(QStringLiteral("end %1 %2 %3").arg(p).arg(r).arg(ok ? "ok" : "timeout"));
        });
        QObject::connect(ac.get(), &cAutoComm::RecvData, [this](QByteArray &data, bool &isContinue) {
            log(QStringLiteral("recv ") + GetHEXString(data));
            isContinue = continueScan;
        });
        QObject::connect(ac.get(), &cAutoComm::AllOK, [this] {
            log(QStringLiteral("allok"));
            done = true;
        });
        ac->InitComm(&comm, &timer1, kProbe);
    }
    ~Rig() { VirtualClock::instance()->setTick(nullptr); }
    void log(const QString &e)
    {
        events << e;
        at << VirtualClock::instance()->now();
    }
    bool scan()
    {
        ac->StartAutoDetect();
        return VirtualClock::instance()->runUntil([this] { return done; }, 10 * 60 * 1000);
    }
    qint64 timeOf(const QString &event) const { return at.value(events.indexOf(event), -1); }
};

// The attempts on a port that opens and does not answer, up to (not including) `upTo`.
QStringList silentPort(int port, int upTo = 0)
{
    QStringList out;
    for (int r : kTried) {
        if (r == upTo) break;
        out << QStringLiteral("start %1 %2").arg(port).arg(r)
            << QStringLiteral("end %1 %2 timeout").arg(port).arg(r);
    }
    return out;
}

// The attempt that finds the module, and the scan's end.
QStringList found(int port, int rate, const QByteArray &answer = kAnswer)
{
    return {QStringLiteral("start %1 %2").arg(port).arg(rate), "recv " + GetHEXString(answer),
            QStringLiteral("end %1 %2 ok").arg(port).arg(rate), "allok"};
}

QStringList absentPorts(int from)
{
    QStringList out;
    for (int p = from; p <= cAutoComm::LastPort; ++p)
        out << QStringLiteral("start %1 300").arg(p) << QStringLiteral("end %1 300 timeout").arg(p);
    return out;
}

} // namespace

// The scan's order, timing and verdicts, in virtual time against a module on the fake library.
class TstAutoComm : public QObject
{
    Q_OBJECT
private slots:
    void bindingAndFirstTick();
    void foundAtItsRateAndPort_data();
    void foundAtItsRateAndPort();
    void attemptTimeout_data();
    void attemptTimeout();
    void noModule();
    void answersThatFailTheCheck_data();
    void answersThatFailTheCheck();
    void echoingLine_data();
    void echoingLine();
    void lateAnswerIsCreditedNowhere_data();
    void lateAnswerIsCreditedNowhere();
    void completionBetweenAttemptsIsIgnored();
    void listenerMayGoOnScanning();
    void stoppedOrReleasedMidScan_data();
    void stoppedOrReleasedMidScan();
};

void TstAutoComm::bindingAndFirstTick()
{
    Rig rig;
    QCOMPARE(rig.ac->BaudList(),
             (std::vector<int>{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200}));
    rig.timer1.start(10);
    rig.ac->InitComm(&rig.comm, &rig.timer1, kProbe);
    QVERIFY(!rig.timer1.isActive());
    QCOMPARE(rig.timer1.interval(), 300);
    QVERIFY(rig.lib.callsOf("sio_close").size() >= 1);

    const qint64 started = VirtualClock::instance()->now();
    rig.ac->StartAutoDetect();
    QVERIFY(rig.ac->Running());
    VirtualClock::instance()->runUntil([&] { return !rig.events.isEmpty(); }, 1000);
    QCOMPARE(rig.events.value(0), QString("start 1 300"));
    QCOMPARE(rig.at.value(0) - started, 300);
    QCOMPARE(rig.lib.written, kProbe);
    QCOMPARE(rig.lib.lastMode, 3); // one stop bit, no parity, 8 data bits
    rig.ac->StopAutoDetect();
}

void TstAutoComm::foundAtItsRateAndPort_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("turnaround");
    for (int r : kTried)
        QTest::addRow("%d at once", r) << r << 1;
    // Still inside the attempt: at the fastest rates the answer may start up to 45 ms late.
    QTest::newRow("4800 after 30 ms") << 4800 << 30;
    QTest::newRow("115200 after 45 ms") << 115200 << 45;
    QTest::newRow("300 after 300 ms") << 300 << 300;
}

void TstAutoComm::foundAtItsRateAndPort()
{
    QFETCH(int, rate);
    QFETCH(int, turnaround);
    Rig rig;
    rig.lib.port = 3;
    rig.lib.rate = rate;
    rig.lib.turnaroundMs = turnaround;
    QVERIFY(rig.scan());

    const QStringList expected = silentPort(1) + silentPort(2) + silentPort(3, rate) + found(3, rate);
    QCOMPARE(rig.events, expected);
    QCOMPARE(rig.ac->ComPort(), 3);
    QCOMPARE(rig.ac->Baudrate(), rate);
    QVERIFY(!rig.ac->Running());
    // Every attempt sent the same probe; afterwards the port is closed and the timer is the window's again.
    const qsizetype attempts = expected.filter(QRegularExpression("^start ")).size();
    QCOMPARE(rig.lib.written, kProbe.repeated(attempts));
    QVERIFY(rig.lib.open.isEmpty());
    QVERIFY(!rig.timer1.isActive());
    QCOMPARE(rig.timer1.interval(), 300);
}

void TstAutoComm::attemptTimeout_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("ms");
    // The probe's own 4.5-fold time (at least 100 ms), plus the idle gap, one poll and the 15-byte answer.
    QTest::newRow("300") << 300 << 1200 + 150 + 500;
    QTest::newRow("600") << 600 << 600 + 150 + 250;
    QTest::newRow("1200") << 1200 << 300 + 150 + 125;
    QTest::newRow("2400") << 2400 << 150 + 150 + 63;
    QTest::newRow("4800") << 4800 << 100 + 150 + 32;
    QTest::newRow("9600") << 9600 << 100 + 150 + 16;
    QTest::newRow("19200") << 19200 << 100 + 150 + 8;
    QTest::newRow("38400") << 38400 << 100 + 150 + 4;
    QTest::newRow("57600") << 57600 << 100 + 150 + 3;
    QTest::newRow("115200") << 115200 << 100 + 150 + 2;
}

void TstAutoComm::attemptTimeout()
{
    QFETCH(int, rate);
    QFETCH(int, ms);
    Rig rig;
    rig.lib.present = {1};
    QVERIFY(rig.scan());
    const qint64 start = rig.timeOf(QStringLiteral("start 1 %1").arg(rate));
    QCOMPARE(rig.timeOf(QStringLiteral("end 1 %1 timeout").arg(rate)) - start, ms);
}

void TstAutoComm::noModule()
{
    Rig rig;
    QVERIFY(rig.scan());
    QCOMPARE(rig.events,
             silentPort(1) + silentPort(2) + silentPort(3) + absentPorts(4) + QStringList{"allok"});
    // A port that cannot be opened costs one attempt at once; the next port follows 10 ms later.
    QCOMPARE(rig.timeOf("end 4 300 timeout"), rig.timeOf("start 4 300"));
    QCOMPARE(rig.timeOf("start 5 300") - rig.timeOf("end 4 300 timeout"), 10);
    QCOMPARE(rig.at.back() - rig.timeOf("end 16 300 timeout"), 10);
    QVERIFY(rig.lib.open.isEmpty());
    QVERIFY(!rig.timer1.isActive());
    QCOMPARE(rig.timer1.interval(), 300);
}

void TstAutoComm::answersThatFailTheCheck_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("otherRates");
    QTest::addColumn<int>("foundAt"); // 0: never found
    const QByteArray garbage = QByteArray::fromHex("FF00FE7F80");
    QTest::newRow("bad CRC at its own rate") << badCrc(kAnswer) << QByteArray() << 0;
    QTest::newRow("one byte") << QByteArray::fromHex("01") << QByteArray() << 0;
    QTest::newRow("garbage at the wrong rates") << kAnswer << garbage << 9600;
    QTest::newRow("its own answer garbled at the wrong rates") << kAnswer << badCrc(kAnswer) << 9600;
    QTest::newRow("another station's answer")
        << WithCRC(QByteArray::fromHex("0103020101")) << QByteArray() << 0;
}

// An adapter that hears itself hands the probe back at every rate: that alone finds nothing; the
// module's answer behind it is found, and shown without the echo.
void TstAutoComm::echoingLine_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("foundAt"); // 0: never found
    QTest::newRow("no module") << kProbe << 0;
    QTest::newRow("module at 9600") << kProbe + kAnswer << 9600;
}

void TstAutoComm::echoingLine()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, foundAt);
    Rig rig;
    rig.lib.present = {1};
    rig.lib.port = 1;
    rig.lib.rate = 9600;
    rig.lib.answer = foundAt ? answer : kProbe;
    rig.lib.otherRates = kProbe;
    QVERIFY(rig.scan());
    const QStringList expected = foundAt == 0 ? silentPort(1) + absentPorts(2) + QStringList{"allok"}
                                              : silentPort(1, foundAt) + found(1, foundAt, kAnswer);
    QCOMPARE(rig.events, expected);
}

void TstAutoComm::answersThatFailTheCheck()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, otherRates);
    QFETCH(int, foundAt);
    Rig rig;
    rig.lib.present = {1};
    rig.lib.port = 1;
    rig.lib.rate = 9600;
    rig.lib.answer = answer;
    rig.lib.otherRates = otherRates;
    QVERIFY(rig.scan());
    const QStringList expected = foundAt == 0 ? silentPort(1) + absentPorts(2) + QStringList{"allok"}
                                              : silentPort(1, foundAt) + found(1, foundAt, answer);
    QCOMPARE(rig.events, expected);
}

// A module too slow for the attempt at its rate: its answer completes during a later attempt.
void TstAutoComm::lateAnswerIsCreditedNowhere_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("turnaround");
    QTest::newRow("9600, during 19200") << 9600 << 150;
    QTest::newRow("300, during 600") << 300 << 1000;
}

void TstAutoComm::lateAnswerIsCreditedNowhere()
{
    QFETCH(int, rate);
    QFETCH(int, turnaround);
    Rig rig;
    rig.lib.present = {1};
    rig.lib.port = 1;
    rig.lib.rate = rate;
    rig.lib.turnaroundMs = turnaround;
    QVERIFY(rig.scan());
    QCOMPARE(rig.events, silentPort(1) + absentPorts(2) + QStringList{"allok"});
}

// A burst whose idle gap ends in the 10 ms after its attempt was reported "通讯超时".
void TstAutoComm::completionBetweenAttemptsIsIgnored()
{
    Rig rig;
    rig.lib.present = {1};
    rig.ac->StartAutoDetect();
    QVERIFY(
        VirtualClock::instance()->runUntil([&] { return rig.events.contains("end 1 300 timeout"); }, 5000));
    emit rig.comm.OnComm();
    QVERIFY(VirtualClock::instance()->runUntil([&] { return rig.done; }, 60000));
    QCOMPARE(rig.events, silentPort(1) + absentPorts(2) + QStringList{"allok"});
}

void TstAutoComm::listenerMayGoOnScanning()
{
    Rig rig;
    rig.lib.present = {1};
    rig.lib.port = 1;
    rig.lib.rate = 115200;
    rig.continueScan = true;
    QVERIFY(rig.scan());
    QStringList expected = silentPort(1, 115200) + found(1, 115200);
    expected.removeLast(); // no end yet: the scan goes on with the next port
    expected += absentPorts(2) + QStringList{"allok"};
    QCOMPARE(rig.events, expected);
}

void TstAutoComm::stoppedOrReleasedMidScan_data()
{
    QTest::addColumn<bool>("release");
    QTest::newRow("stopped") << false;
    QTest::newRow("released") << true;
}

void TstAutoComm::stoppedOrReleasedMidScan()
{
    QFETCH(bool, release);
    Rig rig;
    rig.lib.port = 2;
    rig.lib.rate = 9600;
    rig.ac->StartAutoDetect();
    // Stop while the probe at 9600 on COM2 is out and the answer on its way.
    QVERIFY(VirtualClock::instance()->runUntil([&] { return rig.events.contains("start 2 9600"); }, 60000));
    VirtualClock::instance()->advance(5);
    if (release)
        rig.ac.reset();
    else
        rig.ac->StopAutoDetect();
    const QStringList before = rig.events;
    VirtualClock::instance()->advance(20000);
    QCOMPARE(rig.events, before);
    QVERIFY(rig.lib.open.isEmpty());
    QVERIFY(!rig.timer1.isActive());
    QCOMPARE(rig.timer1.interval(), 300);
}

VIRTUAL_QTEST_GUILESS_MAIN(TstAutoComm)

#include "tst_autocomm.moc"
