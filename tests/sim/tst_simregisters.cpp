/*
 * Drives an in-memory register map through its read and write calls and checks the exception
 * returned, the words read back and the line settings. The larger tables sit in _data slots, whose
 * rows feed the slot of the same name one by one, each on a map that init() has just replaced.
 * Line settings take two steps: a write changes stored(), its result carries applyLineAfterReply,
 * and applyStored() then brings them into active(). Time comes in through setTimeMs(), so the
 * reset window is tested to the millisecond without waiting.
 */
#include "registerio.h"

#include <QTest>

using kvsim::Exception;
using kvsim::LineSettings;
using kvsim::Registers;
using simtest::readOne;
using simtest::writeOne;

// addColumn<Exception>() and QFETCH keep table cells by meta type, so the enum has to be declared
// as one.
Q_DECLARE_METATYPE(Exception)

// The module's register map without a line: what it reads, what it takes, the line settings and
// their reset.
class TstSimRegisters : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void readsTheMapAndRefusesTheRest_data();
    void readsTheMapAndRefusesTheRest();
    void writesWhatTheModuleAccepts_data();
    void writesWhatTheModuleAccepts();
    void writeOfSeveralKeepsEveryValue_data();
    void writeOfSeveralKeepsEveryValue();
    void refusedWriteOfSeveralChangesNothing();
    void lineSettingsWaitForTheRestart_data();
    void lineSettingsWaitForTheRestart();
    void commResetRestoresTheFactoryLine();
    void commResetOnlyWithinItsWindow_data();
    void commResetOnlyWithinItsWindow();

private:
    Registers m_regs;
};

// QTest calls this before each test function and each data row, so no setting, value or clock time
// reaches the next row.
void TstSimRegisters::init()
{
    m_regs = Registers();
    // Frozen live values stand still between two reads. The refused write to channel value 0x0028
    // is checked by comparing reads before and after it, which a moving value would upset.
    m_regs.setFrozen(true);
}

void TstSimRegisters::readsTheMapAndRefusesTheRest_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<Exception>("expected");
    const auto ok = Exception::None, addr = Exception::IllegalAddress, value = Exception::IllegalValue;
    QTest::newRow("eight channel values") << 3 << 0x0028 << 8 << ok;
    QTest::newRow("module temperature") << 3 << 0x0020 << 1 << ok;
    // Each channel's resistance takes two registers from 0x067C on, so CH4 starts at 0x067C + 3 *
    // 2 = 0x0682 and ends at 0x0683.
    QTest::newRow("resistance CH4") << 3 << 0x0682 << 2 << ok;
    QTest::newRow("probe 0000-0004") << 3 << 0x0000 << 5 << ok;
    QTest::newRow("raw AD, function 04") << 4 << 0x0000 << 4 << ok;
    QTest::newRow("raw AD, signed layout") << 3 << 0x0190 << 4 << ok;
    QTest::newRow("sensor type") << 3 << 0x00DC << 1 << ok;
    QTest::newRow("analog types") << 3 << 0x00C8 << 4 << ok;
    QTest::newRow("analog enables") << 3 << 0x07D0 << 4 << ok;
    QTest::newRow("sensor enables") << 3 << 0x0258 << 4 << ok;
    QTest::newRow("upper limits") << 3 << 0x003C << 4 << ok;
    QTest::newRow("lower limits") << 3 << 0x0050 << 4 << ok;
    QTest::newRow("offsets") << 3 << 0x02F8 << 4 << ok;
    QTest::newRow("corrections and the four after") << 3 << 0x017C << 8 << ok;
    QTest::newRow("B value") << 3 << 0x05F0 << 1 << ok;
    // One block across neighbours of different kinds: station 0x001E, baud code 0x001F, module
    // temperature 0x0020, ID 0x0021, stop bits 0x0022 and parity 0x0023.
    QTest::newRow("station to parity") << 3 << 0x001E << 6 << ok;
    QTest::newRow("restart register") << 3 << 0x0025 << 1 << ok;
    QTest::newRow("comm reset register") << 3 << 0x0109 << 1 << ok;
    QTest::newRow("second port") << 3 << 0x010B << 3 << ok;
    QTest::newRow("unmapped 0005") << 3 << 0x0005 << 1 << addr;
    QTest::newRow("unmapped 0024") << 3 << 0x0024 << 1 << addr;
    // 0x002F is the last channel value and 0x0030 is unmapped: one unmapped register refuses the
    // whole read.
    QTest::newRow("values run into 0030") << 3 << 0x002F << 2 << addr;
    QTest::newRow("resistance runs past CH4") << 3 << 0x0682 << 3 << addr;
    QTest::newRow("offsets run into 02FC") << 3 << 0x02FA << 4 << addr;
    // Function 04 ends at 0x0003, so this read fails on 0x0004, which function 03 does read in the
    // row "probe 0000-0004".
    QTest::newRow("function 04 beyond raw AD") << 4 << 0x0003 << 2 << addr;
    QTest::newRow("function 04 signed layout") << 4 << 0x0190 << 1 << addr;
    QTest::newRow("count 0") << 3 << 0x0028 << 0 << value;
    // The range would also cross unmapped 0x0005, yet the answer is IllegalValue: the count, 1 to
    // 125, is judged before the addresses.
    QTest::newRow("count 126") << 3 << 0x0000 << 126 << value;
    QTest::newRow("function 01") << 1 << 0x0000 << 1 << Exception::IllegalFunction;
}

