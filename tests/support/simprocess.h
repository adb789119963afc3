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

    // Starts `kv7310sim --pty <extra>` and waits (up to 10 s) for the device it prints.
    bool start(const QStringList &extra = {});
    QString device() const { return m_device; }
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
    QStringList m_lastLines;
    QString m_error;
};
