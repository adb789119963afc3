#include "line.h"

#include "framing.h"
#include "rtu/linetiming.h"
#include "serial/termiosspeed.h"
#include "ttyspeed.h"

#include <modbus.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace kvsim {

namespace {

char parityChar(int code)
{
    return code == 1 ? 'O' : code == 2 ? 'E' : 'N';
}

std::string describe(const TtyLine &tool)
{
    return std::to_string(tool.baud) + " baud, " + std::to_string(tool.stopBits) + " stop";
}

std::string describe(const LineSettings &s)
{
    const char *stop = s.stopCode == 1 ? "1.5" : s.stopCode == 2 ? "2" : "1";
    return std::to_string(RegMap::RateOf(s.baudCode)) + " 8" + parityChar(s.parityCode) + stop;
}

// Raw 8-bit line with the module's settings, for the slave end we hold open.
void makeRaw(int fd, const LineSettings &s)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CSTOPB);
    if (s.parityCode != 0) t.c_cflag |= PARENB | (s.parityCode == 1 ? PARODD : 0);
    if (s.stopCode != 0) t.c_cflag |= CSTOPB;
    const int baud = RegMap::RateOf(s.baudCode);
    if (TermiosSpeed(baud) != B0) ::cfsetspeed(&t, TermiosSpeed(baud));
    ::tcsetattr(fd, TCSANOW, &t);
    if (TermiosSpeed(baud) == B0) setTtySpeed(fd, baud);
}

} // namespace

Line::Line(Registers &regs, Faults &faults, FrameLog &log)
    : m_regs(regs), m_faults(faults), m_log(log), m_responder(regs, faults)
{
}

Line::~Line()
{
    freeContext();
    if (m_linkMade) {
        // Only our own link goes: someone may have put something else there meanwhile.
        char target[512];
        const ssize_t n = ::readlink(m_options.link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == m_slavePath)
            ::unlink(m_options.link.c_str());
    }
    for (int fd : {m_slaveHold, m_master})
        if (fd >= 0) ::close(fd);
}

bool Line::open(const LineOptions &options, std::string &error)
{
    m_options = options;
    if (!m_responder.open(error)) return false;
    if (options.stream) return setupContext(error);
    if (options.pty) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const char *name = nullptr;
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
            (name = ::ptsname(m_master)) == nullptr) {
            error = std::string("pseudo-terminal: ") + std::strerror(errno);
            return false;
        }
        m_slavePath = name;
        m_slaveHold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_slaveHold < 0) {
            error = "open " + m_slavePath + ": " + std::strerror(errno);
            return false;
        }
        makeRaw(m_slaveHold, m_regs.active());
        if (!options.link.empty()) {
            if (::symlink(name, options.link.c_str()) != 0) {
                error = "link " + options.link + ": " + std::strerror(errno);
                return false;
            }
            m_linkMade = true;
        }
    }
    return setupContext(error);
}

void Line::freeContext()
{
    if (!m_ctx) return;
    // On a pty the socket is our master, which outlives the context.
    if (!m_options.pty) modbus_close(m_ctx);
    modbus_free(m_ctx);
    m_ctx = nullptr;
    m_fd = m_master;
}

void Line::attach(int fd)
{
    m_fd = fd;
    m_rx.clear();
    m_out.reset();
}

