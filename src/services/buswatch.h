#pragma once
#include "services/busstats.h"
#include "services/trafficlog.h"
#include "transaction/transaction.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Channel;

// What the statistics and the traffic log hear of a master, below every front end: each request
// as its channel writes it, each request as it ended, each stray frame.
class BusWatch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Hears `master` on `channel` from now on, counted and logged under `port`. `charUs` is one
    // character's time on the line (0 where there is none, a TCP line): frames take their time,
    // so the silence before a frame is told from the end of the one before.
    // An empty `port` is the channel's name at each request (a window's line changes ports).
    void attach(Transaction &master, Channel &channel, const QString &port, double charUs);
    void detach();

    // The master heard, while attached.
    Transaction *master() const { return m_context ? m_master.data() : nullptr; }
    BusStats &stats() { return m_stats; }
    const BusStats &stats() const { return m_stats; }
    TrafficLog &trace() { return m_trace; }

signals:
    // The figures grew.
    void changed();
    // The traffic log could not write and has stopped (`error` says why); the line goes on.
    void traceStopped(const QString &error);

private:
    void onWritten(const QByteArray &bytes, qint64 at);
    void onRecorded(const Transaction::Record &r);
    void onStray(const QByteArray &bytes, qint64 at);
    void flushStray();
    void log(TrafficLog::Direction d, const QByteArray &bytes, qint64 startUs, qint64 endUs,
             const QString &decoding);
    qint64 frameUs(const QByteArray &bytes) const;
    QString portName() const;
    std::int64_t wallMs(qint64 at) const;

    QPointer<Channel> m_channel;
    QPointer<Transaction> m_master;
    QObject *m_context = nullptr;
    QString m_port;
    double m_charUs = 0;
    qint64 m_lastEndUs = -1; // the end of the last frame on the line, the channel's clock
    // The master tells what came for a request that failed as a stray frame just before it
    // records the failure: held until then, so that it counts once.
    QByteArray m_stray;
    qint64 m_strayAt = 0;
    BusStats m_stats;
    TrafficLog m_trace;
};
