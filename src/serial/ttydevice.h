#pragma once
#include "serial/serialdevice.h"

#include <QSocketNotifier>
#include <memory>

// A serial port (or pseudo-terminal) by its device path, through termios: raw, 8 data bits, DTR
// and RTS on as the window has them.
class TtyDevice final : public SerialDevice
{
    Q_OBJECT
public:
    using SerialDevice::SerialDevice;
    ~TtyDevice() override;

    bool open(const SerialLine &line) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    bool write(const QByteArray &bytes) override;
    QByteArray read() override;
    QString error() const override { return m_error; }
    // The driver refused the RS-485 mode asked for: the adapter must switch by itself.
    bool rs485Refused() const { return m_rs485Refused; }

private:
    bool fail(const QString &text);

    int m_fd = -1;
    SerialLine m_line;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QString m_error;
    bool m_rs485Refused = false;
};
