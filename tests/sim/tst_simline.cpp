#include "registers.h"
#include "rtu/codec.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray frame(const char *hexText)
{
    bool ok = false;
    const QByteArray bytes = GetByteArrForHexString(QString::fromLatin1(hexText), QStringLiteral(" "), &ok);
    return ok ? WithCRC(bytes) : QByteArray();
}

QByteArray withCrc(const QByteArray &bytes)
{
    return WithCRC(bytes);
}

QByteArray word(quint16 v)
{
    return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF));
}

// Wait for a reply that must not come: long enough for any paced answer at 9600 baud to start.
constexpr int SilenceMs = 300;

} // namespace

// The simulated module as the tool meets it: over a pseudo-terminal, at the line's pace.
class TstSimLine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void answersOwnStationAndStationZero_data();
    void answersOwnStationAndStationZero();
    void otherStationsGetNoAnswer_data();
    void otherStationsGetNoAnswer();
    void broadcastWritesAreCarriedOutUnanswered_data();
    void broadcastWritesAreCarriedOutUnanswered();
    void stationZeroFaults();
    void refusalsAreExceptionReplies_data();
    void refusalsAreExceptionReplies();
    void exceptionCodesGetNoAnswer_data();
    void exceptionCodesGetNoAnswer();
    void silentFaultAnswersNothing();
    void lateFaultDelaysTheAnswer();
    void splitFaultPausesInsideTheReply();
    void exceptionFaultAnswersEveryRequest();
    void noiseFaultFailsTheFrameCheck();
    void failedChannelReadsF800();
    void wrongLineSettingsAreNotAnswered_data();
    void wrongLineSettingsAreNotAnswered();
    void lineSettingsChangeOnRestartAndReset();
    void consoleRestartActsAsTheRegisterWrite();
    void resetOutsideItsWindowGetsNoAnswer();
    void repliesArePacedAtTheBaudRate();
    void consoleRefusesBadCommands_data();
    void consoleRefusesBadCommands();
    void consoleRefusesOverlongLines_data();
    void consoleRefusesOverlongLines();
    void optionValueIsNeverAnOption_data();
    void optionValueIsNeverAnOption();
    void consoleSetReachesTheLine();
    void unreadConsoleNeverHoldsTheLine();
    void linkFollowsTheSlaveAndGoesAtExit();

private:
    bool startSim(const QStringList &extra = {});
    QString readSimLine(int timeoutMs = 3000);
    // Sends a console command; returns the lines it printed, the last one "OK" or "ERR ...".
    QStringList command(const QString &text);
    quint16 get(int reg);
    bool openPort(qint32 baud, QSerialPort::Parity parity = QSerialPort::NoParity,
                  QSerialPort::StopBits stop = QSerialPort::OneStop);
    // Writes the request and gathers `count` bytes or what came within timeoutMs; arrival
    // times (ms after the write) of the first and of the last byte go to first/last.
    QByteArray transact(const QByteArray &request, int count, int timeoutMs = 2000, qint64 *first = nullptr,
                        qint64 *last = nullptr, QList<qint64> *gaps = nullptr);
    QByteArray expectedRead(const QByteArray &header, int reg, int count);

    QProcess m_sim;
    QString m_ptyPath;
    QSerialPort m_port;
};

bool TstSimLine::startSim(const QStringList &extra)
{
    const QString program = qEnvironmentVariable("KV7310SIM");
    if (program.isEmpty()) {
        qWarning("KV7310SIM is not set");
        return false;
    }
    m_sim.setProgram(program);
    m_sim.setArguments(QStringList{"--pty", "--freeze", "--exit-on-eof"} + extra);
    m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sim.start();
    if (!m_sim.waitForStarted(5000)) return false;
    const QString line = readSimLine();
    if (!line.startsWith(QLatin1String("PTY "))) return false;
    m_ptyPath = line.mid(4);
    return true;
}

QString TstSimLine::readSimLine(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_sim.canReadLine() && !deadline.hasExpired())
        m_sim.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    return m_sim.canReadLine() ? QString::fromUtf8(m_sim.readLine()).trimmed() : QString();
}

