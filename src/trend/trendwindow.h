#pragma once
#include "services/csvrecorder.h"
#include "services/poller.h"
#include "services/samplestore.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace Trend {

// 实时曲线: CH1 to CH8 (and the module temperature) against wall-clock time, polled through the
// main window's request queue, with a legend that shows and hides a series, zoom and pan, the
// span's statistics, a CSV record and exports of the picture. Not modal; the main window keeps
// one at a time.
class TrendWindow : public QWidget
{
    Q_OBJECT
public:
    // `tell` shows a message to the user (the tool's one message box); `now` gives wall-clock
    // milliseconds (a test passes its own clock).
    using Tell = std::function<void(const QString &text)>;
    TrendWindow(TrendLink &link, Tell tell, QWidget *parent = nullptr,
                std::function<std::int64_t()> now = {});
    ~TrendWindow() override;

    Poller &poller() { return m_poller; }
    const SampleStore &store() const { return m_store; }
    CsvRecorder &recorder() { return m_recorder; }
    QCustomPlot *plot() const { return m_plot; }

    // What the buttons do once their dialogs have a name; false with a message shown otherwise.
    bool startRecording(const QString &folder);
    void stopRecording();
    bool exportPng(const QString &path);
    bool exportSvg(const QString &path);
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
    void setFollow(bool follow);
    bool follow() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onRow(std::int64_t msecs, const Values &values, RowStatus status);
    void addRow(std::int64_t msecs, const Values &values, RowStatus status);
    void refresh();
    void scheduleRefresh();
    void updateStatus();
    void updateFloor();
    void followLatest();
    // The statistics table as high as its shown rows.
    void fitStats();
    void record(std::int64_t msecs, const Values &values, RowStatus status);

    Poller m_poller;
    SampleStore m_store;
    CsvRecorder m_recorder;
    Tell m_tell;
    std::function<std::int64_t()> m_now;
    QCustomPlot *m_plot;
    QDoubleSpinBox *m_interval;
    QLabel *m_floor;
    QCheckBox *m_temperature;
    QPushButton *m_pause;
    QCheckBox *m_follow;
    QPushButton *m_record;
    QSpinBox *m_split;
    QTableWidget *m_stats;
    QLabel *m_status;
    QTimer m_refresh;
    bool m_paused = false;
    bool m_settingRange = false;
    std::int64_t m_from = 0, m_to = 0;
    std::int64_t m_width = 10 * 60 * 1000; // the span shown while following the latest
    SeriesSet m_visible;
};

} // namespace Trend
