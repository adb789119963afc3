/*
 * Holds a bounded run of rows in tenths, with a summary per block of kBlock rows so that
 * statistics of a long span need not visit each row. append() keeps rows and blocks in step,
 * dropping the oldest row when full; `m_dropped` counts those lost, so a row's number since the
 * last clear() is its index plus `m_dropped`, and its block follows from that. render() finds its
 * span by binary search, so rows must be appended in time order.
 */
#include "services/samplestore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Trend {

namespace {

// `lo` and `hi` mean nothing while `count` is 0, so the first value sets both.
void add(SampleStore::Summary &s, int v)
{
    if (!s.count || v < s.lo) s.lo = v;
    if (!s.count || v > s.hi) s.hi = v;
    s.sum += v;
    s.squares += std::int64_t(v) * v;
    ++s.count;
}

void merge(SampleStore::Summary &into, const SampleStore::Summary &part)
{
    if (!part.count) return;
    if (!into.count || part.lo < into.lo) into.lo = part.lo;
    if (!into.count || part.hi > into.hi) into.hi = part.hi;
    into.sum += part.sum;
    into.squares += part.squares;
    into.count += part.count;
}

} // namespace

void SampleStore::append(std::int64_t msecs, const Values &values, RowStatus status)
{
    Row row{msecs, {}, 0, status};
    for (int s = 0; s < kSeries; ++s) {
        const auto &v = values[s];
        if (v && *v != kFaultMark)
            row.tenths[s] = *v;
        else
            row.gaps |= std::uint16_t(1u << s);
    }
    // Room is made first, so that `m_dropped` plus the size is the new row's own number in the
    // block test below.
    if (m_rows.size() >= m_capacity) {
        m_rows.pop_front();
        // A block whose rows have all gone goes with them.
        if (++m_dropped % kBlock == 0) m_blocks.pop_front();
    }
    // With a kBlock of 4, say, 3 rows dropped and 5 held, the new row is number 8 and opens a
    // block.
    if ((m_dropped + m_rows.size()) % kBlock == 0) m_blocks.emplace_back();
    for (int s = 0; s < kSeries; ++s)
        if (!(row.gaps & (1u << s))) add(m_blocks.back().series[s], row.tenths[s]);
    m_rows.push_back(row);
}

void SampleStore::clear()
{
    m_rows.clear();
    m_blocks.clear();
    // Block numbers derive from this count; at 0 the next append opens a fresh block.
    m_dropped = 0;
}

void SampleStore::addRow(Summary &s, const Row &row, int series) const
{
    if (!(row.gaps & (1u << series))) add(s, row.tenths[series]);
}

SampleStore::Summary SampleStore::summarize(std::size_t first, std::size_t last, int series) const
{
    Summary out;
    last = std::min(last, m_rows.size());
    if (first >= last) return out;
    // In rows since the store began; the first block may have lost rows at the front and is
    // only used whole.
    const std::size_t base = m_dropped / kBlock * kBlock;
    // With a kBlock of 4, 3 rows dropped, `first` 0 and `last` 10, this gives 3 and 13: row 3 is
    // added singly, blocks 1 and 2 whole, then row 12 singly.
    std::size_t a = first + m_dropped, b = last + m_dropped;
    // Rounded up, past a block that has lost rows: its summary still counts them.
    const std::size_t firstWhole = std::max((a + kBlock - 1) / kBlock, (m_dropped + kBlock - 1) / kBlock);
    const std::size_t endWhole = b / kBlock;
    // No whole block lies inside the span, so its rows are added one by one.
    if (firstWhole >= endWhole) {
        for (std::size_t i = first; i < last; ++i)
            addRow(out, m_rows[i], series);
        return out;
    }
    for (std::size_t i = a; i < firstWhole * kBlock; ++i)
        addRow(out, m_rows[i - m_dropped], series);
    for (std::size_t k = firstWhole; k < endWhole; ++k)
        merge(out, m_blocks[k - base / kBlock].series[series]);
    for (std::size_t i = endWhole * kBlock; i < b; ++i)
        addRow(out, m_rows[i - m_dropped], series);
    return out;
}

void SampleStore::appendGap(std::int64_t msecs, RowStatus status)
{
    // Empty values set the gap bit of every series.
    append(msecs, Values{}, status);
}

std::optional<double> SampleStore::value(std::size_t i, int series) const
{
    // The index is not checked: it must be below the number of rows held.
    const Row &r = m_rows[i];
    if (r.gaps & (1u << series)) return std::nullopt;
    return r.tenths[series] / 10.0;
}

std::size_t SampleStore::lowerBound(std::int64_t msecs) const
{
    // The first of several rows with the same time, or the row count when all are earlier.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), msecs,
                                     [](const Row &r, std::int64_t t) { return r.msecs < t; });
    return std::size_t(it - m_rows.begin());
}

