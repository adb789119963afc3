#pragma once
#include "serial/rs485.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

// The serial line to one module.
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

// Time the line needs for `bytes` characters at the line's rate, in milliseconds.
double LineMs(const LineSettings &line, int bytes);
// The silence Modbus RTU wants before a request: 3.5 characters, 1.75 ms above 19200 baud.
double SilenceMs(const LineSettings &line);

// A Modbus RTU master on one port, keeping the line's timing: silence before every request, late
// answers and echoes never taken for a reply, the port opened again after the device vanished.
// Each failure as the text the user sees.
class Link
{
public:
    Link() = default;
    ~Link();
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    // Opens the port and lets what is still on the line go by.
    bool open(const LineSettings &line);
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
    bool lastWasNoReply() const { return m_noReply; }
    // The driver refused the RS-485 mode asked for: the adapter must switch by itself.
    bool rs485Refused() const { return m_rs485Refused; }
    int transactions() const { return m_transactions; }

private:
    enum class Echo { Unknown, Yes, No };
    bool transact(const QByteArray &request, QByteArray &reply);
    bool exchange(const QByteArray &frame, QByteArray &reply);
    bool ensureOpen();
    bool openDevice();
    void waitForSilence();
    void drain();
    // Lets the time pass in which a module that missed its allowance may still answer `station`
    // (0: any), dropping what comes.
    void waitOutLateAnswers(int station);
    bool ioFailed(int code);
    bool failed(const QString &text, bool noReply = false);
    // Reads what the line holds now or within `waitNs`; false on an I/O error (port then closed).
    bool readSome(QByteArray &into, std::int64_t waitNs);

    int m_fd = -1;
    bool m_wanted = false; // open() succeeded once: a later attempt opens the port again
    LineSettings m_line;
    std::int64_t m_lastByteNs = 0; // the last byte on the line: ours going out, or one we heard
    Echo m_echo = Echo::Unknown;
    QString m_error;
    bool m_noReply = false;
    int m_transactions = 0;
    bool m_rs485Refused = false;
    std::map<int, std::int64_t> m_lateUntil; // station -> until when its late answer may come
};
