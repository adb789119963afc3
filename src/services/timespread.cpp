/*
 * Collects durations and answers percentiles, first from the samples themselves and later from
 * buckets whose bounds grow by a fixed ratio. add() fills the buckets from the first sample on, so
 * they already cover everything when the exact list is emptied at sample 4097. percentile() picks
 * its source by the same count.
 */
#include "services/timespread.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double Step = 1.02;
constexpr double FirstMs = 0.001;
} // namespace

int TimeSpread::bucketOf(double ms)
{
    // Catches zero and NaN before the logarithm. For 1 ms, ln(1000) / ln(1.02) is 348.8, so bucket
    // 348.
    if (!(ms > FirstMs)) return 0;
    const int b = static_cast<int>(std::log(ms / FirstMs) / std::log(Step));
    return std::clamp(b, 0, Buckets - 1);
}

void TimeSpread::add(double ms)
{
    ms = std::max(0.0, ms);
    m_min = m_count == 0 ? ms : std::min(m_min, ms);
    m_max = m_count == 0 ? ms : std::max(m_max, ms);
    ++m_count;
    ++m_buckets[size_t(bucketOf(ms))];
    if (m_count <= std::int64_t(Exact))
        m_exact.push_back(ms);
    else
        m_exact = {};
}

double TimeSpread::percentile(double p) const
{
    if (m_count == 0) return 0;
    // The sample of that rank, counted from 1, as a sorted list would give it.
    const auto rank = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(p * double(m_count))));
    if (m_count <= std::int64_t(Exact)) {
        // A copy, because nth_element reorders what it searches.
        std::vector<double> sorted = m_exact;
        const auto nth = sorted.begin() + (rank - 1);
        std::nth_element(sorted.begin(), nth, sorted.end());
        return *nth;
    }
    std::int64_t seen = 0;
    for (int b = 0; b < Buckets; ++b) {
        seen += m_buckets[size_t(b)];
        if (seen >= rank) {
            // The bucket's middle, never outside what was seen.
            const double mid = FirstMs * std::pow(Step, b + 0.5);
            return std::clamp(mid, m_min, m_max);
        }
    }
    return m_max;
}
