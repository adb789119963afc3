/*
 * Checks how MatchReply sorts a received burst against the request that was sent, and which size
 * LongestReplySize predicts for the answer. Each _data function fills a table, and Qt Test runs
 * the test function of the same name once per row. A match row gives request and burst, then the
 * expected fit, the bytes handed on as the reply and whether an echo was cut off in front. Most
 * frames are built by F(), so a row expecting Foreign fails on its content and not on its
 * checksum.
 */
#include "rtu/codec.h"
#include "rtu/match.h"

#include <QTest>

// Lets a ReplyFit travel through the QVariant-based test table. The macro has to stand at global
// scope, and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(ReplyFit)

namespace {

// A frame from its hex text, CRC appended.
QByteArray F(const char *hex)
{
    // The two CRC bytes are not part of the hex text, so five bytes written here make a frame of
    // seven.
    return WithCRC(QByteArray::fromHex(hex));
}

} // namespace

// Which received bursts a request takes as its reply.
class TstMatch : public QObject
{
    Q_OBJECT
private slots:
    void match_data();
    void match();
    void longestReply_data();
    void longestReply();
};

void TstMatch::match_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<ReplyFit>("fit");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("echo");

    // Station 01, function 03, one register at 0x0028. The reply has byte count 02 and the single
    // value 0x0100.
    const QByteArray ch1 = F("010300280001");
    const QByteArray ch1Reply = F("0103020100");
    // The request goes to station 00 but station 05 answers. Its byte count 0x10 is 16, two bytes
    // for each of the eight registers.
    const QByteArray all0 = F("000300280008");
    const QByteArray all0Reply = F("050310000100020003000400050006000700FF");
    const QByteArray bWrite = F("010605F00F0A");
    // Four registers make eight data bytes in the request, while the reply repeats just the
    // address 0x02F8 and the count 4.
    const QByteArray offsets = F("011002F800040800010002FFFF0004");
    const QByteArray offsetsReply = F("011002F80004");
    const QByteArray comm2Write = F("0006010B0003");

    // The answers this module gives.
    QTest::newRow("read") << ch1 << ch1Reply << ReplyFit::Good << ch1Reply << false;
    QTest::newRow("read to 00, any station answers")
        << all0 << all0Reply << ReplyFit::Good << all0Reply << false;
    // A function 06 reply is identical to its request, so one copy alone could be echo or answer.
    // It has to count as the answer, with no echo reported.
    QTest::newRow("write of one register: its own copy")
        << bWrite << bWrite << ReplyFit::Good << bWrite << false;
    QTest::newRow("write of many") << offsets << offsetsReply << ReplyFit::Good << offsetsReply << false;
    QTest::newRow("write to 00, answered under the module's station")
        << comm2Write << F("0106010B0003") << ReplyFit::Good << F("0106010B0003") << false;
    QTest::newRow("exception") << ch1 << F("018302") << ReplyFit::Exception << F("018302") << false;

    // A line that hears itself.
    QTest::newRow("echo alone is no reply") << ch1 << ch1 << ReplyFit::EchoOnly << QByteArray() << true;
    // The first 8 bytes equal the request and are cut off, and the 7 left over are judged as the
    // reply.
    QTest::newRow("echo, then the reply") << ch1 << ch1 + ch1Reply << ReplyFit::Good << ch1Reply << true;
    QTest::newRow("echo, then an exception")
        << ch1 << ch1 + F("018302") << ReplyFit::Exception << F("018302") << true;
    // Two copies settle the question that one leaves open: the first is the echo, the second the
    // answer.
    QTest::newRow("write of one register: echo, then its copy")
        << bWrite << bWrite + bWrite << ReplyFit::Good << bWrite << true;
    // The request has 17 bytes and a proper answer 8, so unlike function 06 a single copy here can
    // only be the echo.
    QTest::newRow("write of many: echo alone")
        << offsets << offsets << ReplyFit::EchoOnly << QByteArray() << true;
    QTest::newRow("echo, then one byte")
        << ch1 << ch1 + QByteArray("\x01", 1) << ReplyFit::TooShort << QByteArray("\x01", 1) << true;
    // What follows the echo is handed on even when its CRC is wrong, so the caller still sees the
    // bytes that came.
    QTest::newRow("echo, then garbage") << ch1 << ch1 + QByteArray::fromHex("0103020100FFFF")
                                        << ReplyFit::BadCrc << QByteArray::fromHex("0103020100FFFF") << true;

    // Short and garbled bursts, as before.
    QTest::newRow("nothing") << ch1 << QByteArray() << ReplyFit::TooShort << QByteArray() << false;
    QTest::newRow("one byte") << ch1 << QByteArray("\x01", 1) << ReplyFit::TooShort << QByteArray("\x01", 1)
                              << false;
    QTest::newRow("bad CRC") << ch1 << QByteArray::fromHex("01030201000000") << ReplyFit::BadCrc
                             << QByteArray::fromHex("01030201000000") << false;
    // The 14 bytes are judged as one frame and not split into two of 7. The last CRC covers only
    // the second half, hence BadCrc.
    QTest::newRow("two replies together")
        << ch1 << ch1Reply + ch1Reply << ReplyFit::BadCrc << ch1Reply + ch1Reply << false;

    // Good frames that answer some other request.
    QTest::newRow("other station") << ch1 << F("0203020100") << ReplyFit::Foreign << F("0203020100") << false;
    QTest::newRow("other station's exception")
        << ch1 << F("028302") << ReplyFit::Foreign << F("028302") << false;
    QTest::newRow("other function") << ch1 << F("0104020100") << ReplyFit::Foreign << F("0104020100")
                                    << false;
    QTest::newRow("exception of another function")
        << ch1 << F("018602") << ReplyFit::Foreign << F("018602") << false;
    // Byte count 4 means two registers where the request asked for one.
    QTest::newRow("read of two registers")
        << ch1 << F("01030401000200") << ReplyFit::Foreign << F("01030401000200") << false;
    // The CRC is right, but the count byte promises 4 data bytes and 2 follow.
    QTest::newRow("byte count that lies")
        << ch1 << F("0103040100") << ReplyFit::Foreign << F("0103040100") << false;
    QTest::newRow("write: other value")
        << bWrite << F("010605F00F0B") << ReplyFit::Foreign << F("010605F00F0B") << false;
    QTest::newRow("write: other address")
        << bWrite << F("010605F10F0A") << ReplyFit::Foreign << F("010605F10F0A") << false;
    QTest::newRow("write of many: other count")
        << offsets << F("011002F80003") << ReplyFit::Foreign << F("011002F80003") << false;
    // Function 10 fits, yet the body is laid out like a read reply: five bytes before the CRC
    // instead of the six that address and count need.
    QTest::newRow("write of many: a read reply")
        << offsets << F("0110020100") << ReplyFit::Foreign << F("0110020100") << false;
    // A late reply to the offset read, arriving while the ID read awaits its own.
    QTest::newRow("late reply to another register count")
        << F("010300210001") << F("01030400050006") << ReplyFit::Foreign << F("01030400050006") << false;
    QTest::newRow("read reply to a write") << bWrite << ch1Reply << ReplyFit::Foreign << ch1Reply << false;
    // Only the address differs from the request, 0x0021 for 0x0028. That is enough not to be cut
    // off as an echo.
    QTest::newRow("echo of another request")
        << ch1 << F("010300210001") << ReplyFit::Foreign << F("010300210001") << false;
}