QStringList TstSimLine::command(const QString &text)
{
    m_sim.write((text + QLatin1Char('\n')).toUtf8());
    QStringList lines;
    for (;;) {
        const QString l = readSimLine();
        lines << l;
        if (l.isEmpty() || l == QLatin1String("OK") || l.startsWith(QLatin1String("ERR"))) return lines;
    }
}

quint16 TstSimLine::get(int reg)
{
    const QString name = QStringLiteral("%1").arg(reg, 4, 16, QLatin1Char('0')).toUpper();
    const QStringList lines = command(QStringLiteral("get ") + name);
    if (lines.size() != 2 || lines.last() != QLatin1String("OK") || !lines.first().startsWith(name + '='))
        return 0xDEAD;
    return quint16(lines.first().mid(5).toUInt());
}

bool TstSimLine::openPort(qint32 baud, QSerialPort::Parity parity, QSerialPort::StopBits stop)
{
    m_port.close();
    m_port.setPortName(m_ptyPath);
    if (!m_port.open(QIODevice::ReadWrite)) {
        qWarning("%s: %s", qPrintable(m_ptyPath), qPrintable(m_port.errorString()));
        return false;
    }
    return m_port.setBaudRate(baud) && m_port.setDataBits(QSerialPort::Data8) && m_port.setParity(parity) &&
           m_port.setStopBits(stop) && m_port.setFlowControl(QSerialPort::NoFlowControl);
}

QByteArray TstSimLine::transact(const QByteArray &request, int count, int timeoutMs, qint64 *first,
                                qint64 *last, QList<qint64> *gaps)
{
    m_port.clear();
    QElapsedTimer clock;
    clock.start();
    m_port.write(request);
    m_port.waitForBytesWritten(1000);
    QByteArray got;
    qint64 previous = -1;
    const QDeadlineTimer deadline(timeoutMs);
    while (got.size() < count && !deadline.hasExpired()) {
        if (!m_port.bytesAvailable()) m_port.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        const QByteArray chunk = m_port.readAll();
        if (chunk.isEmpty()) continue;
        const qint64 at = clock.elapsed();
        if (got.isEmpty() && first) *first = at;
        if (previous >= 0 && gaps) gaps->append(at - previous);
        previous = at;
        got += chunk;
        if (last) *last = at;
    }
    return got;
}

QByteArray TstSimLine::expectedRead(const QByteArray &header, int reg, int count)
{
    QByteArray r = header + QByteArray(1, char(2 * count));
    for (int i = 0; i < count; ++i)
        r += word(get(reg + i));
    return withCrc(r);
}

void TstSimLine::init()
{
    // An init that failed left its module running (cleanup is not called then): start afresh.
    cleanup();
    QVERIFY(startSim());
    QVERIFY(openPort(9600));
}

void TstSimLine::cleanup()
{
    m_port.close();
    if (m_sim.state() != QProcess::NotRunning) {
        m_sim.write("quit\n");
        if (!m_sim.waitForFinished(3000)) m_sim.kill();
        m_sim.waitForFinished(1000);
    }
}

void TstSimLine::answersOwnStationAndStationZero_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("count");
    QTest::newRow("CH1 at station 1") << frame("01 03 00 28 00 01") << 1;
    QTest::newRow("CH1 at station 0") << frame("00 03 00 28 00 01") << 1;
    QTest::newRow("all eight at station 0") << frame("00 03 00 28 00 08") << 8;
}

void TstSimLine::answersOwnStationAndStationZero()
{
    QFETCH(QByteArray, request);
    QFETCH(int, count);
    // The reply carries the module's own address, also to a request for station 0.
    const QByteArray expected = expectedRead(QByteArray::fromHex("0103"), 0x0028, count);
    const QByteArray reply = transact(request, int(expected.size()));
    QCOMPARE(reply.toHex(' '), expected.toHex(' '));
}

void TstSimLine::otherStationsGetNoAnswer_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("station 2") << frame("02 03 00 28 00 01");
    QTest::newRow("station 247") << frame("F7 03 00 28 00 01");
    QTest::newRow("write to station 2") << frame("02 06 02 F8 00 05");
}

