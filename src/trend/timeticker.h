#pragma once
#include <qcustomplot.h>

namespace Trend {

// The time axis's ticks: as many as the axis is wide enough for, each label and a gap apart,
// so that a narrow plot shows fewer times rather than times over each other.
class TimeTicker : public QCPAxisTickerDateTime
{
public:
    TimeTicker();
    // Labels the plot's bottom axis and follows the width its layout gives it.
    static void Install(QCustomPlot *plot);

    // The room the ticks have: the axis's length and a label's width with its gap, in pixels.
    void setRoom(int axisPixels, int labelPixels);

protected:
    double getTickStep(const QCPRange &range) override;

private:
    int m_axisPixels = 0;
    int m_labelPixels = 1;
};

} // namespace Trend
