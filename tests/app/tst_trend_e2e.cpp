#include "app/configdialogs.h"
#include "app/frmmain.h"
#include "app/mainmenu.h"
#include "app/msgbox.h"
#include "serial/ccomm.h"
#include "serial/portmap.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"
#include "settings/settings.h"
#include "simprocess.h"
#include "trend/trendwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>
#include <memory>

namespace {

// A simulated module and a window on it, port open at 9600, station 1.
struct Bench
{
    SimProcess sim;
    QString log;
    std::unique_ptr<QtPComm> lib;
    std::unique_ptr<frmMain> window;
    SystemTick tick;

    bool start(const QStringList &extra, const QString &logPath, const QString &baud = "9600")
    {
        log = logPath;
        QFile::remove(log);
        if (!sim.start(QStringList{"--freeze", "--log", log} + extra)) return false;
        PortMap map;
        for (int p = 2; p <= 100; ++p)
            map.setOverride(p, QStringLiteral("/nonexistent/com%1").arg(p));
        map.setOverride(1, sim.device());
        lib = std::make_unique<QtPComm>(map);
        window = std::make_unique<frmMain>(*lib, tick);
        window->show();
        window->findChild<QComboBox *>("Combt")->setCurrentText(baud);
        QTest::mouseClick(window->findChild<QPushButton *>("cmdOpenPort"), Qt::LeftButton);
        window->findChild<QLineEdit *>("Slaveaddr")->setText("1");
        return window->oComm()->PortOpen();
    }
    void closePort() { QTest::mouseClick(window->findChild<QPushButton *>("cmdClosePort"), Qt::LeftButton); }
    QString simLog() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    ~Bench() { QFile::remove(log); }
};

// kv7310ctl dump of a module, as text; empty on failure.
QByteArray ctlDump(const QString &device, const QString &path)
{
    QProcess ctl;
    ctl.start(qEnvironmentVariable("KV7310CTL"),
              {"dump", path, "--port", device, "--baud", "9600", "--station", "1"});
    if (!ctl.waitForFinished(30000) || ctl.exitCode() != 0) {
        qWarning() << ctl.readAllStandardError();
        return {};
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The trend, backup and restore of the real window over the transaction queue, against the
// simulated module on a pseudo-terminal.
class TstTrendE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void trendPollsThroughTheQueueAndPausesWhenThePortCloses();
    void backupIsTheDumpAndRestoresOntoAnotherModule();
    void aBadFileWritesNothing();
    void closingTheWindowEndsTrendAndBackup();
    void aBackupTellsWhyItStopped_data();
    void aBackupTellsWhyItStopped();
    void aWriteThroughTheWindowLeavesAMarkOnTheTrend();
    void aLateModuleGetsEveryTickDoneOrMarked_data();
    void aLateModuleGetsEveryTickDoneOrMarked();
    void logsOfCtlWatchAndOfTheTrendOpenWithTheSameSamples();
    void aCtlLogOfALostGatewayOpensWithItsGaps();

private:
    QList<ShownMessage> m_messages;
    QTemporaryDir m_dir;
};

void TstTrendE2E::initTestCase()
{
    if (SimProcess::program().isEmpty() || qEnvironmentVariable("KV7310CTL").isEmpty())
        QSKIP("kv7310sim or kv7310ctl is not built (KV7310SIM, KV7310CTL unset)");
}

void TstTrendE2E::init()
{
    m_messages.clear();
    SetMessageHook([this](const ShownMessage &m) { m_messages << m; });
    Settings::Open()->clear();
}

void TstTrendE2E::cleanup()
{
    SetMessageHook({});
}

void TstTrendE2E::trendPollsThroughTheQueueAndPausesWhenThePortCloses()
{
    Bench bench;
    QVERIFY2(bench.start({"--set", "0028=253", "--set", "002A=0xF800"}, m_dir.filePath("sim-trend.log")),
             qPrintable(bench.sim.error()));
    bench.window->menu()->trend()->trigger();
    Trend::TrendWindow *trend = bench.window->trend();
    QVERIFY(trend && trend->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(trend->store().size() >= 2, 10000);
    const Trend::SampleStore &store = trend->store();
    QCOMPARE(store.status(0), Trend::RowStatus::Ok);
    QCOMPARE(*store.value(0, 0), 25.3);
    QVERIFY(!store.value(0, 2)); // F800: a gap
    // One read of all eight, at the station in the box, and none of it in the monitor.
    QVERIFY(bench.simLog().contains("01 03 00 28 00 08"));
    QVERIFY(!bench.window->findChild<QPlainTextEdit *>("txtMonitor")
                 ->toPlainText()
                 .contains("01 03 00 28 00 08"));
    // A click still gets its answer while the trend runs.
    QTest::mouseClick(bench.window->findChild<QPushButton *>("Command8"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(bench.window->findChild<QLineEdit *>("CH1")->text(), QString("25.3"), 10000);
    // The port closes: gap rows, and the window says why.
    bench.closePort();
    const std::size_t before = store.size();
    QTRY_VERIFY_WITH_TIMEOUT(store.size() >= before + 2, 10000);
    QCOMPARE(store.status(store.size() - 1), Trend::RowStatus::PortClosed);
    QVERIFY(trend->findChild<QLabel *>("lblStatus")->text().startsWith("串口未打开，曲线暂停"));
    trend->close();
}

void TstTrendE2E::backupIsTheDumpAndRestoresOntoAnotherModule()
{
    const QString file = m_dir.filePath("a.json");
    QByteArray dumpA;
    {
        Bench a;
        QVERIFY2(a.start({"--set", "02F8=15", "--set", "00DC=0x10", "--set", "05F0=3000"},
                         m_dir.filePath("sim-a.log")),
                 qPrintable(a.sim.error()));
        BackupDialog *backup = a.window->backupTo(file);
        QVERIFY(backup);
        QSignalSpy done(backup, &BackupDialog::done);
        QVERIFY(done.wait(30000));
        QCOMPARE(done.first().first().toBool(), true);
        QCOMPARE(m_messages.last().text, QString("模块配置已保存到 %1").arg(QDir::toNativeSeparators(file)));
        a.closePort();
        dumpA = ctlDump(a.sim.device(), m_dir.filePath("a-ctl.json"));
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), dumpA); // one document, whoever made it

    Bench b;
    QVERIFY2(b.start({"--set", "001F=6"}, m_dir.filePath("sim-b.log")), qPrintable(b.sim.error()));
    RestoreDialog *restore = b.window->restoreFrom(file);
    QVERIFY(restore);
    QSignalSpy compared(restore, &RestoreDialog::compared);
    QVERIFY(compared.wait(30000));
    auto *table = restore->findChild<QTableWidget *>("tblDifferences");
    QStringList rows;
    for (int i = 0; i < table->rowCount(); ++i)
        rows << QStringList{table->item(i, 0)->text(), table->item(i, 1)->text(), table->item(i, 2)->text(),
                            table->item(i, 0)->checkState() == Qt::Checked ? "x" : ""}
                    .join('|');
    QCOMPARE(rows, (QStringList{"传感器输入类型 (sensor_type)|PT100|K|x", "偏移值 CH1 (offset1)|0|1.5|x",
                                "B值 (b_value)|3950|3000|x", "波特率 (baud)|19200|9600|"}));
    QSignalSpy written(restore, &RestoreDialog::written);
    QTest::mouseClick(restore->findChild<QPushButton *>("cmdWrite"), Qt::LeftButton);
    QVERIFY(written.wait(30000));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(table->item(i, 3)->text(), QString("已写入"));
    QCOMPARE(table->item(3, 3)->text(), QString());
    restore->close();
    b.closePort();
    // B now holds A's settings; its line stays as it was.
    const QByteArray dumpB = ctlDump(b.sim.device(), m_dir.filePath("b-ctl.json"));
    QVERIFY(dumpB.contains("\"sensor_type\": \"K\""));
    QVERIFY(dumpB.contains("\"offset1\": 1.5"));
    QVERIFY(dumpB.contains("\"b_value\": 3000"));
    QVERIFY(dumpB.contains("\"baud\": \"19200\""));
}

void TstTrendE2E::aBadFileWritesNothing()
{
    Bench b;
    QVERIFY2(b.start({}, m_dir.filePath("sim-bad.log")), qPrintable(b.sim.error()));
    const QString file = m_dir.filePath("bad.json");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        R"({"module": "KV7310", "format": 2, "calibration": {"offset1": 1.5, "offset1": 2, "b_value": "x"}})");
    f.close();
    QVERIFY(!b.window->restoreFrom(file));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages[0].text.startsWith(
        QString("文件 %1 无法使用，未写入任何值:\n").arg(QDir::toNativeSeparators(file))));
    QVERIFY(!b.simLog().contains(" 06 ") && !b.simLog().contains(" 10 "));
    // A good file at the broadcast address: refused in the dialog, whose bar then stands still.
    const QString good = m_dir.filePath("good.json");
    QFile g(good);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write(R"({"module": "KV7310", "format": 2, "calibration": {"offset1": 1.5}})");
    g.close();
    b.window->findChild<QLineEdit *>("Slaveaddr")->setText("0");
    RestoreDialog *restore = b.window->restoreFrom(good);
    QVERIFY(restore);
    QSignalSpy compared(restore, &RestoreDialog::compared);
    QVERIFY(compared.wait(10000));
    QCOMPARE(restore->findChild<QLabel *>("lblInfo")->text(),
             QString("读取模块失败，未写入任何值: 恢复需要模块自己的站地址，不能用广播地址0"));
    auto *bar = restore->findChild<QProgressBar *>();
    QVERIFY(bar->maximum() > bar->minimum()); // an equal range is Qt's busy indicator
    QVERIFY(!restore->findChild<QPushButton *>("cmdWrite")->isEnabled());
    restore->close();
    QVERIFY(!b.simLog().contains(" 06 ") && !b.simLog().contains(" 10 "));
    // And with the port closed, neither starts.
    b.closePort();
    QVERIFY(!b.window->backupTo(m_dir.filePath("x.json")));
    QCOMPARE(m_messages.last().text, QString("串口未打开!"));
    QVERIFY(!QFile::exists(m_dir.filePath("x.json")));
}

void TstTrendE2E::closingTheWindowEndsTrendAndBackup()
{
    Bench b;
    QVERIFY2(b.start({}, m_dir.filePath("sim-close.log")), qPrintable(b.sim.error()));
    b.window->menu()->trend()->trigger();
    QPointer<Trend::TrendWindow> trend = b.window->trend();
    QVERIFY(b.window->backupTo(m_dir.filePath("late.json")));
    QTRY_VERIFY_WITH_TIMEOUT(b.simLog().contains(" 03 "), 10000); // a request is on the line
    b.window.reset();
    QVERIFY(!trend || !trend->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(m_dir.filePath("late.json")));
    QCOMPARE(m_messages.size(), 0);
}

void TstTrendE2E::aBackupTellsWhyItStopped_data()
{
    QTest::addColumn<QString>("stop"); // a command to the module, or "cancel": the user's button
    QTest::addColumn<QString>("reason");
    QTest::newRow("module falls silent") << "fault silent"
                                         << "无应答";
    QTest::newRow("module gone with its line") << "quit"
                                               << "串口已断开";
    QTest::newRow("user cancels") << "cancel"
                                  << "已取消";
}

void TstTrendE2E::aBackupTellsWhyItStopped()
{
    QFETCH(QString, stop);
    QFETCH(QString, reason);
    Bench b;
    QVERIFY2(b.start({}, m_dir.filePath("sim-stop.log")), qPrintable(b.sim.error()));
    const QString file = m_dir.filePath("stopped.json");
    BackupDialog *backup = b.window->backupTo(file);
    QVERIFY(backup);
    QSignalSpy done(backup, &BackupDialog::done);
    // Midway: the module has taken the first read.
    QTRY_VERIFY_WITH_TIMEOUT(b.simLog().contains(" 03 "), 10000);
    if (stop == "cancel") {
        QPushButton *button = nullptr;
        for (QPushButton *p : backup->findChildren<QPushButton *>())
            if (p->text() == "取消") button = p;
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (stop == "quit") {
        b.sim.command(stop); // its answer may be lost with the module
    } else {
        QVERIFY(b.sim.command(stop));
    }
    QVERIFY(!done.isEmpty() || done.wait(30000)); // a cancel ends it at once
    QCOMPARE(done.first().first().toBool(), false);
    QVERIFY(!QFile::exists(file));
    const auto told = std::find_if(m_messages.cbegin(), m_messages.cend(), [](const ShownMessage &m) {
        return m.text.startsWith("备份未完成，未保存文件: ");
    });
    QVERIFY(told != m_messages.cend());
    if (stop == "cancel")
        QCOMPARE(told->text, QString("备份未完成，未保存文件: 已取消"));
    else
        QVERIFY2(QRegularExpression("^备份未完成，未保存文件: 读取寄存器 [0-9A-F]{4} 失败: " + reason + "$")
                     .match(told->text)
                     .hasMatch(),
                 qPrintable(told->text));
}

void TstTrendE2E::aWriteThroughTheWindowLeavesAMarkOnTheTrend()
{
    Bench b;
    QVERIFY2(b.start({"--set", "02F8=1", "--set", "00DC=0"}, m_dir.filePath("sim-mark.log")),
             qPrintable(b.sim.error()));
    b.window->menu()->trend()->trigger();
    Trend::TrendWindow *trend = b.window->trend();
    QVERIFY(trend);
    // The trend reads the sensor type once: PT100 gives CH1 to CH4 their unit.
    QTRY_COMPARE_WITH_TIMEOUT(trend->units()[0], QString("°C"), 10000);
    QTest::mouseClick(b.window->findChild<QPushButton *>("Command2"), Qt::LeftButton); // 读取 offset1
    auto *box = b.window->findChild<QLineEdit *>("just1");
    QTRY_COMPARE_WITH_TIMEOUT(box->text(), QString("0.1"), 10000);
    QVERIFY(trend->marks().isEmpty()); // a read is no mark
    box->setText("0.5");
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QTest::mouseClick(b.window->findChild<QPushButton *>("Command3"), Qt::LeftButton); // 设置 offset1
    QTRY_COMPARE_WITH_TIMEOUT(trend->marks().size(), 1, 10000);
    QCOMPARE(trend->marks()[0].text, QString("CH1偏移值 0.1→0.5"));
    QVERIFY(trend->marks()[0].msecs >= before &&
            trend->marks()[0].msecs <= QDateTime::currentMSecsSinceEpoch());
    trend->close();
}

void TstTrendE2E::logsOfCtlWatchAndOfTheTrendOpenWithTheSameSamples()
{
    QTemporaryDir folder;
    Bench b; // the module's values frozen: both logs read the same
    QVERIFY2(b.start({"--set", "0028=253", "--set", "002A=0xF800"}, m_dir.filePath("sim-logs.log")),
             qPrintable(b.sim.error()));
    b.window->menu()->trend()->trigger();
    Trend::TrendWindow *trend = b.window->trend();
    QVERIFY(trend && trend->startRecording(folder.path()));
    QTRY_VERIFY_WITH_TIMEOUT(trend->store().size() >= 3, 20000);
    const QString trendLog = trend->recorder().currentFile();
    trend->close();
    b.closePort();
    const QString ctlLog = folder.filePath("watch.csv");
    QProcess ctl;
    ctl.start(qEnvironmentVariable("KV7310CTL"),
              {"watch", "--csv", ctlLog, "--count", "3", "--interval", "0.5", "--port", b.sim.device(),
               "--baud", "9600", "--station", "1"});
    QVERIFY(ctl.waitForFinished(30000));
    QCOMPARE(ctl.exitCode(), 0);
    QStringList told;
    Trend::TrendWindow a({trendLog}, [&](const QString &t) { told << t; });
    Trend::TrendWindow c({ctlLog}, [&](const QString &t) { told << t; });
    QVERIFY(a.loaded() && c.loaded());
    QCOMPARE(told, QStringList{});
    QCOMPARE(c.store().size(), std::size_t(3));
    QVERIFY(a.store().size() >= 3);
    for (std::size_t i = 0; i < 3; ++i)
        for (int s = 0; s < 8; ++s)
            QCOMPARE(c.store().value(i, s), a.store().value(i, s));
    QCOMPARE(*c.store().value(0, 0), 25.3);
    QVERIFY(!c.store().value(0, 2)); // the failed channel is a gap in both
}

// kv7310ctl's log of a gateway that went away for good: the samples it could not read are gaps of
// a port that was gone, after the samples that came.
void TstTrendE2E::aCtlLogOfALostGatewayOpensWithItsGaps()
{
    QTemporaryDir folder;
    auto sim = std::make_unique<SimProcess>();
    QVERIFY2(sim->start({"--freeze"}, SimProcess::Reach::Tcp), qPrintable(sim->error()));
    const QString csv = folder.filePath("outage.csv");
    QProcess ctl;
    ctl.start(qEnvironmentVariable("KV7310CTL"), {"watch", "--csv", csv, "--count", "20", "--interval", "0.3",
                                                  "--port", "tcp://" + sim->address()});
    QVERIFY(ctl.waitForStarted(5000));
    const auto lines = [&csv] {
        QFile f(csv);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(lines() >= 3, 20000); // the header and two samples
    sim.reset();
    QVERIFY(ctl.waitForFinished(60000));
    QCOMPARE(ctl.exitCode(), 1);
    QStringList told;
    Trend::TrendWindow trend({csv}, [&](const QString &t) { told << t; });
    QVERIFY(trend.loaded());
    QCOMPARE(told, QStringList{});
    const Trend::SampleStore &store = trend.store();
    QCOMPARE(store.size(), std::size_t(20));
    std::size_t lost = 0;
    for (std::size_t i = 0; i < store.size(); ++i) {
        const Trend::RowStatus status = store.status(i);
        if (status == Trend::RowStatus::Ok) {
            QCOMPARE(store.value(i, 0), std::optional<double>(25.3));
            continue;
        }
        // A tick that passed while a read still waited reads as no answer: a gap as well.
        QVERIFY2(status == Trend::RowStatus::PortClosed || status == Trend::RowStatus::NoReply,
                 qPrintable(QString::number(i)));
        QVERIFY(!store.value(i, 0));
        if (status == Trend::RowStatus::PortClosed) ++lost;
    }
    QCOMPARE(store.status(0), Trend::RowStatus::Ok);
    QCOMPARE(store.status(store.size() - 1), Trend::RowStatus::PortClosed);
    QVERIFY(lost >= 1);
}

void TstTrendE2E::aLateModuleGetsEveryTickDoneOrMarked_data()
{
    QTest::addColumn<int>("lateMs"); // how much later than at once the module answers
    QTest::newRow("40 ms late") << 40;
    QTest::newRow("80 ms late") << 80;
    QTest::newRow("300 ms late") << 300;
}

void TstTrendE2E::aLateModuleGetsEveryTickDoneOrMarked()
{
    QFETCH(int, lateMs);
    Bench b;
    QVERIFY2(b.start({"--baud", "115200", "--fault", QString("late:%1").arg(lateMs)},
                     m_dir.filePath("sim-late.log"), "115200"),
             qPrintable(b.sim.error()));
    b.window->menu()->trend()->trigger();
    Trend::TrendWindow *trend = b.window->trend();
    QVERIFY(trend);
    Trend::Poller &poller = trend->poller();
    auto *floor = trend->findChild<QLabel *>("lblFloor");
    QCOMPARE(floor->text(), QString("最短 0.5 秒")); // the line's time alone, nothing measured yet
    // When each tick was skipped; the floor shown at each row once its read has ended; and the
    // interval in force from each moment it may have moved (a read ended, the user chose).
    QList<qint64> skips;
    std::map<qint64, int> floorAt;
    std::multimap<qint64, int> intervalFrom;
    const auto now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    intervalFrom.emplace(0, poller.intervalMs()); // its first tick came with the window
    connect(&poller, &Trend::Poller::tickSkipped, trend, [&] { skips << now(); });
    connect(&poller, &Trend::Poller::row, trend,
            [&](std::int64_t msecs, const Trend::Values &, Trend::RowStatus) {
                intervalFrom.emplace(now(), poller.intervalMs());
                QCOMPARE(floor->text(), QString("最短 %1 秒").arg(poller.floorMs() / 1000.0));
                floorAt[msecs] = poller.floorMs();
            });
    trend->findChild<QDoubleSpinBox *>("spnInterval")->setValue(0.5);
    intervalFrom.emplace(now(), poller.intervalMs());
    QVERIFY(trend->startRecording(m_dir.path()));
    const std::size_t first = trend->store().size();
    QTRY_VERIFY_WITH_TIMEOUT(trend->store().size() >= first + 12, 60000);
    const QString file = trend->recorder().currentFile();
    trend->stopRecording();

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    QVERIFY(lines.size() >= 12);
    QVERIFY(lines.takeLast().isEmpty()); // every row ended
    lines.removeFirst();                 // the header
    QList<qint64> rows;
    for (const QByteArray &line : lines) {
        const QDateTime at =
            QDateTime::fromString(QString::fromLatin1(line.left(line.indexOf(','))), Qt::ISODateWithMs);
        QVERIFY2(at.isValid(), line.constData());
        rows << at.toMSecsSinceEpoch();
    }
    // Between two rows every tick that made none is counted: a gap of n intervals holds n - 1
    // skipped ticks. A tick late by up to nine tenths of an interval (a loaded machine) is no
    // tick lost; the interval may have moved with the floor meanwhile.
    for (int i = 1; i < rows.size(); ++i) {
        const qint64 gap = rows[i] - rows[i - 1];
        auto from = intervalFrom.upper_bound(rows[i - 1]);
        --from; // the one in force at the earlier row's tick
        int most = from->second, least = from->second;
        for (auto it = from; it != intervalFrom.end() && it->first <= rows[i]; ++it) {
            most = std::max(most, it->second);
            least = std::min(least, it->second);
        }
        const auto k = std::count_if(skips.cbegin(), skips.cend(),
                                     [&](qint64 t) { return t > rows[i - 1] && t < rows[i]; });
        const QString what = QString("rows %1 and %2: %3 ms apart, %4 skipped, interval %5..%6 ms")
                                 .arg(i - 1)
                                 .arg(i)
                                 .arg(gap)
                                 .arg(k)
                                 .arg(least)
                                 .arg(most);
        QVERIFY2(k >= (gap - most * 9 / 10) / most, qPrintable(what));
        QVERIFY2(k <= std::llround(double(gap) / least), qPrintable(what));
        // A tick skipped: the earlier row's read was still out then, and the floor has taken in
        // at least that long.
        const auto skip =
            std::find_if(skips.cbegin(), skips.cend(), [&](qint64 t) { return t > rows[i - 1]; });
        if (k > 0) QVERIFY2(floorAt[rows[i - 1]] >= *skip - rows[i - 1], qPrintable(what));
    }
    // This window's line judges a reply no sooner than 400 ms after its last byte (a quiet of
    // more than 100 ms, then Timer1): the floor holds the module's lateness on top of that, in
    // tenths of a second. The status line says how many ticks went and why.
    QVERIFY2(poller.floorMs() >= (lateMs + 400 + 99) / 100 * 100, qPrintable(floor->text()));
    QVERIFY(poller.intervalMs() >= poller.floorMs());
    QCOMPARE(poller.skipped(), int(skips.size()));
    const QString status = trend->findChild<QLabel *>("lblStatus")->text();
    if (!skips.isEmpty())
        QVERIFY2(status.contains(QString("漏采 %1 次 (上一次读取未完成)").arg(skips.size())),
                 qPrintable(status));
    trend->close();
}

QTEST_MAIN(TstTrendE2E)
#include "tst_trend_e2e.moc"
