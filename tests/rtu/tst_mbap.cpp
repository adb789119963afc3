/*
 * Checks the Modbus TCP framing in three steps: Frame puts the header before a PDU, CutFrame finds
 * where the first frame in a byte stream ends, and Check judges one frame against the transaction
 * and unit of the request. The frames are written as spaced hex, in the order transaction,
 * protocol, length, unit, PDU. The length field counts the unit byte and the PDU, so a whole frame
 * is 6 bytes longer than it says.
 */
#include "rtu/mbap.h"

#include <QTest>

Q_DECLARE_METATYPE(Mbap::Fit)
Q_DECLARE_METATYPE(Mbap::Cut::Kind)

namespace {

QByteArray H(const char *hex)
{
    // The spaces only set the header fields apart for the reader.
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

} // namespace

// Modbus TCP frames as the master writes them and judges what a gateway sends back.
class TstMbap : public QObject
{
    Q_OBJECT
private slots:
    void frame();
    void check_data();
    void check();
    void cut_data();
    void cut();
};

void TstMbap::frame()
{
    // Length 6 is the unit byte plus the 5 bytes of the PDU.
    QCOMPARE(Mbap::Frame(0x1234, 7, H("03 0028 0008")).toHex(' '),
             H("1234 0000 0006 07 03 0028 0008").toHex(' '));
    // The highest transaction number and unit 0 are written as they are.
    QCOMPARE(Mbap::Frame(0xFFFF, 0, H("06 02F8 0001")).toHex(' '),
             H("FFFF 0000 0006 00 06 02F8 0001").toHex(' '));
}

void TstMbap::check_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("transaction");
    QTest::addColumn<int>("unit");
    QTest::addColumn<Mbap::Fit>("fit");
    QTest::addColumn<QByteArray>("pdu");
    using F = Mbap::Fit;
    QTest::newRow("good") << H("0102 0000 0005 01 03 02 00FD") << 0x0102 << 1 << F::Good << H("03 02 00FD");
    QTest::newRow("good exception") << H("0102 0000 0003 01 83 0B") << 0x0102 << 1 << F::Good << H("83 0B");
    // A request to unit 0 accepts a reply from another unit, here 01, as well as from 00 in the
    // next row. A request to unit 1 insists on 01.
    QTest::newRow("unit 0 takes the module's own unit")
        << H("0003 0000 0005 01 03 02 0001") << 3 << 0 << F::Good << H("03 02 0001");
    QTest::newRow("unit 0 takes unit 0")
        << H("0003 0000 0005 00 03 02 0001") << 3 << 0 << F::Good << H("03 02 0001");
    QTest::newRow("wrong protocol id")
        << H("0102 0001 0005 01 03 02 00FD") << 0x0102 << 1 << F::WrongProtocol << QByteArray();
    // Five bytes follow the length field in this row and the next, so both 7 and 4 are refused.
    QTest::newRow("length says more than came")
        << H("0102 0000 0007 01 03 02 00FD") << 0x0102 << 1 << F::LengthMismatch << QByteArray();
    QTest::newRow("length says less than came")
        << H("0102 0000 0004 01 03 02 00FD") << 0x0102 << 1 << F::LengthMismatch << QByteArray();
    QTest::newRow("transaction of another request")
        << H("0101 0000 0005 01 03 02 00FD") << 0x0102 << 1 << F::OtherTransaction << QByteArray();
    QTest::newRow("unit mismatch") << H("0102 0000 0005 02 03 02 00FD") << 0x0102 << 1 << F::UnitMismatch
                                   << QByteArray();
    QTest::newRow("short header") << H("0102 0000 00") << 0x0102 << 1 << F::ShortHeader << QByteArray();
    // The header is complete, but length 1 covers the unit byte alone. With no function code to
    // read, this is ShortHeader although length and bytes agree.
    QTest::newRow("header without function")
        << H("0102 0000 0001 01") << 0x0102 << 1 << F::ShortHeader << QByteArray();
    QTest::newRow("empty") << QByteArray() << 1 << 1 << F::ShortHeader << QByteArray();
    // 0x0100 is 256, and with only 5 bytes present this is a mismatch too. OverLong has to win
    // over LengthMismatch.
    QTest::newRow("over-long length")
        << H("0102 0000 0100 01 03 02 00FD") << 0x0102 << 1 << F::OverLong << QByteArray();
}

void TstMbap::check()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, transaction);
    QFETCH(int, unit);
    QFETCH(Mbap::Fit, fit);
    QFETCH(QByteArray, pdu);
    // The table holds plain ints, so both numbers are narrowed to their header widths here.
    const Mbap::Reply r = Mbap::Check(frame, std::uint16_t(transaction), std::uint8_t(unit));
    QCOMPARE(r.fit, fit);
    QCOMPARE(r.pdu.toHex(' '), pdu.toHex(' '));
}

void TstMbap::cut_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<Mbap::Cut::Kind>("kind");
    QTest::addColumn<int>("size");
    using C = Mbap::Cut;
    QTest::newRow("header still coming") << H("0102 0000 00") << C::Incomplete << 0;
    // The length promises 5 bytes and 2 have come, so the caller has to wait for more. Size stays
    // 0 unless a frame is whole.
    QTest::newRow("frame still coming") << H("0102 0000 0005 01 03") << C::Incomplete << 0;
    QTest::newRow("one frame") << H("0102 0000 0005 01 03 02 00FD") << C::Whole << 11;
    // The frame takes 6 + 3 = 9 bytes. The three after it belong to the next frame and must stay
    // in the stream.
    QTest::newRow("a frame and the next one's start")
        << H("0102 0000 0003 01 83 0B 0103 00") << C::Whole << 9;
    // More bytes cannot mend a length that leaves no room for a function code, or one beyond the
    // largest frame, so these are not Incomplete. Waiting on 0xFFFF would hold the stream up for
    // 65535 bytes.
    QTest::newRow("length 1") << H("0102 0000 0001 01") << C::Unframeable << 0;
    QTest::newRow("length beyond any frame") << H("0102 0000 FFFF 01") << C::Unframeable << 0;
}

void TstMbap::cut()
{
    QFETCH(QByteArray, stream);
    QFETCH(Mbap::Cut::Kind, kind);
    QFETCH(int, size);
    const Mbap::Cut c = Mbap::CutFrame(stream);
    QCOMPARE(c.kind, kind);
    QCOMPARE(c.size, size);
}

QTEST_GUILESS_MAIN(TstMbap)
#include "tst_mbap.moc"
