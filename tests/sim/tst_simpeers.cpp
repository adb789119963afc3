/*
 * Compares what independent Modbus masters get from the simulator with what it holds according to
 * its own console. Each test starts a fresh SimProcess, runs mbpoll or the pymodbus script as a
 * child process against its address and turns the printed output into numbers or lines. Expected
 * values come from held(), or from m_ptyInputs, which initTestCase() reads once with kv7310ctl
 * over a pseudo-terminal. Comparing across separate simulator processes works because they start
 * with the same frozen Presets. A test whose master is not installed is skipped.
 */
#include "ctlrun.h"
#include "simprocess.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// An absolute path, so that another python3 found earlier in PATH does not take its place.
const QString Python = QStringLiteral("/usr/bin/python3");

// What mbpoll said about one block.
struct Poll
{
    // Stays -1 when mbpoll was killed on timeout or its rows had a gap, so that a check for 0
    // fails in those cases too.
    int exitCode = -1;
    QList<int> values;
    QString err;
};

// mbpoll -m tcp reading `count` registers from `start` once, 03 (holding) or 04 (input).
Poll mbpoll(quint16 port, int function, int start, int count)
{
    QProcess p;
    // -0 makes addresses count from 0, as in the request itself, and -1 polls once instead of for
    // ever. mbpoll's type numbers run opposite to the function codes: -t 3 is input registers (04)
    // and -t 4 holding registers (03).
    p.start(QStringLiteral("mbpoll"), {"-m", "tcp", "-p", QString::number(port), "-a", "1", "-0", "-1", "-o",
                                       "2", "-t", function == 4 ? "3" : "4", "-r", QString::number(start),
                                       "-c", QString::number(count), "127.0.0.1"});
    Poll r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("mbpoll did not end");
        return r;
    }
    r.exitCode = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    // "[40]: \t253" a register, by its PDU address.
    static const QRegularExpression row(QStringLiteral("^\\[(\\d+)\\]:\\s+(\\d+)"),
                                        QRegularExpression::MultilineOption);
    auto it = row.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    // The rows have to be numbered start, start + 1 and so on. A gap is reported here, while rows
    // missing at the end show when the caller compares the values.
    for (int expected = start; it.hasNext(); ++expected) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).toInt() != expected) return {-1, {}, QStringLiteral("mbpoll skipped a register")};
        r.values << m.captured(2).toInt();
    }
    return r;
}

// The pymodbus master's lines for `requests` (see pymaster.py), over `port` as it names it.
QStringList pymaster(const QString &port, const QStringList &requests)
{
    QProcess p;
    // Errors of the script go straight to the test's own error output, so that standard output
    // holds nothing but its answers.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A request reads function:station:address:count, or with function 06 the value in place of
    // the count.
    p.start(Python,
            QStringList{QStringLiteral(KV_TEST_SUPPORT_DIR "/pymaster.py"), "--values", port, "9600"} +
                requests);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {QStringLiteral("pymaster did not end")};
    }
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // A failed run adds a line of its own, so comparing with the expected answers fails even if
    // these were all printed.
    if (p.exitCode() != 0) lines << QStringLiteral("exit %1").arg(p.exitCode());
    return lines;
}

bool havePymodbus()
{
    // execute() gives a negative number when python3 cannot be started or crashes, so that counts
    // as missing as well.
    return QProcess::execute(Python, {"-c", "import pymodbus.client"}) == 0;
}

// What the simulated module holds in `count` registers from `start`, by its console.
QList<int> held(SimProcess &sim, int start, int count)
{
    QList<int> values;
    for (int a = start; a < start + count; ++a) {
        // Four upper-case hex digits, as the console takes them: 0x28 becomes 0028.
        const QString reg = QStringLiteral("%1").arg(a, 4, 16, QChar(u'0')).toUpper();
        // An empty list stands for failure, which callers catch by comparing the size or the
        // values.
        if (!sim.command(QStringLiteral("get ") + reg) || sim.lastLines().size() != 1) return {};
        // The part behind the sign of "002F=-5" is -5, so values may be negative here.
        values << sim.lastLines().at(0).section(u'=', 1).toInt();
    }
    return values;
}

