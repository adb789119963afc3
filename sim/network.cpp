/*
 * Moves Modbus traffic between TCP clients and the simulated module, either as MBAP frames from
 * many clients or as a raw byte stream handed to one serial line. A poll loop drives it: addFds()
 * lists the descriptors, and onPoll() gets the same list back to read and accept. A framed request
 * runs from onReadable() through handle() into schedule(), which queues the reply with a due time;
 * service() then writes what is due and returns how long the loop may sleep. Line settings changed
 * by an answered request are applied after its reply has been written.
 */
#include "network.h"

#include <modbus.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvsim {

namespace {

constexpr size_t MbapHeader = 7;         // transaction, protocol, length, unit
// Compared with the number of queued segments, so a reply split in two counts twice: with the
// split fault on, 32 waiting replies already fill the limit.
constexpr size_t MaxPending = 64;        // replies a client has not taken; beyond, it is cut off
constexpr std::uint16_t MaxLength = 254; // unit id and the longest PDU

std::string addressText(const sockaddr_storage &a)
{
    // Stays "?" if inet_ntop() cannot write the text, so a log line still has something to show.
    char host[INET6_ADDRSTRLEN] = "?";
    int port = 0;
    if (a.ss_family == AF_INET6) {
        const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(a);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, host, sizeof host);
        port = ntohs(v6.sin6_port);
        // Appended piece by piece: GCC 12 at -O3 misreads "[" + std::string as an overlapping copy.
        std::string text(1, '[');
        text.append(host).append("]:").append(std::to_string(port));
        return text;
    }
    const auto &v4 = reinterpret_cast<const sockaddr_in &>(a);
    ::inet_ntop(AF_INET, &v4.sin_addr, host, sizeof host);
    port = ntohs(v4.sin_port);
    return std::string(host) + ":" + std::to_string(port);
}

bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string hex2(unsigned v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02X", v & 0xFFu);
    return b;
}

} // namespace

// Fills `out` after the last check, so a refused text leaves it as it was. A bare "502" keeps the
// loopback default, while ":502" gives an empty host and is refused.
std::string parseListenAddress(std::string_view text, ListenAddress &out)
{
    std::string_view host = "127.0.0.1", port = text;
    if (!text.empty() && text.front() == '[') {
        // In "[::1]:502" the bracket closes at index 4, so the host is the 3 characters from index
        // 1 and the port starts at index 6. "[::1]" and "[::1]502" are refused, as a colon must
        // follow the bracket directly.
        const size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return "expected [ADDRESS]:PORT";
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // The last colon divides host and port, so an unbracketed "::1:502" yields the host "::1",
        // whose own colons give it away.
        if (host.find(':') != std::string_view::npos)
            return "an IPv6 address goes in brackets: [ADDRESS]:PORT";
    }
    if (host.empty()) return "empty host";
    // The limit of five digits comes before std::stol, so the largest number it meets is 99999 and
    // it cannot overflow. Port 0 passes and lets the system choose.
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "expected a port number 0..65535";
    if (std::stol(std::string(port)) > 65535) return "expected a port number 0..65535";
    out.host = std::string(host);
    out.port = std::string(port);
    return {};
}

Listener::~Listener()
{
    // Two separate releases: modbus_free() frees the context and does not close the listening
    // descriptor.
    if (m_fd >= 0) ::close(m_fd);
    if (m_ctx) modbus_free(m_ctx);
}

bool Listener::listen(const ListenAddress &address, std::string &error)
{
    m_ctx = modbus_new_tcp_pi(address.host.c_str(), address.port.c_str());
    if (!m_ctx) {
        error = std::string("libmodbus: ") + modbus_strerror(errno);
        return false;
    }
    m_fd = modbus_tcp_pi_listen(m_ctx, 16);
    // The accept loops in both onPoll() methods run until accept() returns -1; on a blocking
    // listener their last call would hang the simulator.
    if (m_fd < 0 || !setNonBlocking(m_fd)) {
        error = "listen on " + address.host + ":" + address.port + ": " + modbus_strerror(errno);
        return false;
    }
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    return true;
}

std::string Listener::bound() const
{
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) return "?";
    return addressText(a);
}

