/*
 * Checks how list positions, typed limits and the chosen channel become register requests, and how
 * replies become list positions, texts and enabled controls. Each row prepares a new FakeHost,
 * clicks a button or decodes a reply, and compares the host's state afterwards. Clicks leave a
 * code in dataCase, and the decoder tests set that code by hand instead of clicking first. Sensor
 * and analog types pass through the code tables in RegMap in both directions, so the table test
 * underlies the request and decoder rows.
 */
#include "fakehost.h"
#include "module/inputconfig.h"
#include "regmap/regmap.h"

#include <QTest>

namespace {
// The controls that are enabled for NTC and for RES. Each name is looked up separately, so the
// rule has to reach all three.
const QStringList kResFrame{"Frame_res", "RES_value", "RES_read"};
// The controls that are enabled for NTC alone.
const QStringList kBFrame{"B_setmain", "B_read", "B_set", "Array_Bx"};
} // namespace

// Sensor and analog types, input enables and physical limits: requests in the order of their
// steps, refusals, code tables and the sensor type's enable rule.
class TstInputConfig : public QObject
{
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void codeMapping_data();
    void codeMapping();
    void decoders_data();
    void decoders();
    void enableRule_data();
    void enableRule();
    void badLimitSendsNothing_data();
    void badLimitSendsNothing();
};

