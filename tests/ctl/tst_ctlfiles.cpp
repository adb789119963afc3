#include "ctlfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What kv7310ctl writes to, as a user meets it: a full disk, a device node or FIFO as the target, a
// standard output that takes nothing.
class TstCtlFiles : public QObject, CtlFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }

    void fullDiskLeavesTheBackupUntouched();
    void specialFileTargetIsWrittenInPlace();
    void failedStandardOutputExitsOne();
};

void TstCtlFiles::fullDiskLeavesTheBackupUntouched()
{
    // A 64 KB file system, full but for the good backup already on it.
    const QString script = R"sh(set -u
mount -t tmpfs -o size=64k tmpfs "$2" || exit 99
printf 'good backup' > "$2/backup.json"
cat /dev/zero > "$2/fill" 2>/dev/null
"$1" dump "$2/backup.json" --port "$3"; echo "dump=$?"
"$1" watch ch1 --count 2 --interval 0.05 --csv "$2/log.csv" --port "$3"; echo "watch=$?"
echo "backup=$(cat "$2/backup.json")"
echo "files=$(ls -A "$2" | tr '\n' ' ')"
)sh";
    Result r;
    if (!inPrivateMounts(script, r))
        QSKIP("no mount namespace here (unshare -rm refused): full disk not tried");
    QVERIFY2(r.out.contains("dump=1\n") && r.out.contains("watch=1\n"), qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains("backup=good backup\n"), qPrintable(r.out));
    QVERIFY2(r.out.contains("files=backup.json fill log.csv \n"),
             qPrintable(r.out)); // no temporary file left
    QVERIFY2(r.err.contains("No space left on device") && !r.err.contains("已备份到"), qPrintable(r.err));
    QVERIFY2(!r.err.contains("已记录 2 行"), qPrintable(r.err));
}

void TstCtlFiles::specialFileTargetIsWrittenInPlace()
{
    // A device node of this test's own, bound over a file where only this namespace sees it.
    const QString script = R"sh(set -u
: > "$2/node" && mount --bind /dev/null "$2/node" || exit 99
"$1" dump "$2/node" --port "$3"; echo "dump=$?"
test -c "$2/node" && echo "still a device"
echo "files=$(ls -A "$2" | tr '\n' ' ')"
)sh";
    Result r;
    if (!inPrivateMounts(script, r))
        QSKIP("no mount namespace here (unshare -rm refused): device node not tried");
    QVERIFY2(r.out.contains("dump=0\nstill a device\nfiles=node \n"), qPrintable(r.out + r.err));

    // A FIFO gets the document through, and stays a FIFO.
    const QString fifo = m_dir.filePath("doc.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile reader(fifo);
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fd >= 0 && reader.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    const Result dumped = ctl({"dump", fifo, "--port", m_sim->device()});
    QVERIFY2(dumped.exitCode == 0, qPrintable(dumped.err));
    QVERIFY(QJsonDocument::fromJson(reader.readAll()).object().contains("settings"));
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

void TstCtlFiles::failedStandardOutputExitsOne()
{
    for (const QStringList &args :
         {QStringList{"read", "--json"}, QStringList{"dump", "-"}, QStringList{"get", "id"}}) {
        QProcess p;
        p.setStandardOutputFile("/dev/full");
        p.start(program(), args + QStringList{"--port", m_sim->device()});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        // Told once, whichever of the command and the final flush met the full device.
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.count("无法写入标准输出") == 1, qPrintable(args.join(' ') + ": " + err));
    }
}

QTEST_GUILESS_MAIN(TstCtlFiles)
#include "tst_ctlfiles.moc"
