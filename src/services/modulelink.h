#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// What a service (the trend, backup and restore) needs of the front end that owns the line: its
// state, and reads and writes of holding registers that wait their turn in its request queue.
// Each `done` is called once, later, from the event loop.
class ModuleLink
{
public:
    virtual ~ModuleLink() = default;

    virtual bool portOpen() const = 0;
    // 自动查找 owns the line while it scans.
    virtual bool scanRunning() const = 0;
    // The station the user chose; none while it is not a number.
    virtual std::optional<std::uint8_t> station() const = 0;
    // How long one read of `count` registers takes at the line's rate, reply wait included.
    virtual int transactionMs(std::uint16_t count) const = 0;

    // Quiet traffic stays out of the monitor: the trend's reads, once a second, would bury the
    // user's own.
    enum class Traffic : std::uint8_t { Shown, Quiet };
    // `words`, or `why` it failed ("无应答", the exception's name, "串口未打开!").
    using ReadDone = std::function<void(std::optional<std::vector<std::uint16_t>> words, const QString &why)>;
    virtual void read(std::uint8_t station, std::uint16_t first, std::uint16_t count, Traffic traffic,
                      ReadDone done) = 0;
    // What became of a write: a restore carries on past a value the module refused, and stops when
    // nothing reaches it any more.
    enum class Written : std::uint8_t {
        Confirmed, // the module answered it
        Refused,   // an exception or an answer that is none: the module may not hold the value
        NoAnswer,  // sent, unanswered: the module may hold it or not
        NotSent,   // the port is closed, the queue full or a scan owns the line
    };
    // Function 06 for one word unless `multiple`, else 10. `why` is empty when the module confirmed it.
    using WriteDone = std::function<void(Written written, const QString &why)>;
    virtual void write(std::uint8_t station, std::uint16_t first, const std::vector<std::uint16_t> &words,
                       bool multiple, WriteDone done) = 0;

    // Writes made through the window while the trend watches: `note` gets each one's time and
    // caption ("CH1偏移值 0.1→0.5", "恢复模块配置"); an empty note stops them.
    using WriteNote = std::function<void(std::int64_t msecs, const QString &text)>;
    virtual void setWriteNote(WriteNote note) { (void)note; }
};