void TstSimLine::otherStationsGetNoAnswer()
{
    QFETCH(QByteArray, request);
    QCOMPARE(transact(request, 1, SilenceMs).toHex(' '), QByteArray());
    // The very next request for this module is not mistaken for the other station's answer.
    const QByteArray expected = expectedRead(QByteArray::fromHex("0103"), 0x02F8, 1);
    QCOMPARE(transact(frame("01 03 02 F8 00 01"), 7).toHex(' '), expected.toHex(' '));
    QCOMPARE(expected.mid(3, 2).toHex(), QByteArray("0000"));
}

void TstSimLine::broadcastWritesAreCarriedOutUnanswered_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QStringList>("stored"); // REG=value afterwards
    QTest::addColumn<QString>("logged");
    QTest::newRow("one register") << frame("00 06 02 F8 00 05") << QStringList{"02F8=5"}
                                  << "broadcast: carried out, not answered";
    QTest::newRow("several") << frame("00 10 02 F8 00 02 04 00 07 FF FE")
                             << QStringList{"02F8=7", "02F9=65534"} << "broadcast: carried out, not answered";
    QTest::newRow("refused value") << frame("00 06 00 DC 00 55") << QStringList{"00DC=0"}
                                   << "broadcast: refused (exception 03), not answered";
}

void TstSimLine::broadcastWritesAreCarriedOutUnanswered()
{
    QFETCH(QByteArray, request);
    QFETCH(QStringList, stored);
    QFETCH(QString, logged);
    cleanup();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath("frames.log");
    QVERIFY(startSim({"--log", log}));
    QVERIFY(openPort(9600));
    QCOMPARE(transact(request, 1, SilenceMs).toHex(' '), QByteArray());
    for (const QString &s : stored) {
        const QString reg = s.section(u'=', 0, 0);
        QCOMPARE(QString::number(get(reg.toInt(nullptr, 16))), s.section(u'=', 1));
    }
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY2(f.readAll().contains(logged.toLatin1()), qPrintable(logged));
    // A read to station 0 is still answered, under the module's address.
    QCOMPARE(transact(frame("00 03 00 21 00 01"), 7).toHex(' '), frame("01 03 02 5A 4D").toHex(' '));
}

void TstSimLine::stationZeroFaults()
{
    QCOMPARE(command("fault station0:ignore").last(), QStringLiteral("OK"));
    QCOMPARE(transact(frame("00 03 00 1E 00 01"), 1, SilenceMs).toHex(' '), QByteArray());
    QCOMPARE(transact(frame("00 06 02 F8 00 05"), 1, SilenceMs).toHex(' '), QByteArray());
    QCOMPARE(get(0x02F8), quint16(0)); // ignored, not carried out
    QCOMPARE(transact(frame("01 03 00 1E 00 01"), 7).toHex(' '), frame("01 03 02 00 01").toHex(' '));

    QCOMPARE(command("fault station0:zero").last(), QStringLiteral("OK"));
    QCOMPARE(transact(frame("00 03 00 1E 00 01"), 7).toHex(' '), frame("00 03 02 00 01").toHex(' '));
    QCOMPARE(transact(frame("01 03 00 1E 00 01"), 7).toHex(' '), frame("01 03 02 00 01").toHex(' '));
    QCOMPARE(command("fault none").last(), QStringLiteral("OK"));
    QCOMPARE(transact(frame("00 03 00 1E 00 01"), 7).toHex(' '), frame("01 03 02 00 01").toHex(' '));
}

