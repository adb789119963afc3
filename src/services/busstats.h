#pragma once
#include "services/timespread.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>

// Counters and times of the requests on a line, per port and station: the first things to know
// of a line that fails now and then. Fed one request at a time by whoever saw it end: the master
// (every front end alike) or a listener on someone else's line.
class BusStats
{
public:
    enum class Outcome {
        Replied,
        Exception,
        NoReply,
        BadCrc,
        Short,     // fewer bytes than a reply
        Foreign,   // a good frame that does not answer it (another station's)
        Broadcast, // a write to station 0, answered by none
    };
    // One request and how it ended. Times in microseconds of one clock: the end of the request's
    // last byte on the line, the end of the reply's (-1 without one).
    struct Event
    {
        QString port;
        int station = 0;
        QByteArray request; // the PDU: a repeated request is a poll, its spacing the interval
        std::int64_t sentUs = 0;
        std::int64_t replyUs = -1;
        Outcome outcome = Outcome::NoReply;
        int exception = 0;         // its code, for Exception
        bool echoStripped = false; // the line's copy of the request came back first
    };

    struct Row
    {
        QString port;
        int station = 0;
        std::int64_t sent = 0, answered = 0, noReply = 0, badCrc = 0, shortReply = 0, foreign = 0, echoes = 0,
                     stray = 0;
        std::map<int, std::int64_t> exceptions; // by code
        TimeSpread response;                    // request's end to reply's end, ms
        TimeSpread interval;                    // between two sends of one request, ms
    };

    void record(const Event &e);
    // A reply that fits no request: late, or another master's.
    void stray(const QString &port, int station);
    void clear();
    bool isEmpty() const { return m_rows.empty(); }

    // By port, then station.
    QList<Row> rows() const;
    // The table as a person reads it: a header, then a line per port and station.
    static QStringList header();
    static QStringList cells(const Row &row);
    // The figures of one port and station; empty ones when nothing was counted there.
    Row rowFor(const QString &port, int station) const;
    // The counters as columns of a CSV log (ASCII names, numbers only, times in ms).
    static QStringList csvKeys();
    static QStringList csvCells(const Row &row);
    // Tab-separated lines, for the clipboard and a log.
    QString text() const;

private:
    Row &rowOf(const QString &port, int station);
    std::map<std::pair<QString, int>, Row> m_rows;
    // When each request was last sent, per port and station.
    std::map<std::tuple<QString, int, QByteArray>, std::int64_t> m_lastSent;
};
