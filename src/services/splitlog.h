#pragma once
#include "files/appendlog.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>

// Lines into files of one folder, a whole line at a time (see AppendLog): a new file starts with
// the first line of a new (local) day and, if a size is set, before a line that would take the
// file past it; an existing file is never written over; a file removed while written (its folder
// included) is made again at its path. The trend's CSV recorder and the traffic log write so.
class SplitLog
{
public:
    struct Options
    {
        QString folder;
        QString prefix;              // files are PREFIX-YYYYMMDD-HHMMSS[-n]SUFFIX
        QString suffix;              // ".csv"
        QByteArray header;           // the first line of every file; may be empty
        std::int64_t splitBytes = 0; // 0: a file per day only
    };
    // The folder must exist and be writable; otherwise false and `error` says why.
    bool start(const Options &options, QString *error);
    void stop();
    bool active() const { return m_active; }
    QString currentFile() const { return m_log.isOpen() ? m_log.path() : QString(); }
    // Files written since start(), oldest first.
    const QStringList &files() const { return m_files; }

    // `line` (with its line end) at local time `msecs`. False when it could not be written (disk
    // full, its folder gone for good): the log then stops and `error` says why. `notice` tells
    // when the file had gone and the line went into a new one at the same path.
    bool write(std::int64_t msecs, const QByteArray &line, QString *error, QString *notice = nullptr);

private:
    bool openFile(const QString &stem, QString *error);
    bool reopenLost(QString *error, QString *notice);

    Options m_options;
    bool m_active = false;
    AppendLog m_log;
    QString m_stem;
    QDate m_day;
    QStringList m_files;
};