// Each row fixes the order of a button's steps through what is left behind: the code tells whether
// it was stored before a refusal, and the last column whether the control was cleared before it.
void TstInputConfig::requests_data()
{
    QTest::addColumn<QString>("button");
    // The position in the channel list counts from 0, so CH2 is 1. It is added to the register of
    // CH1.
    QTest::addColumn<int>("channel");     // CHx, -1 none
    QTest::addColumn<QStringList>("ui");  // list=index or box=text before the click
    QTest::addColumn<QString>("request"); // empty: refused
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("code");      // DataCase after the click (it starts at 99)
    QTest::addColumn<QString>("after"); // control=state after: list index or box text

    // Reads: code, clear, refuse, send — the limit reads refuse before they clear.
    QTest::newRow("sensor type read")
        << "Command27" << -1 << QStringList{"Array_type=3"} << "01 03 00 DC 00 01"
        << "" << 20 << "Array_type=-1";
    // CH1 has register 00C8, so position 1 gives 00C9.
    QTest::newRow("analog type read CH2")
        << "Command40" << 1 << QStringList{"Analog_type1=5"} << "01 03 00 C9 00 01"
        << "" << 21 << "Analog_type1=-1";
    // Refused, yet the code is already stored and the list already cleared: the channel is tested
    // after both.
    QTest::newRow("analog type read, no channel") << "Command40" << -1 << QStringList{"Analog_type1=5"} << ""
                                                  << "请先选择通道" << 21 << "Analog_type1=-1";
    // The enables start at 07D0, so CH4 at position 3 reads 07D3.
    QTest::newRow("analog enable read CH4")
        << "Command43" << 3 << QStringList{"CV_EN=1"} << "01 03 07 D3 00 01"
        << "" << 56 << "CV_EN=-1";
    QTest::newRow("sensor enable read CH1")
        << "Command44" << 0 << QStringList{"Sensor_EN=0"} << "01 03 02 58 00 01"
        << "" << 57 << "Sensor_EN=-1";
    QTest::newRow("sensor enable read, no channel") << "Command44" << -1 << QStringList{"Sensor_EN=0"} << ""
                                                    << "请先选择通道" << 57 << "Sensor_EN=-1";
    // 003C + 2 = 003E. After the equals sign stands one blank, the cleared state of a text box.
    QTest::newRow("upper limit read CH3")
        << "Command51" << 2 << QStringList{"Conversion_H=100"} << "01 03 00 3E 00 01"
        << "" << 54 << "Conversion_H= ";
    // The code changes to 54 even here; just the clearing is held back until a channel is known.
    QTest::newRow("upper limit read, no channel leaves the box")
        << "Command51" << -1 << QStringList{"Conversion_H=100"} << ""
        << "请先选择通道" << 54 << "Conversion_H=100";
    QTest::newRow("lower limit read CH4")
        << "Command49" << 3 << QStringList{"Conversion_L=0"} << "01 03 00 53 00 01"
        << "" << 55 << "Conversion_L= ";

    // Writes.
    QTest::newRow("sensor type NTC") << "Command26" << -1 << QStringList{"Array_type=10"}
                                     << "01 06 00 DC 00 1F"
                                     << "" << 0 << "Array_type=10";
    // Position 11 gives 1E while position 10 gives 1F. The codes do not rise with the position, so
    // they have to be looked up.
    QTest::newRow("sensor type RES") << "Command26" << -1 << QStringList{"Array_type=11"}
                                     << "01 06 00 DC 00 1E"
                                     << "" << 0 << "Array_type=11";
    QTest::newRow("sensor type K") << "Command26" << -1 << QStringList{"Array_type=2"} << "01 06 00 DC 00 10"
                                   << "" << 0 << "Array_type=2";
    // The type write looks for a choice before it stores 0, so the starting 99 survives the
    // refusal.
    QTest::newRow("sensor type, no entry keeps the code")
        << "Command26" << -1 << QStringList{"Array_type=-1"} << ""
        << "请先选择\r\n"
        << 99 << "Array_type=-1";
    // Two lookups meet in one request: the channel gives register 00C9 and list position 5 gives
    // code 42.
    QTest::newRow("analog type CH2 4~20mA")
        << "Command41" << 1 << QStringList{"Analog_type1=5"} << "01 06 00 C9 00 42"
        << "" << 0 << "Analog_type1=5";
    // Position 0 is a real choice and must not be taken for the -1 of an empty list.
    QTest::newRow("analog type CH1 0~5V")
        << "Command41" << 0 << QStringList{"Analog_type1=0"} << "01 06 00 C8 00 2A"
        << "" << 0 << "Analog_type1=0";
    // The analog type write tests the channel first and stores code 0 only when it sends.
    QTest::newRow("analog type, no channel and no entry")
        << "Command41" << -1 << QStringList{"Analog_type1=-1"} << ""
        << "请先选择通道" << 99 << "Analog_type1=-1";
    QTest::newRow("analog type, no entry") << "Command41" << 0 << QStringList{"Analog_type1=-1"} << ""
                                           << "请先选择\r\n"
                                           << 99 << "Analog_type1=-1";
    QTest::newRow("analog enable on CH3") << "Command42" << 2 << QStringList{"CV_EN=1"} << "01 06 07 D2 00 01"
                                          << "" << 0 << "CV_EN=1";
    // The enable write stores 0 before it tests anything, so a refusal leaves 0 here where the
    // type writes leave 99.
    QTest::newRow("analog enable, no entry") << "Command42" << 2 << QStringList{"CV_EN=-1"} << ""
                                             << "请先选择\r\n"
                                             << 0 << "CV_EN=-1";
    // With both missing, the channel is asked for first and a single message appears.
    QTest::newRow("analog enable, no channel and no entry")
        << "Command42" << -1 << QStringList{"CV_EN=-1"} << ""
        << "请先选择通道" << 0 << "CV_EN=-1";
    // For the enables the position is the value: 0 is off and is sent as 00 00.
    QTest::newRow("sensor enable off CH2")
        << "Command45" << 1 << QStringList{"Sensor_EN=0"} << "01 06 02 59 00 00"
        << "" << 0 << "Sensor_EN=0";
    // Limits travel in tenths: 100 becomes 1000, which is 03E8.
    QTest::newRow("upper limit 100 CH1")
        << "Command50" << 0 << QStringList{"Conversion_H=100"} << "01 06 00 3C 03 E8"
        << "" << 0 << "Conversion_H=100";
    QTest::newRow("upper limit 12.3 CH2")
        << "Command50" << 1 << QStringList{"Conversion_H=12.3"} << "01 06 00 3D 00 7B"
        << "" << 0 << "Conversion_H=12.3";
    // -5 becomes -50 tenths, sent in two's complement: 65536 - 50 = 65486, which is FFCE.
    QTest::newRow("lower limit -5 CH4")
        << "Command48" << 3 << QStringList{"Conversion_L=-5"} << "01 06 00 53 FF CE"
        << "" << 0 << "Conversion_L=-5";
    // 2.5 tenths lie midway between 2 and 3 and go to the even 2; rounding halves upward would
    // send 3.
    QTest::newRow("lower limit 0.25 to even")
        << "Command48" << 0 << QStringList{"Conversion_L=0.25"} << "01 06 00 50 00 02"
        << "" << 0 << "Conversion_L=0.25";
    // 3.5 tenths go to the even 4. As a double, 0.35 lies slightly below its decimal value, so
    // this row also catches a conversion that would let it slip to 3.
    QTest::newRow("lower limit 0.35 to even")
        << "Command48" << 0 << QStringList{"Conversion_L=0.35"} << "01 06 00 50 00 04"
        << "" << 0 << "Conversion_L=0.35";
    // The limit write has stored 0 by the time it misses the channel, unlike the analog type
    // write.
    QTest::newRow("lower limit, no channel") << "Command48" << -1 << QStringList{"Conversion_L=1"} << ""
                                             << "请先选择通道" << 0 << "Conversion_L=1";
}

