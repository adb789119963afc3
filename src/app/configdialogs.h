#pragma once
#include "services/configjob.h"

#include <QDialog>
#include <QProgressDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// 备份模块配置: reads the module into a document file, showing its progress; 取消 stops it
// and leaves no file. The dialog deletes itself when done.
class BackupDialog : public QProgressDialog
{
    Q_OBJECT
public:
    BackupDialog(ModuleLink &link, const QString &path, QWidget *parent);
    ConfigJob &job() { return m_job; }

signals:
    // After the file is written or the reason it was not is told; `ok` when it was written.
    void done(bool ok);

private:
    void finish(const QString &error);

    ConfigJob m_job;
    QString m_path;
};

// 恢复模块配置: the values of a document file that differ from the module's, to be chosen and
// written; each written value is read back and its outcome shown in its row.
class RestoreDialog : public QDialog
{
    Q_OBJECT
public:
    enum Column { Name, ModuleValue, FileValue, Result };

    RestoreDialog(ModuleLink &link, QWidget *parent);
    ConfigJob &job() { return m_job; }

    // Reads and checks the file, then the module's values. A bad file is told and nothing
    // is written; false then.
    bool load(const QString &path);
    // Writes the ticked rows.
    void writeChosen();

signals:
    // The module's values are read and the table is filled (or why not is told).
    void compared();
    // The chosen values are written and read back.
    void written();

private:
    void jobFinished(const QString &error);
    void fillTable();
    void setRunning(bool running);

    ConfigJob m_job;
    enum class Stage { Idle, Comparing, Writing } m_stage = Stage::Idle;
    QLabel *m_info;
    QTableWidget *m_table;
    QProgressBar *m_progress;
    QPushButton *m_write;
    QPushButton *m_cancel;
};
