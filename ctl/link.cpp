#include "link.h"

#include "stopsignal.h"

#include "regmap/regmap.h"
#include "rtu/pdu.h"
#include "rtu/reply.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <optional>

namespace {

constexpr int SafetyMs = 100; // a loaded PC or a USB adapter's latency, on top of the line time

} // namespace

Link::Link()
{
    m_master.setChannel(&m_channel);
    // A vanished device's name may at once stand for another one: its lock goes with it.
    QObject::connect(&m_channel, &Channel::lost, &m_channel, [this] { m_lock.release(); });
}

Link::~Link()
{
    close();
}

Channel &Link::channel()
{
    return m_net ? static_cast<Channel &>(*m_net) : m_channel;
}

double Link::charUs() const
{
    return m_net ? LineTiming::CharUs(m_net->line()) : m_channel.frameUs(1);
}

void Link::close()
{
    if (channel().isOpen()) {
        waitUntil(m_master.lateAnswersUntil());
        m_master.cancel();
    }
    channel().close();
    m_wanted = false;
    m_lock.release();
}

void Link::waitForConnect()
{
    QElapsedTimer bound;
    bound.start();
    while ((m_net->state() == Channel::State::Opening || m_net->connecting()) &&
           bound.elapsed() < NetAddress::ConnectTimeoutMs + 2000) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool Link::open(const LineSettings &line)
{
    close();
    m_line = line;
    m_net.reset();
    if (NetAddress::IsNetwork(line.device)) {
        QString why;
        const std::optional<NetAddress> address = NetAddress::Parse(line.device, &why);
        if (!address) return failed(why);
        m_net = std::make_unique<TcpChannel>(*address);
        // The serial line behind the gateway times the answers.
        m_net->setLine({line.baud, line.parity != 'N', double(line.stopBits)});
        m_master.setChannel(m_net.get());
        m_master.setReplyMarginMs((line.timeoutMs > 0 ? line.timeoutMs : SafetyMs) +
                                  NetAddress::GatewayMarginMs);
        m_net->open();
        waitForConnect();
        if (!m_net->isOpen()) return lineFailed(m_net->error());
        m_wanted = true;
        return true;
    }
    m_master.setChannel(&m_channel);
    m_channel.setLine({line.device, line.baud, line.parity, line.stopBits, line.rs485});
    m_master.setReplyMarginMs(line.timeoutMs > 0 ? line.timeoutMs : SafetyMs);
    // A port another program holds is refused before anything is sent.
    QString held;
    if (!m_lock.acquire(line.device, held)) return failed(held);
    if (!m_channel.open()) {
        m_lock.release();
        return failed(m_channel.error());
    }
    m_wanted = true;
    m_identity = m_finder.identify(line.device);
    m_lastDevice = QFileInfo(line.device).canonicalFilePath();
    m_toldAmbiguous = false;
    return true;
}

bool Link::ensureOpen()
{
    if (m_net) {
        if (m_net->isOpen() && m_net->connected()) return true;
        if (!m_wanted) return failed(QCoreApplication::translate("Ctl", "串口未打开!"));
        // Dropped (the gateway rebooted): connected again, unless the last try was too recent.
        if (m_net->isOpen() ? !m_net->connectAgain() : !m_net->open()) return lineFailed(m_net->error());
        waitForConnect();
        return (m_net->isOpen() && m_net->connected()) || lineFailed(m_net->error());
    }
    if (m_channel.isOpen()) return true;
    // A vanished device's name may soon stand for another one: its lock goes with it.
    m_lock.release();
    if (!m_wanted) return failed(QCoreApplication::translate("Ctl", "串口未打开!"));
    // The device vanished earlier (adapter pulled): every later attempt looks for it again, by its
    // identity where it has one, since it may come back under another name.
    if (!followAdapter()) return false;
    QString held;
    if (!m_lock.acquire(m_line.device, held)) return lineFailed(held);
    if (m_channel.open()) return true;
    m_lock.release();
    return lineFailed(m_channel.error());
}

bool Link::followAdapter()
{
    if (!m_identity.known()) return true;
    const DeviceFinder::Found found = m_finder.find(m_identity, m_lastDevice);
    switch (found.outcome) {
    case DeviceFinder::Outcome::Same:
        return true;
    case DeviceFinder::Outcome::Moved: {
        if (m_notice)
            m_notice(QCoreApplication::translate("Ctl", "适配器已换到 %1 (原为 %2)")
                         .arg(found.device, m_line.device));
        m_line.device = found.device;
        m_lastDevice = found.device;
        SerialLine line = m_channel.line();
        line.device = found.device;
        m_channel.setLine(line);
        return true;
    }
    case DeviceFinder::Outcome::Ambiguous:
        lineFailed(
            QCoreApplication::translate("Ctl", "有多个同型号且没有序列号的适配器, 无法确定 %1 换到了哪一个")
                .arg(m_line.device));
        if (m_notice && !m_toldAmbiguous) m_notice(m_error);
        m_toldAmbiguous = true;
        return false;
    case DeviceFinder::Outcome::Gone:
        break;
    }
    // Whatever else may have the old name now is another adapter.
    return lineFailed(QCoreApplication::translate("Ctl", "无法打开串口 %1: 适配器未接入").arg(m_line.device));
}

bool Link::failed(const QString &text, bool noReply)
{
    m_error = text;
    m_noReply = noReply;
    m_errorNamesLine = false;
    m_lineDown = false;
    return false;
}

bool Link::lineFailed(const QString &text)
{
    failed(text);
    m_errorNamesLine = true;
    m_lineDown = true;
    return false;
}

bool Link::lost(const QString &text)
{
    failed(text);
    m_lineDown = true;
    return false;
}

void Link::waitUntil(qint64 us)
{
    const qint64 left = us - channel().now();
    if (left <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(int((left + 999) / 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Link::exchange(int station, const QByteArray &pdu, QByteArray &reply)
{
    // Ctrl-C under --stats: what is left goes unasked, and the figures are told.
    if (StopSignal::received()) return failed(QCoreApplication::translate("Link", "已中断"));
    ++m_transactions;
    QEventLoop loop;
    std::optional<Transaction::Result> result;
    Transaction::Record record;
    QByteArray foreign; // a whole frame that answers something else: a late reply
    qint64 foreignAt = 0;
    QObject context;
    QObject::connect(&m_master, &Transaction::recorded, &context,
                     [&](const Transaction::Record &r) { record = r; });
    QObject::connect(&m_master, &Transaction::stray, &context, [&](const QByteArray &bytes, qint64 at) {
        foreign = bytes;
        foreignAt = at;
    });
    // The device gone, or the connection: nothing will answer on it.
    QObject::connect(&channel(), &Channel::lost, &context, [this] { m_master.cancel(); });
    if (m_net) QObject::connect(m_net.get(), &TcpChannel::dropped, &context, [this] { m_master.cancel(); });
    const auto done = [&](const Transaction::Result &r) {
        result = r;
        loop.quit();
    };
    const Transaction::Submitted s = m_master.submit(0, std::uint8_t(station), pdu, done, false);
    if (s == Transaction::Submitted::Closed) return lost(QCoreApplication::translate("Ctl", "串口未打开!"));
    if (!result) loop.exec();
    switch (result->outcome) {
    case Transaction::Outcome::Replied:
    case Transaction::Outcome::Broadcast:
        reply = result->reply;
        return true;
    case Transaction::Outcome::Exception:
        if (IsGatewaySilence(result->reply)) return failed(GatewaySilenceText(result->reply), true);
        return failed(ExceptionLine(result->reply));
    case Transaction::Outcome::Cancelled:
        if (StopSignal::received()) return failed(QCoreApplication::translate("Link", "已中断"));
        if (m_net && !m_net->error().isEmpty()) return lineFailed(m_net->error());
        return lost(channel().error().isEmpty() ? QCoreApplication::translate("Ctl", "串口未打开!")
                                                : channel().error());
    case Transaction::Outcome::NoReply:
        break;
    }
    using Kind = Transaction::Record::Kind;
    if (record.kind == Kind::BadCrc) return failed(QCoreApplication::translate("Ctl", "应答校验错误"));
    // What went by while a late answer was waited out before the request is none of its business.
    if (!foreign.isEmpty() && foreignAt >= record.sentAt)
        return failed(foreign.at(0) != char(station) && station != 0
                          ? QCoreApplication::translate("Ctl", "应答站地址不符")
                          : QCoreApplication::translate("Ctl", "应答格式错误"));
    return failed(QCoreApplication::translate("Ctl", "模块无应答"), true);
}

bool Link::transact(int station, const QByteArray &pdu, QByteArray &reply)
{
    if (!ensureOpen()) return false;
    // A write of one register is answered by a copy of itself, which a line that echoes also
    // gives: learn first, by a read, whether this one does.
    if (pdu.at(0) == Pdu::Fn::WriteSingle && m_master.echo() == Transaction::Echo::Unknown && station != 0) {
        QByteArray probe;
        const int id = RegMap::Reg::Id.address;
        if (!exchange(station, Pdu::Read(Pdu::Fn::ReadHolding, std::uint16_t(id), 1), probe) &&
            m_master.echo() == Transaction::Echo::Unknown)
            return false;
    }
    return exchange(station, pdu, reply);
}

bool Link::readWords(int station, int function, int address, int count, std::vector<std::uint16_t> &out)
{
    out.assign(static_cast<size_t>(count), 0);
    QByteArray reply;
    const QByteArray pdu = Pdu::Read(std::uint8_t(function), std::uint16_t(address), std::uint16_t(count));
    if (!transact(station, pdu, reply)) return false;
    const std::vector<std::uint16_t> words = Pdu::Words(reply.mid(1, reply.size() - 3));
    for (size_t k = 0; k < out.size() && k < words.size(); ++k)
        out[k] = words[k];
    return true;
}

bool Link::readAt(int station, int address, int count, std::vector<std::uint16_t> &out)
{
    return readWords(station, 3, address, count, out);
}

bool Link::read(int function, int address, int count, std::vector<std::uint16_t> &out)
{
    return readWords(m_line.station, function, address, count, out);
}

bool Link::write(int address, std::span<const std::uint16_t> values)
{
    if (values.empty()) return false;
    QByteArray reply;
    return transact(m_line.station, Pdu::Write(std::uint16_t(address), values), reply);
}
