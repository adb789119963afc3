/*
 * Checks the arithmetic of serial line times: how long a character, a frame, a silence and the
 * longest possible reply take at a given baud rate, parity and stop bits. A Line holds those
 * settings, made directly or from numeric codes, and the time functions take it as an argument and
 * answer in microseconds. The last test pins the two lists of baud rates.
 */
#include "rtu/linetiming.h"

#include <QTest>
#include <vector>

using LineTiming::Line;

// The line's times a master, a scan and the simulated module all keep.
class TstLineTiming : public QObject
{
    Q_OBJECT
private slots:
    void times_data();
    void times();
    void fromCodes_data();
    void fromCodes();
    void longestReply_data();
    void longestReply();
    void rates();
};

void TstLineTiming::times_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("parity");
    QTest::addColumn<double>("stop");
    QTest::addColumn<double>("charUs");
    QTest::addColumn<double>("silenceUs");
    QTest::addColumn<double>("interCharUs");

    // Ten bits a character: start, 8 data, stop. 10 / 9600 s = 1041.667 µs, times 3.5 for the
    // silence and 1.5 for the gap inside a frame. Parity makes it eleven bits.
    QTest::newRow("9600 8N1") << 9600 << false << 1.0 << 1041.667 << 3645.833 << 1562.5;
    QTest::newRow("9600 8E1") << 9600 << true << 1.0 << 1145.833 << 4010.417 << 1718.75;
    QTest::newRow("1200 8N2") << 1200 << false << 2.0 << 9166.667 << 32083.333 << 13750.0;
    QTest::newRow("4800 8O1.5") << 4800 << true << 1.5 << 2395.833 << 8385.417 << 3593.75;
    QTest::newRow("19200: still 3.5 characters") << 19200 << false << 1.0 << 520.833 << 1822.917 << 781.25;
    // From here the silences stay at 1750 and 750 µs instead of shrinking with the character; 3.5
    // characters would be only 911 µs. The character time itself still follows the baud rate.
    QTest::newRow("38400: fixed times") << 38400 << false << 1.0 << 260.417 << 1750.0 << 750.0;
    QTest::newRow("115200 8E1: fixed times") << 115200 << true << 1.0 << 95.486 << 1750.0 << 750.0;
}

void TstLineTiming::times()
{
    QFETCH(int, baud);
    QFETCH(bool, parity);
    QFETCH(double, stop);
    QFETCH(double, charUs);
    QFETCH(double, silenceUs);
    QFETCH(double, interCharUs);
    const Line line{baud, parity, stop};
    QVERIFY(qAbs(LineTiming::CharUs(line) - charUs) < 0.001);
    QVERIFY(qAbs(LineTiming::SilenceUs(line) - silenceUs) < 0.001);
    QVERIFY(qAbs(LineTiming::InterCharUs(line) - interCharUs) < 0.001);
    // Expected times are rounded to three decimals, and eight characters multiply that error,
    // hence the wider limit.
    QVERIFY(qAbs(LineTiming::FrameUs(line, 8) - 8 * charUs) < 0.01);
}

void TstLineTiming::fromCodes_data()
{
    QTest::addColumn<int>("baudCode");
    QTest::addColumn<int>("parityCode");
    QTest::addColumn<int>("stopCode");
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("parity");
    QTest::addColumn<double>("stop");

    QTest::newRow("factory 9600 none 1") << 5 << 0 << 0 << 9600 << false << 1.0;
    QTest::newRow("115200 even 2") << 11 << 2 << 2 << 115200 << true << 2.0;
    // Odd and even both give parity true, since either adds one bit.
    QTest::newRow("43000 odd 1.5") << 8 << 1 << 1 << 43000 << true << 1.5;
    QTest::newRow("code 0 runs at 300") << 0 << 0 << 0 << 300 << false << 1.0;
    // Unknown baud and stop codes fall back to 9600 and one stop bit.
    QTest::newRow("unknown codes") << 77 << 0 << 9 << 9600 << false << 1.0;
}

void TstLineTiming::fromCodes()
{
    QFETCH(int, baudCode);
    QFETCH(int, parityCode);
    QFETCH(int, stopCode);
    const Line line = LineTiming::FromCodes(baudCode, parityCode, stopCode);
    QTEST(line.baud, "baud");
    QTEST(line.parity, "parity");
    QTEST(line.stopBits, "stop");
}

void TstLineTiming::longestReply_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("bytes");

    // Station, function, byte count, 8 * 2 data bytes, CRC: 3 + 16 + 2 = 21.
    QTest::newRow("03 of 8") << QByteArray::fromHex("010300280008C404") << 21;
    QTest::newRow("04 of 1") << QByteArray::fromHex("0104000000013ACA") << 7;
    QTest::newRow("06") << QByteArray::fromHex("010600200001ABCD") << 8;
    QTest::newRow("10") << QByteArray::fromHex("011002F800040800010002FFFF0004ABCD") << 8;
    // 200 registers would need 405 bytes, more than a frame may have, so the length stops at 256.
    QTest::newRow("read of 200: the longest frame") << QByteArray::fromHex("0103000000C8ABCD") << 256;
    QTest::newRow("unknown function") << QByteArray::fromHex("01080000000000") << 256;
    // There is no register count to read, so the longest frame is assumed rather than a wait that
    // could end too early.
    QTest::newRow("cut short") << QByteArray::fromHex("0103") << 256;
    QTest::newRow("empty") << QByteArray() << 256;
}

void TstLineTiming::longestReply()
{
    QFETCH(QByteArray, request);
    QFETCH(int, bytes);
    const auto *data = reinterpret_cast<const std::uint8_t *>(request.constData());
    // Views the bytes of request without a copy, so request must stay alive and unchanged while
    // frame is used.
    const std::span<const std::uint8_t> frame(data, std::size_t(request.size()));
    QCOMPARE(LineTiming::LongestReplyBytes(frame), bytes);
    const Line line{9600, false, 1};
    QVERIFY(qAbs(LineTiming::LongestReplyUs(line, frame) - bytes * 1041.667) < 0.01 * bytes);
}

void TstLineTiming::rates()
{
    // begin and end come from two calls, so both must refer to the same storage.
    const std::vector<int> all(LineTiming::LineRates().begin(), LineTiming::LineRates().end());
    QCOMPARE(all,
             (std::vector<int>{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200}));
    const std::vector<int> pc(LineTiming::PcRates().begin(), LineTiming::PcRates().end());
    // The same rates in the same order, without 43000.
    QCOMPARE(pc, (std::vector<int>{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200}));
}

QTEST_APPLESS_MAIN(TstLineTiming)
#include "tst_linetiming.moc"
