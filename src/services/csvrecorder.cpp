#include "services/csvrecorder.h"

#include "document/csvlog.h"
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
    m_file.reset();
    m_active = false;
    m_day = QDate();
}

bool CsvRecorder::openFile(const QDateTime &at, QString *error)
{
    m_file.reset();
    const QString stem = m_options.prefix + at.toString(QStringLiteral("-yyyyMMdd-HHmmss"));
    const QDir dir(m_options.folder);
    for (int n = 1; n < 1000; ++n) {
        const QString name =
            stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".csv");
        auto file = std::make_unique<QFile>(dir.filePath(name));
        // NewOnly: an existing file is never written over, whoever made it.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            m_file = std::move(file);
            break;
        }
        if (file->exists()) continue;
        if (error)
            *error = QStringLiteral("无法写入文件 %1: %2")
                         .arg(QDir::toNativeSeparators(file->fileName()), file->errorString());
        return false;
    }
    if (!m_file) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(dir.filePath(stem)));
        return false;
    }
    m_files.append(m_file->fileName());
    m_day = at.date();
    const QByteArray header = this->header();
    if (m_file->write(header) != header.size()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1: %2")
                         .arg(QDir::toNativeSeparators(m_file->fileName()), m_file->errorString());
        return false;
    }
    return true;
}

QByteArray CsvRecorder::header() const
{
    QStringList keys = Document::LogKeys();
    if (m_options.temperature) keys << QStringLiteral("module_temp");
    return Document::CsvHeader(keys);
}

bool CsvRecorder::write(std::int64_t msecs, const Values &values, RowStatus status, QString *error)
{
    if (!m_active) return false;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs);
    const QByteArray line = rowLine(at, values, status, m_options.temperature);
    const bool newDay = at.date() != m_day;
    const bool full = m_file && m_options.splitBytes > 0 && m_file->size() > header().size() &&
                      m_file->size() + line.size() > m_options.splitBytes;
    bool ok = true;
    if (!m_file || newDay || full) ok = openFile(at, error);
    if (ok && m_file->write(line) != line.size()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1: %2")
                         .arg(QDir::toNativeSeparators(m_file->fileName()), m_file->errorString());
        ok = false;
    }
    if (!ok) stop();
    return ok;
}

} // namespace Trend
