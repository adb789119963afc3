#include "commands.h"

#include "files.h"
#include "files/appendlog.h"
#include "outage.h"
#include "services/buswatch.h"
#include "session.h"
#include "stations.h"
#include "stopsignal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Waits until `due` or a stop signal; false once stopped.
bool waitOrStop(int readFd, Clock::time_point due)
{
    while (!StopSignal::received()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
        if (left <= 0) return true;
        pollfd p{readFd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60000)));
    }
    return false;
}

// Where the rows go: a log file, or standard output; a whole line at a time, never torn.
class Sink
{
public:
    Sink(AppendLog *file, const QByteArray &header) : m_file(file), m_header(header) {}
    bool write(const QByteArray &line, QString &error)
    {
        if (!m_file) {
            if (std::fflush(stdout) == 0 && AppendLine(STDOUT_FILENO, line)) return true;
            error = QCoreApplication::translate("Ctl", "无法写入标准输出: ") + SystemError();
            return false;
        }
        // Rows written to a removed file would be lost unseen: a new file takes them.
        if (m_file->lostItsPath()) {
            const QString lost = m_file->path();
            if (m_file->reopen(m_header, error) != AppendLog::Outcome::Opened) {
                if (error.isEmpty())
                    error = CannotWriteFile(lost, QCoreApplication::translate("Watch", "文件已存在"));
                return false;
            }
            Err(LogReopenedNotice(lost, m_file->path()));
        }
        return m_file->append(line, error);
    }

private:
    AppendLog *m_file;
    QByteArray m_header;
};

