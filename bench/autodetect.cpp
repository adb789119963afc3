// Auto-detection in the real window over pseudo-terminals: a whole scan without a module (1 and 3
// ports that open and never answer), next to the waits the scan is built from; and the time from
// the scan's start to "通讯正常" for the simulated module at 115200 baud on COM3.
//   kv_bench_autodetect [runs=3]      (KV7310SIM names the simulated module; offscreen is fine)
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "autodetect/cautocomm.h"
#include "ptypeer.h"
#include "serial/ccomm.h"
#include "serial/portmap.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"
#include "simprocess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

struct Scan
{
    double totalMs = 0;    // click to AllOK
    double foundMs = -1;   // click to the end line "通讯正常"
    int attempts = 0;      // start lines
    double timeoutsMs = 0; // the time-outs of the attempts that sent a probe and got no answer
};

// COM1..COM`silent` open and never answer; the module (if any) sits on COM`silent + 1`.
std::optional<Scan> scan(int silent, const QString &moduleDevice)
{
    std::array<PtyPeer, 3> lines;
    PortMap map;
    for (int p = 1; p <= 100; ++p)
        map.setOverride(p, QStringLiteral("/nonexistent/com%1").arg(p));
    for (int p = 1; p <= silent; ++p)
        map.setOverride(p, lines[size_t(p - 1)].slavePath());
    if (!moduleDevice.isEmpty()) map.setOverride(silent + 1, moduleDevice);
    QtPComm lib(map);
    SystemTick tick;
    frmMain window(lib, tick);
    auto *command1 = window.findChild<QPushButton *>("Command1");
    command1->show();

    Scan s;
    QElapsedTimer clock;
    QEventLoop wait;
    bool done = false;
    clock.start();
    command1->click();
    cAutoComm *ac = window.oAC();
    bool probeSent = false;
    QObject::connect(ac, &cAutoComm::StartDetect, [&] {
        ++s.attempts;
        probeSent = false;
    });
    QObject::connect(window.oComm(), &cComm::OnSend, [&] { probeSent = true; });
    QObject::connect(ac, &cAutoComm::EndDetect, [&](int, int rate, bool ok) {
        if (ok)
            s.foundMs = double(clock.nsecsElapsed()) / 1e6;
        else if (probeSent)
            s.timeoutsMs += ac->AttemptTimeoutMs(rate);
    });
    QObject::connect(ac, &cAutoComm::AllOK, [&] {
        s.totalMs = double(clock.nsecsElapsed()) / 1e6;
        done = true;
        wait.quit();
    });
    QTimer::singleShot(120000, &wait, &QEventLoop::quit);
    wait.exec();
    if (!done) return std::nullopt;
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    SetMessageHook([](const ShownMessage &m) { std::fprintf(stderr, "message: %s\n", qPrintable(m.text)); });

    std::printf("designed waits: %d ms before the first attempt, %d ms after each attempt\n",
                cAutoComm::ReplyTimerMs, cAutoComm::StepMs);
    for (int silent : {1, 3}) {
        for (int i = 0; i < runs; ++i) {
            const auto s = scan(silent, QString());
            if (!s) return 1;
            const double designed =
                cAutoComm::ReplyTimerMs + s->timeoutsMs + double(cAutoComm::StepMs) * s->attempts;
            std::printf("no module, %d silent port%s: %d attempts, scan %.0f ms, time-outs %.0f ms, "
                        "designed %.0f ms, overhead %.2f ms/attempt beyond the design "
                        "(%.2f ms/attempt beyond the time-outs alone)\n",
                        silent, silent > 1 ? "s" : "", s->attempts, s->totalMs, s->timeoutsMs, designed,
                        (s->totalMs - designed) / s->attempts, (s->totalMs - s->timeoutsMs) / s->attempts);
        }
    }

    SimProcess sim;
    if (!sim.start({"--freeze", "--baud", "115200"})) {
        std::fprintf(stderr, "simulated module: %s\n", qPrintable(sim.error()));
        return 1;
    }
    for (int i = 0; i < runs; ++i) {
        const auto s = scan(2, sim.device());
        if (!s || s->foundMs < 0) return 1;
        std::printf("module at 115200 on COM3 behind 2 silent ports: \"通讯正常\" after %.0f ms "
                    "(%d attempts, their time-outs %.0f ms)\n",
                    s->foundMs, s->attempts, s->timeoutsMs);
    }
    return 0;
}
