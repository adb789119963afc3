#pragma once
#include <QList>
#include <QString>
#include <cstdint>

namespace Trend {

// A labelled moment of the trend: a write made through the window ("CH1偏移值 0.1→0.5",
// "恢复模块配置") or a note of the user's.
struct Mark
{
    std::int64_t msecs;
    QString text;
};

// Marks are kept beside a log, in a file of its own (the log's name + ".marks.csv"), so that the
// log's columns stay those every reader knows:
//   time,text
//   2026-12-31T14:05:00.000+08:00,CH1偏移值 0.1→0.5
QString MarksFileOf(const QString &logPath);
// One mark as a line of that file; the header when the file is new.
QByteArray MarksHeader();
QByteArray MarkLine(const Mark &mark);
// The marks of a side file, in time order; a missing file has none. Lines that do not read
// are counted in `bad`.
QList<Mark> ReadMarks(const QString &path, int *bad = nullptr);
// Adds one line, with the header if the file is new; false when it cannot be written.
bool AppendMark(const QString &path, const Mark &mark);

} // namespace Trend