int Listener::accept(std::string &peer)
{
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    // On Linux an accepted socket does not inherit O_NONBLOCK from the listener, so both flags are
    // given here. A real error returns -1 just as an empty queue does, and ends the caller's loop
    // until the next poll.
    const int fd = ::accept4(m_fd, reinterpret_cast<sockaddr *>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return -1;
    // Replies are small and must not wait for more data to fill a segment.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    peer = addressText(a);
    return fd;
}

TcpServer::TcpServer(Registers &regs, Faults &faults, FrameLog &log)
    : m_regs(regs), m_faults(faults), m_log(log), m_responder(regs, faults, Framing::Tcp)
{
}

TcpServer::~TcpServer()
{
    // Closes the bare descriptors: unlike dropAll(), it logs nothing and applies no settings still
    // waiting on a queued reply.
    for (Client &c : m_clients)
        ::close(c.fd);
}

bool TcpServer::open(const ListenAddress &address, std::string &error)
{
    return m_responder.open(error) && m_listener.listen(address, error);
}

// The layout is a contract with onPoll(): the listener first, then the clients in the order of
// m_clients.
void TcpServer::addFds(std::vector<pollfd> &fds) const
{
    fds.push_back({m_listener.fd(), POLLIN, 0});
    for (const Client &c : m_clients) {
        // Write readiness is asked for once a segment is partly sent. An idle socket is nearly
        // always writable, so asking while a reply waits for its due time would wake poll() over
        // and over.
        const bool waiting = !c.out.empty() && c.out.front().sent > 0;
        fds.push_back({c.fd, short(POLLIN | (waiting ? POLLOUT : 0)), 0});
    }
}

void TcpServer::onPoll(const std::vector<pollfd> &fds, size_t first)
{
    // Clients first: a new one is not in `fds` yet.
    for (size_t i = 0; i < m_clients.size() && first + 1 + i < fds.size(); ++i) {
        const short ev = fds[first + 1 + i].revents;
        // The descriptor check catches a list that no longer lines up with m_clients, say because
        // service() or dropAll() removed a client after addFds().
        if (!ev || fds[first + 1 + i].fd != m_clients[i].fd) continue;
        // A hang-up or error also goes to recv(), which brings out remaining data or the reason.
        // POLLOUT alone needs nothing here, as service() does the writing. The client is just
        // marked: erasing it inside the loop would shift the later ones off their entries in
        // `fds`.
        if ((ev & (POLLIN | POLLHUP | POLLERR)) && !onReadable(m_clients[i])) m_clients[i].fd = -1;
    }
    std::erase_if(m_clients, [](const Client &c) { return c.fd < 0; });
    if (fds[first].revents & POLLIN) {
        std::string peer;
        for (int fd; (fd = m_listener.accept(peer)) >= 0;) {
            m_log.note("connection from " + peer);
            m_clients.push_back(Client{fd, peer, {}, {}, {}});
        }
    }
}

// Takes one recv() of up to 1024 bytes per call and cuts the buffered stream into frames. A
// partial frame stays in c.rx for the next call, and several requests in one read are handled in
// order.
bool TcpServer::onReadable(Client &c)
{
    std::uint8_t buf[1024];
    const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (n <= 0) {
        close(c, n == 0 ? "closed by the master" : std::strerror(errno));
        return false;
    }
    c.rx.insert(c.rx.end(), buf, buf + n);
    while (c.rx.size() >= MbapHeader) {
        const std::uint16_t protocol = static_cast<std::uint16_t>(c.rx[2] << 8 | c.rx[3]);
        const std::uint16_t length = static_cast<std::uint16_t>(c.rx[4] << 8 | c.rx[5]);
        // The lower bound of 2 covers the unit id and a function code, so handle() may read req[6]
        // and req[7] without a check of its own.
        if (length < 2 || length > MaxLength) {
            // Where the next frame begins cannot be told any more: a server closes such a connection.
            m_log.received(c.rx.data(), static_cast<int>(std::min<size_t>(c.rx.size(), MbapHeader)),
                           "broken frame: length " + std::to_string(length) + ", connection closed");
            close(c, "unframeable stream");
            return false;
        }
        // The length field counts from the unit id on, so the 6 bytes before it are added: a
        // request with length 6 takes 12 bytes in all.
        const size_t whole = 6 + size_t(length);
        if (c.rx.size() < whole) break;
        std::vector<std::uint8_t> req(c.rx.begin(), c.rx.begin() + std::ptrdiff_t(whole));
        c.rx.erase(c.rx.begin(), c.rx.begin() + std::ptrdiff_t(whole));
        // The length was plausible, so the stream is still in step and the connection can go on
        // without this frame.
        if (protocol != 0) {
            m_log.received(req.data(), int(req.size()),
                           "broken frame dropped: protocol id " + std::to_string(protocol));
            continue;
        }
        handle(c, std::move(req));
        if (c.out.size() > MaxPending) {
            close(c, "it takes no replies");
            return false;
        }
    }
    return true;
}

// Decides from the unit id and the faults whether a request is dropped, carried out in silence or
// answered. The order matters: a request stopped before m_responder.answer() changes no register,
// while the checks after it shape or withhold the reply to one already processed.
void TcpServer::handle(Client &c, std::vector<std::uint8_t> req)
{
    const int length = static_cast<int>(req.size());
    const int station = m_regs.active().station;
    const int unit = req[6];
    if (unit != station && unit != 0 && !m_faults.gateway) {
        m_log.received(req.data(), length, "for station " + std::to_string(unit) + ", not ours");
        return;
    }
    if (unit == 0 && m_faults.stationZero == StationZero::Ignore && !m_faults.gateway) {
        m_log.received(req.data(), length, "not answered (fault station0:ignore)");
        return;
    }
    if (m_faults.silent) {
        m_log.received(req.data(), length, "not answered (fault silent)");
        return;
    }
    Responder::Answer a = m_responder.answer(req, station);
    // A write to unit 0 goes onto the line as a broadcast: carried out, answered by nobody.
    const bool broadcast = unit == 0 && (req[7] == 0x06 || req[7] == 0x10) && !m_faults.gateway;
    if (broadcast) {
        std::string note = "broadcast: carried out, not answered";
        // An empty answer gives its reason in a.why. Otherwise byte 7 is the reply's function
        // code, whose top bit marks an exception, and byte 8 is the exception code.
        if (a.bytes.empty() && !a.why.empty())
            note = a.why;
        else if (a.bytes.size() > 8 && (a.bytes[7] & 0x80))
            note = "broadcast: refused (exception " + hex2(a.bytes[8]) + "), not answered";
        m_log.received(req.data(), length, note);
        // No reply will pass through send(), so the new line settings are applied at once.
        if (a.applyLineAfter) m_regs.applyStored();
        return;
    }
    if (a.bytes.empty()) {
        m_log.received(req.data(), length, a.why);
        return;
    }
    m_log.received(req.data(), length);
    if (unit == 0 && m_faults.stationZero == StationZero::AsZero) a.bytes[6] = 0;
    // No noise on a TCP stream: a gateway's garbled answer is one whose header is wrong.
    if (m_faults.noise) a.bytes[2] ^= 0x5A;
    schedule(c, std::move(a.bytes), a.applyLineAfter);
}

// With lateMs 100 and splitMs 50, a 9-byte reply goes out as 4 bytes at 100 ms and 5 at 150 ms.
// The reply to a second request arriving at 10 ms would be due at 110 ms, but moves to 150 ms, the
// due time of the last queued segment.
void TcpServer::schedule(Client &c, std::vector<std::uint8_t> bytes, bool applyAfter)
{
    const auto now = Clock::now();
    // In order: an answer never overtakes the one before it.
    auto start = now + std::chrono::milliseconds(m_faults.lateMs);
    if (!c.out.empty()) start = std::max(start, c.out.back().due);
    Segment s;
    s.requestEnd = now;
    s.due = start;
    // The log gets the undivided reply even when the bytes leave in two pieces.
    s.whole = bytes;
    if (m_faults.splitMs && bytes.size() > 1) {
        const size_t half = bytes.size() / 2;
        Segment rest;
        rest.bytes.assign(bytes.begin() + std::ptrdiff_t(half), bytes.end());
        rest.due = start + std::chrono::milliseconds(*m_faults.splitMs);
        rest.first = false;
        rest.applyAfter = applyAfter;
        s.bytes.assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(half));
        c.out.push_back(std::move(s));
        c.out.push_back(std::move(rest));
        return;
    }
    s.bytes = std::move(bytes);
    s.applyAfter = applyAfter;
    c.out.push_back(std::move(s));
}

