#pragma once
#include "services/csvrecorder.h"
#include "services/poller.h"
#include "services/samplestore.h"
#include "services/units.h"
#include "trend/marklayer.h"
#include "trend/valueaxes.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableWidget;

namespace Trend {

class Cursors;

// 实时曲线: CH1 to CH8 (and the module temperature) against wall-clock time, polled through the
// main window's request queue, each series on the axis of its unit, with a legend that shows and
// hides a series, zoom, pan and preset spans, two cursors, the statistics of the shown span or
// between the cursors, marks of the window's writes and the user's notes, a CSV record and
// exports. Opened on recorded logs instead, it shows them the same way and polls nothing. Not
// modal; the main window keeps one live trend at a time.
class TrendWindow : public QWidget
{
    Q_OBJECT
public:
    // `tell` shows a message to the user (the tool's one message box); `now` gives wall-clock
    // milliseconds (a test passes its own clock).
    using Tell = std::function<void(const QString &text)>;
    TrendWindow(ModuleLink &link, Tell tell, QWidget *parent = nullptr,
                std::function<std::int64_t()> now = {});
    // A window on recorded logs; `loaded()` says whether any opened (the reason was told).
    TrendWindow(const QStringList &logs, Tell tell, QWidget *parent = nullptr);
    ~TrendWindow() override;

    bool isLog() const { return m_log; }
    bool loaded() const { return !m_log || !m_logFiles.isEmpty(); }
    Poller &poller() { return m_poller; }
    const SampleStore &store() const { return m_store; }
    CsvRecorder &recorder() { return m_recorder; }
    QCustomPlot *plot() const { return m_plot; }
    Cursors &cursors() { return *m_cursors; }
    const ValueAxes &axes() const { return *m_axes; }
    const QList<Mark> &marks() const { return m_marks; }

    // What the buttons do once their dialogs have a name; false with a message shown otherwise.
    bool startRecording(const QString &folder);
    void stopRecording();
    bool exportPng(const QString &path);
    bool exportSvg(const QString &path);
    // The samples between the cursors, else those of the shown span, in a log's columns.
    bool exportCsv(const QString &path);
    void copyToClipboard();

    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    void clear();
    void resetView();
    void setSeriesVisible(int series, bool visible);
    bool seriesVisible(int series) const;
    // The shown span in ms since the epoch.
    std::pair<std::int64_t, std::int64_t> span() const { return {m_from, m_to}; }
    void setSpan(std::int64_t from, std::int64_t to);
    // A preset width (1 分钟 ... 24 小时) ending at the latest sample, followed; 0 shows all.
    void showLast(std::int64_t widthMs);
    void setFollow(bool follow);
    bool follow() const;
    void setCursorsOn(bool on);

    // A labelled moment on the curve: a write through the window, or the user's note.
    void addMark(std::int64_t msecs, const QString &text);
    // The module's sensor type, which gives CH1 to CH4 their unit.
    void setSensorType(std::optional<std::uint16_t> code);
    void setUserChannels(const UserChannels &user);
    const UserChannels &userChannels() const { return m_user; }
    const std::array<QString, kSeries> &units() const { return m_units; }
    // A fixed range of the axis of `unit`; none returns it to scaling itself.
    void setFixedRange(const QString &unit, std::optional<std::pair<double, double>> range);

    enum class StatsPlace { Right, Below, Hidden };
    void setStatsPlace(StatsPlace place);
    // Size and place on the screen where the main window stands at `beside` (its frame):
    // beside it where there is room, over it where there is not.
    void placeBeside(const QRect &beside);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TrendWindow(ModuleLink &link, Tell tell, QWidget *parent, std::function<std::int64_t()> now, bool log);
    void build();
    // The plot, its axes, cursors and marks, and the statistics beside it.
    void buildPlot();
    void onRow(std::int64_t msecs, const Values &values, RowStatus status);
    void addRow(std::int64_t msecs, const Values &values, RowStatus status);
    void refresh();
    void fitLegend();
    void scheduleRefresh();
    void fillStats();
    void fitStatsPane();
    void updateStatus();
    void updateFloor();
    void followLatest();
    void applyUnits();
    void readSensorType();
    void editChannels();
    void editAxisRange(int axis);
    void addNote();
    void record(std::int64_t msecs, const Values &values, RowStatus status);
    void saveChoices() const;
    void loadChoices();
    QString settingsGroup() const;

    bool m_log;
    Poller m_poller;
    SampleStore m_store;
    CsvRecorder m_recorder;
    Tell m_tell;
    std::function<std::int64_t()> m_now;
    ModuleLink &m_link;
    QStringList m_logFiles;
    QCustomPlot *m_plot = nullptr;
    std::unique_ptr<ValueAxes> m_axes;
    Cursors *m_cursors = nullptr;
    std::unique_ptr<MarkLayer> m_markLayer;
    QList<Mark> m_marks;
    QDoubleSpinBox *m_interval = nullptr;
    QLabel *m_floor = nullptr;
    QCheckBox *m_temperature = nullptr;
    QPushButton *m_pause = nullptr;
    QCheckBox *m_follow = nullptr;
    QComboBox *m_spanBox = nullptr;
    QCheckBox *m_cursorBox = nullptr;
    QComboBox *m_statsBox = nullptr;
    QPushButton *m_record = nullptr;
    QSpinBox *m_split = nullptr;
    QSplitter *m_body = nullptr;
    QWidget *m_statsPane = nullptr;
    QLabel *m_statsTitle = nullptr;
    QTableWidget *m_stats = nullptr;
    QLabel *m_status = nullptr;
    QTimer m_refresh;
    bool m_paused = false;
    bool m_stale = false;  // changed while hidden: not drawn yet
    bool m_placed = false; // a remembered or a computed place
    bool m_settingRange = false;
    bool m_sensorReadOut = false;
    std::optional<std::uint16_t> m_sensorType;
    std::optional<std::uint8_t> m_station;
    UserChannels m_user;
    std::array<QString, kSeries> m_units;
    std::int64_t m_from = 0, m_to = 0;
    std::int64_t m_width = 10 * 60 * 1000; // the span shown while following the latest
    SeriesSet m_visible;
};

} // namespace Trend
