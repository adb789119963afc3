/*
 * Checks the Modbus PDU layer, which knows nothing of station or checksum, and then the RTU frame
 * put around it. Builders make requests and replies, ParseRequest takes a request apart again, and
 * Judge decides whether a reply belongs to a request. Words and ExceptionCode read the content of
 * a reply, and ExceptionName gives the text for a code. Most tests run once per table row;
 * replyFields and rtuFrame hold their few cases inline.
 */
#include "rtu/adu.h"
#include "rtu/codec.h"
#include "rtu/pdu.h"

#include <QTest>
#include <vector>

// Needed at global scope before Pdu::Fit can be a column type.
Q_DECLARE_METATYPE(Pdu::Fit)

namespace {

QByteArray H(const char *hex)
{
    return QByteArray::fromHex(hex);
}

using Words = std::vector<std::uint16_t>;

} // namespace

// The requests the master builds and how it reads what came back.
class TstPdu : public QObject
{
    Q_OBJECT
private slots:
    void build_data();
    void build();
    void parseRequest_data();
    void parseRequest();
    void judge_data();
    void judge();
    void replyFields();
    void exceptionNames_data();
    void exceptionNames();
    void rtuFrame();
};

void TstPdu::build_data()
{
    QTest::addColumn<QByteArray>("pdu");
    QTest::addColumn<QByteArray>("expected");

    // 0xFFFB is -5 as a signed 16-bit value. Its two unlike bytes would show a swapped byte order.
    const Words two{0x0001, 0xFFFB};
    const Words one{0x0005};
    // The builders run while the table is being filled, so build() itself has only the bytes to
    // compare.
    QTest::newRow("03 values") << Pdu::Read(Pdu::Fn::ReadHolding, 0x0028, 8) << H("0300280008");
    // 0x7D is 125, the most registers that one read may ask for.
    QTest::newRow("04 raw") << Pdu::Read(Pdu::Fn::ReadInput, 0x0100, 0x7D) << H("040100007D");
    QTest::newRow("06") << Pdu::WriteSingle(0x001F, 0x0005) << H("06001F0005");
    // After address 0x02F8 and count 2 comes byte count 04, then the values with the high byte
    // first.
    QTest::newRow("10") << Pdu::WriteMultiple(0x02F8, two) << H("1002F80002040001FFFB");
    // Write picks the function by the number of values: one gives 06, two give 10, and none gives
    // an empty PDU.
    QTest::newRow("one value: 06") << Pdu::Write(0x001F, one) << H("06001F0005");
    QTest::newRow("two values: 10") << Pdu::Write(0x02F8, two) << H("1002F80002040001FFFB");
    QTest::newRow("no value: nothing") << Pdu::Write(0x02F8, Words{}) << QByteArray();
    QTest::newRow("read reply") << Pdu::ReadReply(3, two) << H("03040001FFFB");
    // An exception reply sets the top bit of the function, 0x03 | 0x80 = 0x83, followed by the
    // code.
    QTest::newRow("exception reply") << Pdu::ExceptionReply(3, 2) << H("8302");
}

void TstPdu::build()
{
    QFETCH(QByteArray, pdu);
    QFETCH(QByteArray, expected);
    QCOMPARE(pdu.toHex(), expected.toHex());
}

void TstPdu::parseRequest_data()
{
    QTest::addColumn<QByteArray>("pdu");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("values");

    QTest::newRow("03") << H("0300280008") << true << 3 << 0x28 << 8 << QList<int>{};
    // Function 06 has no count field; the parser reports 1 so that both kinds of write read alike.
    QTest::newRow("06") << H("06001F0005") << true << 6 << 0x1F << 1 << QList<int>{5};
    QTest::newRow("10") << H("1002F80002040001FFFB") << true << 0x10 << 0x2F8 << 2 << QList<int>{1, 0xFFFB};
    // Five bytes do follow, just as the byte count says, but two registers need four. The byte
    // count must fit the register count too.
    QTest::newRow("10 byte count off") << H("1002F80002050001FFFB00") << false << 0 << 0 << 0 << QList<int>{};
    // The byte count 4 is right for two registers, yet only one value is there.
    QTest::newRow("10 values cut") << H("1002F80002040001") << false << 0 << 0 << 0 << QList<int>{};
    QTest::newRow("short") << H("030028") << false << 0 << 0 << 0 << QList<int>{};
    QTest::newRow("function 08") << H("0800000000") << false << 0 << 0 << 0 << QList<int>{};
}

void TstPdu::parseRequest()
{
    QFETCH(QByteArray, pdu);
    QFETCH(bool, ok);
    const std::optional<Pdu::Request> r = Pdu::ParseRequest(pdu);
    QCOMPARE(r.has_value(), ok);
    // A refused request leaves no value to look into, so the zeros in those rows are only fillers.
    if (!ok) return;
    // QTEST compares with the named column, and the types must be the same, hence the casts to
    // int.
    QTEST(int(r->function), "function");
    QTEST(int(r->address), "address");
    QTEST(int(r->count), "count");
    QList<int> values;
    for (const std::uint16_t v : r->values)
        values.append(v);
    QTEST(values, "values");
}

