// kv7310ctl's line timing, measured on the line: a relay between kv7310ctl and the simulated
// module paces every byte at the line rate and timestamps it. For each rate: every silence before
// a request against the 3.5 characters Modbus RTU wants (1.75 ms above 19200 baud), and a whole
// dump, from its first request byte to its last reply byte, against the bound of its bytes and
// those silences (and the module's own turnarounds, which kv7310ctl cannot shorten).
//   kv_bench_linegaps [runs=5]     (KV7310SIM and KV7310CTL name the programs)
#include "benchline.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> v)
{
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Dump
{
    double ms = 0;       // first request byte to last reply byte
    double bytesMs = 0;  // every byte's character time
    double gapsMs = 0;   // the least silence before each request but the first
    double moduleMs = 0; // the module's turnarounds
    int transactions = 0;
};

Dump measure(const QList<LineRelay::Burst> &bursts, const LineRelay &relay)
{
    Dump d;
    if (bursts.isEmpty()) return d;
    d.ms = double(bursts.back().endNs - bursts.front().startNs) / 1e6;
    for (qsizetype i = 0; i < bursts.size(); ++i) {
        d.bytesMs += double(bursts[i].bytes.size()) * relay.charNs() / 1e6;
        if (bursts[i].from < 0) {
            ++d.transactions;
            if (i > 0) d.gapsMs += relay.minimumGapNs() / 1e6;
        }
    }
    d.moduleMs = TurnaroundsMs(bursts);
    return d;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString ctl = CtlProgram();
    if (ctl.isEmpty()) return 2;
    QTemporaryDir dir;
    std::printf("%-7s %5s %9s %9s %9s %6s | %9s %9s %9s %7s %7s\n", "baud", "gaps", "min ms", "median",
                "bound", "below", "dump ms", "bound", "+module", "ratio", "+mod");
    int failures = 0;
    for (const int baud : {9600, 115200}) {
        BenchLine line;
        if (!line.start(baud)) return 1;
        LineRelay &relay = line.relay();
        QList<double> gaps;
        Dump best;
        for (int r = 0; r < runs; ++r) {
            relay.clear();
            QProcess p;
            p.start(ctl, {"dump", dir.filePath("dump.json"), "--baud", QString::number(baud), "--port",
                          relay.path()});
            if (!p.waitForFinished(60000) || p.exitCode() != 0) {
                std::fprintf(stderr, "dump failed: %s\n", p.readAllStandardError().constData());
                return 1;
            }
            const QList<LineRelay::Burst> bursts = relay.bursts();
            gaps += GapsBeforeRequests(bursts);
            const Dump d = measure(bursts, relay);
            if (r == 0 || d.ms < best.ms) best = d;
        }
        const double minimum = relay.minimumGapNs() / 1e6;
        const int below = int(std::count_if(gaps.begin(), gaps.end(), [&](double g) { return g < minimum; }));
        const double bound = best.bytesMs + best.gapsMs;
        const double ratio = best.ms / bound;
        const double ratioModule = best.ms / (bound + best.moduleMs);
        std::printf("%-7d %5lld %9.3f %9.3f %9.3f %6d | %9.2f %9.2f %9.2f %7.3f %7.3f\n", baud,
                    static_cast<long long>(gaps.size()),
                    gaps.isEmpty() ? 0.0 : *std::min_element(gaps.begin(), gaps.end()), median(gaps), minimum,
                    below, best.ms, bound, bound + best.moduleMs, ratio, ratioModule);
        if (below > 0 || ratioModule > 1.10) ++failures;
    }
    std::printf("(%d dumps a rate, best shown; gaps over all of them; bound: bytes and minimum gaps, "
                "+module: and the module's turnarounds)\n",
                runs);
    return failures ? 1 : 0;
}
