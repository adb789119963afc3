#include "ctlrun.h"
#include "modbuspeer.h"
#include "simprocess.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A gateway that takes the connection and closes it on the first request, in a thread of its
// own: the test's thread waits for kv7310ctl meanwhile.
class ClosingPeer
{
public:
    ClosingPeer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(m_fd, 4) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ClosingPeer()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) continue;
            pollfd q{c, POLLIN, 0};
            char buf[300];
            if (::poll(&q, 1, 10000) > 0) (void)::read(c, buf, sizeof buf);
            ::close(c);
        }
    }

    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The module behind a gateway or a serial server as kv7310ctl names it.
QString addressOf(const SimProcess &sim, SimProcess::Reach reach)
{
    return (reach == SimProcess::Reach::Tcp ? QStringLiteral("tcp://") : QStringLiteral("rtu+tcp://")) +
           sim.address();
}

const QStringList Presets{"--freeze", "--set", "02F8=15", "--set", "00DC=0x10", "--set", "05F0=3435"};

} // namespace

Q_DECLARE_METATYPE(SimProcess::Reach)

// kv7310ctl through a Modbus TCP gateway and an RTU serial server on loopback, against the
// simulated module and against an independent Modbus TCP server.
class TstCtlNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sameDocumentAsOverASerialLine_data();
    void sameDocumentAsOverASerialLine();
    void gatewayExceptionsAreTheModulesSilence_data();
    void gatewayExceptionsAreTheModulesSilence();
    void refusedConnectNamesTheAddress();
    void lostConnectionNamesTheAddressOnce_data();
    void lostConnectionNamesTheAddressOnce();
    void scanSweepsStationsNotRates();
    void droppedConnectionCostsOneSample();
    void longOutageIsToldOnceAndItsEnd_data();
    void longOutageIsToldOnceAndItsEnd();
    void independentServerAnswersAsTheModule();

private:
    QTemporaryDir m_dir;
};

void TstCtlNet::initTestCase()
{
    QVERIFY(!CtlProgram().isEmpty());
    QVERIFY(!SimProcess::program().isEmpty());
}

void TstCtlNet::init()
{
    // A settings file of the window's would map ports: none here.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
}

void TstCtlNet::sameDocumentAsOverASerialLine_data()
{
    QTest::addColumn<SimProcess::Reach>("reach");
    QTest::newRow("Modbus TCP") << SimProcess::Reach::Tcp;
    QTest::newRow("RTU over TCP") << SimProcess::Reach::RtuTcp;
}

void TstCtlNet::sameDocumentAsOverASerialLine()
{
    QFETCH(SimProcess::Reach, reach);
    SimProcess serial, net, target;
    QVERIFY2(serial.start(Presets), qPrintable(serial.error()));
    QVERIFY2(net.start(Presets, reach), qPrintable(net.error()));
    QVERIFY2(target.start({"--freeze"}, reach), qPrintable(target.error()));
    const CtlResult overSerial = RunCtl({"dump", "-", "--port", serial.device()});
    QCOMPARE(overSerial.exitCode, 0);
    const CtlResult overNet = RunCtl({"dump", "-", "--port", addressOf(net, reach)});
    QVERIFY2(overNet.exitCode == 0, qPrintable(overNet.err));
    QCOMPARE(overNet.out, overSerial.out);

    // The document goes onto another module through the network, and reads back there.
    const QString file = m_dir.filePath(QStringLiteral("net.json"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(overNet.out.toUtf8());
    f.close();
    const CtlResult load = RunCtl({"load", file, "--port", addressOf(target, reach)});
    QVERIFY2(load.exitCode == 0, qPrintable(load.err));
    const CtlResult get =
        RunCtl({"get", "offset1", "sensor_type", "b_value", "--port", addressOf(target, reach)});
    QCOMPARE(get.exitCode, 0);
    QCOMPARE(get.out, QStringLiteral("offset1=1.5\nsensor_type=K\nb_value=3435\n"));
    QVERIFY(target.command(QStringLiteral("get 02F8")));
    QCOMPARE(target.lastLines(), QStringList{QStringLiteral("02F8=15")});
}

void TstCtlNet::gatewayExceptionsAreTheModulesSilence_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("0A") << "gateway:0A"
                        << "0A 不可用网关路径";
    QTest::newRow("0B") << "gateway:0B"
                        << "0B 网关目标设备响应失败";
}

void TstCtlNet::gatewayExceptionsAreTheModulesSilence()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    SimProcess sim;
    QVERIFY2(sim.start({"--fault", fault}, SimProcess::Reach::Tcp), qPrintable(sim.error()));
    const CtlResult r = RunCtl({"get", "ch1", "--port", addressOf(sim, SimProcess::Reach::Tcp)});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("模块无应答")) && r.err.contains(told), qPrintable(r.err));
}

