/*
 * Turns recorded CSV logs back into rows of a SampleStore. ReadLogs opens each file once to find
 * its first readable time, sorts the files by it, then reads them line by line: the header settles
 * which field is which, and each later line is split, timed, converted to tenths and appended. One
 * running time spans all the files, so a row earlier than the last one taken is counted as bad
 * even across files. The store is cleared only after every file has opened, and again when a
 * header is unusable.
 */
#include "services/logreader.h"

#include "services/logstatus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace Trend {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(int y, int m, int d)
{
    // Years begin in March here, so a leap day comes last: January 2026 counts as part of 2025.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted first: -1 falls in era -1, not
    // 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Day of the March-based year, from 0: 1 March gives 0, 1 January gives 1532 / 5 = 306.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days; 719468 days lie between 0000-03-01 and 1970-01-01, which
    // therefore gives 0.
    return std::int64_t(era) * 146097 + doe - 719468;
}

bool digits(QStringView s, qsizetype at, int n, int &out)
{
    // The length is tested before any character is read, so callers may probe past the end.
    if (at + n > s.size()) return false;
    out = 0;
    for (int k = 0; k < n; ++k) {
        const char16_t c = s[at + k].unicode();
        if (c < u'0' || c > u'9') return false;
        out = out * 10 + (c - u'0');
    }
    return true;
}

RowStatus statusOf(QStringView text, bool anyValue)
{
    if (const auto state = Document::LogStateOf(text)) return RowStatusOf(*state);
    // Whatever else a writer put there (a failure's own message): its values stand, or it is a
    // row without any.
    return anyValue ? RowStatus::Ok : RowStatus::NoReply;
}

// Where each field sits in a log's lines, -1 for a column the header lacks. `count` is the
// header's width, which a row must match.
struct Columns
{
    int time = -1, status = -1;
    std::array<int, kSeries> series{};
    std::array<QString, kSeries> units;
    int count = 0;
};

std::optional<Columns> columnsOf(const QStringList &header)
{
    Columns c;
    // Zero would be a valid column, so the absent ones must be marked before the search.
    c.series.fill(-1);
    c.count = int(header.size());
    bool any = false;
    for (int k = 0; k < header.size(); ++k) {
        const QString name = header[k].trimmed().toLower();
        if (name == u"time")
            c.time = k;
        else if (name == u"status")
            c.status = k;
        else if (name == u"module_temp")
            c.series[kTemperature] = k, any = true;
        else if (name.size() >= 3 && name.startsWith(u"ch") && name[2] >= u'1' && name[2] <= u'8' &&
                 (name.size() == 3 || name[3] == u'_')) {
            // kv7310ctl names an analog column's unit after the key: ch5_mA.
            const int s = name[2].unicode() - u'1';
            // "ch5_mA" gives series 4 and the unit "mA", cut from the header as written because
            // `name` is in lower case; a plain "ch5" leaves the unit empty.
            c.series[s] = k, any = true;
            c.units[s] = header[k].trimmed().mid(4);
        }
    }
    // A status column is optional; a time and at least one series are not.
    if (c.time < 0 || !any) return std::nullopt;
    return c;
}

class LogFile
{
public:
    explicit LogFile(const QString &path) : m_file(path) {}
    bool open() { return m_file.open(QIODevice::ReadOnly); }
    // The next line without its end, false at the end of the file.
    bool next(QString &line)
    {
        if (m_file.atEnd()) return false;
        // At most 1 MiB at a time: a longer line comes in pieces, each counted as a line.
        QByteArray bytes = m_file.readLine(1 << 20);
        ++m_line;
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        line = QString::fromUtf8(bytes);
        return true;
    }
    int lineNumber() const { return m_line; }
    QString name() const { return QDir::toNativeSeparators(m_file.fileName()); }

private:
    QFile m_file;
    int m_line = 0;
};

// The time of a log's first row, to order the files; none when it has none.
std::optional<std::int64_t> firstTime(const QString &path)
{
    LogFile f(path);
    QString line;
    if (!f.open() || !f.next(line)) return std::nullopt;
    const auto header = SplitCsvLine(line);
    const auto columns = header ? columnsOf(*header) : std::nullopt;
    if (!columns) return std::nullopt;
    // Rows that do not read are passed over, so one damaged line does not cost the file its place
    // in the order.
    while (f.next(line)) {
        const auto fields = SplitCsvLine(line);
        if (fields && fields->size() == columns->count)
            if (const auto t = ParseLogTime(fields->at(columns->time))) return t;
    }
    return std::nullopt;
}

} // namespace

std::optional<QStringList> SplitCsvLine(QString line)
{
    QStringList fields;
    // Without quotes a plain split does, and empty fields are kept: "a,,b" gives three.
    if (!line.contains(u'"')) return line.split(u',');
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Within quotes a comma is text and a doubled quote stands for one: "a""b" reads as
            // a"b.
            if (c != u'"')
                field += c;
            else if (i + 1 < line.size() && line[i + 1] == u'"')
                field += c, ++i;
            else
                quoted = false;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    if (quoted) return std::nullopt;
    fields << field;
    return fields;
}

