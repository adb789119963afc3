#pragma once
#include "files/appendlog.h"
#include "services/samplestore.h"

#include <QDateTime>
#include <QString>

namespace Trend {

// Writes the trend's rows to CSV files in one folder, a line at a time, each whole line handed
// to the system at once, so a crash loses at most the line being written and a full disk leaves
// no torn line. A file removed while recording (its folder included) is made again at its path. A new file starts with the
// first row of a new (local) day and, if a size is set, before a line that would take the file
// past it. Files are never overwritten. The columns are those of kv7310ctl's watch.
class CsvRecorder
{
public:
    struct Options
    {
        QString folder;
        QString prefix = QStringLiteral("kv7310");
        std::int64_t splitBytes = 0; // 0: a file per day only
        bool temperature = false;    // a column for the module temperature
    };
    // The folder must exist and be writable; otherwise false and `error` says why.
    bool start(const Options &options, QString *error);
    void stop();
    bool active() const { return m_active; }
    QString currentFile() const { return m_log.isOpen() ? m_log.path() : QString(); }
    // Files written since start(), oldest first.
    const QStringList &files() const { return m_files; }

    // False when the line could not be written (disk full, its folder gone for good); the
    // recorder then stops and `error` says why. `notice` tells when the file had gone and the
    // row went into a new one at the same path.
    bool write(std::int64_t msecs, const Values &values, RowStatus status, QString *error,
               QString *notice = nullptr);

private:
    bool openFile(const QString &stem, QString *error);
    bool reopenLost(QString *error, QString *notice);
    QByteArray header() const;

    Options m_options;
    bool m_active = false;
    AppendLog m_log;
    QString m_stem;
    QDate m_day;
    QStringList m_files;
};

} // namespace Trend
