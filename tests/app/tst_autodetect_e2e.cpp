/*
 * Lets the window's automatic search run over pseudo-terminals in real time and compares the whole
 * monitor text with what the search should have written. Both tests go through scanFor(), which
 * starts the simulated module at one rate, maps the ports, clicks the search button and then
 * checks the monitor and the port panel. The expected text is built attempt by attempt: ports in
 * rising order, and on each port the rates of kTried in turn up to the one that answers.
 */
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "ptypeer.h"
#include "rtu/codec.h"
#include "serial/ccomm.h"
#include "serial/portmap.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"
#include "settings/settings.h"
#include "simprocess.h"

#include <QComboBox>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <array>
#include <memory>

// "自动查找" in the real window over pseudo-terminals: the simulated module, which hears the
// tool only at its own rate, is found at that rate on the port it sits on.
class TstAutoDetectE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void foundOnCom3BehindSilentLines_data();
    void foundOnCom3BehindSilentLines();
    void foundAtEveryRate_data();
    void foundAtEveryRate();

private:
    // The module on COM`port`; the ports before it open and never answer; no other port exists.
    void scanFor(int port, int rate, const QString &mismatch);
    template <class T> T *get(const char *name)
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    QString monitor() { return get<QPlainTextEdit>("txtMonitor")->toPlainText(); }

    std::unique_ptr<SimProcess> m_sim;
    // They stand in for COM1 and COM2, so scanFor() can take a port no higher than 3. They live as
    // long as the test object and are shared by its tests.
    std::array<PtyPeer, 2> m_silent;
    std::unique_ptr<QtPComm> m_lib;
    std::unique_ptr<frmMain> m_window;
    SystemTick m_tick;
};

namespace {

// The order matters: the expected monitor text lists the attempts in this sequence, and the
// module's port is left at the first rate that matches.
const QList<int> kTried = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The two monitor lines of an attempt that brought no answer text between them. The verdict is a
// plain literal with Chinese characters, hence fromUtf8.
QString attempt(int port, int rate, const char *verdict)
{
    return QStringLiteral("开始检测: COM-%1, 波特率 = %2\n完成检测: COM-%1, 波特率 = %2, %3\n")
        .arg(port)
        .arg(rate)
        .arg(QString::fromUtf8(verdict));
}

} // namespace

void TstAutoDetectE2E::initTestCase()
{
    if (SimProcess::program().isEmpty()) QSKIP("the simulated module is not built (KV7310SIM unset)");
    // Why a port did not open, should the module's port not be found.
    QLoggingCategory::setFilterRules(QStringLiteral("kv.serial.debug=true"));
    for (const PtyPeer &p : m_silent)
        QVERIFY(p.isValid());
}

// Runs after a failed test as well. The window goes before the library it was built on, and the
// module's process outlives both; the hook stays until the window is gone.
void TstAutoDetectE2E::cleanup()
{
    m_window.reset();
    m_lib.reset();
    m_sim.reset();
    SetMessageHook({});
}

