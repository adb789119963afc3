/*
 * Reads an RS-485 setting from text, writes it back as text, and asks the Linux serial driver for
 * that mode through an ioctl the caller may replace. On other systems no request is made: asking
 * for a mode gives Refused and switching it off gives false.
 */
#include "serial/rs485.h"

#include <QStringList>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

std::optional<Rs485Mode> ParseRs485(const QString &text)
{
    if (text.isEmpty()) return Rs485Mode{};
    const QStringList parts = text.split(u',');
    // Exactly two fields are needed: "5" and "1,2,3" give nullopt, while " 1, 20" is trimmed and
    // gives 1 and 20.
    if (parts.size() != 2) return std::nullopt;
    int ms[2] = {};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        ms[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || ms[i] < 0 || ms[i] > MaxRs485DelayMs) return std::nullopt;
    }
    return Rs485Mode{ms[0], ms[1]};
}

QString Rs485Text(const Rs485Mode &mode)
{
    return QStringLiteral("%1,%2").arg(mode.beforeMs).arg(mode.afterMs);
}

IoctlCall SystemIoctl()
{
#ifdef Q_OS_LINUX
    return [](int fd, unsigned long request, void *arg) { return ::ioctl(fd, request, arg); };
#else
    return [](int, unsigned long, void *) { return -1; };
#endif
}

Rs485Result ApplyRs485(int fd, const std::optional<Rs485Mode> &mode, const IoctlCall &ioctl)
{
    if (!mode) return Rs485Result::NotAsked;
#ifdef Q_OS_LINUX
    serial_rs485 rs{};
    // RTS high while sending, low after: the wiring nearly every adapter and on-board UART has.
    rs.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    rs.delay_rts_before_send = static_cast<__u32>(mode->beforeMs);
    rs.delay_rts_after_send = static_cast<__u32>(mode->afterMs);
    if (ioctl(fd, TIOCSRS485, &rs) != 0) return Rs485Result::Refused;
    return Rs485Result::On;
#else
    (void)fd;
    (void)ioctl;
    return Rs485Result::Refused;
#endif
}

bool ApplyRs485Off(int fd, const IoctlCall &ioctl)
{
#ifdef Q_OS_LINUX
    // With every flag zero, SER_RS485_ENABLED is clear too, and that turns the switching off.
    serial_rs485 rs{};
    return ioctl(fd, TIOCSRS485, &rs) == 0;
#else
    (void)fd;
    (void)ioctl;
    return false;
#endif
}
