#include "link.h"

#include "regmap/regmap.h"
#include "rtu/codec.h"
#include "rtu/match.h"
#include "rtu/reply.h"
#include "serial/termiosspeed.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int SafetyMs = 100;            // a loaded PC or a USB adapter's latency, on top of the line time
constexpr int LongestFrame = 256;        // the longest RTU frame: what may still be on its way
constexpr std::int64_t GrainNs = 10'000; // a little for the clock's grain

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t msToNs(double ms)
{
    return static_cast<std::int64_t>(ms * 1e6);
}

QByteArray requestOf(int station, int function, int address, int second)
{
    QByteArray r;
    r.append(char(station)).append(char(function));
    r.append(char(address >> 8)).append(char(address & 0xFF));
    r.append(char(second >> 8)).append(char(second & 0xFF));
    return r;
}

std::uint16_t wordAt(const QByteArray &b, qsizetype at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) << 8 |
                                      static_cast<std::uint8_t>(b[at + 1]));
}

} // namespace

double LineMs(const LineSettings &line, int bytes)
{
    const double bits = 1 + 8 + (line.parity != 'N' ? 1 : 0) + line.stopBits;
    return bytes * bits * 1000.0 / line.baud;
}

double SilenceMs(const LineSettings &line)
{
    return line.baud > 19200 ? 1.75 : LineMs(line, 1) * 3.5;
}

Link::~Link()
{
    close();
}

void Link::close()
{
    // An answer still owed by a module that did not answer in time must not reach whoever opens
    // the line next.
    if (m_fd >= 0) waitOutLateAnswers(0);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_wanted = false;
    m_lateUntil.clear();
}

bool Link::open(const LineSettings &line)
{
    close();
    // Waits of a fraction of a millisecond: the silence at 115200 baud is 1.75 ms, and the
    // kernel's default slack of 50 µs on every wake-up would add up over a dump.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    m_line = line;
    m_echo = Echo::Unknown;
    if (!openDevice()) return false;
    m_wanted = true;
    return true;
}

bool Link::openDevice()
{
    const QByteArray device = m_line.device.toLocal8Bit();
    const auto fail = [this](int code) {
        m_error = QStringLiteral("无法打开串口 %1: %2")
                      .arg(m_line.device, QString::fromLocal8Bit(std::strerror(code)));
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        return false;
    };
    m_fd = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return fail(errno);
    termios t{};
    if (::tcgetattr(m_fd, &t) != 0) return fail(errno);
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CSTOPB | CRTSCTS);
    if (m_line.parity != 'N') t.c_cflag |= PARENB | (m_line.parity == 'O' ? PARODD : 0);
    if (m_line.stopBits == 2) t.c_cflag |= CSTOPB;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    const speed_t speed = TermiosSpeed(m_line.baud);
    if (speed == B0) return fail(EINVAL);
    ::cfsetspeed(&t, speed);
    if (::tcsetattr(m_fd, TCSANOW, &t) != 0) return fail(errno);
    m_rs485Refused = ApplyRs485(m_fd, m_line.rs485) == Rs485Result::Refused;
    // DTR and RTS on, as the window has them; a pseudo-terminal has neither.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIS, &lines);
    ::tcflush(m_fd, TCIOFLUSH);
    m_lastByteNs = nowNs();
    // An answer to whoever used the line before us may still be on its way.
    drain();
    return m_fd >= 0;
}

bool Link::ensureOpen()
{
    if (m_fd >= 0) return true;
    if (!m_wanted) {
        m_error = QStringLiteral("串口未打开!");
        return false;
    }
    // The device vanished earlier (adapter pulled): every later attempt tries it again.
    return openDevice();
}

bool Link::ioFailed(int code)
{
    m_error = QStringLiteral("通信错误: ") + QString::fromLocal8Bit(std::strerror(code));
    m_noReply = false;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    return false;
}

bool Link::failed(const QString &text, bool noReply)
{
    m_error = text;
    m_noReply = noReply;
    return false;
}

