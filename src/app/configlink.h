#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The line as backup and restore use it: reads and writes of holding registers that wait their
// turn in the window's request queue. Each `done` is called once, later, from the event loop.
class ConfigLink
{
public:
    virtual ~ConfigLink() = default;

    // The station of the station box; none while it holds no number.
    virtual std::optional<std::uint8_t> station() const = 0;
    // `words`, or `why` it failed ("无应答", the exception's name, "串口未打开!").
    using ReadDone = std::function<void(std::optional<std::vector<std::uint16_t>> words, const QString &why)>;
    virtual void read(std::uint8_t station, std::uint16_t first, std::uint16_t count, ReadDone done) = 0;
    // Function 06 for one word unless `multiple`, else 10. `why` is empty when the module confirmed it.
    using WriteDone = std::function<void(const QString &why)>;
    virtual void write(std::uint8_t station, std::uint16_t first, const std::vector<std::uint16_t> &words,
                       bool multiple, WriteDone done) = 0;
};