std::optional<std::int64_t> ParseLogTime(QStringView s)
{
    int y, mo, d, h, mi, se, ms = 0;
    // The order of these tests matters: the size is checked before any single character is
    // indexed, and each number is set before it is used.
    if (!digits(s, 0, 4, y) || s.size() < 19 || s[4] != u'-' || !digits(s, 5, 2, mo) || s[7] != u'-' ||
        !digits(s, 8, 2, d) || (s[10] != u'T' && s[10] != u' ') || !digits(s, 11, 2, h) || s[13] != u':' ||
        !digits(s, 14, 2, mi) || s[16] != u':' || !digits(s, 17, 2, se))
        return std::nullopt;
    qsizetype at = 19;
    if (at < s.size() && s[at] == u'.') {
        if (!digits(s, at + 1, 3, ms)) return std::nullopt;
        at += 4;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return std::nullopt;
    int offset = 0;
    if (at < s.size() && (s[at] == u'Z' || s[at] == u'z')) {
        ++at;
    } else if (at < s.size() && (s[at] == u'+' || s[at] == u'-')) {
        int oh, om;
        if (!digits(s, at + 1, 2, oh) || at + 3 >= s.size() || s[at + 3] != u':' || !digits(s, at + 4, 2, om))
            return std::nullopt;
        // Minutes east of UTC: +08:00 gives 480, subtracted below, so 1970-01-01T08:00:00+08:00
        // comes out as 0.
        offset = (oh * 60 + om) * (s[at] == u'-' ? -1 : 1);
        at += 6;
    } else if (at == s.size()) {
        // No zone: the local time of this machine.
        const QDateTime local(QDate(y, mo, d), QTime(h, mi, se, ms));
        if (!local.isValid()) return std::nullopt;
        return local.toMSecsSinceEpoch();
    }
    // Anything left after the zone makes the whole text no time.
    if (at != s.size()) return std::nullopt;
    const std::int64_t seconds = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se - offset * 60;
    return seconds * 1000 + ms;
}

bool ReadLogs(const QStringList &paths, SampleStore &store, LogReport &report)
{
    report = LogReport{};
    std::vector<std::pair<std::int64_t, QString>> order;
    for (const QString &path : paths) {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            report.error = QCoreApplication::translate("Services", "无法读取文件 %1")
                               .arg(QDir::toNativeSeparators(path));
            return false;
        }
        // A file without a readable time sorts last; the stable sort keeps such files in the order
        // given.
        order.emplace_back(firstTime(path).value_or(std::numeric_limits<std::int64_t>::max()), path);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    store.clear();
    std::size_t total = 0;
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    const auto bad = [&](const LogFile &f) {
        if (!report.bad++)
            report.firstBad =
                QCoreApplication::translate("Services", "%1 第 %2 行").arg(f.name()).arg(f.lineNumber());
    };
    for (const auto &[first, path] : order) {
        LogFile f(path);
        QString line;
        std::optional<Columns> columns;
        if (f.open() && f.next(line))
            if (const auto header = SplitCsvLine(line)) columns = columnsOf(*header);
        if (!columns) {
            report.error = QCoreApplication::translate("Services", "%1 不是曲线记录文件").arg(f.name());
            store.clear();
            return false;
        }
        if (columns->series[kTemperature] >= 0) report.temperature = true;
        for (int s = 0; s < kSeries; ++s)
            if (!columns->units[s].isEmpty()) report.units[s] = columns->units[s];
        while (f.next(line)) {
            if (line.isEmpty()) continue;
            const auto fields = SplitCsvLine(line);
            // The width check also keeps every fields->at() below in range.
            const auto at = fields && fields->size() == columns->count
                                ? ParseLogTime(fields->at(columns->time))
                                : std::nullopt;
            // Equal times are allowed; only a step back is refused, as the store searches its rows
            // by time.
            if (!at || *at < last) {
                bad(f);
                continue;
            }
            Values values{};
            bool ok = true, any = false;
            // The first cell that is no number ends the loop and costs the whole row; an absent
            // column or empty cell just stays a gap.
            for (int s = 0; s < kSeries && ok; ++s) {
                const int k = columns->series[s];
                if (k < 0 || fields->at(k).isEmpty()) continue;
                const double v = fields->at(k).toDouble(&ok);
                // lround has no defined result for infinity or NaN, so those are kept from it.
                // 12.34 becomes 123; 5000 becomes 50000, which 16 bits cannot hold and the next
                // test refuses, like the store's own fault mark.
                const long tenths = ok && std::isfinite(v) ? std::lround(v * 10) : 0;
                ok = ok && std::isfinite(v) && tenths >= -32768 && tenths <= 32767 &&
                     tenths != SampleStore::kFaultMark;
                values[s] = std::int16_t(tenths);
                any = true;
            }
            if (!ok) {
                bad(f);
                continue;
            }
            const RowStatus status = statusOf(
                columns->status >= 0 ? QStringView(fields->at(columns->status)) : QStringView(u"ok"), any);
            // Values beside any other status are dropped: such a row is a gap in every series.
            if (status == RowStatus::Ok)
                store.append(*at, values, status);
            else
                store.appendGap(*at, status);
            // Only a row that was taken moves the limit for the next ones.
            last = *at;
            ++total;
        }
    }
    report.rows = store.size();
    // `total` counts the rows handed over; those no longer in the store were pushed out by later
    // ones.
    report.dropped = total - store.size();
    return true;
}

} // namespace Trend
