#include "commands.h"
#include "session.h"

#include "rtu/adu.h"
#include "rtu/codec.h"
#include "rtu/linetiming.h"
#include "rtu/numtext.h"
#include "rtu/pdu.h"
#include "serial/access.h"
#include "serial/termiosspeed.h"
#include "services/busdecode.h"
#include "services/buspairing.h"
#include "services/busstats.h"
#include "services/buswatch.h"
#include "stopsignal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// A listener on someone else's line. It opens the port read-only: whatever happens, not one
// byte goes out of it.

namespace {

// A USB adapter hands bytes over after its latency timer (16 ms by default on the common ones):
// a pause within a frame of up to this much is no end of it.
constexpr std::int64_t AdapterPauseNs = 30'000'000;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int openReadOnly(const LineSettings &line, QString &error)
{
    const QByteArray device = line.device.toLocal8Bit();
    const int fd = ::open(device.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    const speed_t speed = TermiosSpeed(line.baud);
    if (fd >= 0 && ::tcgetattr(fd, &t) == 0 && speed != B0) {
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CSTOPB | CRTSCTS);
        if (line.parity != 'N') t.c_cflag |= PARENB | (line.parity == 'O' ? PARODD : 0);
        if (line.stopBits == 2) t.c_cflag |= CSTOPB;
        ::cfsetspeed(&t, speed);
        if (::tcsetattr(fd, TCSANOW, &t) == 0) return fd;
    }
    error = QCoreApplication::translate("Ctl", "无法打开串口 %1: %2")
                .arg(line.device, QString::fromLocal8Bit(std::strerror(fd < 0        ? errno
                                                                       : speed == B0 ? EINVAL
                                                                                     : errno)));
    if (fd >= 0) ::close(fd);
    return -1;
}

using Exchange = BusPairing::Exchange;
using Outcome = BusPairing::Outcome;

const char *OutcomeName(Outcome o)
{
    static const char *const names[] = {"ok",        "exception", "no_reply", "bad_crc", "foreign",
                                        "broadcast", "stray",     "noise",    "other"};
    return names[int(o)];
}

// What went wrong, as the line's text shows it.
QStringList Problems(const Exchange &e, const Rtu::Adu &asked, const Rtu::Adu &got)
{
    QStringList out;
    switch (e.outcome) {
    case Outcome::NoReply:
        out << QCoreApplication::translate("Ctl", "无应答");
        break;
    case Outcome::BadCrc:
        out << QCoreApplication::translate("Ctl", "CRC错误");
        break;
    case Outcome::Foreign:
        out << (asked.station != Rtu::Broadcast && got.station != asked.station
                    ? QCoreApplication::translate("Ctl", "应答来自站 %1").arg(got.station)
                    : QCoreApplication::translate("Ctl", "应答与请求不符"));
        break;
    case Outcome::Stray:
        out << QCoreApplication::translate("Ctl", "无对应请求的应答");
        break;
    case Outcome::Noise:
        out << QCoreApplication::translate("Ctl", "杂散字节");
        break;
    default:
        break;
    }
    if (e.shortSilence) out << QCoreApplication::translate("Ctl", "帧前静默不足 3.5 字符");
    return out;
}

// Local wall time of a moment on the steady clock, as reckoned when the listener started.
class WallClock
{
public:
    std::int64_t ms(std::int64_t steadyNs) const { return m_wallMs + (steadyNs - m_steadyNs) / 1'000'000; }

private:
    std::int64_t m_wallMs = QDateTime::currentMSecsSinceEpoch();
    std::int64_t m_steadyNs = nowNs();
};

// The frames of an exchange in the traffic log, as its master would have logged them: the
// request sent, the answer received or no answer. False when the log could not write.
bool TraceExchange(TrafficLog &log, const Exchange &e, const WallClock &clock, QString &error)
{
    using D = TrafficLog::Direction;
    const auto silenceUs = [](const FrameSplitter::Frame &f) {
        return f.silenceNs < 0 ? -1 : f.silenceNs / 1000;
    };
    const Rtu::Adu asked = Rtu::Split(e.request.bytes);
    const bool hasRequest = !e.request.bytes.isEmpty();
    if (hasRequest && !log.write({clock.ms(e.request.startNs), D::Sent, silenceUs(e.request), e.request.bytes,
                                  BusDecode::RequestText(asked.pdu)},
                                 &error))
        return false;
    if (!e.reply.bytes.isEmpty()) {
        const Rtu::Adu got = Rtu::Split(e.reply.bytes);
        QStringList says;
        if (e.outcome == Outcome::Replied || e.outcome == Outcome::Exception)
            says << BusDecode::ReplyText(asked.pdu, got.pdu);
        // The silence stands in the line itself.
        Exchange plain = e;
        plain.shortSilence = false;
        says << Problems(plain, asked, got);
        says.removeAll(QString());
        return log.write({clock.ms(e.reply.startNs), D::Received, silenceUs(e.reply), e.reply.bytes,
                          says.join(QStringLiteral("  "))},
                         &error);
    }
    if (e.outcome == Outcome::NoReply)
        return log.write({clock.ms(e.request.endNs), D::NoReply, -1, {}, {}}, &error);
    return true;
}

class Printer
{
public:
    Printer(const Options &opt, const WallClock &clock) : m_opt(opt), m_clock(clock) {}