void TstSimLine::refusalsAreExceptionReplies_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("unmapped register") << frame("01 03 00 05 00 01") << frame("01 83 02");
    QTest::newRow("read runs into unmapped") << frame("01 03 00 2F 00 02") << frame("01 83 02");
    QTest::newRow("function 04 off the raw AD") << frame("01 04 01 90 00 01") << frame("01 84 02");
    QTest::newRow("write to a live value") << frame("01 06 00 28 00 01") << frame("01 86 02");
    QTest::newRow("unknown sensor type") << frame("01 06 00 DC 00 55") << frame("01 86 03");
    QTest::newRow("write all past the offsets")
        << frame("01 10 02 FA 00 04 08 00 01 00 02 00 03 00 04") << frame("01 90 02");
    QTest::newRow("function 01") << frame("01 01 00 00 00 01") << frame("01 81 01");
    QTest::newRow("restart with a wrong guard") << frame("01 06 00 25 55 AB") << frame("01 86 03");
    QTest::newRow("reset with a wrong guard") << frame("01 06 01 09 5A A5") << frame("01 86 03");
    // libmodbus hands these over as station and function alone: nothing behind them may be read.
    QTest::newRow("function 07 without data") << frame("01 07") << frame("01 87 01");
    QTest::newRow("function 11 without data") << frame("01 11") << frame("01 91 01");
    QTest::newRow("function 2B without data") << frame("00 2B") << frame("01 AB 01");
    // Functions of other devices, with their data: as long as their CRC, not as libmodbus guesses.
    QTest::newRow("function 08, diagnostics") << frame("01 08 00 00 12 34") << frame("01 88 01");
    QTest::newRow("function 2B, device identification") << frame("01 2B 0E 01 00") << frame("01 AB 01");
    QTest::newRow("function 41, a maker's own") << frame("01 41 00 01 02 03 04") << frame("01 C1 01");
    QTest::newRow("read longer than its function") << frame("01 03 00 28 00 01 00") << frame("01 83 03");
    QTest::newRow("write of several without values") << frame("01 10 00 21 00 01 00") << frame("01 90 03");
}

void TstSimLine::exceptionCodesGetNoAnswer_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("fault");
    QTest::newRow("83") << frame("01 83") << "none";
    QTest::newRow("80 to station 0") << frame("00 80") << "none";
    QTest::newRow("FF") << frame("01 FF") << "none";
    QTest::newRow("83 under an exception fault") << frame("01 83") << "exception:4";
}

void TstSimLine::exceptionCodesGetNoAnswer()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, fault);
    QCOMPARE(command("fault " + fault).last(), QStringLiteral("OK"));
    // An answer would carry a wrapped function byte: 01 83 looked like the start of a read reply.
    QCOMPARE(transact(request, 1, SilenceMs).toHex(' '), QByteArray());
    QCOMPARE(command("fault none").last(), QStringLiteral("OK"));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);
}

void TstSimLine::refusalsAreExceptionReplies()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QCOMPARE(transact(request, int(reply.size())).toHex(' '), reply.toHex(' '));
}

void TstSimLine::silentFaultAnswersNothing()
{
    QCOMPARE(command("fault silent").last(), QStringLiteral("OK"));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 1, SilenceMs).toHex(' '), QByteArray());
    QCOMPARE(command("fault none").last(), QStringLiteral("OK"));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);
}

void TstSimLine::lateFaultDelaysTheAnswer()
{
    QCOMPARE(command("fault late:400").last(), QStringLiteral("OK"));
    qint64 first = -1;
    const QByteArray reply = transact(frame("01 03 00 28 00 01"), 7, 3000, &first);
    QCOMPARE(reply.size(), 7);
    QVERIFY(CheckCRC(reply, 7));
    QVERIFY2(first >= 390, qPrintable(QString::number(first)));
}

void TstSimLine::splitFaultPausesInsideTheReply()
{
    QCOMPARE(command("fault split:250").last(), QStringLiteral("OK"));
    QList<qint64> gaps;
    const QByteArray expected = expectedRead(QByteArray::fromHex("0103"), 0x0028, 8);
    const QByteArray reply = transact(frame("01 03 00 28 00 08"), 21, 3000, nullptr, nullptr, &gaps);
    QCOMPARE(reply.toHex(' '), expected.toHex(' '));
    // A reader with a 100 ms quiet gap sees two bursts, neither of them a whole frame.
    QVERIFY2(!gaps.isEmpty() && *std::max_element(gaps.begin(), gaps.end()) >= 240,
             qPrintable(QString::number(gaps.isEmpty() ? -1 : *std::max_element(gaps.begin(), gaps.end()))));
}

void TstSimLine::exceptionFaultAnswersEveryRequest()
{
    QCOMPARE(command("fault exception:4").last(), QStringLiteral("OK"));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 5).toHex(' '), frame("01 83 04").toHex(' '));
    QCOMPARE(transact(frame("01 06 02 F8 00 05"), 5).toHex(' '), frame("01 86 04").toHex(' '));
    // A broadcast is refused in silence.
    QCOMPARE(transact(frame("00 06 02 F8 00 05"), 1, SilenceMs).toHex(' '), QByteArray());
    // And the refused writes changed nothing.
    QCOMPARE(command("fault none").last(), QStringLiteral("OK"));
    QCOMPARE(get(0x02F8), quint16(0));
}