void TstSimRegisters::readsTheMapAndRefusesTheRest()
{
    QFETCH(int, function);
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(Exception, expected);
    std::vector<std::uint16_t> values;
    QCOMPARE(m_regs.read(function, address, count, values), expected);
    // A refused read must leave the vector empty, so that no part of a block can pass for an
    // answer.
    QCOMPARE(values.size(), expected == Exception::None ? size_t(count) : size_t(0));
}

void TstSimRegisters::writesWhatTheModuleAccepts_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<Exception>("expected");
    const auto ok = Exception::None, addr = Exception::IllegalAddress, value = Exception::IllegalValue;
    QTest::newRow("sensor type NTC") << 0x00DC << 0x1F << ok;
    QTest::newRow("sensor type RES") << 0x00DC << 0x1E << ok;
    QTest::newRow("sensor type 02") << 0x00DC << 0x02 << value;
    QTest::newRow("sensor type 18") << 0x00DC << 0x18 << value;
    QTest::newRow("analog type CH2 4~20mA") << 0x00C9 << 0x42 << ok;
    QTest::newRow("analog type 41") << 0x00C9 << 0x41 << value;
    QTest::newRow("analog enable off") << 0x07D0 << 0 << ok;
    QTest::newRow("analog enable 2") << 0x07D3 << 2 << value;
    QTest::newRow("sensor enable 2") << 0x0258 << 2 << value;
    // Limits are signed tenths: 0xFFCE is 65486 - 65536 = -50, that is -5.0. The offset 0x8000
    // below is -32768, or -3276.8, while the correction 0xFF80 is -128 in whole steps.
    QTest::newRow("upper limit -5") << 0x003C << 0xFFCE << ok;
    QTest::newRow("lower limit") << 0x0053 << 1234 << ok;
    QTest::newRow("offset -3276.8") << 0x02F8 << 0x8000 << ok;
    QTest::newRow("correction -128") << 0x017F << 0xFF80 << ok;
    QTest::newRow("B value 3950") << 0x05F0 << 3950 << ok;
    QTest::newRow("B value 0") << 0x05F0 << 0 << value;
    QTest::newRow("station 247") << 0x001E << 247 << ok;
    QTest::newRow("station 0") << 0x001E << 0 << value;
    QTest::newRow("station 300") << 0x001E << 300 << value;
    // The register takes a code, not a rate: 11 stands for 115200 and 8 for 43000. Codes 0, 1 and
    // 12 are refused.
    QTest::newRow("baud 115200") << 0x001F << 11 << ok;
    QTest::newRow("baud 43000") << 0x001F << 8 << ok;
    QTest::newRow("baud unsupported 0") << 0x001F << 0 << value;
    QTest::newRow("baud unsupported 1") << 0x001F << 1 << value;
    QTest::newRow("baud 12") << 0x001F << 12 << value;
    QTest::newRow("stop 2") << 0x0022 << 2 << ok;
    QTest::newRow("stop 3") << 0x0022 << 3 << value;
    QTest::newRow("parity 3") << 0x0023 << 3 << value;
    QTest::newRow("second port 43000") << 0x010B << 8 << ok;
    QTest::newRow("second port parity 3") << 0x010D << 3 << value;
    // From here on the registers can be read but not written, except 0x0024, which is not mapped
    // at all. Both cases give IllegalAddress, whatever the value.
    QTest::newRow("channel value") << 0x0028 << 1 << addr;
    QTest::newRow("ID") << 0x0021 << 1 << addr;
    QTest::newRow("after the corrections") << 0x0180 << 1 << addr;
    QTest::newRow("resistance") << 0x067C << 1 << addr;
    QTest::newRow("unmapped") << 0x0024 << 1 << addr;
}

