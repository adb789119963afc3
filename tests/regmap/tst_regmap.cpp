/*
 * Checks a table of Modbus registers and the conversions built on it, with no device attached. One
 * test walks the expanded table for clashes; the others look up an element by key and convert
 * values through its row in both directions, or try the code, text and baud rate lookups. Qt Test
 * runs a method once per row that its _data partner adds, so column names and types must match
 * between the two. The tests share no state.
 */
#include "regmap/regmap.h"

#include <QSet>
#include <QTest>
#include <cmath>

using namespace RegMap;

// The shared register map: one place per register and name, and values to and from the wire.
class TstRegmap : public QObject
{
    Q_OBJECT
private slots:
    void everyRegisterAndNameOnce();
    void findByName_data();
    void findByName();
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void codeTexts();
    void threeDecimals_data();
    void threeDecimals();
    void baudRates();
};

void TstRegmap::everyRegisterAndNameOnce()
{
    QSet<QString> keys;
    QSet<QPair<int, int>> registers; // read function (0 for command registers), address
    for (const Element &e : Elements()) {
        const QString key = QString::fromStdString(e.key);
        QVERIFY2(!keys.contains(key), qPrintable(key));
        keys.insert(key);
        // A # stands for the channel number in a table pattern; an expanded key must have it
        // replaced.
        QVERIFY2(!key.contains(u'#'), qPrintable(key));
        // An element claims width addresses in a row, so a two-register value at 0x0680 also takes
        // 0x0681. The read function is part of the claim: one address may appear under two
        // functions without a clash.
        for (int k = 0; k < e.row->width; ++k) {
            const QPair<int, int> reg{e.row->readFunction, e.address + k};
            QVERIFY2(!registers.contains(reg), qPrintable(key));
            registers.insert(reg);
        }
        QVERIFY2(e.row->scale != Scale::Code || !e.row->codes.empty(), qPrintable(key));
        QVERIFY(e.row->min <= e.row->max);
    }
}

void TstRegmap::findByName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("address");
    QTest::newRow("first channel") << "ch1" << 0x0028;
    QTest::newRow("physical quantity") << "ch8" << 0x002F;
    QTest::newRow("resistance, two registers a channel") << "resistance3" << 0x0680;
    QTest::newRow("analog type CH2") << "analog_type2" << 0x00C9;
    QTest::newRow("sensor enable CH4") << "sensor_enable4" << 0x025B;
    QTest::newRow("analog enable CH1") << "analog_enable1" << 0x07D0;
    QTest::newRow("offset CH4") << "offset4" << 0x02FB;
    QTest::newRow("raw AD layout 3") << "ad2_qorven" << 0x0191;
    QTest::newRow("second port parity") << "port2_parity" << 0x010D;
    QTest::newRow("restart") << "restart" << 0x0025;
    // -1 stands for no element, a value no register address can have.
    QTest::newRow("unknown") << "ch9" << -1;
    QTest::newRow("pattern itself") << "ch#" << -1;
}

void TstRegmap::findByName()
{
    QFETCH(QString, key);
    QFETCH(int, address);
    const std::optional<Element> e = Find(key.toStdString());
    QCOMPARE(e ? e->address : -1, address);
}

void TstRegmap::encode_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("error");
    QTest::addColumn<QList<int>>("words");
    const int ok = int(EncodeError::None), range = int(EncodeError::OutOfRange),
              whole = int(EncodeError::NotWhole);
    // Tenths on the wire: -0.5 becomes -5, sent as two's complement, 65536 - 5 = 0xFFFB.
    QTest::newRow("offset -0.5") << "offset1" << -0.5 << ok << QList<int>{0xFFFB};
    QTest::newRow("offset 12.7") << "offset2" << 12.7 << ok << QList<int>{0x007F};
    QTest::newRow("limit 100") << "upper1" << 100.0 << ok << QList<int>{0x03E8};
    QTest::newRow("limit 3276.7") << "lower1" << 3276.7 << ok << QList<int>{0x7FFF};
    QTest::newRow("limit -3276.8") << "lower1" << -3276.8 << ok << QList<int>{0x8000};
    // 32768 tenths no longer fits a signed 16-bit register; 32767 is the last that does.
    QTest::newRow("limit 3276.8") << "lower1" << 3276.8 << range << QList<int>{};
    // 0.25 would be 2.5 tenths: refused as NotWhole, not rounded.
    QTest::newRow("two decimals") << "offset1" << 0.25 << whole << QList<int>{};
    QTest::newRow("correction -128") << "fullscale1" << -128.0 << ok << QList<int>{0xFF80};
    QTest::newRow("correction 2.5") << "fullscale1" << 2.5 << whole << QList<int>{};
    QTest::newRow("B value 65535") << "b_value" << 65535.0 << ok << QList<int>{0xFFFF};
    // The lower limit comes from the row, not from what 16 bits can hold.
    QTest::newRow("B value 0") << "b_value" << 0.0 << range << QList<int>{};
    QTest::newRow("station 247") << "station" << 247.0 << ok << QList<int>{0x00F7};
    QTest::newRow("station 248") << "station" << 248.0 << range << QList<int>{};
    QTest::newRow("baud code 11") << "baud" << 11.0 << ok << QList<int>{11};
    QTest::newRow("baud code 1 (不支持)") << "baud" << 1.0 << range << QList<int>{};
}

