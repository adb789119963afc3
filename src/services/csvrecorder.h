#pragma once
#include "services/samplestore.h"
#include "services/splitlog.h"

#include <QDateTime>
#include <QString>

namespace Trend {

// Writes the trend's rows to CSV files in one folder, each whole line handed to the system at
// once (SplitLog: a file a day or at a size, never over an existing one, made again if removed).
// The columns are those of kv7310ctl's watch.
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
    void stop() { m_log.stop(); }
    bool active() const { return m_log.active(); }
    QString currentFile() const { return m_log.currentFile(); }
    // Files written since start(), oldest first.
    const QStringList &files() const { return m_log.files(); }

    // False when the line could not be written (disk full, its folder gone for good); the
    // recorder then stops and `error` says why. `notice` tells when the file had gone and the
    // row went into a new one at the same path.
    bool write(std::int64_t msecs, const Values &values, RowStatus status, QString *error,
               QString *notice = nullptr);

private:
    QByteArray header() const;

    Options m_options;
    SplitLog m_log;
};

} // namespace Trend
