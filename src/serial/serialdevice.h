#pragma once
#include "serial/rs485.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

// The settings of a serial line opened by its device path.
struct SerialLine
{
    QString device;
    int baud = 9600;
    char parity = 'N'; // 'N', 'O' or 'E'
    int stopBits = 1;
    std::optional<Rs485Mode> rs485; // direction control asked of the driver; nullopt: none
};

// Bytes in and out of one serial port, without any timing of its own: what a Modbus-timed
// channel drives. A fake one in tests runs on the virtual clock.
class SerialDevice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialDevice() override;

    // False with error() set, as the user reads it ("无法打开串口 /dev/ttyUSB0: ...").
    virtual bool open(const SerialLine &line) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // All of `bytes`, within the time the line needs for them and a second; false when the port
    // failed (it is closed then, and lost() was raised).
    virtual bool write(const QByteArray &bytes) = 0;
    // What has arrived; empty when nothing has. An I/O error closes the port and raises lost().
    virtual QByteArray read() = 0;
    virtual QString error() const = 0;

signals:
    void readyRead();
    // The device failed while open (adapter pulled); closed now.
    void lost(const QString &reason);
};

// The clock of a Modbus-timed line, in microseconds; waits of less than a millisecond, which a
// timer cannot keep, go through it too.
class LineClock
{
public:
    virtual ~LineClock() = default;
    virtual qint64 nowUs() const = 0;
    // Waits `us` (under a millisecond) in place; false when this clock cannot, and a timer must.
    virtual bool waitUs(qint64 us) const = 0;
};

// The monotonic clock of the process.
class SteadyClock final : public LineClock
{
public:
    qint64 nowUs() const override;
    bool waitUs(qint64 us) const override;
};
