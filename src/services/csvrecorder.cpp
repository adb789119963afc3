#include "services/csvrecorder.h"

#include "document/csvlog.h"
#include "services/spanstats.h"

namespace Trend {
namespace {

QByteArray rowLine(const QDateTime &at, const Values &values, RowStatus status, bool temperature)
{
    const QStringList keys = Document::LogKeys() << QStringLiteral("module_temp");
    const int columns = temperature ? kSeries : 8;
    QList<std::optional<double>> numbers;
    QStringList failed;
    for (int s = 0; s < columns; ++s) {
        const auto &v = values[s];
        const bool fault = status == RowStatus::Ok && v && *v == SampleStore::kFaultMark;
        if (fault) failed << keys[s];
        numbers << (status == RowStatus::Ok && v && !fault ? std::optional<double>(*v / 10.0) : std::nullopt);
    }
    const QString text = status != RowStatus::Ok ? StatusText(status)
                         : failed.isEmpty()      ? Document::StatusOk()
                                                 : Document::FaultStatus(failed);
    return Document::CsvRow(at, numbers, text);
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
