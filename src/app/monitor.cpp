/*
 * Appends records to a plain-text box, stamped with the time on request, and saves what the box
 * still holds. The tick of the context menu's action is the only store of the stamp setting;
 * append reads it per record, so earlier lines keep their form.
 */
#include "app/monitor.h"

#include "files/safewrite.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <memory>

Monitor::Monitor(QPlainTextEdit *box, std::function<QDateTime()> now)
    : QObject(box), m_box(box), m_stamp(new QAction(QCoreApplication::translate("App", "显示时间"), this)),
      m_now(now ? std::move(now) : [] { return QDateTime::currentDateTime(); })
{
    // The document drops its oldest lines itself once there are more.
    m_box->setMaximumBlockCount(kMaxLines);
    m_stamp->setObjectName(QStringLiteral("mnuTimestamps"));
    m_stamp->setCheckable(true);
    m_box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_box, &QWidget::customContextMenuRequested, this, &Monitor::showMenu);
}

bool Monitor::timestamps() const
{
    return m_stamp->isChecked();
}

void Monitor::showMenu(const QPoint &at)
{
    // Built anew for each request and deleted on return; adding an action to a menu does not
    // transfer ownership, so m_stamp and m_more outlive it.
    const std::unique_ptr<QMenu> menu(m_box->createStandardContextMenu());
    menu->addSeparator();
    menu->addAction(m_stamp);
    menu->addActions(m_more);
    menu->exec(m_box->mapToGlobal(at));
}

void Monitor::append(const QString &text)
{
    QString record = text;
    record.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One stamp per record: further lines of the same text get none.
    if (timestamps()) record.prepend(m_now().toString(QStringLiteral("HH:mm:ss.zzz ")));
    QTextCursor cursor(m_box->document());
    cursor.movePosition(QTextCursor::End);
    // The closing line feed leaves an empty last block, which counts towards kMaxLines: 4999 lines
    // of text remain at most.
    cursor.insertText(record + QLatin1Char('\n'));
    m_box->moveCursor(QTextCursor::End);
    m_box->ensureCursorVisible();
}

bool Monitor::save(const QString &path, QString *error) const
{
    QString text = m_box->toPlainText();
#ifdef Q_OS_WIN
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
#endif
    QString why;
    if (WriteFileSafely(path, text.toUtf8(), why)) return true;
    if (error) *error = why;
    return false;
}
