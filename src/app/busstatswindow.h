#pragma once
#include <QWidget>

class BusWatch;
class QTableWidget;

// 工具 > 通讯统计: the line's figures per port and station, live while open; 清零 starts them
// again, 复制 puts them on the clipboard as tab-separated text.
class BusStatsWindow : public QWidget
{
    Q_OBJECT
public:
    BusStatsWindow(BusWatch &watch, QWidget *parent);

    void refresh();

private:
    BusWatch &m_watch;
    QTableWidget *m_table;
};
