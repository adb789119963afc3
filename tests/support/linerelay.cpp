/*
 * Carries bytes between a master's pseudo-terminal and the module devices as if they shared one
 * wire. One thread polls the ends, queues what it reads, holds each byte for its character time,
 * then hands it to the other side and to the taps and logs it in bursts. Modules and taps must be
 * added before the thread starts, because it walks those lists without a lock. Unplugging and
 * replugging are requests announced through the wake pipe, and the caller blocks until the thread
 * has acted.
 */
#include "linerelay.h"

#include "serial/termiosspeed.h"

#include <QFile>

#include <cstring>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The parity option is not applied to the terminal: it counts only in the character time.
void makeRaw(int fd, const LineRelay::Options &o)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB);
    if (o.stopBits == 2) t.c_cflag |= CSTOPB;
    // B0 would hang up the line, so a rate that maps to it leaves the speed as it was.
    if (TermiosSpeed(o.baud) != B0) ::cfsetspeed(&t, TermiosSpeed(o.baud));
    ::tcsetattr(fd, TCSANOW, &t);
}

} // namespace

LineRelay::LineRelay(const Options &options) : m_options(options)
{
    // Start bit, eight data bits, optional parity, stop bits: 9600 baud without parity and with
    // one stop bit gives 10 bits, about 1,041,667 ns.
    const int bits = 1 + 8 + (options.parity ? 1 : 0) + options.stopBits;
    m_charNs = bits * 1e9 / options.baud;
}

