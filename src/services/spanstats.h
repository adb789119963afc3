#pragma once
#include "services/samplestore.h"

#include <QString>
#include <optional>

namespace Trend {

// What a series read at one moment: the sample at or before it, or why there is none.
struct Reading
{
    std::optional<double> value;
    QString why; // empty with a value: "模块无应答", "串口未打开", "错误", ...
};
Reading ReadingAt(const SampleStore &store, std::int64_t msecs, int series);

// A row's status as a cursor's gap shows it; empty for Ok. (A log's status column has words of its
// own: LogStatus.)
QString StatusText(RowStatus status);

// The samples of one series in [from, to]: their count, min, max, mean and standard deviation
// (of the population), and the change from the reading at `from` to the one at `to`.
struct SpanStats
{
    int count = 0;
    double min = 0, max = 0, mean = 0, sd = 0;
    std::optional<double> delta;
};
SpanStats StatsBetween(const SampleStore &store, std::int64_t from, std::int64_t to, int series);

// Index of the first row at or after `msecs` (size() when none).
std::size_t FirstAtOrAfter(const SampleStore &store, std::int64_t msecs);

} // namespace Trend
