/*
 * Wires the main window's menu entries to their handlers, and starts the trend windows, backup and
 * restore dialogs, traffic trace and RS-485 switch behind them. Live trend, backup and restore
 * work through the shared m_link, which reaches the transaction, the current line, the scan state
 * and the station address. connectMenu creates that link and m_bus, so it has to run before an
 * entry's handler does. stopLineJobs then ends the line's users while the line still exists.
 */
#include "app/frmmain.h"

#include "app/bustools.h"
#include "app/configdialogs.h"
#include "app/mainmenu.h"
#include "app/monitor.h"
#include "app/msgbox.h"
#include "app/portline.h"
#include "app/windowlink.h"
#include "lang/language.h"
#include "serial/ccomm.h"
#include "serial/pcomm.h"
#include "serial/portmap.h"
#include "settings/settings.h"
#include "trend/trendwindow.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

// The menu bar: its place above the form, and what its entries do.

void frmMain::buildMenu()
{
    m_menu = new MainMenu(this);
    // One height serves as the bar's height and the form's vertical origin, so the two meet
    // without gap or overlap.
    const int height = m_menu->sizeHint().height();
    m_menu->setGeometry(0, 0, FormBuilder::px(10260), height);
    form().setOrigin(QPoint(0, height));
}

void frmMain::connectMenu()
{
    connect(m_menu->exit(), &QAction::triggered, this, &QWidget::close);
    connect(m_menu->saveMonitor(), &QAction::triggered, this, &frmMain::saveMonitor);
    connect(m_menu->trend(), &QAction::triggered, this, &frmMain::showTrend);
    // The same scan as the hidden button, refused in the same states.
    connect(m_menu->autoDetect(), &QAction::triggered, this, [this] {
        // Command1_Click disables the button and oAC_AllOK enables it again, so a trigger during a
        // scan does nothing.
        if (ctl<QPushButton>("Command1")->isEnabled()) Command1_Click();
    });
    connect(m_menu, &MainMenu::toolsAboutToShow, this, [this] {
        m_menu->autoDetect()->setEnabled(ctl<QPushButton>("Command1")->isEnabled());
        // mid(3) drops the three-letter prefix: "COM12" gives "12", then 12. An empty box, or text
        // whose remainder isn't a number, gives 0, which counts as no port here and in setRs485.
        const int port = ctl<QComboBox>("ComboPort")->currentText().mid(3).toInt();
        // A network port has no driver line to switch.
        m_menu->rs485()->setEnabled(port != 0 && !m_options.ports.isNetwork(port));
        m_menu->rs485()->setChecked(port != 0 && m_options.ports.rs485(port).has_value());
    });
    connect(m_menu->rs485(), &QAction::triggered, this, &frmMain::setRs485);
    connect(m_menu->comm2(), &QAction::triggered, this, &frmMain::Command33_Click);
    // Has to exist before traceStopped is connected below, since that connect takes the object's
    // pointer at once.
    m_bus = std::make_unique<BusTools>(m_transaction, this);
    connect(m_menu->busStats(), &QAction::triggered, this, [this] { m_bus->showStats(); });
    connect(m_menu->trace(), &QAction::triggered, this, [this](bool on) {
        if (!on) {
            m_bus->stopTrace();
            return;
        }
        const QString folder = QFileDialog::getExistingDirectory(this, tr("记录通讯"), QDir::homePath());
        // The click has already ticked the entry; this takes the tick back when the folder choice
        // is cancelled or the trace doesn't start. setChecked does not emit triggered, so the
        // handler isn't entered again.
        m_menu->trace()->setChecked(!folder.isEmpty() && m_bus->startTrace(folder));
    });
    connect(m_bus.get(), &BusTools::traceStopped, this, [this] { m_menu->trace()->setChecked(false); });
    connect(m_menu->help(), &QAction::triggered, this, [this] {
        ShowMessage(this, MainMenu::HelpText(), MsgIcon::Information,
                    QCoreApplication::translate("App", "使用说明"));
    });
    connect(m_menu->about(), &QAction::triggered, this, [this] {
        ShowMessage(this, MainMenu::AboutText(), MsgIcon::Information,
                    QCoreApplication::translate("App", "关于"));
    });
    // Remembered for the next start: the fixed forms are built once, in one language.
    const auto chooseLanguage = [this](Language::Lang lang) {
        // Written even when it equals the running language, so picking the current one again
        // cancels an earlier choice made in this session.
        Settings::WriteLanguageCode(*Settings::Open(), Language::Code(lang));
        if (lang != Language::Current())
            ShowMessage(this, tr("语言将在下次启动时生效。"), MsgIcon::Information, tr("语言"));
    };
    connect(m_menu->chinese(), &QAction::triggered, this, [=] { chooseLanguage(Language::Lang::Chinese); });
    connect(m_menu->english(), &QAction::triggered, this, [=] { chooseLanguage(Language::Lang::English); });
    // The line, scan state and address are passed as functions, not values, so each call sees what
    // holds at that moment, such as an address edited after the link was made.
    m_link = std::make_unique<WindowLink>(
        WindowLink::Window{m_transaction, [this] { return m_line.get(); }, [this] { return scanRunning(); },
                           [this] {
                               const auto *box = ctl<QLineEdit>("Slaveaddr");
                               return box ? box->text() : QString();
                           },
                           this});
    connect(&m_transaction, &Transaction::finished, this,
            [this](const Transaction::Result &r) { m_link->requestEnded(r); });
    connect(m_menu->backup(), &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QCoreApplication::translate("App", "备份模块配置"),
            QDir::home().filePath(QCoreApplication::translate("App", "模块配置.json")),
            QCoreApplication::translate("App", "模块配置 (*.json);;所有文件 (*)"));
        if (!path.isEmpty()) backupTo(path);
    });
    connect(m_menu->openLog(), &QAction::triggered, this, [this] {
        const QStringList paths = QFileDialog::getOpenFileNames(this, tr("打开记录"), QDir::homePath(),
                                                                tr("CSV记录 (*.csv);;所有文件 (*)"));
        if (!paths.isEmpty()) openLogs(paths);
    });
    connect(m_menu->restore(), &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QCoreApplication::translate("App", "恢复模块配置"), QDir::homePath(),
            QCoreApplication::translate("App", "模块配置 (*.json);;所有文件 (*)"));
        if (!path.isEmpty()) restoreFrom(path);
    });
}

