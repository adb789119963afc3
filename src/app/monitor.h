#pragma once
#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QPlainTextEdit;

// What the monitor box (txtMonitor) does beyond showing text: it keeps only its last lines, so a
// day of polling cannot fill memory; it can stamp each echoed record with the time (from its
// context menu); and it saves its text to a file.
class Monitor : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 5000;

    explicit Monitor(QPlainTextEdit *box, std::function<QDateTime()> now = {});

    // Appends `text` (CR LF or LF line ends) as a record of its own and shows the last line.
    void append(const QString &text);
    bool timestamps() const;
    // The context menu's entry "显示时间".
    QAction *timestampAction() const { return m_stamp; }
    // A further entry of the context menu, below "显示时间".
    void addMenuAction(QAction *action) { m_more.append(action); }

    // Writes the box's text to `path` through a temporary file, so an old file is replaced only
    // by a complete new one; false with `error` set otherwise.
    bool save(const QString &path, QString *error) const;

private:
    void showMenu(const QPoint &at);

    QPlainTextEdit *m_box;
    QAction *m_stamp;
    QList<QAction *> m_more;
    std::function<QDateTime()> m_now;
};
