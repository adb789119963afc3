#include "trend/trendwindow.h"

#include "services/logreader.h"
#include "services/marks.h"
#include "trend/cursors.h"
#include "trend/trendparts.h"

#include "regmap/regmap.h"
#include "rtu/numtext.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace Trend {
namespace {

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The line of a window on logs: never open, so its poller, which never starts, asks nothing.
class NoLink final : public ModuleLink
{
public:
    bool portOpen() const override { return false; }
    bool scanRunning() const override { return false; }
    std::optional<std::uint8_t> station() const override { return std::nullopt; }
    void read(std::uint8_t, std::uint16_t, std::uint16_t, Traffic, ReadDone) override {}
    void write(std::uint8_t, std::uint16_t, const std::vector<std::uint16_t> &, bool, WriteDone) override {}
    int transactionMs(std::uint16_t) const override { return 0; }
};

NoLink &noLink()
{
    static NoLink link;
    return link;
}

} // namespace

TrendWindow::TrendWindow(ModuleLink &link, Tell tell, QWidget *parent, std::function<std::int64_t()> now)
    : TrendWindow(link, std::move(tell), parent, std::move(now), false)
{
    setWindowTitle(QCoreApplication::translate("Trend", "实时曲线"));
    m_station = m_link.station();
    loadChoices();
    m_link.setWriteNote([self = QPointer<TrendWindow>(this)](std::int64_t msecs, const QString &text) {
        if (self) self->addMark(msecs, text);
    });
    updateFloor();
    m_to = m_now();
    m_from = m_to - m_width;
    readSensorType();
    refresh();
    m_poller.start();
    updateStatus();
}

TrendWindow::TrendWindow(const QStringList &logs, Tell tell, QWidget *parent)
    : TrendWindow(noLink(), std::move(tell), parent, {}, true)
{
    loadChoices();
    LogReport report;
    if (!ReadLogs(logs, m_store, report)) {
        m_tell(report.error);
        return;
    }
    m_logFiles = logs;
    if (report.temperature) m_temperature->setChecked(true);
    // kv7310ctl names the analog columns' units in its header; they win over the remembered ones.
    for (int s = 4; s < 8; ++s)
        if (!report.units[s].isEmpty()) m_user.units[std::size_t(s - 4)] = report.units[s];
    applyUnits();
    for (const QString &log : logs)
        m_marks += ReadMarks(MarksFileOf(log));
    std::stable_sort(m_marks.begin(), m_marks.end(),
                     [](const Mark &a, const Mark &b) { return a.msecs < b.msecs; });
    QStringList names;
    for (const QString &log : logs)
        names << QFileInfo(log).fileName();
    setWindowTitle(
        QCoreApplication::translate("Trend", "曲线记录 - %1").arg(names.join(QStringLiteral(", "))));
    if (report.bad)
        m_tell(QCoreApplication::translate("Trend", "%1 行无法读取，已跳过（第一处：%2）")
                   .arg(report.bad)
                   .arg(report.firstBad));
    if (report.dropped)
        m_tell(QCoreApplication::translate("Trend", "记录超过 %1 个采样，只显示最后的 %1 个")
                   .arg(m_store.size()));
    resetView();
    refresh();
    updateStatus();
}