void TstRegmap::encode()
{
    QFETCH(QString, key);
    QFETCH(double, value);
    QFETCH(int, error);
    QFETCH(QList<int>, words);
    std::vector<std::uint16_t> out;
    // The reference is used after the optional returned by Find is gone, so it relies on rows that
    // outlive the elements pointing to them. A key in the table above must exist, as the result is
    // dereferenced unchecked.
    const Row &row = *Find(key.toStdString())->row;
    QCOMPARE(int(FromUnits(row, value, out)), error);
    // A refused value ends the row here, so the empty word lists of those rows are not compared.
    if (error != int(EncodeError::None)) return;
    QCOMPARE(QList<int>(out.begin(), out.end()), words);
    QCOMPARE(ToUnits(row, out), value); // and back
}

void TstRegmap::decode_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<double>("value");
    QTest::newRow("tenths 253") << "ch1" << QList<int>{253} << 25.3;
    QTest::newRow("tenths FFFF") << "ch3" << QList<int>{0xFFFF} << -0.1;
    QTest::newRow("signed correction") << "fullscale2" << QList<int>{0x8000} << -32768.0;
    QTest::newRow("unsigned ID") << "id" << QList<int>{0xA1B2} << 41394.0;
    // High word first: 1 * 65536 + 0x86A0 (34464) = 100000.
    QTest::newRow("resistance 100000") << "resistance1" << QList<int>{0x0001, 0x86A0} << 100000.0;
    QTest::newRow("raw AD unsigned") << "ad1_p1" << QList<int>{0xFFFF} << 65535.0;
    // Signedness belongs to the row: 0xFC18 is 64536 unsigned, and minus 65536 gives -1000.
    QTest::newRow("raw AD layout 3 signed") << "ad1_qorven" << QList<int>{0xFC18} << -1000.0;
}

void TstRegmap::decode()
{
    QFETCH(QString, key);
    QFETCH(QList<int>, words);
    QFETCH(double, value);
    std::vector<std::uint16_t> w(words.begin(), words.end());
    QCOMPARE(ToUnits(*Find(key.toStdString())->row, w), value);
}

void TstRegmap::codeTexts()
{
    const Row &sensor = *Find("sensor_type")->row;
    QCOMPARE(CodeOfText(sensor, "NTC(1K)")->value, 0x1F);
    QCOMPARE(CodeOfText(sensor, "RES(电阻)")->value, 0x1E);
    QCOMPARE(CodeOfText(sensor, "pt1000")->value, 0x01); // letters in any case
    QVERIFY(!CodeOfText(sensor, "PT500"));
    QCOMPARE(QString::fromUtf8(CodeOf(*Find("analog_type3")->row, 0x42)->text), "4~20mA");
    QVERIFY(!CodeOf(*Find("parity")->row, 3));
}

void TstRegmap::threeDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Exact halves go away from zero, as the analog value label has always shown them.
    QTest::newRow("half up") << 0.3125 << "0.313";
    // -10312.5 thousandths is an exact tie; rounding half to even would give -10.312.
    QTest::newRow("negative half") << -10.3125 << "-10.313";
    // Multiplying this double by 1000 gives exactly 9999.5, which would then round up to 10.000,
    // so the digits must come from the value itself.
    QTest::newRow("just below a half") << 9.9995 << "9.999"; // 9.99949999... in binary
    QTest::newRow("carry through the point") << 9.9996 << "10.000";
    QTest::newRow("small negative keeps its sign") << -0.0001 << "-0.000";
    // Negative zero is not below zero and loses its sign, while the row above is below zero and
    // keeps it after rounding.
    QTest::newRow("negative zero") << -0.0 << "0.000";
    QTest::newRow("whole") << 20.0 << "20.000";
    // Scaling this by 1000 would overflow to infinity.
    QTest::newRow("largest double") << 1.7976931348623157e308
                                    << QString::number(1.7976931348623157e308, 'f', 3);
    QTest::newRow("not a number") << std::nan("") << "nan";
}

void TstRegmap::threeDecimals()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(ThreeDecimals(value)), text);
}

// The simulated module runs at the rate of its baud code; codes 0 and 1 are listed as unsupported.
void TstRegmap::baudRates()
{
    QCOMPARE(RateOf(5), 9600);
    QCOMPARE(RateOf(8), 43000);
    QCOMPARE(RateOf(0), 300);
    // The codes end at 11. 0 means no such rate, and BaudCodeOf(0) below gives -1, so that 0
    // cannot turn back into a code.
    QCOMPARE(RateOf(12), 0);
    QCOMPARE(BaudCodeOf(115200), 11);
    QCOMPARE(BaudCodeOf(14400), -1);
    QCOMPARE(BaudCodeOf(0), -1);
    // Joined in code order, so a text's position is its code: 9600 stands sixth, at code 5.
    QCOMPARE(QString::fromUtf8(ListText<BaudRates>),
             "不支持|不支持|1200|2400|4800|9600|19200|38400|43000|56000|57600|115200");
}

QTEST_GUILESS_MAIN(TstRegmap)
#include "tst_regmap.moc"
