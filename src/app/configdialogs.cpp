/*
 * Runs backup and restore of a module's configuration as two windows, each around a ConfigJob of
 * its own that reports through progress and finished signals. The backup window starts its job on
 * construction, writes the finished document to a file, tells the result and closes itself. The
 * restore window waits for load(), which checks a file and starts a comparison; the differences
 * fill a table, and the ticked rows go back to the job as a write. Both restore jobs end in
 * jobFinished(), where m_stage tells them apart. Row i of the table stands for entry i of the
 * job's differences() throughout.
 */
#include "app/configdialogs.h"

#include "app/msgbox.h"
#include "document/values.h"
#include "files/safewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A function, not a constant, so the text is looked up in the language in use at the call.
QString backupTitle()
{
    return QCoreApplication::translate("App", "备份模块配置");
}
QString restoreTitle()
{
    return QCoreApplication::translate("App", "恢复模块配置");
}

// "偏移值 CH2 (offset2)": the window's caption, then the file's name.
QString nameOf(const RegMap::Element &e)
{
    QString name = QCoreApplication::translate("Form", e.row->caption);
    // Only rows that hold several elements get a channel number; the index counts from 0, so index
    // 1 reads CH2.
    if (e.row->count > 1) name += QStringLiteral(" CH%1").arg(e.index + 1);
    return name + QStringLiteral(" (") + Document::KeyText(e) + QLatin1Char(')');
}

} // namespace

// The range 0 to 1 only stands in until the first progress signal brings the real total.
BackupDialog::BackupDialog(ModuleLink &link, const QString &path, QWidget *parent)
    : QProgressDialog(QCoreApplication::translate("App", "正在读取模块配置…"),
                      QCoreApplication::translate("App", "取消"), 0, 1, parent),
      m_job(link), m_path(path)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(backupTitle());
    setWindowModality(Qt::WindowModal);
    // Closing deletes the dialog, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumDuration(0);
    // With either of these left on, reaching the maximum would reset or hide the dialog before
    // finish() has written the file.
    setAutoClose(false);
    setAutoReset(false);
    connect(&m_job, &ConfigJob::progress, this, [this](int done, int total) {
        // The maximum goes first: a progress bar ignores a value outside its range, so step 5
        // would be lost while the maximum is still 1.
        setMaximum(total);
        setValue(done);
    });
    connect(&m_job, &ConfigJob::finished, this, &BackupDialog::finish);
    // QProgressDialog emits canceled from its close event too, so closing the window stops the job
    // as the button does.
    connect(this, &QProgressDialog::canceled, &m_job, &ConfigJob::cancel);
    // Started last, when every signal already has its receiver.
    m_job.startBackup();
}

// Any error from the job, a cancel's included, leaves the path untouched; only a job without error
// reaches the write, which can still fail and then gives its own reason.
void BackupDialog::finish(const QString &error)
{
    bool ok = false;
    QString text;
    if (!error.isEmpty()) {
        text = QCoreApplication::translate("App", "备份未完成，未保存文件: ") + error;
    } else {
        // A complete new file or the old one as it was.
        QString why;
        ok = WriteFileSafely(m_path, m_job.document(), why);
        text = ok ? QCoreApplication::translate("App", "模块配置已保存到 %1")
                        .arg(QDir::toNativeSeparators(m_path))
                  : why;
    }
    // The progress window goes first, so the message takes the parent window as its owner. done()
    // comes before close(), while job() can still be used by a receiver.
    hide();
    ShowMessage(parentWidget(), text, ok ? MsgIcon::Information : MsgIcon::Warning, backupTitle());
    emit done(ok);
    close();
}

