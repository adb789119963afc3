#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// How a time is spread over many samples, in bounded memory: the exact minimum and maximum;
// percentiles exact over the first samples, then from buckets 2 % wide (a week of polling costs
// no more than an hour of it).
class TimeSpread
{
public:
    void add(double ms);
    std::int64_t count() const { return m_count; }
    double min() const { return m_min; }
    double max() const { return m_max; }
    // The time `p` (0..1) of the samples stay within, to 2 %; 0 without samples.
    double percentile(double p) const;

private:
    static constexpr int Buckets = 1200; // 1 µs × 1.02^1200: beyond any time-out
    static constexpr std::size_t Exact = 4096;
    static int bucketOf(double ms);
    std::array<std::uint32_t, Buckets> m_buckets{};
    std::vector<double> m_exact; // while there are no more than Exact samples
    std::int64_t m_count = 0;
    double m_min = 0, m_max = 0;
};
