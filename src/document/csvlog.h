#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <cstdint>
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

// What the status column of a row says. Its words belong to the file, not to the screen: they
// stay the same in every language, so logs stay comparable and readable by older readers.
enum class LogState : std::uint8_t {
    Ok,         // "ok": every value came
    Fault,      // "错误 ch3 ...": the module marked readings as failed (FaultStatus)
    NoReply,    // "模块无应答"
    Paused,     // "自动查找中": the line was scanned
    PortClosed, // "串口未打开"
    Held,       // "已暂停": the user paused the trend
    NotSampled, // "未采样": the tick passed while a read still waited
};
// The word of `state`; Fault gives "错误" alone.
QString StatusWord(LogState state);
// The state a status column names; none for a text of no state (a failure's own message).
std::optional<LogState> LogStateOf(QStringView text);

// The status of a row whose values all came.
QString StatusOk();
// The status of a row where the module marked `keys` as failed readings.
QString FaultStatus(const QStringList &keys);

} // namespace Document
