/*
 * Writes whole lines into a series of files in one folder and decides before each line whether the
 * current file still serves. start() only checks the folder and stores the options; the first
 * write() creates a file. A change of day, the size limit or a vanished file then leads to a new
 * or remade one. A failed write ends the log, and later writes return false until start() succeeds
 * again.
 */
#include "services/splitlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

bool SplitLog::start(const Options &options, QString *error)
{
    // Even a start that is then refused ends the log that was running.
    stop();
    const QFileInfo folder(options.folder);
    if (!folder.isDir() || !folder.isWritable()) {
        if (error)
            *error = QCoreApplication::translate("Services", "无法写入文件夹 %1")
                         .arg(QDir::toNativeSeparators(options.folder));
        return false;
    }
    m_options = options;
    m_active = true;
    m_files.clear();
    return true;
}

void SplitLog::stop()
{
    QString ignored;
    m_log.close(ignored);
    m_active = false;
    m_day = QDate();
}

bool SplitLog::openFile(const QString &stem, QString *error)
{
    QString why;
    m_log.close(why);
    const QDir dir(m_options.folder);
    // Files begun in the same second share a stem: the first takes the bare name, the next gets
    // -2, and so on up to -999.
    for (int n = 1; n < 1000; ++n) {
        const QString name = stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + m_options.suffix;
        // An existing file is never written over, whoever made it.
        switch (m_log.open(dir.filePath(name), AppendLog::Existing::Refuse, m_options.header, why)) {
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
        *error = QCoreApplication::translate("Services", "无法写入文件 %1")
                     .arg(QDir::toNativeSeparators(dir.filePath(stem)));
    return false;
}

bool SplitLog::reopenLost(QString *error, QString *notice)
{
    // Taken before reopening, since openFile() may move the log to another path and the notice
    // names both.
    const QString lost = m_log.path();
    QString why;
    switch (m_log.reopen(m_options.header, why)) {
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

bool SplitLog::write(std::int64_t msecs, const QByteArray &line, QString *error, QString *notice)
{
    if (!m_active) return false;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs);
    const bool newDay = at.date() != m_day;
    const qint64 headerSize = m_options.header.size();
    // A file with nothing past its header is never full, so a line longer than the limit still
    // goes in. With splitBytes 1000 and 990 bytes written, a 10-byte line fits and an 11-byte line
    // starts a new file.
    const bool full = m_log.isOpen() && m_options.splitBytes > 0 && m_log.size() > headerSize &&
                      m_log.size() + line.size() > m_options.splitBytes;
    bool ok = true;
    QString why;
    if (!m_log.isOpen() || newDay || full) {
        ok = openFile(m_options.prefix + at.toString(QStringLiteral("-yyyyMMdd-HHmmss")), error);
        if (ok) m_day = at.date();
    } else if (m_log.lostItsPath()) {
        // Lines written to a removed file would be lost unseen.
        ok = reopenLost(error, notice);
    }
    if (ok && !m_log.append(line, why)) {
        if (error) *error = why;
        ok = false;
    }
    if (!ok) stop();
    return ok;
}
