#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>

namespace Trend {

// Captions of the writes a window makes, for the trend's marks: "CH1偏移值 0.1→0.5", "重启模块".
// It follows every answered request, so that a write can say what the value was before (the
// last value read or written at that address), and "设为 0.5" where none was seen.
class WriteNotes
{
public:
    // `request` as sent (station, function, data; a CRC after it is ignored) and the answer
    // (empty for a broadcast). A write gives its caption; a read is remembered.
    std::optional<QString> seen(const QByteArray &request, const QByteArray &reply);

private:
    std::optional<QString> caption(std::uint16_t first, const QByteArray &data);

    std::map<std::uint16_t, std::uint16_t> m_known; // holding registers by address
};

} // namespace Trend