void TstSimLine::noiseFaultFailsTheFrameCheck()
{
    QCOMPARE(command("fault noise").last(), QStringLiteral("OK"));
    // Garbage around a good reply: more than 7 bytes arrive, and as one burst they fail the check.
    const QByteArray reply = transact(frame("01 03 00 28 00 01"), 10);
    QVERIFY2(reply.size() > 7, reply.toHex(' ').constData());
    QVERIFY(!CheckCRC(reply, int(reply.size())));
}

void TstSimLine::failedChannelReadsF800()
{
    QCOMPARE(command("fault failch:3").last(), QStringLiteral("OK"));
    const QByteArray reply = transact(frame("01 03 00 28 00 08"), 21);
    QCOMPARE(reply.size(), 21);
    QVERIFY(CheckCRC(reply, 21));
    QCOMPARE(reply.mid(3 + 2 * 2, 2).toHex(), QByteArray("f800"));
    QVERIFY(reply.mid(3, 2).toHex() != QByteArray("f800"));
    QCOMPARE(command("fault none").last(), QStringLiteral("OK"));
    QVERIFY(transact(frame("01 03 00 2A 00 01"), 7).mid(3, 2).toHex() != QByteArray("f800"));
}

void TstSimLine::wrongLineSettingsAreNotAnswered_data()
{
    QTest::addColumn<qint32>("baud");
    QTest::addColumn<QSerialPort::Parity>("parity");
    QTest::addColumn<QSerialPort::StopBits>("stop");
    QTest::newRow("19200") << 19200 << QSerialPort::NoParity << QSerialPort::OneStop;
    QTest::newRow("4800") << 4800 << QSerialPort::NoParity << QSerialPort::OneStop;
    QTest::newRow("two stop bits") << 9600 << QSerialPort::NoParity << QSerialPort::TwoStop;
}

void TstSimLine::wrongLineSettingsAreNotAnswered()
{
    QFETCH(qint32, baud);
    QFETCH(QSerialPort::Parity, parity);
    QFETCH(QSerialPort::StopBits, stop);
    QVERIFY(openPort(baud, parity, stop));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 1, SilenceMs).toHex(' '), QByteArray());
    QVERIFY(openPort(9600));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);
}

void TstSimLine::lineSettingsChangeOnRestartAndReset()
{
    // The reset comes well after the restart: keep its window open however slow the machine is.
    cleanup();
    QVERIFY(startSim({"--reset-window", "600000"}));
    QVERIFY(openPort(9600));
    // New baud rate and station: stored at once, in force only after the restart.
    QCOMPARE(transact(frame("01 06 00 1F 00 06"), 8).toHex(' '), frame("01 06 00 1F 00 06").toHex(' '));
    QCOMPARE(transact(frame("01 06 00 1E 00 05"), 8).toHex(' '), frame("01 06 00 1E 00 05").toHex(' '));
    QCOMPARE(transact(frame("01 03 00 1F 00 01"), 7).toHex(' '), frame("01 03 02 00 06").toHex(' '));

    // A wrong guard value is refused and does nothing.
    const QByteArray wrong = withCrc(QByteArray::fromHex("01060025") + word(kvsim::RestartGuard ^ 1));
    QCOMPARE(transact(wrong, 5).toHex(' '), frame("01 86 03").toHex(' '));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);

    const QByteArray restart = withCrc(QByteArray::fromHex("01060025") + word(kvsim::RestartGuard));
    QCOMPARE(transact(restart, 8).toHex(' '), restart.toHex(' '));
    QCOMPARE(transact(frame("05 03 00 28 00 01"), 1, SilenceMs).toHex(' '), QByteArray());
    QVERIFY(openPort(19200));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 1, SilenceMs).toHex(' '), QByteArray());
    QCOMPARE(transact(frame("05 03 00 1E 00 01"), 7).toHex(' '), frame("05 03 02 00 05").toHex(' '));

    // The reset goes back to 9600 8N1 at station 1 once its echo is out.
    const QByteArray reset = withCrc(QByteArray::fromHex("05060109") + word(kvsim::CommResetGuard));
    QCOMPARE(transact(reset, 8).toHex(' '), reset.toHex(' '));
    QCOMPARE(transact(frame("05 03 00 28 00 01"), 1, SilenceMs).toHex(' '), QByteArray());
    QVERIFY(openPort(9600));
    QCOMPARE(transact(frame("01 03 00 1E 00 01"), 7).toHex(' '), frame("01 03 02 00 01").toHex(' '));
}