void TstInputConfig::requests()
{
    QFETCH(QString, button);
    QFETCH(int, channel);
    QFETCH(QStringList, ui);
    QFETCH(QString, request);
    QFETCH(QString, told);
    QFETCH(int, code);
    QFETCH(QString, after);
    FakeHost host;
    host.dataCase = 99;
    host.lists["CHx"] = channel;
    for (const QString &u : ui) {
        // Splits at the first equals sign. Blanks are kept, so "Conversion_H= " yields one blank
        // as its value.
        const QString name = u.section('=', 0, 0), value = u.section('=', 1);
        // The name decides the kind: the two limit boxes hold text, the other controls in these
        // rows are lists. A row for a text box with another name would need this test changed,
        // here and after the click.
        if (name.startsWith("Conversion"))
            host.texts[name] = value;
        else
            host.lists[name] = value.toInt();
    }
    QVERIFY(host.click(button));
    // A refused row expects that nothing at all was sent, not an empty request.
    QCOMPARE(host.sent, request.isEmpty() ? QStringList() : QStringList{request});
    QCOMPARE(host.told, told.isEmpty() ? QStringList() : QStringList{told});
    QCOMPARE(host.dataCase, code);
    const QString name = after.section('=', 0, 0), value = after.section('=', 1);
    // A list the host holds no entry for is read as -1, the same as no choice.
    if (name.startsWith("Conversion"))
        QCOMPARE(host.texts[name], value);
    else
        QCOMPARE(host.lists.value(name, -1), value.toInt());
}

void TstInputConfig::codeMapping_data()
{
    QTest::addColumn<bool>("sensor");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code");
    // Written out here instead of taken from RegMap, so that a reordered or altered table fails.
    // The index in the array is the list position.
    const int sensorCodes[] = {0x00, 0x01, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x1F, 0x1E};
    for (int i = 0; i < 12; ++i)
        QTest::addRow("sensor %d", i) << true << i << sensorCodes[i];
    // The codes have gaps, 2A to 2C and 2F to 40 for example, so no offset could replace the
    // table.
    const int analogCodes[] = {0x2A, 0x2C, 0x2D, 0x2F, 0x40, 0x42};
    for (int i = 0; i < 6; ++i)
        QTest::addRow("analog %d", i) << false << i << analogCodes[i];
}