bool Link::readSome(QByteArray &into, std::int64_t waitNs)
{
    pollfd p{m_fd, POLLIN, 0};
    const std::int64_t wait = std::max<std::int64_t>(0, waitNs);
    const timespec ts{static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
    const int n = ::ppoll(&p, 1, &ts, nullptr);
    if (n < 0) return errno == EINTR || ioFailed(errno);
    if (n == 0) return true;
    if (!(p.revents & POLLIN)) return ioFailed(EIO); // hung up: the device is gone
    char buf[512];
    for (;;) {
        const ssize_t got = ::read(m_fd, buf, sizeof buf);
        if (got > 0) {
            into.append(buf, got);
            m_lastByteNs = nowNs();
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        return ioFailed(got == 0 ? EIO : errno);
    }
}

void Link::drain()
{
    // Until the line has been quiet for a frame's silence: whatever was under way is over. A line
    // that never falls quiet is given up on after the longest frame and the allowance.
    const std::int64_t quiet = msToNs(SilenceMs(m_line)) + GrainNs;
    const std::int64_t giveUp =
        nowNs() + msToNs(LineMs(m_line, LongestFrame) + std::max(m_line.timeoutMs, 1000) + SafetyMs);
    m_lastByteNs = std::max(m_lastByteNs, nowNs());
    QByteArray dropped;
    while (m_fd >= 0) {
        const std::int64_t now = nowNs();
        if (now >= m_lastByteNs + quiet || now >= giveUp) return;
        if (!readSome(dropped, m_lastByteNs + quiet - now)) return;
        dropped.clear();
    }
}

void Link::waitOutLateAnswers(int station)
{
    std::int64_t until = 0;
    for (auto it = m_lateUntil.begin(); it != m_lateUntil.end();) {
        // A request to station 0 may be answered by anyone; a late answer of station 0's by anyone.
        if (station == 0 || it->first == 0 || it->first == station) {
            until = std::max(until, it->second);
            it = m_lateUntil.erase(it);
        } else {
            ++it;
        }
    }
    QByteArray dropped;
    while (m_fd >= 0 && nowNs() < until) {
        if (!readSome(dropped, until - nowNs())) return;
        dropped.clear();
    }
    if (until) drain();
}

void Link::waitForSilence()
{
    const std::int64_t silence = msToNs(SilenceMs(m_line)) + GrainNs;
    const std::int64_t giveUp = nowNs() + msToNs(LineMs(m_line, LongestFrame) + SafetyMs);
    QByteArray stray;
    while (m_fd >= 0) {
        const std::int64_t now = nowNs();
        // A line that never goes quiet gets the request anyway, rather than none.
        if (now >= m_lastByteNs + silence || now >= giveUp) return;
        if (!readSome(stray, m_lastByteNs + silence - now)) return;
    }
}

bool Link::exchange(const QByteArray &frame, QByteArray &reply)
{
    const int station = static_cast<std::uint8_t>(frame[0]);
    waitOutLateAnswers(station);
    waitForSilence();
    if (m_fd < 0) return false;
    ++m_transactions;
    qsizetype sent = 0;
    const std::int64_t writeBy = nowNs() + msToNs(LineMs(m_line, int(frame.size())) + 1000);
    while (sent < frame.size()) {
        const ssize_t n = ::write(m_fd, frame.constData() + sent, size_t(frame.size() - sent));
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return ioFailed(errno);
        if (nowNs() > writeBy) return ioFailed(ETIMEDOUT);
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    // The request is on the line until its last byte has gone out.
    const std::int64_t requestEnd = nowNs() + msToNs(LineMs(m_line, int(frame.size())));
    m_lastByteNs = requestEnd;
    const int timeoutMs =
        m_line.timeoutMs > 0 ? m_line.timeoutMs : static_cast<int>(std::ceil(LineMs(m_line, 7))) + SafetyMs;
    const std::int64_t deadline = requestEnd + msToNs(timeoutMs);
    const std::int64_t byteGap = msToNs(LineMs(m_line, 3) + SafetyMs);
    const bool ownCopy = static_cast<std::uint8_t>(frame[1]) == 0x06; // a write of one register
    QByteArray got;
    QByteArray foreign; // a whole frame that answers something else: a late reply
    ReplyFit last = ReplyFit::TooShort;
    // 1: our answer, taken; -1: our request refused; 0: nothing yet.
    const auto judge = [&]() {
        ReplyMatch m = MatchReply(frame, got);
        // On a line that echoes, one copy of a write of one register is the echo, not yet its answer.
        if (m.fit == ReplyFit::Good && ownCopy && m_echo == Echo::Yes && !m.echoStripped)
            m.fit = ReplyFit::EchoOnly;
        last = m.fit;
        if (m.fit == ReplyFit::Good || m.fit == ReplyFit::Exception) {
            if (m.echoStripped)
                m_echo = Echo::Yes;
            else if (!ownCopy)
                m_echo = Echo::No;
            if (m.fit == ReplyFit::Exception) return failed(ExceptionLine(m.reply)) ? 1 : -1;
            reply = m.reply;
            return 1;
        }
        // A CRC can hold by chance over the first bytes of a reply: a frame shorter than our
        // answer is foreign only once no more bytes follow.
        if (m.fit == ReplyFit::Foreign && m.reply.size() >= LongestReplySize(frame)) {
            // Not ours: let it pass and keep listening for our own answer behind it.
            foreign = m.reply;
            got = m.echoStripped ? frame : QByteArray();
            last = ReplyFit::TooShort;
        }
        return 0;
    };
    // The line's echo still coming in: nothing to judge yet.
    const auto echoGoingOn = [&] { return got.size() < frame.size() && frame.startsWith(got); };
    std::int64_t heard = 0; // when the last byte of this exchange came
    for (;;) {
        const std::int64_t now = nowNs();
        const std::int64_t end = heard ? std::max(deadline, heard + byteGap) : deadline;
        if (now >= end) break;
        const qsizetype before = got.size();
        if (!readSome(got, end - now)) return false;
        if (got.size() == before) continue;
        heard = m_lastByteNs;
        if (echoGoingOn()) continue;
        if (const int v = judge()) return v > 0;
    }
    // An answer that happened to begin like the request.
    if (!got.isEmpty() && echoGoingOn())
        if (const int v = judge()) return v > 0;
    if (last == ReplyFit::Foreign) foreign = MatchReply(frame, got).reply;
    if (!foreign.isEmpty() &&
        (last == ReplyFit::TooShort || last == ReplyFit::EchoOnly || last == ReplyFit::Foreign))
        failed(foreign.at(0) != frame.at(0) && frame.at(0) != 0 ? QStringLiteral("应答站地址不符")
                                                                : QStringLiteral("应答格式错误"));
    else if (last == ReplyFit::BadCrc)
        failed(QStringLiteral("应答校验错误"));
    else
        failed(QStringLiteral("模块无应答"), true);
    // A module slower than the allowance may still answer, as late again at most: until then its
    // answer must not be taken for a later request's of the same station. Other stations are
    // asked at once; their answers carry their own address.
    if (m_noReply) {
        std::int64_t &until = m_lateUntil[station];
        until = std::max(until, deadline + msToNs(timeoutMs + LineMs(m_line, LongestReplySize(frame))));
    }
    drain();
    return false;
}

bool Link::transact(const QByteArray &request, QByteArray &reply)
{
    if (!ensureOpen()) return false;
    const int station = static_cast<std::uint8_t>(request[0]);
    // A write of one register is answered by a copy of itself, which a line that echoes also
    // gives: learn first, by a read, whether this one does.
    if (request[1] == 0x06 && m_echo == Echo::Unknown && station != 0) {
        QByteArray probe;
        const int id = RegMap::Find("id")->address;
        if (!exchange(WithCRC(requestOf(station, 3, id, 1)), probe) && m_echo == Echo::Unknown) return false;
    }
    return exchange(WithCRC(request), reply);
}

bool Link::readAt(int station, int address, int count, std::vector<std::uint16_t> &out)
{
    out.assign(static_cast<size_t>(count), 0);
    QByteArray reply;
    if (!transact(requestOf(station, 3, address, count), reply)) return false;
    for (int k = 0; k < count; ++k)
        out[size_t(k)] = wordAt(reply, 3 + 2 * k);
    return true;
}

bool Link::read(int function, int address, int count, std::vector<std::uint16_t> &out)
{
    out.assign(static_cast<size_t>(count), 0);
    QByteArray reply;
    if (!transact(requestOf(m_line.station, function, address, count), reply)) return false;
    for (int k = 0; k < count; ++k)
        out[size_t(k)] = wordAt(reply, 3 + 2 * k);
    return true;
}

bool Link::write(int address, std::span<const std::uint16_t> values)
{
    if (values.empty()) return false;
    QByteArray request;
    if (values.size() == 1) {
        request = requestOf(m_line.station, 6, address, values[0]);
    } else {
        request = requestOf(m_line.station, 0x10, address, int(values.size()));
        request.append(char(2 * values.size()));
        for (std::uint16_t v : values)
            request.append(char(v >> 8)).append(char(v & 0xFF));
    }
    QByteArray reply;
    return transact(request, reply);
}
