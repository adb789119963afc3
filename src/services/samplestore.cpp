#include "services/samplestore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Trend {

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
    if (m_rows.size() >= m_capacity) m_rows.pop_front();
    m_rows.push_back(row);
}

void SampleStore::appendGap(std::int64_t msecs, RowStatus status)
{
    append(msecs, Values{}, status);
}

std::optional<double> SampleStore::value(std::size_t i, int series) const
{
    const Row &r = m_rows[i];
    if (r.gaps & (1u << series)) return std::nullopt;
    return r.tenths[series] / 10.0;
}

std::size_t SampleStore::lowerBound(std::int64_t msecs) const
{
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

    // Sums in tenths as integers: exact over a week of samples.
    std::array<std::int64_t, kSeries> sum{};
    std::array<int, kSeries> lo{}, hi{};
    lo.fill(std::numeric_limits<int>::max());
    hi.fill(std::numeric_limits<int>::min());
    std::array<int, kSeries> count{};
    for (std::size_t i = first; i < last; ++i) {
        const Row &r = m_rows[i];
        for (int s = 0; s < kSeries; ++s) {
            if (!series[s] || (r.gaps & (1u << s))) continue;
            const int v = r.tenths[s];
            sum[s] += v;
            lo[s] = std::min(lo[s], v);
            hi[s] = std::max(hi[s], v);
            ++count[s];
        }
    }
    for (int s = 0; s < kSeries; ++s) {
        if (!count[s]) continue;
        view.stats[s] = {count[s], lo[s] / 10.0, hi[s] / 10.0, double(sum[s]) / count[s] / 10.0};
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
    const double width = double(std::max<std::int64_t>(to - from, 1)) / columns;
    for (int s = 0; s < kSeries; ++s) {
        if (!series[s]) continue;
        view.keys[s].reserve(2 * columns + 8);
        view.values[s].reserve(2 * columns + 8);
    }
    std::array<Column, kSeries> col{};
    std::int64_t current = std::numeric_limits<std::int64_t>::min();
    const auto flush = [&](std::int64_t columnEnd) {
        for (int s = 0; s < kSeries; ++s) {
            if (!series[s]) continue;
            Column &c = col[s];
            if (c.any) {
                const bool loFirst = c.loAt <= c.hiAt;
                view.keys[s].append(key(loFirst ? c.loAt : c.hiAt));
                view.values[s].append((loFirst ? c.lo : c.hi) / 10.0);
                if (c.lo != c.hi) {
                    view.keys[s].append(key(loFirst ? c.hiAt : c.loAt));
                    view.values[s].append((loFirst ? c.hi : c.lo) / 10.0);
                }
            }
            if (c.gap) {
                view.keys[s].append(key(columnEnd));
                view.values[s].append(nan);
            }
            c = Column{};
        }
    };
    for (std::size_t i = begin; i < end; ++i) {
        const Row &r = m_rows[i];
        const auto index = static_cast<std::int64_t>(std::floor(double(r.msecs - from) / width));
        if (index != current) {
            if (current != std::numeric_limits<std::int64_t>::min())
                flush(from + static_cast<std::int64_t>(double(current + 1) * width));
            current = index;
        }
        for (int s = 0; s < kSeries; ++s) {
            if (!series[s]) continue;
            Column &c = col[s];
            if (r.gaps & (1u << s)) {
                c.gap = true;
                continue;
            }
            const int v = r.tenths[s];
            if (!c.any || v < c.lo) c.lo = v, c.loAt = r.msecs;
            if (!c.any || v > c.hi) c.hi = v, c.hiAt = r.msecs;
            c.any = true;
        }
    }
    flush(from + static_cast<std::int64_t>(double(current + 1) * width));
    return view;
}

} // namespace Trend