bool Line::setupContext(std::string &error)
{
    freeContext();
    m_line = m_regs.active();
    m_generation = m_regs.lineGeneration();
    if (m_options.stream) {
        // No device to set up: only the pace of the replies follows the new settings.
        m_rx.clear();
        announce();
        return true;
    }
    const int baud = RegMap::RateOf(m_line.baudCode);
    const char parity = parityChar(m_line.parityCode);
    // Termios knows no 1.5 stop bits with 8 data bits; a real port then gets 2.
    const int stop = m_line.stopCode == 0 ? 1 : 2;
    const std::string path = m_options.pty ? m_slavePath : m_options.device;
    m_ctx = modbus_new_rtu(path.c_str(), baud, parity, 8, stop);
    if (!m_ctx) {
        error = std::string("libmodbus: ") + modbus_strerror(errno);
        return false;
    }
    // libmodbus only opens and sets up the device: requests are framed here.
    m_rx.clear();
    if (m_options.pty) {
        modbus_set_socket(m_ctx, m_master);
    } else {
        if (modbus_connect(m_ctx) != 0) {
            error = "open " + path + ": " + modbus_strerror(errno);
            modbus_free(m_ctx);
            m_ctx = nullptr;
            return false;
        }
        if (TermiosSpeed(baud) == B0 && !setTtySpeed(modbus_get_socket(m_ctx), baud)) {
            error = "baud rate " + std::to_string(baud) + " not accepted by " + path;
            return false;
        }
    }
    m_fd = modbus_get_socket(m_ctx);
    announce();
    return true;
}

void Line::announce()
{
    if (m_line == m_announced) return;
    m_log.note("line " + describe(m_line) + ", station " + std::to_string(m_line.station));
    m_announced = m_line;
}

bool Line::toolMatches(std::string &why) const
{
    if (!m_options.pty) return true;
    TtyLine tool;
    if (!readTtyLine(m_master, tool)) return true;
    // Parity cannot be compared: Linux clears PARENB on every pseudo-terminal.
    const bool same = tool.baud == RegMap::RateOf(m_line.baudCode) && tool.dataBits == 8 &&
                      tool.stopBits == (m_line.stopCode == 0   ? 1
                                        : m_line.stopCode == 2 ? 2
                                                               : 0);
    if (!same) why = "garbled: tool at " + describe(tool) + ", module at " + describe(m_line);
    return same;
}

Line::Clock::duration Line::silence() const
{
    // 3.5 characters end a frame; above 19200 baud a fixed 1.75 ms.
    const double us = LineTiming::SilenceUs(timing(m_line));
    return std::chrono::microseconds(static_cast<long long>(us));
}

bool Line::onReadable()
{
    std::uint8_t buf[512];
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (n <= 0) {
        m_log.note(std::string("line read failed: ") + (n == 0 ? "end of file" : std::strerror(errno)));
        return false;
    }
    if (m_rx.empty()) {
        // Judge the tool's line settings as the bytes arrive: by the time the frame is complete the
        // tool may already have reopened the port with other settings.
        m_rxWhy.clear();
        m_rxMatches = toolMatches(m_rxWhy);
    }
    m_rx.insert(m_rx.end(), buf, buf + n);
    m_rxLast = Clock::now();
    if (m_rx.size() > MaxRequest) {
        m_log.note("flood dropped: " + std::to_string(m_rx.size()) + " bytes without a pause");
        m_rx.clear();
        return true;
    }
    takeFrames(false);
    return true;
}

void Line::takeFrames(bool silence)
{
    while (!m_rx.empty()) {
        const size_t length = knownLength(m_rx);
        if (length && m_rx.size() >= length && crcHolds(m_rx.data(), length)) {
            std::vector<std::uint8_t> req(m_rx.begin(), m_rx.begin() + static_cast<std::ptrdiff_t>(length));
            m_rx.erase(m_rx.begin(), m_rx.begin() + static_cast<std::ptrdiff_t>(length));
            handle(std::move(req), m_rxLast, m_rxMatches, m_rxWhy);
            continue;
        }
        if (!silence) return;
        // The line went quiet: what came since the last frame is one frame, whatever its function.
        std::vector<std::uint8_t> req;
        req.swap(m_rx);
        if (crcHolds(req.data(), req.size()))
            handle(std::move(req), m_rxLast, m_rxMatches, m_rxWhy);
        else
            m_log.received(req.data(), static_cast<int>(req.size()),
                           req.size() < 4 ? "broken frame dropped: too short"
                                          : "broken frame dropped: bad CRC");
    }
}

