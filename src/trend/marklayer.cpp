/*
 * Shows the marks between two times as dotted vertical lines with upright text. The line and label
 * pairs form a pool that grows when a span needs more and never shrinks; pairs not needed are
 * hidden.
 */
#include "trend/marklayer.h"

#include <algorithm>
#include <qcustomplot.h>

namespace Trend {

// marks must be sorted by rising msecs, since both ends are found by binary search. Marks exactly
// at from or to are included.
void MarkLayer::show(const QList<Mark> &marks, std::int64_t from, std::int64_t to)
{
    const auto begin = std::lower_bound(marks.begin(), marks.end(), from,
                                        [](const Mark &m, std::int64_t t) { return m.msecs < t; });
    const auto end =
        std::upper_bound(begin, marks.end(), to, [](std::int64_t t, const Mark &m) { return t < m.msecs; });
    // Of 250 marks in the span the first 50 are skipped and the latest 200 drawn.
    const auto first = end - begin > kShown ? end - kShown : begin;
    std::size_t used = 0;
    for (auto it = first; it != end; ++it, ++used) {
        // The pool grows by one pair just when the loop runs past its end; the plot owns the new
        // items.
        if (used == m_items.size()) {
            auto *line = new QCPItemStraightLine(m_plot);
            line->setPen(QPen(QColor(110, 110, 110), 1, Qt::DotLine));
            line->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
            line->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
            line->setSelectable(false);
            auto *label = new QCPItemText(m_plot);
            label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
            label->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
            label->setRotation(-90);
            label->setColor(QColor(70, 70, 70));
            label->setSelectable(false);
            m_items.emplace_back(line, label);
        }
        auto [line, label] = m_items[used];
        const double key = double(it->msecs) / 1000.0;
        line->point1->setCoords(key, 0);
        line->point2->setCoords(key, 1);
        label->position->setCoords(key, 0.12);
        label->setText(it->text);
        line->setVisible(true);
        label->setVisible(true);
    }
    // Hides what an earlier, fuller span left visible.
    for (; used < m_items.size(); ++used) {
        m_items[used].first->setVisible(false);
        m_items[used].second->setVisible(false);
    }
}

} // namespace Trend