// The line a terminal shows while the rows go to a file: the newest values, rewritten in place.
void showLive(const QStringList &keys, const QStringList &texts, const QString &status)
{
    QStringList parts;
    for (int i = 0; i < keys.size(); ++i)
        parts << keys[i] + u'=' + texts.value(i);
    std::fputs(("\r\033[K" + parts.join(u' ') + u' ' + status).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The status column of a read that failed: the log's own words for no answer and for a port or
// connection that is gone; any other failure in its message.
QString FailureStatus(const Link &link)
{
    using Document::LogState;
    if (link.lastWasNoReply()) return Document::StatusWord(LogState::NoReply);
    if (link.lineDown()) return Document::StatusWord(LogState::PortClosed);
    return link.error();
}

} // namespace

QByteArray LogRow(const LiveValues &live, const QDateTime &at)
{
    QList<std::optional<double>> values;
    for (int i = 0; i < live.keys().size(); ++i)
        values << live.number(i);
    const QStringList faults = live.faults();
    return Document::CsvRow(at, values,
                            faults.isEmpty() ? Document::StatusOk() : Document::FaultStatus(faults));
}

namespace Commands {

int Watch(const Options &opt)
{
    if (opt.append && opt.force) {
        Err(QCoreApplication::translate("Ctl", "--append 与 --force 只能选一个"));
        return Exit::Usage;
    }
    LiveValues live;
    QString error;
    if (!live.select(opt.names.isEmpty() ? Document::LogKeys() : opt.names, error)) {
        Err(error);
        return Exit::Usage;
    }
    const bool toFile = !opt.csvFile.isEmpty() && opt.csvFile != QLatin1String("-");
    const auto tellExists = [&opt] {
        Err(QCoreApplication::translate("Ctl", "文件 %1 已存在; 追加用 --append, 覆盖用 --force")
                .arg(opt.csvFile));
        return Exit::Usage;
    };
    // A log in the way is told before anything goes on the line; the open below still checks.
    if (toFile && !opt.append && !opt.force && QFileInfo::exists(opt.csvFile)) return tellExists();
    Link link;
    if (const int rc = OpenLink(opt, link)) return rc;

    // One set of values per station; a single one without --stations.
    const bool several = SeveralStations(opt);
    const QList<int> stations = several ? opt.stations : QList<int>{opt.line.station};
    struct Station
    {
        int address;
        LiveValues live;
        bool firstRead = false;
        QString lastFailure; // of the newest read that failed, for the summary
        QString lastStatus;  // its status column, for the rows of ticks skipped after it
        int failures = 0;
    };
    Outages outages;
    bool liveShown = false; // the live line stands on the terminal without its line end
    const auto endLive = [&] {
        if (liveShown) std::fputs("\n", stdout);
        liveShown = false;
    };
    const auto readFailed = [&](Station &s) {
        ++s.failures;
        s.lastFailure = link.error();
        s.lastStatus = FailureStatus(link);
        // A failure that lasts is told when it begins, not at every sample it costs.
        if (outages.failed(s.address, link)) {
            endLive();
            LinkFailed(link);
        }
    };
    std::vector<Station> line;
    for (const int address : stations) {
        line.push_back({address, live});
        link.setStation(address);
        line.back().firstRead = line.back().live.read(link);
        if (!line.back().firstRead) readFailed(line.back());
    }
    // The first samples name the analog columns' units for the header, while the stations agree.
    QStringList header;
    for (const Station &s : line)
        if (s.firstRead) {
            if (header.isEmpty())
                header = s.live.unitKeys();
            else if (header != s.live.unitKeys())
                header = live.keys();
        }
    if (header.isEmpty()) header = live.keys();
    // --stats: the line's counters for the row's station so far, after the status.
    const auto withCounters = [&](QByteArray text, const QStringList &cells) {
        if (!opt.stats || !opt.watch) return text;
        text.chop(1);
        return text + ',' + Document::CsvLine(cells).toUtf8() + '\n';
    };
    const auto withStation = [&](const QByteArray &text, const Station &s) {
        const QByteArray counted =
            withCounters(text, opt.watch ? BusStats::csvCells(opt.watch->stats().rowFor(opt.port, s.address))
                                         : QStringList());
        return several ? WithStation(counted, QString::number(s.address)) : counted;
    };
    const QByteArray plainHeader = withCounters(Document::CsvHeader(header), BusStats::csvKeys());
    const QByteArray headerLine = several ? WithStation(plainHeader, QStringLiteral("station")) : plainHeader;
    AppendLog file;
    if (toFile) {
        const auto existing = opt.append  ? AppendLog::Existing::Append
                              : opt.force ? AppendLog::Existing::Overwrite
                                          : AppendLog::Existing::Refuse;
        switch (file.open(opt.csvFile, existing, headerLine, error)) {
        case AppendLog::Outcome::Opened:
            break;
        case AppendLog::Outcome::Exists:
            return tellExists();
        case AppendLog::Outcome::Refused:
            Err(error);
            return Exit::Usage;
        case AppendLog::Outcome::Failed:
            Err(error);
            return Exit::Module;
        }
        if (file.endedTornLine())
            Err(QCoreApplication::translate("Watch", "文件 %1 的最后一行不完整，已先补上换行再追加")
                    .arg(opt.csvFile));
    }
    Sink sink(toFile ? &file : nullptr, headerLine);
    if (!toFile && !sink.write(headerLine, error)) {
        Err(error);
        return Exit::Module;
    }
    const bool liveLine = toFile && ::isatty(STDOUT_FILENO);

    StopSignal stop;
    if (!stop.install(error)) {
        Err(error);
        return Exit::Module;
    }

    const auto interval = std::chrono::microseconds(static_cast<long long>(opt.intervalS * 1e6));
    const Clock::time_point start = Clock::now();
    const QDateTime startWall = QDateTime::currentDateTime();
    const QList<std::optional<double>> none(header.size());
    int rows = 0;
    bool writeFailed = false;
    bool first = true;
    const auto write = [&](const QByteArray &row) {
        if (!sink.write(row, error)) return !(writeFailed = true);
        ++rows;
        return true;
    };
    for (long long k = 0; !StopSignal::received() && !writeFailed && (opt.count == 0 || k < opt.count); ++k) {
        // Samples keep to the interval's grid on the steady clock. A tick that passed while a read
        // waited (an outage, a slow line) is not made up later in a burst: it is a row without
        // values at its own time.
        const Clock::time_point due = start + k * interval;
        if (Clock::now() > due + interval) {
            const QDateTime at = startWall.addMSecs(
                std::chrono::duration_cast<std::chrono::milliseconds>(k * interval).count());
            for (const Station &s : line)
                if (!write(withStation(
                        Document::CsvRow(at, none,
                                         s.lastStatus.isEmpty()
                                             ? Document::StatusWord(Document::LogState::NotSampled)
                                             : s.lastStatus),
                        s)))
                    break;
            continue;
        }
        if (!waitOrStop(stop.fd(), due)) break;
        for (Station &s : line) {
            const QDateTime at = QDateTime::currentDateTime();
            link.setStation(s.address);
            const bool ok = first ? s.firstRead : s.live.read(link);
            QByteArray row;
            const QString onTerminal =
                several ? QCoreApplication::translate("Ctl", "站 %1 ").arg(s.address) : QString();
            if (ok) {
                s.lastFailure.clear();
                s.lastStatus.clear();
                if (const QString back = outages.read(s.address, link, several); !back.isEmpty()) {
                    endLive();
                    Err(back);
                }
                row = LogRow(s.live, at);
                if (liveLine)
                    showLive(s.live.keys(), s.live.texts(),
                             onTerminal + (s.live.faults().isEmpty()
                                               ? QString()
                                               : QCoreApplication::translate("Ctl", "错误")));
            } else {
                if (!first) readFailed(s);
                row = Document::CsvRow(at, none, s.lastStatus);
                if (liveLine) showLive(s.live.keys(), {}, onTerminal + s.lastStatus);
            }
            liveShown = liveLine;
            if (!write(withStation(row, s)) || StopSignal::received()) break;
        }
        first = false;
    }
    endLive();
    if (toFile && !file.close(error)) writeFailed = true;
    if (writeFailed) {
        Err(error);
        if (toFile)
            Err(QCoreApplication::translate("Ctl", "已记录 %1 行到 %2，之后停止").arg(rows).arg(opt.csvFile));
        return Exit::Module;
    }
    if (toFile) Err(QCoreApplication::translate("Ctl", "已记录 %1 行到 %2").arg(rows).arg(opt.csvFile));
    int rc = Exit::Done;
    if (several) {
        std::vector<StationOutcome> outcomes;
        for (const Station &s : line)
            outcomes.push_back({s.address, s.failures
                                               ? QCoreApplication::translate("Ctl", "%1 次读取失败, 最后: %2")
                                                     .arg(s.failures)
                                                     .arg(s.lastFailure.isEmpty()
                                                              ? QCoreApplication::translate("Ctl", "已恢复")
                                                              : s.lastFailure)
                                               : QString()});
        rc = StationSummary(outcomes);
    } else if (line.front().failures) {
        rc = Exit::Module;
    }
    if (StopSignal::received()) return StopSignal::exitCode();
    return rc;
}

} // namespace Commands
