#pragma once
#include "rtu/codec.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSerialPort>
#include <QString>
#include <QStringList>

// The simulated module as the tool meets it, over a pseudo-terminal at the line's pace, steered
// through its console: what the module's line tests share.
class SimLineFixture
{
protected:
    // Before each test: a fresh module and the port open at 9600.
    void setUp();
    void tearDown();

    // A frame from hex text, its CRC appended.
    static QByteArray frame(const char *hexText);
    static QByteArray withCrc(const QByteArray &bytes) { return WithCRC(bytes); }
    static QByteArray word(quint16 v) { return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF)); }
    // Wait for a reply that must not come: long enough for any paced answer at 9600 baud to start.
    static constexpr int SilenceMs = 300;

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
