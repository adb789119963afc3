// The trend window's view: the span and its presets, the series and their axes, the cursors and
// the statistics table, and the redraw that puts them on the plot.
#include "trend/trendwindow.h"

#include "services/spanstats.h"
#include "trend/cursors.h"
#include "trend/trendparts.h"

#include "rtu/numtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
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

// A reading without a value shows its reason instead of a number.
QString readingText(const Reading &r)
{
    return r.value ? tenthsText(*r.value) : r.why;
}

// "1分20.5秒", "2时03分", as a person reads a duration.
QString durationText(std::int64_t ms)
{
    // The sign is split off first, so that the divisions and remainders below work on a positive
    // number. 80500 ms gives 80 whole seconds and prints as 1分20.5秒; -80500 ms prints the same
    // with a minus in front.
    const std::int64_t s = std::llabs(ms) / 1000;
    const QString sign = ms < 0 ? QStringLiteral("-") : QString();
    // From a day on the seconds are dropped: 90061 s is 1 day, 1 hour and 1 minute.
    if (s >= 86400)
        return sign + QCoreApplication::translate("Trend", "%1天%2时%3分")
                          .arg(s / 86400)
                          .arg(s % 86400 / 3600)
                          .arg(s % 3600 / 60);
    if (s >= 3600)
        return sign + QCoreApplication::translate("Trend", "%1时%2分%3秒")
                          .arg(s / 3600)
                          .arg(s % 3600 / 60)
                          .arg(s % 60);
    // Taken from the milliseconds and not from s, which has already lost the tenths.
    const double secs = double(std::llabs(ms) % 60000) / 1000.0;
    if (s >= 60)
        return sign + QCoreApplication::translate("Trend", "%1分%2秒").arg(s / 60).arg(secs, 0, 'f', 1);
    return sign + QCoreApplication::translate("Trend", "%1秒").arg(secs, 0, 'f', 1);
}

} // namespace

// Builds the plot and the statistics pane and ties the plot's signals to the view. The plot comes
// first because the axes, the cursors and the mark layer are built on it. What the user does on
// the plot ends in scheduleRefresh(), not in a redraw of its own.
void TrendWindow::buildPlot()
{
    m_plot = MakePlot(this);
    m_axes = std::make_unique<ValueAxes>(m_plot);
    m_cursors = new Cursors(m_plot);
    m_markLayer = std::make_unique<MarkLayer>(m_plot);
    m_stats = MakeStatsTable(this);
    // Matches m_visible, in which the temperature starts cleared.
    m_stats->setRowHidden(kTemperature, true);
    m_statsTitle = new QLabel(this);
    m_statsTitle->setObjectName(QStringLiteral("lblStatsSpan"));
    m_statsPane = new QWidget(this);
    auto *statsLayout = new QVBoxLayout(m_statsPane);
    statsLayout->setContentsMargins(0, 0, 0, 0);
    statsLayout->addWidget(m_statsTitle);
    statsLayout->addWidget(m_stats, 1);

    connect(m_cursors, &Cursors::changed, this, &TrendWindow::scheduleRefresh);
    connect(m_plot, &QCustomPlot::legendClick, this,
            [this](QCPLegend *, QCPAbstractLegendItem *item, QMouseEvent *) {
                // A click on the legend outside an entry gives no item; the cast then yields null
                // and nothing is switched.
                auto *entry = qobject_cast<QCPPlottableLegendItem *>(item);
                if (!entry) return;
                for (int s = 0; s < kSeries; ++s)
                    if (m_plot->graph(s) == entry->plottable()) setSeriesVisible(s, !seriesVisible(s));
            });
    connect(m_plot, &QCustomPlot::axisDoubleClick, this,
            [this](QCPAxis *axis, QCPAxis::SelectablePart, QMouseEvent *) {
                // An axis that is not one of the value axes, such as the time axis, has a negative
                // index and is left alone.
                if (const int k = m_axes->indexOf(axis); k >= 0) editAxisRange(k);
            });
    connect(m_plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange &r) {
                // refresh() sets this range too. Without the flag each redraw would be taken for a
                // drag and would end the following.
                if (m_settingRange) return;
                // A drag or a turn of the wheel: the user looks at a span of their own.
                m_from = std::llround(r.lower * 1000.0);
                // The axis counts in seconds and the window in milliseconds: an upper end of 12.5
                // becomes 12500.
                m_to = std::llround(r.upper * 1000.0);
                if (m_follow->isChecked()) {
                    // Blocked so that the change does not run setFollow() through toggled.
                    const QSignalBlocker block(m_follow);
                    m_follow->setChecked(false);
                }
                m_spanBox->setCurrentIndex(-1);
                scheduleRefresh();
            });
}

