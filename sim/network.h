#pragma once
#include "control.h"
#include "framelog.h"
#include "line.h"
#include "registers.h"
#include "responder.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _modbus;
struct pollfd;

// The module on the network: behind a Modbus TCP gateway (MBAP, the unit id as the station), or
// behind a transparent serial server (RTU frames through a TCP connection, paced at the baud rate).
namespace kvsim {

using Clock = std::chrono::steady_clock;

// "[HOST:]PORT", "[v6-address]:PORT"; without a host only the loopback address listens.
struct ListenAddress
{
    std::string host;
    std::string port;
};
// Empty on success, else the reason.
std::string parseListenAddress(std::string_view text, ListenAddress &out);

// A listening socket set up by libmodbus's TCP listener.
class Listener
{
public:
    Listener() = default;
    ~Listener();
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    bool listen(const ListenAddress &address, std::string &error);
    int fd() const { return m_fd; }
    // "HOST:PORT" as bound (the port the system chose for 0), "[HOST]:PORT" for IPv6.
    std::string bound() const;
    // A connection waiting to be taken, -1 when none; `peer` names it for the log.
    int accept(std::string &peer);

private:
    _modbus *m_ctx = nullptr;
    int m_fd = -1;
};

// Modbus TCP for every client at once; each client's requests are answered in the order they came.
class TcpServer
{
public:
    TcpServer(Registers &regs, Faults &faults, FrameLog &log);
    ~TcpServer();
    TcpServer(const TcpServer &) = delete;
    TcpServer &operator=(const TcpServer &) = delete;

    bool open(const ListenAddress &address, std::string &error);
    std::string bound() const { return m_listener.bound(); }
    // The descriptors to wait on, appended to `fds`; onPoll takes the same ones back from `first`.
    void addFds(std::vector<pollfd> &fds) const;
    void onPoll(const std::vector<pollfd> &fds, size_t first);
    // Sends the replies that are due; how long until the next one, nullopt when none waits.
    std::optional<Clock::duration> service();
    // Cuts every client off, as a gateway's reboot does.
    void dropAll();

private:
    struct Segment
    {
        std::vector<std::uint8_t> bytes;
        Clock::time_point due;
        size_t sent = 0;
        bool first = true; // the reply's first piece: logged when it starts
        std::vector<std::uint8_t> whole;
        Clock::time_point requestEnd;
        bool applyAfter = false; // with the reply's last piece
    };
    struct Client
    {
        int fd = -1;
        std::string peer;
        std::vector<std::uint8_t> rx;
        std::deque<Segment> out;
        Clock::time_point stuckSince{};
    };

    // False when the client has to go (it closed, or its stream cannot be framed any more).
    bool onReadable(Client &c);
    void handle(Client &c, std::vector<std::uint8_t> req);
    void schedule(Client &c, std::vector<std::uint8_t> bytes, bool applyAfter);
    // False when the client has to go.
    bool send(Client &c, std::optional<Clock::duration> &due);
    void close(Client &c, const std::string &why);

    Registers &m_regs;
    Faults &m_faults;
    FrameLog &m_log;
    Responder m_responder;
    Listener m_listener;
    std::vector<Client> m_clients;
};

// RTU over TCP: one connection at a time is the serial line; a new one takes over from the old
// (the old is often a dead one whose far end rebooted).
class RtuTcpServer
{
public:
    RtuTcpServer(Line &line, FrameLog &log) : m_line(line), m_log(log) {}
    ~RtuTcpServer();
    RtuTcpServer(const RtuTcpServer &) = delete;
    RtuTcpServer &operator=(const RtuTcpServer &) = delete;

    bool open(const ListenAddress &address, std::string &error);
    std::string bound() const { return m_listener.bound(); }
    void addFds(std::vector<pollfd> &fds) const;
    void onPoll(const std::vector<pollfd> &fds, size_t first);
    void dropAll();

private:
    void closeClient(const std::string &why);

    Line &m_line;
    FrameLog &m_log;
    Listener m_listener;
    int m_client = -1;
    std::string m_peer;
};

} // namespace kvsim
