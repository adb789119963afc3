/*
 * Runs the simulated module as a child process and talks to it over two paths: console commands
 * through its standard input and output, and Modbus frames through a serial port on its
 * pseudo-terminal. startSim() must come before openPort(), because the module's first output line
 * names the terminal. Register values fetched over the console serve to build the replies expected
 * on the line, so the two paths check each other.
 */
#include "simlinefixture.h"

#include "serial/portlock.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QTest>

// Hex text that cannot be parsed gives an empty array, not a partial frame.
QByteArray SimLineFixture::frame(const char *hexText)
{
    bool ok = false;
    const QByteArray bytes = GetByteArrForHexString(QString::fromLatin1(hexText), QStringLiteral(" "), &ok);
    return ok ? WithCRC(bytes) : QByteArray();
}

bool SimLineFixture::startSim(const QStringList &extra)
{
    const QString program = qEnvironmentVariable("KV7310SIM");
    if (program.isEmpty()) {
        qWarning("KV7310SIM is not set");
        return false;
    }
    m_sim.setProgram(program);
    m_sim.setArguments(QStringList{"--pty", "--freeze", "--exit-on-eof"} + extra);
    // Errors go to the test's own error output, which keeps standard output to the console lines
    // that readSimLine() parses.
    m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sim.start();
    if (!m_sim.waitForStarted(5000)) return false;
    const QString line = readSimLine();
    if (!line.startsWith(QLatin1String("PTY "))) return false;
    m_ptyPath = line.mid(4);
    return true;
}

QString SimLineFixture::readSimLine(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // One wait may bring only part of a line, so it repeats until a line end is there or the time
    // is up.
    while (!m_sim.canReadLine() && !deadline.hasExpired())
        m_sim.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    return m_sim.canReadLine() ? QString::fromUtf8(m_sim.readLine()).trimmed() : QString();
}

// A timeout gives an empty last line, so a caller that compares the last line with "OK" sees it as
// a failure.
QStringList SimLineFixture::command(const QString &text)
{
    m_sim.write((text + QLatin1Char('\n')).toUtf8());
    QStringList lines;
    for (;;) {
        const QString l = readSimLine();
        lines << l;
        if (l.isEmpty() || l == QLatin1String("OK") || l.startsWith(QLatin1String("ERR"))) return lines;
    }
}

// Register 0x28 is asked for as "0028" and answered as "0028=value", the value in decimal after
// five characters. Anything else gives 0xDEAD, which a register that really holds this value
// cannot be told from.
quint16 SimLineFixture::get(int reg)
{
    const QString name = QStringLiteral("%1").arg(reg, 4, 16, QLatin1Char('0')).toUpper();
    const QStringList lines = command(QStringLiteral("get ") + name);
    if (lines.size() != 2 || lines.last() != QLatin1String("OK") || !lines.first().startsWith(name + '='))
        return 0xDEAD;
    return quint16(lines.first().mid(5).toUInt());
}

bool SimLineFixture::openPort(qint32 baud, QSerialPort::Parity parity, QSerialPort::StopBits stop)
{
    m_port.close();
    m_port.setPortName(m_ptyPath);
    if (!m_port.open(QIODevice::ReadWrite)) {
        // Who holds the lock file, should that be why: its process and what it runs.
        qint64 pid = 0;
        QString host, app;
        const bool locked = QLockFile(PortLockFilePath(m_ptyPath)).getLockInfo(&pid, &host, &app);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // The kernel separates the arguments in cmdline with NUL bytes, which would cut the
        // message short at the first one.
        const QByteArray command =
            locked && cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll().replace('\0', ' ') : QByteArray();
        qWarning(
            "%s: %s; lock file: %s", qPrintable(m_ptyPath), qPrintable(m_port.errorString()),
            locked ? qPrintable(
                         QStringLiteral("pid %1 (%2) %3").arg(pid).arg(app, QString::fromLocal8Bit(command)))
                   : "none");
        return false;
    }
    return m_port.setBaudRate(baud) && m_port.setDataBits(QSerialPort::Data8) && m_port.setParity(parity) &&
           m_port.setStopBits(stop) && m_port.setFlowControl(QSerialPort::NoFlowControl);
}

// Returns as soon as count bytes are there, so a request that must stay unanswered asks for 1 and
// has to use up the whole timeout. The last chunk may bring more than count.
QByteArray SimLineFixture::transact(const QByteArray &request, int count, int timeoutMs, qint64 *first,
                                    qint64 *last, QList<qint64> *gaps)
{
    // Bytes left over from an earlier exchange would otherwise count as this reply.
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
        // Gaps are measured between chunks as they are read, not between single bytes.
        if (previous >= 0 && gaps) gaps->append(at - previous);
        previous = at;
        got += chunk;
        if (last) *last = at;
    }
    return got;
}

// The header is station and function; the byte count, the registers high byte first and the CRC
// follow. One register makes 7 bytes, eight make 21.
QByteArray SimLineFixture::expectedRead(const QByteArray &header, int reg, int count)
{
    QByteArray r = header + QByteArray(1, char(2 * count));
    for (int i = 0; i < count; ++i)
        r += word(get(reg + i));
    return withCrc(r);
}

void SimLineFixture::setUp()
{
    // An init that failed left its module running (cleanup is not called then): start afresh.
    tearDown();
    QVERIFY(startSim());
    QVERIFY(openPort(9600));
}

void SimLineFixture::tearDown()
{
    m_port.close();
    // The module is asked to quit and killed after three seconds if it has not; the last wait
    // collects the killed process.
    if (m_sim.state() != QProcess::NotRunning) {
        m_sim.write("quit\n");
        if (!m_sim.waitForFinished(3000)) m_sim.kill();
        m_sim.waitForFinished(1000);
    }
}
