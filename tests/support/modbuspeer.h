#pragma once
#include <QProcess>
#include <QString>

// An independent Modbus TCP server holding the module's registers (pymodbus_module.py, unit 1)
// on 127.0.0.1, at a port the system gave up a moment before.
class PyModbusModule
{
public:
    PyModbusModule() = default;
    ~PyModbusModule();
    PyModbusModule(const PyModbusModule &) = delete;
    PyModbusModule &operator=(const PyModbusModule &) = delete;

    // False when python3-pymodbus is missing: a test then skips.
    static bool available();
    // Starts it and waits (up to 20 s) until it listens.
    bool start();
    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};
