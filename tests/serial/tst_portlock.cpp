#include "ptypeer.h"
#include "serial/ccomm.h"
#include "serial/portlock.h"
#include "serial/qtpcomm.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A program of the system that holds what it is given for a while: the holder of a test.
struct Holder
{
    QProcess process;
    bool start(const QString &program, const QStringList &args)
    {
        process.start(program, args);
        return process.waitForStarted();
    }
    ~Holder()
    {
        process.kill();
        process.waitForFinished();
    }
};

void writeLockFile(const QString &path, qint64 pid, const QString &program)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
            '\n');
}

} // namespace

// One master per port: the lock file as the serial library keeps it, and an flock on the device.
class TstPortLock : public QObject
{
    Q_OBJECT
private slots:
    void theLockFileIsTheSerialLibrarysOwn_data();
    void theLockFileIsTheSerialLibrarysOwn();
    void aHeldPortIsRefusedWithItsHolder_data();
    void aHeldPortIsRefusedWithItsHolder();
    void theWindowsOpenTellsAHeldPort();
};

void TstPortLock::theLockFileIsTheSerialLibrarysOwn_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("device") << false;
    QTest::newRow("symbolic link to it") << true;
}

void TstPortLock::theLockFileIsTheSerialLibrarysOwn()
{
    QFETCH(bool, throughLink);
    PtyPeer peer;
    QTemporaryDir dir;
    QString path = peer.slavePath();
    if (throughLink) {
        path = dir.filePath("by-id-link");
        QVERIFY(QFile::link(peer.slavePath(), path));
    }
    QSerialPort sp(path);
    QVERIFY2(sp.open(QIODevice::ReadWrite), qPrintable(sp.errorString()));
    QVERIFY2(QFileInfo::exists(PortLockFilePath(path)), qPrintable(PortLockFilePath(path)));
    QLockFile file(PortLockFilePath(path));
    qint64 pid = 0;
    QString host, app;
    QVERIFY(file.getLockInfo(&pid, &host, &app));
    QCOMPARE(pid, QCoreApplication::applicationPid());
    // What we take ourselves, the serial library refuses, under either name.
    sp.close();
    PortLock lock;
    QString error;
    QVERIFY2(lock.acquire(path, error), qPrintable(error));
    QSerialPort other(peer.slavePath());
    QVERIFY(!other.open(QIODevice::ReadWrite));
    lock.release();
    QVERIFY2(other.open(QIODevice::ReadWrite), qPrintable(other.errorString()));
}

void TstPortLock::aHeldPortIsRefusedWithItsHolder_data()
{
    QTest::addColumn<QString>("held"); // how another process holds the port
    QTest::addColumn<bool>("refused");
    QTest::newRow("lock file of a live process") << "lock file" << true;
    QTest::newRow("lock file of a process that is gone") << "stale lock file" << false;
    // Its holder was killed and a new process has its pid: it does not have the device open.
    QTest::newRow("lock file of a live process without the device") << "reused pid" << false;
    QTest::newRow("flock on the device") << "flock" << true;
    QTest::newRow("not at all") << "none" << false;
}

void TstPortLock::aHeldPortIsRefusedWithItsHolder()
{
    QFETCH(QString, held);
    QFETCH(bool, refused);
    PtyPeer peer;
    const QString device = peer.slavePath();
    const QString lockFile = PortLockFilePath(device);
    Holder holder;
    if (held == "lock file") {
        QVERIFY(holder.start("sh", {"-c", "exec sleep 60 <" + device}));
        writeLockFile(lockFile, holder.process.processId(), "sleep");
        QTRY_VERIFY(PortHolderOf(device).has_value());
    } else if (held == "reused pid") {
        QVERIFY(holder.start("sleep", {"60"}));
        writeLockFile(lockFile, holder.process.processId(), "sleep");
    } else if (held == "stale lock file") {
        QProcess gone;
        gone.start("true");
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        writeLockFile(lockFile, pid, "true");
    } else if (held == "flock") {
        QVERIFY(holder.start("flock", {"--exclusive", "--no-fork", device, "sleep", "60"}));
        // flock holds the device a moment before it becomes sleep: wait for the program it runs.
        QTRY_COMPARE(PortHolderOf(device).value_or(PortHolder{}).program, QString("sleep"));
    }
    const std::optional<PortHolder> who = PortHolderOf(device);
    QCOMPARE(who.has_value(), refused);
    if (who) {
        QCOMPARE(who->pid, holder.process.processId());
        QCOMPARE(who->program, QString("sleep"));
    }
    PortLock lock;
    QString error;
    bool ok = lock.acquire(device, error);
    int fd = -1;
    if (ok) {
        fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(fd >= 0);
        ok = LockOpenDevice(fd, device, error);
        ::close(fd);
    }
    QVERIFY2(!ok == refused, qPrintable(error));
    if (refused) {
        QCOMPARE(error,
                 QStringLiteral("串口 %1 正被进程 %2 (%3) 使用").arg(device).arg(who->pid).arg(who->program));
    } else {
        // A stale lock is taken over: the file is ours now.
        QLockFile file(lockFile);
        qint64 pid = 0;
        QString host, app;
        QVERIFY(file.getLockInfo(&pid, &host, &app));
        QCOMPARE(pid, QCoreApplication::applicationPid());
    }
    lock.release();
    if (held == "lock file" || held == "reused pid") QFile::remove(lockFile);
}

void TstPortLock::theWindowsOpenTellsAHeldPort()
{
    PtyPeer peer;
    PortMap map;
    map.setOverride(3, peer.slavePath());
    QtPComm lib(map);
    Holder holder;
    QVERIFY(holder.start("flock", {"--exclusive", "--no-fork", peer.slavePath(), "sleep", "60"}));
    QTRY_VERIFY(PortHolderOf(peer.slavePath()).has_value());
    // Held by flock only (a program that knows no lock files): still not ours to open.
    QCOMPARE(lib.sio_open(3), sio::InUse);
    lib.sio_close(3);
    holder.process.kill();
    holder.process.waitForFinished();
    QCOMPARE(lib.sio_open(3), sio::Ok);
    // And while the window holds it, kv7310ctl's lock is refused, naming this process.
    PortLock lock;
    QString error;
    QVERIFY(!lock.acquire(peer.slavePath(), error));
    QVERIFY2(error.contains(QStringLiteral("正被进程 %1 (").arg(QCoreApplication::applicationPid())),
             qPrintable(error));
    lib.sio_close(3);
}

QTEST_GUILESS_MAIN(TstPortLock)
#include "tst_portlock.moc"