// Both need the line: refused at once, as a click would be, while it is closed or scanned.
static bool lineReady(frmMain &w, const PortLine *line, bool scanning)
{
    // Tested before the line, so during a scan the user hears about the scan whatever state the
    // line is in.
    if (scanning) {
        ShowMessage(&w, QCoreApplication::translate("App", "正在自动查找，请稍候!"), MsgIcon::Information);
        return false;
    }
    if (!line || !line->ready()) {
        ShowMessage(&w, QCoreApplication::translate("App", "串口未打开!"), MsgIcon::Information);
        return false;
    }
    return true;
}

BackupDialog *frmMain::backupTo(const QString &path)
{
    if (!lineReady(*this, m_line.get(), scanRunning())) return nullptr;
    // Owned by this window, which is also how stopLineJobs finds it through findChildren.
    auto *dialog = new BackupDialog(*m_link, path, this);
    dialog->show();
    return dialog;
}

RestoreDialog *frmMain::restoreFrom(const QString &path)
{
    if (!lineReady(*this, m_line.get(), scanRunning())) return nullptr;
    auto *dialog = new RestoreDialog(*m_link, this);
    // A file that doesn't load ends here: the dialog is deleted without being shown, and the
    // caller gets nullptr.
    if (!dialog->load(path)) {
        delete dialog;
        return nullptr;
    }
    connect(dialog, &RestoreDialog::written, this,
            [this] { m_link->note(QCoreApplication::translate("App", "恢复模块配置")); });
    dialog->show();
    return dialog;
}

Trend::TrendWindow *frmMain::trend() const
{
    return m_trend;
}

Trend::TrendWindow *frmMain::openLogs(const QStringList &paths)
{
    // The window's messages while it is built have no window yet: they go to the main one.
    const auto window = std::make_shared<QPointer<Trend::TrendWindow>>();
    auto *w = new Trend::TrendWindow(
        paths,
        [this, window](const QString &text) {
            // The lambda holds a copy of the shared pointer, so it sees the window once that is
            // assigned below. The inner QPointer turns null when the window is deleted, and
            // messages fall back to the main window.
            QWidget *over = *window ? static_cast<QWidget *>(*window) : this;
            ShowMessage(over, text, MsgIcon::Warning, tr("曲线记录"));
        },
        this);
    if (!w->loaded()) {
        delete w;
        return nullptr;
    }
    *window = w;
    w->placeBeside(frameGeometry());
    w->show();
    w->raise();
    return w;
}