void Line::schedule(std::vector<std::uint8_t> bytes, Clock::time_point requestEnd, bool applyAfter)
{
    Outgoing o;
    const double byteUs = m_options.pace ? LineTiming::CharUs(timing(m_line)) : 0.0;
    auto start = Clock::now() + std::chrono::milliseconds(m_faults.lateMs);
    const size_t half = bytes.size() / 2;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto due = start + std::chrono::microseconds(static_cast<long long>(byteUs * static_cast<double>(i)));
        if (m_faults.splitMs && i >= half) due += std::chrono::milliseconds(*m_faults.splitMs);
        o.due.push_back(due);
    }
    o.bytes = std::move(bytes);
    o.requestEnd = requestEnd;
    o.applyAfter = applyAfter;
    m_out = std::move(o);
}

std::optional<Line::Clock::duration> Line::service(std::string &error)
{
    std::optional<Clock::duration> rxDue;
    if (!m_rx.empty()) {
        // A request that cannot be whole yet gets the byte time-out the module had under
        // libmodbus: on a loaded PC the far end of a pseudo-terminal can pause for longer than 3.5
        // characters inside a frame, even right after the station byte.
        const auto limit =
            moreDue(m_rx) ? std::max<Clock::duration>(silence(), std::chrono::milliseconds(100)) : silence();
        const auto quietFor = Clock::now() - m_rxLast;
        if (quietFor >= limit)
            takeFrames(true);
        else
            rxDue = limit - quietFor;
    }
    if (m_applyNow) {
        m_applyNow = false;
        if (!m_options.pty && !m_options.stream) ::tcdrain(m_fd);
        m_regs.applyStored();
        if (!setupContext(error)) return std::nullopt;
    }
    if (!m_out) {
        if (m_regs.lineGeneration() != m_generation) setupContext(error);
        return rxDue;
    }
    const auto due = serviceOut(error);
    if (!due) return rxDue;
    return rxDue ? std::min(*due, *rxDue) : due;
}

std::optional<Line::Clock::duration> Line::serviceOut(std::string &error)
{
    Outgoing &o = *m_out;
    if (m_fd < 0) {
        // The connection went while the reply was due: it has nobody to go to, but a restart
        // the module took still happens.
        const bool apply = o.applyAfter;
        m_out.reset();
        if (apply) {
            m_regs.applyStored();
            setupContext(error);
        }
        return std::nullopt;
    }
    const auto now = Clock::now();
    size_t end = o.next;
    while (end < o.bytes.size() && o.due[end] <= now)
        ++end;
    if (end > o.next) {
        const ssize_t n = ::write(m_fd, o.bytes.data() + o.next, end - o.next);
        if (n > 0) {
            if (o.next == 0) {
                const auto firstOut = Clock::now();
                m_log.sent(o.bytes.data(), static_cast<int>(o.bytes.size()),
                           std::chrono::duration<double, std::micro>(firstOut - o.requestEnd).count());
            }
            o.next += static_cast<size_t>(n);
            o.stuckSince = {};
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            m_log.note(std::string("write failed: ") + std::strerror(errno));
            m_out.reset();
            return std::nullopt;
        } else {
            // Nobody reads the other end: give the reply up after a while instead of hanging on to it.
            if (o.stuckSince == Clock::time_point{})
                o.stuckSince = now;
            else if (now - o.stuckSince > std::chrono::seconds(1)) {
                m_log.note("reply dropped: the line does not take it");
                m_out.reset();
                return std::nullopt;
            }
            return std::chrono::milliseconds(1);
        }
    }
    if (o.next < o.bytes.size()) return std::max(o.due[o.next] - Clock::now(), Clock::duration::zero());
    const bool apply = o.applyAfter;
    m_out.reset();
    if (apply) {
        if (!m_options.pty && !m_options.stream) ::tcdrain(m_fd);
        m_regs.applyStored();
        if (!setupContext(error)) return std::nullopt;
    }
    return std::nullopt;
}

} // namespace kvsim
