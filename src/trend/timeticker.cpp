#include "trend/timeticker.h"

#include <QFontMetrics>
#include <algorithm>

namespace Trend {
namespace {

QString Format()
{
    return QStringLiteral("hh:mm:ss\nMM-dd");
}

// The widest line a label of the format has, with the gap of two digits to the next one.
int LabelPixels(const QFont &font)
{
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString &line :
         QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)).toString(Format()).split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest + fm.horizontalAdvance(QStringLiteral("00"));
}

} // namespace

TimeTicker::TimeTicker()
{
    setDateTimeFormat(Format());
}

void TimeTicker::Install(QCustomPlot *plot)
{
    const auto made = QSharedPointer<TimeTicker>::create();
    plot->xAxis->setTicker(made);
    // The ticks are made before the layout sizes the axis; when its width changed they are made
    // once more for the width it has now.
    QObject::connect(plot, &QCustomPlot::afterLayout, plot, [plot, t = made.toWeakRef()] {
        const auto ticker = t.toStrongRef();
        if (!ticker || plot->xAxis->ticker() != ticker) return;
        const int axis = plot->xAxis->axisRect()->width();
        const int label = LabelPixels(plot->xAxis->tickLabelFont());
        if (axis == ticker->m_axisPixels && label == ticker->m_labelPixels) return;
        ticker->setRoom(axis, label);
        plot->replot(QCustomPlot::rpQueuedReplot);
    });
}

void TimeTicker::setRoom(int axisPixels, int labelPixels)
{
    m_axisPixels = axisPixels;
    m_labelPixels = std::max(1, labelPixels);
}

double TimeTicker::getTickStep(const QCPRange &range)
{
    const int wanted = mTickCount;
    double step = QCPAxisTickerDateTime::getTickStep(range);
    // The base rounds to a readable step, which may be shorter than asked for: ask for fewer
    // until the labels fit.
    const auto fits = [&](double s) {
        return m_axisPixels <= 0 || range.size() / s * m_labelPixels <= m_axisPixels;
    };
    while (!fits(step) && mTickCount > 1) {
        --mTickCount;
        step = QCPAxisTickerDateTime::getTickStep(range);
    }
    mTickCount = wanted;
    return step;
}

} // namespace Trend
