// kv7310sim: the KV7310 module played on a serial device or on a pseudo-terminal of its own.
#include "control.h"
#include "framelog.h"
#include "line.h"
#include "network.h"
#include "registers.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// Written by the signal handler, hence the type that may be set there without tearing; volatile
// makes the main loop read it afresh on each pass.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

// The raw string ends at the first closing parenthesis directly followed by a double quote, so the
// text must not contain that pair. The option names and ranges are repeated from parseArgs and
// have to change together with it.
const char Usage[] = R"(Usage: kv7310sim (--pty [--link PATH] | --device PATH | --tcp [HOST:]PORT |
                  --rtu-tcp [HOST:]PORT) [options]

Plays the KV7310 module as Modbus RTU station on a serial line, or behind a gateway on the network.

Line:
  --pty              create a pseudo-terminal pair; prints "PTY <slave path>" when ready
  --link PATH        with --pty: symlink PATH to the slave (removed at exit)
  --device PATH      use an existing serial device (or pty slave)
  --tcp [HOST:]PORT  serve Modbus TCP (the unit id is the station), several clients at once;
                     prints "TCP <address>:<port>" when ready (port 0: one the system chooses).
                     HOST defaults to 127.0.0.1; [::1]:PORT for IPv6, 0.0.0.0:PORT for every address
  --rtu-tcp [HOST:]PORT  serve RTU frames over TCP as a transparent serial server does, paced at
                     the baud rate, one connection at a time (a new one takes over); prints
                     "RTU-TCP <address>:<port>" when ready
  --baud N           300 600 1200 2400 4800 9600 19200 38400 43000 56000 57600 115200
                     (default 9600; 300 and 600 only at power-up: their codes cannot be written)
  --parity P         none, odd or even (default none)
  --stop S           1, 1.5 or 2 (default 1)
  --station N        1..247 (default 1)
  --mismatch M       silent (default) or noise: what a request gets when the tool's line
                     settings differ from the module's (--pty only)
  --no-pace          write replies at once instead of at the line's byte rate

Behaviour:
  --freeze           live values hold still (same as "freeze on")
  --reset-window MS  the communication reset is taken only this long after power-up and after
                     each restart (default 2000)
  --fault FAULT      none|silent|late:MS|split:MS|exception:CODE|noise|failch:N|
                     station0:own|ignore|zero|gateway:0A|0B (repeatable)
  --set REG=VALUE    preset a register, REG hex, VALUE decimal or 0x hex (repeatable)
  --log FILE         log every frame as hex with time and turnaround; "-" for stderr
  --exit-on-eof      end when stdin closes (otherwise only on quit or a signal)
  --help             this text
  --version          the version

Commands on stdin, one a line of at most 4096 bytes, each answered with "OK" or "ERR <reason>":
  fault FAULT, set REG=VALUE, set REG=auto, get REG (prints REG=VALUE), freeze on|off,
  drop (closes every network connection), restart, quit, help
)";

// What parseArgs gathers for main. Faults and presets stay as text in the order given, because
// they can be applied only once the registers exist. Of tcp, rtuTcp, line.pty and a device, a
// successful parse leaves exactly one chosen.
struct Options
{
    kvsim::LineOptions line;
    std::optional<kvsim::ListenAddress> tcp;    // Modbus TCP
    std::optional<kvsim::ListenAddress> rtuTcp; // RTU over TCP
    kvsim::LineSettings settings;
    bool freeze = false;
    std::vector<std::string> faults;
    std::vector<std::string> sets;
    std::string log;
    bool exitOnEof = false;
    int resetWindowMs = kvsim::DefaultResetWindowMs;
};

// Returns false so that a parser can report and give up in one statement.
bool fail(const std::string &message)
{
    std::fprintf(stderr, "kv7310sim: %s\n", message.c_str());
    return false;
}

// Does not end the process itself: main must return the code, so that its local objects are still
// destroyed. Code 2 stands for a bad command line, 1 for a failure while opening or running.
int die(const std::string &message, int code)
{
    fail(message);
    return code;
}