// The window's lists stand in the map's order: list position and register code map one to one.
void TstInputConfig::codeMapping()
{
    QFETCH(bool, sensor);
    QFETCH(int, index);
    QFETCH(int, code);
    // Both arms are turned into the same span type explicitly, which gives the conditional one
    // common type for the two tables.
    const std::span<const RegMap::Code> codes = sensor ? std::span<const RegMap::Code>(RegMap::SensorTypes)
                                                       : std::span<const RegMap::Code>(RegMap::AnalogTypes);
    // The result is used without a null check because the rows hold valid positions; a table that
    // became too short would break here.
    QCOMPARE(int(RegMap::CodeAt(codes, index)->value), code);
    QCOMPARE(RegMap::PositionOf(codes, std::uint16_t(code)), index);
    // 0x99 stands in neither table. The answer -1 is also the list state for no choice, so an
    // unknown code can be passed on as it is.
    QCOMPARE(RegMap::PositionOf(codes, 0x99), -1);
    // The first position past the end yields null, as does -1 below, the position of a list
    // without a choice.
    QVERIFY(!RegMap::CodeAt(codes, int(codes.size())));
    QVERIFY(!RegMap::CodeAt(codes, -1));
}

void TstInputConfig::decoders_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown"); // list index or box text
    // The reverse of the write: code 1F selects position 10.
    QTest::newRow("sensor NTC") << 20 << QByteArray("001F") << "Array_type"
                                << "10";
    QTest::newRow("sensor RES") << 20 << QByteArray("001E") << "Array_type"
                                << "11";
    QTest::newRow("sensor K") << 20 << QByteArray("0010") << "Array_type"
                              << "2";
    // The low byte 10 is looked up and the 01 before it dropped, so the list shows K at position
    // 2.
    QTest::newRow("sensor K, high byte ignored") << 20 << QByteArray("0110") << "Array_type"
                                                 << "2";
    // 2 is a valid position but not a code in the table. Using the register value as a position
    // would wrongly select K.
    QTest::newRow("sensor unknown code: no choice") << 20 << QByteArray("0002") << "Array_type"
                                                    << "-1";
    QTest::newRow("analog 4~20mA") << 21 << QByteArray("0042") << "Analog_type1"
                                   << "5";
    QTest::newRow("analog 0~5V") << 21 << QByteArray("002A") << "Analog_type1"
                                 << "0";
    // 41 lies between the known codes 40 and 42; the nearest one is not taken instead.
    QTest::newRow("analog unknown code: no choice") << 21 << QByteArray("0041") << "Analog_type1"
                                                    << "-1";
    QTest::newRow("analog enable on") << 56 << QByteArray("0001") << "CV_EN"
                                      << "1";
    QTest::newRow("analog enable off") << 56 << QByteArray("0000") << "CV_EN"
                                       << "0";
    // The enable lists have positions 0 and 1, so a 2 leaves them without a choice.
    QTest::newRow("analog enable 2: no choice") << 56 << QByteArray("0002") << "CV_EN"
                                                << "-1";
    QTest::newRow("sensor enable on") << 57 << QByteArray("0001") << "Sensor_EN"
                                      << "1";
    QTest::newRow("sensor enable 0101: low byte") << 57 << QByteArray("0101") << "Sensor_EN"
                                                  << "1";
    // FFCE is -50 as a signed value, shown in units as "-5" with no ".0" after it.
    QTest::newRow("upper -5") << 54 << QByteArray("FFCE") << "Conversion_H"
                              << "-5";
    QTest::newRow("upper 100") << 54 << QByteArray("03E8") << "Conversion_H"
                               << "100";
    // F800 is -2048 as a signed value, hence -204.8; it gets no special treatment as a marker.
    QTest::newRow("upper F800 is a value here") << 54 << QByteArray("F800") << "Conversion_H"
                                                << "-204.8";
    QTest::newRow("lower 12.3") << 55 << QByteArray("007B") << "Conversion_L"
                                << "12.3";
}

