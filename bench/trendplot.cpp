// Seven days of 1 s samples of eight series, fed in virtual time into a plot: resident memory
// growth and redraw time of the whole span and of the last hour, for each plotting library fed
// with every sample ("raw") or with the sample store's per-pixel-column minimum and maximum
// ("store"). One mode per process, so that the memory figures do not mix.
#include "services/samplestore.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QElapsedTimer>
#include <QFile>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <qcustomplot.h>

namespace {

constexpr int kSeries = 8;
constexpr std::int64_t kStart = 1798761600000; // 2027-01-01 00:00 UTC
constexpr std::int64_t kRows = 7 * 86400;
constexpr int kRuns = 10;

double rssMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    // The second field of statm is the resident set in pages, and the factor holds for 4 KiB
    // pages: 25600 pages give 100 MiB. A missing field counts as 0.
    return parts.value(1).toDouble() * 4096.0 / (1024.0 * 1024.0);
}

// Plausible channel values in tenths: slow drift, a daily swing, a little noise, a gap now and then.
std::optional<std::int16_t> sample(std::int64_t i, int s)
{
    // Each series loses one sample in 20011, at a place shifted by its number: series 0 at i = 0,
    // series 1 first at i = 19034.
    if ((i + 977 * s) % 20011 == 0) return std::nullopt;
    const double t = double(i);
    // The last term is whole-number noise from -3 to 3. With both sines at full swing series 0
    // stays within 179 to 321 and series 7 within 459 to 601, so the cast to 16 bits cannot
    // overflow. The value depends on i and s alone, so every mode draws the same data.
    const double v = 250 + 40 * s + 60 * std::sin(t / 13751.0 + s) + 8 * std::sin(t / 37.0 * (s + 1)) +
                     double((i * 2654435761u + s * 40503u) % 7) - 3;
    return static_cast<std::int16_t>(std::lround(v));
}

// Appends one row a second in rising time order, with all the series in it; a missing sample stays
// an empty entry in its row.
void feedStore(Trend::SampleStore &store)
{
    for (std::int64_t i = 0; i < kRows; ++i) {
        Trend::Values v{};
        for (int s = 0; s < kSeries; ++s)
            v[s] = sample(i, s);
        store.append(kStart + i * 1000, v);
    }
}

struct Figures
{
    double median = 0, worst = 0;
};

