/*
 * Feeds made-up reads of a serial line, each with its arrival time, into a FrameSplitter and
 * checks which frames come out, in which role and after what silence. Time is passed in as
 * nanoseconds, so nothing waits on a real clock. feed adds bytes, take hands over and removes
 * finished frames, deadline tells when pending bytes will be given up, and idle reports that time
 * has passed without bytes. Frames are compared as short texts, a role word and the bytes in hex.
 */
#include "rtu/codec.h"
#include "rtu/framesplitter.h"

#include <QTest>

namespace {

// A frame from its hex text, CRC appended.
QByteArray F(const char *hex)
{
    return WithCRC(QByteArray::fromHex(hex));
}

// One read: when it returned (ms from the start) and what it held.
struct Read
{
    double atMs;
    QByteArray bytes;
};
using Reads = QList<Read>;

QString Described(const FrameSplitter::Frame &f)
{
    // Indexed by the role's number, so the order must follow the Role enum; a role added there
    // needs a word here.
    static const char *const roles[] = {"req", "rep", "other", "bad"};
    return QString::fromLatin1(roles[int(f.role)]) + u' ' + QString::fromLatin1(f.bytes.toHex());
}

QString Req(const QByteArray &b)
{
    return QStringLiteral("req ") + QString::fromLatin1(b.toHex());
}
QString Rep(const QByteArray &b)
{
    return QStringLiteral("rep ") + QString::fromLatin1(b.toHex());
}
QString Bad(const QByteArray &b)
{
    return QStringLiteral("bad ") + QString::fromLatin1(b.toHex());
}

constexpr std::int64_t Ms = 1'000'000;

} // namespace

// Needed to carry Reads in a test column; the macro must stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Reads)

// What a listener on a line makes of the bytes it hears, read by read.
class TstFrameSplitter : public QObject
{
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void silenceBeforeAFrame_data();
    void silenceBeforeAFrame();
    void waitsOnlyForWhatNoLengthEnds();
};

void TstFrameSplitter::split_data()
{
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<QStringList>("frames");

    const QByteArray all = F("010300280008");
    const QByteArray allReply = F("01031000FA00FB00FC00FD00FE00FF01000101");
    const QByteArray ch1 = F("010300280001");
    const QByteArray ch1Reply = F("0103020100");
    const QByteArray exception = F("018302");
    const QByteArray other = F("0203020100");
    const QByteArray bWrite = F("010605F00F0A");
    const QByteArray offsets = F("011002F800040800010002FFFF0004");
    const QByteArray offsetsReply = F("011002F80004");
    const QByteArray broadcast = F("00060025AA55");
    // A copy with one bit of byte 7 flipped, 00 to 10: the length still fits but the CRC no longer
    // does.
    QByteArray garbled = allReply;
    garbled[7] = char(garbled[7] ^ 0x10);

    QTest::newRow("request and reply, each in a read of its own")
        << Reads{{10, all}, {40, allReply}} << QStringList{Req(all), Rep(allReply)};
    QTest::newRow("two transactions back to back in one read")
        << Reads{{10, all + allReply + ch1 + ch1Reply}}
        << QStringList{Req(all), Rep(allReply), Req(ch1), Rep(ch1Reply)};
    // The 16 ms between the pieces must not count as the end of the frame.
    QTest::newRow("a reply split by the adapter's latency")
        << Reads{{10, all}, {40, allReply.left(7)}, {56, allReply.mid(7)}}
        << QStringList{Req(all), Rep(allReply)};
    QTest::newRow("a request split, byte by byte at the line's pace")
        << Reads{{1, ch1.left(1)}, {2, ch1.mid(1, 1)}, {3, ch1.mid(2, 5)}, {4, ch1.mid(7)}, {30, ch1Reply}}
        << QStringList{Req(ch1), Rep(ch1Reply)};
    QTest::newRow("garbage before the next request, in its read")
        << Reads{{10, all}, {40, allReply}, {500, QByteArray::fromHex("FF0013") + ch1}, {530, ch1Reply}}
        << QStringList{Req(all), Rep(allReply), Bad(QByteArray::fromHex("FF0013")), Req(ch1), Rep(ch1Reply)};
    // These bytes look like the start of a function 10 message, so only the silence can show that
    // no more will come.
    QTest::newRow("garbage alone, ended by silence")
        << Reads{{10, ch1}, {30, ch1Reply}, {200, QByteArray::fromHex("0110FE")}, {600, ch1}}
        << QStringList{Req(ch1), Rep(ch1Reply), Bad(QByteArray::fromHex("0110FE")), Req(ch1)};
    QTest::newRow("an exception reply") << Reads{{10, ch1}, {30, exception}, {500, ch1}, {520, ch1Reply}}
                                        << QStringList{Req(ch1), Rep(exception), Req(ch1), Rep(ch1Reply)};
    // The station is not held against the request's: station 02 answering a request to 01 is still
    // a reply.
    QTest::newRow("a reply from another station")
        << Reads{{10, ch1}, {30, other}} << QStringList{Req(ch1), Rep(other)};
    QTest::newRow("a request without reply, then the next")
        << Reads{{10, ch1}, {1010, ch1}, {1030, ch1Reply}} << QStringList{Req(ch1), Req(ch1), Rep(ch1Reply)};
    // The failed CRC must not cost the good request behind it, so splitting has to pick up again
    // at the next valid frame.
    QTest::newRow("a garbled reply, then the next transaction in the same read")
        << Reads{{10, all}, {40, garbled + ch1}, {60, ch1Reply}}
        << QStringList{Req(all), Bad(garbled), Req(ch1), Rep(ch1Reply)};
    QTest::newRow("a garbled reply ended by silence")
        << Reads{{10, all}, {40, garbled}, {1000, ch1}} << QStringList{Req(all), Bad(garbled), Req(ch1)};
    QTest::newRow("a request cut short")
        << Reads{{10, ch1.left(5)}, {500, ch1}} << QStringList{Bad(ch1.left(5)), Req(ch1)};
    // Request and reply are the same bytes, so only the order tells them apart.
    QTest::newRow("write of one register answered by its copy")
        << Reads{{10, bWrite + bWrite}} << QStringList{Req(bWrite), Rep(bWrite)};
    QTest::newRow("write of many registers")
        << Reads{{10, offsets}, {40, offsetsReply}} << QStringList{Req(offsets), Rep(offsetsReply)};
    // Station 0 gets no answer. If one were awaited, the write after it could be taken for the
    // reply.
    QTest::newRow("a broadcast write awaits nothing: the next write is a request")
        << Reads{{10, broadcast + bWrite}, {40, bWrite}}
        << QStringList{Req(broadcast), Req(bWrite), Rep(bWrite)};
    // The good CRC makes it Other, not Bad, though no rule tells its length.
    QTest::newRow("a function without a length rule, ended by silence")
        << Reads{{10, F("0141AABB")}, {500, ch1}}
        << QStringList{QStringLiteral("other 0141aabb") + QString::fromLatin1(F("0141AABB").right(2).toHex()),
                       Req(ch1)};
}