// Accepts a decimal number that fills the whole string and lies in lo..hi; "12x" is refused and
// out keeps its old value. The empty string needs its own test because strtol stops at its
// terminator, which looks like a complete number, and errno catches values too large for a long.
bool parseInt(const std::string &s, int lo, int hi, int &out)
{
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Returns false once a message has been printed. The argument list is first normalised, then
// walked once; checks that involve several options wait until the end, so the order of options
// does not matter.
bool parseArgs(int argc, char **argv, Options &o, bool &help)
{
    int station = 1, baud = 9600;
    std::string parity = "none", stop = "1", mismatch = "silent";
    bool haveDevice = false;
    // "--baud=19200" reads as "--baud 19200".
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The split is at the first equals sign, so "--set=10=5" becomes "--set" and "10=5". The
        // separate form "--set 10=5" stays whole because its value does not begin with two dashes.
        // A flag given a value, as in "--pty=1", leaves a stray "1" that is refused as an unknown
        // option.
        const size_t eq = a.find('=');
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            args.push_back(a.substr(0, eq));
            args.push_back(a.substr(eq + 1));
        } else {
            args.push_back(a);
        }
    }
    const int count = static_cast<int>(args.size());
    for (int i = 0; i < count; ++i) {
        const std::string a = args[size_t(i)];
        // Advances the loop's own index past the value it takes, so the next round starts at the
        // following option. A single dash passes, which "--log -" needs.
        const auto value = [&](std::string &out) {
            if (i + 1 >= count) return fail(a + " needs a value");
            // "--device --exit-on-eof" is a forgotten value, not a device of that name.
            const std::string &next = args[size_t(i + 1)];
            if (next.rfind("--", 0) == 0) return fail(a + " needs a value, not the option " + next);
            out = args[size_t(++i)];
            return true;
        };
        std::string v;
        // Ends parsing at once: what follows is not looked at and no line needs to be chosen, but
        // a mistake before it has already been reported.
        if (a == "--help" || a == "-h") {
            help = true;
            return true;
        } else if (a == "--pty") {
            o.line.pty = true;
        } else if (a == "--freeze") {
            o.freeze = true;
        } else if (a == "--no-pace") {
            o.line.pace = false;
        } else if (a == "--exit-on-eof") {
            o.exitOnEof = true;
        } else if (a == "--device" || a == "--link" || a == "--baud" || a == "--parity" || a == "--stop" ||
                   a == "--station" || a == "--fault" || a == "--set" || a == "--log" || a == "--mismatch" ||
                   a == "--reset-window" || a == "--tcp" || a == "--rtu-tcp") {
            if (!value(v)) return false;
            if (a == "--tcp" || a == "--rtu-tcp") {
                kvsim::ListenAddress address;
                if (const std::string e = kvsim::parseListenAddress(v, address); !e.empty())
                    return fail(a + " " + v + ": " + e);
                (a == "--tcp" ? o.tcp : o.rtuTcp) = address;
            } else if (a == "--device") {
                o.line.device = v;
                // Counts the option as given whatever its value, so that the choice of line does
                // not depend on the path's text.
                haveDevice = true;
            } else if (a == "--link") {
                o.line.link = v;
            } else if (a == "--baud") {
                // The range is just a coarse limit; the table behind BaudCodeOf decides, with a
                // negative code for a rate it does not have. 9601 passes the first test and fails
                // the second.
                if (!parseInt(v, 1, 1000000, baud) || RegMap::BaudCodeOf(baud) < 0)
                    return fail("unsupported baud rate " + v);
            } else if (a == "--parity") {
                parity = v;
            } else if (a == "--stop") {
                stop = v;
            } else if (a == "--station") {
                if (!parseInt(v, 1, 247, station)) return fail("station must be 1..247");
            } else if (a == "--fault") {
                o.faults.push_back(v);
            } else if (a == "--set") {
                o.sets.push_back(v);
            } else if (a == "--log") {
                o.log = v;
            } else if (a == "--reset-window") {
                if (!parseInt(v, 0, 24 * 3600 * 1000, o.resetWindowMs))
                    return fail("--reset-window must be 0..86400000 ms");
            } else {
                // Reached by elimination, for --mismatch. An option added to the condition above
                // without a branch of its own would end up here.
                mismatch = v;
            }
        } else {
            return fail("unknown option " + a + " (see --help)");
        }
    }
    // Each way of reaching the module counts as one and the sum must be exactly 1: none gives 0,
    // "--pty --tcp 1502" gives 2, and both are refused.
    if (int(o.line.pty) + int(haveDevice) + int(o.tcp.has_value()) + int(o.rtuTcp.has_value()) != 1)
        return fail(
            "give one of --pty, --device PATH, --tcp [HOST:]PORT or --rtu-tcp [HOST:]PORT (see --help)");
    o.line.stream = o.rtuTcp.has_value();
    if (!o.line.link.empty() && !o.line.pty) return fail("--link goes with --pty");
    // The line settings are stored as the register codes, not as the numbers typed.
    o.settings.station = station;
    o.settings.baudCode = RegMap::BaudCodeOf(baud);
    // Parity and stop bits are checked after the loop, so when an option is repeated just its last
    // value has to be valid.
    if (parity == "none" || parity == "odd" || parity == "even")
        o.settings.parityCode = parity == "none" ? 0 : parity == "odd" ? 1 : 2;
    else
        return fail("parity must be none, odd or even");
    if (stop == "1" || stop == "1.5" || stop == "2")
        o.settings.stopCode = stop == "1" ? 0 : stop == "1.5" ? 1 : 2;
    else
        return fail("stop bits must be 1, 1.5 or 2");
    if (mismatch != "silent" && mismatch != "noise") return fail("--mismatch must be silent or noise");
    o.line.mismatchNoise = mismatch == "noise";
    return true;
}