// Shows all the samples, gives the value axes back their automatic ranges and follows the latest
// sample. With an empty store the span stays as it is.
void TrendWindow::resetView()
{
    if (!m_store.empty()) {
        // A log of 3 s gets a width of 10 s, so its samples take up the right part of the plot.
        m_width = std::max<std::int64_t>(m_store.lastTime() - m_store.firstTime(), kShortestSpanMs);
        followLatest();
    }
    m_axes->clearFixed();
    m_spanBox->setCurrentIndex(m_spanBox->count() - 1);
    // Done after the span is set: if the box was off, this runs setFollow(), which takes its width
    // from m_from and m_to and would otherwise bring back the old one.
    m_follow->setChecked(true);
    scheduleRefresh();
}

// Shows the latest widthMs milliseconds and follows from there; zero or less asks for everything.
void TrendWindow::showLast(std::int64_t widthMs)
{
    if (widthMs <= 0) return resetView();
    for (int i = 0; i < m_spanBox->count(); ++i)
        if (m_spanBox->itemData(i).toLongLong() == widthMs) m_spanBox->setCurrentIndex(i);
    m_width = widthMs;
    if (!m_follow->isChecked()) {
        // Blocked because setFollow() would replace the width just set by that of the span shown
        // before.
        const QSignalBlocker block(m_follow);
        m_follow->setChecked(true);
    }
    // Without samples the span ends at the present time, so the plot has a sensible axis before
    // the first row comes in.
    if (m_store.empty()) {
        m_to = m_now();
        m_from = m_to - m_width;
    } else {
        m_to = m_store.lastTime();
        m_from = m_to - m_width;
    }
    scheduleRefresh();
}

// The check box holds the state. A call that differs from it only sets the box, and the work is
// done in the second call that toggled makes, so a click and a call from code take the same path.
void TrendWindow::setFollow(bool follow)
{
    if (m_follow->isChecked() != follow) {
        m_follow->setChecked(follow); // comes back here through toggled
        return;
    }
    // Turning it off leaves the span where it stands; new samples no longer move it.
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
    // With a width of 60000 and samples from 100000 to 130000 the plot starts at 100000, the first
    // sample. With the last one at 104000 it starts at 94000, to keep 10 s in view, and with the
    // last one at 300000 at 240000, the full width.
    m_from = std::max(m_to - m_width, std::min(m_store.firstTime(), m_to - kShortestSpanMs));
}

bool TrendWindow::follow() const
{
    return m_follow->isChecked();
}

// Shows a fixed span. An empty or reversed one is ignored and leaves following as it was.
// Otherwise following ends, since the next row would move the span away again.
void TrendWindow::setSpan(std::int64_t from, std::int64_t to)
{
    if (to <= from) return;
    const QSignalBlocker block(m_follow);
    m_follow->setChecked(false);
    m_spanBox->setCurrentIndex(-1);
    m_from = from;
    m_to = to;
    scheduleRefresh();
}

// Keeps the graph, its legend entry, its table row and m_visible in step. The axes depend on which
// series are shown, so it ends in applyUnits(), which also schedules the redraw.
void TrendWindow::setSeriesVisible(int series, bool visible)
{
    m_visible.set(std::size_t(series), visible);
    m_plot->graph(series)->setVisible(visible);
    QCPGraph *g = m_plot->graph(series);
    // The module temperature is in the legend only while it is read.
    if (series == kTemperature) {
        if (m_temperature->isChecked() && !m_plot->legend->hasItemWithPlottable(g))
            g->addToLegend();
        else if (!m_temperature->isChecked())
            g->removeFromLegend();
    }
    // A hidden series stays in the legend in grey, so that a click can bring it back. The
    // temperature may have no entry, hence the test.
    if (QCPAbstractLegendItem *item = m_plot->legend->itemWithPlottable(g))
        item->setTextColor(visible ? Qt::black : Qt::gray);
    m_stats->setRowHidden(series, !visible);
    applyUnits();
}

