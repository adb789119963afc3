#include "app/configdialogs.h"
#include "app/monitor.h"
#include "app/msgbox.h"
#include "fakelink.h"
#include "privatetmpfs.h"
#include "simlink.h"
#include "trend/trendwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <cstring>

namespace {

enum class Writer { Backup, Monitor, Png, Svg };

const QByteArray kOld = "{\"an old file of 33 bytes\": true}";

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

QString noSpace()
{
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}

} // namespace

// What the window writes whole, on a file system that fills up: a failure leaves the old file
// byte for byte and tells the system's reason; success is told only for a complete file.
class TstFullDisk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void wholeFiles_data();
    void wholeFiles();

private:
    // Writes `path` as the user would; false with the text the user was told.
    bool write(Writer writer, const QString &path, QString &told);
};

void TstFullDisk::initTestCase()
{
    if (!PrivateTmpfs::Entered())
        QSKIP(qPrintable("no private mount namespace here, full disk not tried: " + PrivateTmpfs::Why()));
}

void TstFullDisk::init()
{
    PrivateTmpfs::Clear();
}

bool TstFullDisk::write(Writer writer, const QString &path, QString &told)
{
    switch (writer) {
    case Writer::Backup: {
        SimLink link;
        QList<ShownMessage> shown;
        SetMessageHook([&shown](const ShownMessage &m) { shown << m; });
        auto *dialog = new BackupDialog(link, path, nullptr);
        QSignalSpy done(dialog, &BackupDialog::done);
        const bool ended = done.wait(10000);
        SetMessageHook({});
        told = shown.isEmpty() ? QStringLiteral("(nothing told)") : shown.last().text;
        return ended && done.first().first().toBool();
    }
    case Writer::Monitor: {
        QPlainTextEdit box;
        Monitor monitor(&box);
        for (int i = 0; i < 200; ++i)
            monitor.append(QStringLiteral("01 03 00 28 00 08 C5 C4 发送 %1").arg(i));
        return monitor.save(path, &told);
    }
    case Writer::Png:
    case Writer::Svg: {
        FakeLink link;
        link.open = false;
        Trend::TrendWindow window(link, [&told](const QString &t) { told = t; });
        window.poller().stop();
        window.resize(800, 500);
        window.show();
        return writer == Writer::Png ? window.exportPng(path) : window.exportSvg(path);
    }
    }
    return false;
}

void TstFullDisk::wholeFiles_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("room"); // the disk has room for the new file
    const std::pair<const char *, Writer> writers[] = {{"backup", Writer::Backup},
                                                       {"monitor save", Writer::Monitor},
                                                       {"exported PNG", Writer::Png},
                                                       {"exported SVG", Writer::Svg}};
    for (const auto &[name, writer] : writers) {
        QTest::newRow(qPrintable(QStringLiteral("%1, disk full").arg(name))) << writer << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, room enough").arg(name))) << writer << true;
    }
}

void TstFullDisk::wholeFiles()
{
    QFETCH(Writer, writer);
    QFETCH(bool, room);
    const QString path = QDir(PrivateTmpfs::Path()).filePath("old.file");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(kOld) == kOld.size());
    }
    QVERIFY(PrivateTmpfs::Fill(room ? 512 * 1024 : 0));
    QString told;
    const bool ok = write(writer, path, told);
    const QStringList left = QDir(PrivateTmpfs::Path()).entryList(QDir::Files | QDir::Hidden);
    if (room) {
        QVERIFY2(ok, qPrintable(told));
        QVERIFY(contents(path).size() > kOld.size());
    } else {
        QVERIFY(!ok);
        QCOMPARE(contents(path), kOld);
        QVERIFY2(told.contains(QDir::toNativeSeparators(path)) && told.contains(noSpace()), qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("已保存")), qPrintable(told));
    }
    QCOMPARE(left, (QStringList{".filler", "old.file"})); // no temporary file stays behind
}

int main(int argc, char **argv)
{
    PrivateTmpfs::Enter(1024);
    int rc = 0;
    {
        QApplication app(argc, argv);
        TstFullDisk test;
        rc = QTest::qExec(&test, argc, argv);
    }
    PrivateTmpfs::Leave();
    return rc;
}

#include "tst_fulldisk.moc"