    bool print(const Exchange &e)
    {
        const bool hasRequest = !e.request.bytes.isEmpty();
        const FrameSplitter::Frame &first = hasRequest ? e.request : e.reply;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(m_clock.ms(first.startNs));
        const Rtu::Adu asked = hasRequest ? Rtu::Split(e.request.bytes) : Rtu::Adu{};
        const Rtu::Adu got = Rtu::Split(e.reply.bytes);
        const bool framed = e.outcome != Outcome::Noise;
        const Rtu::Adu &head = hasRequest ? asked : got;
        const int function = framed && !head.pdu.isEmpty() ? static_cast<std::uint8_t>(head.pdu[0]) : -1;
        const double replyMs = e.replyNs >= 0 ? double(e.replyNs) / 1e6 : -1;
        const QStringList problems = Problems(e, asked, got);
        if (m_opt.json) {
            QJsonObject o;
            o.insert(QStringLiteral("time"),
                     at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODateWithMs));
            o.insert(QStringLiteral("outcome"), QLatin1String(OutcomeName(e.outcome)));
            if (framed) o.insert(QStringLiteral("station"), head.station);
            if (function >= 0) o.insert(QStringLiteral("function"), function);
            if (hasRequest) {
                if (const auto r = Pdu::ParseRequest(asked.pdu)) {
                    o.insert(QStringLiteral("address"), r->address);
                    o.insert(QStringLiteral("count"), r->count);
                }
                const QJsonObject values = BusDecode::ValuesJson(asked.pdu, got.pdu);
                if (!values.isEmpty()) o.insert(QStringLiteral("values"), values);
            }
            if (e.outcome == Outcome::Exception)
                o.insert(QStringLiteral("exception"), Pdu::ExceptionCode(got.pdu));
            if (e.outcome == Outcome::Foreign) o.insert(QStringLiteral("reply_station"), got.station);
            if (replyMs >= 0) o.insert(QStringLiteral("reply_ms"), std::round(replyMs * 100) / 100);
            if (e.shortSilence) o.insert(QStringLiteral("short_silence"), true);
            if (m_opt.raw) {
                if (hasRequest) o.insert(QStringLiteral("request"), GetHEXString(e.request.bytes));
                if (!e.reply.bytes.isEmpty()) o.insert(QStringLiteral("reply"), GetHEXString(e.reply.bytes));
            }
            return OutBytes(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n') &&
                   std::fflush(stdout) == 0;
        }
        QStringList fields{at.toString(QStringLiteral("HH:mm:ss.zzz"))};
        if (framed) fields << QCoreApplication::translate("Ctl", "站 %1").arg(head.station) << Hex2(function);
        if (hasRequest) {
            fields << BusDecode::RequestText(asked.pdu);
            const QString says = BusDecode::ReplyText(asked.pdu, got.pdu);
            if (!says.isEmpty()) fields << says;
        }
        if (replyMs >= 0) fields << QStringLiteral("%1 ms").arg(replyMs, 0, 'f', 1);
        fields << problems;
        if (m_opt.raw) {
            if (hasRequest) fields << QStringLiteral("[%1]").arg(GetHEXString(e.request.bytes));
            if (!e.reply.bytes.isEmpty()) fields << QStringLiteral("[%1]").arg(GetHEXString(e.reply.bytes));
        }
        return Out(fields.join(QStringLiteral("  "))) && std::fflush(stdout) == 0;
    }

private:
    const Options &m_opt;
    const WallClock &m_clock;
};

} // namespace

