#include "app/taborder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QSet>
#include <QWidget>
#include <algorithm>

namespace {

// A control that Tab stops at; the parts of a composite control (a list's text field) are not.
bool takesTab(const QWidget *w)
{
    // A control the window keeps hidden (never shown) stays out.
    if (!(w->focusPolicy() & Qt::TabFocus) || w->isWindow() || w->focusProxy() || w->isHidden()) return false;
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox *>(p)) return false;
    return true;
}

// The widget's place in window coordinates, whatever frame or scroll page it sits in.
QRect placeOn(const QWidget *w, const QWidget *window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Row by row, left to right: two controls stand in one row when each one's middle lies within
// the other's height (a button a few twips above its box still stands beside it).
bool sameRow(const QRect &a, const QRect &b)
{
    const auto within = [](const QRect &r, int y) { return y >= r.top() && y <= r.bottom(); };
    return within(a, b.center().y()) && within(b, a.center().y());
}

void sortReading(QList<QWidget *> &widgets, const QWidget *window)
{
    std::stable_sort(widgets.begin(), widgets.end(), [window](QWidget *a, QWidget *b) {
        return placeOn(a, window).top() < placeOn(b, window).top();
    });
    QList<QWidget *> out;
    for (qsizetype i = 0; i < widgets.size();) {
        const QRect first = placeOn(widgets[i], window);
        qsizetype end = i + 1;
        while (end < widgets.size() && sameRow(first, placeOn(widgets[end], window)))
            ++end;
        QList<QWidget *> row = widgets.mid(i, end - i);
        std::stable_sort(row.begin(), row.end(), [window](QWidget *a, QWidget *b) {
            return placeOn(a, window).left() < placeOn(b, window).left();
        });
        out << row;
        i = end;
    }
    widgets = out;
}

// A block's own focus takers: itself, or the controls of a frame in reading order.
QList<QWidget *> blockChain(QWidget *block, const QWidget *window)
{
    QList<QWidget *> inside;
    if (takesTab(block) && !qobject_cast<QGroupBox *>(block)) inside << block;
    for (QWidget *w : block->findChildren<QWidget *>())
        if (takesTab(w) && w->window() == window) inside << w; // not a list's popup
    sortReading(inside, window);
    return inside;
}

} // namespace

QStringList MainWindowReading()
{
    return {
        // Header: the port panel, "自动查找" when shown, then the controls to its right.
        QStringLiteral("Frame1"),
        QStringLiteral("Command1"),
        QStringLiteral("Command32"),
        QStringLiteral("Frame15"),
        QStringLiteral("Command59"),
        QStringLiteral("Command33"),
        // Left column: live values, station, sensor type, ID, module temperature, B value.
        QStringLiteral("Frame3"),
        QStringLiteral("Frame5"),
        QStringLiteral("Frame8"),
        QStringLiteral("Frame11"),
        QStringLiteral("Frame6"),
        QStringLiteral("B_setmain"),
        // Middle column: offsets, full-scale corrections, the line settings of the module.
        QStringLiteral("Frame2"),
        QStringLiteral("Frame18"),
        QStringLiteral("Frame7"),
        QStringLiteral("Frame24"),
        QStringLiteral("Frame23"),
        // Right column: the channel choice and the per-channel frames below it.
        QStringLiteral("Frame10"),
        QStringLiteral("Frame4"),
        QStringLiteral("Frame9"),
        QStringLiteral("Frame12"),
        QStringLiteral("Frame13"),
        QStringLiteral("Frame14"),
        QStringLiteral("Frame17"),
        QStringLiteral("Frame19"),
        QStringLiteral("Frame_res"),
        // Foot: "CLR" stands above the monitor.
        QStringLiteral("Command23"),
        QStringLiteral("txtMonitor"),
    };
}

QList<QWidget *> ReadingChain(QWidget *window, const QStringList &blocks)
{
    QList<QWidget *> chain;
    QSet<QWidget *> taken;
    const auto add = [&](const QList<QWidget *> &widgets) {
        for (QWidget *w : widgets)
            if (!taken.contains(w)) {
                taken.insert(w);
                chain << w;
            }
    };
    for (const QString &name : blocks)
        if (auto *block = window->findChild<QWidget *>(name)) add(blockChain(block, window));
    // What no block names (a control added later) follows in the window's own reading order.
    QList<QWidget *> rest;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (takesTab(w) && w->window() == window && !taken.contains(w)) rest << w;
    sortReading(rest, window);
    add(rest);
    return chain;
}

void SetReadingOrder(QWidget *window, const QStringList &blocks)
{
    const QList<QWidget *> chain = ReadingChain(window, blocks);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}
