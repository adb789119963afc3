/*
 * Checks the arithmetic that turns simulated inputs into register values, on a Registers object in
 * this process. A test writes configuration registers with writeOne, sets an input through the
 * setters of Registers and reads the result back with readOne or resistanceOf. The shared object
 * m_regs is rebuilt and frozen by init() ahead of each row, so nothing written in one row reaches
 * the next. Temperatures and analog fractions are set by an index from 0, while channel failures
 * are set by a channel number from 1.
 */
#include "registerio.h"

#include <QTest>

using kvsim::Exception;
using kvsim::Registers;
using simtest::readOne;
using simtest::resistanceOf;
using simtest::writeOne;

// The module's live values without a line: raw AD, physical quantities, resistances and channel
// values as its inputs, sensor types and enables make them.
class TstSimLiveValues : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs init() before each test function and, where a _data slot exists, before each of
    // its rows. It pairs a _data slot with its test by name, so the two have to be renamed
    // together.
    void init();
    void rawAdFollowsTheAnalogType_data();
    void rawAdFollowsTheAnalogType();
    void liveZeroInputsMarkFaults_data();
    void liveZeroInputsMarkFaults();
    void physicalQuantitySpansTheLimits_data();
    void physicalQuantitySpansTheLimits();
    void failedOrSwitchedOffChannelReadsF800_data();
    void failedOrSwitchedOffChannelReadsF800();
    void resistanceFollowsTheSensorType_data();
    void resistanceFollowsTheSensorType();
    void channelValueHonoursOffsetEnableAndType_data();
    void channelValueHonoursOffsetEnableAndType();
    void ntcReadingFollowsTheBValue_data();
    void ntcReadingFollowsTheBValue();
    void valuesDriftSlowlyUnlessFrozen();

private:
    Registers m_regs;
};

void TstSimLiveValues::init()
{
    // A new object drops the types, limits, offsets, enables and failures that the previous row
    // left.
    m_regs = Registers();
    // The exact comparisons below need values that stand still; valuesDriftSlowlyUnlessFrozen()
    // switches this off again.
    m_regs.setFrozen(true);
}

void TstSimLiveValues::rawAdFollowsTheAnalogType_data()
{
    // QTest checks the type of each streamed value against its column, which is why the
    // enumerators are cast to int.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("layout1");
    QTest::addColumn<int>("layout2");
    QTest::addColumn<int>("layout3");
    // A quarter of each range: zero-based ranges offset by 32767 in layout 1 and in thousandths in
    // layout 3; live-zero ranges as a fraction of 65535, and of 5000/10000/20000 in layout 3.
    QTest::newRow("0~5V at 1.25V") << int(RegMap::AnalogCode::V0_5) << 40959 << 16384 << 1250;
    // The quarter is of the span: 1 V + 0.25 * 4 V = 2 V. Layout 1 gives 0.25 * 65535 = 16383.75,
    // rounded to 16384, where the zero-based row above gets 32767 + 0.25 * 32767 = 40958.75,
    // rounded to 40959.
    QTest::newRow("1~5V at 2V") << int(RegMap::AnalogCode::V1_5) << 16384 << 16384 << 1250;
    QTest::newRow("0~10V at 2.5V") << int(RegMap::AnalogCode::V0_10) << 40959 << 16384 << 2500;
    QTest::newRow("2~10V at 4V") << int(RegMap::AnalogCode::V2_10) << 16384 << 16384 << 2500;
    QTest::newRow("0~20mA at 5mA") << int(RegMap::AnalogCode::mA0_20) << 40959 << 16384 << 5000;
    // 4 mA + 0.25 * 16 mA = 8 mA. Layout 3 counts the fraction, 0.25 * 20000 = 5000, and not the
    // 8000 microamperes on the wire.
    QTest::newRow("4~20mA at 8mA") << int(RegMap::AnalogCode::mA4_20) << 16384 << 16384 << 5000;
}

void TstSimLiveValues::rawAdFollowsTheAnalogType()
{
    QFETCH(int, type);
    QFETCH(int, layout1);
    QFETCH(int, layout2);
    QFETCH(int, layout3);
    // Channel 2, so that a layout reading another channel's type or signal shows.
    QCOMPARE(writeOne(m_regs, 0x00C9, type), Exception::None);
    m_regs.setAnalogFraction(1, 0.25);
    // The same address is read by function 03 and then by function 04: the function code selects
    // the table, so 0001 holds layout 1 in one and layout 2 in the other.
    QCOMPARE(int(readOne(m_regs, 3, 0x0001)), layout1);
    QCOMPARE(int(readOne(m_regs, 4, 0x0001)), layout2);
    QCOMPARE(int(std::int16_t(readOne(m_regs, 3, 0x0191))), layout3);
}

