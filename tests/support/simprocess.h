#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The simulated module as a child process on a pseudo-terminal of its own, steered through its
// stdin commands. The program is the one the KV7310SIM environment variable names.
class SimProcess
{
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    static QString program() { return qEnvironmentVariable("KV7310SIM"); }

    // How the module is reached: its own pseudo-terminal, Modbus TCP or RTU over TCP, both on
    // 127.0.0.1 at a port the system chooses.
    enum class Reach { Pty, Tcp, RtuTcp };
    // Starts `kv7310sim --pty <extra>` (or --tcp/--rtu-tcp 127.0.0.1:PORT, 0: one the system
    // chooses) and waits (up to 10 s) for the device or address it prints.
    bool start(const QStringList &extra = {}, Reach reach = Reach::Pty, quint16 port = 0);
    QString device() const { return m_device; }
    // With Tcp or RtuTcp: "127.0.0.1:PORT", and the port alone.
    QString address() const { return m_address; }
    quint16 port() const { return quint16(m_address.section(u':', -1).toUInt()); }
    // Sends one command line and waits for its answer; true on "OK". Other lines (a "get"
    // value) end up in lastLines().
    bool command(const QString &line);
    QStringList lastLines() const { return m_lastLines; }
    // What went wrong, for a test's failure message.
    QString error() const { return m_error; }

private:
    bool readLine(QString &line, int timeoutMs);

    QProcess m_process;
    QString m_device;
    QString m_address;
    QStringList m_lastLines;
    QString m_error;
};
