/*
 * Keeps labelled moments in a side file next to a log. AppendMark adds a line at a time, putting
 * the header before the first; ReadMarks splits and times the lines with the log reader's own
 * functions and returns them sorted.
 */
#include "services/marks.h"

#include "document/csvlog.h"
#include "services/logreader.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>

namespace Trend {

QString MarksFileOf(const QString &logPath)
{
    return logPath + QStringLiteral(".marks.csv");
}

QByteArray MarksHeader()
{
    return QByteArrayLiteral("time,text\n");
}

QByteArray MarkLine(const Mark &mark)
{
    return (Document::CsvLine(
                {Document::CsvTimestamp(QDateTime::fromMSecsSinceEpoch(mark.msecs)), mark.text}) +
            u'\n')
        .toUtf8();
}

QList<Mark> ReadMarks(const QString &path, int *bad)
{
    QList<Mark> marks;
    if (bad) *bad = 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return marks;
    bool header = true;
    while (!f.atEnd()) {
        QByteArray line = f.readLine(64 * 1024);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // The first line is skipped whatever it holds.
        if (header) {
            header = false;
            continue;
        }
        if (line.trimmed().isEmpty()) continue;
        const std::optional<QStringList> fields = SplitCsvLine(QString::fromUtf8(line));
        // Exactly two fields: a comma in the text must stand within quotes, or the line counts as
        // bad.
        const std::optional<std::int64_t> at =
            fields && fields->size() == 2 ? ParseLogTime(fields->at(0)) : std::nullopt;
        if (!at) {
            if (bad) ++*bad;
            continue;
        }
        marks.append({*at, fields->at(1)});
    }
    // Marks of the same time keep their order in the file.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark &a, const Mark &b) { return a.msecs < b.msecs; });
    return marks;
}

bool AppendMark(const QString &path, const Mark &mark)
{
    QFile f(path);
    // Asked before opening, which creates a missing file.
    const bool fresh = !f.exists() || f.size() == 0;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    // One write a line: a crash leaves whole lines behind.
    const QByteArray bytes = (fresh ? MarksHeader() : QByteArray()) + MarkLine(mark);
    // Buffered bytes may fail only at the flush, so both results count.
    return f.write(bytes) == bytes.size() && f.flush();
}

} // namespace Trend
