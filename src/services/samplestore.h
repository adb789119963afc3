#pragma once
#include <QList>
#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>

namespace Trend {

// CH1 to CH8, then the module temperature.
constexpr int kSeries = 9;
constexpr int kTemperature = 8;

using Values = std::array<std::optional<std::int16_t>, kSeries>;
using SeriesSet = std::bitset<kSeries>;

// What one polled row holds: its values, or why it has none.
enum class RowStatus : std::uint8_t {
    Ok,         // every requested value came (a channel may still be a fault mark)
    NoReply,    // no answer, or one that failed its check
    Paused,     // 自动查找 scanned the line
    PortClosed, // the port was closed or lost
    Held,       // the user paused the trend
};

// The samples of the trend: one row per poll, values in tenths as the module sends them. A fault
// mark or a missing answer is a gap of its series; the oldest rows go once `capacity` is reached.
class SampleStore
{
public:
    // Seven days at the fastest interval (0.5 s), with room to spare.
    static constexpr std::size_t kDefaultCapacity = 7 * 86400 * 2 + 4096;

    explicit SampleStore(std::size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}

    // The value a failed measurement reads as ("错误" in the window).
    static constexpr std::int16_t kFaultMark = -2048;

    void append(std::int64_t msecs, const Values &values, RowStatus status = RowStatus::Ok);
    void appendGap(std::int64_t msecs, RowStatus status);
    void clear();

    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    std::int64_t firstTime() const { return m_rows.empty() ? 0 : m_rows.front().msecs; }
    std::int64_t lastTime() const { return m_rows.empty() ? 0 : m_rows.back().msecs; }
    // The value of one series in row i, none for a gap.
    std::optional<double> value(std::size_t i, int series) const;
    RowStatus status(std::size_t i) const { return m_rows[i].status; }
    std::int64_t time(std::size_t i) const { return m_rows[i].msecs; }

    // The values of one series in rows [first, last) in tenths: their count, extremes, sum and
    // sum of squares (exact integers). Whole blocks of rows are summed once, so a week costs a
    // few thousand steps, not a pass over every row.
    struct Summary
    {
        int count = 0;
        int lo = 0, hi = 0;
        std::int64_t sum = 0, squares = 0;
    };
    Summary summarize(std::size_t first, std::size_t last, int series) const;

    struct Stats
    {
        int count = 0;
        double min = 0;
        double max = 0;
        double mean = 0;
    };
    // What a plot of [from, to] over `columns` pixel columns needs: per series at most a
    // minimum and a maximum per column (NaN where the line breaks), keys in seconds since the
    // epoch; and min/max/mean of all samples in the span, not of the drawn points.
    struct View
    {
        std::array<QList<double>, kSeries> keys;
        std::array<QList<double>, kSeries> values;
        std::array<Stats, kSeries> stats;
    };
    View render(std::int64_t from, std::int64_t to, int columns, SeriesSet series) const;

private:
    struct Row
    {
        std::int64_t msecs;
        std::array<std::int16_t, kSeries> tenths;
        std::uint16_t gaps; // bit s: series s has no value
        RowStatus status;
    };
    std::size_t lowerBound(std::int64_t msecs) const;
    void addRow(Summary &s, const Row &row, int series) const;

    // Rows by blocks of kBlock from the start of the store's life: block b holds rows
    // [b * kBlock, (b + 1) * kBlock) counted since then; m_dropped rows have gone at the front.
    static constexpr std::size_t kBlock = 256;
    struct Block
    {
        std::array<Summary, kSeries> series;
    };
    std::deque<Row> m_rows;
    std::deque<Block> m_blocks;
    std::size_t m_dropped = 0;
    std::size_t m_capacity;
};

} // namespace Trend