TrendWindow::TrendWindow(ModuleLink &link, Tell tell, QWidget *parent, std::function<std::int64_t()> now,
                         bool log)
    : QWidget(parent, Qt::Window), m_log(log), m_poller(link, now), m_tell(std::move(tell)),
      m_now(now ? std::move(now) : [] { return QDateTime::currentMSecsSinceEpoch(); }), m_link(link)
{
    setObjectName(QStringLiteral("frmTrend"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 640);
    setMinimumSize(800, 480);
    m_visible.set();
    m_visible.reset(kTemperature);
    build();
}

// The link may be gone by now (the main window closed it first): its note holds only a
// guarded pointer to this window.
TrendWindow::~TrendWindow() = default;

void TrendWindow::build()
{
    auto *sampling = new QHBoxLayout;
    sampling->addWidget(new QLabel(QCoreApplication::translate("Trend", "采样间隔"), this));
    m_interval = new QDoubleSpinBox(this);
    m_interval->setObjectName(QStringLiteral("spnInterval"));
    m_interval->setDecimals(1);
    m_interval->setSingleStep(0.5);
    m_interval->setRange(Poller::kMinIntervalMs / 1000.0, Poller::kMaxIntervalMs / 1000.0);
    m_interval->setSuffix(QCoreApplication::translate("Trend", " 秒"));
    m_interval->setValue(1.0);
    sampling->addWidget(m_interval);
    m_floor = new QLabel(this);
    m_floor->setObjectName(QStringLiteral("lblFloor"));
    m_floor->setToolTip(QCoreApplication::translate("Trend", "一次读取所需的时间"));
    sampling->addWidget(m_floor);
    m_temperature = new QCheckBox(QCoreApplication::translate("Trend", "模块温度"), this);
    m_temperature->setObjectName(QStringLiteral("chkTemperature"));
    sampling->addWidget(m_temperature);
    sampling->addSpacing(12);
    m_pause = button("cmdPause", QCoreApplication::translate("Trend", "暂停"), this);
    sampling->addWidget(m_pause);
    QPushButton *clearButton = button("cmdClear", QCoreApplication::translate("Trend", "清除"), this);
    sampling->addWidget(clearButton);
    sampling->addStretch(1);

    auto *files = new QHBoxLayout;
    m_record = button("cmdRecord", QCoreApplication::translate("Trend", "记录CSV…"), this);
    files->addWidget(m_record);
    auto *splitLabel = new QLabel(QCoreApplication::translate("Trend", "文件分割"), this);
    files->addWidget(splitLabel);
    m_split = new QSpinBox(this);
    m_split->setObjectName(QStringLiteral("spnSplit"));
    m_split->setRange(0, 4096);
    m_split->setSuffix(QStringLiteral(" MB"));
    m_split->setSpecialValueText(QCoreApplication::translate("Trend", "每天"));
    m_split->setToolTip(
        QCoreApplication::translate("Trend", "每天一个新文件；设定大小后，文件达到该大小也换新文件"));
    files->addWidget(m_split);
    files->addSpacing(12);

    auto *view = new QHBoxLayout;
    view->addWidget(new QLabel(QCoreApplication::translate("Trend", "时间段"), this));
    m_spanBox = new QComboBox(this);
    m_spanBox->setObjectName(QStringLiteral("cboSpan"));
    const std::pair<const char *, std::int64_t> spans[] = {
        {QT_TRANSLATE_NOOP("Trend", "1 分钟"), 60'000},
        {QT_TRANSLATE_NOOP("Trend", "10 分钟"), 600'000},
        {QT_TRANSLATE_NOOP("Trend", "1 小时"), 3'600'000},
        {QT_TRANSLATE_NOOP("Trend", "8 小时"), 8 * 3'600'000},
        {QT_TRANSLATE_NOOP("Trend", "24 小时"), 24 * 3'600'000},
        {QT_TRANSLATE_NOOP("Trend", "全部"), 0}};
    for (const auto &[text, ms] : spans)
        m_spanBox->addItem(QCoreApplication::translate("Trend", text), QVariant::fromValue<qint64>(ms));
    m_spanBox->setCurrentIndex(1);
    view->addWidget(m_spanBox);
    m_follow = new QCheckBox(QCoreApplication::translate("Trend", "跟随最新"), this);
    m_follow->setObjectName(QStringLiteral("chkFollow"));
    m_follow->setChecked(true);
    view->addWidget(m_follow);
    QPushButton *resetButton = button("cmdResetView", QCoreApplication::translate("Trend", "全部显示"), this);
    resetButton->setToolTip(
        QCoreApplication::translate("Trend", "显示全部采样并跟随最新，取消固定的坐标范围"));
    view->addWidget(resetButton);
    view->addSpacing(12);
    m_cursorBox = new QCheckBox(QCoreApplication::translate("Trend", "光标"), this);
    m_cursorBox->setObjectName(QStringLiteral("chkCursors"));
    m_cursorBox->setToolTip(
        QCoreApplication::translate("Trend", "单击曲线放置光标A、B；拖动光标移动；右键单击光标删除"));
    view->addWidget(m_cursorBox);
    QPushButton *noteButton = button("cmdAddMark", QCoreApplication::translate("Trend", "添加标记…"), this);
    view->addWidget(noteButton);
    QPushButton *channelsButton =
        button("cmdChannels", QCoreApplication::translate("Trend", "名称与单位…"), this);
    channelsButton->setToolTip(QCoreApplication::translate("Trend", "CH5~CH8 的名称与单位"));
    view->addWidget(channelsButton);
    view->addStretch(1);

    QPushButton *csvButton = button("cmdExportCsv", QCoreApplication::translate("Trend", "导出CSV…"), this);
    csvButton->setToolTip(QCoreApplication::translate("Trend", "光标之间的采样，没有光标时为显示的时间段"));
    QPushButton *pngButton = button("cmdExportPng", QCoreApplication::translate("Trend", "导出PNG…"), this);
    QPushButton *svgButton = button("cmdExportSvg", QCoreApplication::translate("Trend", "导出SVG…"), this);
    QPushButton *copyButton = button("cmdCopy", QCoreApplication::translate("Trend", "复制图片"), this);
    for (QPushButton *b : {csvButton, pngButton, svgButton, copyButton})
        files->addWidget(b);
    files->addSpacing(12);
    files->addWidget(new QLabel(QCoreApplication::translate("Trend", "统计表"), this));
    m_statsBox = new QComboBox(this);
    m_statsBox->setObjectName(QStringLiteral("cboStats"));
    m_statsBox->addItems({QCoreApplication::translate("Trend", "右侧"),
                          QCoreApplication::translate("Trend", "下方"),
                          QCoreApplication::translate("Trend", "隐藏")});
    files->addWidget(m_statsBox);
    files->addStretch(1);

    m_plot = MakePlot(this);
    m_axes = std::make_unique<ValueAxes>(m_plot);
    m_cursors = new Cursors(m_plot);
    m_markLayer = std::make_unique<MarkLayer>(m_plot);
    m_stats = MakeStatsTable(this);
    m_stats->setRowHidden(kTemperature, true);
    m_statsTitle = new QLabel(this);
    m_statsTitle->setObjectName(QStringLiteral("lblStatsSpan"));
    m_statsPane = new QWidget(this);
    auto *statsLayout = new QVBoxLayout(m_statsPane);
    statsLayout->setContentsMargins(0, 0, 0, 0);
    statsLayout->addWidget(m_statsTitle);
    statsLayout->addWidget(m_stats, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));

    m_body = new QSplitter(Qt::Horizontal, this);
    m_body->setChildrenCollapsible(false);
    m_body->addWidget(m_plot);
    m_body->addWidget(m_statsPane);
    m_body->setStretchFactor(0, 1);
    m_body->setStretchFactor(1, 0);
    auto *layout = new QVBoxLayout(this);
    if (!m_log) layout->addLayout(sampling);
    layout->addLayout(view);
    layout->addLayout(files);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_status);
    if (m_log) {
        // A log is only looked at: nothing of the sampling row belongs to it.
        for (QLayoutItem *item = sampling->takeAt(0); item; item = sampling->takeAt(0)) {
            if (QWidget *w = item->widget()) w->hide();
            delete item;
        }
        delete sampling;
        for (QWidget *w : {static_cast<QWidget *>(m_record), static_cast<QWidget *>(splitLabel),
                           static_cast<QWidget *>(m_split)})
            w->hide();
        m_follow->setText(QCoreApplication::translate("Trend", "显示末尾"));
    }

    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &TrendWindow::refresh);

    connect(&m_poller, &Poller::row, this, &TrendWindow::onRow);
    connect(&m_poller, &Poller::pauseReasonChanged, this, &TrendWindow::updateStatus);
    connect(&m_poller, &Poller::tickSkipped, this, &TrendWindow::updateStatus);
    connect(&m_poller, &Poller::floorChanged, this, &TrendWindow::updateFloor);
    connect(m_interval, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        m_poller.setIntervalMs(int(std::lround(seconds * 1000)));
        updateFloor();
    });
    connect(m_temperature, &QCheckBox::toggled, this, [this](bool on) {
        m_poller.setTemperature(on);
        setSeriesVisible(kTemperature, on);
        updateFloor();
    });
    connect(m_pause, &QPushButton::clicked, this, [this] { setPaused(!m_paused); });
    connect(clearButton, &QPushButton::clicked, this, &TrendWindow::clear);
    connect(m_follow, &QCheckBox::toggled, this, &TrendWindow::setFollow);
    connect(resetButton, &QPushButton::clicked, this, &TrendWindow::resetView);
    connect(m_spanBox, &QComboBox::activated, this,
            [this](int index) { showLast(m_spanBox->itemData(index).toLongLong()); });
    connect(m_cursorBox, &QCheckBox::toggled, this, &TrendWindow::setCursorsOn);
    connect(m_cursors, &Cursors::changed, this, &TrendWindow::scheduleRefresh);
    connect(noteButton, &QPushButton::clicked, this, &TrendWindow::addNote);
    connect(channelsButton, &QPushButton::clicked, this, &TrendWindow::editChannels);
    connect(m_statsBox, &QComboBox::activated, this, [this](int index) { setStatsPlace(StatsPlace(index)); });
    connect(m_record, &QPushButton::clicked, this, [this] {
        if (m_recorder.active()) {
            stopRecording();
            return;
        }
        const QString folder = QFileDialog::getExistingDirectory(
            this, QCoreApplication::translate("Trend", "选择记录文件夹"), QDir::homePath());
        if (!folder.isEmpty()) startRecording(folder);
    });
    const auto saveAs = [this](const QString &title, const QString &file, const QString &filter) {
        return QFileDialog::getSaveFileName(this, title, QDir::home().filePath(file), filter);
    };
    connect(csvButton, &QPushButton::clicked, this, [this, saveAs] {
        const QString path =
            saveAs(QCoreApplication::translate("Trend", "导出CSV"),
                   QCoreApplication::translate("Trend", "曲线.csv"), QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty()) exportCsv(path);
    });
    connect(pngButton, &QPushButton::clicked, this, [this, saveAs] {
        const QString path =
            saveAs(QCoreApplication::translate("Trend", "导出PNG"),
                   QCoreApplication::translate("Trend", "实时曲线.png"), QStringLiteral("PNG (*.png)"));
        if (!path.isEmpty()) exportPng(path);
    });
    connect(svgButton, &QPushButton::clicked, this, [this, saveAs] {
        const QString path =
            saveAs(QCoreApplication::translate("Trend", "导出SVG"),
                   QCoreApplication::translate("Trend", "实时曲线.svg"), QStringLiteral("SVG (*.svg)"));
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
    connect(m_plot, &QCustomPlot::axisDoubleClick, this,
            [this](QCPAxis *axis, QCPAxis::SelectablePart, QMouseEvent *) {
                if (const int k = m_axes->indexOf(axis); k >= 0) editAxisRange(k);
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
                m_spanBox->setCurrentIndex(-1);
                scheduleRefresh();
            });
    applyUnits();
}

void TrendWindow::closeEvent(QCloseEvent *event)
{
    saveChoices();
    if (!m_log) m_link.setWriteNote({});
    m_poller.stop();
    stopRecording();
    event->accept();
}

void TrendWindow::updateFloor()
{
    // A shorter interval would only skip ticks; the one asked for comes back once reads are fast.
    const int floor = m_poller.floorMs();
    m_poller.setIntervalMs(m_poller.askedIntervalMs());
    const QSignalBlocker block(m_interval);
    m_interval->setMinimum(floor / 1000.0);
    m_floor->setText(
        QCoreApplication::translate("Trend", "最短 %1 秒").arg(NumberText(float(floor / 1000.0))));
    m_interval->setValue(m_poller.intervalMs() / 1000.0);
}

void TrendWindow::onRow(std::int64_t msecs, const Values &values, RowStatus status)
{
    addRow(msecs, values, status);
    // The module answers again: now its sensor type can be asked, if it is still unknown.
    if (status == RowStatus::Ok && !m_sensorType) readSensorType();
}

void TrendWindow::readSensorType()
{
    if (m_log || m_sensorReadOut || !m_link.portOpen() || m_link.scanRunning()) return;
    const std::optional<std::uint8_t> station = m_link.station();
    // Station 0 too: a module alone on its line answers a read there.
    if (!station) return;
    m_sensorReadOut = true;
    m_link.read(*station, RegMap::Reg::SensorType.address, 1, ModuleLink::Traffic::Quiet,
                [self = QPointer<TrendWindow>(this)](std::optional<std::vector<std::uint16_t>> words,
                                                     const QString &) {
                    if (!self) return;
                    self->m_sensorReadOut = false;
                    if (words && !words->empty()) self->setSensorType(words->front());
                });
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
    QString error, notice;
    if (m_recorder.write(msecs, values, status, &error, &notice)) {
        if (!notice.isEmpty()) {
            updateStatus();
            m_tell(notice);
        }
        return;
    }
    stopRecording();
    m_tell(error + QCoreApplication::translate("Trend", "\n记录已停止"));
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
    m_record->setText(QCoreApplication::translate("Trend", "停止记录"));
    // The file's columns stay as they began.
    m_temperature->setEnabled(false);
    m_split->setEnabled(false);
    updateStatus();
    return true;
}

void TrendWindow::stopRecording()
{
    m_recorder.stop();
    m_record->setText(QCoreApplication::translate("Trend", "记录CSV…"));
    m_temperature->setEnabled(true);
    m_split->setEnabled(true);
    updateStatus();
}

void TrendWindow::addMark(std::int64_t msecs, const QString &text)
{
    const Mark mark{msecs, text};
    const auto at = std::upper_bound(m_marks.begin(), m_marks.end(), msecs,
                                     [](std::int64_t t, const Mark &m) { return t < m.msecs; });
    m_marks.insert(at, mark);
    // Beside the log being written, so that the log opened again shows it too.
    if (m_recorder.active() && !m_recorder.currentFile().isEmpty() &&
        !AppendMark(MarksFileOf(m_recorder.currentFile()), mark))
        m_tell(QCoreApplication::translate("Trend", "无法写入文件 %1")
                   .arg(QDir::toNativeSeparators(MarksFileOf(m_recorder.currentFile()))));
    scheduleRefresh();
}

void TrendWindow::setPaused(bool paused)
{
    if (paused == m_paused) return;
    m_paused = paused;
    m_pause->setText(paused ? QCoreApplication::translate("Trend", "继续")
                            : QCoreApplication::translate("Trend", "暂停"));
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
    m_marks.clear();
    scheduleRefresh();
    updateStatus();
}

void TrendWindow::updateStatus()
{
    QStringList parts;
    if (m_log) {
        parts << QCoreApplication::translate("Trend", "%1 个采样").arg(m_store.size());
        if (!m_store.empty())
            parts << QCoreApplication::translate("Trend", "%1 至 %2")
                         .arg(QDateTime::fromMSecsSinceEpoch(m_store.firstTime())
                                  .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                              QDateTime::fromMSecsSinceEpoch(m_store.lastTime())
                                  .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        m_status->setText(parts.join(QStringLiteral("    ")));
        return;
    }
    if (m_paused)
        parts << QCoreApplication::translate("Trend", "已暂停");
    else if (!m_poller.pauseReason().isEmpty())
        parts << m_poller.pauseReason();
    parts << QCoreApplication::translate("Trend", "%1 个采样").arg(m_store.size());
    if (const int unanswered = m_poller.missed() - m_poller.skipped(); unanswered > 0)
        parts << QCoreApplication::translate("Trend", "无应答 %1 次").arg(unanswered);
    if (m_poller.skipped() > 0)
        parts << QCoreApplication::translate("Trend", "漏采 %1 次 (上一次读取未完成)").arg(m_poller.skipped());
    if (!m_sensorType && m_link.portOpen())
        parts << QCoreApplication::translate("Trend", "传感器类型未读到，CH1~CH4 单位未知");
    if (m_recorder.active())
        parts << QCoreApplication::translate("Trend", "记录到 %1")
                     .arg(QDir::toNativeSeparators(m_recorder.currentFile().isEmpty()
                                                       ? m_recorder.files().value(0)
                                                       : m_recorder.currentFile()));
    m_status->setText(parts.join(QStringLiteral("    ")));
}

} // namespace Trend
