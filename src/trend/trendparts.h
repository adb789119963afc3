#pragma once
#include "services/samplestore.h"

#include <QColor>
#include <QString>

class QCustomPlot;
class QTableWidget;
class QWidget;

// The pieces of the trend window that only need building: the series' names and colours, the plot
// (one graph per series, the legend in a row of its own, drag and wheel along the time axis) and
// the table of latest, min, max, mean, standard deviation and the cursors' readings, one row per
// series.
namespace Trend {

// The statistics table's columns.
enum StatsColumn { ColSeries, ColLatest, ColMin, ColMax, ColMean, ColSd, ColA, ColB, ColDelta, StatsColumns };

QString SeriesName(int series);
QColor SeriesColour(int series);
QCustomPlot *MakePlot(QWidget *parent);
QTableWidget *MakeStatsTable(QWidget *parent);

} // namespace Trend