SampleStore::View SampleStore::render(std::int64_t from, std::int64_t to, int columns, SeriesSet series) const
{
    View view;
    if (m_rows.empty() || to < from || columns < 1) return view;
    const std::size_t first = lowerBound(from);
    std::size_t last = lowerBound(to + 1); // one past the last row in the span
    // One row either side, so the lines run on to the plot's edges.
    const std::size_t begin = first > 0 ? first - 1 : 0;
    const std::size_t end = std::min(last + 1, m_rows.size());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto key = [](std::int64_t ms) { return double(ms) / 1000.0; };

    // Statistics cover the span itself, without the extra row either side.
    for (int s = 0; s < kSeries; ++s) {
        if (!series[s]) continue;
        const Summary sum = summarize(first, last, s);
        if (sum.count)
            view.stats[s] = {sum.count, sum.lo / 10.0, sum.hi / 10.0, double(sum.sum) / sum.count / 10.0};
    }

    // Few rows: every one is drawn.
    if (end - begin <= std::size_t(2 * columns)) {
        for (int s = 0; s < kSeries; ++s) {
            if (!series[s]) continue;
            view.keys[s].reserve(qsizetype(end - begin));
            view.values[s].reserve(qsizetype(end - begin));
            for (std::size_t i = begin; i < end; ++i) {
                const Row &r = m_rows[i];
                view.keys[s].append(key(r.msecs));
                // NaN breaks the drawn line at a gap.
                view.values[s].append(r.gaps & (1u << s) ? nan : r.tenths[s] / 10.0);
            }
        }
        return view;
    }

    // Many rows: per pixel column the lowest and the highest sample, in the order they came, so
    // a spike of one sample stays visible at any zoom; a column with a gap breaks the line.
    struct Column
    {
        std::int64_t loAt, hiAt;
        int lo, hi;
        bool any, gap;
    };
    // Milliseconds per pixel column: 1000 s over 500 columns gives 2000. A span of zero counts as
    // 1 ms, so the division by it below holds.
    const double width = double(std::max<std::int64_t>(to - from, 1)) / columns;
    for (int s = 0; s < kSeries; ++s) {
        if (!series[s]) continue;
        view.keys[s].reserve(2 * columns + 8);
        view.values[s].reserve(2 * columns + 8);
    }
    std::array<Column, kSeries> col{};
    std::int64_t current = std::numeric_limits<std::int64_t>::min();
    // Writes out one finished column and resets it for the next.
    const auto flush = [&](std::int64_t columnEnd) {
        for (int s = 0; s < kSeries; ++s) {
            if (!series[s]) continue;
            Column &c = col[s];
            if (c.any) {
                const bool loFirst = c.loAt <= c.hiAt;
                view.keys[s].append(key(loFirst ? c.loAt : c.hiAt));
                view.values[s].append((loFirst ? c.lo : c.hi) / 10.0);
                // A column with a single level needs just one point.
                if (c.lo != c.hi) {
                    view.keys[s].append(key(loFirst ? c.hiAt : c.loAt));
                    view.values[s].append((loFirst ? c.hi : c.lo) / 10.0);
                }
            }
            // The break goes at the column's right edge, after its points; the samples beside the
            // gap are still drawn.
            if (c.gap) {
                view.keys[s].append(key(columnEnd));
                view.values[s].append(nan);
            }
            c = Column{};
        }
    };
    // The hot loop of a long span: the shown series in a list, the rows walked by iterator.
    std::array<int, kSeries> shown{};
    int shownCount = 0;
    for (int s = 0; s < kSeries; ++s)
        if (series[s]) shown[std::size_t(shownCount++)] = s;
    const auto stop = m_rows.begin() + std::ptrdiff_t(end);
    for (auto it = m_rows.begin() + std::ptrdiff_t(begin); it != stop; ++it) {
        const Row &r = *it;
        // floor, not a plain cast: the extra row 500 ms before `from` gives -0.25 at a width of
        // 2000 and belongs in column -1, not 0.
        const auto index = static_cast<std::int64_t>(std::floor(double(r.msecs - from) / width));
        // Rows come in time order, so a new index means the column before is complete; columns
        // without rows add no points.
        if (index != current) {
            if (current != std::numeric_limits<std::int64_t>::min())
                flush(from + static_cast<std::int64_t>(double(current + 1) * width));
            current = index;
        }
        for (int k = 0; k < shownCount; ++k) {
            const int s = shown[std::size_t(k)];
            Column &c = col[std::size_t(s)];
            if (r.gaps & (1u << s)) {
                c.gap = true;
                continue;
            }
            const int v = r.tenths[std::size_t(s)];
            // Strict comparisons keep the time at which an extreme was first reached.
            if (!c.any || v < c.lo) c.lo = v, c.loAt = r.msecs;
            if (!c.any || v > c.hi) c.hi = v, c.hiAt = r.msecs;
            c.any = true;
        }
    }
    // No later row closes the last column, so it is written here.
    flush(from + static_cast<std::int64_t>(double(current + 1) * width));
    return view;
}

} // namespace Trend