void TstInputConfig::decoders()
{
    QFETCH(int, code);
    QFETCH(QByteArray, data);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    FakeHost host;
    // Set by hand in place of the click on the read button, since decode picks the decoder by this
    // code.
    host.dataCase = code;
    // Begins without a choice, so a position seen afterwards comes from the reply.
    host.lists[control] = -1;
    QVERIFY(host.decode(Reply03(data.constData())));
    if (control.startsWith("Conversion"))
        QCOMPARE(host.texts[control], shown);
    else
        QCOMPARE(host.lists.value(control), shown.toInt());
}

void TstInputConfig::enableRule_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("res");
    QTest::addColumn<bool>("b");
    QTest::newRow("NTC: both") << QByteArray("001F") << true << true;
    QTest::newRow("RES: resistance only") << QByteArray("001E") << true << false;
    QTest::newRow("K: neither") << QByteArray("0010") << false << false;
    // Code 0000 is a known sensor at position 0, so "neither" follows from the type here and not
    // from a failed lookup.
    QTest::newRow("PT100: neither") << QByteArray("0000") << false << false;
    // A code the list does not hold leaves it without a choice, and the frames as for "any other".
    QTest::newRow("unknown code: neither") << QByteArray("0003") << false << false;
}

void TstInputConfig::enableRule()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, res);
    QFETCH(bool, b);
    // The decoded sensor type runs the rule as a user's choice does. Every control starts in the
    // state opposite to the expected one, so both enabling and disabling are seen.
    FakeHost host;
    host.dataCase = 20;
    // The host lists disabled controls by name, and a name that is absent counts as enabled. Rows
    // that expect enabled controls therefore insert the names, and the others leave the set as it
    // is.
    for (const QString &c : kResFrame)
        if (res) host.disabled.insert(c);
    for (const QString &c : kBFrame)
        if (b) host.disabled.insert(c);
    // One reply does both: it sets the list and, through it, runs the rule.
    QVERIFY(host.decode(Reply03(data.constData())));
    // Both frames are checked in each row, so a type that enables one and forgets to disable the
    // other is noticed.
    for (const QString &c : kResFrame)
        QCOMPARE(!host.disabled.contains(c), res);
    for (const QString &c : kBFrame)
        QCOMPARE(!host.disabled.contains(c), b);
}

void TstInputConfig::badLimitSendsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // One blank is what a limit read leaves in the box until its reply arrives.
    QTest::newRow("blank") << "Command50"
                           << " "
                           << "上限必须是数字";
    QTest::newRow("word") << "Command48"
                          << "abc"
                          << "下限必须是数字";
    // 3276.8 is 32768 tenths, one more than a signed 16-bit register holds; without the check it
    // would be sent as 8000 and mean -3276.8.
    QTest::newRow("above") << "Command50"
                           << "3276.8"
                           << "上限超出范围(-3276.8~3276.7)";
    // -3276.9 is -32769 tenths, one below the lowest value. The lower end reaches a tenth further
    // than the upper, as two's complement does.
    QTest::newRow("below") << "Command48"
                           << "-3276.9"
                           << "下限超出范围(-3276.8~3276.7)";
}

void TstInputConfig::badLimitSendsNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(QString, message);
    FakeHost host;
    // With a channel chosen, the refusal can come from the text alone.
    host.lists["CHx"] = 0;
    // Both boxes get the same text so that one test serves both buttons; the message then names
    // the limit that was judged.
    host.texts["Conversion_H"] = host.texts["Conversion_L"] = text;
    QVERIFY(host.click(button));
    QVERIFY(host.sent.isEmpty());
    // Exactly one message is expected, so a bad text must not raise the number and the range
    // complaint together.
    QCOMPARE(host.told, QStringList{message});
}

// No application object is created for these tests; they work on the host's stored state and need
// no event loop.
QTEST_APPLESS_MAIN(TstInputConfig)
#include "tst_inputconfig.moc"
