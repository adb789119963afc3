/*
 * Runs the real window against a simulated module process for each test. setUp() hooks the message
 * boxes and clears the settings before startModule() builds process, serial library and window in
 * that order, because each is built on the one before. tearDown() takes them down in reverse.
 * Input goes through the window's own controls, and results are read back from them.
 */
#include "simwindow.h"
#include "windowcontrols.h"

#include "serial/ccomm.h"
#include "serial/portmap.h"
#include "settings/settings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>

void SimWindowFixture::setUpCase()
{
    if (SimProcess::program().isEmpty()) QSKIP("the simulated module is not built (KV7310SIM unset)");
}

void SimWindowFixture::setUp()
{
    m_messages.clear();
    SetMessageHook([this](const ShownMessage &m) { m_messages << m; });
    Settings::Open()->clear();
    startModule();
}

void SimWindowFixture::startModule(const QStringList &extra)
{
    // Also called in the middle of a test to restart with other options, so the old window goes
    // before the library it was built on.
    m_window.reset();
    m_lib.reset();
    m_sim = std::make_unique<SimProcess>();
    // The process id keeps test programs running side by side out of each other's log.
    m_simLog = QDir::temp().filePath(QStringLiteral("kv_e2e_%1.log").arg(QCoreApplication::applicationPid()));
    QFile::remove(m_simLog);
    QVERIFY2(m_sim->start(QStringList{"--freeze", "--log", m_simLog} + extra), qPrintable(m_sim->error()));
    PortMap map;
    // Only COM1 exists for this window, whatever devices the machine has.
    for (int p = 2; p <= 100; ++p)
        map.setOverride(p, QStringLiteral("/nonexistent/com%1").arg(p));
    map.setOverride(1, m_sim->device());
    m_lib = std::make_unique<QtPComm>(map);
    m_window = std::make_unique<frmMain>(*m_lib, m_tick);
    m_window->show();
    QCOMPARE(get<QComboBox>("ComboPort")->currentText(), QString("COM1"));
    QVERIFY(openPort("9600"));
    get<QLineEdit>("Slaveaddr")->setText("1");
}

void SimWindowFixture::tearDown()
{
    m_window.reset();
    m_lib.reset();
    m_sim.reset();
    QFile::remove(m_simLog);
    SetMessageHook({});
}

bool SimWindowFixture::openPort(const char *baud)
{
    get<QComboBox>("Combt")->setCurrentText(QString::fromLatin1(baud));
    click("cmdOpenPort");
    return m_window->oComm()->PortOpen();
}

bool SimWindowFixture::reopenPort(const char *baud)
{
    click("cmdClosePort");
    return openPort(baud);
}

void SimWindowFixture::enter(const QString &control, const QString &value)
{
    WindowControls::Enter(*m_window, control, value);
}

QString SimWindowFixture::shown(const QString &control)
{
    return WindowControls::Shown(*m_window, control);
}

void SimWindowFixture::clickAndWaitEcho(QPushButton *button)
{
    // Counted before the click, so answers already in the monitor do not end the wait; exactly one
    // more must appear.
    const int before = int(monitor().count("接收: "));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(int(monitor().count("接收: ")), before + 1);
}
