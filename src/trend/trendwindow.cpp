#include "trend/trendwindow.h"

#include "trend/trendparts.h"

#include "rtu/numtext.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace Trend {
namespace {

// The narrowest span the view starts with.
constexpr std::int64_t kShortestSpanMs = 10'000;

QString tenthsText(double v)
{
    return NumberText(float(v));
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TrendWindow::TrendWindow(TrendLink &link, Tell tell, QWidget *parent, std::function<std::int64_t()> now)
    : QWidget(parent, Qt::Window), m_poller(link, now), m_tell(std::move(tell)),
      m_now(now ? std::move(now) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{
    setObjectName(QStringLiteral("frmTrend"));
    setWindowTitle(QStringLiteral("实时曲线"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 640);
    m_visible.set();
    m_visible.reset(kTemperature);

    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("采样间隔"), this));
    m_interval = new QDoubleSpinBox(this);
    m_interval->setObjectName(QStringLiteral("spnInterval"));
    m_interval->setDecimals(1);
    m_interval->setSingleStep(0.5);
    m_interval->setRange(Poller::kMinIntervalMs / 1000.0, Poller::kMaxIntervalMs / 1000.0);
    m_interval->setSuffix(QStringLiteral(" 秒"));
    m_interval->setValue(1.0);
    controls->addWidget(m_interval);
    m_floor = new QLabel(this);
    m_floor->setObjectName(QStringLiteral("lblFloor"));
    m_floor->setToolTip(QStringLiteral("一次读取所需的时间"));
    controls->addWidget(m_floor);
    m_temperature = new QCheckBox(QStringLiteral("模块温度"), this);
    m_temperature->setObjectName(QStringLiteral("chkTemperature"));
    controls->addWidget(m_temperature);
    controls->addSpacing(12);
    m_pause = button("cmdPause", QStringLiteral("暂停"), this);
    controls->addWidget(m_pause);
    QPushButton *clearButton = button("cmdClear", QStringLiteral("清除"), this);
    controls->addWidget(clearButton);
    m_follow = new QCheckBox(QStringLiteral("跟随最新"), this);
    m_follow->setObjectName(QStringLiteral("chkFollow"));
    m_follow->setChecked(true);
    controls->addWidget(m_follow);
    QPushButton *resetButton = button("cmdResetView", QStringLiteral("全部显示"), this);
    resetButton->setToolTip(QStringLiteral("显示全部采样并跟随最新"));
    controls->addWidget(resetButton);
    controls->addStretch(1);

    auto *files = new QHBoxLayout;
    m_record = button("cmdRecord", QStringLiteral("记录CSV…"), this);
    files->addWidget(m_record);
    files->addWidget(new QLabel(QStringLiteral("文件分割"), this));
    m_split = new QSpinBox(this);
    m_split->setObjectName(QStringLiteral("spnSplit"));
    m_split->setRange(0, 4096);
    m_split->setSuffix(QStringLiteral(" MB"));
    m_split->setSpecialValueText(QStringLiteral("每天"));
    m_split->setToolTip(QStringLiteral("每天一个新文件；设定大小后，文件达到该大小也换新文件"));
    files->addWidget(m_split);
    files->addSpacing(12);
    QPushButton *pngButton = button("cmdExportPng", QStringLiteral("导出PNG…"), this);
    QPushButton *svgButton = button("cmdExportSvg", QStringLiteral("导出SVG…"), this);
    QPushButton *copyButton = button("cmdCopy", QStringLiteral("复制图片"), this);
    files->addWidget(pngButton);
    files->addWidget(svgButton);
    files->addWidget(copyButton);
    files->addStretch(1);

    m_plot = MakePlot(this);
    m_stats = MakeStatsTable(this);
    m_stats->setRowHidden(kTemperature, true);
    fitStats();

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));

    auto *body = new QHBoxLayout;
    body->addWidget(m_plot, 1);
    // Aligned, the table takes its own height and leaves the rest to the plot.
    body->addWidget(m_stats, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(files);
    layout->addLayout(body, 1);
    layout->addWidget(m_status);

    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &TrendWindow::refresh);

