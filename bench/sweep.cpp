// kv7310ctl scan --stations 1-247 at one rate, through a relay that paces every byte at the line
// rate, one module on the line: the sweep's own reported time against the sum of what each address
// needs. A dead address: its request, the longest reply, the time-out and a silence; the module's
// two reads: their bytes, silences and the module's turnarounds, as the relay saw them.
//   kv_bench_sweep [timeout-ms=100] [rates=9600,300]     (KV7310SIM and KV7310CTL name the programs)
#include "benchline.h"
#include "rtu/linetiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int timeoutMs = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const QStringList rates = QString::fromLatin1(argc > 2 ? argv[2] : "9600,300").split(u',');
    const QString ctl = CtlProgram();
    if (ctl.isEmpty()) return 2;
    constexpr int Module = 123;
    std::printf("%-6s %8s %10s %10s %10s %7s\n", "baud", "timeout", "sweep s", "process s", "budget s",
                "ratio");
    int failures = 0;
    for (const QString &rate : rates) {
        const int baud = rate.toInt();
        BenchLine bench;
        if (!bench.start(baud, {"--station", QString::number(Module)})) return 1;
        LineRelay &relay = bench.relay();
        QProcess p;
        QElapsedTimer wall;
        wall.start();
        p.start(ctl, {"scan", "--stations", "1-247", "--rates", rate, "--timeout", QString::number(timeoutMs),
                      "--ports", relay.path()});
        if (!p.waitForFinished(3600 * 1000) || p.exitCode() != 0) {
            std::fprintf(stderr, "scan failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        const double processS = double(wall.elapsed()) / 1000.0;
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("查找用时 ([0-9.]+) 秒")).match(err);
        if (!m.hasMatch()) {
            std::fprintf(stderr, "no time reported: %s\n", qPrintable(err));
            return 1;
        }
        const double sweepS = m.captured(1).toDouble();
        const LineTiming::Line line{baud, false, 1};
        const double charMs = LineTiming::CharUs(line) / 1000.0;
        const double silenceMs = LineTiming::SilenceUs(line) / 1000.0;
        // A read of one register: 8 bytes asked, 7 answered.
        const double deadMs = 8 * charMs + 7 * charMs + timeoutMs + silenceMs;
        const double foundMs = 2 * (15 * charMs + silenceMs) + TurnaroundsMs(relay.bursts());
        const double budgetS = (246 * deadMs + foundMs) / 1000.0;
        const double ratio = sweepS / budgetS;
        std::printf("%-6d %6d ms %10.2f %10.2f %10.2f %7.3f\n", baud, timeoutMs, sweepS, processS, budgetS,
                    ratio);
        if (ratio > 1.10) ++failures;
    }
    std::printf("(sweep: kv7310ctl's own report; process: start to end; budget: 246 dead addresses and the "
                "module's two reads)\n");
    return failures ? 1 : 0;
}
