#include "busfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>

// kv7310ctl on a bus of several modules, and on an adapter that vanishes or moves: the stations
// read, watched, backed up and restored, the line followed by its identity.
class TstCtlStations : public QObject, BusFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }

    void watchResumesAfterUnplug_data();
    void watchResumesAfterUnplug();
    void scanListsEveryModuleOfABus();
    void badStationListIsUsageError();
    void severalStationsReadAndWatched();
    void watchFollowsTheAdapterByItsIdentity();
    void severalStationsBackedUpAndRestored();
};

void TstCtlStations::watchResumesAfterUnplug_data()
{
    QTest::addColumn<bool>("bus"); // three modules asked in turn, or one
    QTest::newRow("one module") << false;
    QTest::newRow("three stations") << true;
}

// The adapter pulled for many samples, then plugged in again: a row for every sample, the loss told
// once for the line and its end once.
void TstCtlStations::watchResumesAfterUnplug()
{
    QFETCH(bool, bus);
    LineRelay::Options o;
    o.link = m_dir.filePath(QStringLiteral("ttyUSB-watch-%1").arg(bus));
    LineRelay relay(o);
    std::vector<std::unique_ptr<SimProcess>> sims;
    if (bus) {
        QVERIFY2(startBus(relay, sims), qPrintable(relay.error()));
    } else {
        sims.push_back(startSim({}));
        QVERIFY(sims.back());
        QVERIFY2(relay.addModule(sims.back()->device()) && relay.start(), qPrintable(relay.error()));
    }
    const QString csv = m_dir.filePath(QStringLiteral("unplug-%1.csv").arg(bus));
    QProcess p;
    p.start(program(), QStringList{"watch", "ch1", "--interval", "0.1", "--count", "600", "--timeout", "200",
                                   "--csv", csv, "--port", relay.path()} +
                           (bus ? QStringList{"--stations", "2,5,7"} : QStringList{}));
    QVERIFY(p.waitForStarted());
    auto rows = [&] { return logRows(csv); };
    // Rows of "time,[station,]ch1,status": a value and "ok", or no value and the log's word for a
    // port that is gone (or for a tick that passed while a read still waited).
    const QRegularExpression valueRow(bus ? QStringLiteral(",[257],20\\.[257],ok$")
                                          : QStringLiteral(",25\\.3,ok$"));
    const QRegularExpression lostRow(QStringLiteral(",,串口未打开$"));
    const QRegularExpression gapRow(QStringLiteral(",,(串口未打开|未采样)$"));
    QTRY_VERIFY_WITH_TIMEOUT(rows().size() >= 3, 20000);
    relay.unplug();
    QTRY_VERIFY_WITH_TIMEOUT(rows().filter(lostRow).size() >= 6, 20000);
    QVERIFY(relay.plug());
    const qsizetype before = rows().size();
    QTRY_VERIFY_WITH_TIMEOUT(
        rows().mid(before).filter(valueRow).size() >= 3 && rows().last().contains(valueRow), 20000);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(10000));
    const QStringList all = rows();
    // Values, then the gap, then values again.
    QVERIFY2(all.first().contains(valueRow), qPrintable(all.first()));
    QVERIFY2(all.last().contains(valueRow), qPrintable(all.last()));
    const qsizetype firstGap =
        std::find_if(all.begin(), all.end(), [&](const QString &row) { return row.contains(gapRow); }) -
        all.begin();
    QVERIFY(firstGap > 0 && firstGap < all.size());
    QVERIFY(all.mid(firstGap).filter(valueRow).size() >= 3);
    // Every row is one or the other.
    QCOMPARE(all.filter(valueRow).size() + all.filter(gapRow).size(), all.size());
    // What failed names the port once, and it is told once for the whole outage, as its end is.
    const QStringList told = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : told)
        QVERIFY2(line.count(relay.path()) <= 1, qPrintable(line));
    const QStringList named = told.filter(relay.path());
    QVERIFY2(named.size() == 2 && !named[0].contains("读数已恢复") &&
                 named[1] == QStringLiteral("kv7310ctl: 读数已恢复 (%1)").arg(relay.path()),
             qPrintable(told.join(u'\n')));
}