void TstSimRegisters::writesWhatTheModuleAccepts()
{
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(Exception, expected);
    const std::uint16_t before = readOne(m_regs, 3, address);
    QCOMPARE(writeOne(m_regs, address, value), expected);
    // An accepted value reads back as the same 16 bits and a refused one leaves the old word. The
    // row for 0x0024 has no word to compare, hence the isMapped() check.
    if (expected == Exception::None)
        QCOMPARE(readOne(m_regs, 3, address), std::uint16_t(value));
    else if (m_regs.isMapped(address))
        QCOMPARE(readOne(m_regs, 3, address), before);
}

// Function 10 over each group of four settings: every value is kept and read back in order.
void TstSimRegisters::writeOfSeveralKeepsEveryValue_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("values");
    // The groups mix signs and extremes: as signed words 0xFFFB is -5 and 0x8000 is -32768, so a
    // clamped value or a lost sign would show up when read back.
    QTest::newRow("offsets") << 0x02F8 << QList<int>{5, 0xFFFB, 0, 0x8000};
    QTest::newRow("full-scale corrections") << 0x017C << QList<int>{0xFFFF, 1, 127, 0xFF80};
    QTest::newRow("upper limits") << 0x003C << QList<int>{1000, 0xFFCE, 32767, 0};
    QTest::newRow("lower limits") << 0x0050 << QList<int>{0, 0xF800, 123, 0xFFFF};
    QTest::newRow("analog types") << 0x00C8 << QList<int>{0x2A, 0x2F, 0x40, 0x42};
    QTest::newRow("analog enables") << 0x07D0 << QList<int>{0, 1, 0, 1};
    QTest::newRow("sensor enables") << 0x0258 << QList<int>{1, 0, 0, 1};
}

void TstSimRegisters::writeOfSeveralKeepsEveryValue()
{
    QFETCH(int, address);
    QFETCH(QList<int>, values);
    std::vector<std::uint16_t> words;
    for (int v : values)
        words.push_back(std::uint16_t(v));
    QCOMPARE(m_regs.write(address, words).error, Exception::None);
    std::vector<std::uint16_t> back;
    QCOMPARE(m_regs.read(3, address, 4, back), Exception::None);
    // Comparing whole vectors also catches values stored in the wrong order.
    QCOMPARE(back, words);
}

// A write of several registers is all or nothing. Known offsets go in first, so that a partly
// stored block would differ from them afterwards.
void TstSimRegisters::refusedWriteOfSeveralChangesNothing()
{
    const std::vector<std::uint16_t> offsets = {5, 0xFFFB, 0, 127};
    QCOMPARE(m_regs.write(0x02F8, offsets).error, Exception::None);
    std::vector<std::uint16_t> back;
    QCOMPARE(m_regs.read(3, 0x02F8, 4, back), Exception::None);
    QCOMPARE(back, offsets);

    // Past the last offset: nothing of it lands, not even the two that would fit.
    const std::vector<std::uint16_t> beyond = {1, 2, 3, 4};
    QCOMPARE(m_regs.write(0x02FA, beyond).error, Exception::IllegalAddress);
    QCOMPARE(m_regs.read(3, 0x02F8, 4, back), Exception::None);
    QCOMPARE(back, offsets);

    // A bad baud code next to a good station: the station stays.
    const std::vector<std::uint16_t> stationAndBaud = {5, 0};
    // The station comes first in the block. A write that checked and stored one register at a time
    // would already have put 5 there before meeting baud code 0, and the read below would not give
    // 1.
    QCOMPARE(m_regs.write(0x001E, stationAndBaud).error, Exception::IllegalValue);
    QCOMPARE(readOne(m_regs, 3, 0x001E), std::uint16_t(1));
}

