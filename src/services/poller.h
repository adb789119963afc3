#pragma once
#include "services/modulelink.h"
#include "services/samplestore.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace Trend {

// Reads CH1 to CH8 (and, if asked, the module temperature) at a fixed interval through the
// window's request queue, and hands on one row per tick. A tick while the port is closed or 自动查找
// scans gives a gap row; a tick while the last read still waits is skipped, so the queue never
// fills with the trend's requests, and counted. The shortest interval follows what the last reads
// really took, the module's own answer time included.
class Poller : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMinIntervalMs = 500;
    static constexpr int kMaxIntervalMs = 60000;

    // `now` gives wall-clock milliseconds since the epoch (a test passes its virtual clock).
    explicit Poller(ModuleLink &link, std::function<std::int64_t()> now = {}, QObject *parent = nullptr);
    ~Poller() override;

    // The shortest interval the line allows: one read (two with the temperature) by the line's
    // time or as long as the slowest of the last answered reads took (with 20 ms to spare), not
    // below 0.5 s, in tenths of a second rounded up.
    int floorMs() const;
    // Clamped to [floorMs(), 60 s]; kept as asked while the floor lies below it.
    void setIntervalMs(int ms);
    int intervalMs() const { return m_intervalMs; }
    int askedIntervalMs() const { return m_askedMs; }
    void setTemperature(bool on);
    bool temperature() const { return m_temperature; }

    void start();
    void stop();
    bool running() const { return m_timer.isActive(); }

    // Polls that brought no values since start(): ticks skipped while the last read still
    // waited, and reads the module did not answer.
    int missed() const { return m_missed; }
    // Of those, the ticks skipped because the last read still waited.
    int skipped() const { return m_skipped; }
    // Why no values come, or empty while they do.
    QString pauseReason() const { return m_pauseReason; }

signals:
    void row(std::int64_t msecs, const Trend::Values &values, Trend::RowStatus status);
    void pauseReasonChanged(const QString &reason);
    // A tick found the last read still out: no row is made for it; missed() counts it.
    void tickSkipped(int missedSoFar);
    // The floor moved with the measured answer times; intervalMs() may have followed it.
    void floorChanged(int floorMs);

private:
    void tick();
    void finish();
    void setPauseReason(const QString &reason);
    void measured(int ms);

    ModuleLink &m_link;
    std::function<std::int64_t()> m_now;
    QTimer m_timer;
    int m_intervalMs = 1000;
    int m_askedMs = 1000;      // the interval asked for; the floor may hold it higher for a while
    std::vector<int> m_tookMs; // how long the last answered ticks' reads took, newest last
    bool m_temperature = false;
    QString m_pauseReason;
    int m_missed = 0;
    int m_skipped = 0;
    // The row being read: its time, what came so far and how many reads are still out.
    struct Pending
    {
        std::int64_t msecs = 0;
        Values values{};
        bool channels = false;
        int outstanding = 0;
    } m_pending;
    // Replies that come after stop() must not reach a poller that is gone or stopped.
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
};

} // namespace Trend