// Times each run by itself and passes its number to the callback, which shifts the span with it.
// After sorting ten runs the median is element 5, the upper of the middle two, and the worst is
// the last.
template <class F> Figures timeRuns(F &&redraw)
{
    std::vector<double> ms;
    for (int k = 0; k < kRuns; ++k) {
        QElapsedTimer t;
        t.start();
        redraw(k);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// What main drives, whatever the library: show the widget, redraw it empty, feed it once, then
// redraw it repeatedly. An implementation must finish its painting inside redraw(), or the timing
// misses it.
class Bench
{
public:
    virtual ~Bench() = default;
    virtual QWidget *widget() = 0;
    virtual void feed() = 0;
    // Shows [from, to] in ms; k alternates the span a little, so nothing is cached between runs.
    virtual void redraw(std::int64_t from, std::int64_t to) = 0;
};

// In raw mode the graphs hold every sample and redraw() only moves the axis; in store mode they
// hold only what the store rendered for the span being shown.
class QcpBench : public Bench
{
public:
    explicit QcpBench(bool useStore) : m_useStore(useStore)
    {
        m_plot.resize(1200, 700);
        m_plot.xAxis->setTicker(QSharedPointer<QCPAxisTickerDateTime>::create());
        for (int s = 0; s < kSeries; ++s) {
            QCPGraph *g = m_plot.addGraph();
            g->setPen(QPen(QColor::fromHsv(s * 40, 220, 200)));
        }
        m_plot.legend->setVisible(true);
        m_plot.yAxis->setRange(0, 700);
    }
    QWidget *widget() override { return &m_plot; }
    void feed() override
    {
        if (m_useStore) return feedStore(m_store);
        for (int s = 0; s < kSeries; ++s) {
            QSharedPointer<QCPGraphDataContainer> data = m_plot.graph(s)->data();
            QList<QCPGraphData> points;
            points.reserve(kRows);
            for (std::int64_t i = 0; i < kRows; ++i) {
                const auto v = sample(i, s);
                // The date-time ticker takes keys in seconds, hence the division; a NaN value
                // breaks the line, so a missing sample shows as a gap.
                points.append({double(kStart + i * 1000) / 1000.0, v ? *v / 10.0 : qQNaN()});
            }
            // The keys rise with i, so the container can be told they are already sorted and skips
            // its own sort.
            data->set(points, true);
        }
    }
    void redraw(std::int64_t from, std::int64_t to) override
    {
        if (m_useStore) {
            // One column per pixel of the plotting area. The store's reduction runs inside
            // redraw(), so its cost is part of the redraw time.
            const int columns = m_plot.axisRect()->width();
            const Trend::SampleStore::View view = m_store.render(from, to, columns, Trend::SeriesSet{}.set());
            for (int s = 0; s < kSeries; ++s)
                m_plot.graph(s)->setData(view.keys[s], view.values[s], true);
        }
        m_plot.xAxis->setRange(double(from) / 1000.0, double(to) / 1000.0);
        // The immediate refresh paints before returning; a queued one would paint after the timer
        // had been read.
        m_plot.replot(QCustomPlot::rpImmediateRefresh);
    }

private:
    QCustomPlot m_plot;
    Trend::SampleStore m_store;
    bool m_useStore;
};

class ChartsBench : public Bench
{
public:
    explicit ChartsBench(bool useStore) : m_useStore(useStore)
    {
        m_axisX.setFormat(QStringLiteral("MM-dd hh:mm"));
        m_chart.addAxis(&m_axisX, Qt::AlignBottom);
        m_chart.addAxis(&m_axisY, Qt::AlignLeft);
        m_axisY.setRange(0, 70);
        for (int s = 0; s < kSeries; ++s) {
            auto *series = new QLineSeries;
            series->setColor(QColor::fromHsv(s * 40, 220, 200));
            // The chart takes ownership of the series, so m_series keeps plain pointers. The
            // series must be in the chart before axes can be attached to it.
            m_chart.addSeries(series);
            series->attachAxis(&m_axisX);
            series->attachAxis(&m_axisY);
            m_series.push_back(series);
        }
        m_view.setChart(&m_chart);
        m_view.resize(1200, 700);
    }
    // The view owns the chart it shows and would delete m_chart, which is a member and not on the
    // heap. Giving it another chart hands m_chart back first.
    ~ChartsBench() override { m_view.setChart(new QChart); }
    QWidget *widget() override { return &m_view; }
    void feed() override
    {
        if (m_useStore) return feedStore(m_store);
        // A line series has no gaps: missing samples are left out.
        for (int s = 0; s < kSeries; ++s) {
            QList<QPointF> points;
            points.reserve(kRows);
            for (std::int64_t i = 0; i < kRows; ++i)
                if (const auto v = sample(i, s)) points.append({double(kStart + i * 1000), *v / 10.0});
            m_series[s]->replace(points);
        }
    }
    void redraw(std::int64_t from, std::int64_t to) override
    {
        if (m_useStore) {
            const int columns = int(m_chart.plotArea().width());
            const Trend::SampleStore::View view = m_store.render(from, to, columns, Trend::SeriesSet{}.set());
            for (int s = 0; s < kSeries; ++s) {
                // The store's keys are in seconds, while this axis counts in milliseconds, hence
                // the factor of 1000. NaN entries are dropped, so the line runs straight across a
                // gap.
                QList<QPointF> points;
                points.reserve(view.keys[s].size());
                for (qsizetype i = 0; i < view.keys[s].size(); ++i)
                    if (!std::isnan(view.values[s][i]))
                        points.append({view.keys[s][i] * 1000.0, view.values[s][i]});
                m_series[s]->replace(points);
            }
        }
        m_axisX.setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
        // Pending layout and update events are handled first, then repaint() draws synchronously,
        // so both fall within the measured time.
        QCoreApplication::processEvents();
        m_view.viewport()->repaint();
    }

private:
    QChart m_chart;
    QChartView m_view;
    QDateTimeAxis m_axisX;
    QValueAxis m_axisY;
    std::vector<QLineSeries *> m_series;
    Trend::SampleStore m_store;
    bool m_useStore;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("qcp-store");
    std::unique_ptr<Bench> bench;
    if (mode == QLatin1String("qcp-raw"))
        bench = std::make_unique<QcpBench>(false);
    else if (mode == QLatin1String("qcp-store"))
        bench = std::make_unique<QcpBench>(true);
    else if (mode == QLatin1String("charts-raw"))
        bench = std::make_unique<ChartsBench>(false);
    else if (mode == QLatin1String("charts-store"))
        bench = std::make_unique<ChartsBench>(true);
    else {
        std::fprintf(stderr, "usage: %s qcp-raw|qcp-store|charts-raw|charts-store\n", argv[0]);
        return 2;
    }
    bench->widget()->show();
    // Lets the window be shown and laid out before anything is measured; the store modes take
    // their column count from the laid-out width.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // Draws once while still empty, so that the memory of the first painting belongs to the
    // baseline and not to the growth.
    bench->redraw(kStart, kStart + 1000);
    const double before = rssMiB();
    QElapsedTimer feedTime;
    feedTime.start();
    bench->feed();
    const double feedMs = double(feedTime.nsecsElapsed()) / 1e6;
    // The time of the last sample, not one step past it: 604799 s after the start.
    const std::int64_t end = kStart + (kRows - 1) * 1000;
    bench->redraw(kStart, end); // the first drawing builds the library's caches
    const Figures full = timeRuns([&](int k) { bench->redraw(kStart + k * 1000, end - k * 1000); });
    // The hour slides back a second with each run but keeps its length: run 9 shows from end -
    // 3609 s to end - 9 s.
    const Figures hour = timeRuns([&](int k) { bench->redraw(end - 3600000 - k * 1000, end - k * 1000); });
    // Read after all redraws, so the growth covers the samples and also whatever the drawing has
    // kept.
    const double after = rssMiB();
    std::printf(
        "%-13s points %lld  feed %7.0f ms  RSS growth %6.1f MiB  redraw 7 d: median %7.1f ms, worst %7.1f ms"
        "  1 h: median %6.1f ms, worst %6.1f ms\n",
        qPrintable(mode), static_cast<long long>(kRows * kSeries), feedMs, after - before, full.median,
        full.worst, hour.median, hour.worst);
    return 0;
}
