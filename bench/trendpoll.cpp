// The trend window polling the simulated module through the real window at 9600 baud, recording
// its CSV: rows written against rows due, duplicates, the spacing of the rows' timestamps
// (jitter), and the CPU the tool takes while it polls and while it only waits.
//   kv_bench_trendpoll [seconds=600] [idle-seconds=60]   (KV7310SIM names the simulated module)
#include "app/frmmain.h"
#include "app/mainmenu.h"
#include "app/msgbox.h"
#include "serial/ccomm.h"
#include "serial/portmap.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"
#include "simprocess.h"
#include "trend/trendwindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace {

// User and system time of this process with all its threads; child processes are not in
// RUSAGE_SELF.
double cpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Waits in an event loop instead of sleeping, because the window's timers and serial input need
// events to be handled meanwhile.
void runFor(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 60;
    SetMessageHook([](const ShownMessage &m) { std::fprintf(stderr, "message: %s\n", qPrintable(m.text)); });

    SimProcess sim;
    if (!sim.start({"--freeze"})) {
        std::fprintf(stderr, "kv7310sim: %s\n", qPrintable(sim.error()));
        return 1;
    }
    PortMap map;
    // Points every port but COM1 at a path that does not exist, so that no real device of the
    // machine is opened.
    for (int p = 2; p <= 100; ++p)
        map.setOverride(p, QStringLiteral("/nonexistent/com%1").arg(p));
    map.setOverride(1, sim.device());
    QtPComm lib(map);
    SystemTick tick;
    frmMain window(lib, tick);
    window.show();
    window.findChild<QComboBox *>("Combt")->setCurrentText(QStringLiteral("9600"));
    // Caller and button share a thread, so the click runs before this returns and the check of
    // PortOpen() below sees its result.
    QMetaObject::invokeMethod(window.findChild<QPushButton *>("cmdOpenPort"), "click");
    window.findChild<QLineEdit *>("Slaveaddr")->setText(QStringLiteral("1"));
    if (!window.oComm()->PortOpen()) {
        std::fprintf(stderr, "COM1 did not open\n");
        return 1;
    }

    // The window waiting with its port open, nothing asked of it.
    double cpu0 = cpuSeconds();
    runFor(idleSeconds);
    // Percent of one core: 0.6 s of CPU over 60 s gives 1 %.
    const double idleCpu = (cpuSeconds() - cpu0) / idleSeconds * 100.0;

    QTemporaryDir dir;
    window.menu()->trend()->trigger();
    Trend::TrendWindow *trend = window.trend();
    trend->startRecording(dir.path());
    cpu0 = cpuSeconds();
    runFor(seconds);
    const double pollCpu = (cpuSeconds() - cpu0) / seconds * 100.0;
    // The list is copied before the window is closed; the files themselves are read only
    // afterwards.
    const QStringList files = trend->recorder().files();
    trend->close();

    std::vector<qint64> times;
    int ok = 0, gaps = 0;
    for (const QString &path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Starts at 1 to pass over the heading line. The newline ending a file leaves an empty
        // last element, which is skipped below.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines[i].isEmpty()) continue;
            const QList<QByteArray> fields = lines[i].split(',');
            // The first field is the row's ISO timestamp with milliseconds; a row whose last field
            // is anything but "ok" counts as a gap row.
            times.push_back(
                QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs).toMSecsSinceEpoch());
            (fields.last() == "ok" ? ok : gaps)++;
        }
    }
    // With fewer than two rows there is no spacing, and the mean below would divide by zero.
    if (times.size() < 2) {
        std::fprintf(stderr, "no rows recorded\n");
        return 1;
    }
    int duplicates = 0, missed = 0;
    double worst = 0, sumSq = 0;
    std::vector<double> steps;
    for (std::size_t i = 1; i < times.size(); ++i) {
        const qint64 step = times[i] - times[i - 1];
        if (step == 0) ++duplicates;
        // Up to 1500 ms a step is taken as jitter. Beyond that it is rounded to whole seconds,
        // less the one tick that did arrive: 3020 ms counts as 2 missed.
        if (step > 1500) missed += int(std::lround(double(step) / 1000.0)) - 1;
        steps.push_back(double(step));
    }
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Row i is due i seconds after the first row. Rows are counted, not ticks, so one missed
        // tick puts each later row another 1000 ms off the grid, and the figure shows lost rows as
        // well as slow drift.
        const double off = double(times[i] - times[0]) - double(i) * 1000.0;
        worst = std::max(worst, std::abs(off));
    }
    double mean = 0;
    for (double s : steps)
        mean += s;
    mean /= double(steps.size());
    for (double s : steps)
        sumSq += (s - mean) * (s - mean);
    // Sorted only for the smallest and largest step printed below; the order in time is no longer
    // needed here.
    std::sort(steps.begin(), steps.end());
    std::printf("polled %d s at 1 s: %zu rows (%d ok, %d gap rows), %d duplicates, %d missed ticks\n",
                seconds, times.size(), ok, gaps, duplicates, missed);
    std::printf("row spacing: mean %.2f ms, sd %.2f ms, min %.0f ms, max %.0f ms; largest drift from the 1 s "
                "grid %.0f ms\n",
                mean, std::sqrt(sumSq / double(steps.size())), steps.front(), steps.back(), worst);
    std::printf("CPU: %.2f %% while polling and recording, %.2f %% with the port open and nothing asked\n",
                pollCpu, idleCpu);
    // Missed ticks, duplicates and jitter are only printed: the exit code is 1 just when the
    // set-up fails or too few rows were recorded.
    return 0;
}