LineRelay::~LineRelay()
{
    // The flag is set before the wake byte, so the woken thread sees it. The join comes before the
    // closes, so no descriptor goes away while run() still polls it.
    m_stop = true;
    if (m_wake[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    }
    if (m_thread.joinable()) m_thread.join();
    closeMaster();
    for (int fd : m_modules)
        ::close(fd);
    for (const auto *fds : {&m_taps, &m_tapHolds})
        for (int fd : *fds)
            ::close(fd);
    for (int fd : m_wake)
        if (fd >= 0) ::close(fd);
}

double LineRelay::minimumGapNs() const
{
    // At 9600 baud with 10-bit characters this gives about 3.65 ms.
    return m_options.baud > 19200 ? 1.75e6 : 3.5 * m_charNs;
}

bool LineRelay::addModule(const QString &device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_error = QStringLiteral("open %1: %2").arg(device, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    makeRaw(fd, m_options);
    m_modules.push_back(fd);
    return true;
}

QString LineRelay::addTap()
{
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const char *name = nullptr;
    if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || (name = ::ptsname(fd)) == nullptr) {
        if (fd >= 0) ::close(fd);
        m_error = QStringLiteral("pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    // Held open, so that bytes wait for a listener that opens it later.
    const int hold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (hold >= 0) {
        makeRaw(hold, m_options);
        m_tapHolds.push_back(hold);
    }
    m_taps.push_back(fd);
    return QString::fromLocal8Bit(name);
}

bool LineRelay::openMaster()
{
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const char *name = nullptr;
    if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || (name = ::ptsname(fd)) == nullptr) {
        if (fd >= 0) ::close(fd);
        m_error = QStringLiteral("pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const QString slave = QString::fromLocal8Bit(name);
    // Held open by us too, so that the master never reads as hung up while the program is away.
    const int hold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (hold >= 0) makeRaw(hold, m_options);
    if (!m_options.link.isEmpty()) {
        // A new link beside the old, then renamed over it: the path never points nowhere on its way.
        const QByteArray link = QFile::encodeName(m_options.link);
        const QByteArray temp = link + ".new";
        ::unlink(temp.constData());
        if (::symlink(name, temp.constData()) != 0 || ::rename(temp.constData(), link.constData()) != 0) {
            m_error = QStringLiteral("link %1: %2")
                          .arg(m_options.link, QString::fromLocal8Bit(std::strerror(errno)));
            ::close(fd);
            if (hold >= 0) ::close(hold);
            return false;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_slavePath = slave;
    }
    m_holdFd = hold;
    m_master = fd;
    return true;
}

void LineRelay::closeMaster()
{
    // Swapping in -1 keeps a second call from closing the descriptor twice, as when the destructor
    // follows an unplug().
    const int fd = m_master.exchange(-1);
    if (fd >= 0) ::close(fd);
    if (m_holdFd >= 0) ::close(m_holdFd);
    m_holdFd = -1;
    if (!m_options.link.isEmpty()) ::unlink(QFile::encodeName(m_options.link).constData());
}

bool LineRelay::start()
{
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    if (!openMaster()) return false;
    m_thread = std::thread([this] { run(); });
    return true;
}

QString LineRelay::path() const
{
    if (!m_options.link.isEmpty()) return m_options.link;
    std::lock_guard lock(m_mutex);
    return m_slavePath;
}

void LineRelay::unplug()
{
    // Needs the running thread, as only run() sets the request back to None. The wait releases the
    // mutex so that run() can take it, and the wake byte cuts short a poll that could last 50 ms.
    // Bytes already queued stay queued and still go out to the modules.
    std::unique_lock lock(m_requestMutex);
    m_request = Request::Unplug;
    const char c = 0;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    m_requestDone.wait(lock, [this] { return m_request == Request::None; });
}

bool LineRelay::plug()
{
    std::unique_lock lock(m_requestMutex);
    m_request = Request::Plug;
    const char c = 0;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    m_requestDone.wait(lock, [this] { return m_request == Request::None; });
    return m_master >= 0;
}

QList<LineRelay::Burst> LineRelay::bursts() const
{
    std::lock_guard lock(m_mutex);
    return m_bursts;
}

void LineRelay::clear()
{
    std::lock_guard lock(m_mutex);
    m_bursts.clear();
}

void LineRelay::deliver(const Pending &byte, std::int64_t startNs, std::int64_t endNs)
{
    const auto put = [&byte](int fd) {
        if (fd < 0) return;
        // A reader that takes nothing loses the byte, as on a line nobody listens to.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte.value, 1);
    };
    for (int fd : m_taps)
        put(fd);
    if (byte.from < 0) {
        for (int fd : m_modules)
            put(fd);
        if (m_options.echo) put(m_master);
    } else {
        put(m_master);
    }
    std::lock_guard lock(m_mutex);
    if (!m_bursts.isEmpty()) {
        Burst &last = m_bursts.back();
        // The start is a scheduled time and the end a measured one, so for back-to-back bytes the
        // difference is zero or slightly negative. At 9600 baud and 10 bits, a sender's next byte
        // joins the burst if it starts less than about 1.56 ms after the last; a change of sender
        // opens a new burst.
        if (last.from == byte.from && startNs - last.endNs < static_cast<std::int64_t>(1.5 * m_charNs)) {
            last.bytes.append(char(byte.value));
            last.endNs = endNs;
            return;
        }
    }
    m_bursts.append({byte.from, startNs, endNs, QByteArray(1, char(byte.value))});
}

void LineRelay::run()
{
    // Wake-ups to a few microseconds: a byte at 115200 baud takes 87 µs.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    std::deque<Pending> wire;
    std::int64_t busyUntil = 0; // scheduled end of the byte on the line
    bool inFlight = false;
    std::int64_t flightStart = 0;
    Pending flight{};
    while (!m_stop) {
        {
            std::lock_guard lock(m_requestMutex);
            if (m_request != Request::None) {
                if (m_request == Request::Unplug)
                    closeMaster();
                else if (m_master < 0)
                    openMaster();
                m_request = Request::None;
                m_requestDone.notify_all();
            }
        }
        std::int64_t now = nowNs();
        // Finishes the byte that is due and puts the next on the line, repeating when the thread
        // woke late and several are overdue.
        while (true) {
            if (inFlight && busyUntil <= now) {
                deliver(flight, flightStart, nowNs());
                inFlight = false;
            }
            if (inFlight || wire.empty()) break;
            flight = wire.front();
            wire.pop_front();
            // A byte waits until the line is free: two that arrive together at 0 with 1,041,666 ns
            // characters run from 0 to 1,041,666 and from there to 2,083,332.
            flightStart = std::max(flight.arrivedNs, busyUntil);
            busyUntil = flightStart + static_cast<std::int64_t>(m_charNs);
            inFlight = true;
        }
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        // The position gives the sender: index 1 minus 2 is -1, the master, and index 2 is module
        // 0. While unplugged the entry stays with descriptor -1, which poll skips, so the
        // numbering holds.
        fds.push_back({m_master, POLLIN, 0});
        for (int fd : m_modules)
            fds.push_back({fd, POLLIN, 0});
        const size_t firstTap = fds.size();
        for (int fd : m_taps)
            fds.push_back({fd, POLLIN, 0});
        timespec ts{0, 50'000'000};
        if (inFlight) {
            // Sleeps just until the byte in flight is due, or not at all if it is overdue.
            const std::int64_t wait = std::max<std::int64_t>(0, busyUntil - nowNs());
            ts = {static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
        }
        if (::ppoll(fds.data(), fds.size(), &ts, nullptr) <= 0) continue;
        const std::int64_t arrived = nowNs();
        if (fds[0].revents & POLLIN) {
            char buf[64];
            // Empties the pipe, else the next poll would return at once.
            while (::read(m_wake[0], buf, sizeof buf) > 0) {
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            std::uint8_t buf[512];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            // A tap's input is counted and dropped, so it does not reach the wire.
            if (i >= firstTap) {
                if (n > 0) m_tapWritten += static_cast<int>(n);
                continue;
            }
            for (ssize_t k = 0; k < n; ++k)
                wire.push_back({static_cast<int>(i) - 2, buf[k], arrived});
        }
    }
}

QList<double> GapsBeforeRequests(const QList<LineRelay::Burst> &bursts)
{
    QList<double> gaps;
    // A burst ending at 10,000,000 ns followed by a master's starting at 14,000,000 ns gives 4.0
    // ms.
    for (qsizetype i = 1; i < bursts.size(); ++i)
        if (bursts[i].from < 0) gaps.append(double(bursts[i].startNs - bursts[i - 1].endNs) / 1e6);
    return gaps;
}