QString okLine(const QList<int> &values)
{
    // With no values this gives a bare "ok", the line that a write is answered with.
    QStringList words{QStringLiteral("ok")};
    for (int v : values)
        words << QString::number(v);
    return words.join(u' ');
}

// Given values in blocks a peer reads whole: the channels, communication, calibration, the B value.
const QStringList Presets{"--freeze", "--set",       "0028=261", "--set",  "002F=-5", "--set",    "001E=1",
                          "--set",    "0021=0x5A4D", "--set",    "067C=7", "--set",   "05F0=3435"};
// The raw AD inputs (04), as kv7310ctl names them.
const QStringList InputNames{"ad1_p1", "ad2_p1", "ad3_p1", "ad4_p1"};

} // namespace

// Lets the enum be a column of a data table. It has to stand outside any namespace and ahead of
// the first addColumn with that type.
Q_DECLARE_METATYPE(SimProcess::Reach)

// Masters that are not ours read the simulated module on loopback: mbpoll (libmodbus) over Modbus
// TCP, pymodbus over Modbus TCP and with its RTU framer over RTU over TCP. What they get is what
// the module holds, and what kv7310ctl reads over a pseudo-terminal.
class TstSimPeers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void mbpollReadsWhatTheModuleHolds_data();
    void mbpollReadsWhatTheModuleHolds();
    void mbpollReadsTheInputsKv7310ctlReads();
    void mbpollIsToldTheGatewayFaults_data();
    void mbpollIsToldTheGatewayFaults();
    void pymodbusReadsAndWrites_data();
    void pymodbusReadsAndWrites();
    void pymodbusGetsGatewayExceptions_data();
    void pymodbusGetsGatewayExceptions();

private:
    // The inputs of a module started with Presets, as kv7310ctl reads them over its pseudo-terminal.
    QList<int> m_ptyInputs;
};

void TstSimPeers::initTestCase()
{
    // If a check fails in initTestCase(), QTest runs none of the tests, so missing programs are
    // reported once, here.
    QVERIFY(!SimProcess::program().isEmpty());
    QVERIFY(!CtlProgram().isEmpty());
    SimProcess sim;
    // Started without a reach, which gives the pseudo-terminal that device() names.
    QVERIFY2(sim.start(Presets), qPrintable(sim.error()));
    const CtlResult r = RunCtl(QStringList{"get"} + InputNames + QStringList{"--port", sim.device()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    for (const QString &line : r.out.split(u'\n', Qt::SkipEmptyParts))
        m_ptyInputs << line.section(u'=', 1).toInt();
    // One line per name is expected; fewer would later look like a wrong block length.
    QCOMPARE(m_ptyInputs.size(), InputNames.size());
}

void TstSimPeers::mbpollReadsWhatTheModuleHolds_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    // 0028 to 002F, with 261 and -5 from Presets at the two ends.
    QTest::newRow("CH1-8, a negative one among them") << 0x28 << 8;
    QTest::newRow("station to parity") << 0x1E << 6;
    QTest::newRow("calibration of CH1-4") << 0x067C << 8;
    QTest::newRow("B value") << 0x05F0 << 1;
}

void TstSimPeers::mbpollReadsWhatTheModuleHolds()
{
    QFETCH(int, start);
    QFETCH(int, count);
    if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
        QSKIP("mbpoll is missing (bash tools/deps.sh)");
    SimProcess sim;
    QVERIFY2(sim.start(Presets, SimProcess::Reach::Tcp), qPrintable(sim.error()));
    const Poll got = mbpoll(sim.port(), 3, start, count);
    QVERIFY2(got.exitCode == 0, qPrintable(got.err));
    // Read after mbpoll is done, from the same process, so both look at one set of registers.
    const QList<int> holds = held(sim, start, count);
    QCOMPARE(holds.size(), count);
    // mbpoll prints words unsigned.
    QList<int> words;
    for (int v : holds)
        words << (v & 0xFFFF);
    QCOMPARE(got.values, words);
}

void TstSimPeers::mbpollReadsTheInputsKv7310ctlReads()
{
    if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
        QSKIP("mbpoll is missing (bash tools/deps.sh)");
    SimProcess sim;
    QVERIFY2(sim.start(Presets, SimProcess::Reach::Tcp), qPrintable(sim.error()));
    const Poll got = mbpoll(sim.port(), 4, 0, int(InputNames.size()));
    QVERIFY2(got.exitCode == 0, qPrintable(got.err));
    QCOMPARE(got.values, m_ptyInputs);
    // A register the module does not have is refused, not read as 0.
    const Poll none = mbpoll(sim.port(), 3, 0x0010, 1);
    QVERIFY(none.exitCode != 0);
    QVERIFY2(none.values.isEmpty() && none.err.contains(QStringLiteral("Illegal data address")),
             qPrintable(none.err));
}

void TstSimPeers::mbpollIsToldTheGatewayFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("0A") << "gateway:0A"
                        << "Gateway path unavailable";
    QTest::newRow("0B") << "gateway:0B"
                        << "Target device failed to respond";
}

