#pragma once
#include <QMenuBar>

class QAction;

// The main window's menu bar: 文件, 工具 and 帮助. It only offers the entries; the window
// connects what each one does. Entries are found by objectName, as the form's controls are.
class MainMenu : public QMenuBar
{
    Q_OBJECT
public:
    explicit MainMenu(QWidget *window);

    QAction *backup() const { return m_backup; }
    QAction *restore() const { return m_restore; }
    QAction *openLog() const { return m_openLog; }
    QAction *saveMonitor() const { return m_saveMonitor; }
    QAction *exit() const { return m_exit; }
    QAction *trend() const { return m_trend; }
    QAction *autoDetect() const { return m_autoDetect; }
    QAction *comm2() const { return m_comm2; }
    QAction *busStats() const { return m_busStats; }
    // Ticked while the traffic log writes.
    QAction *trace() const { return m_trace; }
    // Ticked while the monitor shows what its frames mean; also in the monitor's context menu.
    QAction *decode() const { return m_decode; }
    // 工具 > RS-485 收发控制: ticked while the chosen port asks the driver to switch RTS.
    QAction *rs485() const { return m_rs485; }
    QAction *help() const { return m_help; }
    QAction *about() const { return m_about; }
    // 帮助 > 语言: the two languages, the one in use ticked.
    QAction *chinese() const { return m_chinese; }
    QAction *english() const { return m_english; }

    // The text of 帮助 > 使用说明 and of 关于.
    static QString HelpText();
    static QString AboutText();

signals:
    // Before 工具 opens: the window brings the entries' states up to date.
    void toolsAboutToShow();

private:
    QAction *m_backup, *m_restore, *m_openLog, *m_saveMonitor, *m_exit;
    QAction *m_trend, *m_autoDetect, *m_comm2, *m_busStats, *m_trace, *m_decode, *m_rs485;
    QAction *m_help, *m_about;
    QAction *m_chinese, *m_english;
};
