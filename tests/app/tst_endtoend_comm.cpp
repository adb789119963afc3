#include "simwindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// The communication parameters, restart, reset and the second-port window of the real window, on
// the wire to the simulated module.
class TstEndToEndComm : public QObject, SimWindowFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void communicationOnTheWire_data();
    void communicationOnTheWire();
    void restartTakesTheNewStationAndBaudRate();
    void resetInsideItsWindow();
    void resetOutsideItsWindow();
    void secondPortOnTheWire();
    void replyAfterSecondPortClosed();
};

// Each button's request as the module took it, and what its answer shows.
void TstEndToEndComm::communicationOnTheWire_data()
{
    QTest::addColumn<QString>("control"); // set before the click; empty: none
    QTest::addColumn<QString>("value");   // a text, or a list entry by "#index"
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("request"); // as the module logs it, CRC included
    QTest::addColumn<QString>("field");   // shows the answer; empty: none
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored"); // "REG=VALUE" the module holds afterwards; empty: none
    auto row = [](const char *tag, const char *control, const char *value, const char *button,
                  const char *request, const char *field, const char *shown, const char *stored) {
        QTest::newRow(tag) << QString(control) << QString(value) << QString(button) << hexOf(request)
                           << QString(field) << QString::fromUtf8(shown) << QString(stored);
    };
    row("read station", "", "", "Command20", "0103001E0001E40C", "fhGPRSaddr", "1", "");
    row("read baud", "", "", "Command7", "0103001F0001B5CC", "bt", "9600", "");
    row("read stop bits", "", "", "Command65", "0103002200012400", "usart_stop", "1.0", "");
    row("read parity", "", "", "Command57", "01030023000175C0", "usart_PS", "NONE", "");
    row("read ID", "", "", "Command58", "010300210001D400", "random_ID", "23117", "");
    row("write station 17", "fhGPRSaddr", "17", "Command21", "0106001E001129C0", "", "", "001E=17");
    row("write 115200", "bt", "#11", "Command6", "0106001F000BF9CB", "", "", "001F=11");
    row("write stop 2.0", "usart_stop", "#2", "Command64", "010600220002A801", "", "", "0022=2");
    row("write EVEN", "usart_PS", "#2", "Command60", "010600230002F9C1", "", "", "0023=2");
}

void TstEndToEndComm::communicationOnTheWire()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, button);
    QFETCH(QString, request);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    if (!control.isEmpty()) enter(control, value);
    click(button.toLatin1().constData());
    QTRY_VERIFY2(simLogged("RX " + request), qPrintable(simLog()));
    QTRY_COMPARE(monitor().count("接收: "), 1);
    QVERIFY(m_messages.isEmpty());
    if (!field.isEmpty()) QCOMPARE(this->shown(field), shown);
    if (!stored.isEmpty()) {
        QVERIFY(m_sim->command("get " + stored.section('=', 0, 0)));
        QCOMPARE(m_sim->lastLines(), QStringList{stored});
    }
}

// The module runs on with its old line until the restart; the tool then reaches it only at the new
// baud rate and station.
void TstEndToEndComm::restartTakesTheNewStationAndBaudRate()
{
    get<QComboBox>("bt")->setCurrentText("19200");
    clickAndWaitEcho("Command6");
    get<QLineEdit>("fhGPRSaddr")->setText("17");
    clickAndWaitEcho("Command21");
    QVERIFY(simLogged("RX " + frameOf("0106001F0006")) && simLogged("RX " + frameOf("0106001E0011")));
    clickAndWaitEcho("Command59");
    QVERIFY2(simLogged("line 19200 8N1, station 17"), qPrintable(simLog()));
    QVERIFY(m_messages.isEmpty());

    // The old line, and the new rate with the old station, get no answer.
    click("Command8");
    QTRY_VERIFY(simLogged("RX " + hexOf("0103002800010402") + "  garbled"));
    QVERIFY(reopenPort("19200"));
    click("Command8");
    QTRY_VERIFY(simLogged("for station 1, not ours"));
    get<QLineEdit>("Slaveaddr")->setText("17");
    click("Command8");
    QTRY_COMPARE(text("CH1"), QString("25.3"));
    click("Command20");
    QTRY_COMPARE(text("fhGPRSaddr"), QString("17"));
}

// A restart opens the reset's 2 s window again: the reset confirms, and the module is back at
// 9600 8N1, station 1.
void TstEndToEndComm::resetInsideItsWindow()
{
    get<QComboBox>("bt")->setCurrentText("38400");
    clickAndWaitEcho("Command6");
    clickAndWaitEcho("Command59");
    QVERIFY2(simLogged("line 38400 8N1, station 1"), qPrintable(simLog()));
    QVERIFY(reopenPort("38400"));
    click("Command32");
    QTRY_VERIFY2(simLogged("line 9600 8N1, station 1"), qPrintable(simLog()));
    QTRY_COMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("复位成功"));
    QCOMPARE(m_messages[0].icon, MsgIcon::NoIcon);
    QVERIFY(reopenPort("9600"));
    click("Command7");
    QTRY_COMPARE(get<QComboBox>("bt")->currentText(), QString("9600"));
}

