#include "trend/trendparts.h"

#include "trend/timeticker.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <qcustomplot.h>

namespace Trend {
namespace {

const char *const kNames[kSeries] = {
    "CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8", QT_TRANSLATE_NOOP("Trend", "模块温度")};
const QColor kColours[kSeries] = {QColor(31, 119, 180),  QColor(255, 127, 14),  QColor(44, 160, 44),
                                  QColor(214, 39, 40),   QColor(148, 103, 189), QColor(140, 86, 75),
                                  QColor(227, 119, 194), QColor(23, 190, 207),  QColor(90, 90, 90)};

} // namespace

QString SeriesName(int s)
{
    return QCoreApplication::translate("Trend", kNames[s]);
}

QColor SeriesColour(int s)
{
    return kColours[s];
}

QCustomPlot *MakePlot(QWidget *parent)
{
    auto *plot = new QCustomPlot(parent);
    plot->setObjectName(QStringLiteral("plotTrend"));
    // Its legend would hold it as wide as the entries a row it has now; it wraps them anew
    // when the table beside it takes more room.
    plot->setMinimumSize(300, 200);
    TimeTicker::Install(plot);
    for (int s = 0; s < kSeries; ++s) {
        QCPGraph *g = plot->addGraph();
        g->setName(SeriesName(s));
        // A one-pixel pen: a wider one is stroked as a polygon, ten times slower over a week.
        g->setPen(QPen(SeriesColour(s), 1));
        // The store thins a long span already; the plot draws what it gets.
        g->setAdaptiveSampling(false);
    }
    plot->graph(kTemperature)->setVisible(false);
    plot->graph(kTemperature)->removeFromLegend();
    plot->legend->setVisible(true);
    plot->legend->setFont(parent->font());
    plot->legend->setFillOrder(QCPLegend::foColumnsFirst);
    plot->legend->setWrap(kSeries);
    // The legend stands in a row of its own above the plot, out of the lines' way.
    auto *legendRow = new QCPLayoutGrid;
    plot->plotLayout()->insertRow(0);
    plot->plotLayout()->addElement(0, 0, legendRow);
    legendRow->addElement(0, 0, plot->legend);
    legendRow->setMargins(QMargins(5, 5, 5, 0));
    plot->plotLayout()->setRowStretchFactor(0, 0.001);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->axisRect()->setRangeDrag(Qt::Horizontal);
    plot->axisRect()->setRangeZoom(Qt::Horizontal);
    return plot;
}

QTableWidget *MakeStatsTable(QWidget *parent)
{
    auto *table = new QTableWidget(kSeries, StatsColumns, parent);
    table->setObjectName(QStringLiteral("tblStats"));
    table->setHorizontalHeaderLabels(
        {QCoreApplication::translate("Trend", "通道"), QCoreApplication::translate("Trend", "最新"),
         QCoreApplication::translate("Trend", "最小"), QCoreApplication::translate("Trend", "最大"),
         QCoreApplication::translate("Trend", "平均"), QCoreApplication::translate("Trend", "标准差"),
         QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B−A")});
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setToolTip(
        QCoreApplication::translate("Trend", "最小、最大、平均、标准差：显示的时间段内或光标之间"));
    for (int s = 0; s < kSeries; ++s) {
        for (int c = 0; c < StatsColumns; ++c)
            table->setItem(s, c, new QTableWidgetItem);
        table->item(s, 0)->setText(SeriesName(s));
        table->item(s, 0)->setForeground(SeriesColour(s));
    }
    for (int c : {ColA, ColB, ColDelta})
        table->setColumnHidden(c, true);
    return table;
}

} // namespace Trend
