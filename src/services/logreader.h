#pragma once
#include "services/samplestore.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Trend {

// One CSV line's fields (quotes as the log writes them); none when a quote is left open.
std::optional<QStringList> SplitCsvLine(QString line);
// A log's time ("2026-12-31T14:05:00.000+08:00", also without milliseconds or with Z) as
// milliseconds since the epoch; none when it is not one.
std::optional<std::int64_t> ParseLogTime(QStringView text);

// What reading recorded logs found.
struct LogReport
{
    std::size_t rows = 0;     // rows taken
    int bad = 0;              // lines that did not read, left out
    QString firstBad;         // the first of them: file and line number
    QString error;            // a file that could not be read at all; nothing was taken then
    bool temperature = false; // some log has a module temperature column
    // Units a header names (kv7310ctl's "ch5_mA"), by series; empty where none is named.
    std::array<QString, kSeries> units;
    std::size_t dropped = 0; // the oldest rows beyond the store's capacity
};

// Reads CSV logs of the trend or of kv7310ctl watch --csv into `store`, the files in the order of
// their first rows (a log split across days opens in one go). Values in tenths, gap rows with
// their status; a line that does not read, or goes back in time, is counted and left out.
bool ReadLogs(const QStringList &paths, SampleStore &store, LogReport &report);

} // namespace Trend