// Three modules on one line: each found at its own station, none taken for another.
void TstCtlStations::scanListsEveryModuleOfABus()
{
    std::vector<std::unique_ptr<SimProcess>> sims;
    LineRelay::Options o;
    o.link = m_dir.filePath("ttyUSB-bus");
    LineRelay relay(o);
    for (const int station : {2, 5, 7}) {
        sims.push_back(startSim(
            {"--station", QString::number(station), "--set", QStringLiteral("0021=%1").arg(1000 + station)}));
        QVERIFY(sims.back());
        QVERIFY(relay.addModule(sims.back()->device()));
    }
    QVERIFY(relay.start());
    const Result r = ctl({"scan", "--stations", "1-8", "--rates", "9600", "--timeout", "200", "--ports",
                          "COM9", "--port", "COM9=" + relay.path()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList lines = r.out.trimmed().split(u'\n');
    QCOMPARE(lines.size(), 3);
    for (const int station : {2, 5, 7})
        QVERIFY2(r.out.contains(QRegularExpression(
                     QStringLiteral(R"(COM9 +\S+ +9600 +站 %1 +ID %2)").arg(station).arg(1000 + station))),
                 qPrintable(r.out));
}

void TstCtlStations::badStationListIsUsageError()
{
    for (const char *list : {"0-5", "1-248", "5-1", "a", "1-2-3"}) {
        const Result r = ctl({"scan", "--stations", list, "--ports", "/dev/null"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("--stations 的参数无效: %1").arg(list)), qPrintable(r.err));
    }
}

// One command over a line of three modules and a station nobody answers: every module's values in
// its own row, the silent one's row empty with the reason, and a summary that names it.
void TstCtlStations::severalStationsReadAndWatched()
{
    LineRelay relay({});
    std::vector<std::unique_ptr<SimProcess>> sims;
    QVERIFY2(startBus(relay, sims), qPrintable(relay.error()));
    const QStringList line{"--timeout", "200", "--port", relay.path()};
    const Result read = ctl(QStringList{"read", "ch1", "ch2", "--csv", "--stations", "9,2-5,7"} + line);
    QCOMPARE(read.exitCode, 1);
    QStringList rows = read.out.trimmed().split(u'\n');
    QCOMPARE(rows.size(), 1 + 6);
    QCOMPARE(rows[0], QStringLiteral("time,station,ch1,ch2,status"));
    const QStringList expected{",2,20.2,24.8,ok", ",3,,,模块无应答", ",4,,,模块无应答",
                               ",5,20.5,24.8,ok", ",7,20.7,24.8,ok", ",9,,,模块无应答"};
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(rows[i + 1].endsWith(expected[i]), qPrintable(rows[i + 1]));
    for (const char *summary :
         {"站 2: 完成", "站 3: 失败 (模块无应答)", "站 7: 完成", "3 个站完成, 3 个站失败"})
        QVERIFY2(read.err.contains(QString::fromUtf8(summary)), qPrintable(read.err));

    const QString csv = m_dir.filePath("bus.csv");
    const Result watch = ctl(
        QStringList{"watch", "ch1", "--interval", "1", "--count", "2", "--csv", csv, "--stations", "2,5,9"} +
        line);
    QCOMPARE(watch.exitCode, 1);
    QVERIFY2(watch.err.contains("站 9: 失败 (2 次读取失败, 最后: 模块无应答)"), qPrintable(watch.err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    rows = QString::fromUtf8(f.readAll()).trimmed().split(u'\n');
    QCOMPARE(rows.size(), 1 + 2 * 3);
    QCOMPARE(rows[0], QStringLiteral("time,station,ch1,status"));
    for (int tick = 0; tick < 2; ++tick) {
        const QStringList row = rows.mid(1 + 3 * tick, 3);
        QVERIFY2(row[0].endsWith(",2,20.2,ok") && row[1].endsWith(",5,20.5,ok") &&
                     row[2].endsWith(",9,,模块无应答"),
                 qPrintable(row.join(u' ')));
    }

    // Each station's row has its own failure, the first sample's too (read before the header,
    // while the others were asked); each is told once.
    QVERIFY2(sims[1]->command("fault exception:2"), qPrintable(sims[1]->error()));
    const QString failing = m_dir.filePath("failing.csv");
    const Result apart = ctl(QStringList{"watch", "ch1", "--interval", "0.5", "--count", "3", "--csv",
                                         failing, "--stations", "2,5,9"} +
                             line);
    QCOMPARE(apart.exitCode, 1);
    QFile g(failing);
    QVERIFY(g.open(QIODevice::ReadOnly));
    rows = QString::fromUtf8(g.readAll()).trimmed().split(u'\n');
    QCOMPARE(rows.size(), 1 + 3 * 3);
    for (int tick = 0; tick < 3; ++tick) {
        const QStringList row = rows.mid(1 + 3 * tick, 3);
        QVERIFY2(row[0].endsWith(",2,20.2,ok") && row[1].endsWith(",5,,从站返回异常: 02 非法数据地址") &&
                     row[2].endsWith(",9,,模块无应答"),
                 qPrintable(row.join(u' ')));
    }
    QCOMPARE(apart.err.count(QStringLiteral("模块无应答 (")), 1);
    QCOMPARE(apart.err.count(QStringLiteral("02 非法数据地址 (")), 1);
}

// The adapter, opened by its device name, is pulled and comes back under another: watch finds it by
// its by-id link (a fake by-id folder, the link moving from one pseudo-terminal to another), says
// where it went and logs on. While it is away the old name, taken by another device, is not used.
void TstCtlStations::watchFollowsTheAdapterByItsIdentity()
{
    auto sim = startSim({});
    QVERIFY(sim);
    const QString byId = m_dir.filePath("by-id");
    QVERIFY(QDir().mkpath(byId));
    LineRelay::Options o;
    o.link = byId + "/usb-KV_Adapter_SN7-if00-port0";
    LineRelay relay(o);
    QVERIFY2(relay.addModule(sim->device()) && relay.start(), qPrintable(relay.error()));
    const QString first = QFileInfo(relay.path()).canonicalFilePath();
    const QString csv = m_dir.filePath("moved.csv");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KV7310_BY_ID_DIR", byId);
    p.setProcessEnvironment(env);
    p.start(program(), {"watch", "ch1", "--interval", "0.1", "--count", "400", "--timeout", "200", "--csv",
                        csv, "--port", first});
    QVERIFY(p.waitForStarted());
    auto rows = [&] { return logRows(csv); };
    const QRegularExpression valueRow(QStringLiteral(",25\\.3,ok$"));
    QTRY_VERIFY_WITH_TIMEOUT(rows().size() >= 3, 20000);
    relay.unplug();
    QTRY_VERIFY_WITH_TIMEOUT(rows().filter(valueRow).size() < rows().size() - 2, 20000);
    // Another device takes the old name once kv7310ctl let it go; the adapter comes back under a
    // new one.
    const int spare = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(spare >= 0);
    QVERIFY(::grantpt(spare) == 0 && ::unlockpt(spare) == 0);
    QVERIFY(relay.plug());
    const QString second = QFileInfo(relay.path()).canonicalFilePath();
    if (second == first) QSKIP("the pseudo-terminal came back under its old name");
    const int before = int(rows().size());
    QTRY_VERIFY_WITH_TIMEOUT(rows().size() >= before + 3 && rows().last().contains(valueRow), 20000);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(10000));
    ::close(spare);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(err.count(QStringLiteral("适配器已换到 %1 (原为 %2)").arg(second, first)), 1);
}

// A backup of every module into one folder, one document each, and one document restored into
// them all: each keeps its own station address.
void TstCtlStations::severalStationsBackedUpAndRestored()
{
    LineRelay relay({});
    std::vector<std::unique_ptr<SimProcess>> sims;
    QVERIFY2(startBus(relay, sims), qPrintable(relay.error()));
    const QStringList line{"--timeout", "200", "--port", relay.path()};
    const QString parent = m_dir.filePath("backups");
    QVERIFY(QDir().mkpath(parent));
    const QString folder = parent + "/cabinet";
    const Result dump = ctl(QStringList{"dump", folder, "--stations", "2,5,9"} + line);
    QCOMPARE(dump.exitCode, 1);
    QVERIFY2(dump.err.contains("站 9: 失败 (模块无应答)"), qPrintable(dump.err));
    // The documents of the stations that answered, and nothing half done beside them.
    QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"station-002.json", "station-005.json"}));
    QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"cabinet"});
    for (const int station : {2, 5}) {
        QFile f(folder + QStringLiteral("/station-%1.json").arg(station, 3, 10, QChar(u'0')));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(doc["communication"].toObject()["station"].toInt(), station);
    }

    // Station 2's settings with another offset, into every module.
    QFile f(folder + "/station-002.json");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
    QJsonObject calibration = doc["calibration"].toObject();
    calibration["offset1"] = 1.5;
    doc["calibration"] = calibration;
    const QString clone = m_dir.filePath("clone.json");
    QFile out(clone);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(doc).toJson());
    out.close();
    const Result load = ctl(QStringList{"load", clone, "--stations", "2,5,7,9"} + line);
    QCOMPARE(load.exitCode, 1);
    QVERIFY2(load.out.contains("站 5: offset1: 0 -> 1.5"), qPrintable(load.out));
    QVERIFY2(load.err.contains("3 个站完成, 1 个站失败"), qPrintable(load.err));
    const Result get = ctl(QStringList{"get", "offset1", "station", "--stations", "2,5,7"} + line);
    QCOMPARE(get.exitCode, 0);
    QCOMPARE(get.out,
             QStringLiteral(
                 "2:offset1=1.5\n2:station=2\n5:offset1=1.5\n5:station=5\n7:offset1=1.5\n7:station=7\n"));
}

QTEST_GUILESS_MAIN(TstCtlStations)
#include "tst_ctlstations.moc"