bool TrendWindow::seriesVisible(int series) const
{
    return m_visible.test(std::size_t(series));
}

// An empty code means the type is not known. The status line reports that on a live window, so it
// is written anew along with the units.
void TrendWindow::setSensorType(std::optional<std::uint16_t> code)
{
    m_sensorType = code;
    applyUnits();
    updateStatus();
}

void TrendWindow::setUserChannels(const UserChannels &user)
{
    m_user = user;
    applyUnits();
}

// Works out the units from the sensor type and the user's channels, then brings the graph names,
// the table and the axes in line. Call it after a change to any of these or to the visible series.
void TrendWindow::applyUnits()
{
    m_units = SeriesUnits(m_sensorType, m_user);
    for (int s = 0; s < kSeries; ++s) {
        const QString caption = SeriesCaption(s, m_units, m_user);
        m_plot->graph(s)->setName(caption);
        m_stats->item(s, ColSeries)->setText(caption);
    }
    // A copy, so that leaving out the temperature while it is not read does not lose the user's
    // choice in m_visible.
    SeriesSet shown = m_visible;
    if (!m_temperature->isChecked()) shown.reset(kTemperature);
    m_axes->arrange(PlanAxes(m_units, shown));
    scheduleRefresh();
}

// The range belongs to the unit and not to an axis index, since the axes are arranged anew as
// series come and go. Without a range the axis scales itself to its samples.
void TrendWindow::setFixedRange(const QString &unit, std::optional<std::pair<double, double>> range)
{
    m_axes->setFixed(unit, range);
    scheduleRefresh();
}