    connect(&m_poller, &Poller::row, this, &TrendWindow::onRow);
    connect(&m_poller, &Poller::pauseReasonChanged, this, &TrendWindow::updateStatus);
    connect(m_interval, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        m_poller.setIntervalMs(int(std::lround(seconds * 1000)));
        updateFloor();
    });
    connect(m_temperature, &QCheckBox::toggled, this, [this](bool on) {
        m_poller.setTemperature(on);
        QCPGraph *g = m_plot->graph(kTemperature);
        if (on)
            g->addToLegend();
        else
            g->removeFromLegend();
        setSeriesVisible(kTemperature, on);
        updateFloor();
    });
    connect(m_pause, &QPushButton::clicked, this, [this] { setPaused(!m_paused); });
    connect(clearButton, &QPushButton::clicked, this, &TrendWindow::clear);
    connect(m_follow, &QCheckBox::toggled, this, &TrendWindow::setFollow);
    connect(resetButton, &QPushButton::clicked, this, &TrendWindow::resetView);
    connect(m_record, &QPushButton::clicked, this, [this] {
        if (m_recorder.active()) {
            stopRecording();
            return;
        }
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("选择记录文件夹"), QDir::homePath());
        if (!folder.isEmpty()) startRecording(folder);
    });
    connect(pngButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("导出PNG"), QDir::home().filePath(QStringLiteral("实时曲线.png")),
            QStringLiteral("PNG (*.png)"));
        if (!path.isEmpty()) exportPng(path);
    });
    connect(svgButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("导出SVG"), QDir::home().filePath(QStringLiteral("实时曲线.svg")),
            QStringLiteral("SVG (*.svg)"));
        if (!path.isEmpty()) exportSvg(path);
    });
    connect(copyButton, &QPushButton::clicked, this, &TrendWindow::copyToClipboard);
    connect(m_plot, &QCustomPlot::legendClick, this,
            [this](QCPLegend *, QCPAbstractLegendItem *item, QMouseEvent *) {
                auto *entry = qobject_cast<QCPPlottableLegendItem *>(item);
                if (!entry) return;
                for (int s = 0; s < kSeries; ++s)
                    if (m_plot->graph(s) == entry->plottable()) setSeriesVisible(s, !seriesVisible(s));
            });
    connect(m_plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange &r) {
                if (m_settingRange) return;
                // A drag or a turn of the wheel: the user looks at a span of their own.
                m_from = std::llround(r.lower * 1000.0);
                m_to = std::llround(r.upper * 1000.0);
                if (m_follow->isChecked()) {
                    const QSignalBlocker block(m_follow);
                    m_follow->setChecked(false);
                }
                scheduleRefresh();
            });

    updateFloor();
    m_to = m_now();
    m_from = m_to - m_width;
    refresh();
    m_poller.start();
    updateStatus();
}

TrendWindow::~TrendWindow() = default;

void TrendWindow::closeEvent(QCloseEvent *event)
{
    m_poller.stop();
    stopRecording();
    event->accept();
}

void TrendWindow::updateFloor()
{
    // In the box's tenths of a second, rounded up: a shorter interval would only skip ticks.
    const int floor = (m_poller.floorMs() + 99) / 100 * 100;
    m_poller.setIntervalMs(std::max(m_poller.intervalMs(), floor));
    m_interval->setMinimum(floor / 1000.0);
    m_floor->setText(QStringLiteral("最短 %1 秒").arg(NumberText(float(floor / 1000.0))));
    const QSignalBlocker block(m_interval);
    m_interval->setValue(m_poller.intervalMs() / 1000.0);
}

void TrendWindow::onRow(std::int64_t msecs, const Values &values, RowStatus status)
{
    addRow(msecs, values, status);
}

void TrendWindow::addRow(std::int64_t msecs, const Values &values, RowStatus status)
{
    m_store.append(msecs, values, status);
    record(msecs, values, status);
    if (m_follow->isChecked()) followLatest();
    updateStatus();
    scheduleRefresh();
}

void TrendWindow::record(std::int64_t msecs, const Values &values, RowStatus status)
{
    if (!m_recorder.active()) return;
    QString error;
    if (m_recorder.write(msecs, values, status, &error)) return;
    stopRecording();
    m_tell(error + QStringLiteral("\n记录已停止"));
}

bool TrendWindow::startRecording(const QString &folder)
{
    CsvRecorder::Options options;
    options.folder = folder;
    options.splitBytes = std::int64_t(m_split->value()) * 1024 * 1024;
    options.temperature = m_temperature->isChecked();
    QString error;
    if (!m_recorder.start(options, &error)) {
        m_tell(error);
        return false;
    }
    m_record->setText(QStringLiteral("停止记录"));
    // The file's columns stay as they began.
    m_temperature->setEnabled(false);
    m_split->setEnabled(false);
    updateStatus();
    return true;
}

void TrendWindow::stopRecording()
{
    m_recorder.stop();
    m_record->setText(QStringLiteral("记录CSV…"));
    m_temperature->setEnabled(true);
    m_split->setEnabled(true);
    updateStatus();
}

