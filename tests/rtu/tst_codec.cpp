#include "rtu/codec.h"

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
    bool ok = false;
    const QByteArray got = GetByteArrForHexString(text, QStringLiteral(" "), &ok);
    QVERIFY(ok);
    QCOMPARE(got, bytes);
    QCOMPARE(WithCRC(got), frame);
    QVERIFY(CheckCRC(frame, static_cast<int>(frame.size())));
}

void TstCodec::malformedTextGivesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("two blanks in a row") << "01  03";
    QTest::newRow("three digits") << "01 103";
    QTest::newRow("not hex") << "01 0G";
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
    GetCRC(QByteArray("123456789"), 9, lo, hi);
    QCOMPARE(hi * 256 + lo, 0x4B37);
    // Nums beyond the data never reads past it.
    GetCRC(QByteArray("123456789"), 200, lo, hi);
    QCOMPARE(hi * 256 + lo, 0x4B37);
}

void TstCodec::crcOfNothingIsFFFF()
{
    std::uint8_t lo = 0, hi = 0;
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
    QTest::newRow("nums beyond data") << QByteArray::fromHex("010300000001840A") << 12 << false;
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

QTEST_APPLESS_MAIN(TstCodec)
#include "tst_codec.moc"
