#include "ptypeer.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer()
{
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    const char *name = nullptr;
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || (name = ::ptsname(fd)) == nullptr) {
        ::close(fd);
        return;
    }
    // The master's termios is the slave's: raw, so that bytes pass unchanged and nothing echoes
    // back at the code under test.
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_master = fd;
}

PtyPeer::~PtyPeer()
{
    close();
}

bool PtyPeer::write(const QByteArray &bytes, int timeoutMs)
{
    qsizetype done = 0;
    const QDeadlineTimer deadline(timeoutMs);
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd p{m_master, POLLOUT, 0};
        if (deadline.hasExpired() || ::poll(&p, 1, int(deadline.remainingTime())) < 0) return false;
    }
    return m_master >= 0;
}

QByteArray PtyPeer::read(int count, int timeoutMs)
{
    QByteArray got;
    const QDeadlineTimer deadline(timeoutMs);
    char buf[512];
    while (m_master >= 0 && got.size() < count) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, qsizetype(n));
            continue;
        }
        // EIO: no slave has the device open (yet or any more); keep waiting until the deadline.
        if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) break;
        if (deadline.hasExpired()) break;
        pollfd p{m_master, POLLIN, 0};
        const int wait = int(qMin<qint64>(deadline.remainingTime(), 20));
        if (::poll(&p, 1, wait) < 0 && errno != EINTR) break;
        // Without a slave the master reports POLLHUP at once; the short cap keeps that from spinning.
        if (p.revents & POLLHUP) {
            pollfd none{-1, 0, 0};
            ::poll(&none, 1, wait);
        }
    }
    return got;
}

void PtyPeer::close()
{
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

bool PtyPeer::slaveTermios(termios &out) const
{
    return m_master >= 0 && ::tcgetattr(m_master, &out) == 0;
}