RestoreDialog::RestoreDialog(ModuleLink &link, QWidget *parent) : QDialog(parent), m_job(link)
{
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(restoreTitle());
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 480);

    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("lblInfo"));
    m_info->setWordWrap(true);
    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("tblDifferences"));
    m_table->setHorizontalHeaderLabels(
        {QCoreApplication::translate("App", "名称"), QCoreApplication::translate("App", "模块值"),
         QCoreApplication::translate("App", "文件值"), QCoreApplication::translate("App", "结果")});
    m_table->verticalHeader()->setVisible(false);
    // This stops text editing only; the check boxes of the first column still answer to clicks.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_progress = new QProgressBar(this);
    m_write = new QPushButton(QCoreApplication::translate("App", "写入所选"), this);
    m_write->setObjectName(QStringLiteral("cmdWrite"));
    m_write->setEnabled(false);
    m_cancel = new QPushButton(QCoreApplication::translate("App", "取消"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *close = new QPushButton(QCoreApplication::translate("App", "关闭"), this);
    close->setObjectName(QStringLiteral("cmdClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_write);
    buttons->addWidget(m_cancel);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_info);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    connect(&m_job, &ConfigJob::progress, this, [this](int done, int total) {
        // A job refused before its first step has no steps: an empty bar, not a busy one.
        m_progress->setMaximum(std::max(total, 1));
        m_progress->setValue(done);
    });
    connect(&m_job, &ConfigJob::finished, this, &RestoreDialog::jobFinished);
    connect(m_write, &QPushButton::clicked, this, &RestoreDialog::writeChosen);
    // This only asks the job to stop. The buttons change back when its finished signal reaches
    // jobFinished().
    connect(m_cancel, &QPushButton::clicked, &m_job, &ConfigJob::cancel);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    setRunning(false);
}

// Reads m_stage and the row count, so both must be up to date before the call. An empty table
// keeps writing disabled.
void RestoreDialog::setRunning(bool running)
{
    m_cancel->setEnabled(running);
    m_write->setEnabled(!running && m_table->rowCount() > 0 && m_stage == Stage::Idle);
}

bool RestoreDialog::load(const QString &path)
{
    const QFileInfo info(path);
    QStringList errors;
    std::vector<Document::Target> targets;
    QFile file(path);
    // A missing path or a directory fails here, before any open. The read stops one byte past the
    // limit, so a huge file is not loaded whole yet its excess length still shows.
    if (!info.isFile())
        errors << QCoreApplication::translate("App", "不是普通文件");
    else if (!file.open(QIODevice::ReadOnly))
        errors << file.errorString();
    else
        targets = Document::Read(file.read(Document::MaxFileBytes + 1), errors);
    // One error refuses the whole file, even if other values in it were understood.
    if (!errors.isEmpty() || targets.empty()) {
        if (errors.isEmpty()) errors << QCoreApplication::translate("App", "文件中没有可写入的值");
        // The first few reasons are enough to mend a file; the rest would not fit a box.
        QStringList shown = errors.mid(0, 8);
        // Twelve errors give eight lines and the dots; exactly eight give no dots.
        if (errors.size() > shown.size()) shown << QStringLiteral("……");
        ShowMessage(parentWidget(),
                    QCoreApplication::translate("App", "文件 %1 无法使用，未写入任何值:\n")
                            .arg(QDir::toNativeSeparators(path)) +
                        shown.join(QLatin1Char('\n')),
                    MsgIcon::Warning, restoreTitle());
        return false;
    }
    m_info->setText(QCoreApplication::translate("App", "文件: %1\n正在读取模块的当前值…")
                        .arg(QDir::toNativeSeparators(path)));
    // Set before the job starts, because jobFinished() chooses its branch by it.
    m_stage = Stage::Comparing;
    setRunning(true);
    m_job.startCompare(std::move(targets));
    return true;
}

// Rows keep the order of differences(); writeChosen() and jobFinished() index both by the same
// number, so the table must not be sorted.
void RestoreDialog::fillTable()
{
    const std::vector<Document::Difference> &diffs = m_job.differences();
    m_table->setRowCount(int(diffs.size()));
    for (int i = 0; i < int(diffs.size()); ++i) {
        const Document::Difference &d = diffs[std::size_t(i)];
        auto *name = new QTableWidgetItem(nameOf(d.element));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The line settings and the station change how the module is reached: only when ticked.
        name->setCheckState(Document::IsComm(d.element) || Document::IsStation(d.element) ? Qt::Unchecked
                                                                                          : Qt::Checked);
        m_table->setItem(i, Name, name);
        m_table->setItem(i, ModuleValue,
                         new QTableWidgetItem(d.module ? Document::ValueText(d.element, *d.module)
                                                       : QCoreApplication::translate("App", "未读取")));
        m_table->setItem(i, FileValue, new QTableWidgetItem(Document::ValueText(d.element, d.file)));
        // The empty item is needed: later code calls setText() on it without a null check.
        m_table->setItem(i, Result, new QTableWidgetItem);
    }
}

void RestoreDialog::writeChosen()
{
    // The method is public, so the disabled button alone does not keep a second job out.
    if (m_job.running()) return;
    std::vector<Document::Difference> chosen;
    const std::vector<Document::Difference> &diffs = m_job.differences();
    for (int i = 0; i < m_table->rowCount(); ++i)
        if (m_table->item(i, Name)->checkState() == Qt::Checked) chosen.push_back(diffs[std::size_t(i)]);
    if (chosen.empty()) {
        ShowMessage(this, QCoreApplication::translate("App", "请先选择要写入的值"), MsgIcon::Information,
                    restoreTitle());
        return;
    }
    m_stage = Stage::Writing;
    // Clears the results first, so a row left out of this write shows none.
    for (int i = 0; i < m_table->rowCount(); ++i)
        m_table->item(i, Result)->setText(QString());
    m_info->setText(QCoreApplication::translate("App", "正在写入 %1 个值…").arg(chosen.size()));
    setRunning(true);
    m_job.startWrite(chosen);
}

void RestoreDialog::jobFinished(const QString &error)
{
    // Kept in a local because m_stage must be Idle again before setRunning(false) can enable
    // writing.
    const Stage stage = m_stage;
    m_stage = Stage::Idle;
    if (stage == Stage::Comparing) {
        if (!error.isEmpty()) {
            m_info->setText(QCoreApplication::translate("App", "读取模块失败，未写入任何值: ") + error);
        } else {
            fillTable();
            m_info->setText(m_job.differences().empty()
                                ? QCoreApplication::translate("App", "模块与文件一致，无需写入")
                                : QCoreApplication::translate(
                                      "App", "%1 "
                                             "个值与文件不同。通信参数和站地址默认不写入，需要时勾选；通"
                                             "信参数在重启模块后生效。")
                                      .arg(m_job.differences().size()));
        }
        setRunning(false);
        // Emitted after a failed read as well; the table then has no new rows.
        emit compared();
        return;
    }
    // Each written value's row tells what became of it.
    int ok = 0, failed = 0;
    const std::vector<Document::Difference> &diffs = m_job.differences();
    // Outcomes are matched by key, not position, as only ticked rows were written: with rows 0 and
    // 2 chosen, the outcome for row 2 is not at index 2. An empty text shows as not written, and
    // whatever is not ok counts as failed.
    for (const ConfigJob::Outcome &o : m_job.report()) {
        for (int i = 0; i < int(diffs.size()); ++i) {
            if (diffs[std::size_t(i)].element.key != o.difference.element.key) continue;
            m_table->item(i, Result)->setText(o.text.isEmpty() ? QCoreApplication::translate("App", "未写入")
                                                               : o.text);
            m_table->item(i, Result)->setForeground(o.ok ? Qt::darkGreen : Qt::red);
        }
        (o.ok ? ok : failed)++;
    }
    m_info->setText(
        QCoreApplication::translate("App", "已写入并读回一致 %1 个，失败 %2 个").arg(ok).arg(failed) +
        (error.isEmpty() ? QString() : QCoreApplication::translate("App", "（%1）").arg(error)));
    setRunning(false);
    // Must follow setRunning(false), which has just enabled the button for a filled table.
    m_write->setEnabled(false); // a second write would go on the old module values
    emit written();
}