void TstSimLine::consoleRestartActsAsTheRegisterWrite()
{
    QCOMPARE(transact(frame("01 06 00 1F 00 06"), 8).size(), 8);
    QCOMPARE(transact(frame("01 06 00 1E 00 11"), 8).size(), 8);
    QCOMPARE(command("restart"), QStringList{"OK"});
    QVERIFY(openPort(19200));
    // The restart has opened the reset's window again. Sent to station 0, as to a module whose
    // station nobody knows, the reset is carried out without an answer.
    const QByteArray reset = withCrc(QByteArray::fromHex("00060109") + word(kvsim::CommResetGuard));
    QCOMPARE(transact(reset, 1, SilenceMs).toHex(' '), QByteArray());
    QVERIFY(openPort(9600));
    QCOMPARE(transact(frame("01 03 00 1E 00 01"), 7).toHex(' '), frame("01 03 02 00 01").toHex(' '));
}

void TstSimLine::resetOutsideItsWindowGetsNoAnswer()
{
    cleanup();
    QVERIFY(startSim({"--reset-window", "0"}));
    QVERIFY(openPort(9600));
    QCOMPARE(transact(frame("01 06 00 1F 00 06"), 8).size(), 8);
    const QByteArray reset = withCrc(QByteArray::fromHex("01060109") + word(kvsim::CommResetGuard));
    QCOMPARE(transact(reset, 1, SilenceMs).toHex(' '), QByteArray());
    // Nothing was reset, and the module goes on answering at its line settings.
    QCOMPARE(get(0x001F), quint16(6));
    QCOMPARE(transact(frame("01 03 00 1F 00 01"), 7).toHex(' '), frame("01 03 02 00 06").toHex(' '));
}

void TstSimLine::repliesArePacedAtTheBaudRate()
{
    // 21 bytes at 9600 8N1: 20 byte times of 1.04 ms between the first byte and the last. Timed
    // from the request's write, which a late reader cannot shorten (the first byte it reads can be
    // late, the last one cannot be early).
    qint64 first = -1, last = -1;
    const QByteArray reply = transact(frame("01 03 01 7C 00 08"), 21, 2000, &first, &last);
    QCOMPARE(reply.size(), 21);
    QVERIFY(CheckCRC(reply, 21));
    QVERIFY2(last >= 20, qPrintable(QStringLiteral("first byte %1 ms, last %2 ms").arg(first).arg(last)));
}

void TstSimLine::consoleRefusesBadCommands_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("set unmapped") << "set 0024=1";
    QTest::newRow("set without value") << "set 0028";
    QTest::newRow("set out of range") << "set 0028=70000";
    QTest::newRow("set a command register") << "set 0025=1";
    QTest::newRow("get unmapped") << "get 0005";
    QTest::newRow("get bad register") << "get xyz";
    QTest::newRow("late without time") << "fault late:soon";
    QTest::newRow("exception code 0") << "fault exception:0";
    QTest::newRow("channel 9") << "fault failch:9";
    QTest::newRow("unknown fault") << "fault flaky";
    QTest::newRow("freeze maybe") << "freeze maybe";
    QTest::newRow("unknown command") << "reboot";
}

void TstSimLine::consoleRefusesBadCommands()
{
    QFETCH(QString, text);
    const QStringList lines = command(text);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QLatin1String("ERR ")), qPrintable(lines.first()));
    // Refused or not, the module goes on answering.
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);
}

void TstSimLine::consoleRefusesOverlongLines_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("taken");
    QTest::newRow("4096 bytes") << 4096 << true;
    QTest::newRow("4097 bytes") << 4097 << false;
    QTest::newRow("a megabyte") << (1 << 20) << false;
}

