/*
 * Checks two readings of Modbus traffic. The first turns a request and its reply, both as PDUs
 * without station or CRC, into display text and compact JSON using register names and scales; the
 * second sorts whole frames into requests and how each ended. For pairing, the bytes go through
 * FrameSplitter, its frames are handed one by one to BusPairing, and the outcomes are taken after
 * both were told that time has passed. Times are plain arguments, so nothing waits on a clock.
 */
#include "rtu/codec.h"
#include "services/busdecode.h"
#include "services/buspairing.h"

#include <QJsonDocument>
#include <QTest>

namespace {
QByteArray H(const char *hex)
{
    return QByteArray::fromHex(hex);
}
QByteArray F(const char *hex)
{
    return WithCRC(H(hex));
}
} // namespace

// What frames mean by the register map, and how a listener pairs them.
class TstBusDecode : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void pairing_data();
    void pairing();
};

void TstBusDecode::decode_data()
{
    QTest::addColumn<QByteArray>("request"); // PDUs
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("asks");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("json");

    // Channel values are signed tenths: 00FA is 250, shown as 25, and FFF6 is -10, shown as -1.
    // F800 marks a failed reading and becomes 错误 in the text and null in the JSON, not -204.8.
    QTest::newRow("the eight channels, a failed reading among them")
        << H("0300280008") << H("031000FA00FBF80000FDFFF6000000010002") << "读 CH1~CH8"
        << "CH1=25 CH2=25.1 CH3=错误 CH4=25.3 CH5=-1 CH6=0 CH7=0.1 CH8=0.2"
        << R"({"ch1":25,"ch2":25.1,"ch3":null,"ch4":25.3,"ch5":-1,"ch6":0,"ch7":0.1,"ch8":0.2})";
    QTest::newRow("a code by its list text") << H("0300DC0001") << H("03020001") << "读 sensor_type"
                                             << "sensor_type=PT1000"
                                             << R"({"sensor_type":"PT1000"})";
    // The high word comes first: 0001 0002 is 1 * 65536 + 2 = 65538.
    QTest::newRow("a 32-bit resistance") << H("03067C0002") << H("030400010002") << "读 resistance1"
                                         << "resistance1=65538"
                                         << R"({"resistance1":65538})";
    QTest::newRow("registers off the map as numbers")
        << H("0301000002") << H("030412340001") << "读 0x0100~0x0101"
        << "0x0100=4660 0x0101=1"
        << R"({"0x0100":4660,"0x0101":1})";
    QTest::newRow("function 04 reads its own rows") << H("0400000001") << H("04020123") << "读 ad1_p2"
                                                    << "ad1_p2=291"
                                                    << R"({"ad1_p2":291})";
    // The reply only repeats the write, so its text stays empty, while the JSON still gives 0005
    // as 0.5.
    QTest::newRow("write of one value: named in the request, confirmed by the reply")
        << H("0602F80005") << H("0602F80005") << "写 offset1=0.5"
        << ""
        << R"({"offset1":0.5})";
    // This reply holds just the address and the count, so the JSON values have to come from the
    // request: 0001 is 0.1 and 00FF, 255, is 25.5.
    QTest::newRow("write of many") << H("1002F8000204000100FF") << H("1002F80002") << "写 offset1~offset2"
                                   << ""
                                   << R"({"offset1":0.1,"offset2":25.5})";
    QTest::newRow("the restart command") << H("060025AA55") << QByteArray() << "写 restart=43605"
                                         << ""
                                         << R"({"restart":43605})";
    QTest::newRow("an exception by its name") << H("0300280008") << H("8302") << "读 CH1~CH8"
                                              << "从站返回异常: 02 非法数据地址"
                                              << "{}";
    // Eight registers need 16 data bytes and the reply brings 2, so not even CH1 is shown from it.
    QTest::newRow("a reply that does not fit shows nothing")
        << H("0300280008") << H("03020001") << "读 CH1~CH8"
        << ""
        << "{}";
    QTest::newRow("a function the tool does not speak") << H("2B0E01") << QByteArray() << "功能 2B"
                                                        << ""
                                                        << "{}";
}

void TstBusDecode::decode()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(QString, asks);
    QFETCH(QString, says);
    QFETCH(QString, json);
    QCOMPARE(BusDecode::RequestText(request), asks);
    QCOMPARE(BusDecode::ReplyText(request, reply), says);
    // Comparing as text works because QJsonObject keeps its keys sorted.
    QCOMPARE(QString::fromUtf8(
                 QJsonDocument(BusDecode::ValuesJson(request, reply)).toJson(QJsonDocument::Compact)),
             json);
}

void TstBusDecode::pairing_data()
{
    QTest::addColumn<QByteArray>("stream"); // one frame each 100 ms, in reads of their own
    QTest::addColumn<QStringList>("outcomes");

    const QByteArray ch1 = F("010300280001"), ch1Reply = F("0103020100");
    QByteArray garbled = ch1Reply;
    // One data bit flipped, 01 to 00, under the old CRC, so the check fails.
    garbled[3] = char(garbled[3] ^ 1);
    QTest::newRow("answered") << ch1 + ch1Reply << QStringList{"Replied"};
    QTest::newRow("exception") << ch1 + F("018302") << QStringList{"Exception"};
    QTest::newRow("garbled") << ch1 + garbled << QStringList{"BadCrc"};
    QTest::newRow("another station answers") << ch1 + F("0203020100") << QStringList{"Foreign"};
    // The second request closes the first as unanswered; the reply then belongs to the second.
    QTest::newRow("no reply before the next request")
        << ch1 + ch1 + ch1Reply << QStringList{"NoReply", "Replied"};
    QTest::newRow("no reply within the time-out") << ch1 << QStringList{"NoReply"};
    QTest::newRow("broadcast") << F("00060025AA55") << QStringList{"Broadcast"};
    QTest::newRow("a reply nobody asked for, then noise")
        << ch1Reply + H("FFFF") << QStringList{"Stray", "Noise"};
}

void TstBusDecode::pairing()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, outcomes);
    // Indexed by the outcome's number, so the order here must match the enumerators'.
    static const char *const names[] = {"Replied",   "Exception", "NoReply", "BadCrc", "Foreign",
                                        "Broadcast", "Stray",     "Noise",   "Other"};
    FrameSplitter splitter;
    BusPairing pairing(500'000'000, 3'600'000);
    // Frames one at a time as the splitter finds them in the whole stream.
    splitter.feed(stream, 1'000'000'000);
    splitter.idle(2'000'000'000);
    for (const auto &f : splitter.take())
        pairing.add(f);
    // With no later frame, only the passing of time can end a request still waiting, as in the row
    // with a lone request.
    pairing.idle(3'000'000'000);
    QStringList got;
    for (const auto &e : pairing.take())
        got << QString::fromLatin1(names[int(e.outcome)]);
    QCOMPARE(got, outcomes);
}

QTEST_APPLESS_MAIN(TstBusDecode)
#include "tst_busdecode.moc"
