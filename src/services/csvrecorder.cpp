#include "services/csvrecorder.h"

#include "document/csvlog.h"
#include "files/safewrite.h"
#include "services/spanstats.h"

#include <QDir>
#include <QFileInfo>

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
    stop();
    const QFileInfo folder(options.folder);
    if (!folder.isDir() || !folder.isWritable()) {
        if (error) *error = QStringLiteral("无法写入文件夹 %1").arg(QDir::toNativeSeparators(options.folder));
        return false;
    }
    m_options = options;
    m_active = true;
    m_files.clear();
    return true;
}

void CsvRecorder::stop()
{
    QString ignored;
    m_log.close(ignored);
    m_active = false;
    m_day = QDate();
}

bool CsvRecorder::openFile(const QString &stem, QString *error)
{
    QString why;
    m_log.close(why);
    const QDir dir(m_options.folder);
    for (int n = 1; n < 1000; ++n) {
        const QString name =
            stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".csv");
        // An existing file is never written over, whoever made it.
        switch (m_log.open(dir.filePath(name), AppendLog::Existing::Refuse, header(), why)) {
        case AppendLog::Outcome::Opened:
            m_stem = stem;
            m_files.append(m_log.path());
            return true;
        case AppendLog::Outcome::Exists:
            continue;
        case AppendLog::Outcome::Refused:
        case AppendLog::Outcome::Failed:
            if (error) *error = why;
            return false;
        }
    }
    if (error)
        *error = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(dir.filePath(stem)));
    return false;
}

bool CsvRecorder::reopenLost(QString *error, QString *notice)
{
    const QString lost = m_log.path();
    QString why;
    switch (m_log.reopen(header(), why)) {
    case AppendLog::Outcome::Opened:
        if (!m_files.contains(m_log.path())) m_files.append(m_log.path());
        break;
    case AppendLog::Outcome::Exists: // someone else's file now: the next free name
        if (!openFile(m_stem, error)) return false;
        break;
    case AppendLog::Outcome::Refused:
    case AppendLog::Outcome::Failed:
        if (error) *error = why;
        return false;
    }
    if (notice) *notice = LogReopenedNotice(lost, m_log.path());
    return true;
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
    if (!m_active) return false;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs);
    const QByteArray line = rowLine(at, values, status, m_options.temperature);
    const bool newDay = at.date() != m_day;
    const qint64 headerSize = header().size();
    const bool full = m_log.isOpen() && m_options.splitBytes > 0 && m_log.size() > headerSize &&
                      m_log.size() + line.size() > m_options.splitBytes;
    bool ok = true;
    QString why;
    if (!m_log.isOpen() || newDay || full) {
        ok = openFile(m_options.prefix + at.toString(QStringLiteral("-yyyyMMdd-HHmmss")), error);
        if (ok) m_day = at.date();
    } else if (m_log.lostItsPath()) {
        // Rows written to a removed file would be lost unseen.
        ok = reopenLost(error, notice);
    }
    if (ok && !m_log.append(line, why)) {
        if (error) *error = why;
        ok = false;
    }
    if (!ok) stop();
    return ok;
}

} // namespace Trend