namespace Commands {

int Sniff(const Options &opt)
{
    if (!opt.names.isEmpty()) {
        Err(QCoreApplication::translate("Sniff", "sniff 不接受参数"));
        return Exit::Usage;
    }
    // A gateway's TCP connection carries only what its own master asked.
    if (opt.port.contains(QLatin1String("://"))) {
        Err(QCoreApplication::translate("Sniff", "sniff 只能监听串口, 不能监听网络地址 %1").arg(opt.port));
        return Exit::Usage;
    }
    LineSettings line;
    if (!NamedLine(opt, line)) return Exit::Usage;
    QString error;
    StopSignal stop;
    if (!stop.install(error)) {
        Err(error);
        return Exit::Module;
    }
    const int fd = openReadOnly(line, error);
    if (fd < 0) {
        Err(error);
        if (AccessDenied(line.device)) Err(NoAccessMessage(opt.port, line.device));
        return Exit::Module;
    }
    const LineTiming::Line timing{line.baud, line.parity != 'N', double(line.stopBits)};
    const auto silenceNs = static_cast<std::int64_t>(LineTiming::SilenceUs(timing) * 1000);
    FrameSplitter::Options so;
    so.charNs = LineTiming::CharUs(timing) * 1000;
    so.endSilenceNs = silenceNs + AdapterPauseNs;
    FrameSplitter splitter(so);
    BusPairing pairing(std::int64_t(opt.line.timeoutMs) * 1'000'000, silenceNs);
    BusStats stats;
    std::int64_t noise = 0;
    const WallClock clock;
    Printer printer(opt, clock);
    TrafficLog *trace = opt.watch && opt.watch->trace().active() ? &opt.watch->trace() : nullptr;
    bool outputFailed = false;
    const auto pass = [&] {
        for (const auto &f : splitter.take())
            pairing.add(f);
        for (const Exchange &e : pairing.take()) {
            if (e.outcome == Outcome::Noise) noise += e.reply.bytes.size();
            if (const auto ev = StatsEvent(e, opt.port))
                stats.record(*ev);
            else if (e.outcome == Outcome::Stray)
                stats.stray(opt.port, Rtu::Split(e.reply.bytes).station);
            if (!outputFailed && !printer.print(e)) outputFailed = true;
            QString why;
            if (trace && !TraceExchange(*trace, e, clock, why)) {
                // The log stops; listening goes on.
                trace = nullptr;
                Err(why);
                Err(QCoreApplication::translate("Trace", "通讯记录已停止, 通讯继续"));
            }
        }
    };
    Err(QCoreApplication::translate("Sniff", "监听 %1 (%2, 8%3%4), 不发送任何数据; Ctrl-C 结束并输出统计")
            .arg(line.device)
            .arg(line.baud)
            .arg(QChar::fromLatin1(line.parity))
            .arg(line.stopBits));
    int rc = Exit::Done;
    while (!StopSignal::received() && !outputFailed) {
        const std::int64_t now = nowNs();
        std::int64_t due = -1;
        for (const std::int64_t d : {splitter.deadline(), pairing.deadline()})
            if (d >= 0 && (due < 0 || d < due)) due = d;
        const int waitMs =
            due < 0 ? 1000 : int(std::clamp<std::int64_t>((due - now + 999'999) / 1'000'000, 0, 1000));
        pollfd p[2] = {{fd, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        if (::poll(p, 2, waitMs) < 0 && errno != EINTR) break;
        const std::int64_t at = nowNs();
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[512];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                splitter.feed(QByteArray(buf, n), at);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                Err(QCoreApplication::translate("Ctl", "通信错误: ") +
                    QString::fromLocal8Bit(std::strerror(n == 0 ? EIO : errno)));
                rc = Exit::Module;
                break;
            }
        }
        splitter.idle(at);
        pass();
        pairing.idle(at);
        pass();
    }
    ::close(fd);
    // A request just heard when Ctrl-C came is no missed reply.
    PrintStats(stats);
    if (noise)
        std::fputs(QCoreApplication::translate("Sniff", "杂散字节: %1\n").arg(noise).toUtf8().constData(),
                   stderr);
    if (outputFailed) {
        Err(QCoreApplication::translate("Ctl", "无法写入标准输出: ") +
            QString::fromLocal8Bit(std::strerror(errno)));
        return Exit::Module;
    }
    if (StopSignal::received()) return StopSignal::exitCode();
    return rc;
}

} // namespace Commands
