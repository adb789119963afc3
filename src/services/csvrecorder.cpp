#include "services/csvrecorder.h"

#include "document/csvlog.h"
#include "document/values.h"
#include "services/logstatus.h"

namespace Trend {
namespace {

QByteArray rowLine(const QDateTime &at, const Values &values, RowStatus status, bool temperature)
{
    // The columns' registers: their numbers by the rule of the settings document.
    static const std::vector<RegMap::Element> elements = [] {
        std::vector<RegMap::Element> out;
        const QStringList keys = Document::LogKeys() << QStringLiteral("module_temp");
        for (const QString &key : keys)
            out.push_back(*RegMap::Find(key.toStdString()));
        return out;
    }();
    const int columns = temperature ? kSeries : 8;
    QList<std::optional<double>> numbers;
    QStringList failed;
    for (int s = 0; s < columns; ++s) {
        const auto &v = values[s];
        const RegMap::Element &e = elements[std::size_t(s)];
        const std::optional<double> number =
            status == RowStatus::Ok && v ? Document::ValueNumber(e, {std::uint16_t(*v)}) : std::nullopt;
        if (status == RowStatus::Ok && v && !number) failed << QString::fromStdString(e.key);
        numbers << number;
    }
    return Document::CsvRow(at, numbers, LogStatus(status, failed));
}

} // namespace

bool CsvRecorder::start(const Options &options, QString *error)
{
    m_options = options;
    return m_log.start({options.folder, options.prefix, QStringLiteral(".csv"), header(), options.splitBytes},
                       error);
}

QByteArray CsvRecorder::header() const
{
    QStringList keys = Document::LogKeys();
    if (m_options.temperature) keys << QStringLiteral("module_temp");
    return Document::CsvHeader(keys);
}

bool CsvRecorder::write(std::int64_t msecs, const Values &values, RowStatus status, QString *error,
                        QString *notice)
{
    if (!m_log.active()) return false;
    const QByteArray line =
        rowLine(QDateTime::fromMSecsSinceEpoch(msecs), values, status, m_options.temperature);
    return m_log.write(msecs, line, error, notice);
}

} // namespace Trend
