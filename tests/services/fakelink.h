#pragma once
#include "services/trendlink.h"

#include <QList>
#include <QTimer>

// A window's line as the trend sees it: each read is answered `replyMs` later in virtual time
// with the registers of `registers` (none when `answer` is off), and every read is logged.
class FakeLink : public Trend::TrendLink
{
public:
    struct Read
    {
        std::uint8_t station;
        std::uint16_t first;
        std::uint16_t count;
    };

    bool open = true;
    bool scanning = false;
    bool answer = true;
    std::optional<std::uint8_t> stationBox = 1;
    int replyMs = 200;
    int oneReadMs = 450;
    QList<Read> reads;
    int outstanding = 0;
    int mostOutstanding = 0;
    // Register value by address; unknown ones read as 0.
    std::function<std::int16_t(std::uint16_t)> value = [](std::uint16_t a) { return std::int16_t(a * 10); };

    bool portOpen() const override { return open; }
    bool scanRunning() const override { return scanning; }
    std::optional<std::uint8_t> station() const override { return stationBox; }
    int transactionMs(std::uint16_t) const override { return oneReadMs; }
    void readRegisters(std::uint8_t station, std::uint16_t first, std::uint16_t count, ReadDone done) override
    {
        reads.append({station, first, count});
        mostOutstanding = std::max(mostOutstanding, ++outstanding);
        QByteArray data;
        for (std::uint16_t a = first; a < first + count; ++a) {
            const auto v = static_cast<std::uint16_t>(value(a));
            data.append(char(v >> 8)).append(char(v & 0xFF));
        }
        const bool reply = answer;
        QTimer::singleShot(replyMs, Qt::PreciseTimer, [this, done, data, reply] {
            --outstanding;
            done(reply ? std::optional<QByteArray>(data) : std::nullopt);
        });
    }
};
