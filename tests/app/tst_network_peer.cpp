/*
 * Drives the real main window over TCP against a pymodbus server and compares what the window
 * shows with what that server holds, in both directions. One server starts in initTestCase and
 * serves the whole run, so a register written by one case stays written for later ones. Around
 * each case, init clears the settings and starts collecting messages, the case calls openWindow
 * for a connected window, and cleanup takes the window down. Cases then work as a user would:
 * click a button, wait for the control to change, and check that no message appeared.
 */
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "app/portline.h"
#include "channel/channel.h"
#include "modbuspeer.h"
#include "serial/portmap.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"
#include "settings/settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <memory>

// The window through tcp:// against a Modbus TCP server that is not ours: pymodbus holding the
// module's registers (tests/support/pymodbus_module.py) on 127.0.0.1. What the window shows is
// what that server holds, and what it writes lands there.
class TstNetworkPeer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readsWhatTheServerHolds_data();
    void readsWhatTheServerHolds();
    void writeLandsInTheServer();

private:
    static constexpr int NetPort = 5;

    // Returns null when no child has both this name and this type; readsWhatTheServerHolds relies
    // on that to tell a combo box from a line edit.
    template <class T> T *get(const char *name)
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    void click(const char *name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    QString monitor() { return get<QPlainTextEdit>("txtMonitor")->toPlainText(); }
    // A window whose only port is COM5 = the server, opened and connected, station 1.
    void openWindow();

    PyModbusModule m_server;
    // Declared before m_window, which is built on it, so that plain member destruction also takes
    // the window down first.
    std::unique_ptr<QtPComm> m_lib;
    std::unique_ptr<frmMain> m_window;
    SystemTick m_tick;
    QList<ShownMessage> m_messages;
};

void TstNetworkPeer::initTestCase()
{
    // A skip in initTestCase skips the cases of the class too, so a machine without pymodbus
    // reports a skip and not a failure.
    if (!PyModbusModule::available()) QSKIP("python3-pymodbus is missing (bash tools/deps.sh)");
    QVERIFY2(m_server.start(), "the pymodbus server did not start");
}

void TstNetworkPeer::init()
{
    m_messages.clear();
    SetMessageHook([this](const ShownMessage &m) { m_messages << m; });
    Settings::Open()->clear();
}

void TstNetworkPeer::cleanup()
{
    // The window goes first because it was built on a reference to *m_lib.
    m_window.reset();
    m_lib.reset();
    // The hook captures this, so it must not outlive the test object.
    SetMessageHook({});
}

void TstNetworkPeer::openWindow()
{
    PortMap map;
    // Point every number at a path that does not exist, so that the host's own serial ports cannot
    // enter the list. The override for NetPort has to come after this loop, which would otherwise
    // replace it.
    for (int p = 1; p <= 100; ++p)
        map.setOverride(p, QStringLiteral("/nonexistent/com%1").arg(p));
    map.setOverride(NetPort, m_server.address());
    m_lib = std::make_unique<QtPComm>(map);
    MainOptions options;
    options.ports = map;
    m_window = std::make_unique<frmMain>(*m_lib, m_tick, options);
    m_window->show();
    QCOMPARE(get<QComboBox>("ComboPort")->currentText(), QString("COM5"));
    get<QComboBox>("Combt")->setCurrentText("9600");
    click("cmdOpenPort");
    // The connection may come up only after the click has returned, hence the retry; network()
    // also proves that the address was taken as a network line and not as a device path.
    QTRY_VERIFY(m_window->line()->network() && m_window->line()->channel().isOpen());
    get<QLineEdit>("Slaveaddr")->setText("1");
}

void TstNetworkPeer::readsWhatTheServerHolds_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    // The server's registers: 0028 = 253, 0020 = 268, 00DC = 0, 05F0 = 3950, 001E = 1, 0021 = 0x5A4D.
    QTest::newRow("CH1") << "Command8"
                         << "CH1"
                         << "25.3";
    // Temperatures are held in tenths of a degree: 268 reads 26.8, as 253 reads 25.3 for CH1.
    QTest::newRow("module temperature") << "Command25"
                                        << "NtcTemp"
                                        << "26.8";
    QTest::newRow("sensor type") << "Command27"
                                 << "Array_type"
                                 << "PT100";
    QTest::newRow("B value") << "B_read"
                             << "Array_Bx"
                             << "3950";
    QTest::newRow("station") << "Command20"
                             << "fhGPRSaddr"
                             << "1";
    // 0x5A4D is 23117 in decimal.
    QTest::newRow("ID") << "Command58"
                        << "random_ID"
                        << "23117";
}

void TstNetworkPeer::readsWhatTheServerHolds()
{
    QFETCH(QString, button);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    openWindow();
    click(button.toLatin1().constData());
    const QByteArray name = control.toLatin1();
    const auto text = [&] {
        // Some rows name a combo box and others a line edit, so the combo is tried first.
        if (auto *combo = get<QComboBox>(name.constData())) return combo->currentText();
        return get<QLineEdit>(name.constData())->text();
    };
    QTRY_COMPARE(text(), shown);
    // The two words looked for are the monitor's for a missing reply and for an exception reply.
    QVERIFY2(!monitor().contains("无应答") && !monitor().contains("异常"), qPrintable(monitor()));
    QVERIFY(m_messages.isEmpty());
}

void TstNetworkPeer::writeLandsInTheServer()
{
    openWindow();
    get<QLineEdit>("just2")->setText("-0.5");
    click("Command13");
    QTRY_COMPARE(int(monitor().count("接收: ")), 1);
    // Overwrite the box so that -0.5 can come back only from the server's register.
    get<QLineEdit>("just2")->setText("9");
    click("Command14");
    QTRY_COMPARE(get<QLineEdit>("just2")->text(), QString("-0.5"));
    QVERIFY(m_messages.isEmpty());
    // Another master of the server's finds it there too.
    if (QStandardPaths::findExecutable("mbpoll").isEmpty()) return;
    QProcess mbpoll;
    // Read once (-1) one holding register (-t 4), with addresses counted from zero (-0): 0x02F9 is
    // 761, the number in the expected output.
    mbpoll.start("mbpoll", {"-m", "tcp", "-p", QString::number(m_server.port()), "-a", "1", "-0", "-1", "-t",
                            "4", "-r", QString::number(0x02F9), "-c", "1", "127.0.0.1"});
    QVERIFY(mbpoll.waitForFinished(30000));
    QCOMPARE(mbpoll.exitCode(), 0);
    // -0.5 is stored as -5 tenths, which as an unsigned 16-bit register is 65536 - 5 = 65531.
    QVERIFY2(mbpoll.readAllStandardOutput().contains("[761]: \t65531"),
             "offset 2 is -5 tenths in the server");
}

QTEST_MAIN(TstNetworkPeer)
#include "tst_network_peer.moc"
