#include "services/busstats.h"

#include "rtu/numtext.h"

#include <QCoreApplication>

namespace {

QString Ms(const TimeSpread &s, double p)
{
    if (s.count() == 0) return QStringLiteral("-");
    const double v = p < 0 ? s.min() : p > 1 ? s.max() : s.percentile(p);
    return QString::number(v, 'f', v < 10 ? 2 : 1);
}

} // namespace

BusStats::Row &BusStats::rowOf(const QString &port, int station)
{
    Row &row = m_rows[{port, station}];
    row.port = port;
    row.station = station;
    return row;
}

void BusStats::record(const Event &e)
{
    Row &row = rowOf(e.port, e.station);
    ++row.sent;
    if (e.echoStripped) ++row.echoes;
    switch (e.outcome) {
    case Outcome::Replied:
        ++row.answered;
        break;
    case Outcome::Exception:
        ++row.answered;
        ++row.exceptions[e.exception];
        break;
    case Outcome::NoReply:
        ++row.noReply;
        break;
    case Outcome::BadCrc:
        ++row.badCrc;
        break;
    case Outcome::Short:
        ++row.shortReply;
        break;
    case Outcome::Foreign:
        ++row.foreign;
        break;
    case Outcome::Broadcast:
        break;
    }
    if ((e.outcome == Outcome::Replied || e.outcome == Outcome::Exception) && e.replyUs >= e.sentUs)
        row.response.add(double(e.replyUs - e.sentUs) / 1000.0);
    auto [it, first] = m_lastSent.try_emplace({e.port, e.station, e.request}, e.sentUs);
    if (!first) {
        row.interval.add(double(e.sentUs - it->second) / 1000.0);
        it->second = e.sentUs;
    }
}

void BusStats::stray(const QString &port, int station)
{
    ++rowOf(port, station).stray;
}

void BusStats::clear()
{
    m_rows.clear();
    m_lastSent.clear();
}

QList<BusStats::Row> BusStats::rows() const
{
    QList<Row> out;
    for (const auto &[key, row] : m_rows)
        out << row;
    return out;
}

QStringList BusStats::header()
{
    // clang-format off
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("BusStats", "串口"), QT_TRANSLATE_NOOP("BusStats", "站"),
        QT_TRANSLATE_NOOP("BusStats", "请求"), QT_TRANSLATE_NOOP("BusStats", "应答"),
        QT_TRANSLATE_NOOP("BusStats", "无应答"), QT_TRANSLATE_NOOP("BusStats", "CRC错误"),
        QT_TRANSLATE_NOOP("BusStats", "过短"), QT_TRANSLATE_NOOP("BusStats", "异常"),
        QT_TRANSLATE_NOOP("BusStats", "不符"), QT_TRANSLATE_NOOP("BusStats", "回显"),
        QT_TRANSLATE_NOOP("BusStats", "无对应请求"), QT_TRANSLATE_NOOP("BusStats", "响应最小"),
        QT_TRANSLATE_NOOP("BusStats", "响应中位"), QT_TRANSLATE_NOOP("BusStats", "响应95%"),
        QT_TRANSLATE_NOOP("BusStats", "响应最大"), QT_TRANSLATE_NOOP("BusStats", "轮询间隔中位"),
        QT_TRANSLATE_NOOP("BusStats", "轮询间隔最大"),
    };
    // clang-format on
    QStringList out;
    for (const char *t : texts)
        out << QCoreApplication::translate("BusStats", t);
    return out;
}

QStringList BusStats::cells(const Row &row)
{
    QStringList exceptions;
    for (const auto &[code, n] : row.exceptions)
        exceptions << Hex2(code) + u'×' + QString::number(n);
    const auto n = [](std::int64_t v) { return QString::number(v); };
    return {row.port,
            n(row.station),
            n(row.sent),
            n(row.answered),
            n(row.noReply),
            n(row.badCrc),
            n(row.shortReply),
            exceptions.isEmpty() ? QStringLiteral("0") : exceptions.join(u' '),
            n(row.foreign),
            n(row.echoes),
            n(row.stray),
            Ms(row.response, -1),
            Ms(row.response, 0.5),
            Ms(row.response, 0.95),
            Ms(row.response, 2),
            Ms(row.interval, 0.5),
            Ms(row.interval, 2)};
}

BusStats::Row BusStats::rowFor(const QString &port, int station) const
{
    const auto it = m_rows.find({port, station});
    if (it != m_rows.end()) return it->second;
    Row row;
    row.port = port;
    row.station = station;
    return row;
}

QStringList BusStats::csvKeys()
{
    return {
        QStringLiteral("requests"),        QStringLiteral("answered"),     QStringLiteral("no_reply"),
        QStringLiteral("bad_crc"),         QStringLiteral("short"),        QStringLiteral("exceptions"),
        QStringLiteral("mismatched"),      QStringLiteral("echoes"),       QStringLiteral("stray"),
        QStringLiteral("reply_median_ms"), QStringLiteral("reply_p95_ms"), QStringLiteral("reply_max_ms")};
}

QStringList BusStats::csvCells(const Row &row)
{
    std::int64_t exceptions = 0;
    for (const auto &[code, n] : row.exceptions)
        exceptions += n;
    const auto n = [](std::int64_t v) { return QString::number(v); };
    const auto ms = [&row](double p) {
        if (row.response.count() == 0) return QString();
        return QString::number(p > 1 ? row.response.max() : row.response.percentile(p), 'f', 2);
    };
    return {n(row.sent),    n(row.answered), n(row.noReply), n(row.badCrc), n(row.shortReply), n(exceptions),
            n(row.foreign), n(row.echoes),   n(row.stray),   ms(0.5),       ms(0.95),          ms(2)};
}

QString BusStats::text() const
{
    QString out = header().join(u'\t') + u'\n';
    for (const auto &[key, row] : m_rows)
        out += cells(row).join(u'\t') + u'\n';
    return out;
}