void TstSimLine::consoleRefusesOverlongLines()
{
    QFETCH(int, length);
    QFETCH(bool, taken);
    const quint16 before = get(0x0021);
    QVERIFY(before != 0x1234);
    // A good command, padded with blanks to the length.
    QByteArray line = "set 0021=0x1234";
    line += QByteArray(length - line.size(), ' ');
    const QStringList lines = command(QString::fromLatin1(line));
    QCOMPARE(lines, QStringList{taken ? QStringLiteral("OK") : QStringLiteral("ERR line too long")});
    QCOMPARE(get(0x0021), taken ? quint16(0x1234) : before);
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);
}

void TstSimLine::optionValueIsNeverAnOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("--device --exit-on-eof") << QStringList{"--device", "--exit-on-eof"};
    QTest::newRow("--log --freeze") << QStringList{"--pty", "--log", "--freeze", "--exit-on-eof"};
    QTest::newRow("--fault=--silent") << QStringList{"--pty", "--fault=--silent", "--exit-on-eof"};
}

void TstSimLine::optionValueIsNeverAnOption()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir; // where a file named after the option would have appeared
    QVERIFY(dir.isValid());
    QProcess sim;
    sim.setWorkingDirectory(dir.path());
    sim.start(qEnvironmentVariable("KV7310SIM"), args);
    sim.closeWriteChannel();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(sim.readAllStandardError());
    QVERIFY2(error.contains(QLatin1String("needs a value, not the option --")), qPrintable(error));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TstSimLine::consoleSetReachesTheLine()
{
    QCOMPARE(command("set 0021=0xA1B2"), QStringList{"OK"});
    QCOMPARE(command("get 21"), (QStringList{"0021=41394", "OK"}));
    QCOMPARE(transact(frame("01 03 00 21 00 01"), 7).toHex(' '), frame("01 03 02 A1 B2").toHex(' '));

    // A live value holds what was set until released.
    QCOMPARE(command("set 2B=-2048"), QStringList{"OK"});
    QCOMPARE(transact(frame("01 03 00 2B 00 01"), 7).toHex(' '), frame("01 03 02 F8 00").toHex(' '));
    QCOMPARE(command("set 002B=auto"), QStringList{"OK"});
    QVERIFY(get(0x002B) != 0xF800);
}

// Nobody reads the console: its lines pile up to a bound and are dropped, counted in the log, and
// the module goes on answering.
void TstSimLine::unreadConsoleNeverHoldsTheLine()
{
    cleanup();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath("console");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // Held open and never read: the pipe fills after 64 KB.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const QString link = dir.filePath("kv7310");
    const QString log = dir.filePath("frames.log");
    QProcess sim;
    sim.setStandardOutputFile(fifo);
    sim.start(qEnvironmentVariable("KV7310SIM"),
              {"--pty", "--freeze", "--exit-on-eof", "--link", link, "--log", log});
    QVERIFY(sim.waitForStarted(5000));
    QTRY_VERIFY(QFileInfo(link).isSymLink());
    m_ptyPath = link;
    QVERIFY(openPort(9600));
    // About 600 KB of help text asked for.
    for (int i = 0; i < 2000; ++i)
        sim.write("help\n");
    QVERIFY(sim.waitForBytesWritten(10000));
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile(log).size() > 0 &&
            [&] {
                QFile f(log);
                return f.open(QIODevice::ReadOnly) &&
                       f.readAll().contains("console lines dropped: nobody read them");
            }(),
        20000);
    QCOMPARE(transact(frame("01 03 00 21 00 01"), 7).toHex(' '), frame("01 03 02 5A 4D").toHex(' '));
    sim.closeWriteChannel();
    QVERIFY(sim.waitForFinished(5000));
    ::close(reader);
    m_port.close();
}

void TstSimLine::linkFollowsTheSlaveAndGoesAtExit()
{
    cleanup();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("kv7310");
    QVERIFY(startSim({"--link", link}));
    QCOMPARE(QFileInfo(link).symLinkTarget(), m_ptyPath);
    m_ptyPath = link;
    QVERIFY(openPort(9600));
    QCOMPARE(transact(frame("01 03 00 28 00 01"), 7).size(), 7);
    m_port.close();
    m_sim.terminate();
    QVERIFY(m_sim.waitForFinished(3000));
    QCOMPARE(m_sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_sim.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(TstSimLine)
#include "tst_simline.moc"
