#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace Trend {

// What the trend needs of the window it watches: the line's state and a read of holding
// registers that waits its turn in the window's request queue.
class TrendLink
{
public:
    virtual ~TrendLink() = default;

    virtual bool portOpen() const = 0;
    // 自动查找 owns the line while it scans.
    virtual bool scanRunning() const = 0;
    // The station of the station box; none while the box holds no number.
    virtual std::optional<std::uint8_t> station() const = 0;
    // The data bytes of the reply (after the byte count), or none: no answer, a bad frame or an
    // exception. `done` is called once, later, from the event loop.
    using ReadDone = std::function<void(std::optional<QByteArray> data)>;
    virtual void readRegisters(std::uint8_t station, std::uint16_t first, std::uint16_t count,
                               ReadDone done) = 0;
    // How long one read of `count` registers takes at the line's rate, reply wait included.
    virtual int transactionMs(std::uint16_t count) const = 0;
    // Writes made through the window while the trend watches: `note` gets each one's time and
    // caption ("CH1偏移值 0.1→0.5", "恢复模块配置"); an empty note stops them.
    using WriteNote = std::function<void(std::int64_t msecs, const QString &text)>;
    virtual void setWriteNote(WriteNote note) { (void)note; }
};

} // namespace Trend