void TstSimLiveValues::liveZeroInputsMarkFaults_data()
{
    QTest::addColumn<int>("type");
    // A fraction is the place within the span, so a signal below the live zero is negative and one
    // above the range exceeds 1.
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<int>("layout3");
    QTest::newRow("4~20mA wire broken: open") << int(RegMap::AnalogCode::mA4_20) << 0.5 << true << 0x7FF0;
    // (22 - 4) / 16 = 1.125.
    QTest::newRow("4~20mA at 22mA: short") << int(RegMap::AnalogCode::mA4_20) << 1.125 << false << 0x7FFF;
    // (0.2 - 1) / 4 = -0.2. The wire is whole here, yet a signal this far below the live zero gets
    // the same mark as a broken one.
    QTest::newRow("1~5V at 0.2V: open") << int(RegMap::AnalogCode::V1_5) << -0.2 << false << 0x7FF0;
    QTest::newRow("2~10V at 11.6V: over range") << int(RegMap::AnalogCode::V2_10) << 1.2 << false << 0x7FFF;
    // Without a live zero the reading runs on past its nominal end: 1.2 * 5000 = 6000.
    QTest::newRow("0~5V at 6V: no mark") << int(RegMap::AnalogCode::V0_5) << 1.2 << false << 6000;
    // An intact wire would read 0.5 * 10000 = 5000. The break overrides the fraction, and the
    // result looks like a true 0 V.
    QTest::newRow("0~10V wire broken: 0V") << int(RegMap::AnalogCode::V0_10) << 0.5 << true << 0;
}

void TstSimLiveValues::liveZeroInputsMarkFaults()
{
    QFETCH(int, type);
    QFETCH(double, fraction);
    QFETCH(bool, broken);
    QFETCH(int, layout3);
    QCOMPARE(writeOne(m_regs, 0x00CA, type), Exception::None);
    m_regs.setAnalogFraction(2, fraction);
    // CH5-8 are the four analog inputs, so index 2 above and channel 7 here are the same input.
    m_regs.setChannelFailed(7, broken);
    QCOMPARE(int(std::int16_t(readOne(m_regs, 3, 0x0192))), int(std::int16_t(layout3)));
    // 002E is 0028 + 6, the value of CH7. It reads F800 for a broken wire whatever the type, also
    // where layout 3 shows a plain 0.
    if (broken) QCOMPARE(readOne(m_regs, 3, 0x002E), std::uint16_t(0xF800));
}

void TstSimLiveValues::physicalQuantitySpansTheLimits_data()
{
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("value");
    QTest::newRow("0..100 at a quarter") << 0 << 1000 << 0.25 << 250;
    // Limits and value are in tenths, and value = lower + fraction * (upper - lower): -500 + 0.25
    // * 2000 = 0.
    QTest::newRow("-50..150 at a quarter") << -500 << 1500 << 0.25 << 0;
    QTest::newRow("-50..150 at full scale") << -500 << 1500 << 1.0 << 1500;
    // 1000 + 0.75 * (0 - 1000) = 250. Sorting the limits first would give 750.
    QTest::newRow("reversed limits") << 1000 << 0 << 0.75 << 250;
}

void TstSimLiveValues::physicalQuantitySpansTheLimits()
{
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(double, fraction);
    QFETCH(int, value);
    // 0053 and 003F are the lower and upper limit of the fourth analog input, index 3 below, whose
    // quantity is read as CH8 at 002F.
    QCOMPARE(writeOne(m_regs, 0x0053, lower), Exception::None);
    QCOMPARE(writeOne(m_regs, 0x003F, upper), Exception::None);
    m_regs.setAnalogFraction(3, fraction);
    QCOMPARE(int(std::int16_t(readOne(m_regs, 3, 0x002F))), value);
}

// A failed channel, and one whose input is switched off (sensor enable for CH1-4, analog enable of
// channel N - 4 for CH5-8), reads F800; the others read on.
void TstSimLiveValues::failedOrSwitchedOffChannelReadsF800_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("enable"); // register that switches it off; 0: the channel fails instead
    QTest::newRow("CH1 failed") << 1 << 0;
    QTest::newRow("CH4 failed") << 4 << 0;
    QTest::newRow("CH5 failed") << 5 << 0;
    QTest::newRow("CH8 failed") << 8 << 0;
    QTest::newRow("CH1 sensor input off") << 1 << 0x0258;
    // The enables lie in channel order: 0258 + (4 - 1) = 025B here, and 07D0 + (8 - 5) = 07D3 for
    // CH8.
    QTest::newRow("CH4 sensor input off") << 4 << 0x025B;
    QTest::newRow("CH5 analog input off") << 5 << 0x07D0;
    QTest::newRow("CH8 analog input off") << 8 << 0x07D3;
}