void TstMatch::match()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, received);
    QFETCH(ReplyFit, fit);
    QFETCH(QByteArray, reply);
    QFETCH(bool, echo);
    const ReplyMatch m = MatchReply(request, received);
    QCOMPARE(m.fit, fit);
    // Compared as spaced hex so that a failure prints readable bytes.
    QCOMPARE(m.reply.toHex(' '), reply.toHex(' '));
    QCOMPARE(m.echoStripped, echo);
}

void TstMatch::longestReply_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("size");
    // A read reply takes 5 bytes around its data: station, function, byte count and two CRC bytes.
    // One register gives 5 + 2 = 7, eight give 5 + 16 = 21.
    QTest::newRow("read of one") << F("010300280001") << 7;
    QTest::newRow("read of eight") << F("000300280008") << 21;
    QTest::newRow("input registers") << F("0104067C0004") << 13;
    // Both kinds of write are answered with station, function, two 16-bit fields and the CRC: 1 +
    // 1 + 4 + 2 = 8, however many values were sent.
    QTest::newRow("write of one") << F("010605F00F0A") << 8;
    QTest::newRow("write of many") << F("011002F800040800010002FFFF0004") << 8;
    // 0xFFFF registers would need 5 + 131070 bytes, so the size is capped at 256, the longest RTU
    // frame.
    QTest::newRow("read of more than a frame holds") << F("01030000FFFF") << 256;
    // With an unknown function or a request cut short no size can be worked out, and the cap
    // itself is the answer.
    QTest::newRow("unknown function") << F("01080000") << 256;
    QTest::newRow("cut short") << QByteArray::fromHex("0103") << 256;
}

void TstMatch::longestReply()
{
    QFETCH(QByteArray, request);
    QFETCH(int, size);
    QCOMPARE(LongestReplySize(request), size);
}

QTEST_APPLESS_MAIN(TstMatch)
#include "tst_match.moc"