void TstAutoDetectE2E::scanFor(int port, int rate, const QString &mismatch)
{
    // No message box is expected during a search. QFAIL returns from the lambda only, so the test
    // is marked failed while scanFor() runs on.
    SetMessageHook([](const ShownMessage &m) { QFAIL(qPrintable("unexpected message: " + m.text)); });
    Settings::Open()->clear();
    m_sim = std::make_unique<SimProcess>();
    QVERIFY2(m_sim->start({"--freeze", "--baud", QString::number(rate), "--mismatch", mismatch}),
             qPrintable(m_sim->error()));
    PortMap map;
    // Later overrides replace earlier ones: first every port leads nowhere, then the ports below
    // the module's get a silent line, and last the module's port gets its device. For port 3 that
    // leaves COM1 and COM2 silent and COM4 to COM100 absent.
    for (int p = 1; p <= 100; ++p)
        map.setOverride(p, QStringLiteral("/nonexistent/com%1").arg(p));
    for (int p = 1; p < port; ++p)
        map.setOverride(p, m_silent[size_t(p - 1)].slavePath());
    map.setOverride(port, m_sim->device());
    m_lib = std::make_unique<QtPComm>(map);
    m_window = std::make_unique<frmMain>(*m_lib, m_tick);
    m_window->show();
    get<QPushButton>("Command1")->show();
    const QString intro = monitor();
    QTest::mouseClick(get<QPushButton>("Command1"), Qt::LeftButton);
    // Changed while the search is already running, so the checks for 1 and None at the end show
    // what the find itself sets.
    get<QComboBox>("StopBit")->setCurrentIndex(1);
    get<QComboBox>("Parity")->setCurrentIndex(2);
    // Real time has to cover every silent attempt: with the module on COM3 at 115200 there are 2 x
    // 10 + 9 = 29 of them before the answer.
    QTRY_VERIFY_WITH_TIMEOUT(monitor().contains(QStringLiteral("检测完成!")), 60000);

    QString expected = intro;
    for (int p = 1; p < port; ++p)
        for (int r : kTried)
            expected += attempt(p, r, "通讯超时");
    // Rates below the module's own end in a time-out. This holds for a module that sends noise
    // too: its garbage must leave no received text in the monitor.
    for (int r : kTried) {
        if (r == rate) break;
        expected += attempt(port, r, "通讯超时");
    }
    expected += QStringLiteral("开始检测: COM-%1, 波特率 = %2\n收到: \n    ").arg(port).arg(rate);
    // The module's answer to the probe: five registers, and it passes the frame check.
    const QRegularExpression answer(QStringLiteral("^    (01 03 0A( [0-9A-F]{2}){12})$"),
                                    QRegularExpression::MultilineOption);
    // After 01 03 0A come twelve bytes, ten of data and two of CRC. The register values are not
    // known beforehand, so the answer is taken from the monitor and checked by its CRC; the full
    // comparison below then proves that it stands in the right place and only once.
    const QRegularExpressionMatch m = answer.match(monitor());
    QVERIFY2(m.hasMatch(), qPrintable(monitor()));
    const QByteArray bytes = QByteArray::fromHex(m.captured(1).toLatin1());
    QVERIFY(CheckCRC(bytes, int(bytes.size())));
    expected += m.captured(1) + "\n" +
                QStringLiteral("完成检测: COM-%1, 波特率 = %2, 通讯正常\n"
                               "检测完成! 已选择 COM-%1, 波特率 = %2, 停止位 = 1, 校验 = None\n")
                    .arg(port)
                    .arg(rate);
    QCOMPARE(monitor(), expected);
    QCOMPARE(get<QComboBox>("ComboPort")->currentText(), QStringLiteral("COM%1").arg(port));
    QCOMPARE(get<QComboBox>("Combt")->currentText(), QString::number(rate));
    QCOMPARE(get<QComboBox>("StopBit")->currentText(), QString("1"));
    QCOMPARE(get<QComboBox>("Parity")->currentText(), QString("None"));
    // After a find the port is closed again, and the button is ready for another search.
    QVERIFY(!m_window->oComm()->PortOpen());
    QVERIFY(get<QPushButton>("Command1")->isEnabled());
}

void TstAutoDetectE2E::foundOnCom3BehindSilentLines_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("mismatch"); // what the module makes of a request at another rate
    QTest::newRow("300") << 300 << "silent";
    QTest::newRow("9600, garbage at the other rates") << 9600 << "noise";
    QTest::newRow("115200") << 115200 << "silent";
}

void TstAutoDetectE2E::foundOnCom3BehindSilentLines()
{
    QFETCH(int, rate);
    QFETCH(QString, mismatch);
    scanFor(3, rate, mismatch);
}

void TstAutoDetectE2E::foundAtEveryRate_data()
{
    // With the module on COM1 no silent port comes first, so each row tests one rate: 300 is found
    // at the first attempt, 115200 after nine time-outs.
    QTest::addColumn<int>("rate");
    for (int r : kTried)
        QTest::addRow("%d", r) << r;
}

void TstAutoDetectE2E::foundAtEveryRate()
{
    QFETCH(int, rate);
    scanFor(1, rate, "silent");
}

QTEST_MAIN(TstAutoDetectE2E)
#include "tst_autodetect_e2e.moc"
