/*
 * Drives the measurement reads through a FakeHost in two halves. The click tests press a button by
 * name and compare the request text, the code stored in dataCase and the text left in the cleared
 * field. The decode tests set dataCase by hand in place of a click, pass in a reply and compare
 * what the field then shows, so their codes have to agree with the ones the click tests expect.
 * Each test call builds its own host, which keeps rows independent. The analog conversion is also
 * tested alone, without a host.
 */
#include "fakehost.h"
#include "module/measurements.h"

#include <QTest>

// The live-value reads: what each button sends, and what each reply shows.
class TstMeasurements : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these private slots in the order declared and calls a test once per row of the
    // slot with the same name plus _data. The pairing is by name alone, so rename both together;
    // QFETCH finds no columns otherwise.
    void requests_data();
    void requests();
    void readAllIgnoresStation();
    void badStationSendsNothing();
    void tenths_data();
    void tenths();
    void readAllFillsEachChannel();
    void resistance_data();
    void resistance();
    void rawAd_data();
    void rawAd();
    void analogText_data();
    void analogText();
    void shortReplyKeepsClearedField_data();
    void shortReplyKeepsClearedField();
};

// The channel column is a zero-based list index that moves the register address. A resistance
// takes two registers, so index 2 gives 067C + 2 * 2 = 0680; an AD value takes one, so index 3
// gives 0190 + 3 = 0193. Rows with a button per channel leave the selection at -1, which must not
// stop them. The cleared text differs by field: a space for CH1 to CH8 and the AD values, an empty
// string for the temperature and the resistance.
void TstMeasurements::requests_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("channel");     // CHx selection, -1 none
    QTest::addColumn<QString>("request"); // empty: refused
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("cleared");
    QTest::newRow("CH1") << "Command8" << -1 << "01 03 00 28 00 01" << 2 << "CH1"
                         << " ";
    QTest::newRow("CH2") << "Command9" << -1 << "01 03 00 29 00 01" << 3 << "CH2"
                         << " ";
    QTest::newRow("CH3") << "Command10" << -1 << "01 03 00 2A 00 01" << 4 << "CH3"
                         << " ";
    QTest::newRow("CH4") << "Command11" << -1 << "01 03 00 2B 00 01" << 5 << "CH4"
                         << " ";
    QTest::newRow("CH5") << "Command31" << -1 << "01 03 00 2C 00 01" << 11 << "CH5"
                         << " ";
    QTest::newRow("CH6") << "Command30" << -1 << "01 03 00 2D 00 01" << 12 << "CH6"
                         << " ";
    QTest::newRow("CH7") << "Command29" << -1 << "01 03 00 2E 00 01" << 13 << "CH7"
                         << " ";
    QTest::newRow("CH8") << "Command28" << -1 << "01 03 00 2F 00 01" << 14 << "CH8"
                         << " ";
    QTest::newRow("module temperature") << "Command25" << -1 << "01 03 00 20 00 01" << 8 << "NtcTemp"
                                        << "";
    QTest::newRow("resistance CH1") << "RES_read" << 0 << "01 03 06 7C 00 02" << 16 << "RES_value"
                                    << "";
    QTest::newRow("resistance CH3") << "RES_read" << 2 << "01 03 06 80 00 02" << 16 << "RES_value"
                                    << "";
    QTest::newRow("resistance CH4") << "RES_read" << 3 << "01 03 06 82 00 02" << 16 << "RES_value"
                                    << "";
    QTest::newRow("resistance no channel") << "RES_read" << -1 << "" << 16 << "RES_value"
                                           << "";
    QTest::newRow("AD 1 CH1") << "Command47" << 0 << "01 03 00 00 00 01" << 60 << "CH_data16Bit"
                              << " ";
    QTest::newRow("AD 1 CH4") << "Command47" << 3 << "01 03 00 03 00 01" << 60 << "CH_data16Bit"
                              << " ";
    QTest::newRow("AD 2 CH2") << "Command46" << 1 << "01 04 00 01 00 01" << 61 << "CH_data16BitX2"
                              << " ";
    QTest::newRow("AD QORVEN CH1") << "Command52" << 0 << "01 03 01 90 00 01" << 62 << "CH_data16BitQORVEN"
                                   << " ";
    QTest::newRow("AD QORVEN CH4") << "Command52" << 3 << "01 03 01 93 00 01" << 62 << "CH_data16BitQORVEN"
                                   << " ";
    QTest::newRow("AD no channel") << "Command46" << -1 << "" << 61 << "CH_data16BitX2"
                                   << " ";
}

