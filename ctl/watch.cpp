#include "commands.h"

#include "session.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// SIGINT and SIGTERM end a watch between two samples; the pipe wakes its wait at once.
int g_wakeFd = -1;
volatile std::sig_atomic_t g_stop = 0;

void onStop(int)
{
    g_stop = 1;
    if (g_wakeFd >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wakeFd, &c, 1);
    }
}

// Waits up to `ms` or until a stop signal; false once stopped.
bool waitOrStop(int readFd, qint64 ms)
{
    if (g_stop) return false;
    if (ms > 0) {
        pollfd p{readFd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(ms));
    }
    return !g_stop;
}

} // namespace

namespace Commands {

int Watch(const Options &opt)
{
    LiveValues live;
    if (!SelectLive(opt, live)) return Exit::Usage;
    std::FILE *file = stdout;
    if (!opt.csvFile.isEmpty()) {
        file = std::fopen(QFile::encodeName(opt.csvFile).constData(), "w");
        if (!file) {
            Err(QStringLiteral("无法写入文件 %1: %2")
                    .arg(opt.csvFile, QString::fromLocal8Bit(std::strerror(errno))));
            return Exit::Usage;
        }
    }
    Link link;
    if (const int rc = OpenLink(opt, link)) {
        if (file != stdout) std::fclose(file);
        return rc;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        Err(QStringLiteral("无法等待中断信号: ") + QString::fromLocal8Bit(std::strerror(errno)));
        if (file != stdout) std::fclose(file);
        return Exit::Module;
    }
    g_wakeFd = pipeFds[1];
    struct sigaction sa = {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);

    // Whole lines only, flushed at once: whatever ends the process leaves a complete file.
    auto writeLine = [file](const QStringList &fields) {
        const QByteArray line = CsvLine(fields).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), file);
        std::fflush(file);
    };
    writeLine(QStringList{QStringLiteral("time")} + live.keys());
    const qint64 intervalMs = static_cast<qint64>(opt.intervalS * 1000);
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    int rows = 0;
    int failures = 0;
    for (qint64 k = 0; !g_stop && (opt.count == 0 || rows < opt.count); ++k) {
        // Samples keep to the interval's grid; one that overran skips the slots it missed.
        const qint64 due = start + k * intervalMs;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now > due + intervalMs) continue;
        if (!waitOrStop(pipeFds[0], due - now)) break;
        const QDateTime at = QDateTime::currentDateTime();
        const QString stamp = at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODateWithMs);
        if (live.read(link)) {
            writeLine(QStringList{stamp} + live.texts());
        } else {
            ++failures;
            LinkFailed(link);
            writeLine(QStringList{stamp} + QStringList(live.keys().size(), QString()));
        }
        ++rows;
    }
    if (file != stdout) {
        std::fclose(file);
        Err(QStringLiteral("已记录 %1 行到 %2").arg(rows).arg(opt.csvFile));
    }
    g_wakeFd = -1;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return failures ? Exit::Module : Exit::Done;
}

} // namespace Commands
