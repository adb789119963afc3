/*
 * Runs the window and kv7310ctl as separate processes on one pseudo-terminal and checks that
 * whichever holds the port shuts the other out. The single case is one sequence: the window holds
 * the port and a ctl read fails, the window closes, a ctl watch holds the port and the window
 * fails, the watch ends and the window opens again. Each step depends on the port being released
 * by the one before.
 */
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "ctlrun.h"
#include "serial/ccomm.h"
#include "serial/portmap.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"
#include "settings/settings.h"
#include "simprocess.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

// One master per port: the window and kv7310ctl on the simulated module's pseudo-terminal.
class TstPortLockE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowAndCtlRefuseEachOther();
};

void TstPortLockE2E::initTestCase()
{
    if (SimProcess::program().isEmpty() || CtlProgram().isEmpty())
        QSKIP("kv7310sim or kv7310ctl is not built (KV7310SIM, KV7310CTL unset)");
    Settings::Open()->clear();
}

void TstPortLockE2E::windowAndCtlRefuseEachOther()
{
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    PortMap map;
    // Only COM1 leads to a device; the other numbers get missing paths, so the host's own ports
    // stay out of the window's list.
    for (int p = 2; p <= 100; ++p)
        map.setOverride(p, QStringLiteral("/nonexistent/com%1").arg(p));
    map.setOverride(1, sim.device());
    QtPComm lib(map);
    SystemTick tick;
    MainOptions options;
    options.ports = map;
    frmMain window(lib, tick, options);
    window.show();
    QList<ShownMessage> shown;
    SetMessageHook([&shown](const ShownMessage &m) { shown << m; });
    window.findChild<QComboBox *>("Combt")->setCurrentText("9600");
    auto *open = window.findChild<QPushButton *>("cmdOpenPort");
    auto *close = window.findChild<QPushButton *>("cmdClosePort");

    // The window holds the port: kv7310ctl is refused and names it.
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(window.oComm()->PortOpen());
    const CtlResult refused = RunCtl({"read", "ch1", "--port", sim.device()});
    QCOMPARE(refused.exitCode, 1);
    // The window lives in this test process, so the holder named is the test's own pid and
    // application name.
    QVERIFY2(refused.err.contains(QStringLiteral("串口 %1 正被进程 %2 (%3) 使用")
                                      .arg(sim.device())
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QCoreApplication::applicationName())),
             qPrintable(refused.err));
    QVERIFY(window.oComm()->PortOpen());
    QTest::mouseClick(close, Qt::LeftButton);

    // kv7310ctl holds it: the window's 打开 tells at once who does, and leaves the port closed.
    QProcess watch;
    watch.start(CtlProgram(), {"watch", "ch1", "--interval", "0.1", "--port", sim.device()});
    QVERIFY(watch.waitForStarted());
    QByteArray rows;
    // A started process need not have opened the port yet; a row ending in ",ok" shows that it has
    // and that the module answered. Output is accumulated because a row can arrive in pieces.
    QTRY_VERIFY2_WITH_TIMEOUT((rows += watch.readAllStandardOutput()).contains(",ok\n"),
                              watch.readAllStandardError(), 20000);
    shown.clear();
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(!window.oComm()->PortOpen());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text,
             QStringLiteral("串口 COM1 正被进程 %1 (kv7310ctl) 使用").arg(watch.processId()));
    ::kill(static_cast<pid_t>(watch.processId()), SIGINT);
    QVERIFY(watch.waitForFinished(10000));
    // 130 is 128 + 2, the usual exit status for SIGINT. The wait above matters as well: the port
    // is free for the next opening only once the process has gone.
    QCOMPARE(watch.exitCode(), 130);
    // Free again.
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(window.oComm()->PortOpen());
    QTest::mouseClick(close, Qt::LeftButton);
    // The hook holds a reference to the local list shown, so it is removed before the function
    // returns.
    SetMessageHook({});
}

QTEST_MAIN(TstPortLockE2E)
#include "tst_portlock_e2e.moc"
