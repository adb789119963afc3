/*
 * Drives a serial port or pseudo-terminal through a non-blocking termios descriptor. open() takes
 * the lock before it changes settings, then a socket notifier raises readyRead from the event loop
 * and read() drains what has come. write() holds its caller until the kernel has taken every byte
 * or a time limit passes. An I/O error in either goes through fail(), which closes the port and
 * raises lost(), while a failed open only sets the error text. A descriptor of -1 means closed.
 */
#include "serial/ttydevice.h"

#include "rtu/linetiming.h"
#include "serial/portlock.h"
#include "serial/termiosspeed.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TtyDevice::~TtyDevice()
{
    close();
}

bool TtyDevice::open(const SerialLine &line)
{
    close();
    // Waits of a fraction of a millisecond: the silence at 115200 baud is 1.75 ms, and the
    // kernel's default slack of 50 µs on every wake-up would add up over a dump.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    m_line = line;
    // The code comes in by value, since the calls made here may change errno before the text is
    // built.
    const auto openFailed = [this](int code) {
        m_error =
            QCoreApplication::translate("Serial", "无法打开串口 %1: %2").arg(m_line.device, systemText(code));
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        return false;
    };
    // O_NONBLOCK lets read() stop at EAGAIN and write() keep its own time limit; O_NOCTTY keeps
    // the port from becoming the controlling terminal.
    m_fd = ::open(m_line.device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return openFailed(errno);
    // Two masters on one line garble each other's answers.
    if (QString held; !LockOpenDevice(m_fd, m_line.device, held)) {
        ::close(m_fd);
        m_fd = -1;
        m_error = held;
        return false;
    }
    termios t{};
    if (::tcgetattr(m_fd, &t) != 0) return openFailed(errno);
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CSTOPB | CRTSCTS);
    if (m_line.parity != 'N') t.c_cflag |= PARENB | (m_line.parity == 'O' ? PARODD : 0);
    if (m_line.stopBits == 2) t.c_cflag |= CSTOPB;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    const speed_t speed = TermiosSpeed(m_line.baud);
    if (speed == B0) return openFailed(EINVAL);
    ::cfsetspeed(&t, speed);
    if (::tcsetattr(m_fd, TCSANOW, &t) != 0) return openFailed(errno);
    // A refusal does not fail the open; it is kept for rs485Refused().
    m_rs485Refused = ApplyRs485(m_fd, m_line.rs485) == Rs485Result::Refused;
    // DTR and RTS on, as the window has them; a pseudo-terminal has neither.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIS, &lines);
    ::tcflush(m_fd, TCIOFLUSH);
    m_error.clear();
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SerialDevice::readyRead);
    return true;
}

void TtyDevice::close()
{
    // The notifier goes before the descriptor it watches, so it never watches a closed or reused
    // number.
    m_notifier.reset();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool TtyDevice::fail(const QString &text)
{
    // The text is set and the port closed before lost() is raised, so a slot called directly finds
    // isOpen() false and error() filled in.
    m_error = text;
    close();
    emit lost(text);
    return false;
}

bool TtyDevice::write(const QByteArray &bytes)
{
    if (m_fd < 0) return false;
    const LineTiming::Line line{m_line.baud, m_line.parity != 'N', double(m_line.stopBits)};
    // The limit is the line time in whole milliseconds plus a second: 8300 µs for the frame gives
    // 1008 ms from now.
    const qint64 writeBy = nowMs() + qint64(LineTiming::FrameUs(line, int(bytes.size())) / 1000) + 1000;
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return fail(QCoreApplication::translate("Serial", "通信错误: ") + systemText(errno));
        if (nowMs() > writeBy)
            return fail(QCoreApplication::translate("Serial", "通信错误: ") + systemText(ETIMEDOUT));
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    return true;
}

QByteArray TtyDevice::read()
{
    QByteArray got;
    char buf[512];
    while (m_fd >= 0) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        // End of file or an error: the device is gone (a pulled adapter, the peer closed).
        fail(QCoreApplication::translate("Serial", "通信错误: ") + systemText(n == 0 ? EIO : errno));
        // Bytes read before the failure are still returned, though lost() has already been raised
        // by then.
        break;
    }
    return got;
}
