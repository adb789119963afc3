#pragma once
#include <QObject>
#include <QPointF>
#include <array>
#include <cstdint>
#include <optional>

class QCPItemStraightLine;
class QCPItemText;
class QCustomPlot;
class QMouseEvent;

namespace Trend {

// Cursors A and B on the trend's plot, kept as times: a click places A, then B, then moves the
// nearer one; a cursor is dragged by its line and removed by a right click on it.
class Cursors : public QObject
{
    Q_OBJECT
public:
    explicit Cursors(QCustomPlot *plot);

    void setEnabled(bool on);
    bool enabled() const { return m_enabled; }
    // 0 is A, 1 is B.
    std::optional<std::int64_t> time(int k) const { return m_times[std::size_t(k)]; }
    void set(int k, std::optional<std::int64_t> msecs);
    // A, then B, then the nearer of the two.
    void place(std::int64_t msecs);
    bool both() const { return m_times[0] && m_times[1]; }
    // The lines and their labels where the times are on the plot's current time axis.
    void update();

signals:
    void changed();

private:
    void press(QMouseEvent *e);
    void move(QMouseEvent *e);
    void release(QMouseEvent *e);
    void alignLabels();
    int nearest(double x) const;
    std::int64_t timeAt(double x) const;

    QCustomPlot *m_plot;
    bool m_enabled = false;
    std::array<std::optional<std::int64_t>, 2> m_times;
    std::array<QCPItemStraightLine *, 2> m_lines{};
    std::array<QCPItemText *, 2> m_labels{};
    int m_dragging = -1;
    std::optional<QPointF> m_pressAt;
};

} // namespace Trend