void print(kvsim::Outbox &console, const std::vector<std::string> &lines)
{
    for (const std::string &l : lines)
        console.put(l + '\n');
}

// What is still queued for the console and the log goes out if a reader takes it soon.
void flushAtExit(kvsim::Outbox &console, kvsim::FrameLog &log)
{
    // Waits at most 20 times 10 ms, about 0.2 s in all, and gives up at the first 10 ms in which
    // no reader makes room, so a stalled reader cannot hold up the exit.
    for (int round = 0; round < 20; ++round) {
        console.flush();
        log.flush();
        kvsim::Outbox *logStream = log.stream();
        // poll skips negative descriptors, so -1 stands for a stream with nothing waiting; two of
        // them mean that all is out.
        pollfd fds[2] = {{console.waitingFd(), POLLOUT, 0},
                         {logStream ? logStream->waitingFd() : -1, POLLOUT, 0}};
        if (fds[0].fd < 0 && fds[1].fd < 0) return;
        if (::poll(fds, 2, 10) <= 0) return;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Looked for ahead of the real parsing, so it works anywhere on the command line, even beside
    // options that would be refused.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--version") {
            std::fputs("kv7310sim " KV_VERSION "\n", stdout);
            // The flush brings a failed write to light, which then shows in the exit code.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    Options opt;
    bool help = false;
    if (!parseArgs(argc, argv, opt, help)) return 2;
    if (help) {
        std::fputs(Usage, stdout);
        return 0;
    }

    // Line keeps references to the registers, the faults and the log, so these are declared before
    // it and destroyed after it.
    kvsim::Registers regs;
    kvsim::Faults faults;
    regs.setLine(opt.settings);
    regs.setFrozen(opt.freeze);
    regs.setResetWindowMs(opt.resetWindowMs);
    // Faults and presets come after the settings above, so a preset has the last word. Faults are
    // given the registers too, since a failed channel is kept there.
    for (const std::string &f : opt.faults)
        if (const std::string e = kvsim::applyFault(f, faults, regs); !e.empty())
            return die("--fault " + f + ": " + e, 2);
    for (const std::string &s : opt.sets)
        if (const std::string e = kvsim::applySet(s, regs); !e.empty())
            return die("--set " + s + ": " + e, 2);

    kvsim::FrameLog log;
    // Opened after the whole command line has been accepted, so that a mistyped option does not
    // touch the log file.
    if (!log.open(opt.log)) return die("cannot open log " + opt.log, 1);

    // Signals are let through only while waiting, so that no read inside libmodbus is cut short.
    sigset_t block, waitMask;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    sigprocmask(SIG_BLOCK, &block, &waitMask);
    // The mask inherited from the parent may already block these two; taking them out makes sure
    // that they get through during the wait.
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    struct sigaction sa
    {
    };
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Writing to a pipe or connection whose reader has gone then fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // The console never holds the line up: what nobody reads is dropped, and counted in the log.
    kvsim::Outbox console(STDOUT_FILENO);
    kvsim::Line line(regs, faults, log);
    kvsim::TcpServer tcp(regs, faults, log);
    // Works on the line declared above, to which it hands its connections, so it must be destroyed
    // first.
    kvsim::RtuTcpServer rtuTcp(line, log);
    std::string error;
    if (opt.tcp) {
        if (!tcp.open(*opt.tcp, error)) return die(error, 1);
        // Announced after the port is bound, so a program waiting for this text can connect at
        // once, and a port given as 0 appears as the one chosen.
        print(console, {"TCP " + tcp.bound()});
    } else {
        if (!line.open(opt.line, error)) return die(error, 1);
        if (opt.rtuTcp) {
            if (!rtuTcp.open(*opt.rtuTcp, error)) return die(error, 1);
            print(console, {"RTU-TCP " + rtuTcp.bound()});
        }
        if (opt.line.pty) print(console, {"PTY " + line.slavePath()});
    }

    const auto start = kvsim::Line::Clock::now();
    bool stdinOpen = true, quit = false;
    kvsim::ConsoleInput input;
    std::vector<pollfd> fds;
    while (!quit && !g_stop) {
        // The drift of the live values is computed from this time: unless frozen, at 15000 ms the
        // first temperature, with its period of 60 s, stands at its peak of 0.5 degrees above the
        // set value. Requests handled in one pass share the same time.
        regs.setTimeMs(
            std::chrono::duration_cast<std::chrono::milliseconds>(kvsim::Line::Clock::now() - start).count());
        std::optional<kvsim::Line::Clock::duration> due;
        if (opt.tcp) {
            due = tcp.service();
        } else {
            due = line.service(error);
            // An empty result means both idle and failed, so the error text is what tells them
            // apart.
            if (!error.empty()) return die(error, 1);
        }
        // The order matters: flushing the console comes first, then the count of what it dropped
        // goes into the log, and the log is flushed last so that the note leaves in the same pass.
        console.flush();
        if (const std::uint64_t dropped = console.takeDropped())
            log.note(std::to_string(dropped) + " console lines dropped: nobody read them");
        log.flush();
        kvsim::Outbox *logStream = log.stream();
        // The first four places are fixed, since the code below picks them by index: stdin, line,
        // console, log. The two output places need no handler, because waking up is enough for the
        // next pass to flush them.
        fds = {{stdinOpen ? STDIN_FILENO : -1, POLLIN, 0},
               {opt.tcp || opt.rtuTcp ? -1 : line.fd(), POLLIN, 0},
               {console.waitingFd(), POLLOUT, 0},
               {logStream ? logStream->waitingFd() : -1, POLLOUT, 0}};
        // The network descriptors start here, at index 4; onPoll needs this to find its own.
        const size_t network = fds.size();
        if (opt.tcp) tcp.addFds(fds);
        if (opt.rtuTcp) rtuTcp.addFds(fds);
        // Without a pending reply, wake now and then anyway so that the live values keep moving.
        timespec ts{0, 100'000'000};
        if (due) {
            // The nanosecond part must stay below one second: 1.5 s becomes 1 and 500000000.
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*due).count();
            ts = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        }
        // The signal mask is swapped and the wait begun in one step. A signal that arrives after
        // the loop has tested g_stop therefore stays pending and interrupts this call instead of
        // being missed until the next wake.
        const int n = ::ppoll(fds.data(), fds.size(), &ts, &waitMask);
        if (n < 0) {
            if (errno == EINTR) continue;
            return die(std::string("poll: ") + std::strerror(errno), 1);
        }
        // Any event counts, not just input: at a hang-up the read returns 0 and is handled as the
        // end of stdin.
        if (fds[0].revents) {
            char buf[4096];
            const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
            if (got > 0) {
                // One read may hold several commands or part of one; the input object keeps the
                // unfinished rest between reads. An empty entry stands for a line over the length
                // limit.
                for (const auto &cmd : input.feed(std::string_view(buf, static_cast<size_t>(got)))) {
                    // Commands that arrived in the same read behind a quit are not carried out.
                    if (quit) break;
                    if (!cmd) {
                        print(console, {"ERR line too long"});
                        continue;
                    }
                    const kvsim::CommandResult r = kvsim::execute(*cmd, faults, regs);
                    if (r.dropConnections) {
                        tcp.dropAll();
                        rtuTcp.dropAll();
                    }
                    print(console, r.lines);
                    quit = r.quit;
                }
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                // Takes stdin out of the next wait. Left in, a closed stdin would be reported as
                // ready each time and the loop would spin.
                stdinOpen = false;
                if (opt.exitOnEof) quit = true;
            }
            // A dropped connection's descriptor may be in the set below: wait anew.
            continue;
        }
        if (opt.tcp) {
            tcp.onPoll(fds, network);
        } else if (opt.rtuTcp) {
            rtuTcp.onPoll(fds, network);
        } else if (fds[1].revents & POLLIN) {
            // Input is tested before a hang-up, so bytes that arrived together with it are still
            // read.
            if (!line.onReadable()) return die("the line has gone", 1);
        } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            return die("the line has gone", 1);
        }
    }
    // Reached after quit, the end of stdin with --exit-on-eof, or a signal. The answer to quit
    // itself is still queued at this point, as the loop ended without another flush.
    flushAtExit(console, log);
    return 0;
}
