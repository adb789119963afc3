// The real window with 实时曲线 at 1 s, fed for days on the virtual clock by a module of the fake
// serial library: the resident memory once the trend is open and after each day, the store's rows,
// and at the end the full-span redraw of the trend window itself (axes, cursors and marks
// included), so that whatever the window keeps per sample beyond the sample store shows.
// With "log", the same days are written as the trend's CSV log first and opened again in a
// window of their own: the time that takes and its resident memory.
//   QT_QPA_PLATFORM=offscreen kv_bench_trendwindow [days=7]
//   QT_QPA_PLATFORM=offscreen kv_bench_trendwindow log [days=7]
#include "trend/trendwindow.h"
#include "app/frmmain.h"
#include "app/mainmenu.h"
#include "app/msgbox.h"
#include "document/csvlog.h"
#include "fakemodule.h"
#include "rtu/codec.h"
#include "serial/global.h"
#include "trend/cursors.h"
#include "virtualclock.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <qcustomplot.h>

namespace {

constexpr std::int64_t kStart = 1798761600000; // 2027-01-01 00:00 UTC

double rssMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().split(' ').value(1).toDouble() * 4096.0 / (1024.0 * 1024.0);
}

// A module that answers every read of holding registers at 9600 baud, its channels drifting.
class Module : public ModulePComm
{
public:
    explicit Module(TickSource &tick) : ModulePComm(tick)
    {
        port = 1;
        turnaroundMs = 2;
    }
    int sio_write(int p, const char *buf, int len) override
    {
        answer = replyTo(QByteArray(buf, len));
        const int n = ModulePComm::sio_write(p, buf, len);
        forget();
        return n;
    }
    int sio_read(int p, char *buf, int len) override
    {
        const int n = ModulePComm::sio_read(p, buf, len);
        forget();
        return n;
    }

private:
    // A week of recorded calls and bytes would be the bench's own growth.
    void forget()
    {
        written.clear();
        calls.clear();
        timeoutsAtWrite.clear();
    }
    QByteArray replyTo(const QByteArray &frame)
    {
        if (frame.size() < 8 || std::uint8_t(frame[1]) != 0x03) return {};
        const int first = (std::uint8_t(frame[2]) << 8) | std::uint8_t(frame[3]);
        const int count = (std::uint8_t(frame[4]) << 8) | std::uint8_t(frame[5]);
        QByteArray reply{frame.left(2)};
        reply.append(char(2 * count));
        ++m_reads;
        for (int k = 0; k < count; ++k) {
            const int v = first + k == 0x00DC
                              ? 0
                              : 250 + 40 * k + int(60 * std::sin(double(m_reads) / 3000.0 + k)) +
                                    int((m_reads * 2654435761u + std::uint64_t(k)) % 7) - 3;
            reply.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
        }
        return WithCRC(reply);
    }
    std::uint64_t m_reads = 0;
};