void frmMain::showTrend()
{
    // A window closed a moment ago waits for its deletion: it does not count.
    if (!m_trend || !m_trend->isVisible()) {
        m_trend = new Trend::TrendWindow(
            *m_link,
            [this](const QString &text) {
                ShowMessage(m_trend, text, MsgIcon::Warning, QCoreApplication::translate("App", "实时曲线"));
            },
            nullptr, m_options.clock);
        m_trend->placeBeside(frameGeometry());
    }
    m_trend->show();
    m_trend->raise();
    m_trend->activateWindow();
}

void frmMain::stopLineJobs()
{
    if (m_trend) m_trend->close();
    // Their requests would go on as the line closes; nobody is left to hear how they ended.
    for (BackupDialog *d : findChildren<BackupDialog *>()) {
        // Cut before cancel(), so that whatever the job signals while being cancelled no longer
        // reaches the dialog. Only connections from the job to this dialog are dropped.
        disconnect(&d->job(), nullptr, d, nullptr);
        d->job().cancel();
    }
    for (RestoreDialog *d : findChildren<RestoreDialog *>()) {
        disconnect(&d->job(), nullptr, d, nullptr);
        d->job().cancel();
    }
}

void frmMain::saveMonitor()
{
    const QString path = QFileDialog::getSaveFileName(
        this, QCoreApplication::translate("App", "保存监视记录"),
        QDir::home().filePath(QCoreApplication::translate("App", "监视记录.txt")),
        QCoreApplication::translate("App", "文本文件 (*.txt);;所有文件 (*)"));
    if (path.isEmpty()) return;
    QString error;
    if (!m_monitor->save(path, &error))
        ShowMessage(this, error, MsgIcon::Warning, QCoreApplication::translate("App", "警告"));
}

// The chosen port's RS-485 direction control, kept in the settings as kv7310ctl reads it; an open
// port switches at once.
void frmMain::setRs485(bool on)
{
    const int port = ctl<QComboBox>("ComboPort")->currentText().mid(3).toInt();
    if (port == 0) return;
    // Switching on keeps a mode the port already has and otherwise takes the default Rs485Mode{};
    // switching off gives nullopt, which below removes the settings key instead of writing a
    // value.
    const std::optional<Rs485Mode> mode =
        on ? std::optional(m_options.ports.rs485(port).value_or(Rs485Mode{})) : std::nullopt;
    // The port map in memory changes along with the stored settings, because the Tools menu reads
    // its tick from the map each time it opens.
    m_options.ports.setRs485(port, mode);
    const std::unique_ptr<QSettings> store = Settings::Open();
    if (mode)
        store->setValue(QStringLiteral("Ports/") + PortMap::rs485Key(port), Rs485Text(*mode));
    else
        store->remove(QStringLiteral("Ports/") + PortMap::rs485Key(port));
    m_lib.sio_setRs485(port, mode);
    // Forgets an earlier notice, so a deliberate click is answered again if the driver still
    // refuses. This must come after sio_setRs485 and before tellRs485, which reads the result of
    // the switch.
    m_rs485Told.remove(port);
    tellRs485(port);
}

void frmMain::tellRs485(int port)
{
    // Silent for any result but Refused, and for a port already in the set: with COM3 refused, the
    // first call shows the message and the next returns here until setRs485 removes 3.
    if (m_lib.sio_rs485(port) != Rs485Result::Refused || m_rs485Told.contains(port)) return;
    // Recorded before the message appears, so a call arriving while it is open doesn't show a
    // second one.
    m_rs485Told.insert(port);
    ShowMessage(
        this,
        QCoreApplication::translate("App", "COM%1 的驱动不支持 RS-485 收发控制: 适配器须自行切换收发方向")
            .arg(port),
        MsgIcon::Information, QCoreApplication::translate("App", "提示"));
}
