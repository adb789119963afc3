#pragma once
#include "app/comm2.h"
#include "app/mainoptions.h"
#include "app/widgethost.h"
#include "autodetect/cautocomm.h"
#include "module/dispatch.h"
#include "transaction/transaction.h"

#include <QByteArray>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <memory>

class cComm;
class PComm;
class PortLine;
class TickSource;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class BackupDialog;
class BusTools;
class MainMenu;
class Monitor;
class RestoreDialog;
class WindowLink;
namespace Trend {
class TrendWindow;
}

// The working window: port panel, station address, monitor and the module operations' frames.
class frmMain : public QWidget, public WidgetHost, public AutoCommHost
{
    Q_OBJECT
    // First, so that the faces below can stand on it; the decoders outlive the master's answers.
    ReplyDispatch m_decoders;
    Transaction m_transaction;

public:
    frmMain(PComm &lib, TickSource &tick, MainOptions options = {}, QWidget *parent = nullptr);
    ~frmMain() override;

    // Sent and received frames are echoed while true.
    bool AllowMonitor = false;
    // The reply code of the awaited answer (the transaction's).
    ReplyCode DataCase{m_transaction};
    // The last reply taken from the channel, without a leading echo.
    const QByteArray &ReplyBytes = m_transaction.replyBytes();

    void SendCmd(const QByteArray &request) override;
    void SetButtonState();
    void AppendMonitor(const QString &text);

    // The serial channel, and the line that chooses between it and a network port's.
    cComm *oComm() const;
    PortLine *line() const { return m_line.get(); }
    QTimer &Timer1() { return m_transaction.Timer1(); }
    Transaction &transaction() { return m_transaction; }
    ReplyDispatch &decoders() { return m_decoders; }
    QWidget *control(const QString &name) const;
    COMM2 *comm2() const { return m_comm2; }
    cAutoComm *oAC() const { return m_oAC; }
    MainMenu *menu() const { return m_menu; }
    Monitor *monitor() const { return m_monitor; }
    BusTools *bus() const { return m_bus.get(); }
    // 实时曲线, while it is open.
    Trend::TrendWindow *trend() const;
    // 备份模块配置 and 恢复模块配置 once their file is chosen; nullptr when refused (port closed,
    // a bad file), after telling the user why.
    BackupDialog *backupTo(const QString &path);
    RestoreDialog *restoreFrom(const QString &path);
    // 文件 > 打开记录…: recorded logs in a trend window of their own; nullptr when none opened
    // (the reason was told).
    Trend::TrendWindow *openLogs(const QStringList &paths);

    // The request cycle of the module operations: a click names its reply code, then sends;
    // the code goes with the request, so a click that is refused leaves the awaited one alone.
    void setDataCase(int code) override { m_clickCode = code; }
    QString stationPrefix() override;
    // From the settings, read once at load.
    std::uint16_t restartGuard() const override { return m_restartGuard; }
    std::uint16_t commResetGuard() const override { return m_commResetGuard; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void Command23_Click();
    void Command33_Click();
    void oComm_OnComm();
    void oComm_PortLost();
    void lineOpenFailed(const QString &reason);
    void setLineSettingsEnabled(bool enabled);
    void showAutoDetect();

    // The menu bar and what its entries do (frmmain_menu.cpp).
    void buildMenu();
    void connectMenu();
    void showTrend();
    void saveMonitor();
    void setRs485(bool on);
    // Tells once that the port's driver refused RS-485 direction control.
    void tellRs485(int port);
    // After an open: the chosen entry names the device the port opened at, which a replugged
    // adapter may have changed.
    void showOpenedDevice(int port);
    // The trend, backups and restores go with the window, before its line does.
    void stopLineJobs();

    template <class T> T *ctl(const char *name) const;

    // Auto-detection ("自动查找"): while a scan runs it alone drives oComm and Timer1.
    void Command1_Click();
    void newAutoComm();
    void releaseAutoComm();
    bool scanRunning() const { return m_oAC && m_oAC->Running(); }
    bool refuseWhileScanning();
    void DoEvents() override;
    std::optional<NetAddress> NetworkPort(int port) const override;
    void oAC_StartDetect(int CurCommPort, int CurBaudrate);
    void oAC_EndDetect(int CurCommPort, int CurBaudrate, bool isOK);
    void oAC_RecvData(QByteArray &outData, bool &isContinue);
    void oAC_AllOK();
    // What a scan's find chose in the port panel, for its last monitor line; empty without one.
    QString m_scanFind;

    TickSource &m_tick;
    PComm &m_lib;
    MainOptions m_options;
    QSet<int> m_rs485Told; // ports whose driver's refusal of RS-485 the user has heard
    std::unique_ptr<PortLine> m_line;
    QTimer m_timerPCComm;
    int m_clickCode = 0;
    QPointer<COMM2> m_comm2;
    MainMenu *m_menu = nullptr;
    Monitor *m_monitor = nullptr;
    std::unique_ptr<WindowLink> m_link;
    std::unique_ptr<BusTools> m_bus;
    QPointer<Trend::TrendWindow> m_trend;
    std::uint16_t m_restartGuard = 0;
    std::uint16_t m_commResetGuard = 0;
    QPointer<cAutoComm> m_oAC;
    bool m_unloaded = false;
};

template <class T> T *frmMain::ctl(const char *name) const
{
    T *w = form().get<T>(QString::fromLatin1(name));
    Q_ASSERT_X(w, "frmMain::ctl", name);
    return w;
}
