#pragma once
#include "net/tcpchannel.h"
#include "serial/identity.h"
#include "serial/portlock.h"
#include "serial/rtuchannel.h"
#include "serial/ttydevice.h"
#include "transaction/transaction.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The serial line to one module. On a network address (tcp://, rtu+tcp://) the rate, parity and
// stop bits are those of the serial line behind the gateway: they time the answers, nothing on
// the PC is set to them.
struct LineSettings
{
    QString device;
    int baud = 9600;
    char parity = 'N'; // 'N', 'O' or 'E'
    int stopBits = 1;
    int station = 1;
    int timeoutMs = 0;              // how long the module may take to answer; 0: sized from the rate
    std::optional<Rs485Mode> rs485; // direction control asked of the driver; nullopt: none
};

// kv7310ctl's way to the module: the tool's one master on a Modbus-timed serial channel, each
// request waited for in a local event loop. The master keeps the line's timing (silence before
// every request, late answers and echoes never taken for a reply); this opens the port again
// after the device vanished, and tells each failure as the text the user sees. Through a gateway
// (Modbus TCP) or a serial server (RTU over TCP) the master runs on a TCP channel instead: the
// answer is given the gateway's margin on top, a dropped connection is made again at the next
// request (not sooner than the back-off after a failed try).
class Link
{
public:
    Link();
    ~Link();
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    bool open(const LineSettings &line);
    // Where a USB adapter is looked for when it comes back under another name (a test's folders).
    void setFinder(const DeviceFinder &finder) { m_finder = finder; }
    // Told what the user should know while the link goes on: where a replugged adapter went.
    void setNotice(std::function<void(const QString &)> notice) { m_notice = std::move(notice); }
    // Lets an answer still owed by a slow module go by first: it must not reach whoever opens the
    // line next.
    void close();
    const LineSettings &line() const { return m_line; }
    // The station that read() and write() ask, for a line of several modules.
    void setStation(int station) { m_line.station = station; }

    // Function 03 or 04 over `count` registers from `address`.
    bool read(int function, int address, int count, std::vector<std::uint16_t> &out);
    // Function 06 for one value, 10 for more.
    bool write(int address, std::span<const std::uint16_t> values);
    // Function 03 of `count` registers from `address` at `station`, whatever the line's station;
    // station 0 takes a reply from any module.
    bool readAt(int station, int address, int count, std::vector<std::uint16_t> &out);

    QString error() const { return m_error; }
    // The error is the line's own (it cannot be opened or connected), which names the device or
    // address already.
    bool errorNamesLine() const { return m_errorNamesLine; }
    bool lastWasNoReply() const { return m_noReply; }
    // The port or the connection is gone or cannot be had again: the line failed, not the module.
    bool lineDown() const { return m_lineDown; }
    // The driver refused the RS-485 mode asked for: the adapter must switch by itself.
    bool rs485Refused() const { return m_device.rs485Refused(); }
    int transactions() const { return m_transactions; }
    // For whoever keeps figures or a log of the line: the serial channel, or the network one.
    Transaction &master() { return m_master; }
    Channel &channel();
    double charUs() const;
    bool network() const { return m_net != nullptr; }

private:
    // Runs the event loop until the network channel has connected or given up.
    void waitForConnect();
    bool transact(int station, const QByteArray &pdu, QByteArray &reply);
    bool exchange(int station, const QByteArray &pdu, QByteArray &reply);
    bool readWords(int station, int function, int address, int count, std::vector<std::uint16_t> &out);
    bool ensureOpen();
    // Where the adapter is now, by its identity; false (error set) when it cannot be told.
    bool followAdapter();
    bool failed(const QString &text, bool noReply = false);
    // A failure of the line itself, in a text that names it.
    bool lineFailed(const QString &text);
    // The device or the connection went away under a request.
    bool lost(const QString &text);
    // Runs the event loop until the channel's clock reads `us`.
    void waitUntil(qint64 us);

    TtyDevice m_device;
    SteadyClock m_clock;
    RtuChannel m_channel{m_device, m_clock};
    std::unique_ptr<TcpChannel> m_net; // with a network address, the line instead of m_channel
    Transaction m_master;
    bool m_wanted = false; // open() succeeded once: a later attempt opens the port again
    LineSettings m_line;
    QString m_error;
    bool m_noReply = false;
    bool m_errorNamesLine = false;
    bool m_lineDown = false;
    int m_transactions = 0;
    DeviceFinder m_finder;
    PortLock m_lock;         // held while the device is open
    PortIdentity m_identity; // of the adapter opened first: it is followed wherever it comes back
    QString m_lastDevice;    // the device it was last opened at, canonical
    bool m_toldAmbiguous = false;
    std::function<void(const QString &)> m_notice;
};