void TstCtlNet::refusedConnectNamesTheAddress()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    const CtlResult r = RunCtl({"read", "--port", address});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(address) && r.err.contains(QStringLiteral("连接被拒绝")), qPrintable(r.err));
    const CtlResult bad = RunCtl({"read", "--port", "rtu+tcp://127.0.0.1"});
    QCOMPARE(bad.exitCode, 2);
    QVERIFY2(bad.err.contains(QStringLiteral("须给出端口")), qPrintable(bad.err));
}

void TstCtlNet::lostConnectionNamesTheAddressOnce_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Chinese") << "zh"
                             << "对方关闭了连接";
    QTest::newRow("English") << "en"
                             << "closed";
}

void TstCtlNet::lostConnectionNamesTheAddressOnce()
{
    QFETCH(QString, lang);
    QFETCH(QString, reason);
    ClosingPeer peer;
    QVERIFY(peer.port());
    const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(peer.port());
    const CtlResult r = RunCtl({"get", "ch1", "--lang", lang, "--port", address});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.count(address) == 1 && r.err.contains(reason), qPrintable(r.err));
    // One line: the failure, with nothing of a station the connection had no part in.
    QCOMPARE(r.err.count(u'\n'), 1);
}

void TstCtlNet::scanSweepsStationsNotRates()
{
    SimProcess sim;
    QVERIFY2(sim.start({"--station", "3"}, SimProcess::Reach::Tcp), qPrintable(sim.error()));
    const QString address = addressOf(sim, SimProcess::Reach::Tcp);
    const CtlResult r = RunCtl({"scan", "--ports", address, "--stations", "2-3"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(address) && r.out.contains(QStringLiteral("站 3")), qPrintable(r.out));
    // One rate: the gateway's own; station 2 asked once.
    QVERIFY2(!r.out.contains(QStringLiteral("9600")), qPrintable(r.out));
    QVERIFY2(r.err.contains(QStringLiteral("2 个站地址")), qPrintable(r.err));
}

void TstCtlNet::droppedConnectionCostsOneSample()
{
    SimProcess sim;
    QVERIFY2(sim.start({"--freeze"}, SimProcess::Reach::Tcp), qPrintable(sim.error()));
    const QString csv = m_dir.filePath(QStringLiteral("drop.csv"));
    QFile::remove(csv);
    QProcess watch;
    watch.start(CtlProgram(), {"watch", "ch1", "--interval", "0.5", "--count", "12", "--csv", csv, "--port",
                               addressOf(sim, SimProcess::Reach::Tcp)});
    QVERIFY(watch.waitForStarted(5000));
    const auto rows = [&csv] {
        QFile f(csv);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };
    // Header and three samples: the connection is in use when the gateway reboots.
    QTRY_VERIFY_WITH_TIMEOUT(rows().size() >= 4, 20000);
    QVERIFY(sim.command(QStringLiteral("drop")));
    QVERIFY(watch.waitForFinished(30000));
    const QStringList lines = rows();
    QCOMPARE(lines.size(), 13);
    int failed = 0;
    for (const QString &line : lines.mid(1))
        if (!line.endsWith(QLatin1String(",ok"))) ++failed;
    // The sample the drop cut off is lost, told on its row; the next one is read again.
    QVERIFY2(failed <= 1, qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.last().endsWith(QLatin1String(",ok")), qPrintable(lines.join(u'\n')));
    // A failed sample makes the exit code 1, as on a serial line.
    QCOMPARE(watch.exitCode(), failed ? 1 : 0);
}

void TstCtlNet::longOutageIsToldOnceAndItsEnd_data()
{
    QTest::addColumn<SimProcess::Reach>("reach");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("resumed");
    QTest::newRow("Modbus TCP") << SimProcess::Reach::Tcp << "zh"
                                << "读数已恢复";
    QTest::newRow("RTU over TCP") << SimProcess::Reach::RtuTcp << "zh"
                                  << "读数已恢复";
    QTest::newRow("Modbus TCP, English") << SimProcess::Reach::Tcp << "en"
                                         << "Readings resumed";
}

// The gateway goes away for many samples and comes back at its address: stderr tells the loss
// once and the end once; the log has a row for every sample, in its own words in any language.
void TstCtlNet::longOutageIsToldOnceAndItsEnd()
{
    QFETCH(SimProcess::Reach, reach);
    QFETCH(QString, lang);
    QFETCH(QString, resumed);
    auto sim = std::make_unique<SimProcess>();
    QVERIFY2(sim->start({"--freeze"}, reach), qPrintable(sim->error()));
    const quint16 port = sim->port();
    const QString address = addressOf(*sim, reach);
    const QString csv = m_dir.filePath(QStringLiteral("outage-%1.csv").arg(QTest::currentDataTag()));
    QFile::remove(csv);
    QProcess watch;
    watch.start(CtlProgram(),
                {"watch", "ch1", "--interval", "0.2", "--csv", csv, "--lang", lang, "--port", address});
    QVERIFY(watch.waitForStarted(5000));
    const auto rows = [&csv] {
        QFile f(csv);
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts).mid(1)
                   : QStringList();
    };
    const QRegularExpression valueRow(QStringLiteral(",25\\.3,ok$"));
    const QRegularExpression lostRow(QStringLiteral(",,串口未打开$"));
    QTRY_VERIFY_WITH_TIMEOUT(rows().filter(valueRow).size() >= 2, 20000);
    sim.reset(); // the gateway is gone, and stays away
    QTRY_VERIFY_WITH_TIMEOUT(rows().filter(lostRow).size() >= 6, 30000);
    sim = std::make_unique<SimProcess>();
    QVERIFY2(sim->start({"--freeze"}, reach, port), qPrintable(sim->error()));
    const qsizetype before = rows().size();
    QTRY_VERIFY_WITH_TIMEOUT(rows().mid(before).filter(valueRow).size() >= 3, 30000);
    ::kill(static_cast<pid_t>(watch.processId()), SIGINT);
    QVERIFY(watch.waitForFinished(10000));
    QCOMPARE(watch.exitCode(), 130);

    const QStringList all = rows();
    // Every sample a row: values, or the log's word for a port or connection that is gone (or a
    // tick that passed while a read still waited).
    const QRegularExpression skipped(QStringLiteral(",,(串口未打开|未采样)$"));
    QCOMPARE(all.filter(valueRow).size() + all.filter(skipped).size(), all.size());
    QVERIFY2(all.last().contains(valueRow), qPrintable(all.last()));
    const QStringList told = QString::fromUtf8(watch.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    // The loss with its reason, then its end: two lines that name the address, whatever the
    // tries in between said.
    const QStringList named = told.filter(address);
    QVERIFY2(named.size() == 2 && !named[0].contains(resumed) && named[1].contains(resumed),
             qPrintable(told.join(u'\n')));
}

void TstCtlNet::independentServerAnswersAsTheModule()
{
    if (!PyModbusModule::available()) QSKIP("python3-pymodbus is missing (bash tools/deps.sh)");
    PyModbusModule server;
    QVERIFY2(server.start(), "the pymodbus server did not start");
    const QString address = server.address();
    const CtlResult get =
        RunCtl({"get", "station", "baud", "sensor_type", "b_value", "ch1", "--port", address});
    QVERIFY2(get.exitCode == 0, qPrintable(get.err));
    QCOMPARE(get.out, QStringLiteral("station=1\nbaud=9600\nsensor_type=PT100\nb_value=3950\nch1=25.3\n"));
    const CtlResult dump = RunCtl({"dump", "-", "--port", address});
    QVERIFY2(dump.exitCode == 0, qPrintable(dump.err));
    QVERIFY(dump.out.contains(QStringLiteral("\"id\": 23117")));
}

QTEST_GUILESS_MAIN(TstCtlNet)
#include "tst_ctlnet.moc"