// Fills the target field and MAV with old values before the click, since a clear could not be told
// from an untouched field otherwise. The code and the cleared field are compared before the
// branch, so both hold for refused clicks too.
void TstMeasurements::requests()
{
    QFETCH(QString, button);
    QFETCH(int, channel);
    QFETCH(QString, request);
    QFETCH(int, code);
    QFETCH(QString, field);
    QFETCH(QString, cleared);
    FakeHost host;
    host.lists["CHx"] = channel;
    host.texts[field] = "old";
    host.texts["MAV"] = "1.000V";
    QVERIFY(host.click(button));
    QCOMPARE(host.dataCase, code); // stored even when the request is refused
    QCOMPARE(host.texts[field], cleared);
    // In this table the AD reads are the rows with codes from 60 up. Sending one also resets MAV
    // to dashes, because the analog text is worked out from the same reply; the other reads must
    // leave it as it was.
    const bool isAd = code >= 60;
    if (request.isEmpty()) {
        QVERIFY(host.sent.isEmpty());
        // Comparing whole lists demands exactly one message, so telling the user twice fails as
        // well.
        QCOMPARE(host.told, QStringList{"请先选择通道"});
        QCOMPARE(host.texts["MAV"], QString("1.000V")); // a refusal leaves the analog value alone
    } else {
        QCOMPARE(host.sent, QStringList{request});
        QVERIFY(host.told.isEmpty());
        QCOMPARE(host.texts["MAV"], isAd ? QString("---") : QString("1.000V"));
    }
}

// One request covers 0028 to 002F, the eight registers that the single-channel buttons read one at
// a time. It starts with 00 although the host is set to station 0A. The first, a middle and the
// last channel are sampled for the clear.
void TstMeasurements::readAllIgnoresStation()
{
    FakeHost host;
    host.station = "0A";
    for (const char *f : {"CH1", "CH5", "CH8"})
        host.texts[f] = "9";
    QVERIFY(host.click("Command12"));
    QCOMPARE(host.sent, QStringList{"00 03 00 28 00 08"});
    QCOMPARE(host.dataCase, 6);
    for (const char *f : {"CH1", "CH5", "CH8"})
        QCOMPARE(host.texts[f], QString(" "));
}

// An empty station stops the request but not the clearing, so the field doesn't go on showing an
// old value as if it had just been read.
void TstMeasurements::badStationSendsNothing()
{
    FakeHost host;
    host.station.clear(); // the window has told the user already
    QVERIFY(host.click("Command8"));
    QVERIFY(host.sent.isEmpty());
    QCOMPARE(host.texts["CH1"], QString(" "));
}

// The data column is hex text, four digits a register, read as a signed 16-bit number of tenths.
// FF38 is 65336 - 65536 = -200 and shows -20, with no trailing ".0". F800 would be -204.8 but
// marks a failed reading; its neighbour F801 is an ordinary -204.7, which pins the mark to one
// exact value.
void TstMeasurements::tenths_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("shown");
    QTest::newRow("failed reading") << 4 << "CH3" << QByteArray("F800") << "错误";
    QTest::newRow("one above the mark") << 4 << "CH3" << QByteArray("F801") << "-204.7";
    QTest::newRow("zero") << 4 << "CH3" << QByteArray("0000") << "0";
    QTest::newRow("half") << 4 << "CH3" << QByteArray("0005") << "0.5";
    QTest::newRow("minus a tenth") << 4 << "CH3" << QByteArray("FFFF") << "-0.1";
    QTest::newRow("largest") << 4 << "CH3" << QByteArray("7FFF") << "3276.7";
    QTest::newRow("whole") << 4 << "CH3" << QByteArray("00FA") << "25";
    QTest::newRow("tenths") << 2 << "CH1" << QByteArray("00FD") << "25.3";
    QTest::newRow("physical quantity") << 14 << "CH8" << QByteArray("FF38") << "-20";
    QTest::newRow("module temperature") << 8 << "NtcTemp" << QByteArray("010E") << "27";
    QTest::newRow("module temperature failed") << 8 << "NtcTemp" << QByteArray("F800") << "错误";
}

// No click comes first: dataCase alone tells decode which field the reply belongs to.
void TstMeasurements::tenths()
{
    QFETCH(int, code);
    QFETCH(QString, field);
    QFETCH(QByteArray, data);
    QFETCH(QString, shown);
    FakeHost host;
    host.dataCase = code;
    QVERIFY(host.decode(Reply03(data.constData())));
    QCOMPARE(host.texts[field], shown);
}

