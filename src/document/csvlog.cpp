/*
 * Builds the bytes of a CSV log and maps its status column both ways. The header and the rows go
 * through the same CsvLine, which quotes field by field, and leave as UTF-8 with a closing
 * newline. The status texts come from StatusWord for writing and for recognition, so the two
 * cannot drift apart. Nothing is kept between calls: the caller passes values in the order and
 * number of the header's keys, which CsvRow does not check.
 */
#include "document/csvlog.h"

#include <QLocale>

namespace Document {

QStringList LogKeys()
{
    QStringList keys;
    for (int ch = 1; ch <= 8; ++ch)
        keys << QStringLiteral("ch%1").arg(ch);
    return keys;
}

QString CsvTimestamp(const QDateTime &at)
{
    const QDateTime local = at.toLocalTime();
    // A QDateTime in plain local time prints no offset in ISO form. Fixing it to its own offset
    // keeps the same instant and clock time and makes the "+08:00" appear.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString CsvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString CsvLine(const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << CsvField(f);
    return out.join(u',');
}

QByteArray CsvHeader(const QStringList &keys)
{
    return (CsvLine(QStringList{QStringLiteral("time")} + keys + QStringList{QStringLiteral("status")}) +
            u'\n')
        .toUtf8();
}

QByteArray CsvRow(const QDateTime &at, const QList<std::optional<double>> &values, const QString &status)
{
    QStringList fields{CsvTimestamp(at)};
    // A missing value still adds an empty field; without it the later values and the status would
    // slide one column to the left.
    for (const std::optional<double> &v : values)
        fields << (v ? QString::number(*v, 'g', QLocale::FloatingPointShortest) : QString());
    fields << status;
    return (CsvLine(fields) + u'\n').toUtf8();
}

QString StatusWord(LogState state)
{
    switch (state) {
    case LogState::Ok:
        return QStringLiteral("ok");
    case LogState::Fault:
        return QStringLiteral("错误");
    case LogState::NoReply:
        return QStringLiteral("模块无应答");
    case LogState::Paused:
        return QStringLiteral("自动查找中");
    case LogState::PortClosed:
        return QStringLiteral("串口未打开");
    case LogState::Held:
        return QStringLiteral("已暂停");
    case LogState::NotSampled:
        return QStringLiteral("未采样");
    }
    return {};
}

std::optional<LogState> LogStateOf(QStringView text)
{
    const QString fault = StatusWord(LogState::Fault);
    // The fault word counts alone or followed by a space, so "错误 ch3" is a fault while a longer
    // word that merely begins the same way is not.
    if (text == fault || text.startsWith(fault + u' ')) return LogState::Fault;
    for (LogState s : {LogState::Ok, LogState::NoReply, LogState::Paused, LogState::PortClosed,
                       LogState::Held, LogState::NotSampled})
        if (text == StatusWord(s)) return s;
    return std::nullopt;
}

QString StatusOk()
{
    return StatusWord(LogState::Ok);
}

QString FaultStatus(const QStringList &keys)
{
    return StatusWord(LogState::Fault) + u' ' + keys.join(u' ');
}

} // namespace Document