void TstPdu::judge_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Pdu::Fit>("fit");

    const QByteArray read2 = H("0300280002");
    QTest::newRow("read answered") << read2 << H("030401000200") << Pdu::Fit::Good;
    // One register came back where two were asked for.
    QTest::newRow("read: other count") << read2 << H("03020100") << Pdu::Fit::Foreign;
    // The byte count 4 is what the request calls for, but only three data bytes follow.
    QTest::newRow("read: count right, bytes short") << read2 << H("0304010002") << Pdu::Fit::Foreign;
    QTest::newRow("read: 04 for 03") << read2 << H("040401000200") << Pdu::Fit::Foreign;
    QTest::newRow("read refused") << read2 << H("8302") << Pdu::Fit::Exception;
    // An exception has exactly two bytes; one more and it is not taken as the answer.
    QTest::newRow("exception with a tail") << read2 << H("830200") << Pdu::Fit::Foreign;
    // 0x84 is the refusal of function 04, while 03 was sent.
    QTest::newRow("other function refused") << read2 << H("8402") << Pdu::Fit::Foreign;
    QTest::newRow("06 echoed") << H("06001F0005") << H("06001F0005") << Pdu::Fit::Good;
    QTest::newRow("06 other value") << H("06001F0005") << H("06001F0006") << Pdu::Fit::Foreign;
    // The reply leaves out the values, so only function, address and count can be compared.
    QTest::newRow("10 address and count") << H("1002F80002040001FFFB") << H("1002F80002") << Pdu::Fit::Good;
    QTest::newRow("10 other address") << H("1002F80002040001FFFB") << H("1002F90002") << Pdu::Fit::Foreign;
    QTest::newRow("nothing") << read2 << QByteArray() << Pdu::Fit::Short;
    // For a function whose layout is not known, a matching function code is enough, though the
    // lengths differ.
    QTest::newRow("unknown function: its code") << H("08000000") << H("0800") << Pdu::Fit::Good;
}

void TstPdu::judge()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QTEST(Pdu::Judge(request, reply), "fit");
}

void TstPdu::replyFields()
{
    // The byte count 04 must match what follows and be even; then each pair of bytes makes one
    // value.
    QCOMPARE(Pdu::Words(H("030401000200")), (Words{0x0100, 0x0200}));
    QCOMPARE(Pdu::Words(H("0304010002")), Words{}); // a byte short: nothing rather than a guess
    QCOMPARE(Pdu::Words(H("0303010002")), Words{}); // an odd byte count
    QCOMPARE(Pdu::Words(H("8302")), Words{});
    QCOMPARE(Pdu::ExceptionCode(H("8302")), 2);
    // Without the top bit in the function this is no exception, and 0 stands for no code. A lone
    // 83 with its code missing gives 0 as well.
    QCOMPARE(Pdu::ExceptionCode(H("0302")), 0);
    QCOMPARE(Pdu::ExceptionCode(H("83")), 0);
}

void TstPdu::exceptionNames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("01") << 1 << QStringLiteral("非法功能");
    QTest::newRow("02") << 2 << QStringLiteral("非法数据地址");
    QTest::newRow("03") << 3 << QStringLiteral("非法数据值");
    QTest::newRow("04") << 4 << QStringLiteral("从站设备故障");
    QTest::newRow("06") << 6 << QStringLiteral("从站设备忙");
    QTest::newRow("0B") << 0x0B << QStringLiteral("网关目标设备响应失败");
    // A code without a name gives an empty string, not a made-up text.
    QTest::newRow("07 has none") << 7 << QString();
    QTest::newRow("FF has none") << 0xFF << QString();
}

void TstPdu::exceptionNames()
{
    QFETCH(int, code);
    QTEST(Pdu::ExceptionName(code), "name");
}

void TstPdu::rtuFrame()
{
    const QByteArray frame = Rtu::Frame(1, Pdu::Read(3, 0x28, 8));
    // The frame is the station, the PDU and the CRC, C4 04, with its low byte first.
    QCOMPARE(frame.toHex(), H("010300280008C404").toHex());
    const std::optional<Rtu::Adu> back = Rtu::Unframe(frame);
    QVERIFY(back);
    QCOMPARE(int(back->station), 1);
    QCOMPARE(back->pdu.toHex(), H("0300280008").toHex());
    QByteArray garbled = frame;
    // Byte 3 is the low half of the address. Changing 0x28 to 0x29 leaves the old CRC in place, so
    // Unframe has to refuse the frame.
    garbled[3] = char(0x29);
    QVERIFY(!Rtu::Unframe(garbled));
    // Two bytes cannot hold a station, a function and a CRC, so Unframe must give up on the length
    // before it looks at a checksum.
    QVERIFY(!Rtu::Unframe(H("01FF")));
    QVERIFY(!Rtu::Unframe(QByteArray()));
}

QTEST_APPLESS_MAIN(TstPdu)
#include "tst_pdu.moc"