// Works through the clients' queues and returns the shortest wait among them, the longest the loop
// may sleep. send() has already closed the descriptor of a failing client, so here it is marked
// and erased after the loop.
std::optional<Clock::duration> TcpServer::service()
{
    std::optional<Clock::duration> due;
    for (Client &c : m_clients)
        if (!send(c, due)) c.fd = -1;
    std::erase_if(m_clients, [](const Client &c) { return c.fd < 0; });
    return due;
}

bool TcpServer::send(Client &c, std::optional<Clock::duration> &due)
{
    const auto earliest = [&due](Clock::duration d) {
        d = std::max(d, Clock::duration::zero());
        due = due ? std::min(*due, d) : d;
    };
    while (!c.out.empty()) {
        Segment &s = c.out.front();
        const auto now = Clock::now();
        if (s.due > now) {
            earliest(s.due - now);
            return true;
        }
        const ssize_t n =
            ::send(c.fd, s.bytes.data() + s.sent, s.bytes.size() - s.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            close(c, std::string("write failed: ") + std::strerror(errno));
            return false;
        }
        // A full socket buffer starts the stuck clock; a default time_point means it is not
        // running. Progress of even one byte resets it, so a client goes after more than 5 seconds
        // of taking nothing. Until then the 1 ms wait makes the loop retry soon.
        if (n <= 0) {
            if (c.stuckSince == Clock::time_point{}) c.stuckSince = now;
            if (now - c.stuckSince > std::chrono::seconds(5)) {
                close(c, "it takes no replies");
                return false;
            }
            earliest(std::chrono::milliseconds(1));
            return true;
        }
        c.stuckSince = {};
        // Logged once the socket has accepted the first bytes. A continued partial write has
        // `sent` above 0 and a second half has `first` false, so neither logs the reply again.
        if (s.first && s.sent == 0)
            m_log.sent(s.whole.data(), static_cast<int>(s.whole.size()),
                       std::chrono::duration<double, std::micro>(Clock::now() - s.requestEnd).count());
        s.sent += static_cast<size_t>(n);
        if (s.sent < s.bytes.size()) continue;
        // Copied out because pop_front() destroys the segment `s` refers to.
        const bool apply = s.applyAfter;
        c.out.pop_front();
        if (apply) m_regs.applyStored();
    }
    return true;
}

