#pragma once
#include "services/buswatch.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <cstdint>

class BusStatsWindow;
class Channel;
class QWidget;

// The window's view of what its line does: the figures (工具 > 通讯统计), the traffic log
// (工具 > 记录通讯) and the decoding of the monitor's frames (显示解析).
class BusTools : public QObject
{
    Q_OBJECT
public:
    BusTools(Transaction &master, QWidget *window);

    void attach(Channel &channel);
    BusWatch &watch() { return m_watch; }

    // The one window of the figures, opened or brought to the front.
    BusStatsWindow *showStats();
    // A busy line fills a day's file fast: a new one starts at this size too, small enough for
    // an editor to open.
    static constexpr std::int64_t TraceSplitBytes = 100 * 1024 * 1024;
    // The traffic log into `folder`, a file a day and at `splitBytes`; false after telling the
    // user why.
    bool startTrace(const QString &folder, std::int64_t splitBytes = TraceSplitBytes);
    void stopTrace() { m_watch.trace().stop(); }
    bool tracing() { return m_watch.trace().active(); }

    // What goes on a line of its own after a monitor line: "解析: 读 CH1~CH8" for a request and
    // "解析: CH1=25.3 …" for its reply; empty for any other line.
    QString decodingOf(const QString &monitorLine);

signals:
    // The log could not write on and has stopped; the user was told.
    void traceStopped();

private:
    Transaction &m_master;
    QWidget *m_window;
    BusWatch m_watch;
    QPointer<BusStatsWindow> m_stats;
    QByteArray m_request; // the PDU of the last request the monitor showed
};