// Past its window the module takes the reset without an answer: the window says so, nothing changes.
void TstEndToEndComm::resetOutsideItsWindow()
{
    startModule({"--reset-window", "0"});
    if (QTest::currentTestFailed()) return;
    click("Command32");
    QTRY_VERIFY2(simLogged("reset not taken"), qPrintable(simLog()));
    QCOMPARE(m_window->DataCase, 17);
    // The next request's answer shows the module unchanged.
    QVERIFY(m_sim->command("set 0028=253"));
    click("Command8"); // goes once the reset has timed out
    QTRY_COMPARE_WITH_TIMEOUT(text("CH1"), QString("25.3"), 8000);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("复位通信参数失败: 无应答"));
    QCOMPARE(m_messages[0].icon, MsgIcon::NoIcon);
    QCOMPARE(monitor().count("接收: "), 1);
    QVERIFY(monitor().contains("无应答: 01 06 01 09 A5 5A"));
}

void TstEndToEndComm::secondPortOnTheWire()
{
    get<QLineEdit>("Slaveaddr")->setText("5"); // COMM2 sends to station 00 whatever it holds
    second<QPushButton>("Command7")->click();
    QTRY_VERIFY(simLogged("RX " + hexOf("0003010B0001F5E5")));
    QTRY_COMPARE(second<QComboBox>("COMM2")->currentText(), QString("9600"));

    // Writes to station 00 are broadcasts: the module carries them out and does not answer.
    second<QComboBox>("COMM2")->setCurrentText("43000"); // writable here
    second<QPushButton>("Command6")->click();
    QTRY_VERIFY(simLogged("RX " + hexOf("0006010B0008F9E3") + "  broadcast: carried out"));
    second<QComboBox>("usart2_stop")->setCurrentText("2.0");
    second<QPushButton>("Command64")->click();
    QTRY_VERIFY(simLogged("RX " + hexOf("0006010C0002C825") + "  broadcast: carried out"));
    second<QComboBox>("usart2_PS")->setCurrentText("ODD");
    second<QPushButton>("Command60")->click();
    QTRY_VERIFY(simLogged("RX " + hexOf("0006010D0001D9E4") + "  broadcast: carried out"));
    QCOMPARE(monitor().count("接收: "), 1); // the read's answer only
    for (const char *reg : {"010B=8", "010C=2", "010D=1"}) {
        QVERIFY(m_sim->command(QStringLiteral("get ") + QString(reg).section('=', 0, 0)));
        QCOMPARE(m_sim->lastLines(), QStringList{reg});
    }

    // Read back into a window opened afresh.
    m_window->comm2()->close();
    QCOMPARE(second<QComboBox>("COMM2")->currentIndex(), -1);
    for (const char *read : {"Command7", "Command65", "Command57"})
        clickAndWaitEcho(second<QPushButton>(read));
    QCOMPARE(second<QComboBox>("COMM2")->currentText(), QString("43000"));
    QCOMPARE(second<QComboBox>("usart2_stop")->currentText(), QString("2.0"));
    QCOMPARE(second<QComboBox>("usart2_PS")->currentText(), QString("ODD"));
    // The main port's settings are another matter.
    QCOMPARE(get<QComboBox>("bt")->currentIndex(), -1);
    QVERIFY(m_messages.isEmpty());
}

void TstEndToEndComm::replyAfterSecondPortClosed()
{
    QVERIFY(m_sim->command("fault late:1500")); // far longer than closing the window takes
    second<QPushButton>("Command7")->click();
    QTRY_VERIFY(simLogged("RX " + hexOf("0003010B0001F5E5")));
    QPointer<COMM2> comm2 = m_window->comm2();
    comm2->close();
    QTRY_VERIFY(!comm2);
    QVERIFY(!simLogged("TX ")); // the answer is still to come
    QTRY_COMPARE_WITH_TIMEOUT(monitor().count("接收: "), 1, 8000);
    QCOMPARE(m_window->DataCase, 22);
    QCOMPARE(second<QComboBox>("COMM2")->currentIndex(), -1);
    QVERIFY(m_sim->command("fault none"));
    second<QPushButton>("Command7")->click();
    QTRY_COMPARE(second<QComboBox>("COMM2")->currentText(), QString("9600"));
}

QTEST_MAIN(TstEndToEndComm)
#include "tst_endtoend_comm.moc"