// Leaves the old number in c.fd. Callers must mark the client -1 and erase it, or the destructor
// would close that number again, perhaps when it belongs to another connection.
void TcpServer::close(Client &c, const std::string &why)
{
    m_log.note("connection from " + c.peer + " gone: " + why);
    // A restart whose reply could not go out still happens.
    for (const Segment &s : c.out)
        if (s.applyAfter) m_regs.applyStored();
    c.out.clear();
    ::close(c.fd);
}

void TcpServer::dropAll()
{
    for (Client &c : m_clients) {
        close(c, "dropped");
        c.fd = -1;
    }
    m_clients.clear();
}

RtuTcpServer::~RtuTcpServer()
{
    if (m_client >= 0) ::close(m_client);
}

bool RtuTcpServer::open(const ListenAddress &address, std::string &error)
{
    return m_listener.listen(address, error);
}

// Adds two entries even without a client: poll() ignores a negative descriptor and reports no
// events for it, so onPoll() can rely on `first + 1`.
void RtuTcpServer::addFds(std::vector<pollfd> &fds) const
{
    fds.push_back({m_listener.fd(), POLLIN, 0});
    fds.push_back({m_client, POLLIN, 0});
}

void RtuTcpServer::onPoll(const std::vector<pollfd> &fds, size_t first)
{
    if (m_client >= 0 && fds[first + 1].fd == m_client && fds[first + 1].revents) {
        if (!m_line.onReadable()) closeClient("closed by the master");
    }
    if (fds[first].revents & POLLIN) {
        std::string peer;
        for (int fd; (fd = m_listener.accept(peer)) >= 0;) {
            // When several connections wait, each one taken replaces the one before it, and the
            // last remains.
            if (m_client >= 0) closeClient("replaced by " + peer);
            m_log.note("connection from " + peer);
            m_client = fd;
            m_peer = peer;
            m_line.attach(fd);
        }
    }
}

void RtuTcpServer::closeClient(const std::string &why)
{
    m_log.note("connection from " + m_peer + " gone: " + why);
    // The line lets go of the descriptor before it is closed, since the system may give the same
    // number to the next connection.
    m_line.attach(-1);
    ::close(m_client);
    m_client = -1;
}

void RtuTcpServer::dropAll()
{
    if (m_client >= 0) closeClient("dropped");
}

} // namespace kvsim
