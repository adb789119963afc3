#include "app/windowlink.h"

#include "app/portline.h"
#include "rtu/numtext.h"
#include "rtu/pdu.h"
#include "rtu/reply.h"
#include "transaction/transaction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <cmath>

namespace {

QByteArray readRequest(std::uint8_t station, std::uint16_t first, std::uint16_t count)
{
    const char bytes[] = {char(station),     0x03, char(first >> 8), char(first & 0xFF), char(count >> 8),
                          char(count & 0xFF)};
    return QByteArray(bytes, sizeof bytes);
}

// The words of a read's answer, or none when it does not hold `count` of them.
std::optional<std::vector<std::uint16_t>> wordsOf(const QByteArray &reply, std::uint16_t count)
{
    if (reply.size() < 3 + 2 * count + 2 || std::uint8_t(reply[2]) != 2 * count) return std::nullopt;
    std::vector<std::uint16_t> words;
    for (int k = 0; k < count; ++k)
        words.push_back(
            std::uint16_t((std::uint8_t(reply[3 + 2 * k]) << 8) | std::uint8_t(reply[4 + 2 * k])));
    return words;
}

// `dropped`: why the window dropped the requests that waited, when it said so.
QString why(const Transaction::Result &r, const QString &dropped = {})
{
    switch (r.outcome) {
    case Transaction::Outcome::Replied:
        return {};
    case Transaction::Outcome::Exception:
        if (IsGatewaySilence(r.reply)) return GatewaySilenceText(r.reply);
        return r.reply.size() >= 3 ? Pdu::ExceptionName(std::uint8_t(r.reply[2]))
                                   : QCoreApplication::translate("App", "异常应答");
    case Transaction::Outcome::NoReply:
        return QCoreApplication::translate("App", "无应答");
    case Transaction::Outcome::Cancelled:
        return dropped.isEmpty() ? QCoreApplication::translate("App", "已取消") : dropped;
    case Transaction::Outcome::Broadcast:
        return QCoreApplication::translate("App", "广播无应答");
    }
    return {};
}

ModuleLink::Written writtenOf(const Transaction::Result &r)
{
    switch (r.outcome) {
    case Transaction::Outcome::Replied:
        return ModuleLink::Written::Confirmed;
    case Transaction::Outcome::Exception:
        // A gateway's 0A or 0B: the module was not reached.
        return IsGatewaySilence(r.reply) ? ModuleLink::Written::NoAnswer : ModuleLink::Written::Refused;
    case Transaction::Outcome::NoReply:
    case Transaction::Outcome::Broadcast:
        return ModuleLink::Written::NoAnswer;
    case Transaction::Outcome::Cancelled:
        break;
    }
    return ModuleLink::Written::NotSent;
}

QString refused(Transaction::Submitted s)
{
    switch (s) {
    case Transaction::Submitted::Full:
        return QCoreApplication::translate("App", "请求过多，请稍候");
    case Transaction::Submitted::Closed:
        return QCoreApplication::translate("App", "串口未打开!");
    case Transaction::Submitted::Paused:
        return QCoreApplication::translate("App", "正在自动查找，请稍候!");
    default:
        return {};
    }
}

} // namespace

void WindowLink::requestEnded(const Transaction::Result &r)
{
    const bool done =
        r.outcome == Transaction::Outcome::Replied || r.outcome == Transaction::Outcome::Broadcast;
    if (!done) return;
    const std::optional<QString> caption = m_writes.seen(r.request, r.reply);
    if (caption && r.code != ConfigCode) note(*caption);
}

void WindowLink::dropAll(const QString &reason)
{
    *m_dropped = reason;
    m_window.transaction.cancel();
    m_dropped->clear();
}

void WindowLink::note(const QString &text)
{
    if (m_note) m_note(QDateTime::currentMSecsSinceEpoch(), text);
}

bool WindowLink::portOpen() const
{
    const PortLine *line = m_window.line();
    return line && line->ready();
}

bool WindowLink::scanRunning() const
{
    return m_window.scanning();
}

std::optional<std::uint8_t> WindowLink::station() const
{
    const std::optional<QString> prefix = StationPrefix(m_window.stationText());
    if (!prefix) return std::nullopt;
    return std::uint8_t(prefix->toUInt(nullptr, 16));
}

int WindowLink::transactionMs(std::uint16_t count) const
{
    // The reply's wait without the margin for a slow module, the request's own time and one
    // poll of the channel.
    const QByteArray request = readRequest(1, 0x28, count);
    const int timeout = m_window.transaction.ReplyTimeoutMs(request) - m_window.transaction.replyMarginMs();
    int baud = 9600;
    if (const PortLine *line = m_window.line(); line && line->baud() > 0) baud = line->baud();
    return timeout + int(std::ceil(8 * 11 * 1000.0 / baud)) + 50;
}

void WindowLink::read(std::uint8_t station, std::uint16_t first, std::uint16_t count, Traffic traffic,
                      ReadDone done)
{
    const bool shown = traffic == Traffic::Shown;
    const Transaction::Submitted s = m_window.transaction.submit(
        shown ? ConfigCode : TrendCode, readRequest(station, first, count),
        [done, count, dropped = m_dropped](const Transaction::Result &r) {
            if (r.outcome != Transaction::Outcome::Replied) return done(std::nullopt, why(r, *dropped));
            const auto words = wordsOf(r.reply, count);
            done(words, words ? QString() : QCoreApplication::translate("App", "应答长度不符"));
        },
        shown);
    if (const QString no = refused(s); !no.isEmpty())
        QTimer::singleShot(0, m_window.context, [done, no] { done(std::nullopt, no); });
}

void WindowLink::write(std::uint8_t station, std::uint16_t first, const std::vector<std::uint16_t> &words,
                       bool multiple, WriteDone done)
{
    QByteArray request;
    request.append(char(station))
        .append(char(multiple ? 0x10 : 0x06))
        .append(char(first >> 8))
        .append(char(first & 0xFF));
    if (multiple) {
        const auto n = std::uint16_t(words.size());
        request.append(char(n >> 8)).append(char(n & 0xFF)).append(char(2 * n));
    }
    for (std::uint16_t w : words)
        request.append(char(w >> 8)).append(char(w & 0xFF));
    const Transaction::Submitted s = m_window.transaction.submit(
        ConfigCode, request,
        [done, dropped = m_dropped](const Transaction::Result &r) { done(writtenOf(r), why(r, *dropped)); },
        true);
    if (const QString no = refused(s); !no.isEmpty())
        QTimer::singleShot(0, m_window.context, [done, no] { done(Written::NotSent, no); });
}