void TstMeasurements::readAllFillsEachChannel()
{
    FakeHost host;
    host.dataCase = 6;
    // Eight registers with eight different results, so a swapped or shifted channel shows up. The
    // failed reading in second place must not disturb the channels after it.
    QVERIFY(host.decode(Reply03("00FAF8000005FFFF7FFF00000001FF38")));
    const QStringList expected = {"25", "错误", "0.5", "-0.1", "3276.7", "0", "0.1", "-20"};
    for (int k = 0; k < 8; ++k)
        QCOMPARE(host.texts[QString("CH%1").arg(k + 1)], expected[k]);
}

// Two registers form one 32-bit value, high word first: 0001 and 86A0 give 1 * 65536 + 34464 =
// 100000. An empty expected text means that no number is shown, as for 80000000, one above the
// largest signed 32-bit value, and for a reply that holds half of the value.
void TstMeasurements::resistance_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("shown");
    QTest::newRow("100000") << QByteArray("000186A0") << "100000";
    QTest::newRow("largest") << QByteArray("7FFFFFFF") << "2147483647";
    QTest::newRow("2^31 does not fit") << QByteArray("80000000") << "";
    QTest::newRow("one register only") << QByteArray("0001") << "";
}

void TstMeasurements::resistance()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, shown);
    FakeHost host;
    host.dataCase = 16;
    // The same empty text that a click on the resistance button leaves behind.
    host.texts["RES_value"] = "";
    QVERIFY(host.decode(Reply03(data.constData())));
    QCOMPARE(host.texts["RES_value"], shown);
}

// Codes 60 and 61 read the register as unsigned, so FFFF is 65535, while 62 reads it as signed:
// FC18 is 64536 - 65536 = -1000. Without a chosen type the raw number still appears and only the
// analog text is replaced by a hint.
void TstMeasurements::rawAd_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("analog");
    QTest::newRow("AD1 0~5V midscale") << 60 << 0 << QByteArray("7FFF") << "CH_data16Bit"
                                       << "32767"
                                       << "0.000V";
    QTest::newRow("AD1 unsigned") << 60 << 5 << QByteArray("FFFF") << "CH_data16Bit"
                                  << "65535"
                                  << "20.000mA";
    QTest::newRow("AD2 0~10V") << 61 << 2 << QByteArray("FFFF") << "CH_data16BitX2"
                               << "65535"
                               << "10.000V";
    QTest::newRow("QORVEN signed") << 62 << 0 << QByteArray("FC18") << "CH_data16BitQORVEN"
                                   << "-1000"
                                   << "-1.000V";
    QTest::newRow("QORVEN open circuit") << 62 << 5 << QByteArray("7FF0") << "CH_data16BitQORVEN"
                                         << "32752"
                                         << "开路";
    QTest::newRow("no type chosen") << 61 << -1 << QByteArray("1234") << "CH_data16BitX2"
                                    << "4660"
                                    << "请先读取输入类型";
}

void TstMeasurements::rawAd()
{
    QFETCH(int, code);
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    QFETCH(QString, field);
    QFETCH(QString, raw);
    QFETCH(QString, analog);
    FakeHost host;
    host.dataCase = code;
    // The analog text depends on this list's index as well as on the reply; -1 stands for no
    // selection.
    host.lists["Analog_type1"] = type;
    QVERIFY(host.decode(Reply03(data.constData())));
    QCOMPARE(host.texts[field], raw);
    QCOMPARE(host.texts["MAV"], analog);
}