void TstFrameSplitter::split()
{
    QFETCH(Reads, reads);
    QFETCH(QStringList, frames);

    FrameSplitter splitter;
    QStringList got;
    for (const Read &r : reads) {
        splitter.feed(r.bytes, static_cast<std::int64_t>(r.atMs * Ms));
        for (const auto &f : splitter.take())
            got << Described(f);
    }
    // Time moves on a second past the last read, so bytes still pending come out as a frame and
    // show up in the comparison.
    splitter.idle(static_cast<std::int64_t>((reads.back().atMs + 1000) * Ms));
    for (const auto &f : splitter.take())
        got << Described(f);
    QCOMPARE(got, frames);
}

void TstFrameSplitter::silenceBeforeAFrame_data()
{
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<QList<int>>("silencesUs");

    const QByteArray ch1 = F("010300280001");
    const QByteArray reply = F("0103020100");
    // At 9600 baud a character takes 1041.7 µs; a read's last byte has just arrived, the reply has 7.
    QTest::newRow("measured between reads")
        << Reads{{10, ch1}, {30, reply}} << QList<int>{-1, 30000 - 10000 - 7 * 1042};
    // Both frames share one arrival time, so the gap between them cannot be known.
    QTest::newRow("unknown within one read") << Reads{{30, ch1 + reply}} << QList<int>{-1, -1};
}

void TstFrameSplitter::silenceBeforeAFrame()
{
    QFETCH(Reads, reads);
    QFETCH(QList<int>, silencesUs);

    FrameSplitter splitter;
    QList<int> got;
    for (const Read &r : reads)
        splitter.feed(r.bytes, static_cast<std::int64_t>(r.atMs * Ms));
    for (const auto &f : splitter.take())
        got << (f.silenceNs < 0 ? -1 : int(f.silenceNs / 1000));
    QCOMPARE(got.size(), silencesUs.size());
    // The row uses 1042 µs a character where the exact figure is 1041.667: 30000 - 10000 - 7 *
    // 1041.667 is 12708, against 12706 in the row, hence the 2 µs.
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(std::abs(got[i] - silencesUs[i]) <= 2, qPrintable(QString::number(got[i])));
}

// A frame its length ends is out at once; a garbled one only after the quiet that ends it.
void TstFrameSplitter::waitsOnlyForWhatNoLengthEnds()
{
    FrameSplitter splitter;
    const QByteArray ch1 = F("010300280001");
    splitter.feed(ch1, 10 * Ms);
    QCOMPARE(splitter.take().size(), 1);
    // -1 means nothing is pending, so there is no time to wait for.
    QCOMPARE(splitter.deadline(), -1);

    splitter.feed(QByteArray::fromHex("0103"), 20 * Ms);
    QVERIFY(splitter.take().isEmpty());
    const std::int64_t due = splitter.deadline();
    QCOMPARE(due, 20 * Ms + splitter.options().endSilenceNs);
    // The limit is inclusive: one nanosecond early gives nothing, the exact deadline ends the
    // frame.
    splitter.idle(due - 1);
    QVERIFY(splitter.take().isEmpty());
    splitter.idle(due);
    const auto frames = splitter.take();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].role, FrameSplitter::Role::Bad);
}

QTEST_APPLESS_MAIN(TstFrameSplitter)
#include "tst_framesplitter.moc"