void TstSimRegisters::lineSettingsWaitForTheRestart_data()
{
    QTest::addColumn<int>("guard");
    QTest::addColumn<bool>("restarts"); // else refused with exception 03
    QTest::newRow("guard value") << int(kvsim::RestartGuard) << true;
    // The flipped bit lies in the high byte, so a check of the low byte alone would wrongly accept
    // this value.
    QTest::newRow("other value") << int(kvsim::RestartGuard ^ 0x0100) << false;
    QTest::newRow("zero") << 0 << false;
    // The two command registers do not take each other's guard, so a reset value sent to 0x0025
    // restarts nothing.
    QTest::newRow("the reset's guard") << int(kvsim::CommResetGuard) << false;
}

void TstSimRegisters::lineSettingsWaitForTheRestart()
{
    QFETCH(int, guard);
    QFETCH(bool, restarts);
    // Default-constructed settings are the factory ones; the reset test below spells them out as
    // {1, 5, 0, 0}.
    const LineSettings factory;
    QCOMPARE(writeOne(m_regs, 0x001E, 5), Exception::None);
    QCOMPARE(writeOne(m_regs, 0x001F, 6), Exception::None);
    QCOMPARE(writeOne(m_regs, 0x0022, 2), Exception::None);
    QCOMPARE(writeOne(m_regs, 0x0023, 2), Exception::None);
    const LineSettings written{5, 6, 2, 2};
    QCOMPARE(m_regs.stored(), written);
    // Four accepted writes have changed stored() alone. The line in use has to stay as it was, or
    // the master would lose the module halfway through setting it up.
    QCOMPARE(m_regs.active(), factory);

    const std::uint16_t v = static_cast<std::uint16_t>(guard);
    const auto r = m_regs.write(0x0025, std::span(&v, 1));
    QCOMPARE(r.error, restarts ? Exception::None : Exception::IllegalValue);
    QCOMPARE(r.applyLineAfterReply, restarts);
    // The answer still goes out with the old settings; the line switches once it is out.
    QCOMPARE(m_regs.active(), factory);
    // The test plays the caller's part here: write() only raises the flag, and whoever sends the
    // reply calls applyStored() afterwards.
    if (r.applyLineAfterReply) m_regs.applyStored();
    QCOMPARE(m_regs.active(), restarts ? written : factory);
}

void TstSimRegisters::commResetRestoresTheFactoryLine()
{
    // setLine() sets both the stored and the active settings. All four values differ from the
    // factory's, so a reset that missed one would be noticed.
    const LineSettings running{7, 11, 2, 1};
    m_regs.setLine(running);
    // A baud code for the second port, read again at the end to show that the reset leaves it
    // alone.
    QCOMPARE(writeOne(m_regs, 0x010B, 7), Exception::None);

    // With every bit inverted the value can't equal the guard, whatever the guard is.
    std::uint16_t v = static_cast<std::uint16_t>(kvsim::CommResetGuard ^ 0xFFFF);
    auto r = m_regs.write(0x0109, std::span(&v, 1));
    QCOMPARE(r.error, Exception::IllegalValue);
    QVERIFY(!r.applyLineAfterReply);
    QCOMPARE(m_regs.stored(), running);

    // The clock has not moved since init() made the map, so the window opened at power-up is still
    // open.
    v = kvsim::CommResetGuard;
    r = m_regs.write(0x0109, std::span(&v, 1));
    QCOMPARE(r.error, Exception::None);
    QVERIFY(r.applyLineAfterReply);
    const LineSettings factory{1, 5, 0, 0};
    QCOMPARE(m_regs.stored(), factory);
    QCOMPARE(m_regs.active(), running);
    m_regs.applyStored();
    QCOMPARE(m_regs.active(), factory);
    // Only the port the tool talks over is reset.
    QCOMPARE(readOne(m_regs, 3, 0x010B), std::uint16_t(7));
}

