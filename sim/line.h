#pragma once
#include "control.h"
#include "framelog.h"
#include "registers.h"
#include "responder.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _modbus;

// The module's end of the serial line: a device or a pseudo-terminal pair of its own. Requests are
// framed here (by their length where the function tells it, else by the line's silence), answered
// through libmodbus and written out at the pace of the line's baud rate.
namespace kvsim {

struct LineOptions
{
    std::string device; // used unless pty or stream
    bool pty = false;
    bool stream = false; // RTU over TCP: the line is a connection handed over by attach()
    std::string link;    // with pty: a symlink to the slave, removed again at exit
    bool pace = true;
    bool mismatchNoise = false; // answer garbage when the tool's line settings differ from ours
};

class Line
{
public:
    using Clock = std::chrono::steady_clock;

    Line(Registers &regs, Faults &faults, FrameLog &log);
    ~Line();
    Line(const Line &) = delete;
    Line &operator=(const Line &) = delete;

    bool open(const LineOptions &options, std::string &error);
    const std::string &slavePath() const { return m_slavePath; }
    int fd() const { return m_fd; }
    // With stream: the connection the requests now come in on (-1: none); a request half
    // received or a reply half sent on the one before is dropped. The caller owns the descriptor.
    void attach(int fd);

    // Takes what has arrived off the line and answers the requests it completes; false when the
    // line has gone.
    bool onReadable();
    // Ends a request at the line's silence, writes the reply bytes that are due and reconfigures
    // after a restart. Returns how long until something is due again, nullopt when nothing is
    // pending; sets error and returns nullopt when the line cannot go on.
    std::optional<Clock::duration> service(std::string &error);

private:
    bool setupContext(std::string &error);
    void freeContext();
    void announce(); // logs the line settings when they changed
    // `lineMatches`: the tool's line settings were the module's when the request arrived (`why` if not).
    void handle(std::vector<std::uint8_t> req, Clock::time_point lastByte, bool lineMatches,
                const std::string &why);
    bool toolMatches(std::string &why) const;
    // Frames of the bytes received so far; at the line's silence what is left is one frame.
    void takeFrames(bool silence);
    Clock::duration silence() const;
    std::optional<Clock::duration> serviceOut(std::string &error);
    void schedule(std::vector<std::uint8_t> bytes, Clock::time_point requestEnd, bool applyAfter);
    std::vector<std::uint8_t> noise(std::vector<std::uint8_t> frame);

    // A reply on its way out: byte i is written at due[i].
    struct Outgoing
    {
        std::vector<std::uint8_t> bytes;
        std::vector<Clock::time_point> due;
        size_t next = 0;
        Clock::time_point requestEnd;
        Clock::time_point stuckSince;
        bool applyAfter = false;
    };

    Registers &m_regs;
    Faults &m_faults;
    FrameLog &m_log;
    Responder m_responder;
    LineOptions m_options;
    _modbus *m_ctx = nullptr;
    int m_fd = -1;        // what requests come in on and replies go out on
    int m_master = -1;    // pty master
    int m_slaveHold = -1; // keeps the slave open so the master never sees a hang-up between users
    std::string m_slavePath;
    bool m_linkMade = false;
    int m_generation = -1;
    LineSettings m_line;
    LineSettings m_announced{0, 0, 0, 0};
    std::optional<Outgoing> m_out;
    bool m_applyNow = false;        // a broadcast restart: the line follows without an answer
    std::vector<std::uint8_t> m_rx; // the request being received
    Clock::time_point m_rxLast;
    bool m_rxMatches = true; // the tool's line settings were ours when it began
    std::string m_rxWhy;
    std::uint32_t m_noiseSeed = 0x7310;
};

} // namespace kvsim
