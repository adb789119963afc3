#include "services/poller.h"

#include "regmap/regmap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>

namespace Trend {
namespace {

constexpr std::uint16_t kChannels = RegMap::Reg::Values.address;
constexpr std::uint16_t kTemperatureRegister = RegMap::Reg::ModuleTemp.address;
constexpr std::size_t kMeasuredReads = 5;
// A read that just fits the interval meets the next tick as soon as the timer or the line slips.
constexpr int kTickRoomMs = 20;

} // namespace

Poller::Poller(ModuleLink &link, std::function<std::int64_t()> now, QObject *parent)
    : QObject(parent), m_link(link),
      m_now(now ? std::move(now) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(m_intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &Poller::tick);
}

Poller::~Poller() = default;

int Poller::floorMs() const
{
    int ms = m_link.transactionMs(8);
    if (m_temperature) ms += m_link.transactionMs(1);
    for (const int took : m_tookMs)
        ms = std::max(ms, took + kTickRoomMs);
    // In tenths of a second, rounded up, as the interval is chosen.
    return std::max(kMinIntervalMs, (ms + 99) / 100 * 100);
}

void Poller::setIntervalMs(int ms)
{
    m_askedMs = ms;
    m_intervalMs = std::clamp(ms, floorMs(), kMaxIntervalMs);
    if (m_timer.interval() != m_intervalMs) m_timer.setInterval(m_intervalMs);
}

void Poller::measured(int ms)
{
    const int before = floorMs();
    m_tookMs.push_back(ms);
    if (m_tookMs.size() > kMeasuredReads) m_tookMs.erase(m_tookMs.begin());
    if (floorMs() == before) return;
    // The timer keeps its phase unless the interval really changes.
    const int asked = m_askedMs;
    setIntervalMs(asked);
    emit floorChanged(floorMs());
}

void Poller::setTemperature(bool on)
{
    m_temperature = on;
    setIntervalMs(m_askedMs);
}

void Poller::start()
{
    if (m_timer.isActive()) return;
    m_missed = 0;
    m_skipped = 0;
    setIntervalMs(m_askedMs);
    m_timer.start();
    tick();
}

void Poller::stop()
{
    m_timer.stop();
    // A read still out is forgotten: its answer belongs to no row any more.
    m_generation = std::make_shared<int>(0);
    m_pending = Pending{};
    setPauseReason(QString());
}

void Poller::setPauseReason(const QString &reason)
{
    if (reason == m_pauseReason) return;
    m_pauseReason = reason;
    emit pauseReasonChanged(reason);
}

void Poller::tick()
{
    if (m_pending.outstanding > 0) {
        // The last read still waits its answer: this tick gets no row, but it is counted at once.
        ++m_missed;
        ++m_skipped;
        emit tickSkipped(m_missed);
        return;
    }
    const std::int64_t now = m_now();
    if (m_link.scanRunning()) {
        setPauseReason(QCoreApplication::translate("Services", "自动查找进行中，曲线暂停"));
        emit row(now, Values{}, RowStatus::Paused);
        return;
    }
    if (!m_link.portOpen()) {
        setPauseReason(QCoreApplication::translate("Services", "串口未打开，曲线暂停"));
        emit row(now, Values{}, RowStatus::PortClosed);
        return;
    }
    const std::optional<std::uint8_t> station = m_link.station();
    if (!station) {
        setPauseReason(QCoreApplication::translate("Services", "站地址必须是数字!"));
        emit row(now, Values{}, RowStatus::NoReply);
        return;
    }
    setPauseReason(QString());
    m_pending = Pending{now, Values{}, false, m_temperature ? 2 : 1};
    const std::weak_ptr<int> generation = m_generation;
    using Words = std::optional<std::vector<std::uint16_t>>;
    m_link.read(*station, kChannels, 8, ModuleLink::Traffic::Quiet,
                [this, generation](Words words, const QString &) {
                    if (generation.expired()) return;
                    if (words && words->size() >= 8) {
                        m_pending.channels = true;
                        for (int k = 0; k < 8; ++k)
                            m_pending.values[k] = std::int16_t((*words)[k]);
                    }
                    finish();
                });
    if (m_temperature && !generation.expired())
        m_link.read(*station, kTemperatureRegister, 1, ModuleLink::Traffic::Quiet,
                    [this, generation](Words words, const QString &) {
                        if (generation.expired()) return;
                        if (words && !words->empty())
                            m_pending.values[kTemperature] = std::int16_t(words->front());
                        finish();
                    });
}

void Poller::finish()
{
    if (--m_pending.outstanding > 0) return;
    // Without the channels the row is a gap, whatever the temperature did.
    if (m_pending.channels) {
        measured(int(std::min<std::int64_t>(m_now() - m_pending.msecs, kMaxIntervalMs)));
        emit row(m_pending.msecs, m_pending.values, RowStatus::Ok);
    } else {
        ++m_missed;
        emit row(m_pending.msecs, Values{}, RowStatus::NoReply);
    }
}

} // namespace Trend
