/*
 * Holds two optional times in milliseconds and shows each as a dashed line with a label on the
 * plot. The mouse handlers turn pixels into times and go through set() or place(); set() stores
 * the time, moves the items with update() and emits changed(). Nothing here asks for a replot, so
 * a change is seen at the plot's next one, just before which alignLabels() picks each label's
 * side.
 */
#include "trend/cursors.h"

#include <QDateTime>
#include <QFontMetrics>
#include <cmath>
#include <qcustomplot.h>

namespace Trend {
namespace {

constexpr double kGrabPixels = 6;
const char *const kNames[2] = {"A", "B"};

} // namespace

// The plot owns the items made here and deletes them; the arrays keep plain pointers to them.
Cursors::Cursors(QCustomPlot *plot) : QObject(plot), m_plot(plot)
{
    for (int k = 0; k < 2; ++k) {
        const QColor colour = k == 0 ? QColor(200, 0, 0) : QColor(0, 0, 200);
        auto *line = new QCPItemStraightLine(plot);
        line->setPen(QPen(colour, 1, Qt::DashLine));
        // Height is a share of the axis rect, 0 at the top and 1 at the bottom, so the line spans
        // the plot whatever the value range. The x position stays a time on the axis.
        line->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
        line->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
        line->setClipToAxisRect(true);
        line->setSelectable(false);
        line->setVisible(false);
        auto *label = new QCPItemText(plot);
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setColor(colour);
        label->setBrush(QBrush(QColor(255, 255, 255, 220)));
        label->setPadding(QMargins(2, 1, 2, 1));
        label->setClipToAxisRect(true);
        label->setSelectable(false);
        label->setVisible(false);
        m_lines[std::size_t(k)] = line;
        m_labels[std::size_t(k)] = label;
    }
    connect(plot, &QCustomPlot::mousePress, this, &Cursors::press);
    connect(plot, &QCustomPlot::mouseMove, this, &Cursors::move);
    connect(plot, &QCustomPlot::mouseRelease, this, &Cursors::release);
    connect(plot, &QCustomPlot::beforeReplot, this, &Cursors::alignLabels);
}

void Cursors::setEnabled(bool on)
{
    if (on == m_enabled) return;
    m_enabled = on;
    // Both times are forgotten, so cursors that are enabled again start with none placed.
    if (!on) m_times = {};
    update();
    emit changed();
}

// k must be 0 or 1. An empty time removes that cursor, and while the cursors are disabled the call
// does nothing.
void Cursors::set(int k, std::optional<std::int64_t> msecs)
{
    if (!m_enabled) return;
    m_times[std::size_t(k)] = msecs;
    update();
    emit changed();
}

// With A at 1000 and B at 5000, 3001 moves B, while 3000 is a tie and moves A. If A was removed,
// the next call places A again even though B is still there.
void Cursors::place(std::int64_t msecs)
{
    if (!m_times[0]) return set(0, msecs);
    if (!m_times[1]) return set(1, msecs);
    set(std::llabs(*m_times[0] - msecs) <= std::llabs(*m_times[1] - msecs) ? 0 : 1, msecs);
}

void Cursors::update()
{
    for (std::size_t k = 0; k < 2; ++k) {
        const bool shown = m_enabled && m_times[k];
        m_lines[k]->setVisible(shown);
        m_labels[k]->setVisible(shown);
        if (!shown) continue;
        // The time axis counts in seconds, the cursors in milliseconds.
        const double key = double(*m_times[k]) / 1000.0;
        m_lines[k]->point1->setCoords(key, 0);
        m_lines[k]->point2->setCoords(key, 1);
        // B's label sits a little lower, so the two stay readable when the cursors are close
        // together.
        m_labels[k]->position->setCoords(key, k == 0 ? 0.0 : 0.06);
        m_labels[k]->setText(QStringLiteral("%1 %2").arg(
            QString::fromLatin1(kNames[k]),
            QDateTime::fromMSecsSinceEpoch(*m_times[k]).toString(QStringLiteral("hh:mm:ss.zzz"))));
    }
}

// A label beside its line, on the left where the plot's right edge would cut it.
void Cursors::alignLabels()
{
    const int right = m_plot->axisRect()->rect().right();
    for (std::size_t k = 0; k < 2; ++k) {
        if (!m_labels[k]->visible() || !m_times[k]) continue;
        const QMargins pad = m_labels[k]->padding();
        const int width = QFontMetrics(m_labels[k]->font()).horizontalAdvance(m_labels[k]->text()) +
                          pad.left() + pad.right();
        const double x = m_plot->xAxis->coordToPixel(double(*m_times[k]) / 1000.0);
        // With the right edge at 800 and a label 70 wide, a line at 730 keeps its label on the
        // right, and one at 731 has it on the left.
        m_labels[k]->setPositionAlignment((x + width > right ? Qt::AlignRight : Qt::AlignLeft) |
                                          Qt::AlignTop);
    }
}

std::int64_t Cursors::timeAt(double x) const
{
    return std::llround(m_plot->xAxis->pixelToCoord(x) * 1000.0);
}

// Gives -1 when no cursor lies within kGrabPixels of x. At equal distance B wins, because the
// comparison accepts equality and B is tested last.
int Cursors::nearest(double x) const
{
    int best = -1;
    double distance = kGrabPixels;
    for (int k = 0; k < 2; ++k) {
        if (!m_times[std::size_t(k)]) continue;
        const double d = std::abs(m_plot->xAxis->coordToPixel(double(*m_times[std::size_t(k)]) / 1000.0) - x);
        if (d <= distance) best = k, distance = d;
    }
    return best;
}

void Cursors::press(QMouseEvent *e)
{
    if (!m_enabled || !m_plot->axisRect()->rect().contains(e->pos())) return;
    const int k = nearest(e->position().x());
    if (e->button() == Qt::RightButton) {
        if (k >= 0) set(k, std::nullopt);
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    // Kept only for a left press inside the axis rect, so release() ignores clicks that began
    // elsewhere.
    m_pressAt = e->position();
    if (k >= 0) {
        // Dragging the cursor, not the view.
        m_dragging = k;
        m_plot->setInteraction(QCP::iRangeDrag, false);
    }
}

void Cursors::move(QMouseEvent *e)
{
    if (m_dragging >= 0) set(m_dragging, timeAt(e->position().x()));
}

void Cursors::release(QMouseEvent *e)
{
    // After a drag, range dragging is given back to the plot and no cursor is placed. Otherwise
    // the press counts as a click if the pointer ended less than 4 pixels away, across and down
    // added: 2 and 1 place a cursor, 2 and 2 do not.
    if (m_dragging >= 0) {
        m_dragging = -1;
        m_plot->setInteraction(QCP::iRangeDrag, true);
    } else if (m_pressAt && (e->position() - *m_pressAt).manhattanLength() < 4) {
        place(timeAt(e->position().x()));
    }
    m_pressAt.reset();
}

} // namespace Trend
