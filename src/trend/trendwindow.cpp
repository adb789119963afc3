/*
 * Runs the trend window on either of two sources: a live module link that is polled, or log files
 * read once into the store. Both public constructors go through a private one that builds the
 * widgets and connects the poller. On a live window a polled row passes from onRow() to addRow(),
 * which stores it, records it, moves a followed span and schedules the redraw. A pause sends an
 * empty row down the same path. Closing the window saves the choices and stops the poller and the
 * recording.
 */
#include "trend/trendwindow.h"

#include "services/logreader.h"
#include "services/marks.h"

#include "regmap/regmap.h"
#include "rtu/numtext.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace Trend {
namespace {

// The line of a window on logs: never open, so its poller, which never starts, asks nothing.
class NoLink final : public ModuleLink
{
public:
    bool portOpen() const override { return false; }
    bool scanRunning() const override { return false; }
    std::optional<std::uint8_t> station() const override { return std::nullopt; }
    // The callback is dropped without being called, so nothing may wait for an answer from this
    // link; readSensorType() returns before it gets here.
    void read(std::uint8_t, std::uint16_t, std::uint16_t, Traffic, ReadDone) override {}
    void write(std::uint8_t, std::uint16_t, const std::vector<std::uint16_t> &, bool, WriteDone) override {}
    int transactionMs(std::uint16_t) const override { return 0; }
};

// One link serves all log windows. It holds no state, and being static it outlives the windows
// that keep a reference to it.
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
    // The link may hold this note longer than the window lives, so it goes through a guarded
    // pointer, which turns null when the window is deleted.
    m_link.setWriteNote([self = QPointer<TrendWindow>(this)](std::int64_t msecs, const QString &text) {
        if (self) self->addMark(msecs, text);
    });
    updateFloor();
    m_to = m_now();
    m_from = m_to - m_width;
    // With the port closed this does nothing; onRow() tries again once the module answers.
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
    // If the logs cannot be read, the window stays open but empty, after the message.
    if (!ReadLogs(logs, m_store, report)) {
        m_tell(report.error);
        return;
    }
    m_logFiles = logs;
    if (report.temperature) m_temperature->setChecked(true);
    // kv7310ctl names the analog columns' units in its header; they win over the remembered ones.
    for (int s = 4; s < 8; ++s)
        if (!report.units[s].isEmpty()) m_user.units[std::size_t(s - 4)] = report.units[s];
    // Units taken from the header show only once the captions and axes are made anew.
    applyUnits();
    for (const QString &log : logs)
        m_marks += ReadMarks(MarksFileOf(log));
    // Each log has its own marks file, so the joined list is put in order of time, which addMark()
    // relies on. Marks of the same time keep the order of their files.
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
    // One arg() fills both places of %1 with the number of samples kept.
    if (report.dropped)
        m_tell(QCoreApplication::translate("Trend", "记录超过 %1 个采样，只显示最后的 %1 个")
                   .arg(m_store.size()));
    resetView();
    // The window is not visible yet, so resetView() has only marked it stale; this draws it at
    // once.
    refresh();
    updateStatus();
}

// The poller is given now before m_now moves it away, so m_poller must be declared ahead of m_now
// in the class. Without a clock of the caller's own, m_now reads the system's.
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
    // Connected after build(), because these slots write to widgets that it makes.
    connect(&m_poller, &Poller::row, this, &TrendWindow::onRow);
    connect(&m_poller, &Poller::pauseReasonChanged, this, &TrendWindow::updateStatus);
    connect(&m_poller, &Poller::tickSkipped, this, &TrendWindow::updateStatus);
    connect(&m_poller, &Poller::floorChanged, this, &TrendWindow::updateFloor);
}

// The link may be gone by now (the main window closed it first): its note holds only a
// guarded pointer to this window.
TrendWindow::~TrendWindow() = default;

void TrendWindow::closeEvent(QCloseEvent *event)
{
    saveChoices();
    // Only a live window has set a note on its link; a log window shares its link with others.
    if (!m_log) m_link.setWriteNote({});
    // The poller stops before the recording, so that no row comes in between the two.
    m_poller.stop();
    stopRecording();
    event->accept();
}