int openLog(int days)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("week.csv"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        QStringList keys = Document::LogKeys();
        f.write(Document::CsvHeader(keys));
        QByteArray chunk;
        for (std::int64_t i = 0; i < std::int64_t(days) * 86400; ++i) {
            QList<std::optional<double>> values;
            for (int k = 0; k < 8; ++k)
                values << (i % 20011 == 0 ? std::nullopt
                                          : std::optional<double>((250 + 40 * k + int(i % 61) - 30) / 10.0));
            chunk += Document::CsvRow(QDateTime::fromMSecsSinceEpoch(kStart + i * 1000), values,
                                      i % 20011 == 0 ? QStringLiteral("模块无应答") : Document::StatusOk());
            if (chunk.size() > (1 << 20)) f.write(chunk), chunk.clear();
        }
        f.write(chunk);
        std::printf("log of %d days: %.1f MiB\n", days, double(f.size()) / (1024.0 * 1024.0));
    }
    const double before = rssMiB();
    QElapsedTimer t;
    t.start();
    Trend::TrendWindow w({path},
                         [](const QString &text) { std::fprintf(stderr, "told: %s\n", qPrintable(text)); });
    const double openMs = double(t.nsecsElapsed()) / 1e6;
    w.show();
    QCoreApplication::processEvents();
    std::printf(
        "opened in %.0f ms (limit 3 s), %zu rows, resident memory growth %.1f MiB, shown after %.0f ms\n",
        openMs, w.store().size(), rssMiB() - before, double(t.nsecsElapsed()) / 1e6);
    return w.loaded() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "log") {
        QApplication app(argc, argv);
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        return openLog(argc > 2 ? std::max(1, std::atoi(argv[2])) : 7);
    }
    QApplication::setEventDispatcher(new VirtualClock);
    QApplication app(argc, argv);
    const int days = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    SetMessageHook([](const ShownMessage &m) { std::fprintf(stderr, "message: %s\n", qPrintable(m.text)); });

    FakeTick tick;
    VirtualClock *clock = VirtualClock::instance();
    clock->setTick(&tick);
    Module lib(tick);
    lib.present = {1};
    MainOptions options;
    options.clock = [clock] { return kStart + clock->now(); };
    frmMain window(lib, tick, options);
    window.show();
    const double idle = rssMiB();
    window.findChild<QComboBox *>("Combt")->setCurrentText("9600");
    window.findChild<QPushButton *>("cmdOpenPort")->click();
    window.findChild<QLineEdit *>("Slaveaddr")->setText("1");
    window.menu()->trend()->trigger();
    Trend::TrendWindow *trend = window.trend();
    if (!trend) return 1;
    trend->resize(1200, 700);
    // Drawn a second at a time for a week the bench would take hours; hidden, the trend keeps
    // polling and storing, and its plot is drawn once at the end.
    if (!qEnvironmentVariableIsSet("KV_BENCH_SHOWN")) trend->hide();
    QElapsedTimer wall;
    wall.start();
    clock->runUntil([] { return false; }, qEnvironmentVariableIntValue("KV_BENCH_FIRST") > 0
                                              ? qEnvironmentVariableIntValue("KV_BENCH_FIRST")
                                              : 60000);
    const double opened = rssMiB();
    std::printf("idle %.1f MiB, trend open 1 min %.1f MiB (%zu rows), %.1f s of wall time\n", idle, opened,
                trend->store().size(), double(wall.elapsed()) / 1000.0);
    std::fflush(stdout);
    for (int d = 1; d <= days; ++d) {
        // A write now and then leaves its mark, as an engineer's would.
        for (int h = 0; h < 24; ++h) {
            clock->runUntil([] { return false; }, 3'600'000);
            if (!qEnvironmentVariableIsSet("KV_BENCH_NOMARKS"))
                trend->addMark(options.clock(), QStringLiteral("CH1偏移值 0.1→0.2"));
        }
        std::printf("day %d: %.1f MiB, growth %.1f MiB, %zu rows, %.0f s of wall time\n", d, rssMiB(),
                    rssMiB() - opened, trend->store().size(), double(wall.elapsed()) / 1000.0);
        std::fflush(stdout);
    }
    // The whole span, cursors placed, as the user draws it: the window's own refresh and replot.
    trend->show();
    clock->runUntil([] { return false; }, 1);
    trend->resetView();
    trend->setCursorsOn(true);
    const auto [from, to] = trend->store().empty()
                                ? std::pair<std::int64_t, std::int64_t>{0, 0}
                                : std::pair{trend->store().firstTime(), trend->store().lastTime()};
    trend->cursors().set(0, from + (to - from) / 3);
    trend->cursors().set(1, from + 2 * (to - from) / 3);
    // The first drawing after the cursors came lays the window out again (the table widens to
    // its new columns, so the plot is drawn twice) and fills the glyph caches: told apart.
    QElapsedTimer first;
    first.start();
    clock->runUntil([] { return false; }, 1);
    std::printf("first redraw with the cursors on: %.1f ms\n", double(first.nsecsElapsed()) / 1e6);
    std::vector<double> ms;
    const int rounds = qEnvironmentVariableIntValue("KV_BENCH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("KV_BENCH_ROUNDS")
                           : 10;
    for (int k = 0; k < rounds; ++k) {
        trend->setSpan(from + k * 1000, to - k * 1000);
        QElapsedTimer t;
        t.start();
        // The window's refresh and the replot it queues, both due at once.
        clock->runUntil([] { return false; }, 1);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (qEnvironmentVariableIsSet("KV_BENCH_EACH")) std::printf("  run %d: %.1f ms\n", k, ms.back());
    }
    std::sort(ms.begin(), ms.end());
    const std::size_t last = trend->store().size() - 1;
    std::printf("plot %dx%d, window %dx%d\n", trend->plot()->width(), trend->plot()->height(), trend->width(),
                trend->height());
    std::printf("last row: status %d, CH1 %.1f, CH8 %.1f; plot CH1 holds %d points\n",
                int(trend->store().status(last)), trend->store().value(last, 0).value_or(-1),
                trend->store().value(last, 7).value_or(-1), trend->plot()->graph(0)->dataCount());
    std::printf("after %d days: growth %.1f MiB (limit 100 MB = 95.4 MiB), %zu rows; "
                "full-span redraw median %.1f ms, worst %.1f ms (limit 30 ms)\n",
                days, rssMiB() - opened, trend->store().size(), ms[ms.size() / 2], ms.back());
    trend->close();
    return 0;
}
