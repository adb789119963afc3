#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

// A log of live values as CSV, written by kv7310ctl's watch and the window's trend alike:
//
//   time,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,status
//   2026-12-31T14:05:00.000+08:00,25.3,24.8,,26,50,0,0,0,错误 ch3
//   2026-12-31T14:05:01.000+08:00,,,,,,,,,模块无应答
//
// A value is a plain number, empty when the module reported a fault for it or did not answer;
// the status column says which: StatusOk, FaultStatus() or the line's own message.
namespace Document {

// CH1 to CH8, the columns of a log unless the user names others.
QStringList LogKeys();
// The timestamp of a row: ISO 8601 local time with milliseconds and the zone's offset.
QString CsvTimestamp(const QDateTime &at);
// One CSV field, quoted where it holds a comma, a quote or a line break.
QString CsvField(const QString &text);
QString CsvLine(const QStringList &fields);
// The header line, "\n" ended: time, the keys, status.
QByteArray CsvHeader(const QStringList &keys);
// One row, "\n" ended; `values` in the header's order.
QByteArray CsvRow(const QDateTime &at, const QList<std::optional<double>> &values, const QString &status);

// The status of a row whose values all came.
QString StatusOk();
// The status of a row where the module marked `keys` as failed readings.
QString FaultStatus(const QStringList &keys);

} // namespace Document
