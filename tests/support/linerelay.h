#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A serial line between one master and its modules, played over pseudo-terminals. The master
// program opens path(); each byte it writes reaches every module end, and theirs reach it, each
// byte taking its character time on the line, as a real line paces them. The relay runs on a
// thread of its own and timestamps every byte as it comes onto the line and as it leaves it, so the
// line's timing is measured outside the programs on it.
class LineRelay
{
public:
    struct Options
    {
        int baud = 9600;
        int stopBits = 1;
        bool parity = false;
        // The adapter hears itself: every byte the master sends comes back to it.
        bool echo = false;
        // Where the master finds the line: a symlink to the current pseudo-terminal, made again
        // after unplug() and plug(). Empty: path() is the pseudo-terminal itself.
        QString link;
    };

    // One burst: bytes of one sender back to back. Times in ns of the relay's steady clock: when
    // its first byte came onto the line, when its last byte had left it.
    struct Burst
    {
        int from; // -1: the master, else the module's index
        std::int64_t startNs;
        std::int64_t endNs;
        QByteArray bytes;
    };

    explicit LineRelay(const Options &options);
    ~LineRelay();
    LineRelay(const LineRelay &) = delete;
    LineRelay &operator=(const LineRelay &) = delete;

    // A module end: the device a simulated module listens on. Before start().
    bool addModule(const QString &device);
    // A listener's end: a pseudo-terminal that hears every byte on the line, both ways, as a
    // third device on an RS-485 pair does. Its path; empty on failure. Before start().
    QString addTap();
    // Bytes the listener put on its end: a listener that only listens puts none.
    int tapBytesWritten() const { return m_tapWritten; }
    bool start();
    QString path() const;
    QString error() const { return m_error; }

    // The adapter pulled: the master's device vanishes (and its link with it). plug() brings a new
    // one at the same link.
    void unplug();
    bool plug();

    double charNs() const { return m_charNs; }
    // The shortest silence Modbus RTU wants before a request: 3.5 characters, 1.75 ms above 19200.
    double minimumGapNs() const;
    QList<Burst> bursts() const;
    void clear();

private:
    struct Pending
    {
        int from;
        std::uint8_t value;
        std::int64_t arrivedNs;
    };
    void run();
    bool openMaster();
    void closeMaster();
    void deliver(const Pending &byte, std::int64_t startNs, std::int64_t endNs);

    Options m_options;
    double m_charNs;
    QString m_error;
    std::vector<int> m_modules;
    std::vector<int> m_taps;     // the relay's ends of the listeners' pseudo-terminals
    std::vector<int> m_tapHolds; // their listener ends, held open
    std::atomic<int> m_tapWritten{0};
    std::atomic<int> m_master{-1};
    int m_holdFd = -1;
    // unplug() and plug() ask the relay's thread, which alone touches the master.
    enum class Request { None, Unplug, Plug };
    Request m_request = Request::None; // under m_requestMutex
    std::mutex m_requestMutex;
    std::condition_variable m_requestDone;
    QString m_slavePath;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex; // guards m_bursts, m_slavePath and the master's replacement
    QList<Burst> m_bursts;
};

// Gaps before each of the master's bursts, in ms: from the end of whatever was on the line before
// it. The first burst has none.
QList<double> GapsBeforeRequests(const QList<LineRelay::Burst> &bursts);