void TstSimPeers::mbpollIsToldTheGatewayFaults()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
        QSKIP("mbpoll is missing (bash tools/deps.sh)");
    SimProcess sim;
    QVERIFY2(sim.start({"--fault", fault}, SimProcess::Reach::Tcp), qPrintable(sim.error()));
    const Poll got = mbpoll(sim.port(), 3, 0x28, 8);
    QVERIFY(got.exitCode != 0);
    // No values may be printed along with the error.
    QVERIFY2(got.values.isEmpty() && got.err.contains(told), qPrintable(got.err));
}

void TstSimPeers::pymodbusReadsAndWrites_data()
{
    QTest::addColumn<SimProcess::Reach>("reach");
    QTest::newRow("Modbus TCP") << SimProcess::Reach::Tcp;
    QTest::newRow("RTU over TCP, RTU framer") << SimProcess::Reach::RtuTcp;
}

void TstSimPeers::pymodbusReadsAndWrites()
{
    QFETCH(SimProcess::Reach, reach);
    if (!havePymodbus()) QSKIP("python3-pymodbus is missing (bash tools/deps.sh)");
    SimProcess sim;
    QVERIFY2(sim.start(Presets, reach), qPrintable(sim.error()));
    const QString port =
        (reach == SimProcess::Reach::Tcp ? QStringLiteral("tcp://") : QStringLiteral("rtu+tcp://")) +
        sim.address();
    const QList<int> channels = held(sim, 0x28, 8);
    QCOMPARE(channels.size(), 8);
    QList<int> words;
    for (int v : channels)
        words << (v & 0xFFFF);
    // The order counts: 02F8 is written with 7 before it is read back. The refused read of 0010
    // comes in the middle, so the requests behind it also show that an exception does not end the
    // session.
    const QStringList said = pymaster(
        port, {"3:1:0x28:8", "4:1:0:4", "3:1:0x0010:1", "6:1:0x02F8:7", "3:1:0x02F8:1", "3:1:0x05F0:1"});
    QCOMPARE(said, (QStringList{okLine(words), okLine(m_ptyInputs), "exception 2", "ok", "ok 7", "ok 3435"}));
    // Asked again at the console, to show that the 7 is in the module and not just in the reply.
    QCOMPARE(held(sim, 0x02F8, 1), QList<int>{7});
}

void TstSimPeers::pymodbusGetsGatewayExceptions_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("0A") << "gateway:0A"
                        << "exception 10";
    QTest::newRow("0B") << "gateway:0B"
                        << "exception 11";
}

void TstSimPeers::pymodbusGetsGatewayExceptions()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    if (!havePymodbus()) QSKIP("python3-pymodbus is missing (bash tools/deps.sh)");
    SimProcess sim;
    QVERIFY2(sim.start({"--fault", fault}, SimProcess::Reach::Tcp), qPrintable(sim.error()));
    // A read and a write alike; the write is not carried out.
    QCOMPARE(pymaster(QStringLiteral("tcp://") + sim.address(), {"3:1:0x28:8", "6:1:0x02F8:9"}),
             (QStringList{said, said}));
    // The console answers while the fault is still on, as it does not go through the gateway. The
    // 9 must not have arrived.
    QCOMPARE(held(sim, 0x02F8, 1), QList<int>{0});
}

QTEST_GUILESS_MAIN(TstSimPeers)
#include "tst_simpeers.moc"