void TrendWindow::updateFloor()
{
    // A shorter interval would only skip ticks; the one asked for comes back once reads are fast.
    const int floor = m_poller.floorMs();
    // The asked interval is set again so that the poller weighs it against the new floor.
    m_poller.setIntervalMs(m_poller.askedIntervalMs());
    // Raising the minimum can push the box's value up. Blocked, that does not pass for a choice of
    // the user's.
    const QSignalBlocker block(m_interval);
    m_interval->setMinimum(floor / 1000.0);
    m_floor->setText(
        QCoreApplication::translate("Trend", "最短 %1 秒").arg(NumberText(float(floor / 1000.0))));
    m_interval->setValue(m_poller.intervalMs() / 1000.0);
}

// Takes the poller's rows. The empty row of a pause goes straight to addRow() and so never asks
// for the sensor type.
void TrendWindow::onRow(std::int64_t msecs, const Values &values, RowStatus status)
{
    addRow(msecs, values, status);
    // The module answers again: now its sensor type can be asked, if it is still unknown.
    if (status == RowStatus::Ok && !m_sensorType) readSensorType();
}

// Asks for the sensor type with at most one read under way, which m_sensorReadOut marks. It
// returns quietly when it cannot ask, so it may be called on each good row until the type is
// known.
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
                    // The window may have been closed before the answer came.
                    if (!self) return;
                    // Cleared even when no words came back, so that a later row can ask again.
                    self->m_sensorReadOut = false;
                    if (words && !words->empty()) self->setSensorType(words->front());
                });
}

void TrendWindow::addRow(std::int64_t msecs, const Values &values, RowStatus status)
{
    // Stored first, as followLatest() and the status line read the store and must see this row.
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
    // A write can succeed and still bring a notice; recording then goes on.
    if (m_recorder.write(msecs, values, status, &error, &notice)) {
        if (!notice.isEmpty()) {
            updateStatus();
            m_tell(notice);
        }
        return;
    }
    // Stopped before the message, so that rows arriving while it is shown do not fail in the same
    // way again.
    stopRecording();
    m_tell(error + QCoreApplication::translate("Trend", "\n记录已停止"));
}

bool TrendWindow::startRecording(const QString &folder)
{
    CsvRecorder::Options options;
    options.folder = folder;
    // Widened to 64 bits before multiplying: 4096 MiB is 4294967296 bytes, too many for 32 bits.
    options.splitBytes = std::int64_t(m_split->value()) * 1024 * 1024;
    options.temperature = m_temperature->isChecked();
    QString error;
    // If the recorder does not start, the button and the boxes stay as they were.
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

// Also called on closing, whether or not a recording runs, and after a failed write.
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
    // Finds the place after marks of the same time: a new mark at 200 among 100, 200 and 300 goes
    // between 200 and 300. The list must be sorted.
    const auto at = std::upper_bound(m_marks.begin(), m_marks.end(), msecs,
                                     [](std::int64_t t, const Mark &m) { return t < m.msecs; });
    // Inserted before the file is tried, so the mark stays on the plot even if it cannot be
    // written.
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
    // A repeated call would otherwise add a second empty row.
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

// Empties the plot's data only; a recording that runs goes on, with its files as they are.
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
    // The user's own pause goes before the poller's reason, so only one of them is shown.
    if (m_paused)
        parts << QCoreApplication::translate("Trend", "已暂停");
    else if (!m_poller.pauseReason().isEmpty())
        parts << m_poller.pauseReason();
    parts << QCoreApplication::translate("Trend", "%1 个采样").arg(m_store.size());
    // missed() counts the skipped ticks too: 7 missed with 4 skipped leaves 3 without an answer.
    if (const int unanswered = m_poller.missed() - m_poller.skipped(); unanswered > 0)
        parts << QCoreApplication::translate("Trend", "无应答 %1 次").arg(unanswered);
    if (m_poller.skipped() > 0)
        parts
            << QCoreApplication::translate("Trend", "漏采 %1 次 (上一次读取未完成)").arg(m_poller.skipped());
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