void TrendWindow::editAxisRange(int axis)
{
    QDialog dialog(this);
    dialog.setWindowTitle(QCoreApplication::translate("Trend", "坐标范围"));
    auto *form = new QFormLayout(&dialog);
    QCPRange now = m_axes->axis(axis)->range();
    QDoubleSpinBox *boxes[2];
    for (int k = 0; k < 2; ++k) {
        boxes[k] = new QDoubleSpinBox(&dialog);
        boxes[k]->setRange(-100000, 100000);
        boxes[k]->setDecimals(1);
        boxes[k]->setValue(k ? now.upper : now.lower);
        form->addRow(k ? QCoreApplication::translate("Trend", "最大")
                       : QCoreApplication::translate("Trend", "最小"),
                     boxes[k]);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton *automatic =
        buttons->addButton(QCoreApplication::translate("Trend", "自动"), QDialogButtonBox::ResetRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    bool reset = false;
    // Closes the dialog as accepted, with reset telling it apart from OK. The locals captured by
    // reference outlive the dialog's run, as exec() returns within this method.
    connect(automatic, &QPushButton::clicked, &dialog, [&] {
        reset = true;
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted) return;
    // Equal limits are refused too, as 5 to 5 would leave no range. After a reset the boxes are
    // not used and need no check.
    if (!reset && boxes[1]->value() <= boxes[0]->value()) {
        m_tell(QCoreApplication::translate("Trend", "最大值必须大于最小值"));
        return;
    }
    setFixedRange(m_axes->unit(axis),
                  reset ? std::nullopt : std::optional(std::pair(boxes[0]->value(), boxes[1]->value())));
}

// Like setFollow(), this lets the check box hold the state and does the work once the box agrees.
void TrendWindow::setCursorsOn(bool on)
{
    if (m_cursorBox->isChecked() != on) {
        m_cursorBox->setChecked(on); // comes back here through toggled
        return;
    }
    m_cursors->setEnabled(on);
    for (int c : {ColA, ColB, ColDelta})
        m_stats->setColumnHidden(c, !on);
    // The latest value gives up its column to the cursors' readings and comes back when they are
    // off.
    m_stats->setColumnHidden(ColLatest, on);
    scheduleRefresh();
}

void TrendWindow::keyPressEvent(QKeyEvent *event)
{
    // A and B put a cursor where the mouse points on the plot, else in the middle of the span.
    if (m_cursors->enabled() && (event->key() == Qt::Key_A || event->key() == Qt::Key_B)) {
        const QPoint at = m_plot->mapFromGlobal(QCursor::pos());
        // The pixel is turned into seconds by the axis and then into milliseconds. With the mouse
        // elsewhere, a span of 20000 to 80000 puts the cursor at 50000.
        const std::int64_t t = m_plot->axisRect()->rect().contains(at)
                                   ? std::llround(m_plot->xAxis->pixelToCoord(at.x()) * 1000.0)
                                   : (m_from + m_to) / 2;
        m_cursors->set(event->key() == Qt::Key_A ? 0 : 1, t);
        return;
    }
    // Both cursors go at once. While the cursors are off, these keys pass on to QWidget like the
    // others.
    if (m_cursors->enabled() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Escape)) {
        m_cursors->set(0, std::nullopt);
        m_cursors->set(1, std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TrendWindow::addNote()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QCoreApplication::translate("Trend", "添加标记"),
                                               QCoreApplication::translate("Trend", "标记内容"),
                                               QLineEdit::Normal, QString(), &ok)
                             .trimmed();
    if (!ok || text.isEmpty()) return;
    // The mark gets the time at which the dialog was closed, not when it was opened.
    addMark(m_now(), text);
}

void TrendWindow::scheduleRefresh()
{
    // A hidden window draws nothing; it catches up when it shows again.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    // A running timer is not started again, so many changes share one redraw and a steady flow of
    // rows cannot keep putting it off.
    if (!m_refresh.isActive()) m_refresh.start();
}

void TrendWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt marks the widget visible before it sends this event, so the timer does start here.
    // m_stale stays set until refresh() clears it.
    if (m_stale) scheduleRefresh();
}

void TrendWindow::fitLegend()
{
    // As many entries a row as the plot's width holds, so that no caption is cut.
    int widest = 0;
    const QFontMetrics metrics(m_plot->legend->font());
    for (int s = 0; s < kSeries; ++s)
        widest = std::max(widest, metrics.horizontalAdvance(m_plot->graph(s)->name()));
    // An entry is the widest caption plus icon, padding and some room. If that comes to 121
    // pixels, a plot 300 wide takes 2 a row and one 1200 wide takes 9.
    const int entry = widest + m_plot->legend->iconSize().width() + m_plot->legend->iconTextPadding() + 24;
    const int wrap = std::clamp(m_plot->width() / std::max(entry, 1), 1, kSeries);
    // This runs on each redraw; an unchanged wrap leaves the legend's layout alone.
    if (wrap == m_plot->legend->wrap()) return;
    m_plot->legend->setWrap(wrap);
    m_plot->legend->setFillOrder(QCPLegend::foColumnsFirst, true); // the entries move to their new rows
}

void TrendWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The legend's wrap and the number of columns drawn both depend on the width.
    scheduleRefresh();
}

// Takes the visible series from the store, thinned to the plot's width, hands them to the graphs
// and scales each value axis to the samples on it. The cursors and marks are placed once the axes
// have their ranges, then the table is filled.
void TrendWindow::refresh()
{
    m_stale = false;
    fitLegend();
    // At least 100 columns are asked for, however narrow the axis rect is.
    const int columns = std::max(m_plot->axisRect()->width(), 100);
    const SampleStore::View view = m_store.render(m_from, m_to, columns, m_visible);
    const AxisPlan &plan = m_axes->plan();
    // Each range starts upside down, so the first sample replaces both ends. An axis without
    // samples reaches scale() with its lower end above its upper one.
    std::vector<std::pair<double, double>> ranges(
        std::size_t(plan.axes.size()),
        {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()});
    for (int s = 0; s < kSeries; ++s) {
        // The last argument says that the keys are already in ascending order, which spares the
        // plot a sort; the store has to deliver them so.
        m_plot->graph(s)->setData(view.keys[s], view.values[s], true);
        const SampleStore::Stats &st = view.stats[s];
        const int k = plan.axisOf[s];
        if (st.count && k >= 0) {
            ranges[std::size_t(k)].first = std::min(ranges[std::size_t(k)].first, st.min);
            ranges[std::size_t(k)].second = std::max(ranges[std::size_t(k)].second, st.max);
        }
    }
    {
        // Covers the range changes in this block, so that the rangeChanged handler does not take
        // them for the user's; the old value comes back at the closing brace.
        const QScopedValueRollback guard(m_settingRange, true);
        m_plot->xAxis->setRange(double(m_from) / 1000.0, double(m_to) / 1000.0);
        for (int k = 0; k < plan.axes.size(); ++k)
            m_axes->scale(k, ranges[std::size_t(k)].first, ranges[std::size_t(k)].second);
    }
    m_cursors->update();
    m_markLayer->show(m_marks, m_from, m_to);
    fillStats();
    // Queued, so that several requests in one turn of the event loop paint once.
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

// Fills the table from the stored samples, not the thinned ones, between the cursors when both are
// set and over the span shown otherwise.
void TrendWindow::fillStats()
{
    const bool between = m_cursors->both();
    const std::int64_t from = between ? std::min(*m_cursors->time(0), *m_cursors->time(1)) : m_from;
    const std::int64_t to = between ? std::max(*m_cursors->time(0), *m_cursors->time(1)) : m_to;
    // The time is B less A, so it is negative when B stands first.
    m_statsTitle->setText(between ? QCoreApplication::translate("Trend", "光标之间  Δt = %1")
                                        .arg(durationText(*m_cursors->time(1) - *m_cursors->time(0)))
                                  : QCoreApplication::translate("Trend", "显示的时间段"));
    for (int s = 0; s < kSeries; ++s) {
        // A hidden row keeps its old text; showing the series schedules a redraw, which fills it
        // again.
        if (!seriesVisible(s)) continue;
        QString latest;
        if (!m_store.empty()) latest = readingText(ReadingAt(m_store, m_store.lastTime(), s));
        m_stats->item(s, ColLatest)->setText(latest);
        const SpanStats st = StatsBetween(m_store, from, to, s);
        // Without a sample in the span the cell is blank rather than a number that means nothing.
        m_stats->item(s, ColMin)->setText(st.count ? tenthsText(st.min) : QString());
        m_stats->item(s, ColMax)->setText(st.count ? tenthsText(st.max) : QString());
        m_stats->item(s, ColMean)->setText(st.count ? QString::number(st.mean, 'f', 2) : QString());
        m_stats->item(s, ColSd)->setText(st.count ? QString::number(st.sd, 'f', 2) : QString());
        for (int k = 0; k < 2; ++k) {
            const auto t = m_cursors->time(k);
            m_stats->item(s, k ? ColB : ColA)
                ->setText(t ? readingText(ReadingAt(m_store, *t, s)) : QString());
        }
        // B − A, whichever stands first.
        const bool aFirst = between && *m_cursors->time(0) <= *m_cursors->time(1);
        // The delta runs from the earlier cursor to the later one. With A at 9000 reading 5 and B
        // at 4000 reading 3 it is 2, and the cell gets -2.
        m_stats->item(s, ColDelta)
            ->setText(between && st.delta ? tenthsText(aFirst ? *st.delta : -*st.delta) : QString());
    }
    fitStatsPane();
}

void TrendWindow::fitStatsPane()
{
    // Beside the plot the table gets the width of its columns, up to a little over half the
    // window: at the smallest one that is all of them, in English too.
    if (m_body->orientation() != Qt::Horizontal || !m_statsPane->isVisible()) return;
    const int needed = m_stats->horizontalHeader()->length() + 2 * m_stats->frameWidth() + 4;
    const QList<int> sizes = m_body->sizes();
    // The pane is only ever widened here; one the user has pulled wider keeps its size.
    if (sizes.size() != 2 || sizes[1] >= needed) return;
    const int total = sizes[0] + sizes[1];
    // With 1000 pixels to share and 700 needed, the table gets 550 and the plot 450.
    const int pane = std::min(needed, total * 11 / 20);
    m_body->setSizes({total - pane, pane});
}

void TrendWindow::setStatsPlace(StatsPlace place)
{
    // The place is used as the index in the box, so the box's entries must stand in the order of
    // StatsPlace.
    m_statsBox->setCurrentIndex(int(place));
    m_statsPane->setVisible(place != StatsPlace::Hidden);
    m_body->setOrientation(place == StatsPlace::Below ? Qt::Vertical : Qt::Horizontal);
}

} // namespace Trend