void TstSimLiveValues::failedOrSwitchedOffChannelReadsF800()
{
    QFETCH(int, channel);
    QFETCH(int, enable);
    if (enable)
        QCOMPARE(writeOne(m_regs, enable, 0), Exception::None);
    else
        m_regs.setChannelFailed(channel, true);
    std::vector<std::uint16_t> all;
    // Reading the eight in one request also shows that a channel that is out does not make the
    // whole block fail.
    QCOMPARE(m_regs.read(3, 0x0028, 8, all), Exception::None);
    for (int ch = 1; ch <= 8; ++ch)
        QCOMPARE(all[size_t(ch - 1)] == 0xF800, ch == channel);
    // Undoing the cause has to bring the reading back. This belongs to the test and is no cleanup,
    // since init() gives the next row a new object.
    if (enable)
        QCOMPARE(writeOne(m_regs, enable, 1), Exception::None);
    else
        m_regs.clearFailedChannels();
    QVERIFY(readOne(m_regs, 3, 0x0028 + channel - 1) != 0xF800);
}

void TstSimLiveValues::resistanceFollowsTheSensorType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bValue");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<qint64>("centiohm");
    QTest::addColumn<qint64>("tolerance");
    // Platinum references from the standard tables (0.01 ohm), thermistor by its B equation.
    QTest::newRow("PT100 0") << int(RegMap::SensorCode::PT100) << 3950 << 0.0 << qint64(10000) << qint64(1);
    // 100 * (1 + 0.0039083 * 25 - 0.0000005775 * 625) = 109.73 ohm. The PT1000 row below is ten
    // times that, with one digit more: 1097.35 ohm.
    QTest::newRow("PT100 25") << int(RegMap::SensorCode::PT100) << 3950 << 25.0 << qint64(10973) << qint64(1);
    QTest::newRow("PT100 100") << int(RegMap::SensorCode::PT100) << 3950 << 100.0 << qint64(13851)
                               << qint64(1);
    QTest::newRow("PT100 -50") << int(RegMap::SensorCode::PT100) << 3950 << -50.0 << qint64(8031)
                               << qint64(1);
    QTest::newRow("PT1000 25") << int(RegMap::SensorCode::PT1000) << 3950 << 25.0 << qint64(109735)
                               << qint64(10);
    QTest::newRow("RES 25") << int(RegMap::SensorCode::RES) << 3950 << 25.0 << qint64(10973) << qint64(1);
    QTest::newRow("NTC 25") << int(RegMap::SensorCode::NTC) << 3950 << 25.0 << qint64(100000) << qint64(1);
    // 1000 ohm * exp(3950 * (1 / 273.15 - 1 / 298.15)) = 3362.06 ohm. The tolerance of 340 is
    // about 0.1 percent.
    QTest::newRow("NTC 0, B 3950") << int(RegMap::SensorCode::NTC) << 3950 << 0.0 << qint64(336206)
                                   << qint64(340);
    // The B value register changes how the module converts, not the sensor on the input.
    QTest::newRow("NTC 0, told B 3435")
        << int(RegMap::SensorCode::NTC) << 3435 << 0.0 << qint64(336206) << qint64(340);
    QTest::newRow("thermocouple K") << int(RegMap::SensorCode::K) << 3950 << 25.0 << qint64(0) << qint64(0);
}

void TstSimLiveValues::resistanceFollowsTheSensorType()
{
    QFETCH(int, type);
    QFETCH(int, bValue);
    QFETCH(double, celsius);
    QFETCH(qint64, centiohm);
    QFETCH(qint64, tolerance);
    QCOMPARE(writeOne(m_regs, 0x00DC, type), Exception::None);
    QCOMPARE(writeOne(m_regs, 0x05F0, bValue), Exception::None);
    m_regs.setTemperature(2, celsius);
    const qint64 got = resistanceOf(m_regs, 2);
    // Resistances such as 336206 do not fit in one 16-bit register, hence the qint64. QVERIFY2
    // prints no operands, so the message carries the value got.
    QVERIFY2(qAbs(got - centiohm) <= tolerance, qPrintable(QString::number(got)));
}

