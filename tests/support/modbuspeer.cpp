/*
 * Runs a Python Modbus server as a child process on a free local port and kills it on destruction.
 */
#include "modbuspeer.h"

#include <QDeadlineTimer>
#include <QTcpServer>

namespace {
const QString Python = QStringLiteral("/usr/bin/python3");
}

PyModbusModule::~PyModbusModule()
{
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool PyModbusModule::available()
{
    return QProcess::execute(Python, {QStringLiteral("-c"), QStringLiteral("import pymodbus.server")}) == 0;
}

bool PyModbusModule::start()
{
    QTcpServer probe;
    // Listening without a port number makes the system pick a free one. It is released before the
    // child starts, which has to bind it itself.
    if (!probe.listen(QHostAddress::LocalHost)) return false;
    m_port = probe.serverPort();
    probe.close();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(Python, {QStringLiteral(KV_SUPPORT_DIR "/pymodbus_module.py"), QString::number(m_port)});
    if (!m_process.waitForStarted(5000)) return false;
    // It prints READY once a connection to it succeeds.
    const QDeadlineTimer ready(20000);
    // Ends early if the child exits, leaving no line to read.
    while (!m_process.canReadLine() && !ready.hasExpired() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(200);
    return m_process.canReadLine();
}