void TstMeasurements::analogText_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("v");
    QTest::addColumn<QString>("text");
    // In layout 60 the 0~5V and 0~10V types run from minus to plus full scale with zero at 32767,
    // whereas the other types start at their lower limit.
    QTest::newRow("60 0~5V zero") << 60 << 0 << 32767 << "0.000V";
    QTest::newRow("60 0~5V full") << 60 << 0 << 65535 << "5.000V";
    QTest::newRow("60 0~5V bottom") << 60 << 0 << 0 << "-5.000V";
    QTest::newRow("60 1~5V full") << 60 << 1 << 65535 << "5.000V";
    QTest::newRow("60 0~10V bottom") << 60 << 2 << 0 << "-10.000V";
    QTest::newRow("60 2~10V zero") << 60 << 3 << 0 << "2.000V";
    QTest::newRow("60 0~20mA full") << 60 << 4 << 65535 << "20.000mA";
    QTest::newRow("60 4~20mA live zero") << 60 << 5 << 0 << "4.000mA";
    QTest::newRow("60 4~20mA full") << 60 << 5 << 65535 << "20.000mA";
    QTest::newRow("61 0~5V full") << 61 << 0 << 65535 << "5.000V";
    QTest::newRow("61 0~10V full") << 61 << 2 << 65535 << "10.000V";
    QTest::newRow("61 0~10V zero") << 61 << 2 << 0 << "0.000V";
    QTest::newRow("61 0~20mA half") << 61 << 4 << 32768 << "10.000mA";
    QTest::newRow("61 4~20mA zero") << 61 << 5 << 0 << "4.000mA";
    // Layout 62 reserves 7FF0 and 7FFF as fault marks for the types with a live zero, and 7FFF
    // reads as a short for 4~20mA but as over range for the voltages. Type 0 has no such mark, so
    // 7FFF is plain thousandths there: 32.767V.
    QTest::newRow("62 4~20mA open") << 62 << 5 << 0x7FF0 << "开路";
    QTest::newRow("62 4~20mA short") << 62 << 5 << 0x7FFF << "短路";
    QTest::newRow("62 4~20mA full, unit mA") << 62 << 5 << 20000 << "20.000mA";
    QTest::newRow("62 0~20mA, unit mA") << 62 << 4 << 12000 << "12.000mA";
    QTest::newRow("62 1~5V over range") << 62 << 1 << 0x7FFF << "超限";
    QTest::newRow("62 1~5V open") << 62 << 1 << 0x7FF0 << "开路";
    QTest::newRow("62 1~5V full") << 62 << 1 << 5000 << "5.000V";
    QTest::newRow("62 2~10V over range") << 62 << 3 << 0x7FFF << "超限";
    // Not plain thousandths, which would give 5.000V: the expected 6.000V is midway between 2 and
    // 10.
    QTest::newRow("62 2~10V half") << 62 << 3 << 5000 << "6.000V";
    QTest::newRow("62 0~5V no fault mark") << 62 << 0 << 0x7FFF << "32.767V";
    QTest::newRow("62 0~5V negative") << 62 << 0 << -1000 << "-1.000V";
    QTest::newRow("62 0~10V") << 62 << 2 << 2500 << "2.500V";
    // One step of 65535 over 5 V is about 0.00008 V, which vanishes at three places.
    QTest::newRow("rounded to three places") << 61 << 0 << 1 << "0.000V";
    QTest::newRow("no type") << 60 << -1 << 100 << "请先读取输入类型";
}

void TstMeasurements::analogText()
{
    QFETCH(int, layout);
    QFETCH(int, type);
    QFETCH(int, v);
    QFETCH(QString, text);
    // Codes 60, 61 and 62 read the three layouts in the map's order.
    QCOMPARE(Measurements::AnalogText(static_cast<RegMap::AdLayout>(layout - 60), v, type), text);
}

// Whole frames rather than register text, each too short for its read. In the resistance row two
// bytes follow the single register; taken as data they would make 0001A0B0 and show 106672.
void TstMeasurements::shortReplyKeepsClearedField_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("CH1, four bytes") << 2 << "CH1" << QByteArray::fromHex("01030201");
    QTest::newRow("resistance, one register") << 16 << "RES_value" << QByteArray::fromHex("0103020001A0B0");
    QTest::newRow("AD, nothing after count") << 61 << "CH_data16BitX2" << QByteArray::fromHex("010402");
    QTest::newRow("read all, empty") << 6 << "CH1" << QByteArray();
}

// Starts from the texts a click leaves and expects them unchanged. decode must still return true:
// a short reply counts as handled although nothing is shown.
void TstMeasurements::shortReplyKeepsClearedField()
{
    QFETCH(int, code);
    QFETCH(QString, field);
    QFETCH(QByteArray, bytes);
    FakeHost host;
    host.dataCase = code;
    host.texts[field] = " ";
    host.texts["MAV"] = "---";
    QVERIFY(host.decode(bytes));
    QCOMPARE(host.texts[field], QString(" "));
    QCOMPARE(host.texts["MAV"], QString("---"));
}

// Runs the tests without creating an application object. The moc output is included below because
// the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_APPLESS_MAIN(TstMeasurements)
#include "tst_measurements.moc"
