#pragma once
#include "services/modulelink.h"

#include <QList>
#include <QTimer>

// A window's line as the trend sees it: each read is answered `replyMs` later in virtual time
// with the registers of `value` (none when `answer` is off), and every read is logged; writes
// are refused.
class FakeLink : public ModuleLink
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
    // Answers still due die with the link.
    QObject context;
    int outstanding = 0;
    int mostOutstanding = 0;
    // Register value by address; unknown ones read as 0.
    std::function<std::int16_t(std::uint16_t)> value = [](std::uint16_t a) { return std::int16_t(a * 10); };

    bool portOpen() const override { return open; }
    bool scanRunning() const override { return scanning; }
    std::optional<std::uint8_t> station() const override { return stationBox; }
    int transactionMs(std::uint16_t) const override { return oneReadMs; }
    void read(std::uint8_t station, std::uint16_t first, std::uint16_t count, Traffic, ReadDone done) override
    {
        reads.append({station, first, count});
        mostOutstanding = std::max(mostOutstanding, ++outstanding);
        std::vector<std::uint16_t> words;
        for (std::uint16_t a = first; a < first + count; ++a)
            words.push_back(static_cast<std::uint16_t>(value(a)));
        const bool reply = answer;
        QTimer::singleShot(replyMs, Qt::PreciseTimer, &context, [this, done, words, reply] {
            --outstanding;
            if (reply)
                done(words, QString());
            else
                done(std::nullopt, QStringLiteral("无应答"));
        });
    }
    void write(std::uint8_t, std::uint16_t, const std::vector<std::uint16_t> &, bool, WriteDone done) override
    {
        QTimer::singleShot(0, &context, [done] { done(Written::Refused, QStringLiteral("非法功能")); });
    }
};