void TstSimLiveValues::channelValueHonoursOffsetEnableAndType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("value");
    QTest::newRow("PT100 at 25") << int(RegMap::SensorCode::PT100) << 0 << 1 << 250;
    QTest::newRow("offset +1.0") << int(RegMap::SensorCode::PT100) << 10 << 1 << 260;
    QTest::newRow("offset -0.5") << int(RegMap::SensorCode::PT100) << -5 << 1 << 245;
    // -2048 is F800 read as a signed word, the mark of a channel without a reading.
    QTest::newRow("input off") << int(RegMap::SensorCode::PT100) << 0 << 0 << -2048;
    QTest::newRow("thermocouple") << int(RegMap::SensorCode::K) << 0 << 1 << 250;
    // 25 degrees makes 109.73 ohm, reported as 1097 tenths; the temperature itself would be 250.
    QTest::newRow("RES in tenths of an ohm") << int(RegMap::SensorCode::RES) << 0 << 1 << 1097;
}

void TstSimLiveValues::channelValueHonoursOffsetEnableAndType()
{
    QFETCH(int, type);
    QFETCH(int, offset);
    QFETCH(int, enabled);
    QFETCH(int, value);
    // 00DC sets the sensor type for this input and for those at index 2 and 3 in the neighbouring
    // tests, whereas offset 02F9 and enable 0259 belong to CH2.
    QCOMPARE(writeOne(m_regs, 0x00DC, type), Exception::None);
    QCOMPARE(writeOne(m_regs, 0x02F9, offset), Exception::None);
    QCOMPARE(writeOne(m_regs, 0x0259, enabled), Exception::None);
    m_regs.setTemperature(1, 25.0);
    QCOMPARE(int(std::int16_t(readOne(m_regs, 3, 0x0029))), value);
}

// The module converts its B3950 thermistor with the B value it is told: the right one reads the
// temperature, another one reads off except at 25 degrees, where every B gives 1 kOhm.
void TstSimLiveValues::ntcReadingFollowsTheBValue_data()
{
    QTest::addColumn<int>("bValue");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<int>("value");
    QTest::newRow("B 3950 at 0") << 3950 << 0.0 << 0;
    QTest::newRow("B 3950 at 50") << 3950 << 50.0 << 500;
    // The input has 3362.06 ohm, and ln(3.36206) = 1.21256. With B 3435, 1 / T = 1 / 298.15 +
    // 1.21256 / 3435, so T = 269.76 K or -3.4 degrees.
    QTest::newRow("B 3435 at 0") << 3435 << 0.0 << -34;
    QTest::newRow("B 3435 at 50") << 3435 << 50.0 << 541;
    QTest::newRow("B 4250 at 50") << 4250 << 50.0 << 481;
    QTest::newRow("B 3435 at 25") << 3435 << 25.0 << 250;
}

void TstSimLiveValues::ntcReadingFollowsTheBValue()
{
    QFETCH(int, bValue);
    QFETCH(double, celsius);
    QFETCH(int, value);
    QCOMPARE(writeOne(m_regs, 0x00DC, int(RegMap::SensorCode::NTC)), Exception::None);
    QCOMPARE(writeOne(m_regs, 0x05F0, bValue), Exception::None);
    m_regs.setTemperature(3, celsius);
    QCOMPARE(int(std::int16_t(readOne(m_regs, 3, 0x002B))), value);
}

void TstSimLiveValues::valuesDriftSlowlyUnlessFrozen()
{
    m_regs.setFrozen(false);
    m_regs.setTemperature(0, 25.0);
    bool moved = false;
    // The time is set and not waited for, so two simulated minutes pass in 241 quick readings.
    for (qint64 ms = 0; ms <= 120000; ms += 500) {
        m_regs.setTimeMs(ms);
        const int v = std::int16_t(readOne(m_regs, 3, 0x0028));
        // Drift may move the reading by up to half a degree either way from the 25.0 set above.
        QVERIFY2(v >= 245 && v <= 255, qPrintable(QStringLiteral("%1 at %2 ms").arg(v).arg(ms)));
        moved = moved || v != 250;
    }
    // Without this, a value that stood still would pass the band check too.
    QVERIFY(moved);

    m_regs.setTimeMs(15000);
    m_regs.setFrozen(true);
    // Taken after freezing, so the comparison asks that the reading stays put and not which value
    // it stays at.
    const std::uint16_t held = readOne(m_regs, 3, 0x0028);
    m_regs.setTimeMs(45000);
    QCOMPARE(readOne(m_regs, 3, 0x0028), held);
}

// These tests need no event loop, so no application object is made. The moc output is included
// below because the Q_OBJECT class is defined in a .cpp.
QTEST_APPLESS_MAIN(TstSimLiveValues)

#include "tst_simlivevalues.moc"
