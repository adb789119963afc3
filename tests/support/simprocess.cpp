/*
 * Runs the simulator as a child process and talks to it in lines: start() launches it and keeps
 * the device or address it prints, command() writes to its stdin and collects output until a
 * verdict. Both block in readLine(), whose limit covers one line, not the whole exchange. A
 * failure leaves its text in m_error, which a later success does not clear.
 */
#include "simprocess.h"

#include <QDeadlineTimer>

SimProcess::~SimProcess()
{
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    // A child still running 3 s after the quit and the end of its stdin is killed.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool SimProcess::start(const QStringList &extra, Reach reach, quint16 port)
{
    if (program().isEmpty()) {
        m_error = QStringLiteral("KV7310SIM is not set");
        return false;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString at = QStringLiteral("127.0.0.1:%1").arg(port);
    const QStringList how = reach == Reach::Pty   ? QStringList{QStringLiteral("--pty")}
                            : reach == Reach::Tcp ? QStringList{QStringLiteral("--tcp"), at}
                                                  : QStringList{QStringLiteral("--rtu-tcp"), at};
    const QString tag = reach == Reach::Pty   ? QStringLiteral("PTY ")
                        : reach == Reach::Tcp ? QStringLiteral("TCP ")
                                              : QStringLiteral("RTU-TCP ");
    m_process.start(program(), how + extra);
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    QString line;
    while (readLine(line, 10000)) {
        // Other output before the tag is skipped; "PTY /dev/pts/5" leaves "/dev/pts/5" in
        // m_device.
        if (line.startsWith(tag)) {
            (reach == Reach::Pty ? m_device : m_address) = line.mid(tag.size()).trimmed();
            return true;
        }
    }
    m_error = QStringLiteral("no %1line from the simulated module").arg(tag);
    return false;
}

bool SimProcess::command(const QString &text)
{
    m_lastLines.clear();
    m_process.write(text.toUtf8() + '\n');
    QString line;
    while (readLine(line, 5000)) {
        if (line == QLatin1String("OK")) return true;
        if (line.startsWith(QLatin1String("ERR"))) {
            m_error = line;
            return false;
        }
        m_lastLines << line;
    }
    m_error = QStringLiteral("no answer to '%1'").arg(text);
    return false;
}

bool SimProcess::readLine(QString &line, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Checked before the state, so lines an exited child left in the buffer are still handed out.
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired()) return false;
        // At least 1 ms, as the deadline may run out after the check above.
        m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    line = QString::fromUtf8(m_process.readLine()).trimmed();
    return true;
}