// Power-up is time 0; a restart (over the line or on the console) opens the window again.
void TstSimRegisters::commResetOnlyWithinItsWindow_data()
{
    QTest::addColumn<int>("windowMs");
    QTest::addColumn<int>("restartAtMs"); // -1: none
    QTest::addColumn<bool>("consoleRestart");
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<int>("resetAtMs");
    QTest::addColumn<bool>("taken");
    QTest::newRow("at power-up") << 2000 << -1 << false << false << 0 << true;
    QTest::newRow("1999 ms after") << 2000 << -1 << false << false << 1999 << true;
    // The window's end is exclusive: 1999 ms is less than 2000 and is taken, exactly 2000 ms is
    // not.
    QTest::newRow("2000 ms after") << 2000 << -1 << false << false << 2000 << false;
    QTest::newRow("frozen values, time runs on") << 2000 << -1 << false << true << 2500 << false;
    // The window counts from the restart: 6999 - 5000 = 1999 is inside, and 7000 - 5000 = 2000 in
    // the next row is outside.
    QTest::newRow("1999 ms after a restart") << 2000 << 5000 << false << false << 6999 << true;
    QTest::newRow("2000 ms after a restart") << 2000 << 5000 << false << false << 7000 << false;
    QTest::newRow("after a console restart") << 2000 << 5000 << true << false << 6000 << true;
    QTest::newRow("wider window") << 60000 << -1 << false << false << 59999 << true;
    // With a window of 0 not even a reset at time 0 gets in, since 0 is not less than 0.
    QTest::newRow("no window") << 0 << -1 << false << false << 0 << false;
}

void TstSimRegisters::commResetOnlyWithinItsWindow()
{
    QFETCH(int, windowMs);
    QFETCH(int, restartAtMs);
    QFETCH(bool, consoleRestart);
    QFETCH(bool, frozen);
    QFETCH(int, resetAtMs);
    QFETCH(bool, taken);
    const LineSettings running{7, 11, 2, 1};
    m_regs.setLine(running);
    m_regs.setResetWindowMs(windowMs);
    // Replaces the frozen state from init(), because one row checks that freezing the values does
    // not stop the window's clock.
    m_regs.setFrozen(frozen);
    if (restartAtMs >= 0) {
        // The time has to be set before the restart, which takes it as the window's new start.
        m_regs.setTimeMs(restartAtMs);
        if (consoleRestart) {
            kvsim::Faults faults;
            QCOMPARE(kvsim::execute("restart", faults, m_regs).lines, std::vector<std::string>{"OK"});
        } else {
            // The window reopens with this write itself; applyStored() is not needed for it.
            QCOMPARE(writeOne(m_regs, 0x0025, kvsim::RestartGuard), Exception::None);
        }
    }
    m_regs.setTimeMs(resetAtMs);
    const std::uint16_t v = kvsim::CommResetGuard;
    const auto r = m_regs.write(0x0109, std::span(&v, 1));
    // A reset outside the window reports no error either. What tells the two apart is unanswered,
    // which tells the caller to stay silent, and the settings left as they were.
    QCOMPARE(r.error, Exception::None);
    QCOMPARE(r.unanswered, !taken);
    QCOMPARE(r.applyLineAfterReply, taken);
    QCOMPARE(m_regs.stored(), taken ? LineSettings{} : running);
    // Even a reset that was taken leaves the active settings alone until applyStored(), which this
    // test does not call.
    QCOMPARE(m_regs.active(), running);
}

// No application object is needed, as nothing here uses an event loop, timers or a port.
QTEST_APPLESS_MAIN(TstSimRegisters)

#include "tst_simregisters.moc"
