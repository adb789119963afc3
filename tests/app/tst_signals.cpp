#include "app/formbuilder.h"
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "app/signals.h"
#include "ptypeer.h"
#include "serial/ccomm.h"
#include "serial/portmap.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstring>

// A logout, kill or Ctrl-C ends the tool as its close box does: the port is closed, so the serial
// lock file is gone. End to end: a child process opens a pseudo-terminal as COM1 in the real
// window and takes the signal; this process watches the lock file.
class TstSignals : public QObject
{
    Q_OBJECT
private slots:
    void closesThePort_data();
    void closesThePort();
};

namespace {

// Where the serial port library puts the lock of a device: LCK.. and the device's name under /dev
// (slashes as underscores), in the first lock folder it can use.
QString lockFileOf(const QString &device)
{
    QString name = device;
    if (name.startsWith(QLatin1String("/dev/"))) name = name.mid(5);
    name.replace(u'/', u'_');
    for (const QString &dir :
         {QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
          QStringLiteral("/var/spool/uucp"), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
          QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock"), QDir::tempPath()}) {
        const QString path = dir + QStringLiteral("/LCK..") + name;
        if (QFileInfo::exists(path)) return path;
    }
    return QString();
}

// The child: the window with COM1 open, until a signal ends it.
int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    const CloseOnSignals closer;
    SetMessageHook([](const ShownMessage &m) { std::fprintf(stderr, "message: %s\n", qPrintable(m.text)); });
    PortMap map;
    for (int p = 1; p <= 100; ++p)
        map.setOverride(p, QStringLiteral("/nonexistent/com%1").arg(p));
    map.setOverride(1, QString::fromLocal8Bit(argv[2]));
    QtPComm lib(map);
    SystemTick tick;
    auto *w = new frmMain(lib, tick);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->findChild<QComboBox *>("ComboPort")->setCurrentText("COM1");
    w->findChild<QPushButton *>("cmdOpenPort")->click();
    std::printf(w->oComm()->PortOpen() ? "OPEN\n" : "NOT OPEN\n");
    std::fflush(stdout);
    const int rc = QApplication::exec();
    std::printf("CLOSED %d\n", rc);
    std::fflush(stdout);
    return rc;
}

} // namespace

void TstSignals::closesThePort_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TstSignals::closesThePort()
{
    QFETCH(int, sig);
    PtyPeer peer;
    QVERIFY(peer.isValid());
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), peer.slavePath()});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForReadyRead(20000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("OPEN"));
    // A machine without a lock folder this user may write has no lock to lose: the exit still tells.
    const QString lock = lockFileOf(peer.slavePath());
    if (lock.isEmpty()) qWarning("no lock file for %s", qPrintable(peer.slavePath()));

    QCOMPARE(::kill(pid_t(child.processId()), sig), 0);
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit); // not killed by the signal: it closed
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAll().trimmed(), QByteArray("CLOSED 0"));
    if (!lock.isEmpty()) QVERIFY2(!QFileInfo::exists(lock), qPrintable(lock));
}

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TstSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signals.moc"
