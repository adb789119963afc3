/*
 * Appends samples as CSV lines to a run of files in one folder. start() checks the folder and arms
 * the recorder but creates no file; the first write() opens one, and later calls open another when
 * the date in m_zone changes or the size limit would be passed. A failed write() ends the
 * recording through stop(), so start() has to be called again before more rows are taken.
 */
#include "trend/csvrecorder.h"

#include <QDir>
#include <QFileInfo>

namespace Trend {
namespace {

QString statusText(RowStatus status)
{
    switch (status) {
    case RowStatus::Ok:
        return QStringLiteral("ok");
    case RowStatus::NoReply:
        return QStringLiteral("no reply");
    case RowStatus::Paused:
        return QStringLiteral("paused");
    case RowStatus::PortClosed:
        return QStringLiteral("port closed");
    }
    // Reached only by a value outside the enumerators, which leaves the status cell empty.
    return {};
}

QByteArray headerLine(bool temperature)
{
    QByteArray line = "time,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8";
    if (temperature) line += ",module_temp";
    return line + ",status\n";
}

// Values are held in tenths, so 253 is written as 25.3. A missing value, a fault mark or a status
// other than Ok leaves the cell empty but keeps its comma, so later columns stay under their
// headings.
QByteArray rowLine(const QDateTime &at, const Values &values, RowStatus status, bool temperature)
{
    QByteArray line = at.toString(Qt::ISODateWithMs).toUtf8();
    for (int s = 0; s < (temperature ? kSeries : 8); ++s) {
        line += ',';
        const auto &v = values[s];
        if (status == RowStatus::Ok && v && *v != SampleStore::kFaultMark)
            line += QByteArray::number(*v / 10.0, 'f', 1);
    }
    return line + ',' + statusText(status).toUtf8() + '\n';
}

} // namespace

bool CsvRecorder::start(const Options &options, QString *error)
{
    // Comes before the folder check, so a start() that fails has still ended the recording that
    // was running.
    stop();
    const QFileInfo folder(options.folder);
    if (!folder.isDir() || !folder.isWritable()) {
        if (error) *error = QStringLiteral("无法写入文件夹 %1").arg(QDir::toNativeSeparators(options.folder));
        return false;
    }
    m_options = options;
    m_active = true;
    // stop() leaves this list alone, so the names of the last recording stay available until the
    // next successful start.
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
        const QString name = stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".csv");
        auto file = std::make_unique<QFile>(dir.filePath(name));
        // NewOnly: an existing file is never written over, whoever made it.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            m_file = std::move(file);
            break;
        }
        // A taken name moves on to -2, -3 and so on up to -999. Any other failure is reported at
        // once instead of being tried with each number.
        if (file->exists()) continue;
        if (error) *error = QStringLiteral("无法写入文件 %1: %2").arg(QDir::toNativeSeparators(file->fileName()), file->errorString());
        return false;
    }
    if (!m_file) {
        if (error) *error = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(dir.filePath(stem)));
        return false;
    }
    m_files.append(m_file->fileName());
    m_day = at.date();
    const QByteArray header = headerLine(m_options.temperature);
    if (m_file->write(header) != header.size()) {
        if (error) *error = QStringLiteral("无法写入文件 %1: %2").arg(QDir::toNativeSeparators(m_file->fileName()), m_file->errorString());
        return false;
    }
    return true;
}

bool CsvRecorder::write(std::int64_t msecs, const Values &values, RowStatus status, QString *error)
{
    if (!m_active) return false;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, m_zone);
    const QByteArray line = rowLine(at, values, status, m_options.temperature);
    const bool newDay = at.date() != m_day;
    // With a limit of 1000, a 20-byte row goes into a file of 980 bytes but opens a new one at
    // 981. A limit of 0 turns splitting by size off.
    const bool full = m_file && m_options.splitBytes > 0 && m_file->size() > headerLine(m_options.temperature).size() &&
                      m_file->size() + line.size() > m_options.splitBytes;
    bool ok = true;
    if (!m_file || newDay || full) ok = openFile(at, error);
    if (ok && m_file->write(line) != line.size()) {
        if (error) *error = QStringLiteral("无法写入文件 %1: %2").arg(QDir::toNativeSeparators(m_file->fileName()), m_file->errorString());
        ok = false;
    }
    if (!ok) stop();
    return ok;
}

} // namespace Trend