void TrendWindow::setPaused(bool paused)
{
    if (paused == m_paused) return;
    m_paused = paused;
    m_pause->setText(paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
    if (paused) {
        m_poller.stop();
        // The line breaks where the pause began, in the plot and in the file.
        addRow(m_now(), Values{}, RowStatus::Held);
    } else {
        m_poller.start();
    }
    updateStatus();
}

void TrendWindow::clear()
{
    m_store.clear();
    scheduleRefresh();
    updateStatus();
}

void TrendWindow::resetView()
{
    if (!m_store.empty()) {
        m_width = std::max<std::int64_t>(m_store.lastTime() - m_store.firstTime(), kShortestSpanMs);
        followLatest();
    }
    m_follow->setChecked(true);
    scheduleRefresh();
}

void TrendWindow::setFollow(bool follow)
{
    if (m_follow->isChecked() != follow) {
        m_follow->setChecked(follow); // comes back here through toggled
        return;
    }
    if (!follow) return;
    // Following keeps the width the user looked at, ending at the latest sample.
    m_width = std::max<std::int64_t>(m_to - m_from, 1000);
    followLatest();
    scheduleRefresh();
}

void TrendWindow::followLatest()
{
    if (m_store.empty()) return;
    // Until the samples fill the width, they fill the plot.
    m_to = m_store.lastTime();
    m_from = std::max(m_to - m_width, std::min(m_store.firstTime(), m_to - kShortestSpanMs));
}

bool TrendWindow::follow() const
{
    return m_follow->isChecked();
}

void TrendWindow::setSpan(std::int64_t from, std::int64_t to)
{
    if (to <= from) return;
    const QSignalBlocker block(m_follow);
    m_follow->setChecked(false);
    m_from = from;
    m_to = to;
    scheduleRefresh();
}

void TrendWindow::setSeriesVisible(int series, bool visible)
{
    m_visible.set(std::size_t(series), visible);
    m_plot->graph(series)->setVisible(visible);
    if (QCPAbstractLegendItem *item = m_plot->legend->itemWithPlottable(m_plot->graph(series)))
        item->setTextColor(visible ? Qt::black : Qt::gray);
    m_stats->setRowHidden(series, !visible);
    fitStats();
    scheduleRefresh();
}

void TrendWindow::fitStats()
{
    int rows = 0;
    for (int s = 0; s < kSeries; ++s)
        rows += m_stats->isRowHidden(s) ? 0 : 1;
    m_stats->setFixedHeight(m_stats->horizontalHeader()->sizeHint().height() +
                            m_stats->verticalHeader()->defaultSectionSize() * rows +
                            2 * m_stats->frameWidth());
}

bool TrendWindow::seriesVisible(int series) const
{
    return m_visible.test(std::size_t(series));
}

void TrendWindow::scheduleRefresh()
{
    if (!m_refresh.isActive()) m_refresh.start();
}

void TrendWindow::refresh()
{
    const int columns = std::max(m_plot->axisRect()->width(), 100);
    const SampleStore::View view = m_store.render(m_from, m_to, columns, m_visible);
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (int s = 0; s < kSeries; ++s) {
        m_plot->graph(s)->setData(view.keys[s], view.values[s], true);
        const SampleStore::Stats &st = view.stats[s];
        QString latest;
        if (!m_store.empty())
            if (const auto v = m_store.value(m_store.size() - 1, s)) latest = tenthsText(*v);
        m_stats->item(s, 1)->setText(latest);
        m_stats->item(s, 2)->setText(st.count ? tenthsText(st.min) : QString());
        m_stats->item(s, 3)->setText(st.count ? tenthsText(st.max) : QString());
        m_stats->item(s, 4)->setText(st.count ? QString::number(st.mean, 'f', 2) : QString());
        if (st.count && seriesVisible(s)) {
            lo = std::min(lo, st.min);
            hi = std::max(hi, st.max);
        }
    }
    {
        const QScopedValueRollback guard(m_settingRange, true);
        m_plot->xAxis->setRange(double(m_from) / 1000.0, double(m_to) / 1000.0);
        if (lo <= hi) {
            const double pad = std::max((hi - lo) * 0.05, 0.5);
            m_plot->yAxis->setRange(lo - pad, hi + pad);
        }
    }
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void TrendWindow::updateStatus()
{
    QStringList parts;
    if (m_paused)
        parts << QStringLiteral("已暂停");
    else if (!m_poller.pauseReason().isEmpty())
        parts << m_poller.pauseReason();
    parts << QStringLiteral("%1 个采样").arg(m_store.size());
    if (m_recorder.active())
        parts << QStringLiteral("记录到 %1")
                     .arg(QDir::toNativeSeparators(m_recorder.currentFile().isEmpty()
                                                       ? m_recorder.files().value(0)
                                                       : m_recorder.currentFile()));
    m_status->setText(parts.join(QStringLiteral("    ")));
}

} // namespace Trend
