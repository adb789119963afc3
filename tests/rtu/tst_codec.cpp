/*
 * Checks the steps between typed hex text and a Modbus RTU frame: pieces parsed into bytes, a CRC
 * added and verified, bytes printed as hex, and an exception code turned into a line for the user.
 * Inputs and expected results stand mostly in the _data methods, whose partners without that
 * ending run once per row. The tests share no objects, so their order does not matter.
 */
#include "rtu/codec.h"
#include "rtu/reply.h"

#include <QTest>

// Frames between command text and wire.
class TstCodec : public QObject
{
    Q_OBJECT
private slots:
    void hexTextToFrame_data();
    void hexTextToFrame();
    void malformedTextGivesNothing_data();
    void malformedTextGivesNothing();
    void crcCheckValue();
    void crcOfNothingIsFFFF();
    void checkCrc_data();
    void checkCrc();
    void hexString_data();
    void hexString();
    void exceptionLines_data();
    void exceptionLines();
};

void TstCodec::hexTextToFrame_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("CH1 read") << "01 03 00 28 00 01" << QByteArray::fromHex("010300280001")
                              << QByteArray::fromHex("01030028000104 02");
    QTest::newRow("mixed case") << "00 03 02 Fb 00 01" << QByteArray::fromHex("000302FB0001")
                                << QByteArray::fromHex("000302FB0001F592");
    // The blank in front adds no 00 byte: the result is five bytes and begins with 03.
    QTest::newRow("blank in front") << " 03 00 28 00 01" << QByteArray::fromHex("0300280001")
                                    << QByteArray::fromHex("030028000121C8");
    QTest::newRow("one-digit pieces")
        << "1 3 0 28 0 1" << QByteArray::fromHex("010300280001") << QByteArray::fromHex("0103002800010402");
    QTest::newRow("read all to station 0") << "00 03 00 28 00 08" << QByteArray::fromHex("000300280008")
                                           << QByteArray::fromHex("000300280008C5D5");
}

void TstCodec::hexTextToFrame()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, frame);
    // Starts false here and true in the malformed test, so the call has to set the flag itself to
    // pass.
    bool ok = false;
    const QByteArray got = GetByteArrForHexString(text, QStringLiteral(" "), &ok);
    QVERIFY(ok);
    QCOMPARE(got, bytes);
    // The CRC goes out low byte first: 0x0204 ends the CH1 frame as 04 02.
    QCOMPARE(WithCRC(got), frame);
    QVERIFY(CheckCRC(frame, static_cast<int>(frame.size())));
}

void TstCodec::malformedTextGivesNothing_data()
{
    // One bad piece rejects the whole text: 01 0G returns nothing, not even the 01.
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("two blanks in a row") << "01  03";
    QTest::newRow("three digits") << "01 103";
    QTest::newRow("not hex") << "01 0G";
    // Common number parsers such as strtol accept a plus sign; this text form does not.
    QTest::newRow("sign") << "01 +3";
}

void TstCodec::malformedTextGivesNothing()
{
    QFETCH(QString, text);
    bool ok = true;
    QVERIFY(GetByteArrForHexString(text, QStringLiteral(" "), &ok).isEmpty());
    QVERIFY(!ok);
}

void TstCodec::crcCheckValue()
{
    std::uint8_t lo = 0, hi = 0;
    // 0x4B37 is the standard check value of CRC-16/MODBUS for these nine digits.
    GetCRC(QByteArray("123456789"), 9, lo, hi);
    QCOMPARE(hi * 256 + lo, 0x4B37);
    // Nums beyond the data never reads past it.
    GetCRC(QByteArray("123456789"), 200, lo, hi);
    QCOMPARE(hi * 256 + lo, 0x4B37);
}

void TstCodec::crcOfNothingIsFFFF()
{
    std::uint8_t lo = 0, hi = 0;
    // With no bytes to run over, the CRC keeps its start value 0xFFFF; a negative count is treated
    // like zero.
    GetCRC(QByteArray("\x01\x02", 2), 0, lo, hi);
    QCOMPARE(lo, std::uint8_t(0xFF));
    QCOMPARE(hi, std::uint8_t(0xFF));
    GetCRC(QByteArray("\x01\x02", 2), -3, lo, hi);
    QCOMPARE(hi * 256 + lo, 0xFFFF);
}

void TstCodec::checkCrc_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("nums");
    QTest::addColumn<bool>("good");
    QTest::newRow("good frame") << QByteArray::fromHex("01030000000184 0A") << 8 << true;
    QTest::newRow("crc bytes swapped") << QByteArray::fromHex("0103000000010A84") << 8 << false;
    QTest::newRow("two bytes") << QByteArray::fromHex("0A84") << 2 << false;
    // Eight bytes are there and they form a good frame, but a count of 12 fails. GetCRC differs:
    // it stops at the end of the data and still gives a result.
    QTest::newRow("nums beyond data") << QByteArray::fromHex("010300000001840A") << 12 << false;
    // The count sets where the CRC is looked for: with 8 it is bytes 6 and 7, and the FF FF after
    // them is ignored.
    QTest::newRow("first nums bytes only") << QByteArray::fromHex("010300000001840AFFFF") << 8 << true;
}

void TstCodec::checkCrc()
{
    QFETCH(QByteArray, data);
    QFETCH(int, nums);
    QFETCH(bool, good);
    QCOMPARE(CheckCRC(data, nums), good);
}

void TstCodec::hexString_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("two bytes") << QByteArray::fromHex("0AFF") << "0A FF";
    QTest::newRow("none") << QByteArray() << "";
    QTest::newRow("frame") << QByteArray::fromHex("0103002800010402") << "01 03 00 28 00 01 04 02";
}

void TstCodec::hexString()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(GetHEXString(bytes), text);
}

void TstCodec::exceptionLines_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("01") << 0x01 << "从站返回异常: 01 非法功能";
    QTest::newRow("02") << 0x02 << "从站返回异常: 02 非法数据地址";
    QTest::newRow("03") << 0x03 << "从站返回异常: 03 非法数据值";
    QTest::newRow("04") << 0x04 << "从站返回异常: 04 从站设备故障";
    QTest::newRow("05") << 0x05 << "从站返回异常: 05 确认";
    QTest::newRow("06") << 0x06 << "从站返回异常: 06 从站设备忙";
    // A code without a name ends the line after its two digits, with no blank behind them.
    QTest::newRow("07 has no name") << 0x07 << "从站返回异常: 07";
    QTest::newRow("08") << 0x08 << "从站返回异常: 08 存储奇偶性差错";
    QTest::newRow("09 has no name") << 0x09 << "从站返回异常: 09";
    QTest::newRow("0A") << 0x0A << "从站返回异常: 0A 不可用网关路径";
    QTest::newRow("0B") << 0x0B << "从站返回异常: 0B 网关目标设备响应失败";
    QTest::newRow("FF") << 0xFF << "从站返回异常: FF";
}

void TstCodec::exceptionLines()
{
    QFETCH(int, code);
    QFETCH(QString, line);
    QCOMPARE(ExceptionLine(code), line);
}

// No application object is created, which suffices while no test needs an event loop.
QTEST_APPLESS_MAIN(TstCodec)
#include "tst_codec.moc"
