#pragma once
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

typedef struct _modbus modbus_t;

// The serial line to one module as libmodbus's RTU master sees it.
struct LineSettings
{
    QString device;
    int baud = 9600;
    char parity = 'N'; // 'N', 'O' or 'E'
    int stopBits = 1;
    int station = 1;
    int timeoutMs = 0; // response time-out; 0: sized from the rate
};

// Time the line needs for `bytes` characters at the line's rate, in milliseconds.
double LineMs(const LineSettings &line, int bytes);

// A Modbus RTU master on one port: block reads and writes, each failure as the text the user sees.
class Link
{
public:
    Link() = default;
    ~Link();
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    bool open(const LineSettings &line);
    void close();
    const LineSettings &line() const { return m_line; }

    // Function 03 or 04 over `count` registers from `address`.
    bool read(int function, int address, int count, std::vector<std::uint16_t> &out);
    // Function 06 for one value, 10 for more.
    bool write(int address, std::span<const std::uint16_t> values);
    // Asks station 0 for the station address register; the reply's first byte names the module
    // that answered. 0 when nothing answered.
    int probeStation();

    QString error() const { return m_error; }
    bool lastWasNoReply() const { return m_noReply; }
    int transactions() const { return m_transactions; }

private:
    bool failed();
    void setTimeouts(int responseMs);

    modbus_t *m_ctx = nullptr;
    LineSettings m_line;
    QString m_error;
    bool m_noReply = false;
    int m_transactions = 0;
};
