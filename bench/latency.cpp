// Reply latency of the real window against the simulated module at 9600 baud: from the reply's
// last byte on the line to the field showing it. A relay between the two ends of the line
// timestamps the bytes as they pass.
//   kv_bench_latency [reads=50]      (KV7310SIM names the simulated module; offscreen is fine)
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "ptypeer.h"
#include "serial/ccomm.h"
#include "serial/portmap.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"
#include "simprocess.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

int openRaw(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    if (fd >= 0 && ::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B9600);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

// Moves bytes from one descriptor to another as they come, noting when the last one passed.
struct Relay
{
    QElapsedTimer *clock;
    qint64 lastNs = 0;
    void pass(int from, int to)
    {
        char buf[1024];
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0) return;
        [[maybe_unused]] const ssize_t w = ::write(to, buf, size_t(n));
        lastNs = clock->nsecsElapsed();
    }
};

void stats(const char *what, std::vector<double> v)
{
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    std::printf("%-34s n=%zu  min %.1f  median %.1f  max %.1f ms\n", what, v.size(), v.front(),
                v[v.size() / 2], v.back());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int reads = argc > 1 ? std::atoi(argv[1]) : 50;
    SetMessageHook([](const ShownMessage &m) { std::fprintf(stderr, "message: %s\n", qPrintable(m.text)); });

    const QString log = QStringLiteral("/tmp/kv_bench_latency_sim.log");
    QFile::remove(log);
    SimProcess sim;
    if (!sim.start({"--freeze", "--log", log})) {
        std::fprintf(stderr, "simulated module: %s\n", qPrintable(sim.error()));
        return 1;
    }
    const int simFd = openRaw(sim.device());
    PtyPeer line; // the tool's end of the line
    if (simFd < 0 || !line.isValid()) return 1;

    QElapsedTimer clock;
    clock.start();
    Relay toTool{&clock}, toSim{&clock};
    QSocketNotifier fromSim(simFd, QSocketNotifier::Read);
    QSocketNotifier fromTool(line.masterFd(), QSocketNotifier::Read);
    QObject::connect(&fromSim, &QSocketNotifier::activated, [&] { toTool.pass(simFd, line.masterFd()); });
    QObject::connect(&fromTool, &QSocketNotifier::activated, [&] { toSim.pass(line.masterFd(), simFd); });

    PortMap map;
    for (int p = 2; p <= 100; ++p)
        map.setOverride(p, QStringLiteral("/nonexistent/com%1").arg(p));
    map.setOverride(1, line.slavePath());
    QtPComm lib(map);
    SystemTick tick;
    frmMain window(lib, tick);
    window.findChild<QComboBox *>("Combt")->setCurrentText("9600");
    window.findChild<QPushButton *>("cmdOpenPort")->click();
    if (!window.oComm()->PortOpen()) return 1;
    window.findChild<QLineEdit *>("Slaveaddr")->setText("1");
    auto *ch1 = window.findChild<QLineEdit *>("CH1");
    auto *read = window.findChild<QPushButton *>("Command8");

    std::vector<double> latency;
    for (int i = 0; i < reads; ++i) {
        sim.command(QStringLiteral("set 0028=%1").arg(200 + i));
        const QString expected = QString::number((200 + i) / 10.0);
        QEventLoop wait;
        qint64 shownNs = 0;
        const auto c = QObject::connect(ch1, &QLineEdit::textChanged, [&](const QString &t) {
            if (t == expected) {
                shownNs = clock.nsecsElapsed();
                wait.quit();
            }
        });
        QTimer::singleShot(3000, &wait, &QEventLoop::quit);
        // A user clicks at any moment of the 50 ms poll; without this each read would start in
        // step with the poll that ended the one before.
        QTimer::singleShot(QRandomGenerator::global()->bounded(50), read, &QPushButton::click);
        wait.exec();
        QObject::disconnect(c);
        if (shownNs == 0) {
            std::fprintf(stderr, "read %d: no value\n", i);
            continue;
        }
        latency.push_back(double(shownNs - toTool.lastNs) / 1e6);
    }

    std::vector<double> turnaround;
    QFile f(log);
    if (f.open(QIODevice::ReadOnly)) {
        const QRegularExpression re(QStringLiteral("turnaround ([0-9.]+) ms"));
        for (const QByteArray &l : f.readAll().split('\n')) {
            const auto m = re.match(QString::fromLatin1(l));
            if (m.hasMatch()) turnaround.push_back(m.captured(1).toDouble());
        }
    }
    std::printf("CH1 reads at 9600 baud (designed: 450-500 ms from the last byte)\n");
    stats("last reply byte -> field shown:", latency);
    stats("simulated module turnaround:", turnaround);
    ::close(simFd);
    return latency.size() == size_t(reads) ? 0 : 1;
}
